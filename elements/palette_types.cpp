/*
 * Builds the palette's table and finds entries in it by type name. Each entry pairs the display
 * data of a type with a function pointer that makes the element, so a caller looks up an entry and
 * calls its create without a switch over kinds. The small creators here adapt the element modules'
 * functions, which differ in arguments and results, to that one signature. They turn a returned
 * number into an element tag, with an empty tag for failure. The table is built once, on first
 * use, and isn't changed afterwards.
 */
#include "elements/palette_types.h"

#include "core/constants.h"
#include "elements/box_types.h"
#include "elements/connectors.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"

#include <algorithm>
#include <vector>

namespace zv {

namespace {

// Entries that share a section key stand next to each other in the table, so keep a new type
// beside its section's others.
constexpr std::string_view BOXES = "language_elementcolumn_section_boxes";
constexpr std::string_view RHOMBS = "language_elementcolumn_section_rhombs";
constexpr std::string_view CONNECTORS = "language_elementcolumn_section_connectors";
constexpr std::string_view MARKERS = "language_elementcolumn_section_markers";
constexpr std::string_view AREAS = "language_elementcolumn_section_areas";
constexpr std::string_view LEAD_TIME = "language_elementcolumn_section_dlz";

// The type name goes unused, as there is one node type. The result is wrapped as it comes, without
// the number-to-tag step that rhombs or frames need.
CreatedElement create_node(ElementContext& ctx, std::string_view, double x, double y) {
    return {_create_node(ctx, x, y)};
}

// From the snapped press point to 160 × 40 logical units further.
CreatedElement create_connector(ElementContext& ctx, std::string_view type, double x, double y) {
    // Offsets are logical and the coordinates are canvas units, hence the zoom factor. At zoom 0.5
    // the 160 × 40 span becomes 80 × 20 on the canvas.
    const double z = ctx.zoom_level;
    const int id = _create_connector(ctx, type, x, y, x + CONNECTOR_DEFAULT_WIDTH * z, y + CONNECTOR_DEFAULT_HEIGHT * z);
    // Number 0 means nothing was made; without this check it would be turned into a tag that looks
    // real.
    if (id == 0) return {};
    return {make_element_tag(ElementKind::connector, id)};
}

CreatedElement create_marker(ElementContext& ctx, std::string_view type, double x, double y) {
    return {_create_marker(ctx, type, x, y)};
}

// Shared last step of the creators whose functions return a number: 0 gives the empty tag, other
// numbers the tag of that kind.
CreatedElement tag_of(ElementKind kind, int id) { return {id == 0 ? std::string() : make_element_tag(kind, id)}; }

CreatedElement create_rhomb(ElementContext& ctx, std::string_view type, double x, double y) {
    return tag_of(ElementKind::rhomb, _create_rhomb(ctx, type, x, y));
}

CreatedElement create_frame(ElementContext& ctx, std::string_view, double x, double y) {
    return tag_of(ElementKind::frame, _create_frame(ctx, x, y));
}

// A swimlane's label keeps to the visible left edge, whatever the pointer's x.
CreatedElement create_swimlane(ElementContext& ctx, std::string_view, double, double y) {
    // One grid step in from the edge. The step is scaled by the zoom, so it stays one logical grid
    // unit at every zoom.
    return tag_of(ElementKind::swimlane, _create_swimlane(ctx, ctx.visible_left_edge() + GRID_SIZE * ctx.zoom_level, y));
}

CreatedElement create_meander(ElementContext& ctx, std::string_view type, double x, double y) {
    return tag_of(ElementKind::meander, _create_meander(ctx, type, x, y));
}

CreatedElement create_meander_sum(ElementContext& ctx, std::string_view, double x, double y) {
    return tag_of(ElementKind::meander_sum, _create_meander_sum(ctx, x, y));
}

// The null colour makes the button take the box type's fill. The preview width depends on the type
// while the height is shared, and _create_box already has the creator signature, so it needs no
// adapter.
PaletteType box_entry(std::string_view type) {
    return {type, ElementKind::box, BOXES, nullptr, PreviewShape::rectangle,
            double(box_width_for_type(type)), BOX_DEFAULT_HEIGHT, &_create_box};
}

PaletteType connector_entry(std::string_view type, const char* color) {
    return {type, ElementKind::connector, CONNECTORS, color, PreviewShape::connector,
            CONNECTOR_DEFAULT_WIDTH, CONNECTOR_DEFAULT_HEIGHT, &create_connector};
}

PaletteType marker_entry(std::string_view type, const char* color) {
    // Width and height are the diameter of a circle with radius GRID_SIZE.
    return {type, ElementKind::marker, MARKERS, color, PreviewShape::circle,
            2.0 * GRID_SIZE, 2.0 * GRID_SIZE, &create_marker};
}

// The order of the push_back calls is the palette order. Entries hold views of their type names,
// not copies, so the names must outlive the table, as string literals do.
std::vector<PaletteType> build_palette_types() {
    std::vector<PaletteType> types;
    for (const BoxTypeInfo& info : BOX_TYPES) types.push_back(box_entry(info.type));
    types.push_back({"rhomb_material", ElementKind::rhomb, RHOMBS, COLOR_ELEMENT_LOGISTIC, PreviewShape::rhomb,
                     RHOMB_DEFAULT_WIDTH, RHOMB_DEFAULT_HEIGHT, &create_rhomb});
    types.push_back({"rhomb_information", ElementKind::rhomb, RHOMBS, COLOR_ELEMENT_STEERING, PreviewShape::rhomb,
                     RHOMB_DEFAULT_WIDTH, RHOMB_DEFAULT_HEIGHT, &create_rhomb});
    types.push_back(connector_entry("push_material_connector", "#cfe8ff"));
    types.push_back(connector_entry("pull_material_connector", "#cfe8ff"));
    types.push_back(connector_entry("push_info_connector", "#fff7c7"));
    types.push_back(connector_entry("pull_info_connector", "#fff7c7"));
    types.push_back(connector_entry("box_connector", "#f0f0f0"));
    // Listed in the connectors section although its kind is node: section and kind are
    // independent, so don't derive one from the other.
    types.push_back({"node", ElementKind::node, CONNECTORS, "#f0f0f0", PreviewShape::circle, 2.0 * GRID_SIZE,
                     2.0 * GRID_SIZE, &create_node});
    types.push_back(marker_entry("pacemaker", "#ffff66"));
    types.push_back(marker_entry("time_spread", "#f6c6ad"));
    types.push_back(marker_entry("waiting_time", "#f1a077"));
    types.push_back(marker_entry("bottleneck", "#e59edd"));
    types.push_back(marker_entry("priority", "#ef6d6d"));
    // Type names needn't match the kind's name: this one makes a frame, and "meandersum" below
    // makes a meander_sum. Look up by type, then read kind from the entry.
    types.push_back({"rahmen", ElementKind::frame, AREAS, "#f0f0f0", PreviewShape::frame, FRAME_DEFAULT_WIDTH,
                     FRAME_DEFAULT_HEIGHT, &create_frame});
    types.push_back({"swimlane", ElementKind::swimlane, AREAS, "#f0f0f0", PreviewShape::swimlane,
                     SWIMLANE_DEFAULT_WIDTH, SWIMLANE_DEFAULT_HEIGHT, &create_swimlane});
    // Both meander entries share one creator, which gets the type name passed on and so can tell
    // up from down.
    types.push_back({"meander_up", ElementKind::meander, LEAD_TIME, "#f0f0f0", PreviewShape::meander_up,
                     MEANDER_DEFAULT_WIDTH, MEANDER_DEFAULT_HEIGHT, &create_meander});
    types.push_back({"meander_down", ElementKind::meander, LEAD_TIME, "#f0f0f0", PreviewShape::meander_down,
                     MEANDER_DEFAULT_WIDTH, MEANDER_DEFAULT_HEIGHT, &create_meander});
    types.push_back({"meandersum", ElementKind::meander_sum, LEAD_TIME, "#f0f0f0", PreviewShape::rectangle,
                     MEANDER_SUM_DEFAULT_WIDTH, MEANDER_SUM_DEFAULT_HEIGHT, &create_meander_sum});
    return types;
}

}  // namespace

std::span<const PaletteType> palette_types() {
    // A function-local static is initialised once, even with concurrent first calls. The vector
    // never grows after that, so spans and entry pointers handed out stay valid until program
    // exit.
    static const std::vector<PaletteType> types = build_palette_types();
    return types;
}

// Linear search with an exact, case-sensitive match. The pointer leads into the static table, not
// into the local span, so it may be kept.
const PaletteType* palette_type(std::string_view type) {
    const auto all = palette_types();
    const auto it = std::find_if(all.begin(), all.end(), [&](const PaletteType& t) { return t.type == type; });
    return it == all.end() ? nullptr : &*it;
}

}  // namespace zv
