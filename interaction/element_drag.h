#pragma once
// Moving a single element with the pointer: the start values a press records,
// the motion rule applied once the drag threshold is passed, and the commit at
// the release. Positions follow from the start values and the total pointer
// movement, so skipped motion events lose nothing.

#include "interaction/interaction_context.h"

namespace zv {

// Snap and Shift lock shared by the move modes.
struct DragDelta {
    double dx = 0;
    double dy = 0;
};
DragDelta apply_shift_lock(DragDelta delta, bool shift_held);

// Drag mode "all_4_port_elements": boxes, nodes and markers.
void start_all_4_port_elements_drag(InteractionContext& ctx, const std::string& element_tag, double canvas_x,
                                    double canvas_y);

// Applies the motion rule of the drag mode in the drag record.
void apply_drag_motion(InteractionContext& ctx, double canvas_x, double canvas_y, bool shift_held);

// Commits the drag mode at a release (after a drag and after a plain click).
void commit_drag(InteractionContext& ctx);

}  // namespace zv
