#pragma once
// Moving a single element with the pointer: the drag record a press fills,
// the motion rule applied once the drag threshold is passed, and the commit at
// the release. Positions follow from the start values and the total pointer
// movement, so skipped motion events lose nothing.

#include "elements/records.h"

#include <optional>
#include <string_view>
#include <vector>
#include <string>
#include <variant>

namespace zv {

struct InteractionContext;

// Drag mode `all_4_port_elements`: a box, node or marker.
struct FourPortDrag {
    std::string item;  // element tag
    int box_id = 0;    // element number
    double start_log_x = 0;
    double start_log_y = 0;
    double start_mouse_log_x = 0;
    double start_mouse_log_y = 0;
    // Markers: the fixation point the marker sits on during the drag.
    std::optional<FixationPointKey> preview_fixation_point;
};

// Drag mode `connector`: a free connector moved by its line, its midpoint on
// the grid.
struct ConnectorDrag {
    int connector_id = 0;
    double start_log_x = 0;  // midpoint of the two ends
    double start_log_y = 0;
    double start_mouse_log_x = 0;
    double start_mouse_log_y = 0;
};

// What every mode records of the press: the pointer in logical units.
struct PointerStart {
    double start_mouse_log_x = 0;
    double start_mouse_log_y = 0;
};

// Drag mode `rhomb`: the centre on the grid, never below 60.
struct RhombDrag : PointerStart {
    int rhomb_id = 0;
    double start_log_x = 0;
    double start_log_y = 0;
};

// Drag mode `frame`: the top-left corner on the grid, never below 20.
struct FrameDrag : PointerStart {
    int frame_id = 0;
    double start_log_x = 0;
    double start_log_y = 0;
};

// Drag mode `swimlane`: only the top edge moves, without a limit.
struct SwimlaneDrag : PointerStart {
    int swimlane_id = 0;
    double start_log_y = 0;
};

// The two feet of a meander, logical.
struct MeanderFeet {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const MeanderFeet&) const = default;
};

// Drag mode `meander`: both feet move together.
struct MeanderDrag : PointerStart {
    int meander_id = 0;
    MeanderFeet start;
};

// Drag mode `meander_sum`: the top-left corner on the grid, never below 20.
struct MeanderSumDrag : PointerStart {
    int meander_sum_id = 0;
    double start_log_x = 0;
    double start_log_y = 0;
};

// A frame's corners, as its handles' role tags name them.
enum class FrameCorner { tl, tr, bl, br };
std::optional<FrameCorner> frame_corner_from_role(std::string_view role);

struct LogRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const LogRect&) const = default;
};

// Drag mode `frame_resize`: the dragged corner follows, the opposite stays.
struct FrameResizeDrag : PointerStart {
    int frame_id = 0;
    FrameCorner handle_role = FrameCorner::br;
    LogRect start;
};

// Drag mode `swimlane_resize`: the height by the vertical movement.
struct SwimlaneResizeDrag : PointerStart {
    int swimlane_id = 0;
    double start_log_y = 0;
    double start_log_height = 0;
};

enum class MeanderEndRole { start, end };

// Drag mode `meander_resize`: one foot follows the pointer.
struct MeanderResizeDrag : PointerStart {
    int meander_id = 0;
    MeanderEndRole end_role = MeanderEndRole::end;
    MeanderFeet start;
};

// The drag mode started by a press with its start values; empty when none.
using DragMode = std::variant<std::monostate, FourPortDrag, ConnectorDrag, RhombDrag, FrameDrag, SwimlaneDrag,
                              MeanderDrag, MeanderSumDrag, FrameResizeDrag, SwimlaneResizeDrag, MeanderResizeDrag>;

struct DragData {
    DragMode mode;
    std::optional<double> press_canvas_x;
    std::optional<double> press_canvas_y;
};

struct CanvasDragState {
    DragData drag_data;
    // Button 1 went down on the canvas and has not come up: motion and release
    // belong to this gesture. A cancel clears it, so that the release that
    // follows does nothing.
    bool button_held = false;
    bool dragging = false;
    bool _suppress_connector_click_release = false;
    // The alignment guides shown while a meander moves; gone at every release.
    std::vector<ItemId> meander_alignment_guides;
};

// Snap and Shift lock shared by the move modes.
struct DragDelta {
    double dx = 0;
    double dy = 0;
};
DragDelta apply_shift_lock(DragDelta delta, bool shift_held);

// Starts `all_4_port_elements` for a box, node or marker.
void start_all_4_port_elements_drag(InteractionContext& ctx, const std::string& element_tag, double canvas_x,
                                    double canvas_y);

// Starts `connector` for a connector neither of whose ends is docked.
void start_connector_drag(InteractionContext& ctx, int connector_id, double canvas_x, double canvas_y);

// The other modes: each takes its start values from the element's record;
// nothing for an unknown element.
void start_rhomb_drag(InteractionContext& ctx, int rhomb_id, double canvas_x, double canvas_y);
void start_frame_drag(InteractionContext& ctx, int frame_id, double canvas_x, double canvas_y);
void start_swimlane_drag(InteractionContext& ctx, int swimlane_id, double canvas_x, double canvas_y);
void start_meander_drag(InteractionContext& ctx, int meander_id, double canvas_x, double canvas_y);
void start_meander_sum_drag(InteractionContext& ctx, int meander_sum_id, double canvas_x, double canvas_y);
void start_frame_resize(InteractionContext& ctx, int frame_id, FrameCorner corner, double canvas_x, double canvas_y);
void start_swimlane_resize(InteractionContext& ctx, int swimlane_id, double canvas_x, double canvas_y);
void start_meander_resize(InteractionContext& ctx, int meander_id, MeanderEndRole role, double canvas_x,
                          double canvas_y);

// The size rules of the resize modes, on logical values.
// Snapped edges, at least 240 × 140, the dragged side giving way.
LogRect frame_resized_rect(FrameCorner corner, const LogRect& start, double pointer_x, double pointer_y);
// The start height plus the movement, held within 200 to 600, on the grid.
double swimlane_resized_height(double start_height, double dy);
// The dragged foot on the snapped pointer, at least 80 from the other foot on its own side.
MeanderFeet meander_resized_feet(MeanderEndRole role, const MeanderFeet& start, double pointer_x, double pointer_y);
// The feet moved by the (Shift-locked) movement: the start foot on the grid, x1 ≥ 20, the higher foot
// at y ≥ 40, the end foot keeping its offset from `current` (the record before this motion).
MeanderFeet meander_moved_feet(const MeanderFeet& start, const MeanderFeet& current, DragDelta delta);

// Applies the motion rule of the drag mode in the drag record.
void apply_drag_motion(InteractionContext& ctx, double canvas_x, double canvas_y, bool shift_held);

// Commits the drag mode at a release (after a drag and after a plain click)
// and empties the drag record.
void commit_drag(InteractionContext& ctx);

// Drops the drag record without a commit: the press point, the mode, the
// meander alignment guides and the fixation overlay go; records stay as the
// last motion left them.
void cancel_element_drag(InteractionContext& ctx);

}  // namespace zv
