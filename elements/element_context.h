#pragma once
// What the element operations need from the rest of the program, passed in
// rather than reached for: the canvas, the zoom, the registries, the display
// settings and a few services of the text-field and language subsystems.

#include "app/constants.h"
#include "elements/registry.h"

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// box type -> fill colour for the colour mode in force
using BoxTypeColors = std::map<std::string, QString, std::less<>>;

struct FieldDefinitionView {
    std::string field_id;
    QString field_name;
};

struct ElementServices {
    std::function<QString(std::string_view key)> translate;
    std::function<QString(std::string_view box_type, std::string_view field_id, const QString& field_name)>
        translate_field_label;
    // The effective, ordered field definitions of a box type (first = top field).
    std::function<std::vector<FieldDefinitionView>(std::string_view box_type)> box_field_definitions;
    // The visibility rule of a field ("immer" when none is set).
    std::function<std::string(std::string_view box_type, std::string_view field_id)> visibility_rule;
    // A value beginning with "=" shown as its computed result.
    std::function<QString(const QString& value)> formula_display_text;
    // Whether a canvas item is part of the current selection.
    std::function<bool(ItemId item)> is_selected;
    // Runs after a box, node or marker was re-laid: rebuilds its fixation
    // points and moves the markers fixed to it.
    std::function<void(const std::string& element_tag)> after_four_port_geometry;
};

struct ElementContext {
    canvas::ItemCanvas& canvas;
    const double& zoom_level;
    Registries& registries;
    const DisplaySettings& settings;
    const BoxTypeColors& box_type_colors;
    const ElementServices& services;
    QString font_family;  // "Segoe UI" or its fallback
};

}  // namespace zv
