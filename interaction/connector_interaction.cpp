/*
 * Turns pointer presses, motion and releases into selecting, docking and dragging connectors. The
 * three handlers at the end share one state in the session: a mode (idle, connector selected, end
 * selected), presses still waiting to become a click or a drag, and the drag in progress. A press
 * classifies what lies under the pointer, may change the selection and may record a pending press.
 * Motion beyond a threshold turns that pending press into a drag, and the release either finishes
 * the drag or treats the press as a click. A handler returns true when it has dealt with the
 * event, so the calls must come in the order press, motion, release.
 */
#include "interaction/connector_interaction.h"

#include "canvas/layering.h"
#include "canvas/world.h"
#include "core/role_tags.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "interaction/interaction_context.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

using Mode = ConnectorUiState::Mode;

// Serves both as half the side of the square searched for items around the pointer and as the
// search radius for ports.
constexpr double PICK = SNAP_PICK_RADIUS;
// Compared with the straight distance from the press, so a move by (4, 5), about 6.4 long, starts
// a drag of the end.
constexpr double DOT_DRAG_THRESHOLD = 6;
// Compared with each axis on its own: a move by (15, 15) is about 21 long but does not yet drag
// the connector, while (20, 0) does.
constexpr double MID_DRAG_THRESHOLD = 20;

enum class Part { dot, mid_circle, line, port, other };

// What a press met. The port is looked up apart from the topmost item, so a dot lying on a port
// fills in both. A part of dot, mid_circle or line implies that connector_id is set, and the press
// code dereferences it without asking again.
struct Hit {
    Part part = Part::other;
    std::optional<int> connector_id;
    std::optional<ConnectorEnd> end;
    std::optional<ItemId> port;
    std::vector<DockedEnd> port_ends;
};

// Gives a reference into the session. A reset assigns a new value in place, so references held by
// callers stay usable but their contents change; code that needs old values copies them first.
ConnectorUiState& state(InteractionContext& ctx) { return ctx.session.connector_ui; }
ConnectorRecord* connector(InteractionContext& ctx, int id) { return ctx.elements.registries.connectors.find(id); }

bool is_docked(ConnectorRecord& c, ConnectorEnd end) { return connector_end(c, end).port_id.has_value(); }

// The canvas item of the port an end is docked at.
std::optional<ItemId> docked_port(InteractionContext& ctx, ConnectorRecord& c, ConnectorEnd end) {
    return _port_item(ctx.elements.registries, connector_end(c, end).port_id);
}

// A null fill leaves the item's fill as it is, which the circle relies on when only its outline
// shows the selection.
void paint(InteractionContext& ctx, ItemId item, const char* fill, const char* outline, double width) {
    ctx.elements.canvas.itemconfigure(item, [&](canvas::ItemOptions& o) {
        if (fill) o.fill = QColor(fill);
        o.outline = QColor(outline);
        o.width = width;
    });
}

// The colour follows the docking at the moment of the call, so paint after docking or undocking,
// not before. A selected dot has a red outline of width 3 and is filled green if docked, red if
// free.
void paint_dot(InteractionContext& ctx, int connector_id, ConnectorEnd end, bool selected) {
    ConnectorRecord* c = connector(ctx, connector_id);
    if (!c) return;
    const bool docked = is_docked(*c, end);
    const ItemId dot = connector_end(*c, end).dot_id;
    if (selected)
        paint(ctx, dot, docked ? COLOR_DOTS_GREEN : COLOR_DOTS_RED, COLOR_DOTS_RED, 3);
    else
        paint(ctx, dot, docked ? COLOR_DOTS_GREEN : COLOR_DOTS_BLACK, docked ? COLOR_DOTS_GREEN : COLOR_DOTS_BLACK, 1);
}

void paint_connector_active(InteractionContext& ctx, int connector_id) {
    if (ConnectorRecord* c = connector(ctx, connector_id)) paint(ctx, c->dict_connector_circle_id, nullptr, COLOR_DOTS_RED, 2);
}

// Must run before the state takes the new selection, because the old connector and end are read
// from it. The old dot is repainted even within the same connector, but the circle only when the
// connector changes, since it stays active otherwise.
void paint_previous_selection(InteractionContext& ctx, int next_connector) {
    ConnectorUiState& s = state(ctx);
    if (s.connector_id && s.end) paint_dot(ctx, *s.connector_id, *s.end, false);
    if (s.connector_id && *s.connector_id != next_connector) _connector_paint_connector_idle(ctx, *s.connector_id);
}

