#pragma once
// The table texts of the tests: every language reads the same small map, and
// field labels are the fields' names.

#include "elements/tests/element_fixture.h"
#include "export/textfield_tables.h"

namespace zv::testing {

class FixtureTableTexts : public TableTexts {
public:
    explicit FixtureTableTexts(const MapTexts& map) : map(map) {}
    QString translate(std::string_view key) const override { return map.translate(key); }
    QString translate_in(std::string_view, std::string_view key) const override { return map.translate(key); }
    QString translate_field_label(std::string_view, std::string_view, const QString& name) const override {
        return name;
    }
    const MapTexts& map;
};

}  // namespace zv::testing
