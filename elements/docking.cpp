#include "elements/docking.h"

#include "elements/connectors.h"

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

// The owner's port list index of a box port, with the box's number.
std::optional<std::pair<int, int>> box_port_of(Registries& reg, const PortRecord& record, ItemId port) {
    if (!record.all_4_port_elements_tag) return std::nullopt;
    const auto parts = _split_element_tag(*record.all_4_port_elements_tag);
    if (!parts || parts->kind != ElementKind::box) return std::nullopt;
    const BoxRecord* box = reg.boxes.find(parts->id);
    if (!box) return std::nullopt;
    const auto it = std::find(box->dict_box_ports.begin(), box->dict_box_ports.end(), port);
    if (it == box->dict_box_ports.end()) return std::nullopt;
    return std::pair{parts->id, static_cast<int>(it - box->dict_box_ports.begin())};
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

void _move_connector_end_to_port(ElementContext& ctx, int connector_id, ConnectorEnd end, ItemId port) {
    ConnectorRecord* c = ctx.registries.connectors.find(connector_id);
    const double s = ctx.zoom_level;
    if (!c || s == 0) return;
    const auto centre = port_centre(ctx.canvas, port);
    if (!centre) return;
    std::optional<std::pair<int, int>> box_port;
    if (const PortRecord* record = ctx.registries.port_links.find(port))
        box_port = box_port_of(ctx.registries, *record, port);
    const ConnectorEndFields fields = connector_end(*c, end);
    fields.log_x = centre->x() / s;
    fields.log_y = centre->y() / s;
    fields.port_id = port;
    fields.box_id = box_port ? std::optional(box_port->first) : std::nullopt;
    fields.box_port_index = box_port ? std::optional(box_port->second) : std::nullopt;
    ctx.canvas.itemconfigure(fields.dot_id, [](canvas::ItemOptions& o) {
        o.fill = QColor(COLOR_DOTS_GREEN);
        o.outline = QColor(COLOR_DOTS_GREEN);
        o.width = 1;
    });
    _update_connector_canvas_geometry(ctx, connector_id);
}

void _update_all_connected_connectors(ElementContext& ctx, const std::vector<ItemId>& start_ports) {
    std::vector<ItemId> work = start_ports;
    std::unordered_set<ItemId> visited;
    while (!work.empty()) {
        const ItemId port = work.back();
        work.pop_back();
        if (!visited.insert(port).second) continue;
        const PortRecord* record = ctx.registries.port_links.find(port);
        if (!record) continue;
        const std::vector<DockedEnd> docked = record->connectors;  // moving may not change it, but take no chance
        for (const DockedEnd& end : docked) {
            if (!ctx.registries.connectors.contains(end.connector_id)) continue;
            _move_connector_end_to_port(ctx, end.connector_id, end.end, port);
            for (const ItemId own : ctx.registries.connectors.find(end.connector_id)->dict_connector_ports)
                if (!visited.count(own)) work.push_back(own);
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
