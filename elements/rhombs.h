#pragma once
// Rhombs: the diamond-shaped stocks of material or information, with a symbol
// in the middle, an ID label and a name label below, and a connector port at
// each corner.

#include "elements/element_context.h"

#include <QString>

#include <string_view>

namespace zv {

// Fill before the colour mode and default symbol of a rhomb type; a type
// outside the two is grey and unclear.
struct RhombTypeInfo {
    const char* fill;
    std::string_view default_symbol_key;
};
RhombTypeInfo rhomb_type_info(std::string_view rhomb_type);

// The diamond's fill in the colour mode in force (white in the white mode);
// recolouring uses it as well as the layout.
QString rhomb_fill_color(const DisplaySettings& settings, std::string_view rhomb_type);

// A rhomb of the type centred on the canvas point snapped to the grid; its
// number, 0 when none was made.
int _create_rhomb(ElementContext& ctx, std::string_view rhomb_type, double canvas_x, double canvas_y);

// Draws the items of a record holding number, type, centre, size, symbol
// key and name label (creation, copy, loading), stores it, registers its
// corner ports, tags the items and lays it out. The items are drawn in their
// stacking order (diamond, symbol, name label, ID label, ports), so they need
// no raise of their own. Returns the number.
int _register_rhomb(ElementContext& ctx, RhombRecord record);

// Re-lays every item from the record at the current zoom, colour mode and
// symbol. Ends docked at the corners are the mover's to propagate.
void _update_rhomb_canvas_geometry(ElementContext& ctx, int rhomb_id);

}  // namespace zv
