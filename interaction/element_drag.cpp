/*
 * Moves and resizes elements with the pointer. A start function stores the element's number, its
 * starting geometry and the pointer position in `drag_data.mode`; each motion then picks the
 * matching `move` overload, works out the new geometry, writes it to the record and redraws the
 * item and whatever follows it. `commit_drag` settles the final values and clears the mode, while
 * `cancel_element_drag` drops the whole drag state. Pointer positions arrive in canvas units and
 * are divided by the zoom, so that all records and limits are in logical units.
 */
#include "interaction/element_drag.h"

#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/swimlanes.h"
#include "interaction/fixation.h"
#include "interaction/interaction_context.h"
#include "interaction/text_search.h"

#include <algorithm>
#include <cmath>

namespace zv {
namespace {

// Lower limits in logical units, applied after snapping. This one serves both the four-port
// elements and the midpoint of a connector.
constexpr double MIN_FOUR_PORT_POSITION = 20;
constexpr double MIN_RHOMB_CENTRE = 60;
constexpr double MIN_TOP_LEFT = 20;
constexpr double MIN_MEANDER_X = 20;
constexpr double MIN_MEANDER_TOP = 40;
// A frame cannot be made smaller than the size given by the frame defaults.
constexpr double FRAME_MIN_WIDTH = FRAME_DEFAULT_WIDTH;
constexpr double FRAME_MIN_HEIGHT = FRAME_DEFAULT_HEIGHT;
constexpr double SWIMLANE_MIN_HEIGHT = 200;
constexpr double SWIMLANE_MAX_HEIGHT = 600;
// Measured between the two feet, in grid steps, so it follows any change of the grid size.
constexpr double MEANDER_MIN_WIDTH = 4 * GRID_SIZE;

void set_marker_ring(InteractionContext& ctx, const MarkerRecord& marker, const char* color) {
    ctx.elements.canvas.itemconfigure(marker.dict_marker_ring_id, [color](canvas::ItemOptions& o) {
        o.outline = QColor(color);
        o.width = 1;
    });
}

// Gives a null pointer for a malformed tag, for a box or node and for a missing marker. The
// callers use it both as the test for a marker and as the way to its record.
MarkerRecord* marker_of(InteractionContext& ctx, const std::string& element_tag) {
    const auto parts = _split_element_tag(element_tag);
    if (!parts || parts->kind != ElementKind::marker) return nullptr;
    return ctx.elements.registries.markers.find(parts->id);
}

// While the search is on, a motion step re-applies it only to what the step
// re-laid: the moved element and the connectors whose docked ends followed
// its ports. The release applies it to the whole diagram once.
void refresh_search_of(InteractionContext& ctx, SearchElement moved, const std::vector<ItemId>& ports = {}) {
    if (!_search_ui_running(ctx.session.search)) return;
    // Without ports nothing can follow the element, so the search for following connectors is
    // skipped and the moved element is refreshed alone.
    std::vector<SearchElement> elements =
        ports.empty() ? std::vector<SearchElement>{}
                      : _connectors_following_ports(ctx.elements.registries, ctx.elements.canvas, ports);
    elements.push_back(moved);
    _refresh_search_for_elements(ctx, elements);
}

}  // namespace

// Keeps the larger of the two movements and sets the other to zero: (30, -50) becomes (0, -50),
// and (20, 20) becomes (0, 20). It is given the total movement since the press, so the locked axis
// can change in the middle of a drag.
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
    // Dividing by the zoom gives logical units: a press at canvas x 300 with zoom 1.5 is stored as
    // 200.
    const double z = ctx.elements.zoom_level;
    // The preview point starts empty. It is filled by a motion step that finds a point near the
    // marker, and the commit fixes the marker to nothing but that point.
    ctx.session.drag.drag_data.mode = FourPortDrag{element_tag, fields->id, fields->log_x, fields->log_y,
                                                   canvas_x / z, canvas_y / z, std::nullopt};

