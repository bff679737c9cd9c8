#pragma once
// Vertical alignment of the selected elements (the header's align button).

namespace zv {

struct InteractionContext;

// Boxes go to the top of the highest, rhombs to 80 below it (or to the
// highest rhomb without boxes), up-meanders to the highest upper foot,
// down-meanders to the lowest lower foot; x never changes and nothing is
// snapped. Nodes and markers stay. With too little to align nothing happens
// and the selection stays; otherwise the selection is cleared.
void _align_selected_elements(InteractionContext& ctx);

}  // namespace zv
