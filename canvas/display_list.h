#pragma once
// The stacking order of the item store: entry numbers bottom to top, each with
// its layer key. Positions grow upwards and survive deletions (a deleted entry
// leaves a hole that is compacted away later), so raising items is appending
// them and comparing two items is comparing two numbers.
//
// The list remembers how far from the bottom it is known to be in rank order:
// everything up to the last pass, less what has been re-keyed since. New and
// raised items go above that part. A pass therefore sorts only from the
// lowest place one of the newer items belongs to, which after a box drag is a
// few thousand ports rather than the whole diagram.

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
    // The meaning of the layer keys changed: no part counts as in order.
    void forget_order() { sorted_end_ = 0; }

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

    // Stable sort by rank_of_key[layer key], nothing done when already in
    // order. Returns whether the order changed. If given, `rose` receives the
    // entries that end above some entry they were below, `sank` those that end
    // below some entry they were above.
    bool sort_by_rank(const std::vector<std::uint32_t>& rank_of_key, std::vector<std::uint32_t>* rose = nullptr,
                      std::vector<std::uint32_t>* sank = nullptr);

private:
    struct Slot {
        std::uint32_t entry;
        std::uint32_t layer_key;
    };
    std::size_t first_out_of_order(const std::vector<std::uint32_t>& rank_of_key) const;
    void compact_if_sparse();
    void reindex(std::size_t from);

    std::vector<Slot> order_;
    std::vector<std::uint32_t> pos_;  // by entry
    std::size_t live_ = 0;
    std::size_t sorted_end_ = 0;  // order_[0, sorted_end_) is in rank order, holes aside

    // Buffers of the pass, kept to spare the allocations.
    std::vector<Slot> pending_;
    std::vector<std::uint32_t> counts_;
    std::vector<std::uint32_t> suffix_min_;
};

}  // namespace zv::canvas::detail
