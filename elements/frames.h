#pragma once
// Frames: a rectangle drawn around a part of the diagram, with a label box on
// its lower edge and four corner handles to resize it.

#include "elements/element_context.h"

#include <QString>

namespace zv {

// A frame of the default size whose top left corner is the canvas point
// snapped to the grid, labelled with the default frame text. Returns its
// number, 0 when no number is left.
int _create_frame(ElementContext& ctx, double canvas_x, double canvas_y);

// Draws the items of a record holding number, position, size and label text
// (creation, copy, loading), stores the record, tags the items and lays them
// out. Returns the number, 0 for a record without a valid number.
int _register_frame(ElementContext& ctx, FrameRecord record);

// Re-lays rectangle, label box, label text and handles from the record at the
// current zoom; nothing for an unknown number.
void _update_frame_canvas_geometry(ElementContext& ctx, int frame_id);

}  // namespace zv
