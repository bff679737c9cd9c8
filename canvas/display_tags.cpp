/*
 * Keeps two mirrored tables, tag to entries and entry to tags. Each membership stores its position
 * in the tag's list, so add and remove must change both sides together. The number intern gives
 * out indexes names_ and members_ alike; nothing here drops a tag, so it stays valid even when its
 * list is empty.
 */
#include "canvas/display_tags.h"

#include <algorithm>

namespace zv::canvas::detail {

TagIndex::TagId TagIndex::intern(std::string_view name, bool* added, TagId guess) {
    if (guess < names_.size() && names_[guess] == name) {
        if (added) *added = false;
        return guess;
    }
    const auto found = ids_.find(name);
    if (added) *added = found == ids_.end();
    if (found != ids_.end()) return found->second;
    const TagId id = static_cast<TagId>(members_.size());
    ids_.emplace(std::string(name), id);
    names_.emplace_back(name);
    members_.emplace_back();
    return id;
}

std::optional<TagIndex::TagId> TagIndex::find(std::string_view name) const {
    const auto found = ids_.find(name);
    if (found == ids_.end()) return std::nullopt;
    return found->second;
}

void TagIndex::add(std::uint32_t entry, TagId tag) {
    if (entry >= memberships_.size()) memberships_.resize(entry + 1);
    auto& mine = memberships_[entry];
    if (std::any_of(mine.begin(), mine.end(), [tag](const Membership& m) { return m.tag == tag; })) return;
    // The size before the push is the new position: in a list of three, the entry lands at 3.
    mine.push_back({tag, static_cast<std::uint32_t>(members_[tag].size())});
    members_[tag].push_back(entry);
}

void TagIndex::remove(std::uint32_t entry, TagId tag) {
    if (entry >= memberships_.size()) return;
    auto& mine = memberships_[entry];
    const auto m = std::find_if(mine.begin(), mine.end(), [tag](const Membership& x) { return x.tag == tag; });
    if (m == mine.end()) return;
    std::vector<std::uint32_t>& list = members_[tag];
    const std::uint32_t moved = list.back();
    list[m->index] = moved;
    list.pop_back();
    // Removing 4 from {4, 7, 9} puts 9 at position 0, so its stored index must go from 2 to 0.
    if (moved != entry) {
        for (Membership& other : memberships_[moved])
            if (other.tag == tag) other.index = m->index;
    }
    // Erasing in place keeps the order for_each_tag_of promises.
    mine.erase(m);
}

void TagIndex::remove_all(std::uint32_t entry) {
    if (entry >= memberships_.size()) return;
    while (!memberships_[entry].empty()) remove(entry, memberships_[entry].back().tag);
}

}  // namespace zv::canvas::detail
