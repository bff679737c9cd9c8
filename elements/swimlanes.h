#pragma once
// Swimlanes: horizontal bands across the whole world, each with a thick top
// line and a grey label rectangle carrying the lane's name written upwards.
// The label rectangle keeps to the left edge of the visible area.

#include "elements/element_context.h"

namespace zv {

// A lane of the default height whose top edge is the canvas y snapped to the
// grid (the x is ignored: a lane spans the world), named with the default
// swimlane text. Returns its number, 0 when no number is left.
int _create_swimlane(ElementContext& ctx, double canvas_x, double canvas_y);

// Draws the items of a record holding number, top, height and text (creation,
// copy, loading), stores it, tags the items and lays them out. Returns the
// number, 0 for a record without a valid number.
int _register_swimlane(ElementContext& ctx, SwimlaneRecord record);

// Re-lays a lane at the current zoom and world width, renders its label image
// anew and puts its label rectangle 20 units right of the visible left edge.
void _update_swimlane_canvas_geometry(ElementContext& ctx, int swimlane_id);

// The font size (in image pixels, truncated to whole pixels) and the largest
// image a lane's name is drawn into at `zoom_level`: written upwards, the
// image's width before the turn runs along the rectangle's height and its
// height across the rectangle's width. The canvas draws the image from it and
// the vector exports write the same text.
struct SwimlaneNameBox {
    int font_size = 0;
    int max_image_height = 0;
    int max_image_width = 0;
};
SwimlaneNameBox _swimlane_name_box(const SwimlaneRecord& lane, double zoom_level);

// After a horizontal view change: moves every lane's label rectangle, label
// image and handle to the visible left edge without rendering the images
// again, so that scrolling stays cheap.
void _pin_swimlane_labels_to_view(ElementContext& ctx);

}  // namespace zv
