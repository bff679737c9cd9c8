#include "interaction/element_drag.h"

#include "elements/boxes.h"

#include <algorithm>
#include <cmath>

namespace zv {
namespace {

constexpr double MIN_FOUR_PORT_POSITION = 20;

void propagate_ports(InteractionContext& ctx, const std::string& element_tag) {
    if (ctx.hooks.update_all_connected_connectors)
        ctx.hooks.update_all_connected_connectors(
            _get_all_4_port_elements_ports(ctx.elements.registries, element_tag));
}

void refresh_search(InteractionContext& ctx) {
    if (ctx.hooks.refresh_search_after_geometry_update) ctx.hooks.refresh_search_after_geometry_update();
}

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
    if (!parts || parts->kind != "marker") return nullptr;
    return ctx.elements.registries.markers.find(parts->id);
}

void clear_drag_record(DragData& drag) {
    drag.item.clear();
    drag.type.clear();
    drag.box_id.reset();
    drag.has_start_values = false;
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
    DragData& drag = ctx.drag.drag_data;
    drag.item = element_tag;
    drag.type = "all_4_port_elements";
    drag.box_id = fields->id;
    drag.start_log_x = fields->log_x;
    drag.start_log_y = fields->log_y;
    drag.start_mouse_log_x = canvas_x / ctx.world.zoom_level;
    drag.start_mouse_log_y = canvas_y / ctx.world.zoom_level;
    drag.has_start_values = true;

    // A fixed marker lets go of its point at the press, before any motion.
    if (MarkerRecord* marker = marker_of(ctx, element_tag); marker && marker->dict_marker_is_fixated) {
        clear_marker_fixation(*marker);
        set_marker_ring(ctx, *marker, COLOR_ROUND_ELEMENT_RING);
    }
}

void apply_drag_motion(InteractionContext& ctx, double canvas_x, double canvas_y, bool shift_held) {
    DragData& drag = ctx.drag.drag_data;
    if (drag.type != "all_4_port_elements" || !drag.has_start_values) return;
    if (!_get_all_4_port_elements_info(ctx.elements.registries, drag.item)) return;

    const double z = ctx.world.zoom_level;
    const DragDelta delta = apply_shift_lock(
        {canvas_x / z - drag.start_mouse_log_x, canvas_y / z - drag.start_mouse_log_y}, shift_held);
    const double x = std::max(MIN_FOUR_PORT_POSITION, snap_to_grid(drag.start_log_x + delta.dx));
    const double y = std::max(MIN_FOUR_PORT_POSITION, snap_to_grid(drag.start_log_y + delta.dy));
    _set_all_4_port_elements_log_position(ctx.elements.registries, drag.item, x, y);
    _update_all_4_port_elements_canvas_geometry(ctx.elements, drag.item);
    propagate_ports(ctx, drag.item);
    refresh_search(ctx);
}

void commit_drag(InteractionContext& ctx) {
    DragData& drag = ctx.drag.drag_data;
    if (drag.type != "all_4_port_elements") return;
    const std::string tag = drag.item;
    if (auto fields = _get_all_4_port_elements_info(ctx.elements.registries, tag)) {
        fields->log_x = snap_to_grid(fields->log_x);
        fields->log_y = snap_to_grid(fields->log_y);
        if (MarkerRecord* marker = marker_of(ctx, tag)) {
            clear_marker_fixation(*marker);
            set_marker_ring(ctx, *marker, COLOR_ROUND_ELEMENT_RING);
        }
        _update_all_4_port_elements_canvas_geometry(ctx.elements, tag);
        refresh_search(ctx);
        propagate_ports(ctx, tag);
    }
    clear_drag_record(drag);
}

}  // namespace zv
