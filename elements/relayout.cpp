/*
 * Runs one operation over whole registries: laying elements out again, repainting fills and
 * letters, rewriting marker letters and enlarging the world. Re-layout goes element by element
 * through a switch on the kind and ends with the docked connector ends. Recolouring and
 * relabelling write item options straight to the canvas and leave the records alone. Growing the
 * world does the reverse: it changes the logical size and positions and draws nothing, so a
 * re-layout has to follow.
 */
#include "elements/relayout.h"

#include "elements/box_types.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"

namespace zv {

namespace {

void set_fill(canvas::ItemCanvas& canvas, ItemId item, const QString& color) {
    canvas.itemconfigure(item, [&](canvas::ItemOptions& o) { o.fill = QColor(color); });
}

}  // namespace

// Boxes, nodes and markers share one update that is found by element tag; the other kinds have
// their own, found by number.
void _update_element_canvas_geometry(ElementContext& ctx, ElementKind kind, int id) {
    switch (kind) {
        case ElementKind::box:
        case ElementKind::node:
        case ElementKind::marker:
            _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(kind, id));
            break;
        case ElementKind::connector:
            _update_connector_canvas_geometry(ctx, id);
            break;
        case ElementKind::rhomb:
            _update_rhomb_canvas_geometry(ctx, id);
            break;
        case ElementKind::frame:
            _update_frame_canvas_geometry(ctx, id);
            break;
        case ElementKind::swimlane:
            _update_swimlane_canvas_geometry(ctx, id);
            break;
        case ElementKind::meander:
            _update_meander_canvas_geometry(ctx, id);
            break;
        case ElementKind::meander_sum:
            _update_meander_sum_canvas_geometry(ctx, id);
            break;
    }
}

void relayout_all_elements(ElementContext& ctx) {
    ctx.registries.for_each_registry([&](auto& registry) {
        // A geometry update never adds or removes elements, but the keys are
        // taken first so that the loop does not depend on it.
        for (const int id : registry.keys()) _update_element_canvas_geometry(ctx, registry.kind, id);
    });
    // Has to come after the loop: connectors are laid out before rhombs and the later kinds, so
    // their ends could otherwise rest on ports that have since been moved.
    _reconnect_all_connectors_to_ports(ctx);
}

void recolor_all_four_port_elements(ElementContext& ctx) {
    canvas::ItemCanvas& canvas = ctx.canvas;
    for (const auto& [id, box] : ctx.registries.boxes)
        set_fill(canvas, box.dict_box_shape_id, box_fill_color(ctx.box_type_colors, box.dict_box_type));
    const QString letter_color = _resolve_marker_letter_color(ctx.settings);
    const auto recolor_round = [&](ItemId disc, ItemId letter, const std::string& type) {
        set_fill(canvas, disc, round_element_fill_color(ctx.settings, type));
        set_fill(canvas, letter, letter_color);
    };
    // Nodes take the letter colour too; their letter text is empty, so nothing shows.
    for (const auto& [id, node] : ctx.registries.nodes)
        recolor_round(node.dict_node_shape_id, node.dict_node_title_id, node.dict_node_type);
    for (const auto& [id, marker] : ctx.registries.markers)
        recolor_round(marker.dict_marker_shape_id, marker.dict_marker_title_id, marker.dict_marker_type);
}

void relabel_all_marker_letters(ElementContext& ctx) {
    for (const auto& [id, marker] : ctx.registries.markers) {
        const QString letter = round_element_letter(ctx, marker.dict_marker_type);
        ctx.canvas.itemconfigure(marker.dict_marker_title_id, [&](canvas::ItemOptions& o) { o.text = letter; });
    }
}

// With delta 100, growth at the top raises the logical height by 100 and adds 100 to logical y
// positions, while growth at the bottom raises the height alone, since the origin stays where it
// is.
void _expand_world(Diagram& diagram, WorldEdge edge, double delta) {
    WorldState& world = diagram.world;
    double dx = 0;
    double dy = 0;
    switch (edge) {
        case WorldEdge::bottom: world.canvas_height_log += delta; break;
        case WorldEdge::right: world.canvas_width_log += delta; break;
        case WorldEdge::top:
            world.canvas_height_log += delta;
            dy = delta;
            break;
        case WorldEdge::left:
            world.canvas_width_log += delta;
            dx = delta;
            break;
    }
    if (dx == 0 && dy == 0) return;
    diagram.registries.for_each_registry([&](auto& registry) {
        for (auto& [id, record] : registry) shift_log_position(record, dx, dy);
    });
}

}  // namespace zv
