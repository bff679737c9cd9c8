#include "canvas/spatial_grid.h"

#include <algorithm>
#include <cmath>

namespace zv::canvas::detail {
namespace {

// Beyond this many cells an entry is treated as covering everything; keeps a
// stray huge item from filling the cells.
constexpr double kMaxCellsPerEntry = 4096;
constexpr double kMaxCellCoordinate = 1 << 29;
// The window never holds more cells than this (about 65,000 pixels square);
// an entry it cannot take in is listed as oversized instead.
constexpr std::size_t kMaxWindowCells = std::size_t(1) << 18;
// Least room added on a side the window grows to.
constexpr int kGrowthMargin = 8;
// An entry at least this many cells long and at most kBandWidth wide is
// listed per row (column) instead of per cell.
constexpr int kBandLength = 16;
constexpr int kBandWidth = 4;

}  // namespace

SpatialGrid::SpatialGrid(double cell_size) : cell_size_(cell_size) {}

void SpatialGrid::clear() {
    for (Cell& c : cells_) c.clear();
    for (Cell& c : row_bands_) c.clear();
    for (Cell& c : column_bands_) c.clear();
    ranges_.clear();
    oversized_.clear();
}

SpatialGrid::CellRange SpatialGrid::range_of(const QRectF& extent) const {
    // Normalised by hand: this runs for every item an element drag moves.
    const double left = std::min(extent.left(), extent.right()), right = std::max(extent.left(), extent.right());
    const double top = std::min(extent.top(), extent.bottom()), bottom = std::max(extent.top(), extent.bottom());
    const double fx1 = std::floor(left / cell_size_), fx2 = std::floor(right / cell_size_);
    const double fy1 = std::floor(top / cell_size_), fy2 = std::floor(bottom / cell_size_);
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
    const int columns = range.x2 - range.x1 + 1, rows = range.y2 - range.y1 + 1;
    if (columns >= kBandLength && rows <= kBandWidth) range.band = Band::Rows;
    else if (rows >= kBandLength && columns <= kBandWidth) range.band = Band::Columns;
    return range;
}

bool SpatialGrid::covers(const CellRange& range) const {
    return range.x1 >= x0_ && range.x2 < x0_ + columns_ && range.y1 >= y0_ && range.y2 < y0_ + rows_;
}

// Widens the window to take in `range` (with a margin where it grows), moving
// the cells over; false when the window would grow too large.
bool SpatialGrid::grow_to_cover(const CellRange& range) {
    const bool empty = columns_ == 0;
    // The window widened to the range, with `mx` and `my` more cells on the
    // sides it has to grow to.
    const auto widened = [&](int mx, int my) {
        if (empty) return CellRange{range.x1 - mx, range.y1 - my, range.x2 + mx, range.y2 + my};
        CellRange w{x0_, y0_, x0_ + columns_ - 1, y0_ + rows_ - 1};
        if (range.x1 < w.x1) w.x1 = range.x1 - mx;
        if (range.y1 < w.y1) w.y1 = range.y1 - my;
        if (range.x2 > w.x2) w.x2 = range.x2 + mx;
        if (range.y2 > w.y2) w.y2 = range.y2 + my;
        return w;
    };
    const auto cells_of = [](const CellRange& w) {
        return static_cast<std::size_t>(w.x2 - w.x1 + 1) * static_cast<std::size_t>(w.y2 - w.y1 + 1);
    };
    // Growing by half again keeps the moves of cells rare as a diagram spreads.
    CellRange w = widened(std::max(kGrowthMargin, columns_ / 2), std::max(kGrowthMargin, rows_ / 2));
    if (cells_of(w) > kMaxWindowCells) w = widened(0, 0);
    if (cells_of(w) > kMaxWindowCells) return false;

    const int columns = w.x2 - w.x1 + 1, rows = w.y2 - w.y1 + 1;
    std::vector<Cell> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int cy = y0_; cy < y0_ + rows_; ++cy)
        for (int cx = x0_; cx < x0_ + columns_; ++cx)
            cells[(cy - w.y1) * columns + (cx - w.x1)] = std::move(cell(cx, cy));
    cells_ = std::move(cells);
    std::vector<Cell> row_bands(static_cast<std::size_t>(rows)), column_bands(static_cast<std::size_t>(columns));
    for (int cy = y0_; cy < y0_ + rows_; ++cy) row_bands[cy - w.y1] = std::move(row_bands_[cy - y0_]);
    for (int cx = x0_; cx < x0_ + columns_; ++cx) column_bands[cx - w.x1] = std::move(column_bands_[cx - x0_]);
    row_bands_ = std::move(row_bands);
    column_bands_ = std::move(column_bands);
    x0_ = w.x1;
    y0_ = w.y1;
    columns_ = columns;
    rows_ = rows;
    return true;
}

void SpatialGrid::add_to_cells(std::uint32_t entry, CellRange& range) {
    if (!range.oversized && !covers(range) && !grow_to_cover(range)) range.oversized = true;
    if (range.oversized) {
        oversized_.push_back(entry);
        return;
    }
    if (range.band != Band::Cells) {
        add_to_bands(entry, range);
        return;
    }
    for (int cy = range.y1; cy <= range.y2; ++cy)
        for (int cx = range.x1; cx <= range.x2; ++cx) cell(cx, cy).push_back(entry);
    if (range.single()) range.position = static_cast<std::uint32_t>(cell(range.x1, range.y1).size() - 1);
}