// Forgets the drag without moving or docking anything. Whoever calls it during a drag must already
// have placed the end, because the origin needed to put it back is lost here.
void drop_end_drag(ConnectorUiState& s) {
    s.pending_dot_press.reset();
    s.dot_drag_active = false;
    s.drag_origin.reset();
}

// Takes the end out of its port's list and clears its docking fields.
void undock(InteractionContext& ctx, ConnectorRecord& c, ConnectorEnd end) {
    // The struct is const, yet its fields are assigned: they refer to the connector's record, so
    // clearing them changes the record itself.
    const ConnectorEndFields fields = connector_end(c, end);
    if (!fields.port_id) return;
    // The port's item has to be found before port_id is cleared below. If it can't be found, the
    // fields are still cleared, so the end does not stay tied to a missing port.
    if (const auto port = _port_item(ctx.elements.registries, fields.port_id))
        unregister_docked_end(ctx.elements, *port, {c.dict_connector_id, end});
    fields.port_id.reset();
    fields.box_id.reset();
    fields.box_port_index.reset();
}

// Keeps the order of the port's list, which cycling depends on, and skips ends whose connector is
// no longer registered. An unregistered port gives an empty list.
std::vector<DockedEnd> existing_ends_at(InteractionContext& ctx, ItemId port) {
    std::vector<DockedEnd> ends;
    if (const PortRecord* record = ctx.elements.registries.port_links.find(port))
        for (const DockedEnd& end : record->connectors)
            if (connector(ctx, end.connector_id)) ends.push_back(end);
    return ends;
}

// Classifies the topmost item first, then lets a nearby port override that result depending on the
// current mode.
Hit build_hit(InteractionContext& ctx, double x, double y) {
    const canvas::ItemCanvas& canvas = ctx.elements.canvas;
    const std::vector<ItemId> items = canvas.find_overlapping(x - PICK, y - PICK, x + PICK, y + PICK);
    Hit hit;
    hit.port = _find_nearest_port(ctx, x, y, PICK);
    if (hit.port) hit.port_ends = existing_ends_at(ctx, *hit.port);
    if (!items.empty()) {
        const ItemId top = _press_top_item(canvas, items);
        const canvas::Item* item = canvas.item(top);
        hit.connector_id = _connector_resolve_connector_id_from_tags(ctx, item->tags);
        // select_the_dot dereferences the end, so an item tagged as a dot must also carry one of
        // these two tags.
        if (item->has_tag("connector_start")) hit.end = ConnectorEnd::start;
        if (item->has_tag("connector_end")) hit.end = ConnectorEnd::end;
        if (item->has_tag(role::CONNECTOR_DOT))
            hit.part = Part::dot;
        else if (item->has_tag(role::CONNECTOR_MID) || item->has_tag("connector_circle"))
            hit.part = Part::mid_circle;
        else if (item->has_tag(role::CONNECTOR_LINE))
            hit.part = Part::line;
        else if (hit.port)
            hit.part = Part::port;
        // A part whose connector is not registered counts as nothing, which keeps the later
        // dereferences of connector_id valid.
        if (!hit.connector_id && hit.part != Part::port) hit.part = Part::other;
    } else if (hit.port) {
        hit.part = Part::port;
    }

    const ConnectorUiState& s = state(ctx);
    const bool own_dot = hit.part == Part::dot && hit.connector_id && s.connector_id == hit.connector_id;
    const auto address_port = [&] {
        hit.part = Part::port;
        hit.connector_id.reset();
        hit.end.reset();
    };
    // At a port shared by several ends the press means the port, so that the ends can be cycled
    // instead of always taking the uppermost dot. The selected connector's own dot is exempt while
    // an end is selected, or it could not be dragged away. Say ends of connectors 3 and 7 share a
    // port and 7's end there is selected: pressing 7's dot keeps it a dot, pressing 3's dot
    // becomes a press on the port.
    if (hit.port && hit.port_ends.size() >= 2 && (s.mode == Mode::idle || s.mode == Mode::end_selected)) {
        if (!(s.mode == Mode::end_selected && own_dot)) address_port();
    } else if (s.mode == Mode::end_selected && hit.port && !own_dot) {
        address_port();
    }
    return hit;
}

