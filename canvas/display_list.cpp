#include "canvas/display_list.h"

#include <algorithm>

namespace zv::canvas::detail {

void DisplayList::push_top(std::uint32_t entry, std::uint32_t layer_key) {
    if (entry >= pos_.size()) pos_.resize(entry + 1, kNone);
    pos_[entry] = static_cast<std::uint32_t>(order_.size());
    order_.push_back({entry, layer_key});
    ++live_;
}

void DisplayList::remove(std::uint32_t entry) {
    order_[pos_[entry]].entry = kNone;
    pos_[entry] = kNone;
    --live_;
    compact_if_sparse();
}

void DisplayList::set_layer_key(std::uint32_t entry, std::uint32_t layer_key) {
    Slot& slot = order_[pos_[entry]];
    if (slot.layer_key == layer_key) return;
    slot.layer_key = layer_key;
    sorted_end_ = std::min<std::size_t>(sorted_end_, pos_[entry]);
}

void DisplayList::raise(const std::vector<std::uint32_t>& entries) {
    for (std::uint32_t entry : entries) {
        Slot& old = order_[pos_[entry]];
        const std::uint32_t key = old.layer_key;
        old.entry = kNone;
        pos_[entry] = static_cast<std::uint32_t>(order_.size());
        order_.push_back({entry, key});
    }
    compact_if_sparse();
}

void DisplayList::lower(const std::vector<std::uint32_t>& entries) {
    std::vector<Slot> order;
    order.reserve(live_);
    for (std::uint32_t entry : entries) {
        Slot& old = order_[pos_[entry]];
        order.push_back(old);
        old.entry = kNone;
    }
    for (const Slot& s : order_)
        if (s.entry != kNone) order.push_back(s);
    order_ = std::move(order);
    reindex(0);
    sorted_end_ = 0;
}

// Where the sort has to begin: at the first known-ordered slot whose rank is
// above the lowest rank among the rest. Everything below it stays put, since a
// stable sort moves nothing under an item of at most that rank.
std::size_t DisplayList::first_out_of_order(const std::vector<std::uint32_t>& rank_of_key) const {
    std::uint32_t lowest = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t i = sorted_end_; i < order_.size(); ++i)
        if (order_[i].entry != kNone) lowest = std::min(lowest, rank_of_key[order_[i].layer_key]);
    if (lowest == std::numeric_limits<std::uint32_t>::max()) return order_.size();

    // Binary search over the ordered part; a hole counts as the live slot
    // after it, which keeps the predicate monotonic.
    std::size_t lo = 0, hi = sorted_end_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        std::size_t live = mid;
        while (live < sorted_end_ && order_[live].entry == kNone) ++live;
        if (live == sorted_end_ || rank_of_key[order_[live].layer_key] > lowest) hi = mid;
        else lo = live + 1;
    }
    return lo;
}

bool DisplayList::sort_by_rank(const std::vector<std::uint32_t>& rank_of_key, std::vector<std::uint32_t>* rose,
                               std::vector<std::uint32_t>* sank) {
    const std::size_t from = first_out_of_order(rank_of_key);
    pending_.clear();
    for (std::size_t i = from; i < order_.size(); ++i)
        if (order_[i].entry != kNone) pending_.push_back(order_[i]);

    const std::uint32_t ranks = static_cast<std::uint32_t>(rank_of_key.size());
    counts_.assign(ranks + 1, 0);
    std::uint32_t previous = 0;
    bool sorted = true;
    for (const Slot& s : pending_) {
        const std::uint32_t rank = rank_of_key[s.layer_key];
        sorted = sorted && rank >= previous;
        previous = rank;
        ++counts_[rank + 1];
    }
    if (sorted) {
        sorted_end_ = order_.size();
        return false;
    }

    if (rose || sank) {
        // An entry rises over a later one of lower rank and sinks under an
        // earlier one of higher rank: compare with the suffix minimum and the
        // prefix maximum.
        suffix_min_.assign(pending_.size() + 1, ranks);
        for (std::size_t i = pending_.size(); i-- > 0;)
            suffix_min_[i] = std::min(suffix_min_[i + 1], rank_of_key[pending_[i].layer_key]);
        std::uint32_t prefix_max = 0;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const std::uint32_t rank = rank_of_key[pending_[i].layer_key];
            if (rose && rank > suffix_min_[i + 1]) rose->push_back(pending_[i].entry);
            if (sank && rank < prefix_max) sank->push_back(pending_[i].entry);
            prefix_max = std::max(prefix_max, rank);
        }
    }

    for (std::uint32_t r = 1; r <= ranks; ++r) counts_[r] += counts_[r - 1];
    order_.resize(from + pending_.size());
    for (const Slot& s : pending_) order_[from + counts_[rank_of_key[s.layer_key]]++] = s;
    reindex(from);
    sorted_end_ = order_.size();
    return true;
}

void DisplayList::compact_if_sparse() {
    // Holes are cheap to skip; compact once they outnumber the live entries.
    if (order_.size() < 1024 || order_.size() - live_ <= live_) return;
    std::size_t kept = 0, sorted_end = 0;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (i == sorted_end_) sorted_end = kept;
        if (order_[i].entry != kNone) order_[kept++] = order_[i];
    }
    if (sorted_end_ >= order_.size()) sorted_end = kept;
    order_.resize(kept);
    sorted_end_ = sorted_end;
    reindex(0);
}

void DisplayList::reindex(std::size_t from) {
    for (std::size_t i = from; i < order_.size(); ++i) pos_[order_[i].entry] = static_cast<std::uint32_t>(i);
}

}  // namespace zv::canvas::detail