void SpatialGrid::add_to_bands(std::uint32_t entry, const CellRange& range) {
    const bool rows = range.band == Band::Rows;
    for (int at = rows ? range.y1 : range.x1, end = rows ? range.y2 : range.x2; at <= end; ++at)
        band_list(range.band, at).push_back(entry);
}

// Order within a band's list does not matter: the last entry fills the gap.
void SpatialGrid::remove_from_bands(std::uint32_t entry, const CellRange& range) {
    const bool rows = range.band == Band::Rows;
    for (int at = rows ? range.y1 : range.x1, end = rows ? range.y2 : range.x2; at <= end; ++at) {
        Cell& list = band_list(range.band, at);
        const auto found = std::find(list.begin(), list.end(), entry);
        if (found == list.end()) continue;
        *found = list.back();
        list.pop_back();
    }
}

// The last entry of the list takes the place at `at`. Its place is written
// whether it lies in one cell or not (only entries of one cell read it), so
// that no read of its range waits on memory.
void SpatialGrid::take_out_at(Cell& list, std::size_t at) {
    const std::uint32_t moved = list.back();
    list[at] = moved;
    list.pop_back();
    if (at < list.size()) ranges_[moved].position = static_cast<std::uint32_t>(at);
}

void SpatialGrid::remove_from_cells(std::uint32_t entry, const CellRange& range) {
    if (range.oversized) {
        const auto found = std::find(oversized_.begin(), oversized_.end(), entry);
        if (found == oversized_.end()) return;
        *found = oversized_.back();
        oversized_.pop_back();
        return;
    }
    if (range.band != Band::Cells) {
        remove_from_bands(entry, range);
        return;
    }
    if (range.single()) {
        Cell& list = cell(range.x1, range.y1);
        if (range.position < list.size() && list[range.position] == entry) {
            take_out_at(list, range.position);
            return;
        }
    }
    for (int cy = range.y1; cy <= range.y2; ++cy)
        for (int cx = range.x1; cx <= range.x2; ++cx) {
            Cell& list = cell(cx, cy);
            const auto found = std::find(list.begin(), list.end(), entry);
            if (found != list.end()) take_out_at(list, static_cast<std::size_t>(found - list.begin()));
        }
}

void SpatialGrid::insert(std::uint32_t entry, const QRectF& extent) {
    if (entry >= ranges_.size()) ranges_.resize(entry + 1);
    CellRange range = range_of(extent);
    add_to_cells(entry, range);
    ranges_[entry] = range;
}

void SpatialGrid::update(std::uint32_t entry, const QRectF& extent) {
    if (entry >= ranges_.size() || !ranges_[entry].present) {
        insert(entry, extent);
        return;
    }
    CellRange range = range_of(extent);
    CellRange& old = ranges_[entry];
    // An oversized entry stays in its list while it is too big for cells; a
    // moved one that fits goes back into cells.
    if (range.oversized ? old.oversized : range == old) return;
    remove_from_cells(entry, old);
    add_to_cells(entry, range);
    old = range;
}

void SpatialGrid::remove_many(std::span<const std::uint32_t> entries) {
    std::vector<char> doomed(ranges_.size(), 0);
    std::vector<char> touched(cells_.size(), 0);
    std::vector<std::size_t> cells;
    bool any_oversized = false;
    for (std::uint32_t entry : entries) {
        if (entry >= ranges_.size() || !ranges_[entry].present || doomed[entry]) continue;
        doomed[entry] = 1;
        const CellRange& range = ranges_[entry];
        if (range.oversized) {
            any_oversized = true;
            continue;
        }
        if (range.band != Band::Cells) {
            // Its few rows (columns) hold little: taken out on its own.
            remove_from_bands(entry, range);
            continue;
        }
        for (int cy = range.y1; cy <= range.y2; ++cy)
            for (int cx = range.x1; cx <= range.x2; ++cx) {
                const std::size_t index = static_cast<std::size_t>(cy - y0_) * columns_ + (cx - x0_);
                if (touched[index]) continue;
                touched[index] = 1;
                cells.push_back(index);
            }
    }
    const auto is_doomed = [&doomed](std::uint32_t entry) { return entry < doomed.size() && doomed[entry]; };
    for (std::uint32_t entry : entries)
        if (entry < ranges_.size() && doomed[entry]) ranges_[entry] = CellRange{};
    // The entries that stay close up: those of one cell learn their new place.
    for (std::size_t index : cells) {
        Cell& list = cells_[index];
        std::erase_if(list, is_doomed);
        for (std::size_t at = 0; at < list.size(); ++at)
            if (ranges_[list[at]].single()) ranges_[list[at]].position = static_cast<std::uint32_t>(at);
    }
    if (any_oversized) std::erase_if(oversized_, is_doomed);
}

void SpatialGrid::remove(std::uint32_t entry) {
    if (entry >= ranges_.size() || !ranges_[entry].present) return;
    remove_from_cells(entry, ranges_[entry]);
    ranges_[entry] = CellRange{};
}

}  // namespace zv::canvas::detail
