#pragma once
// Boxes: creation, the field layout that draws their texts and sets their
// height, and the geometry update shared by the three four-port kinds.

#include "elements/element_context.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// What a creation made. Newly placed "problem" and "note" boxes get a box
// connector docked at their top port, made by `_create_box` itself
// (`needs_auto_box_connector` says so); copies and loaded boxes, registered
// through `_register_box`, never get one.
struct CreatedElement {
    std::string element_tag;
    bool needs_auto_box_connector = false;
    int box_connector_id = 0;  // the box connector made for it, if any
};

bool box_type_gets_auto_connector(std::string_view box_type);

// A box of the type whose top-left corner is the canvas point, snapped to the
// grid, with "???" in every field. Node and marker types make a round element.
CreatedElement _create_box(ElementContext& ctx, std::string_view box_type, double canvas_x, double canvas_y);

// Draws rectangle, title and ports for a record holding id, type, position,
// size and value maps (creation, copy, loading), stores it, creates its port
// records and runs its geometry update. Returns the element tag.
std::string _register_box(ElementContext& ctx, BoxRecord record);

// Redraws the field texts of a box, sets its height and re-places rectangle
// and ports. Nothing for an unknown tag.
void _layout_box_fields(ElementContext& ctx, std::string_view box_tag);

// Geometry update of a box, node or marker at the current zoom; ends with a
// layering request and the fixation seam `after_four_port_geometry`.
// Connector ends docked at the ports are the caller's to move.
void _update_all_4_port_elements_canvas_geometry(ElementContext& ctx, std::string_view element_tag);

// A box that only moved: its items are shifted by the logical distance (the
// record already holds the new position) instead of being laid out anew, which
// gives the same picture because the layout depends on zoom, fields and
// values, not on the position. Its fixation points and fixed markers follow.
// Moving many boxes at once (the group drag) stays cheap this way.
void _shift_box_canvas_items(ElementContext& ctx, int box_id, double log_dx, double log_dy);

// While one lives (they nest), box field labels are translated once per box
// type and field and then reused: a re-layout of every box asks for the same
// few labels hundreds of thousands of times, and nothing changes the
// language or the field definitions meanwhile.
class BoxFieldLabelsKept {
public:
    BoxFieldLabelsKept();
    ~BoxFieldLabelsKept();
    BoxFieldLabelsKept(const BoxFieldLabelsKept&) = delete;
    BoxFieldLabelsKept& operator=(const BoxFieldLabelsKept&) = delete;
};

// ---- Shared by the four-port kinds -----------------------------------------

// Canvas text size of a base point size at a zoom: max(3, whole part of size × zoom).
int zoomed_font_size(double base_size, double zoom_level);

// The port diamond of half-diagonal r around (cx, cy): left, top, right, bottom.
std::vector<double> port_diamond_coords(double cx, double cy, double r);
// The same points on the stack, for a re-layout that places ports often.
std::array<double, 8> port_diamond_points(double cx, double cy, double r);

}  // namespace zv
