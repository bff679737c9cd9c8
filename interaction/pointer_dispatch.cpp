#include "interaction/pointer_dispatch.h"

#include "canvas/layering.h"
#include "interaction/element_drag.h"
#include "interaction/palette_insert.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace zv {
namespace {

constexpr double RELEASE_PICK = 1;

bool call(const std::function<bool()>& f) { return f && f(); }

std::vector<ItemId> hit_square(const canvas::ItemCanvas& canvas, double x, double y, double half) {
    return canvas.find_overlapping(x - half, y - half, x + half, y + half);
}

bool has_tag(const std::vector<std::string>& tags, std::string_view tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

ItemId PointerDispatcher::press_top_item(const std::vector<ItemId>& hits) const {
    // End dots first, then middle circles and symbols, then the topmost item.
    for (const char* preferred : {"connector_dot", "connector_mid"}) {
        for (auto it = hits.rbegin(); it != hits.rend(); ++it)
            if (ctx_.elements.canvas.item(*it)->has_tag(preferred)) return *it;
    }
    return hits.back();
}

void PointerDispatcher::end_pan() {
    ctx_.world.canvas_pan_active = false;
    if (ctx_.hooks.set_pan_cursor) ctx_.hooks.set_pan_cursor(false);
    ctx_.drag.drag_data = DragData{};
}

void PointerDispatcher::_on_canvas_button_press(QMouseEvent& event) {
    auto& canvas = ctx_.elements.canvas;
    DragData& drag = ctx_.drag.drag_data;

    // 1. A new gesture: clear what the last one was dragging.
    drag.item.clear();
    drag.type.clear();
    const double x = ctx_.view.canvasx(event.position().x());
    const double y = ctx_.view.canvasy(event.position().y());
    ctx_.view.setFocus(Qt::MouseFocusReason);

    // 2. Pan with the space bar held.
    if (ctx_.world.spacebar_pressed) {
        ctx_.world.canvas_pan_active = true;
        ctx_.drag.drag_data = DragData{};
        ctx_.view.scan_mark(int(event.position().x()), int(event.position().y()));
        if (ctx_.hooks.set_pan_cursor) ctx_.hooks.set_pan_cursor(true);
        return;
    }

    // 3. Insert an armed palette type.
    if (!ctx_.palette.armed_element_type.empty() && _create_armed_element_at_canvas(ctx_, x, y)) return;

    // 4. Collect the hit square and record the press.
    const auto hits = hit_square(canvas, x, y, SNAP_PICK_RADIUS);
    ctx_.drag.dragging = false;
    drag.press_canvas_x = x;
    drag.press_canvas_y = y;
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);

    // 5. Empty spot (or only grid lines): rubber band.
    const bool only_grid = std::all_of(hits.begin(), hits.end(),
                                       [&](ItemId id) { return canvas.item(id)->has_tag("grid"); });
    if (hits.empty() || only_grid) {
        if (ctx_.hooks.connector_reset_state) ctx_.hooks.connector_reset_state();
        if (ctx_.hooks.start_rubber_band) ctx_.hooks.start_rubber_band(x, y);
        return;
    }

    // 6.-7. The top item, its tags, and the clicked core item.
    const ItemId top = press_top_item(hits);
    const std::vector<std::string> tags = canvas.gettags(top);
    const ItemId clicked_core = top;

    // 8. Control toggles the selection and never starts a drag.
    if (control) {
        if (has_tag(tags, "grid")) return;
        if (ctx_.hooks.toggle_selection) ctx_.hooks.toggle_selection(top);
        return;
    }

    // 9. Picking meanders for an open meander sum joins here with the sums.

    // 10. A press on a selected element moves the whole selection.
    if (ctx_.hooks.is_selected && ctx_.hooks.is_selected(clicked_core)) {
        if (ctx_.hooks.start_group_drag) ctx_.hooks.start_group_drag(x, y);
        return;
    }

    // 11. Otherwise the selection goes.
    if (call(ctx_.hooks.has_selection) && ctx_.hooks.clear_selection) ctx_.hooks.clear_selection();

    // 12. The connector interaction.
    if (ctx_.hooks.connector_press && ctx_.hooks.connector_press(x, y)) return;

    // 13.-15. Frame, swimlane and meander handles join with those elements.

    // 16. Box, node or marker.
    if (_has_all_4_port_elements_tag(tags)) {
        const auto element_tag = _get_element_tag_from_tags(tags, {"box", "node", "marker"});
        if (!element_tag) return;
        if (_get_all_4_port_elements_info(ctx_.elements.registries, *element_tag)) {
            start_all_4_port_elements_drag(ctx_, *element_tag, x, y);
            return;
        }
    }

    // 17.-22. Rhombs, connectors, frames, swimlanes, meanders and meander sums
    // join with their elements.

    // 23. Nothing took the press.
    _ensure_layering_order(canvas);
}

void PointerDispatcher::_on_canvas_motion(QMouseEvent& event) {
    const double x = ctx_.view.canvasx(event.position().x());
    const double y = ctx_.view.canvasy(event.position().y());
    DragData& drag = ctx_.drag.drag_data;

    if (ctx_.world.canvas_pan_active) {
        ctx_.view.scan_dragto(int(event.position().x()), int(event.position().y()), 1.0);
        if (ctx_.hooks.update_all_swimlanes) ctx_.hooks.update_all_swimlanes();
        return;
    }
    if (ctx_.hooks.connector_motion && ctx_.hooks.connector_motion(x, y)) return;

    const bool rubber_band = call(ctx_.hooks.rubber_band_active);
    if (!drag.press_canvas_x || !drag.press_canvas_y) {
        if (rubber_band && ctx_.hooks.stretch_rubber_band) ctx_.hooks.stretch_rubber_band(x, y);
        return;
    }
    if (!ctx_.drag.dragging) {
        if (std::abs(x - *drag.press_canvas_x) >= DRAG_THRESHOLD ||
            std::abs(y - *drag.press_canvas_y) >= DRAG_THRESHOLD) {
            ctx_.drag.dragging = true;
        } else {
            if (rubber_band && ctx_.hooks.stretch_rubber_band) ctx_.hooks.stretch_rubber_band(x, y);
            return;
        }
    }
    if (rubber_band) {
        if (ctx_.hooks.stretch_rubber_band) ctx_.hooks.stretch_rubber_band(x, y);
        return;
    }
    if (call(ctx_.hooks.group_drag_active)) {
        if (ctx_.hooks.move_group) ctx_.hooks.move_group(x, y);
        return;
    }
    apply_drag_motion(ctx_, x, y, event.modifiers().testFlag(Qt::ShiftModifier));
}

void PointerDispatcher::_on_canvas_button_release(QMouseEvent& event) {
    const double x = ctx_.view.canvasx(event.position().x());
    const double y = ctx_.view.canvasy(event.position().y());

    if (ctx_.world.canvas_pan_active) {
        end_pan();
        return;
    }
    // 3. Meander alignment guides go with the meanders' own release.
    const auto hits = hit_square(ctx_.elements.canvas, x, y, RELEASE_PICK);

    if (call(ctx_.hooks.rubber_band_active)) {
        if (ctx_.hooks.finish_rubber_band) ctx_.hooks.finish_rubber_band(x, y);
        return;
    }
    if (call(ctx_.hooks.group_drag_active)) {
        if (ctx_.hooks.finish_group_drag) ctx_.hooks.finish_group_drag(x, y);
        return;
    }
    if (ctx_.hooks.connector_release && ctx_.hooks.connector_release(x, y)) {
        ctx_.drag.dragging = false;
        return;
    }
    const bool was_drag = ctx_.drag.dragging;
    ctx_.drag.dragging = false;

    if (!was_drag) {
        if (hits.empty()) return;
        if (ctx_.drag._suppress_connector_click_release) {
            ctx_.drag._suppress_connector_click_release = false;
            return;
        }
        // A click on a connector line or symbol joins here with the connectors.
    }
    commit_drag(ctx_);
}

void PointerDispatcher::_on_canvas_double_click(QMouseEvent& event) {
    auto& canvas = ctx_.elements.canvas;
    const double x = ctx_.view.canvasx(event.position().x());
    const double y = ctx_.view.canvasy(event.position().y());
    const auto hits = hit_square(canvas, x, y, SNAP_PICK_RADIUS);
    if (hits.empty()) return;
    const std::vector<std::string> tags = canvas.gettags(hits.back());
    const QPoint screen = event.globalPosition().toPoint();
    const int sx = screen.x() + 25;
    const int sy = screen.y();

    // Connector symbols and labels join here with the connectors.
    if (_has_all_4_port_elements_tag(tags)) {
        const auto element_tag = _get_element_tag_from_tags(tags, {"box", "node", "marker"});
        if (element_tag) {
            const auto type = _get_all_4_port_elements_type(ctx_.elements.registries, *element_tag);
            if (type && *type != "special" && ctx_.hooks.edit_box_fields)
                ctx_.hooks.edit_box_fields(*element_tag, sx, sy);
        }
    }
    // Rhombs, frames, swimlanes, meanders and meander sums join with their editors.
}

void PointerDispatcher::_on_space_press() { ctx_.world.spacebar_pressed = true; }

void PointerDispatcher::_on_space_release() {
    ctx_.world.spacebar_pressed = false;
    if (ctx_.world.canvas_pan_active) {
        ctx_.world.canvas_pan_active = false;
        if (ctx_.hooks.set_pan_cursor) ctx_.hooks.set_pan_cursor(false);
    }
}

}  // namespace zv