// The end is selected first because the pending press takes its connector and end from the
// selection, and because selecting clears any pending dot press.
void select_the_dot(InteractionContext& ctx, const Hit& hit, double x, double y) {
    _connector_select_end(ctx, *hit.connector_id, *hit.end);
    _connector_begin_pending_dot_press(ctx, x, y);
    ctx.session.drag._suppress_connector_click_release = true;
}

// Remembers both ends' logical coordinates at the press, so that the drag can compute each
// position from the start.
void begin_pending_mid_press(InteractionContext& ctx, int connector_id, double x, double y) {
    ConnectorRecord* c = connector(ctx, connector_id);
    if (!c) return;
    state(ctx).pending_mid_press = ConnectorUiState::PendingMidPress{
        connector_id, x, y, c->dict_connector_log_x1, c->dict_connector_log_y1, c->dict_connector_log_x2,
        c->dict_connector_log_y2};
    state(ctx).mid_drag_active = false;
    state(ctx).mid_drag_origin.reset();
}

// Decides whether the selected end may dock at the port. Refused are ports no longer on the canvas
// or in the registry, and the connector's own ports, which would tie it to itself.
bool is_valid_drop_port(InteractionContext& ctx, ItemId port) {
    const ConnectorUiState& s = state(ctx);
    if (!s.connector_id || !s.end) return false;
    ConnectorRecord* c = connector(ctx, *s.connector_id);
    if (!c || !ctx.elements.canvas.exists(port) || !ctx.elements.registries.port_links.contains(port)) return false;
    const auto& own = c->dict_connector_ports;
    if (std::find(own.begin(), own.end(), port) != own.end()) return false;
    // Nor at a marker fixed to this connector: each would move the other at
    // every step, and the two would never settle.
    const PortRecord* link = ctx.elements.registries.port_links.find(port);
    if (link && link->all_4_port_elements_tag)
        if (const auto parts = _split_element_tag(*link->all_4_port_elements_tag); parts && parts->kind == ElementKind::marker)
            if (const MarkerRecord* m = ctx.elements.registries.markers.find(parts->id);
                m && m->dict_marker_is_fixated && m->dict_marker_fix_target_type == "connector" &&
                m->dict_marker_fix_target_id == c->dict_connector_id)
                return false;
    // Both ends of a connector may not share one port. The port where the selected end already
    // sits is not refused here.
    return docked_port(ctx, *c, other_end(*s.end)) != port;
}

// Expects a selected connector and a port in the hit. It returns true even if the port is refused,
// so the press is used up and the end stays selected.
bool press_on_port(InteractionContext& ctx, const Hit& hit) {
    ConnectorUiState& s = state(ctx);
    ConnectorRecord* c = connector(ctx, *s.connector_id);
    if (c && s.end && docked_port(ctx, *c, *s.end) == hit.port && hit.port_ends.size() >= 2)
        _connector_cycle_port(ctx, *hit.port);
    else
        _connector_snap_selected_end_to_port(ctx, *hit.port);
    return true;
}

// If the connector has gone, no drag starts and dot_drag_active is left alone, so the caller
// checks that flag before moving anything.
void begin_end_drag(InteractionContext& ctx) {
    ConnectorUiState& s = state(ctx);
    const auto pending = *s.pending_dot_press;
    s.pending_dot_press.reset();
    ConnectorRecord* c = connector(ctx, pending.connector_id);
    if (!c) return;
    const ConnectorEndFields fields = connector_end(*c, pending.end);
    // Has to be recorded before undock, which clears the docked port; a drop outside a valid port
    // restores the end from here.
    s.drag_origin = ConnectorUiState::DragOrigin{pending.connector_id, pending.end, docked_port(ctx, *c, pending.end),
                                                 fields.log_x, fields.log_y};
    undock(ctx, *c, pending.end);
    s.dot_drag_active = true;
}

