#include "canvas/spatial_grid.h"

#include <algorithm>
#include <cmath>

namespace zv::canvas::detail {
namespace {

// Beyond this many cells an entry (or a query) is treated as covering
// everything; keeps a stray huge item from filling the map.
constexpr double kMaxCellsPerEntry = 4096;
constexpr double kMaxCellCoordinate = 1 << 29;

}  // namespace

SpatialGrid::SpatialGrid(double cell_size) : cell_size_(cell_size) {}

std::size_t SpatialGrid::KeyHash::operator()(CellKey k) const noexcept {
    // splitmix64 finaliser: neighbouring cells spread over the buckets.
    k ^= k >> 30;
    k *= 0xbf58476d1ce4e5b9ULL;
    k ^= k >> 27;
    k *= 0x94d049bb133111ebULL;
    k ^= k >> 31;
    return static_cast<std::size_t>(k);
}

SpatialGrid::CellKey SpatialGrid::key(int cx, int cy) {
    return (static_cast<CellKey>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
}

SpatialGrid::CellRange SpatialGrid::range_of(const QRectF& extent) const {
    const QRectF r = extent.normalized();
    const double fx1 = std::floor(r.left() / cell_size_), fx2 = std::floor(r.right() / cell_size_);
    const double fy1 = std::floor(r.top() / cell_size_), fy2 = std::floor(r.bottom() / cell_size_);
    CellRange range;
    range.present = true;
    const bool finite = std::isfinite(fx1) && std::isfinite(fx2) && std::isfinite(fy1) && std::isfinite(fy2);
    if (!finite || std::max({std::abs(fx1), std::abs(fx2), std::abs(fy1), std::abs(fy2)}) > kMaxCellCoordinate ||
        (fx2 - fx1 + 1) * (fy2 - fy1 + 1) > kMaxCellsPerEntry) {
        range.oversized = true;
        return range;
    }
    range.x1 = static_cast<int>(fx1);
    range.x2 = static_cast<int>(fx2);
    range.y1 = static_cast<int>(fy1);
    range.y2 = static_cast<int>(fy2);
    return range;
}

void SpatialGrid::add_to_cells(std::uint32_t entry, const CellRange& range) {
    if (range.oversized) {
        oversized_.push_back(entry);
        return;
    }
    for (int cy = range.y1; cy <= range.y2; ++cy)
        for (int cx = range.x1; cx <= range.x2; ++cx) cells_[key(cx, cy)].push_back(entry);
}

void SpatialGrid::remove_from_cells(std::uint32_t entry, const CellRange& range) {
    const auto erase_from = [entry](std::vector<std::uint32_t>& list) {
        const auto found = std::find(list.begin(), list.end(), entry);
        if (found == list.end()) return;
        *found = list.back();
        list.pop_back();
    };
    if (range.oversized) {
        erase_from(oversized_);
        return;
    }
    for (int cy = range.y1; cy <= range.y2; ++cy) {
        for (int cx = range.x1; cx <= range.x2; ++cx) {
            const auto cell = cells_.find(key(cx, cy));
            if (cell == cells_.end()) continue;
            erase_from(cell->second);
            if (cell->second.empty()) cells_.erase(cell);
        }
    }
}

void SpatialGrid::insert(std::uint32_t entry, const QRectF& extent) {
    if (entry >= ranges_.size()) ranges_.resize(entry + 1);
    const CellRange range = range_of(extent);
    add_to_cells(entry, range);
    ranges_[entry] = range;
}

void SpatialGrid::update(std::uint32_t entry, const QRectF& extent) {
    if (entry >= ranges_.size() || !ranges_[entry].present) {
        insert(entry, extent);
        return;
    }
    const CellRange range = range_of(extent);
    CellRange& old = ranges_[entry];
    const bool same = range.oversized == old.oversized &&
                      (range.oversized || (range.x1 == old.x1 && range.x2 == old.x2 && range.y1 == old.y1 &&
                                           range.y2 == old.y2));
    if (same) return;
    remove_from_cells(entry, old);
    add_to_cells(entry, range);
    old = range;
}

void SpatialGrid::remove(std::uint32_t entry) {
    if (entry >= ranges_.size() || !ranges_[entry].present) return;
    remove_from_cells(entry, ranges_[entry]);
    ranges_[entry] = CellRange{};
}

}  // namespace zv::canvas::detail
