// The world commands of the main window: zoom, growth of the world, wheel
// scrolling and the horizontal scroll bar. The pure rules live in canvas/world.

#include "app/value_stream_tool.h"

#include "canvas/layering.h"
#include "elements/relayout.h"

#include <QLabel>
#include <QWheelEvent>

namespace zv {

void ValueStreamTool::relayout_all_elements() {
    relayout_all_four_port_elements(*element_ctx_);
    // Rhombs, connectors, frames, swimlanes, meanders and meander sums join
    // here in this order, then docked connector ends go back onto their ports.
}

void ValueStreamTool::_zoom(double delta) {
    const auto next = zoom_after_step(world_.zoom_level, delta);
    if (!next) return;
    world_.zoom_level = *next;
    zoom_label_->setText(zoom_label_text(world_.zoom_level));
    _draw_grid(canvas_, world_);
    view_->set_scroll_region(world_scroll_region(world_));
    relayout_all_elements();
}

void ValueStreamTool::_zoom_via_button(double delta) {
    _reset_armed_element_insert();
    _zoom(delta);
    view_->setFocus(Qt::OtherFocusReason);
}

void ValueStreamTool::_redraw_after_world_change() {
    view_->set_scroll_region(world_scroll_region(world_));
    _draw_grid(canvas_, world_);
    relayout_all_elements();
    _ensure_layering_order(canvas_);
}

void ValueStreamTool::_expand_world_bottom(double delta) {
    world_.canvas_height_log += delta;
    _redraw_after_world_change();
}

void ValueStreamTool::_expand_world_right(double delta) {
    world_.canvas_width_log += delta;
    _redraw_after_world_change();
}

void ValueStreamTool::_expand_world_top(double delta) {
    world_.canvas_height_log += delta;
    for (auto& [id, r] : registries_.boxes) r.dict_box_log_y += delta;
    for (auto& [id, r] : registries_.nodes) r.dict_node_log_y += delta;
    for (auto& [id, r] : registries_.markers) r.dict_marker_log_y += delta;
    for (auto& [id, r] : registries_.rhombs) r.dict_rhomb_log_y += delta;
    for (auto& [id, r] : registries_.connectors) {
        r.dict_connector_log_y1 += delta;
        r.dict_connector_log_y2 += delta;
    }
    for (auto& [id, r] : registries_.frames) r.dict_frame_log_y += delta;
    for (auto& [id, r] : registries_.swimlanes) r.dict_swimlane_log_y += delta;
    for (auto& [id, r] : registries_.meanders) {
        r.dict_meander_log_y1 += delta;
        r.dict_meander_log_y2 += delta;
    }
    for (auto& [id, r] : registries_.meander_sums) r.dict_meander_sum_log_y += delta;
    _redraw_after_world_change();
}

void ValueStreamTool::_expand_world_left(double delta) {
    world_.canvas_width_log += delta;
    // Swimlanes start at the world's left margin, so their x does not move.
    for (auto& [id, r] : registries_.boxes) r.dict_box_log_x += delta;
    for (auto& [id, r] : registries_.nodes) r.dict_node_log_x += delta;
    for (auto& [id, r] : registries_.markers) r.dict_marker_log_x += delta;
    for (auto& [id, r] : registries_.rhombs) r.dict_rhomb_log_x += delta;
    for (auto& [id, r] : registries_.connectors) {
        r.dict_connector_log_x1 += delta;
        r.dict_connector_log_x2 += delta;
    }
    for (auto& [id, r] : registries_.frames) r.dict_frame_log_x += delta;
    for (auto& [id, r] : registries_.meanders) {
        r.dict_meander_log_x1 += delta;
        r.dict_meander_log_x2 += delta;
    }
    for (auto& [id, r] : registries_.meander_sums) r.dict_meander_sum_log_x += delta;
    _redraw_after_world_change();
}

void ValueStreamTool::on_wheel(QWheelEvent& event) {
    if (event.modifiers().testFlag(Qt::ControlModifier))
        _on_ctrl_mousewheel_zoom(event);
    else if (event.modifiers().testFlag(Qt::ShiftModifier))
        _on_mousewheel_horizontal(event);
    else
        _on_mousewheel_vertical(event);
    event.accept();
}

namespace {
// Some platforms report a Shift wheel as a horizontal delta.
int wheel_delta(const QWheelEvent& event) {
    const QPoint d = event.angleDelta();
    return d.y() != 0 ? d.y() : d.x();
}
}  // namespace

void ValueStreamTool::_on_ctrl_mousewheel_zoom(QWheelEvent& event) {
    const int delta = wheel_delta(event);
    if (delta > 0)
        _zoom(ZOOM_STEP);
    else if (delta < 0)
        _zoom(-ZOOM_STEP);
}

void ValueStreamTool::_on_mousewheel_vertical(QWheelEvent& event) {
    view_->yview_scroll_units(wheel_delta(event) > 0 ? -1 : 1);
}

void ValueStreamTool::_on_mousewheel_horizontal(QWheelEvent& event) {
    view_->xview_scroll_units(wheel_delta(event) > 0 ? -1 : 1);
    update_all_swimlanes();
}

void ValueStreamTool::_on_canvas_xscroll() { update_all_swimlanes(); }

void ValueStreamTool::update_all_swimlanes() {
    // Swimlane labels keep to the visible left edge; swimlanes arrive with
    // their feature and re-lay here.
}

}  // namespace zv