    // Boxes and nodes are finished here; what follows concerns markers alone.
    MarkerRecord* marker = marker_of(ctx, element_tag);
    if (!marker) return;
    // A fixed marker lets go of its point at the press, before any motion,
    // so that the point is free for it (or another marker) again.
    if (marker->dict_marker_is_fixated) {
        // The record is released and the ring repainted together, so that the colour agrees with
        // the fixation.
        _release_marker_fixation(ctx.elements.registries, *marker);
        set_marker_ring(ctx, *marker, COLOR_ROUND_ELEMENT_RING);
    }
    _show_fixation_point_debug_overlay(ctx);
}

void start_connector_drag(InteractionContext& ctx, int connector_id, double canvas_x, double canvas_y) {
    const ConnectorRecord* c = ctx.elements.registries.connectors.find(connector_id);
    if (!c) return;
    const double z = ctx.elements.zoom_level;
    // A connector has two ends but is dragged as one body, so its midpoint stands for it: ends at
    // x 100 and 300 give a start of 200.
    ctx.session.drag.drag_data.mode =
        ConnectorDrag{connector_id, (c->dict_connector_log_x1 + c->dict_connector_log_x2) / 2,
                      (c->dict_connector_log_y1 + c->dict_connector_log_y2) / 2, canvas_x / z, canvas_y / z};
}

// Turns the role text of a handle into a corner. An unknown text gives no corner, which the caller
// has to handle before starting a resize.
std::optional<FrameCorner> frame_corner_from_role(std::string_view role) {
    if (role == "tl") return FrameCorner::tl;
    if (role == "tr") return FrameCorner::tr;
    if (role == "bl") return FrameCorner::bl;
    if (role == "br") return FrameCorner::br;
    return std::nullopt;
}

namespace {

// The press position in logical units. It is stored that way, so it stays comparable with later
// positions even if the zoom differs by then.
PointerStart pointer_start(const InteractionContext& ctx, double canvas_x, double canvas_y) {
    const double z = ctx.elements.zoom_level;
    return {canvas_x / z, canvas_y / z};
}

// The total pointer movement since the press, logical, Shift-locked.
DragDelta total_delta(const InteractionContext& ctx, const PointerStart& start, double canvas_x, double canvas_y,
                      bool shift_held) {
    // Example at zoom 2: a press at canvas x 100 is stored as 50, the pointer is now at 180, which
    // is 90, so dx is 40.
    const double z = ctx.elements.zoom_level;
    return apply_shift_lock({canvas_x / z - start.start_mouse_log_x, canvas_y / z - start.start_mouse_log_y},
                            shift_held);
}

// A point moved from its start by the movement, snapped, held at `minimum`.
QPointF snapped_move(double start_x, double start_y, DragDelta delta, double minimum) {
    // The movement is added to the starting position and not to the last one, so rounding to the
    // grid does not add up over many steps. With a minimum of 20, a start of 60 and a dx of -100
    // the target of -40 is held at 20.
    return {std::max(minimum, snap_to_grid(start_x + delta.dx)), std::max(minimum, snap_to_grid(start_y + delta.dy))};
}

MeanderFeet feet_of(const MeanderRecord& m) {
    return {m.dict_meander_log_x1, m.dict_meander_log_y1, m.dict_meander_log_x2, m.dict_meander_log_y2};
}

void set_feet(MeanderRecord& m, const MeanderFeet& f) {
    m.dict_meander_log_x1 = f.x1;
    m.dict_meander_log_y1 = f.y1;
    m.dict_meander_log_x2 = f.x2;
    m.dict_meander_log_y2 = f.y2;
}

// Replaces whatever drag was stored, without committing it.
void set_drag(InteractionContext& ctx, DragMode mode) { ctx.session.drag.drag_data.mode = std::move(mode); }

}  // namespace

