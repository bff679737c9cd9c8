#include "interaction/element_drag.h"

#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "interaction/interaction_context.h"

#include <algorithm>
#include <cmath>

namespace zv {
namespace {

constexpr double MIN_FOUR_PORT_POSITION = 20;

void set_marker_ring(InteractionContext& ctx, const MarkerRecord& marker, const char* color) {
    ctx.elements.canvas.itemconfigure(marker.dict_marker_ring_id, [color](canvas::ItemOptions& o) {
        o.outline = QColor(color);
        o.width = 1;
    });
}

void clear_marker_fixation(MarkerRecord& marker) {
    marker.dict_marker_is_fixated = false;
    marker.dict_marker_fix_target_type.reset();
    marker.dict_marker_fix_target_id.reset();
    marker.dict_marker_fix_target_connector_id.reset();
    marker.dict_marker_fixpoint_key.reset();
}

MarkerRecord* marker_of(InteractionContext& ctx, const std::string& element_tag) {
    const auto parts = _split_element_tag(element_tag);
    if (!parts || parts->kind != ElementKind::marker) return nullptr;
    return ctx.elements.registries.markers.find(parts->id);
}

}  // namespace

DragDelta apply_shift_lock(DragDelta delta, bool shift_held) {
    if (!shift_held) return delta;
    // A tie locks to vertical movement.
    if (std::abs(delta.dx) > std::abs(delta.dy))
        delta.dy = 0;
    else
        delta.dx = 0;
    return delta;
}

void start_all_4_port_elements_drag(InteractionContext& ctx, const std::string& element_tag, double canvas_x,
                                    double canvas_y) {
    auto fields = _get_all_4_port_elements_info(ctx.elements.registries, element_tag);
    if (!fields) return;
    const double z = ctx.elements.zoom_level;
    ctx.session.drag.drag_data.mode = FourPortDrag{element_tag, fields->id, fields->log_x, fields->log_y,
                                                   canvas_x / z, canvas_y / z, std::nullopt};

    // A fixed marker lets go of its point at the press, before any motion.
    if (MarkerRecord* marker = marker_of(ctx, element_tag); marker && marker->dict_marker_is_fixated) {
        clear_marker_fixation(*marker);
        set_marker_ring(ctx, *marker, COLOR_ROUND_ELEMENT_RING);
    }
}

void start_connector_drag(InteractionContext& ctx, int connector_id, double canvas_x, double canvas_y) {
    const ConnectorRecord* c = ctx.elements.registries.connectors.find(connector_id);
    if (!c) return;
    const double z = ctx.elements.zoom_level;
    ctx.session.drag.drag_data.mode =
        ConnectorDrag{connector_id, (c->dict_connector_log_x1 + c->dict_connector_log_x2) / 2,
                      (c->dict_connector_log_y1 + c->dict_connector_log_y2) / 2, canvas_x / z, canvas_y / z};
}

namespace {

void move_connector_by_midpoint(InteractionContext& ctx, const ConnectorDrag& drag, double canvas_x, double canvas_y,
                                bool shift_held) {
    ConnectorRecord* c = ctx.elements.registries.connectors.find(drag.connector_id);
    if (!c) return;
    const double z = ctx.elements.zoom_level;
    const DragDelta delta = apply_shift_lock(
        {canvas_x / z - drag.start_mouse_log_x, canvas_y / z - drag.start_mouse_log_y}, shift_held);
    const double mx = std::max(MIN_FOUR_PORT_POSITION, snap_to_grid(drag.start_log_x + delta.dx));
    const double my = std::max(MIN_FOUR_PORT_POSITION, snap_to_grid(drag.start_log_y + delta.dy));
    const double dx = mx - (c->dict_connector_log_x1 + c->dict_connector_log_x2) / 2;
    const double dy = my - (c->dict_connector_log_y1 + c->dict_connector_log_y2) / 2;
    shift_log_position(*c, dx, dy);
    _update_connector_canvas_geometry(ctx.elements, drag.connector_id);
    _connector_paint_connector_idle(ctx, drag.connector_id);
}

void commit_connector_drag(InteractionContext& ctx, const ConnectorDrag& drag) {
    ConnectorRecord* c = ctx.elements.registries.connectors.find(drag.connector_id);
    if (!c || has_docked_end(*c)) return;
    for (double* v : {&c->dict_connector_log_x1, &c->dict_connector_log_y1, &c->dict_connector_log_x2,
                      &c->dict_connector_log_y2})
        *v = snap_to_grid(*v);
    _update_connector_canvas_geometry(ctx.elements, drag.connector_id);
}

}  // namespace

void apply_drag_motion(InteractionContext& ctx, double canvas_x, double canvas_y, bool shift_held) {
    if (const auto* connector_drag = std::get_if<ConnectorDrag>(&ctx.session.drag.drag_data.mode)) {
        move_connector_by_midpoint(ctx, *connector_drag, canvas_x, canvas_y, shift_held);
        return;
    }
    auto* drag = std::get_if<FourPortDrag>(&ctx.session.drag.drag_data.mode);
    if (!drag || !_get_all_4_port_elements_info(ctx.elements.registries, drag->item)) return;

    const double z = ctx.elements.zoom_level;
    const DragDelta delta = apply_shift_lock(
        {canvas_x / z - drag->start_mouse_log_x, canvas_y / z - drag->start_mouse_log_y}, shift_held);
    const double x = std::max(MIN_FOUR_PORT_POSITION, snap_to_grid(drag->start_log_x + delta.dx));
    const double y = std::max(MIN_FOUR_PORT_POSITION, snap_to_grid(drag->start_log_y + delta.dy));
    _set_all_4_port_elements_log_position(ctx.elements.registries, drag->item, x, y);
    _update_all_4_port_elements_canvas_geometry(ctx.elements, drag->item);
    _update_all_connected_connectors(ctx.elements, _get_all_4_port_elements_ports(ctx.elements.registries, drag->item));
    // The search highlighting is re-applied here once the search exists.
}

void commit_drag(InteractionContext& ctx) {
    DragMode& mode = ctx.session.drag.drag_data.mode;
    if (const auto* connector_drag = std::get_if<ConnectorDrag>(&mode)) commit_connector_drag(ctx, *connector_drag);
    if (const auto* drag = std::get_if<FourPortDrag>(&mode)) {
        const std::string tag = drag->item;
        if (auto fields = _get_all_4_port_elements_info(ctx.elements.registries, tag)) {
            fields->log_x = snap_to_grid(fields->log_x);
            fields->log_y = snap_to_grid(fields->log_y);
            if (MarkerRecord* marker = marker_of(ctx, tag)) {
                clear_marker_fixation(*marker);
                set_marker_ring(ctx, *marker, COLOR_ROUND_ELEMENT_RING);
            }
            _update_all_4_port_elements_canvas_geometry(ctx.elements, tag);
            _update_all_connected_connectors(ctx.elements, _get_all_4_port_elements_ports(ctx.elements.registries, tag));
        }
    }
    mode = std::monostate{};
}

}  // namespace zv
