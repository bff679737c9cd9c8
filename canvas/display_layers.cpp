/*
 * Turns an item's tags into a small key number and ranks those numbers for sorting. set_rule
 * indexes the rule by tag, layers_of copies out one tag's entry, and key_of merges such entries,
 * giving each distinct combination one number. ranks sorts the keys only when a new key or rule
 * has made its cached result stale. Numbers restart with each rule, so earlier keys and layers
 * must be fetched again after set_rule.
 */
#include "canvas/display_layers.h"

#include <algorithm>
#include <numeric>

namespace zv::canvas::detail {

LayerKeys::LayerKeys() { set_rule({}); }

void LayerKeys::set_rule(const LayerRule& rule) {
    by_tag_.clear();
    for (const std::string& tag : rule.lowered) by_tag_[tag].lowered = true;
    for (std::size_t g = 0; g < rule.raised.size(); ++g) {
        for (const std::string& tag : rule.raised[g]) {
            std::vector<std::uint16_t>& groups = by_tag_[tag].groups;
            // g only grows, so a tag repeated within a group can match only the last entry.
            if (groups.empty() || groups.back() != g) groups.push_back(static_cast<std::uint16_t>(g));
        }
    }
    keys_.clear();
    key_ids_.clear();
    // Key 0: no group, not lowered; key_of answers it without a lookup.
    keys_.push_back({});
    key_ids_.emplace(u"-", 0);
    ranks_stale_ = true;
}

TagLayers LayerKeys::layers_of(std::string_view tag) const {
    const auto found = by_tag_.find(tag);
    return found == by_tag_.end() ? TagLayers{} : found->second;
}

std::uint32_t LayerKeys::key_of(std::span<const TagLayers* const> tags) {
    std::vector<std::uint16_t>& groups = groups_scratch_;
    groups.clear();
    bool lowered = false;
    for (const TagLayers* t : tags) {
        groups.insert(groups.end(), t->groups.begin(), t->groups.end());
        lowered = lowered || t->lowered;
    }
    if (groups.empty() && !lowered) return 0;
    // Groups {0, 2} and {2} merge to {2, 0}, putting the deciding group first.
    std::sort(groups.begin(), groups.end(), std::greater<>());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());

    name_scratch_.assign(groups.begin(), groups.end());
    // The flag is always the last character, so a group index equal to its code cannot be mistaken
    // for it.
    name_scratch_.push_back(lowered ? u'L' : u'-');
    if (const auto found = key_ids_.find(std::u16string_view(name_scratch_)); found != key_ids_.end())
        return found->second;
    const auto id = static_cast<std::uint32_t>(keys_.size());
    key_ids_.emplace(name_scratch_, id);
    keys_.push_back({groups, lowered});
    ranks_stale_ = true;
    return id;
}

const std::vector<std::uint32_t>& LayerKeys::ranks() {
    if (!ranks_stale_) return ranks_;
    std::vector<std::uint32_t> by_rank(keys_.size());
    std::iota(by_rank.begin(), by_rank.end(), 0u);
    std::sort(by_rank.begin(), by_rank.end(), [this](std::uint32_t a, std::uint32_t b) {
        const Key& x = keys_[a];
        const Key& y = keys_[b];
        if (x.groups != y.groups) return x.groups < y.groups;  // lexicographic; a prefix is lower
        return x.lowered && !y.lowered;
    });
    ranks_.assign(keys_.size(), 0);
    // Inverts the order: by_rank {2, 0, 1} gives ranks_ {1, 2, 0}.
    for (std::uint32_t r = 0; r < by_rank.size(); ++r) ranks_[by_rank[r]] = r;
    ranks_stale_ = false;
    return ranks_;
}

}  // namespace zv::canvas::detail