void start_rhomb_drag(InteractionContext& ctx, int rhomb_id, double canvas_x, double canvas_y) {
    const RhombRecord* r = ctx.elements.registries.rhombs.find(rhomb_id);
    if (!r) return;
    // The centre is what the record stores for a rhomb, so it serves as the starting point of the
    // move.
    set_drag(ctx, RhombDrag{pointer_start(ctx, canvas_x, canvas_y), rhomb_id, r->dict_rhomb_log_x, r->dict_rhomb_log_y});
}

void start_frame_drag(InteractionContext& ctx, int frame_id, double canvas_x, double canvas_y) {
    const FrameRecord* f = ctx.elements.registries.frames.find(frame_id);
    if (!f) return;
    set_drag(ctx, FrameDrag{pointer_start(ctx, canvas_x, canvas_y), frame_id, f->dict_frame_log_x, f->dict_frame_log_y});
}

void start_swimlane_drag(InteractionContext& ctx, int swimlane_id, double canvas_x, double canvas_y) {
    const SwimlaneRecord* s = ctx.elements.registries.swimlanes.find(swimlane_id);
    if (!s) return;
    // Just the vertical position is kept, because moving a swimlane changes nothing else.
    set_drag(ctx, SwimlaneDrag{pointer_start(ctx, canvas_x, canvas_y), swimlane_id, s->dict_swimlane_log_y});
}

void start_meander_drag(InteractionContext& ctx, int meander_id, double canvas_x, double canvas_y) {
    const MeanderRecord* m = ctx.elements.registries.meanders.find(meander_id);
    if (!m) return;
    // All four coordinates are kept, as a meander is defined by its two feet.
    set_drag(ctx, MeanderDrag{pointer_start(ctx, canvas_x, canvas_y), meander_id, feet_of(*m)});
}

void start_meander_sum_drag(InteractionContext& ctx, int meander_sum_id, double canvas_x, double canvas_y) {
    const MeanderSumRecord* s = ctx.elements.registries.meander_sums.find(meander_sum_id);
    if (!s) return;
    set_drag(ctx, MeanderSumDrag{pointer_start(ctx, canvas_x, canvas_y), meander_sum_id, s->dict_meander_sum_log_x,
                                 s->dict_meander_sum_log_y});
}

void start_frame_resize(InteractionContext& ctx, int frame_id, FrameCorner corner, double canvas_x, double canvas_y) {
    const FrameRecord* f = ctx.elements.registries.frames.find(frame_id);
    if (!f) return;
    // The whole rectangle is kept: a resize needs the sides opposite the dragged corner as they
    // were at the press.
    const LogRect start{f->dict_frame_log_x, f->dict_frame_log_y, f->dict_frame_log_width, f->dict_frame_log_height};
    set_drag(ctx, FrameResizeDrag{pointer_start(ctx, canvas_x, canvas_y), frame_id, corner, start});
}

void start_swimlane_resize(InteractionContext& ctx, int swimlane_id, double canvas_x, double canvas_y) {
    const SwimlaneRecord* s = ctx.elements.registries.swimlanes.find(swimlane_id);
    if (!s) return;
    set_drag(ctx, SwimlaneResizeDrag{pointer_start(ctx, canvas_x, canvas_y), swimlane_id, s->dict_swimlane_log_y,
                                     s->dict_swimlane_log_height});
}

void start_meander_resize(InteractionContext& ctx, int meander_id, MeanderEndRole role, double canvas_x,
                          double canvas_y) {
    const MeanderRecord* m = ctx.elements.registries.meanders.find(meander_id);
    if (!m) return;
    // The role tells which foot follows the pointer; the other is taken from the stored feet.
    set_drag(ctx, MeanderResizeDrag{pointer_start(ctx, canvas_x, canvas_y), meander_id, role, feet_of(*m)});
}

// ---- Size rules --------------------------------------------------------------

