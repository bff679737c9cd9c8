#pragma once

namespace zv {

// A canvas item: counted from 1, never reused by one canvas; 0 is no item.
using ItemId = int;

}  // namespace zv
