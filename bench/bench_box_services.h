#pragma once
// What the box benchmarks give the element code: the production fields of the
// built-in table and services that do no translation or formula work.

#include "elements/element_context.h"
#include "textfields/field_definitions.h"

#include <vector>

namespace zv::bench {

inline const std::vector<FieldDefinitionView>& production_fields() {
    static const std::vector<FieldDefinitionView> fields = [] {
        std::vector<FieldDefinitionView> out;
        const FieldSetup setup = _create_initial_field_setup({});
        for (const auto& def : _get_box_field_definitions(setup, "production"))
            out.push_back({def.field_id, QString::fromStdString(def.field_name)});
        return out;
    }();
    return fields;
}

inline void set_plain_box_services(ElementServices& services) {
    services.translate_field_label = [](std::string_view, std::string_view, const QString& name) { return name; };
    services.box_field_definitions = [](std::string_view type) {
        return type == "production" ? production_fields() : std::vector<FieldDefinitionView>{};
    };
    services.visibility_rule = [](std::string_view, std::string_view) { return std::string("immer"); };
    services.formula_display_text = [](const QString& value) { return value; };
    services.is_selected = [](ItemId) { return false; };
    services.after_four_port_geometry = [](const std::string&) {};
}

}  // namespace zv::bench