void move_dragged_end(InteractionContext& ctx, double x, double y) {
    const ConnectorUiState& s = state(ctx);
    if (!s.drag_origin) return;
    ConnectorRecord* c = connector(ctx, s.drag_origin->connector_id);
    if (!c) return;
    // Canvas coordinates become logical ones by dividing by the zoom: 300 at zoom 1.5 is stored as
    // 200. A zoom of zero counts as 1 to avoid a division by zero.
    const double z = ctx.elements.zoom_level == 0 ? 1 : ctx.elements.zoom_level;
    const ConnectorEndFields fields = connector_end(*c, s.drag_origin->end);
    fields.log_x = x / z;
    fields.log_y = y / z;
    _update_connector_canvas_geometry(ctx.elements, c->dict_connector_id);
    _ensure_layering_order(ctx.elements.canvas);
}

// Docks the end at a valid port near the pointer or returns it to its origin. The end was undocked
// when the drag began, so its old port can be chosen again like any other.
bool finish_end_drag(InteractionContext& ctx, double x, double y) {
    ConnectorUiState& s = state(ctx);
    const auto origin = s.drag_origin;
    ConnectorRecord* c = origin ? connector(ctx, origin->connector_id) : nullptr;
    if (!c || !s.end || s.connector_id != origin->connector_id) {
        drop_end_drag(s);
        return false;
    }
    if (const auto port = _find_nearest_port(ctx, x, y, PICK); port && is_valid_drop_port(ctx, *port)) {
        s.dot_drag_active = false;
        return _connector_snap_selected_end_to_port(ctx, *port);
    }
    // An end is placed only by docking it: anywhere else it goes back.
    if (origin->old_port_id && ctx.elements.canvas.exists(*origin->old_port_id)) {
        // Docking again takes three steps: enter the end in the port's list, move it there, then
        // update the connectors at that port. If the old port has left the canvas, the end returns
        // to its old coordinates and stays free.
        register_docked_end(ctx.elements, *origin->old_port_id, {origin->connector_id, origin->end});
        _move_connector_end_to_port(ctx.elements, origin->connector_id, origin->end, *origin->old_port_id);
        _update_all_connected_connectors(ctx.elements, {*origin->old_port_id});
    } else {
        const ConnectorEndFields fields = connector_end(*c, origin->end);
        fields.log_x = origin->old_log_x;
        fields.log_y = origin->old_log_y;
        _update_connector_canvas_geometry(ctx.elements, origin->connector_id);
    }
    drop_end_drag(s);
    // Selecting again repaints the dot, whose fill depends on whether the end is docked once more.
    _connector_select_end(ctx, origin->connector_id, origin->end);
    return true;
}

void begin_mid_drag(InteractionContext& ctx) {
    ConnectorUiState& s = state(ctx);
    const auto pending = *s.pending_mid_press;
    s.pending_mid_press.reset();
    const ConnectorRecord* c = connector(ctx, pending.connector_id);
    // A connector with a docked end can't be moved as a whole, since its port holds that end. The
    // pending press is gone by now, so the coming release does nothing and the selection stays.
    if (!c || has_docked_end(*c)) return;
    s.mid_drag_origin = pending;
    s.mid_drag_active = true;
    ctx.session.drag.dragging = true;
}

void move_connector(InteractionContext& ctx, double x, double y) {
    const ConnectorUiState& s = state(ctx);
    const double z = ctx.elements.zoom_level;
    if (!s.mid_drag_origin || z == 0) return;
    const auto& o = *s.mid_drag_origin;
    ConnectorRecord* c = connector(ctx, o.connector_id);
    if (!c) return;
    // The offset is measured from the press and added to the start coordinates, so no error builds
    // up over many motion events. A press at 100 with the pointer at 160 and zoom 2 gives dx = 30,
    // and an end that started at 50 lies at 80.
    const double dx = (x - o.press_canvas_x) / z, dy = (y - o.press_canvas_y) / z;
    c->dict_connector_log_x1 = o.start_log_x1 + dx;
    c->dict_connector_log_y1 = o.start_log_y1 + dy;
    c->dict_connector_log_x2 = o.start_log_x2 + dx;
    c->dict_connector_log_y2 = o.start_log_y2 + dy;
    _update_connector_canvas_geometry(ctx.elements, o.connector_id);
    // Ends docked at its own ports follow it.
    _update_all_connected_connectors(ctx.elements, c->dict_connector_ports);
    _ensure_layering_order(ctx.elements.canvas);
}

