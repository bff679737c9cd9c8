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
    order_[pos_[entry]].layer_key = layer_key;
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
    rebuild(std::move(order));
}

bool DisplayList::sort_by_rank(const std::vector<std::uint32_t>& rank_of_key, std::vector<std::uint32_t>* rose,
                               std::vector<std::uint32_t>* sank) {
    const std::uint32_t ranks = static_cast<std::uint32_t>(rank_of_key.size());
    std::vector<std::uint32_t> count(ranks + 1, 0);
    std::uint32_t previous = 0;
    bool sorted = true;
    for (const Slot& s : order_) {
        if (s.entry == kNone) continue;
        const std::uint32_t rank = rank_of_key[s.layer_key];
        sorted = sorted && rank >= previous;
        previous = rank;
        ++count[rank + 1];
    }
    if (sorted) return false;

    if (rose || sank) {
        // An entry rises over a later one of lower rank and sinks under an
        // earlier one of higher rank: compare with the suffix minimum and the
        // prefix maximum.
        std::vector<std::uint32_t> suffix_min(order_.size() + 1, ranks);
        for (std::size_t i = order_.size(); i-- > 0;) {
            const Slot& s = order_[i];
            suffix_min[i] = s.entry == kNone ? suffix_min[i + 1] : std::min(suffix_min[i + 1], rank_of_key[s.layer_key]);
        }
        std::uint32_t prefix_max = 0;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const Slot& s = order_[i];
            if (s.entry == kNone) continue;
            const std::uint32_t rank = rank_of_key[s.layer_key];
            if (rose && rank > suffix_min[i + 1]) rose->push_back(s.entry);
            if (sank && rank < prefix_max) sank->push_back(s.entry);
            prefix_max = std::max(prefix_max, rank);
        }
    }

    for (std::uint32_t r = 1; r <= ranks; ++r) count[r] += count[r - 1];
    std::vector<Slot> order(live_);
    for (const Slot& s : order_)
        if (s.entry != kNone) order[count[rank_of_key[s.layer_key]]++] = s;
    rebuild(std::move(order));
    return true;
}

void DisplayList::compact_if_sparse() {
    // Holes are cheap to skip; compact once they outnumber the live entries.
    if (order_.size() < 1024 || order_.size() - live_ <= live_) return;
    std::vector<Slot> order;
    order.reserve(live_);
    for (const Slot& s : order_)
        if (s.entry != kNone) order.push_back(s);
    rebuild(std::move(order));
}

void DisplayList::rebuild(std::vector<Slot> order) {
    order_ = std::move(order);
    for (std::uint32_t i = 0; i < order_.size(); ++i) pos_[order_[i].entry] = i;
}

}  // namespace zv::canvas::detail
