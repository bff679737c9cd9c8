#pragma once
// Uniform grid of square cells over the canvas plane. Each entry (a slot
// number of the item store) is listed in every cell its extent touches, so a
// query costs what lies in the queried cells.
//
// The cells are one flat array over a window of the plane that grows to take
// in what is inserted, so finding a cell is arithmetic, not hashing, and a
// cell keeps its storage when it empties (items that are deleted and made
// again, as field texts are on every layout, reuse it). Entries whose extent
// would span very many cells, is not finite, or lies too far out for the
// window, go into one list that every query visits.
//
// A long thin entry (a grid line across the world, a long straight flow)
// is listed once per row (or column) it lies in, not once per cell: a query
// reads the lists of the rows and columns it covers. So making, deleting and
// finding such an entry costs what its few rows hold, not a sweep of a whole
// row of cells each holding every other line that crosses it.

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace zv::canvas::detail {

class SpatialGrid {
public:
    explicit SpatialGrid(double cell_size = 128.0);

    void insert(std::uint32_t entry, const QRectF& extent);
    void update(std::uint32_t entry, const QRectF& extent);
    void remove(std::uint32_t entry);
    // Removes many entries in one sweep over the cells they touch: a long line
    // lies in hundreds of cells, each holding many other entries, so removing
    // entries one by one would search those cells once per entry.
    void remove_many(std::span<const std::uint32_t> entries);
    // Removes every entry; the cells keep their storage for what comes next.
    void clear();
    // Fetches an entry's cell range ahead of an update (long moves).
    void prefetch(std::uint32_t entry) const {
#if defined(__GNUC__) || defined(__clang__)
        if (entry < ranges_.size()) __builtin_prefetch(&ranges_[entry]);
#else
        (void)entry;
#endif
    }

    // Calls `visit(entry)` once for every entry whose cells meet `area`; the
    // caller tests the extent itself.
    template <class Visit>
    void visit(const QRectF& area, Visit&& visit) const;

private:
    // Where an entry is listed besides the oversized list.
    enum class Band : std::uint8_t { Cells, Rows, Columns };
    struct CellRange {
        int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
        bool present = false;
        bool oversized = false;
        Band band = Band::Cells;  // follows from the range (see range_of)
        bool operator==(const CellRange& other) const {
            return x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2 &&
                   present == other.present && oversized == other.oversized;
        }
        bool single() const { return present && !oversized && x1 == x2 && y1 == y2; }
        // Where an entry of a single cell (most texts) stands in that cell's
        // list, so that it leaves the list without a search.
        std::uint32_t position = 0;
    };
    using Cell = std::vector<std::uint32_t>;

    CellRange range_of(const QRectF& extent) const;
    bool covers(const CellRange& range) const;
    bool grow_to_cover(const CellRange& range);
    const Cell& cell(int cx, int cy) const { return cells_[(cy - y0_) * columns_ + (cx - x0_)]; }
    Cell& cell(int cx, int cy) { return cells_[(cy - y0_) * columns_ + (cx - x0_)]; }
    void add_to_cells(std::uint32_t entry, CellRange& range);
    void remove_from_cells(std::uint32_t entry, const CellRange& range);
    void take_out_at(Cell& list, std::size_t at);
    Cell& band_list(Band band, int at) { return band == Band::Rows ? row_bands_[at - y0_] : column_bands_[at - x0_]; }
    void add_to_bands(std::uint32_t entry, const CellRange& range);
    void remove_from_bands(std::uint32_t entry, const CellRange& range);

    double cell_size_;
    // The window: cell columns x0_ .. x0_ + columns_ - 1, rows likewise.
    int x0_ = 0, y0_ = 0, columns_ = 0, rows_ = 0;
    std::vector<Cell> cells_;        // row by row over the window
    std::vector<CellRange> ranges_;  // by entry
    std::vector<std::uint32_t> oversized_;
    // Long thin entries by window row (Band::Rows) and column (Band::Columns).
    std::vector<Cell> row_bands_, column_bands_;
};

template <class Visit>
void SpatialGrid::visit(const QRectF& area, Visit&& visit) const {
    for (std::uint32_t entry : oversized_) visit(entry);
    if (columns_ == 0) return;
    // The query's cells within the window; floors are clamped as doubles, so
    // a query of any size or position is safe.
    const QRectF r = area.normalized();
    if (std::isnan(r.left()) || std::isnan(r.right()) || std::isnan(r.top()) || std::isnan(r.bottom())) return;
    const auto clamped = [this](double v, int lo, int count) {
        const double cell = std::floor(v / cell_size_);
        return static_cast<int>(std::clamp(cell, double(lo) - 1, double(lo) + count));
    };
    const int x1 = std::max(clamped(r.left(), x0_, columns_), x0_);
    const int x2 = std::min(clamped(r.right(), x0_, columns_), x0_ + columns_ - 1);
    const int y1 = std::max(clamped(r.top(), y0_, rows_), y0_);
    const int y2 = std::min(clamped(r.bottom(), y0_, rows_), y0_ + rows_ - 1);
    if (x1 > x2 || y1 > y2) return;

    if (static_cast<std::size_t>(x2 - x1 + 1) * static_cast<std::size_t>(y2 - y1 + 1) > ranges_.size()) {
        // A huge query: walking the entries beats walking the cells.
        for (std::uint32_t entry = 0; entry < ranges_.size(); ++entry)
            if (ranges_[entry].present && !ranges_[entry].oversized) visit(entry);
        return;
    }
    for (int cy = y1; cy <= y2; ++cy) {
        for (int cx = x1; cx <= x2; ++cx) {
            for (std::uint32_t entry : cell(cx, cy)) {
                // Report an entry only from the first cell that both ranges
                // share, so that no entry is visited twice.
                const CellRange& e = ranges_[entry];
                if (cx == std::max(e.x1, x1) && cy == std::max(e.y1, y1)) visit(entry);
            }
        }
    }
    // Bands likewise, from the first row (column) both share, if they meet.
    for (int cy = y1; cy <= y2; ++cy)
        for (std::uint32_t entry : row_bands_[cy - y0_]) {
            const CellRange& e = ranges_[entry];
            if (e.x1 <= x2 && x1 <= e.x2 && cy == std::max(e.y1, y1)) visit(entry);
        }
    for (int cx = x1; cx <= x2; ++cx)
        for (std::uint32_t entry : column_bands_[cx - x0_]) {
            const CellRange& e = ranges_[entry];
            if (e.y1 <= y2 && y1 <= e.y2 && cx == std::max(e.x1, x1)) visit(entry);
        }
}

}  // namespace zv::canvas::detail