void finish_mid_drag(InteractionContext& ctx) {
    ConnectorUiState& s = state(ctx);
    if (s.mid_drag_origin)
        if (ConnectorRecord* c = connector(ctx, s.mid_drag_origin->connector_id)) {
            // Each coordinate is snapped separately, so the connector's length and slope can
            // change slightly on release.
            for (double* v : {&c->dict_connector_log_x1, &c->dict_connector_log_y1, &c->dict_connector_log_x2,
                              &c->dict_connector_log_y2})
                *v = snap_to_grid(*v);
            _update_connector_canvas_geometry(ctx.elements, c->dict_connector_id);
            _update_all_connected_connectors(ctx.elements, c->dict_connector_ports);
        }
    s.mid_drag_active = false;
    s.mid_drag_origin.reset();
    _connector_reset_state(ctx);
}

// Handles a release before the drag threshold. On a port with two or more ends the click moves on
// to the end after the pressed one, which the press had already selected; otherwise the pressed
// end stays selected.
bool finalize_dot_click(InteractionContext& ctx) {
    ConnectorUiState& s = state(ctx);
    const auto pending = *s.pending_dot_press;
    s.pending_dot_press.reset();
    if (!connector(ctx, pending.connector_id)) return false;
    if (pending.origin_port_id && existing_ends_at(ctx, *pending.origin_port_id).size() >= 2) {
        _connector_cycle_port(ctx, *pending.origin_port_id);
        return true;
    }
    _connector_activate_connector(ctx, pending.connector_id);
    _connector_select_end(ctx, pending.connector_id, pending.end);
    return true;
}

}  // namespace

// The list must not be empty and must run from the lowest item to the topmost. Any dot wins over
// any mid circle, and both win over items drawn above them, so small handles stay reachable.
ItemId _press_top_item(const canvas::ItemCanvas& canvas, const std::vector<ItemId>& hits) {
    for (const char* preferred : {role::CONNECTOR_DOT, role::CONNECTOR_MID})
        for (auto it = hits.rbegin(); it != hits.rend(); ++it)
            if (canvas.item(*it)->has_tag(preferred)) return *it;
    return hits.back();
}

std::optional<int> _connector_resolve_connector_id_from_tags(InteractionContext& ctx,
                                                             const std::vector<std::string>& tags) {
    static constexpr std::array<ElementKind, 1> kinds = {ElementKind::connector};
    const auto tag = _get_element_tag_from_tags(tags, kinds);
    if (!tag) return std::nullopt;
    const int id = _split_element_tag(*tag)->id;
    return connector(ctx, id) ? std::optional(id) : std::nullopt;
}

// The square search finds ports that merely touch it, while the distance is taken to the centre,
// so the centre of the returned port can lie farther away than the radius. At equal distances the
// first one found stays.
std::optional<ItemId> _find_nearest_port(InteractionContext& ctx, double x, double y, double radius) {
    const canvas::ItemCanvas& canvas = ctx.elements.canvas;
    std::optional<ItemId> nearest;
    double best = 0;
    for (const ItemId item : canvas.find_overlapping(x - radius, y - radius, x + radius, y + radius)) {
        if (!ctx.elements.registries.port_links.contains(item)) continue;
        const auto centre = port_centre(canvas, item);
        if (!centre) continue;
        const double distance = std::hypot(centre->x() - x, centre->y() - y);
        if (!nearest || distance < best) {
            nearest = item;
            best = distance;
        }
    }
    return nearest;
}

void _connector_paint_connector_idle(InteractionContext& ctx, int connector_id) {
    if (ConnectorRecord* c = connector(ctx, connector_id))
        paint(ctx, c->dict_connector_circle_id, nullptr, COLOR_CONNECTOR_CIRCLES, 1);
}

// Painting comes first because the state is what tells which items are highlighted. The assignment
// then also drops pending presses, drags and the cycling position; an end being dragged is not put
// back.
void _connector_reset_state(InteractionContext& ctx) {
    ConnectorUiState& s = state(ctx);
    if (s.connector_id) {
        _connector_paint_connector_idle(ctx, *s.connector_id);
        if (s.end) paint_dot(ctx, *s.connector_id, *s.end, false);
    }
    s = ConnectorUiState{};
}

// An unknown connector leaves the current selection untouched. The cycling position is kept, and
// so is a pending mid press.
void _connector_activate_connector(InteractionContext& ctx, int connector_id) {
    if (!connector(ctx, connector_id)) return;
    paint_previous_selection(ctx, connector_id);
    ConnectorUiState& s = state(ctx);
    s.mode = Mode::connector_selected;
    s.connector_id = connector_id;
    s.end.reset();
    drop_end_drag(s);
    paint_connector_active(ctx, connector_id);
    _ensure_layering_order(ctx.elements.canvas);
}

