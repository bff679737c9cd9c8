#pragma once
// The nine box types with their widths and fills, the round element fills, and
// the colour rules of the two colour modes ("color" and "white").

#include "core/constants.h"
#include "elements/element_context.h"

#include <QString>

#include <array>
#include <string_view>

namespace zv {

struct BoxTypeInfo {
    std::string_view type;       // stored in documents, used as type tag
    std::string_view label_key;  // palette label; its translation names the type
    int width;                   // logical units
    const char* color;           // fill in colour mode "color"
};

inline constexpr std::array<BoxTypeInfo, 9> BOX_TYPES = {{
    {"heading", "language_button_heading", 2 * BOX_DEFAULT_WIDTH, COLOR_ELEMENT_HEADLINE},
    {"customer_supplier", "language_button_customer_supplier", BOX_DEFAULT_WIDTH,
     COLOR_ELEMENT_CUSTOMER_SUPPLIER},
    {"production", "language_button_production", BOX_DEFAULT_WIDTH, COLOR_ELEMENT_PRODUCTION},
    {"logistics", "language_button_logistics", BOX_DEFAULT_WIDTH, COLOR_ELEMENT_LOGISTIC},
    {"control", "language_button_control", BOX_DEFAULT_WIDTH - 40, COLOR_ELEMENT_STEERING},
    {"administration", "language_button_administration", BOX_DEFAULT_WIDTH, COLOR_ELEMENT_ADMINISTRATION},
    {"problem", "language_button_problem", BOX_DEFAULT_WIDTH - 40, COLOR_ELEMENT_PROBLEM},
    {"note", "language_button_note", BOX_DEFAULT_WIDTH - 40, COLOR_ELEMENT_HINT},
    {"info", "language_button_info", BOX_DEFAULT_WIDTH, COLOR_ELEMENT_INFORMATION},
}};

// The entry of a box type; nullptr for anything else (also "node", markers and
// the legacy type "special").
const BoxTypeInfo* box_type_info(std::string_view box_type);
bool is_box_type(std::string_view type);
bool is_marker_type(std::string_view type);
bool is_round_element_type(std::string_view type);

// Width of a new box of the type; BOX_DEFAULT_WIDTH for an unknown type.
int box_width_for_type(std::string_view box_type);

// "#ffffff" in colour mode "white", else `color`.
QString _resolve_fill_color(const DisplaySettings& settings, const QString& color);
// COLOR_TEXT_2 in colour mode "white", else COLOR_TEXT_1.
QString _resolve_marker_letter_color(const DisplaySettings& settings);

// Every box type's fill for the colour mode in force.
BoxTypeColors _build_box_type_colors(const DisplaySettings& settings);

// Fill of a box: its type's entry of `colors`, white for a type missing there.
QString box_fill_color(const BoxTypeColors& colors, std::string_view box_type);

// Fill of a node or marker disc for the colour mode in force; a type missing
// from ROUND_ELEMENT_FILL_COLORS is filled like a node.
QString round_element_fill_color(const DisplaySettings& settings, std::string_view type);

}  // namespace zv
