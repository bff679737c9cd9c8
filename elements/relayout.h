#pragma once
// Bulk operations over every box, node and marker, in registry order (boxes,
// then nodes, then markers), for zoom, world growth, relabelling and
// recolouring. They only request the layering pass, so the canvas applies it
// once for the whole run.

#include "elements/element_context.h"

namespace zv {

// Geometry update of every box, node and marker.
void relayout_all_four_port_elements(ElementContext& ctx);

// Repaints the fills of boxes, nodes and markers and the letters of nodes and
// markers for the colour mode in force (`ctx.box_type_colors` already rebuilt).
void recolor_all_four_port_elements(ElementContext& ctx);

// Sets every marker's letter to the translation in force.
void relabel_all_marker_letters(ElementContext& ctx);

}  // namespace zv