void _connector_select_end(InteractionContext& ctx, int connector_id, ConnectorEnd end) {
    ConnectorRecord* c = connector(ctx, connector_id);
    if (!c) return;
    paint_previous_selection(ctx, connector_id);
    ConnectorUiState& s = state(ctx);
    s.mode = Mode::end_selected;
    s.connector_id = connector_id;
    s.end = end;
    drop_end_drag(s);
    paint_connector_active(ctx, connector_id);
    paint_dot(ctx, connector_id, end, true);
    // The selected dot, the circle and the symbol above everything else.
    canvas::ItemCanvas& canvas = ctx.elements.canvas;
    // The general layering runs first, because it could undo the raises that follow. Each raise
    // goes above the one before it, so the symbol ends on top, then the circle, then the dot.
    _ensure_layering_order(canvas);
    for (const ItemId item : {connector_end(*c, end).dot_id, c->dict_connector_circle_id, c->dict_connector_symbol_id})
        canvas.tag_raise(std::to_string(item));
}

void _connector_begin_pending_dot_press(InteractionContext& ctx, double x, double y) {
    ConnectorUiState& s = state(ctx);
    if (!s.connector_id || !s.end) return;
    ConnectorRecord* c = connector(ctx, *s.connector_id);
    if (!c) return;
    s.pending_dot_press = ConnectorUiState::PendingDotPress{*s.connector_id, *s.end, x, y, docked_port(ctx, *c, *s.end)};
}

// After docking, the other end is selected if it is still free, so two presses on ports can
// connect both ends: the first docks the start and selects the end, the second docks that and
// clears the selection. Returns false, with nothing changed, if no end is selected or the port is
// refused.
bool _connector_snap_selected_end_to_port(InteractionContext& ctx, ItemId port) {
    ConnectorUiState& s = state(ctx);
    if (!s.connector_id || !s.end || !is_valid_drop_port(ctx, port)) return false;
    ConnectorRecord* c = connector(ctx, *s.connector_id);
    // Copied because the selection is overwritten further down, by selecting the other end or by
    // the reset.
    const int id = *s.connector_id;
    const ConnectorEnd end = *s.end;
    if (is_docked(*c, end) && docked_port(ctx, *c, end) != port) undock(ctx, *c, end);
    register_docked_end(ctx.elements, port, {id, end});
    _move_connector_end_to_port(ctx.elements, id, end, port);
    _update_all_connected_connectors(ctx.elements, {port});
    drop_end_drag(s);
    c = connector(ctx, id);
    if (c && !is_docked(*c, other_end(end)))
        _connector_select_end(ctx, id, other_end(end));
    else
        _connector_reset_state(ctx);
    return true;
}

// Continues after the selected end if it is docked here: with three ends and index 2 selected, (2
// + 1) % 3 goes back to 0. Otherwise it starts at 0 when another port was cycled last, and else
// continues from the stored index.
void _connector_cycle_port(InteractionContext& ctx, ItemId port) {
    const std::vector<DockedEnd> ends = existing_ends_at(ctx, port);
    if (ends.empty()) return;
    ConnectorUiState& s = state(ctx);
    int next = 0;
    const auto selected = std::find_if(ends.begin(), ends.end(), [&](const DockedEnd& e) {
        return s.connector_id == e.connector_id && s.end == e.end;
    });
    const int count = static_cast<int>(ends.size());
    if (selected != ends.end())
        next = (static_cast<int>(selected - ends.begin()) + 1) % count;
    else if (s.cycle_port_id && *s.cycle_port_id != port)
        next = 0;
    else
        next = (s.cycle_index + 1) % count;
    _connector_activate_connector(ctx, ends[next].connector_id);
    _connector_select_end(ctx, ends[next].connector_id, ends[next].end);
    s.cycle_port_id = port;
    s.cycle_index = next;
}