LogRect frame_resized_rect(FrameCorner corner, const LogRect& start, double pointer_x, double pointer_y) {
    // Works on the four sides instead of position and size, so that the dragged corner simply
    // replaces two of them. Dragging tl of a frame from x 100 to 500 with the pointer at 160 moves
    // the left side to 160 and leaves the right one at 500, before snapping.
    double left = start.x;
    double right = start.x + start.width;
    double top = start.y;
    double bottom = start.y + start.height;
    const bool moves_left = corner == FrameCorner::tl || corner == FrameCorner::bl;
    const bool moves_top = corner == FrameCorner::tl || corner == FrameCorner::tr;
    (moves_left ? left : right) = pointer_x;
    (moves_top ? top : bottom) = pointer_y;
    // All four sides are snapped, not just the dragged ones, so a frame that was off the grid
    // comes onto it with its first resize.
    left = snap_to_grid(left);
    right = snap_to_grid(right);
    top = snap_to_grid(top);
    bottom = snap_to_grid(bottom);
    // Too small (or turned round): the dragged side gives way.
    if (right - left < FRAME_MIN_WIDTH) {
        // The difference is signed, so a corner pulled past the opposite side is caught as well.
        // The opposite side stays put and the dragged one is set at the minimum distance from it.
        if (moves_left)
            left = right - FRAME_MIN_WIDTH;
        else
            right = left + FRAME_MIN_WIDTH;
    }
    if (bottom - top < FRAME_MIN_HEIGHT) {
        if (moves_top)
            top = bottom - FRAME_MIN_HEIGHT;
        else
            bottom = top + FRAME_MIN_HEIGHT;
    }
    return {std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top)};
}

double swimlane_resized_height(double start_height, double dy) {
    // Clamped first and snapped last, so the result is a grid value. A start of 350 with a dy of
    // 400 gives 750, which is held at 600; with a dy of -300 the 50 is raised to 200.
    return snap_to_grid(std::clamp(start_height + dy, SWIMLANE_MIN_HEIGHT, SWIMLANE_MAX_HEIGHT));
}

// Puts one foot at the pointer and keeps the other. After snapping, the distance from foot 1 to
// foot 2 is checked with its sign, so feet in swapped order are too close as well, and the dragged
// foot is pushed back to four grid steps. The heights of the feet are independent and not part of
// this check.
MeanderFeet meander_resized_feet(MeanderEndRole role, const MeanderFeet& start, double pointer_x, double pointer_y) {
    MeanderFeet f = start;
    if (role == MeanderEndRole::start) {
        f.x1 = pointer_x;
        f.y1 = pointer_y;
    } else {
        f.x2 = pointer_x;
        f.y2 = pointer_y;
    }
    f = {snap_to_grid(f.x1), snap_to_grid(f.y1), snap_to_grid(f.x2), snap_to_grid(f.y2)};
    if (f.x2 - f.x1 < MEANDER_MIN_WIDTH) {
        if (role == MeanderEndRole::start)
            f.x1 = f.x2 - MEANDER_MIN_WIDTH;
        else
            f.x2 = f.x1 + MEANDER_MIN_WIDTH;
    }
    return f;
}

// Combines two inputs: `start` and the movement give the new place of foot 1, while `current`
// supplies just the distances between the feet. The second foot follows at those distances, so the
// meander moves without changing its shape.
MeanderFeet meander_moved_feet(const MeanderFeet& start, const MeanderFeet& current, DragDelta delta) {
    const double x1 = std::max(MIN_MEANDER_X, snap_to_grid(start.x1 + delta.dx));
    double y1 = snap_to_grid(start.y1 + delta.dy);
    // The higher of the two feet stays at 40 or below it.
    const double d = current.y1 - current.y2;
    // With y1 100 and y2 60, d is 40, so y1 is held at 80 or more and y2 at 40 or more. With y1 60
    // and y2 100, d is -40 and foot 1 is the higher one, so y1 itself is held at 40.
    y1 = std::max(y1, d >= 0 ? MIN_MEANDER_TOP + d : MIN_MEANDER_TOP);
    return {x1, y1, x1 + (current.x2 - current.x1), y1 + (current.y2 - current.y1)};
}

// ---- Motion rules --------------------------------------------------------------

