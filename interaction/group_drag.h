#pragma once
// Moving the whole selection with the pointer. The elements and their start
// values are taken once at the press, so that every motion step touches only
// the selected elements and positions follow from the start values and the
// total movement without drift. The release snaps every element to the grid
// and empties the selection.

#include "core/element_kind.h"
#include "core/item_id.h"

#include <QPointF>

#include <optional>
#include <string>
#include <vector>

namespace zv {

struct InteractionContext;

// One selected element as the group drag moves it: its start values (a
// position, or both ends of a connector or meander), logical.
struct GroupDragElement {
    ElementKind kind = ElementKind::box;
    int id = 0;
    std::string element_tag;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct GroupDragState {
    bool group_drag_active = false;
    std::optional<QPointF> group_drag_start;  // canvas point of the press
    std::optional<QPointF> group_drag_last;   // pointer of the last applied step
    double group_drag_total_dx = 0;           // canvas units applied so far
    double group_drag_total_dy = 0;
    std::vector<GroupDragElement> elements;
    // The ports of the moved boxes, nodes, markers and rhombs: their docked
    // connector ends follow at every step.
    std::vector<ItemId> ports;
    // Whether the rigid part rides the canvas lift: the selected boxes, the
    // markers fixed to them (selected or not) and the flows docked between
    // them, which all move by the same amount at every step. While it rides,
    // the fixation points of those boxes and the positions of those markers
    // are those of the press; the release puts them right.
    bool lifted = false;
};

// Starts a group drag of the selection at a canvas point.
void _start_group_drag(InteractionContext& ctx, double canvas_x, double canvas_y);

// One motion after the drag threshold: the selection follows the pointer;
// with Shift the total movement keeps to its larger axis (a tie: vertical).
void _group_drag_step(InteractionContext& ctx, double canvas_x, double canvas_y, bool shift_held);

// The release: every element snaps to the grid, docked ends follow, the drag
// ends and the selection is cleared.
void _finish_group_drag(InteractionContext& ctx);

// The release without the clearing: the selection stays as it is.
void land_group_drag(InteractionContext& ctx);

// The arrow keys: the selection moves as a group drag by (dx, dy) logical
// units would, from its press to its release (docked ends follow, fixed
// markers keep to their points, everything snaps to the grid), and stays
// selected. Nothing without a selection, while a group drag runs, or when
// the step would carry the selection over an edge of the world.
void _move_selection_by(InteractionContext& ctx, double log_dx, double log_dy);

// Ends a group drag without its release: the lift is set down where it is
// drawn, nothing is snapped or written, and the drag state is emptied. The
// selection is left to the caller.
void cancel_group_drag(InteractionContext& ctx);

}  // namespace zv
