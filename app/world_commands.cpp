// The world commands of the main window: zoom, growth of the world, wheel
// scrolling and the horizontal scroll bar. The pure rules live in canvas/world.

#include "app/value_stream_tool.h"

#include "app/header_bar.h"

#include "canvas/layering.h"
#include "canvas/world.h"
#include "elements/relayout.h"
#include "elements/swimlanes.h"

#include <QLabel>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace zv {

void ValueStreamTool::_zoom(double delta) {
    if (const auto next = zoom_after_step(world_.zoom_level, delta)) zoom_to(*next);
}

void ValueStreamTool::zoom_to(double level) {
    WorldState& world = world_;
    if (std::abs(level - world.zoom_level) < 0.000001) return;
    world.zoom_level = level;
    // The whole view is drawn anew: one repaint request for every change.
    const canvas::ItemCanvas::HeldChanges held(canvas_);
    header_->set_zoom_text(zoom_label_text(world.zoom_level));
    _draw_grid(canvas_, world);
    view_->set_scroll_region(world_scroll_region(world));
    relayout_all_elements(*element_ctx_);
    _refresh_search_after_geometry_update(*interaction_ctx_);
}

void ValueStreamTool::_zoom_via_button(double delta) {
    _reset_armed_element_insert();
    _zoom(delta);
    // Focus goes back to the canvas so that its keyboard commands work after the click.
    view_->setFocus(Qt::OtherFocusReason);
}

void ValueStreamTool::_zoom_reset_via_key() {
    _reset_armed_element_insert();
    zoom_to(1.0);
    view_->setFocus(Qt::OtherFocusReason);
}

void ValueStreamTool::_redraw_after_world_change() {
    view_->set_scroll_region(world_scroll_region(world_));
    _draw_grid(canvas_, world_);
    relayout_all_elements(*element_ctx_);
    _refresh_search_after_geometry_update(*interaction_ctx_);
    _ensure_layering_order(canvas_);
}

void ValueStreamTool::grow_world(WorldEdge edge, double delta) {
    // Growth is no step: the world never shrinks. What the history keeps
    // moves with the elements, and the growth's own change joins the last step.
    commit_edit("pending");
    _expand_world(world_, diagram_, edge, delta);
    const double dx = edge == WorldEdge::left ? delta : 0;
    const double dy = edge == WorldEdge::top ? delta : 0;
    if (dx != 0 || dy != 0) history_.shift_positions(dx, dy);
    _redraw_after_world_change();
    amend_history();
}

void ValueStreamTool::_expand_world_bottom(double delta) { grow_world(WorldEdge::bottom, delta); }
void ValueStreamTool::_expand_world_right(double delta) { grow_world(WorldEdge::right, delta); }
void ValueStreamTool::_expand_world_top(double delta) { grow_world(WorldEdge::top, delta); }
void ValueStreamTool::_expand_world_left(double delta) { grow_world(WorldEdge::left, delta); }

namespace {
// Some platforms report a Shift wheel as a horizontal delta.
int wheel_delta(const QWheelEvent& event) {
    const QPoint d = event.angleDelta();
    return d.y() != 0 ? d.y() : d.x();
}

// A tilted wheel or a sideways touchpad swipe: more sideways than up or down.
bool is_sideways(const QWheelEvent& event) {
    // Equal amounts count as vertical: (30, 30) is not sideways, (-40, 30) is.
    const QPoint d = event.angleDelta();
    return std::abs(d.x()) > std::abs(d.y());
}
}  // namespace

void ValueStreamTool::on_wheel(QWheelEvent& event) {
    // Control is tested first, so Control with Shift, or with a sideways swipe, still zooms.
    if (event.modifiers().testFlag(Qt::ControlModifier))
        _on_ctrl_mousewheel_zoom(event);
    else if (event.modifiers().testFlag(Qt::ShiftModifier) || is_sideways(event))
        _on_mousewheel_horizontal(event);
    else
        _on_mousewheel_vertical(event);
    event.accept();
}

void ValueStreamTool::_on_ctrl_mousewheel_zoom(QWheelEvent& event) {
    // Only the sign counts: 120 and 240 both zoom by one step, and 0 does nothing.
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
    // A sideways swipe must read x itself, because wheel_delta prefers any nonzero y: (-120, 15)
    // would give 15 and scroll the wrong way.
    const int delta = is_sideways(event) ? event.angleDelta().x() : wheel_delta(event);
    view_->xview_scroll_units(delta > 0 ? -1 : 1);
    update_all_swimlanes();
}

void ValueStreamTool::_on_canvas_xscroll() { update_all_swimlanes(); }

// Swimlane labels keep to the visible left edge.
void ValueStreamTool::update_all_swimlanes() { _pin_swimlane_labels_to_view(*element_ctx_); }

}  // namespace zv