namespace {

// The pointer as it arrives, in canvas units. Each `move` converts it by itself, because some need
// the movement since the press and others the position.
struct Pointer {
    double canvas_x;
    double canvas_y;
    bool shift;
};

// Lets the visit run when no drag is stored: a motion without a press changes nothing.
void move(InteractionContext&, std::monostate&, const Pointer&) {}

void move(InteractionContext& ctx, FourPortDrag& drag, const Pointer& p) {
    // The element can be deleted while it is dragged, so each `move` looks its target up again and
    // gives up when it is missing.
    if (!_get_all_4_port_elements_info(ctx.elements.registries, drag.item)) return;
    const QPointF at = snapped_move(drag.start_log_x, drag.start_log_y,
                                    total_delta(ctx, {drag.start_mouse_log_x, drag.start_mouse_log_y}, p.canvas_x,
                                                p.canvas_y, p.shift),
                                    MIN_FOUR_PORT_POSITION);
    QPointF position = at;
    // Cleared at each step, so a marker that has been pulled away from a point does not keep it as
    // its target for the commit.
    drag.preview_fixation_point.reset();
    if (marker_of(ctx, drag.item))
        if (const auto point =
                _find_nearest_fixation_point_for_marker(ctx.elements.registries, at.x(), at.y(), drag.item)) {
            position = {point->marker_log_x, point->marker_log_y};
            // The marker already sits at the point's position, which need not be on the grid, but
            // is not fixed yet. The key alone is remembered; the registries learn of the fixation
            // at the commit.
            drag.preview_fixation_point = point->key();
        }
    // The order matters: first the record, then the items drawn from it with their ports, and last
    // the connectors, whose docked ends go by those ports.
    _set_all_4_port_elements_log_position(ctx.elements.registries, drag.item, position.x(), position.y());
    _update_all_4_port_elements_canvas_geometry(ctx.elements, drag.item);
    const std::vector<ItemId> ports = _get_all_4_port_elements_ports(ctx.elements.registries, drag.item);
    _update_all_connected_connectors(ctx.elements, ports);
    if (const auto parts = _split_element_tag(drag.item)) refresh_search_of(ctx, {parts->kind, parts->id}, ports);
}

void move(InteractionContext& ctx, ConnectorDrag& drag, const Pointer& p) {
    ConnectorRecord* c = ctx.elements.registries.connectors.find(drag.connector_id);
    if (!c) return;
    const QPointF mid = snapped_move(
        drag.start_log_x, drag.start_log_y,
        total_delta(ctx, {drag.start_mouse_log_x, drag.start_mouse_log_y}, p.canvas_x, p.canvas_y, p.shift),
        MIN_FOUR_PORT_POSITION);
    // The target midpoint comes from the press, but the shift is measured from where the connector
    // is now. If the target is 260 and the midpoint is at 240, both ends move by 20, so length and
    // slope are kept.
    shift_log_position(*c, mid.x() - (c->dict_connector_log_x1 + c->dict_connector_log_x2) / 2,
                       mid.y() - (c->dict_connector_log_y1 + c->dict_connector_log_y2) / 2);
    _update_connector_canvas_geometry(ctx.elements, drag.connector_id);
    _connector_paint_connector_idle(ctx, drag.connector_id);
    // Ends docked at its own ports follow it.
    _update_all_connected_connectors(ctx.elements, c->dict_connector_ports);
    refresh_search_of(ctx, {ElementKind::connector, drag.connector_id}, c->dict_connector_ports);
}

void move(InteractionContext& ctx, RhombDrag& drag, const Pointer& p) {
    RhombRecord* r = ctx.elements.registries.rhombs.find(drag.rhomb_id);
    if (!r) return;
    const QPointF at = snapped_move(drag.start_log_x, drag.start_log_y,
                                    total_delta(ctx, drag, p.canvas_x, p.canvas_y, p.shift), MIN_RHOMB_CENTRE);
    // The centre may go no lower than 60 in either direction, a larger limit than that of the
    // elements placed by their top left corner.
    r->dict_rhomb_log_x = at.x();
    r->dict_rhomb_log_y = at.y();
    _update_rhomb_canvas_geometry(ctx.elements, drag.rhomb_id);
    // Copied from the fixed array into a vector, the form the connector update and the search
    // refresh take.
    const std::vector<ItemId> ports(r->dict_rhomb_ports.begin(), r->dict_rhomb_ports.end());
    _update_all_connected_connectors(ctx.elements, ports);
    refresh_search_of(ctx, {ElementKind::rhomb, drag.rhomb_id}, ports);
}

void move(InteractionContext& ctx, FrameDrag& drag, const Pointer& p) {
    FrameRecord* f = ctx.elements.registries.frames.find(drag.frame_id);
    if (!f) return;
    const QPointF at = snapped_move(drag.start_log_x, drag.start_log_y,
                                    total_delta(ctx, drag, p.canvas_x, p.canvas_y, p.shift), MIN_TOP_LEFT);
    // Just the corner changes; width and height stay as they are.
    f->dict_frame_log_x = at.x();
    f->dict_frame_log_y = at.y();
    _update_frame_canvas_geometry(ctx.elements, drag.frame_id);
    refresh_search_of(ctx, {ElementKind::frame, drag.frame_id});
}

void move(InteractionContext& ctx, SwimlaneDrag& drag, const Pointer& p) {
    SwimlaneRecord* s = ctx.elements.registries.swimlanes.find(drag.swimlane_id);
    if (!s) return;
    // No Shift lock and no limit: only the top edge moves.
    s->dict_swimlane_log_y = snap_to_grid(drag.start_log_y + total_delta(ctx, drag, p.canvas_x, p.canvas_y, false).dy);
    _update_swimlane_canvas_geometry(ctx.elements, drag.swimlane_id);
}

void move(InteractionContext& ctx, MeanderDrag& drag, const Pointer& p) {
    MeanderRecord* m = ctx.elements.registries.meanders.find(drag.meander_id);
    if (!m) return;
    // Requested at each step of moving or resizing a meander. The guides belong to the drag state,
    // and `cancel_element_drag` hides them before that state is reset.
    _show_meander_alignment_guides(ctx.elements, ctx.session.drag.meander_alignment_guides);
    // The feet stored at the press give the place, those in the record give the shape; see
    // `meander_moved_feet`.
    set_feet(*m, meander_moved_feet(drag.start, feet_of(*m), total_delta(ctx, drag, p.canvas_x, p.canvas_y, p.shift)));
    _update_meander_canvas_geometry(ctx.elements, drag.meander_id);
    refresh_search_of(ctx, {ElementKind::meander, drag.meander_id});
}

void move(InteractionContext& ctx, MeanderSumDrag& drag, const Pointer& p) {
    MeanderSumRecord* s = ctx.elements.registries.meander_sums.find(drag.meander_sum_id);
    if (!s) return;
    const QPointF at = snapped_move(drag.start_log_x, drag.start_log_y,
                                    total_delta(ctx, drag, p.canvas_x, p.canvas_y, p.shift), MIN_TOP_LEFT);
    // The record holds the position alone here; the geometry update places the fill, title and
    // fields from it.
    s->dict_meander_sum_log_x = at.x();
    s->dict_meander_sum_log_y = at.y();
    _update_meander_sum_canvas_geometry(ctx.elements, drag.meander_sum_id);
}

void move(InteractionContext& ctx, FrameResizeDrag& drag, const Pointer& p) {
    FrameRecord* f = ctx.elements.registries.frames.find(drag.frame_id);
    if (!f) return;
    const double z = ctx.elements.zoom_level;
    // Uses the pointer's position and not its movement, so the corner lands at the pointer and
    // Shift has no effect. The rectangle from the press is passed each time, so a correction to
    // the minimum size in one step does not carry over into the next.
    const LogRect r = frame_resized_rect(drag.handle_role, drag.start, p.canvas_x / z, p.canvas_y / z);
    f->dict_frame_log_x = r.x;
    f->dict_frame_log_y = r.y;
    f->dict_frame_log_width = r.width;
    f->dict_frame_log_height = r.height;
    _update_frame_canvas_geometry(ctx.elements, drag.frame_id);
    refresh_search_of(ctx, {ElementKind::frame, drag.frame_id});
}

void move(InteractionContext& ctx, SwimlaneResizeDrag& drag, const Pointer& p) {
    SwimlaneRecord* s = ctx.elements.registries.swimlanes.find(drag.swimlane_id);
    if (!s) return;
    // Just the vertical movement counts, added to the height at the press. The top edge is not
    // written, so the swimlane grows and shrinks at its bottom.
    const double dy = p.canvas_y / ctx.elements.zoom_level - drag.start_mouse_log_y;
    s->dict_swimlane_log_height = swimlane_resized_height(drag.start_log_height, dy);
    _update_swimlane_canvas_geometry(ctx.elements, drag.swimlane_id);
}

void move(InteractionContext& ctx, MeanderResizeDrag& drag, const Pointer& p) {
    MeanderRecord* m = ctx.elements.registries.meanders.find(drag.meander_id);
    if (!m) return;
    _show_meander_alignment_guides(ctx.elements, ctx.session.drag.meander_alignment_guides);
    const double z = ctx.elements.zoom_level;
    // As with a frame corner, the foot goes to the pointer itself, and the other foot is taken
    // from the press.
    set_feet(*m, meander_resized_feet(drag.end_role, drag.start, p.canvas_x / z, p.canvas_y / z));
    _update_meander_canvas_geometry(ctx.elements, drag.meander_id);
    refresh_search_of(ctx, {ElementKind::meander, drag.meander_id});
}

// ---- Commits -------------------------------------------------------------------

// Modes without a commit: every motion already stored grid values.
template <class Mode>
void commit(InteractionContext&, const Mode&) {}

// Being an ordinary function, this overload is preferred to the template above for its mode; the
// same goes for the ones below.
void commit(InteractionContext& ctx, const FourPortDrag& drag) {
    const std::string& tag = drag.item;
    auto fields = _get_all_4_port_elements_info(ctx.elements.registries, tag);
    if (!fields) return;
    MarkerRecord* marker = marker_of(ctx, tag);
    // Fixing needs a marker, a preview from the last motion step and a successful call. If any of
    // these is missing, control goes to the other branch, where the element lands on the grid and
    // a marker ends up free with the ring of a free one.
    if (marker && drag.preview_fixation_point &&
        _fix_marker_to_point(ctx.elements, marker->dict_marker_id, *drag.preview_fixation_point)) {
        set_marker_ring(ctx, *marker, COLOR_ROUND_ELEMENT_RING_FIX);
    } else {
        fields->log_x = snap_to_grid(fields->log_x);
        fields->log_y = snap_to_grid(fields->log_y);
        if (marker) {
            _release_marker_fixation(ctx.elements.registries, *marker);
            set_marker_ring(ctx, *marker, COLOR_ROUND_ELEMENT_RING);
        }
    }
    // Needed in both branches, since fixing as well as snapping can change the position shown by
    // the last motion.
    _update_all_4_port_elements_canvas_geometry(ctx.elements, tag);
    _refresh_search_after_geometry_update(ctx);
    _update_all_connected_connectors(ctx.elements, _get_all_4_port_elements_ports(ctx.elements.registries, tag));
}

void commit(InteractionContext& ctx, const ConnectorDrag& drag) {
    ConnectorRecord* c = ctx.elements.registries.connectors.find(drag.connector_id);
    // A docked end belongs at its port, wherever that lies, and snapping would pull it away. A
    // connector with a docked end is therefore left as the motion placed it.
    if (!c || has_docked_end(*c)) return;
    for (double* v : {&c->dict_connector_log_x1, &c->dict_connector_log_y1, &c->dict_connector_log_x2,
                      &c->dict_connector_log_y2})
        *v = snap_to_grid(*v);
    _update_connector_canvas_geometry(ctx.elements, drag.connector_id);
    _update_all_connected_connectors(ctx.elements, c->dict_connector_ports);
}

void commit(InteractionContext& ctx, const RhombDrag& drag) {
    RhombRecord* r = ctx.elements.registries.rhombs.find(drag.rhomb_id);
    if (!r) return;
    // Motion has stored snapped values already, or the limit. If no motion took place, this brings
    // a centre that was off the grid onto it.
    r->dict_rhomb_log_x = snap_to_grid(r->dict_rhomb_log_x);
    r->dict_rhomb_log_y = snap_to_grid(r->dict_rhomb_log_y);
    _update_rhomb_canvas_geometry(ctx.elements, drag.rhomb_id);
    // The ports may have shifted with the snapping, so connectors docked there are laid again.
    _update_all_connected_connectors(ctx.elements, {r->dict_rhomb_ports.begin(), r->dict_rhomb_ports.end()});
}

void commit(InteractionContext& ctx, const FrameDrag& drag) {
    FrameRecord* f = ctx.elements.registries.frames.find(drag.frame_id);
    if (!f) return;
    f->dict_frame_log_x = snap_to_grid(f->dict_frame_log_x);
    f->dict_frame_log_y = snap_to_grid(f->dict_frame_log_y);
    _update_frame_canvas_geometry(ctx.elements, drag.frame_id);
}

void commit(InteractionContext& ctx, const MeanderDrag& drag) {
    MeanderRecord* m = ctx.elements.registries.meanders.find(drag.meander_id);
    if (!m) return;
    const MeanderFeet f = feet_of(*m);
    // The motion snapped foot 1 and carried foot 2 along at its old distance, so foot 2 can still
    // be off the grid. Snapping each foot by itself may change the width or the height difference
    // slightly.
    set_feet(*m, {snap_to_grid(f.x1), snap_to_grid(f.y1), snap_to_grid(f.x2), snap_to_grid(f.y2)});
    _update_meander_canvas_geometry(ctx.elements, drag.meander_id);
}

void commit(InteractionContext& ctx, const MeanderSumDrag& drag) {
    MeanderSumRecord* s = ctx.elements.registries.meander_sums.find(drag.meander_sum_id);
    if (!s) return;
    // The same settling as for a frame: position onto the grid, then the items redrawn from the
    // record.
    s->dict_meander_sum_log_x = snap_to_grid(s->dict_meander_sum_log_x);
    s->dict_meander_sum_log_y = snap_to_grid(s->dict_meander_sum_log_y);
    _update_meander_sum_canvas_geometry(ctx.elements, drag.meander_sum_id);
}

}  // namespace

