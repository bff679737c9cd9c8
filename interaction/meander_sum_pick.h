#pragma once
// Picking the meanders of a meander sum on the canvas while its popup is open.

namespace zv {

struct MeanderSumPickState {};

}  // namespace zv
