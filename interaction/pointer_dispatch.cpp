#include "interaction/pointer_dispatch.h"

#include "canvas/layering.h"
#include "core/role_tags.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "interaction/fixation.h"
#include "interaction/gesture_cancel.h"
#include "interaction/group_drag.h"
#include "interaction/meander_sum_pick.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace zv {
namespace {

constexpr double RELEASE_PICK = 1;

std::vector<ItemId> hit_square(const canvas::ItemCanvas& canvas, double x, double y, double half) {
    return canvas.find_overlapping(x - half, y - half, x + half, y + half);
}

bool has_tag(const std::vector<std::string>& tags, std::string_view tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool has_kind_tag(const std::vector<std::string>& tags, ElementKind kind) { return has_tag(tags, kind_name(kind)); }

// The number behind the item's element tag of `kind`: absent without such a
// tag (`tagged` false) or when no record has it.
struct TaggedElement {
    bool tagged = false;
    std::optional<int> id;
};
TaggedElement tagged_element(const Registries& registries, const std::vector<std::string>& tags, ElementKind kind) {
    const ElementKind allowed[] = {kind};
    const auto tag = _get_element_tag_from_tags(tags, allowed);
    if (!tag) return {};
    if (!registries.contains(*tag)) return {true, std::nullopt};
    return {true, _split_element_tag(*tag)->id};
}

// "tl" from a frame handle's tag "handle_tl".
std::optional<FrameCorner> frame_handle_corner(const std::vector<std::string>& tags) {
    const std::string_view prefix = role::FRAME_HANDLE_ROLE_PREFIX;
    for (const std::string& tag : tags)
        if (tag.size() > prefix.size() && tag.compare(0, prefix.size(), prefix) == 0)
            if (const auto corner = frame_corner_from_role(std::string_view(tag).substr(prefix.size()))) return corner;
    return std::nullopt;
}

bool is_meander_handle(const std::vector<std::string>& tags) {
    return has_tag(tags, role::MEANDER_HANDLE_START) || has_tag(tags, role::MEANDER_HANDLE_END);
}

}  // namespace

void PointerDispatcher::end_pan() {
    ctx_.session.pan.canvas_pan_active = false;
    ctx_.host.set_pan_cursor(false);
    ctx_.session.drag.drag_data = DragData{};
}

void PointerDispatcher::_on_canvas_button_press(const PointerEvent& event) {
    auto& canvas = ctx_.elements.canvas;
    InteractionSession& session = ctx_.session;
    DragData& drag = session.drag.drag_data;

    // 1. A new gesture: forget what the last one was dragging.
    drag.mode = std::monostate{};
    session.drag.button_held = true;
    const double x = event.canvas.x();
    const double y = event.canvas.y();
    ctx_.viewport.take_focus();

    // 2. Pan with the space bar held.
    if (session.pan.spacebar_pressed) {
        session.pan.canvas_pan_active = true;
        drag = DragData{};
        ctx_.viewport.scan_mark(event.window);
        ctx_.host.set_pan_cursor(true);
        return;
    }

    // 3. Insert an armed palette type.
    if (!session.palette.armed_element_type.empty() && _create_armed_element_at_canvas(ctx_, x, y)) return;

    // 4. Collect the hit square and record the press.
    const auto hits = hit_square(canvas, x, y, SNAP_PICK_RADIUS);
    session.drag.dragging = false;
    drag.press_canvas_x = x;
    drag.press_canvas_y = y;

    // 5. Empty spot (or only grid lines): the connector interaction goes idle;
    // the rubber band of the selection starts here.
    const bool only_grid = std::all_of(hits.begin(), hits.end(),
                                       [&](ItemId id) { return canvas.item(id)->has_tag(role::GRID); });
    if (hits.empty() || only_grid) {
        if (session.connector_ui.mode != ConnectorUiState::Mode::idle) _connector_reset_state(ctx_);
        _start_rubber_band(ctx_, x, y);
        return;
    }

    // 6.-7. The top item, its tags, and the clicked core item.
    const ItemId top = _press_top_item(canvas, hits);
    const std::vector<std::string> tags = canvas.gettags(top);
    const std::vector<ItemId> core_items = _get_element_core_items(ctx_.elements, top);
    if (core_items.empty()) std::cout << "⚠️ Keine Kernelemente für Element " << top << std::endl;
    const ItemId clicked_core = core_items.empty() ? top : core_items.front();

    // 8. Control toggles the selection with the core items and never starts a drag.
    if (event.control) {
        if (!has_tag(tags, role::GRID)) _toggle_selection_with_item(ctx_, top);
        return;
    }

    // 9. While a meander sum's popup is open, a press on a meander edits its list.
    if (_pick_meander_for_meander_sum(ctx_, top)) return;

    // 10. A press on a selected element moves the whole selection.
    if (_is_selected(session.selection, clicked_core)) {
        _start_group_drag(ctx_, x, y);
        return;
    }

    // 11. Otherwise the selection goes.
    if (_has_selection(session.selection)) _clear_selection(ctx_);

    // 12. The connector interaction.
    if (_process_connector_interaction_on_press(ctx_, x, y)) return;

    const Registries& registries = ctx_.elements.registries;

    // 13. A frame's corner handle resizes it.
    if (has_tag(tags, role::FRAME_HANDLE)) {
        const auto corner = frame_handle_corner(tags);
        const auto frame = tagged_element(registries, tags, ElementKind::frame).id;
        if (corner && frame) start_frame_resize(ctx_, *frame, *corner, x, y);
        return;
    }
    // 14. A swimlane's handle sets its height.
    if (has_tag(tags, role::SWIMLANE_HANDLE)) {
        const TaggedElement lane = tagged_element(registries, tags, ElementKind::swimlane);
        if (!lane.tagged) return;
        if (lane.id) {
            start_swimlane_resize(ctx_, *lane.id, x, y);
            return;
        }
    }
    // 15. A meander's end handle moves that foot.
    if (is_meander_handle(tags)) {
        const auto meander = meander_of_item(ctx_.elements, top);
        if (meander)
            start_meander_resize(ctx_, *meander,
                                 has_tag(tags, role::MEANDER_HANDLE_START) ? MeanderEndRole::start : MeanderEndRole::end,
                                 x, y);
        return;
    }

    // 16. Box, node or marker.
    if (_has_all_4_port_elements_tag(tags)) {
        const auto element_tag = _get_element_tag_from_tags(tags, ALL_4_PORT_ELEMENT_KINDS);
        if (!element_tag) return;
        if (_get_all_4_port_elements_info(ctx_.elements.registries, *element_tag)) {
            start_all_4_port_elements_drag(ctx_, *element_tag, x, y);
            return;
        }
    }

    // 17. Rhomb.
    if (has_kind_tag(tags, ElementKind::rhomb)) {
        if (const auto rhomb = tagged_element(registries, tags, ElementKind::rhomb).id)
            start_rhomb_drag(ctx_, *rhomb, x, y);
        return;
    }

    // 18. A free connector is dragged as a whole; a docked one is not.
    if (has_tag(tags, "connector")) {
        if (const auto id = _connector_resolve_connector_id_from_tags(ctx_, tags)) {
            const ConnectorRecord& c = *ctx_.elements.registries.connectors.find(*id);
            if (has_docked_end(c)) {
                std::cout << "ℹ️ Verbinder " << *id << " ist angedockt und wird nicht verschoben" << std::endl;
            } else {
                if (session.connector_ui.mode != ConnectorUiState::Mode::idle) _connector_reset_state(ctx_);
                start_connector_drag(ctx_, *id, x, y);
                return;
            }
        }
    }

    // 19. Frame.
    if (has_kind_tag(tags, ElementKind::frame)) {
        const TaggedElement frame = tagged_element(registries, tags, ElementKind::frame);
        if (!frame.tagged) return;
        if (frame.id) {
            start_frame_drag(ctx_, *frame.id, x, y);
            return;
        }
    }
    // 20. Swimlane.
    if (has_kind_tag(tags, ElementKind::swimlane)) {
        const TaggedElement lane = tagged_element(registries, tags, ElementKind::swimlane);
        if (!lane.tagged) return;
        if (lane.id) {
            start_swimlane_drag(ctx_, *lane.id, x, y);
            return;
        }
    }
    // 21. Meander (its handles were taken above; sums carry no meander tag).
    if (has_kind_tag(tags, ElementKind::meander) && !has_kind_tag(tags, ElementKind::meander_sum)) {
        if (!tagged_element(registries, tags, ElementKind::meander).tagged) return;
        if (const auto meander = meander_of_item(ctx_.elements, top)) {
            start_meander_drag(ctx_, *meander, x, y);
            return;
        }
    }
    // 22. Meander sum.
    if (has_kind_tag(tags, ElementKind::meander_sum)) {
        if (!tagged_element(registries, tags, ElementKind::meander_sum).tagged) return;
        if (const auto sum = meander_sum_of_item(ctx_.elements, top)) {
            start_meander_sum_drag(ctx_, *sum, x, y);
            return;
        }
    }

    // 23. Nothing took the press.
    _ensure_layering_order(canvas);
}

void PointerDispatcher::_on_canvas_motion(const PointerEvent& event) {
    const double x = event.canvas.x();
    const double y = event.canvas.y();
    InteractionSession& session = ctx_.session;
    const DragData& drag = session.drag.drag_data;
    // Nothing follows a gesture that was cancelled.
    if (!gesture_in_progress(session)) return;

    // 2. A pan lets the view follow.
    if (session.pan.canvas_pan_active) {
        ctx_.viewport.scan_dragto(event.window);
        ctx_.host.view_moved();
        return;
    }
    // 3. The connector interaction.
    if (_process_connector_interaction_on_motion(ctx_, x, y)) return;

    // 4.-6. The rubber band follows the pointer before and after the drag
    // threshold; nothing else moves below it.
    const bool band = _has_rubber_band(session.selection);
    if (!drag.press_canvas_x || !drag.press_canvas_y) {
        if (band) _stretch_rubber_band(ctx_, x, y);
        return;
    }
    if (!session.drag.dragging) {
        if (std::abs(x - *drag.press_canvas_x) < DRAG_THRESHOLD && std::abs(y - *drag.press_canvas_y) < DRAG_THRESHOLD) {
            if (band) _stretch_rubber_band(ctx_, x, y);
            return;
        }
        session.drag.dragging = true;
    }
    if (band) {
        _stretch_rubber_band(ctx_, x, y);
        return;
    }
    // 7. A group drag moves the selection.
    if (session.selection.group_drag.group_drag_active) {
        _group_drag_step(ctx_, x, y, event.shift);
        return;
    }

    // 8. The motion rule of the drag mode.
    apply_drag_motion(ctx_, x, y, event.shift);
}

void PointerDispatcher::_on_canvas_button_release(const PointerEvent& event) {
    const double x = event.canvas.x();
    const double y = event.canvas.y();
    InteractionSession& session = ctx_.session;
    // The release of a cancelled gesture: its press is forgotten already.
    if (!gesture_in_progress(session)) return;
    session.drag.button_held = false;

    // 2. A pan ends.
    if (session.pan.canvas_pan_active) {
        end_pan();
        return;
    }
    // 3. The meander alignment guides go at every release.
    _hide_meander_alignment_guides(ctx_.elements, session.drag.meander_alignment_guides);
    // Some releases after a marker press never reach the drag's commit.
    _hide_fixation_point_debug_overlay(ctx_);
    // 4. The release pick.
    const auto hits = hit_square(ctx_.elements.canvas, x, y, RELEASE_PICK);

    // 5.-6. A rubber band or a group drag ends with this release.
    if (_has_rubber_band(session.selection)) {
        _finish_rubber_band(ctx_, x, y);
        return;
    }
    if (session.selection.group_drag.group_drag_active) {
        _finish_group_drag(ctx_);
        return;
    }

    // 7. The connector interaction.
    if (_process_connector_interaction_on_release(ctx_, x, y)) {
        session.drag.dragging = false;
        return;
    }

    // 8. Whether this release ends a drag.
    const bool was_drag = session.drag.dragging;
    session.drag.dragging = false;

    // 9. A click.
    if (!was_drag) {
        if (hits.empty()) return;
        if (session.drag._suppress_connector_click_release) {
            session.drag._suppress_connector_click_release = false;
            return;
        }
        // A click on a connector's line or symbol toggles it.
        const std::vector<std::string> tags = ctx_.elements.canvas.gettags(hits.back());
        if ((has_tag(tags, role::CONNECTOR_LINE) || has_tag(tags, role::CONNECTOR_SYMBOL)) &&
            !has_tag(tags, role::CONNECTOR_DOT)) {
            if (const auto id = _connector_resolve_connector_id_from_tags(ctx_, tags)) {
                const ConnectorUiState& ui = session.connector_ui;
                if (ui.connector_id == id && ui.mode == ConnectorUiState::Mode::connector_selected)
                    _connector_reset_state(ctx_);
                else
                    _connector_activate_connector(ctx_, *id);
                return;
            }
        }
    }
    // 10. The commit of the drag mode, for a drag and a click alike.
    commit_drag(ctx_);
}

void PointerDispatcher::_on_canvas_double_click(const PointerEvent& event) {
    // The second press of a double click: its release runs like any other,
    // unless an editor opened and took the pointer with it.
    ctx_.session.drag.button_held = !open_editor_at(event);
}

bool PointerDispatcher::open_editor_at(const PointerEvent& event) {
    auto& canvas = ctx_.elements.canvas;
    const auto hits = hit_square(canvas, event.canvas.x(), event.canvas.y(), SNAP_PICK_RADIUS);
    if (hits.empty()) return false;
    const ItemId top = hits.back();
    const std::vector<std::string> tags = canvas.gettags(top);
    // Every editor opens 25 pixels right of the pointer.
    const QPoint at = event.screen + QPoint(25, 0);

    const Registries& registries = ctx_.elements.registries;
    InteractionHost& host = ctx_.host;
    const auto element_tag_of = [&](ElementKind kind, int id) { return make_element_tag(kind, id); };
    bool opened = false;

    // A connector's middle circle or symbol: its symbol dialog; its labels:
    // the label dialog.
    if (has_tag(tags, role::CONNECTOR_MID) || has_tag(tags, role::CONNECTOR_LABEL)) {
        if (const auto id = _connector_resolve_connector_id_from_tags(ctx_, tags)) {
            const std::string tag = element_tag_of(ElementKind::connector, *id);
            if (has_tag(tags, role::CONNECTOR_MID))
                host.open_symbol_editor(tag, at);
            else
                host.open_label_editor(tag, at);
            opened = true;
            _ensure_layering_order(canvas);
        }
    }
    if (_has_all_4_port_elements_tag(tags)) {
        const auto element_tag = _get_element_tag_from_tags(tags, ALL_4_PORT_ELEMENT_KINDS);
        if (element_tag) {
            const auto type = _get_all_4_port_elements_type(ctx_.elements.registries, *element_tag);
            if (type && *type != "special") {
                host.open_box_editor(*element_tag, at);
                opened = true;
            }
        }
    }
    // A rhomb's labels open the label dialog, anything else of it the symbols.
    if (has_kind_tag(tags, ElementKind::rhomb)) {
        if (const auto rhomb = tagged_element(registries, tags, ElementKind::rhomb).id) {
            const std::string tag = element_tag_of(ElementKind::rhomb, *rhomb);
            if (has_tag(tags, role::RHOMB_LABEL))
                host.open_label_editor(tag, at);
            else
                host.open_symbol_editor(tag, at);
            _ensure_layering_order(canvas);
            return true;
        }
    }
    for (const ElementKind kind : {ElementKind::frame, ElementKind::swimlane}) {
        if (!has_kind_tag(tags, kind)) continue;
        if (const auto id = tagged_element(registries, tags, kind).id) {
            host.open_label_editor(element_tag_of(kind, *id), at);
            opened = true;
        }
    }
    if (has_kind_tag(tags, ElementKind::meander))
        if (const auto meander = meander_of_item(ctx_.elements, top)) {
            host.open_label_editor(element_tag_of(ElementKind::meander, *meander), at);
            opened = true;
        }
    if (has_kind_tag(tags, ElementKind::meander_sum))
        if (const auto sum = meander_sum_of_item(ctx_.elements, top)) {
            host.open_meander_sum_popup(*sum);
            opened = true;
        }
    return opened;
}

void PointerDispatcher::_on_space_press() { ctx_.session.pan.spacebar_pressed = true; }

void PointerDispatcher::_on_space_release() {
    ctx_.session.pan.spacebar_pressed = false;
    if (ctx_.session.pan.canvas_pan_active) {
        ctx_.session.pan.canvas_pan_active = false;
        ctx_.host.set_pan_cursor(false);
    }
}

}  // namespace zv
