#pragma once
// Moving a single element with the pointer: the drag record a press fills,
// the motion rule applied once the drag threshold is passed, and the commit at
// the release. Positions follow from the start values and the total pointer
// movement, so skipped motion events lose nothing.

#include "elements/records.h"

#include <optional>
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

// The drag mode started by a press with its start values; empty when none.
using DragMode = std::variant<std::monostate, FourPortDrag, ConnectorDrag>;

struct DragData {
    DragMode mode;
    std::optional<double> press_canvas_x;
    std::optional<double> press_canvas_y;
};

struct CanvasDragState {
    DragData drag_data;
    bool dragging = false;
    bool _suppress_connector_click_release = false;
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

// Applies the motion rule of the drag mode in the drag record.
void apply_drag_motion(InteractionContext& ctx, double canvas_x, double canvas_y, bool shift_held);

// Commits the drag mode at a release (after a drag and after a plain click)
// and empties the drag record.
void commit_drag(InteractionContext& ctx);

}  // namespace zv
