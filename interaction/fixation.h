#pragma once
// The session side of marker fixation: the dashed overlay of every fixation
// point, shown while a marker is dragged.

#include "core/item_id.h"

#include <vector>

namespace zv {

struct FixationOverlay {
    std::vector<ItemId> overlay_ids;  // the circles drawn, for the hide to delete
};

}  // namespace zv
