// The language module keeps its own lists of the names it composes keys from,
// so that it needs no other module; these checks hold them to the sources.

#include "app/element_palette.h"
#include "app/language/translation_keys.h"
#include "textfields/field_definitions.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(TableConsistency, TranslationKeysCoverExactlyTheBuiltInFields) {
    std::vector<std::pair<std::string, std::string>> from_table;
    for (const auto& [type, fields] : _build_builtin_box_field_definitions())
        for (const auto& field : fields) from_table.emplace_back(type, field.field_id);
    std::vector<std::pair<std::string, std::string>> from_keys;
    for (const auto& field : language::builtin_fields())
        from_keys.emplace_back(std::string(field.box_type), std::string(field.field_id));
    EXPECT_EQ(from_keys, from_table);
}

TEST(TableConsistency, TranslationKeysCoverExactlyThePaletteTypes) {
    std::vector<std::string> palette;
    for (const auto& entry : palette_types()) palette.emplace_back(entry.type);
    std::vector<std::string> keys;
    for (auto type : language::palette_element_types()) keys.emplace_back(type);
    EXPECT_EQ(keys, palette);
}

}  // namespace
}  // namespace zv
