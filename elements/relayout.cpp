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

#include <type_traits>
#include <vector>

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

namespace {

bool any_marker_fixed(const Registries& registries) {
    for (const auto& [id, marker] : registries.markers)
        if (marker.dict_marker_is_fixated) return true;
    return false;
}

// Docked connectors whose layout is owed: laid out once, when something is
// about to read them or at the end.
class OwedLayouts {
public:
    explicit OwedLayouts(ElementContext& ctx) : ctx_(ctx) {}
    void owe(int connector_id) {
        const auto index = static_cast<std::size_t>(connector_id);
        if (index >= owed_.size()) owed_.resize(index + 1, false);
        if (!owed_[index]) ids_.push_back(connector_id);
        owed_[index] = true;
    }
    // In the order owed: one connector's layout reads nothing of another's.
    void pay() {
        for (const int id : ids_) {
            owed_[static_cast<std::size_t>(id)] = false;
            _update_connector_canvas_geometry(ctx_, id);
        }
        ids_.clear();
    }

private:
    ElementContext& ctx_;
    std::vector<bool> owed_;  // by connector number
    std::vector<int> ids_;
};

// The re-layout of everything, with every docked connector laid out once,
// after its ends are back on their ports, where the plain order lays it out
// in its registry and again for each docked end. The same picture: a
// connector's layout is a function of its record, and without fixed markers
// it moves nothing but its own items, so what is read meanwhile (the centres
// of ports) is read after the layouts it depends on.
void relayout_laying_out_connectors_once(ElementContext& ctx) {
    OwedLayouts owed(ctx);
    ctx.registries.for_each_registry([&](auto& registry) {
        for (const int id : registry.keys()) {
            if constexpr (std::is_same_v<std::decay_t<decltype(registry)>, std::decay_t<decltype(ctx.registries.connectors)>>) {
                if (const ConnectorRecord* c = registry.find(id); c && has_docked_end(*c)) {
                    owed.owe(id);
                    continue;
                }
            }
            _update_element_canvas_geometry(ctx, registry.kind, id);
        }
    });
    const double s = ctx.zoom_level;
    if (s > 0) {
        for (const auto& [port, record] : ctx.registries.port_links) {
            if (record.connectors.empty()) continue;
            // A connector's own port: where its owed layout puts it.
            if (record.connector_id) owed.pay();
            const auto centre = port_centre(ctx.canvas, port);
            if (!centre) continue;
            for (const DockedEnd& end : record.connectors) {
                ConnectorRecord* c = ctx.registries.connectors.find(end.connector_id);
                if (!c) continue;
                const ConnectorEndFields fields = connector_end(*c, end.end);
                fields.log_x = centre->x() / s;
                fields.log_y = centre->y() / s;
                owed.owe(end.connector_id);
            }
        }
    }
    owed.pay();
}

}  // namespace

void relayout_all_elements(ElementContext& ctx) {
    // Every element changes: one repaint request for all of them.
    const canvas::ItemCanvas::HeldChanges held(ctx.canvas);
    const BoxFieldLabelsKept labels;
    if (!any_marker_fixed(ctx.registries)) {
        relayout_laying_out_connectors_once(ctx);
        return;
    }
    // A fixed marker follows its target and takes the connectors docked at
    // it along: layouts depend on each other's order, which is kept as is.
    ctx.registries.for_each_registry([&](auto& registry) {
        // A geometry update never adds or removes elements, but the keys are
        // taken first so that the loop does not depend on it.
        for (const int id : registry.keys()) _update_element_canvas_geometry(ctx, registry.kind, id);
    });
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

void _expand_world(WorldState& world, Diagram& diagram, WorldEdge edge, double delta) {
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
