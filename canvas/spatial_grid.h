#pragma once
// Uniform grid of square cells over the canvas plane. Each entry (a slot
// number of the item store) is listed in every cell its extent touches, so a
// query costs what lies in the queried cells. Cells live in a hash map: the
// plane is unbounded and mostly empty outside the diagram. Entries whose
// extent would span very many cells (or is not finite) go into one list that
// every query visits.

#include <QRectF>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zv::canvas::detail {

class SpatialGrid {
public:
    explicit SpatialGrid(double cell_size = 128.0);

    void insert(std::uint32_t entry, const QRectF& extent);
    void update(std::uint32_t entry, const QRectF& extent);
    void remove(std::uint32_t entry);

    // Calls `visit(entry)` once for every entry whose cells meet `area`; the
    // caller tests the extent itself.
    template <class Visit>
    void visit(const QRectF& area, Visit&& visit) const;

private:
    struct CellRange {
        int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
        bool present = false;
        bool oversized = false;
    };
    using CellKey = std::uint64_t;
    struct KeyHash {
        std::size_t operator()(CellKey k) const noexcept;
    };

    CellRange range_of(const QRectF& extent) const;
    static CellKey key(int cx, int cy);
    void add_to_cells(std::uint32_t entry, const CellRange& range);
    void remove_from_cells(std::uint32_t entry, const CellRange& range);

    double cell_size_;
    std::unordered_map<CellKey, std::vector<std::uint32_t>, KeyHash> cells_;
    std::vector<CellRange> ranges_;  // by entry
    std::vector<std::uint32_t> oversized_;
};

template <class Visit>
void SpatialGrid::visit(const QRectF& area, Visit&& visit) const {
    for (std::uint32_t entry : oversized_) visit(entry);
    const CellRange q = range_of(area);
    if (q.oversized) {
        // A huge query: walking the entries beats walking the cells.
        for (std::uint32_t entry = 0; entry < ranges_.size(); ++entry)
            if (ranges_[entry].present && !ranges_[entry].oversized) visit(entry);
        return;
    }
    for (int cy = q.y1; cy <= q.y2; ++cy) {
        for (int cx = q.x1; cx <= q.x2; ++cx) {
            const auto found = cells_.find(key(cx, cy));
            if (found == cells_.end()) continue;
            for (std::uint32_t entry : found->second) {
                // Report an entry only from the first cell that both ranges
                // share, so that no entry is visited twice.
                const CellRange& r = ranges_[entry];
                if (cx == std::max(r.x1, q.x1) && cy == std::max(r.y1, q.y1)) visit(entry);
            }
        }
    }
}

}  // namespace zv::canvas::detail
