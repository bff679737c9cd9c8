/*
 * Answers questions about element types from constant tables: which group a type name belongs to,
 * how wide a new box is and which fill it gets. Each lookup is a linear search, and an unknown
 * type yields null, false or a default instead of an error. Fills taken from the tables pass
 * through `_resolve_fill_color`, which replaces them in colour mode "white".
 */
#include "elements/box_types.h"

#include <algorithm>

namespace zv {

namespace {

constexpr const char* WHITE = "#ffffff";
// `round_element_fill_color` falls back to entry 0, so a table that no longer starts with the node
// must stop the build.
static_assert(ROUND_ELEMENT_FILL_COLORS[0].type == NODE_TYPE, "the node fill stands in for unknown types");

bool is_white_mode(const DisplaySettings& settings) { return settings.ELEMENT_COLOR_MODE == "white"; }

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run.
const BoxTypeInfo* box_type_info(std::string_view box_type) {
    const auto it = std::find_if(BOX_TYPES.begin(), BOX_TYPES.end(),
                                 [&](const BoxTypeInfo& info) { return info.type == box_type; });
    return it == BOX_TYPES.end() ? nullptr : &*it;
}

bool is_box_type(std::string_view type) { return box_type_info(type) != nullptr; }

bool is_marker_type(std::string_view type) {
    return std::find(MARKER_TYPES.begin(), MARKER_TYPES.end(), type) != MARKER_TYPES.end();
}

bool is_round_element_type(std::string_view type) {
    return std::find(ROUND_ELEMENT_TYPES.begin(), ROUND_ELEMENT_TYPES.end(), type) != ROUND_ELEMENT_TYPES.end();
}

int box_width_for_type(std::string_view box_type) {
    const BoxTypeInfo* info = box_type_info(box_type);
    return info ? info->width : BOX_DEFAULT_WIDTH;
}

QString _resolve_fill_color(const DisplaySettings& settings, const QString& color) {
    return is_white_mode(settings) ? QString(WHITE) : color;
}

QString _resolve_marker_letter_color(const DisplaySettings& settings) {
    return is_white_mode(settings) ? COLOR_TEXT_2 : COLOR_TEXT_1;
}

BoxTypeColors _build_box_type_colors(const DisplaySettings& settings) {
    BoxTypeColors colors;
    for (const BoxTypeInfo& info : BOX_TYPES) colors.emplace(info.type, _resolve_fill_color(settings, info.color));
    return colors;
}

// The map already reflects a colour mode, since `_build_box_type_colors` resolved each fill; it
// must be rebuilt after a mode change.
QString box_fill_color(const BoxTypeColors& colors, std::string_view box_type) {
    const auto it = colors.find(box_type);
    return it == colors.end() ? QString(WHITE) : it->second;
}

QString round_element_fill_color(const DisplaySettings& settings, std::string_view type) {
    const auto it = std::find_if(ROUND_ELEMENT_FILL_COLORS.begin(), ROUND_ELEMENT_FILL_COLORS.end(),
                                 [&](const RoundElementFill& fill) { return fill.type == type; });
    const char* color = it != ROUND_ELEMENT_FILL_COLORS.end() ? it->color : ROUND_ELEMENT_FILL_COLORS[0].color;  // the node's
    return _resolve_fill_color(settings, color);
}

}  // namespace zv