bool _process_connector_interaction_on_press(InteractionContext& ctx, double x, double y) {
    const Hit hit = build_hit(ctx, x, y);
    ConnectorUiState& s = state(ctx);
    const bool on_active = hit.connector_id && hit.connector_id == s.connector_id;

    if (s.mode == Mode::end_selected && hit.part == Part::dot && on_active) {
        select_the_dot(ctx, hit, x, y);
        return true;
    }
    // A press on a line is left to the caller, and the selection stays as it is.
    if (hit.part == Part::line) return false;
    switch (s.mode) {
        case Mode::idle:
            if (hit.part == Part::mid_circle) {
                _connector_activate_connector(ctx, *hit.connector_id);
                // No check for docked ends is needed here, because begin_mid_drag makes it before
                // anything moves.
                begin_pending_mid_press(ctx, *hit.connector_id, x, y);
                return true;
            }
            if (hit.part == Part::port && hit.port_ends.size() >= 2) {
                _connector_cycle_port(ctx, *hit.port);
                return true;
            }
            if (hit.part == Part::dot) {
                select_the_dot(ctx, hit, x, y);
                return true;
            }
            return false;
        case Mode::connector_selected:
            if (hit.part == Part::mid_circle && on_active) {
                // With a docked end the press is still used up, but nothing is recorded, so
                // neither motion nor release acts on it.
                if (!has_docked_end(*connector(ctx, *hit.connector_id)))
                    begin_pending_mid_press(ctx, *hit.connector_id, x, y);
                return true;
            }
            if (hit.part == Part::dot) {
                select_the_dot(ctx, hit, x, y);
                return true;
            }
            // Swallowed without effect: a port only becomes a docking target once an end is
            // selected.
            if (hit.part == Part::port) return true;
            _connector_reset_state(ctx);
            return false;
        case Mode::end_selected:
            // Only a dot with no port in reach gets here; build_hit has turned other connectors'
            // dots near a port into a port, and own dots were handled above.
            if (hit.part == Part::dot) {
                select_the_dot(ctx, hit, x, y);
                return true;
            }
            if (hit.part == Part::port) return press_on_port(ctx, hit);
            if (hit.part == Part::mid_circle && on_active) {
                // Gives up the selected end but keeps the connector selected, so that its circle
                // can then be dragged.
                _connector_activate_connector(ctx, *hit.connector_id);
                if (!has_docked_end(*connector(ctx, *hit.connector_id)))
                    begin_pending_mid_press(ctx, *hit.connector_id, x, y);
                return true;
            }
            _connector_reset_state(ctx);
            return false;
    }
    return false;
}

bool _process_connector_interaction_on_motion(InteractionContext& ctx, double x, double y) {
    ConnectorUiState& s = state(ctx);
    if (s.pending_dot_press &&
        std::hypot(x - s.pending_dot_press->press_x, y - s.pending_dot_press->press_y) >= DOT_DRAG_THRESHOLD) {
        begin_end_drag(ctx);
        // The event that crosses the threshold also moves the end, so it jumps to the pointer at
        // once. The flag is tested because the connector may have disappeared since the press.
        if (s.dot_drag_active) move_dragged_end(ctx, x, y);
        return true;
    }
    if (s.dot_drag_active) {
        move_dragged_end(ctx, x, y);
        return true;
    }
    if (s.pending_mid_press && (std::abs(x - s.pending_mid_press->press_canvas_x) >= MID_DRAG_THRESHOLD ||
                                std::abs(y - s.pending_mid_press->press_canvas_y) >= MID_DRAG_THRESHOLD)) {
        begin_mid_drag(ctx);
        if (s.mid_drag_active) move_connector(ctx, x, y);
        return true;
    }
    if (s.mid_drag_active) {
        move_connector(ctx, x, y);
        return true;
    }
    return false;
}

// Running drags are finished first; a pending press that is still there never reached its
// threshold and counts as a click.
bool _process_connector_interaction_on_release(InteractionContext& ctx, double x, double y) {
    ConnectorUiState& s = state(ctx);
    if (s.mid_drag_active) {
        finish_mid_drag(ctx);
        return true;
    }
    if (s.dot_drag_active) return finish_end_drag(ctx, x, y);
    if (s.pending_mid_press) {
        const int id = s.pending_mid_press->connector_id;
        s.pending_mid_press.reset();
        if (!connector(ctx, id)) return false;
        _connector_activate_connector(ctx, id);
        return true;
    }
    if (s.pending_dot_press) return finalize_dot_click(ctx);
    return false;
}

}  // namespace zv
