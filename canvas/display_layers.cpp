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
            if (groups.empty() || groups.back() != g) groups.push_back(static_cast<std::uint16_t>(g));
        }
    }
    keys_.clear();
    key_ids_.clear();
    key_of({});  // key 0: no group, not lowered
}

TagLayers LayerKeys::layers_of(std::string_view tag) const {
    const auto found = by_tag_.find(tag);
    return found == by_tag_.end() ? TagLayers{} : found->second;
}

std::uint32_t LayerKeys::key_of(const std::vector<const TagLayers*>& tags) {
    Key key;
    for (const TagLayers* t : tags) {
        key.groups.insert(key.groups.end(), t->groups.begin(), t->groups.end());
        key.lowered = key.lowered || t->lowered;
    }
    std::sort(key.groups.begin(), key.groups.end(), std::greater<>());
    key.groups.erase(std::unique(key.groups.begin(), key.groups.end()), key.groups.end());

    std::u16string name(key.groups.begin(), key.groups.end());
    name.push_back(key.lowered ? u'L' : u'-');
    const auto [it, added] = key_ids_.try_emplace(std::move(name), static_cast<std::uint32_t>(keys_.size()));
    if (added) {
        keys_.push_back(std::move(key));
        ranks_stale_ = true;
    }
    return it->second;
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
    for (std::uint32_t r = 0; r < by_rank.size(); ++r) ranks_[by_rank[r]] = r;
    ranks_stale_ = false;
    return ranks_;
}

}  // namespace zv::canvas::detail
