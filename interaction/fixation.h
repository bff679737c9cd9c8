#pragma once
// The session side of marker fixation: the dashed overlay of every fixation
// point, shown while a marker is dragged.

#include "core/item_id.h"

#include <vector>

namespace zv {

struct ElementContext;
struct InteractionContext;
namespace canvas {
class ItemCanvas;
}

struct FixationOverlay {
    std::vector<ItemId> overlay_ids;  // the circles drawn, for the hide to delete
};

// Removes an overlay shown before, then rings every fixation point, free or
// occupied: radius max(4, whole part of 20 × zoom) canvas units, "#aaaaaa",
// width 1, dashed 2 on 2 off, no fill, no tags.
void _show_fixation_point_debug_overlay(ElementContext& ctx, FixationOverlay& overlay);
void _show_fixation_point_debug_overlay(InteractionContext& ctx);

// Deletes the overlay's circles; one already gone is skipped with a console line.
void _hide_fixation_point_debug_overlay(canvas::ItemCanvas& canvas, FixationOverlay& overlay);
void _hide_fixation_point_debug_overlay(InteractionContext& ctx);

}  // namespace zv
