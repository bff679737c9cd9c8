#pragma once
// The fixed stacking of item groups that every layering pass restores: grid at
// the bottom, then each group raised in turn, swimlane labels on top.

#include "canvas/item_canvas.h"

namespace zv {

canvas::LayerRule layering_rule();

// Marks the stacking dirty; the canvas applies the pass once before anything
// that depends on the order.
void _ensure_layering_order(canvas::ItemCanvas& canvas);

}  // namespace zv