void apply_drag_motion(InteractionContext& ctx, double canvas_x, double canvas_y, bool shift_held) {
    const Pointer pointer{canvas_x, canvas_y, shift_held};
    // The drag is passed by reference and not as a constant, because the four-port `move` writes
    // its preview point into it for the commit to read.
    std::visit([&](auto& drag) { move(ctx, drag, pointer); }, ctx.session.drag.drag_data.mode);
}

void commit_drag(InteractionContext& ctx) {
    DragMode& mode = ctx.session.drag.drag_data.mode;
    std::visit([&](const auto& drag) { commit(ctx, drag); }, mode);
    // Shown at a marker press; gone at every commit, whatever was dragged.
    _hide_fixation_point_debug_overlay(ctx);
    // Reset last, as the `commit` overloads read the drag straight out of this variant. Afterwards
    // further motions reach the empty `move` and do nothing.
    mode = std::monostate{};
}

// Ends a drag without a commit. Records are not touched, so an element stays where the last motion
// step put it. Guides and overlay are hidden first, because resetting the state discards the
// stored guides needed to remove them.
void cancel_element_drag(InteractionContext& ctx) {
    CanvasDragState& drag = ctx.session.drag;
    _hide_meander_alignment_guides(ctx.elements, drag.meander_alignment_guides);
    _hide_fixation_point_debug_overlay(ctx);
    drag = CanvasDragState{};
}

}  // namespace zv
