#include "elements/docking.h"

#include "elements/connectors.h"
#include "elements/fixation_points.h"
#include "elements/registry.h"

#include <cmath>

#include <algorithm>
#include <unordered_set>

namespace zv {

namespace {

void paint_port(ElementContext& ctx, ItemId port, bool docked) {
    const QColor color(docked ? COLOR_DOTS_GREEN : COLOR_PORTS);
    ctx.canvas.itemconfigure(port, [&](canvas::ItemOptions& o) {
        o.fill = color;
        o.outline = color;
    });
}

}  // namespace

void register_docked_end(ElementContext& ctx, ItemId port, DockedEnd end) {
    PortRecord& record = ctx.registries.port_links[port];
    if (std::find(record.connectors.begin(), record.connectors.end(), end) == record.connectors.end())
        record.connectors.push_back(end);
    paint_port(ctx, port, true);
}

void unregister_docked_end(ElementContext& ctx, ItemId port, DockedEnd end) {
    PortRecord* record = ctx.registries.port_links.find(port);
    if (!record) return;
    std::erase(record->connectors, end);
    if (record->connectors.empty()) paint_port(ctx, port, false);
}

void _connector_clear_end_port_fields(ConnectorRecord& connector, ConnectorEnd end) {
    const ConnectorEndFields fields = connector_end(connector, end);
    fields.port_id.reset();
    fields.box_id.reset();
    fields.box_port_index.reset();
}

namespace {

// An end's docking fields and green dot at a port, without re-laying the
// connector: a connector with both ends at moved ports is re-laid once.
bool place_end_at_port(ElementContext& ctx, int connector_id, ConnectorEnd end, ItemId port) {
    ConnectorRecord* c = ctx.registries.connectors.find(connector_id);
    const double s = ctx.zoom_level;
    if (!c || s == 0) return false;
    const auto centre = port_centre(ctx.canvas, port);
    if (!centre) return false;
    const std::optional<PortRef> ref = _port_ref(ctx.registries, port);
    if (!ref) return false;
    const bool at_box = ref->kind == ElementKind::box;
    const ConnectorEndFields fields = connector_end(*c, end);
    fields.log_x = centre->x() / s;
    fields.log_y = centre->y() / s;
    fields.port_id = ref;
    fields.box_id = at_box ? std::optional(ref->id) : std::nullopt;
    fields.box_port_index = at_box ? std::optional(ref->index) : std::nullopt;
    // Ends that follow a moving port are green already: only a change is made.
    const QColor green(COLOR_DOTS_GREEN);
    const canvas::Item* dot = ctx.canvas.item(fields.dot_id);
    if (!dot || dot->options.fill != green || dot->options.outline != green || dot->options.width != 1)
        ctx.canvas.itemconfigure(fields.dot_id, [&green](canvas::ItemOptions& o) {
            o.fill = green;
            o.outline = green;
            o.width = 1;
        });
    return true;
}

}  // namespace

void _move_connector_end_to_port(ElementContext& ctx, int connector_id, ConnectorEnd end, ItemId port) {
    if (place_end_at_port(ctx, connector_id, end, port)) _update_connector_canvas_geometry(ctx, connector_id);
}

namespace {

struct TouchedConnector {
    int id;
    double x1, y1, x2, y2;  // the ends before the wave moved them
};

// Both ends moved by the same amount (a flow between two boxes dragged
// together): the connector's items can be shifted instead of laid out anew.
bool moved_as_whole(const TouchedConnector& before, const ConnectorRecord& after) {
    constexpr double tolerance = 1e-9;
    const double dx = after.dict_connector_log_x1 - before.x1, dy = after.dict_connector_log_y1 - before.y1;
    return std::abs(after.dict_connector_log_x2 - before.x2 - dx) < tolerance &&
           std::abs(after.dict_connector_log_y2 - before.y2 - dy) < tolerance;
}

}  // namespace

// Wave by wave: the ends docked at the moved ports take their new places,
// each connector touched is re-laid once (or shifted, when both its ends
// moved alike), and the ports of those connectors (material flows carry ports
// of their own) make the next wave, read only after they have moved.
void _update_all_connected_connectors(ElementContext& ctx, const std::vector<ItemId>& start_ports) {
    std::vector<ItemId> wave = start_ports;
    std::unordered_set<ItemId> visited;
    std::vector<TouchedConnector> touched;
    std::unordered_set<int> touched_in_wave;
    while (!wave.empty()) {
        touched.clear();
        touched_in_wave.clear();
        for (const ItemId port : wave) {
            if (!visited.insert(port).second) continue;
            const PortRecord* record = ctx.registries.port_links.find(port);
            if (!record) continue;
            for (const DockedEnd& end : record->connectors) {
                const ConnectorRecord* c = ctx.registries.connectors.find(end.connector_id);
                if (!c) continue;
                const TouchedConnector before{end.connector_id, c->dict_connector_log_x1, c->dict_connector_log_y1,
                                              c->dict_connector_log_x2, c->dict_connector_log_y2};
                if (place_end_at_port(ctx, end.connector_id, end.end, port) &&
                    touched_in_wave.insert(end.connector_id).second)
                    touched.push_back(before);
            }
        }
        wave.clear();
        const double s = ctx.zoom_level;
        for (const TouchedConnector& t : touched) {
            const ConnectorRecord* c = ctx.registries.connectors.find(t.id);
            if (!c) continue;
            if (ctx.canvas.is_lifted(c->dict_connector_line_id)) {
                // The canvas lift carries it, with both its ends.
            } else if (moved_as_whole(t, *c)) {
                ctx.canvas.move(make_element_tag(ElementKind::connector, t.id),
                                (c->dict_connector_log_x1 - t.x1) * s, (c->dict_connector_log_y1 - t.y1) * s);
                _refresh_fixation_of_target(ctx, ElementKind::connector, t.id);
            } else {
                _update_connector_canvas_geometry(ctx, t.id);
            }
            for (const ItemId own : c->dict_connector_ports)
                if (!visited.count(own)) wave.push_back(own);
        }
    }
}

int _auto_create_box_connector_for_new_box(ElementContext& ctx, const std::string& box_tag) {
    const auto parts = _split_element_tag(box_tag);
    if (!parts || parts->kind != ElementKind::box) return 0;
    const BoxRecord* box = ctx.registries.boxes.find(parts->id);
    if (!box) return 0;
    const ItemId top_port = box->dict_box_ports[0];
    const auto top = port_centre(ctx.canvas, top_port);
    if (!top) return 0;
    const double offset = 4 * GRID_SIZE * ctx.zoom_level;
    const int id = _create_connector(ctx, "box_connector", top->x() - offset, top->y() - offset, top->x(), top->y());
    if (id == 0) return 0;
    register_docked_end(ctx, top_port, {id, ConnectorEnd::end});
    _move_connector_end_to_port(ctx, id, ConnectorEnd::end, top_port);
    return id;
}

}  // namespace zv
