#pragma once
// The stacking order of the item store: entry numbers bottom to top, each with
// its layer key. Positions grow upwards and survive deletions (a deleted entry
// leaves a hole that is compacted away later), so raising items is appending
// them and comparing two items is comparing two numbers.

#include <cstdint>
#include <limits>
#include <vector>

namespace zv::canvas::detail {

class DisplayList {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    void push_top(std::uint32_t entry, std::uint32_t layer_key);
    void remove(std::uint32_t entry);
    void set_layer_key(std::uint32_t entry, std::uint32_t layer_key);

    // A number that orders entries bottom to top; valid until the next change.
    std::uint32_t position(std::uint32_t entry) const { return pos_[entry]; }
    std::size_t size() const { return live_; }

    template <class Visit>
    void for_each(Visit&& visit) const {
        for (const Slot& s : order_)
            if (s.entry != kNone) visit(s.entry);
    }

    // `entries` in stacking order; they move above (below) all others and keep
    // their order among themselves.
    void raise(const std::vector<std::uint32_t>& entries);
    void lower(const std::vector<std::uint32_t>& entries);

    // Stable sort by rank_of_key[layer key]: one counting-sort pass, nothing
    // done when already in order. Returns whether the order changed. If given,
    // `rose` receives the entries that end above some entry they were below,
    // `sank` those that end below some entry they were above.
    bool sort_by_rank(const std::vector<std::uint32_t>& rank_of_key, std::vector<std::uint32_t>* rose = nullptr,
                      std::vector<std::uint32_t>* sank = nullptr);

private:
    struct Slot {
        std::uint32_t entry;
        std::uint32_t layer_key;
    };
    void compact_if_sparse();
    void rebuild(std::vector<Slot> order);

    std::vector<Slot> order_;
    std::vector<std::uint32_t> pos_;  // by entry
    std::size_t live_ = 0;
};

}  // namespace zv::canvas::detail
