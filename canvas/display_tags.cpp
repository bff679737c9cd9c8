/*
 * Gives tag names dense numeric ids and shares one reference-counted set among users with the same
 * ids in the same order. A name is interned first, and its id then indexes the name, member and
 * live-count tables and forms the keys of the sets. Each acquired set is owed one release, and the
 * last one destroys it.
 */
#include "canvas/display_tags.h"

#include <algorithm>

namespace zv::canvas::detail {

TagIndex::TagIndex() = default;
TagIndex::~TagIndex() = default;

std::size_t TagIndex::IdsHash::operator()(const std::vector<TagId>& ids) const noexcept {
    std::size_t h = ids.size();
    for (const TagId id : ids) h = (h ^ id) * 0x100000001b3ull;
    return h;
}

TagIndex::TagId TagIndex::intern(std::string_view name, bool* added, TagId guess) {
    // A right guess saves the hash lookup; a wrong or out-of-range one just falls through to it.
    if (guess < names_.size() && names_[guess] == name) {
        if (added) *added = false;
        return guess;
    }
    const auto found = ids_.find(name);
    if (added) *added = found == ids_.end();
    if (found != ids_.end()) return found->second;
    // The new id is the next index, so names_, members_ and live_ must grow together.
    const TagId id = static_cast<TagId>(members_.size());
    ids_.emplace(std::string(name), id);
    names_.emplace_back(name);
    members_.emplace_back();
    live_.push_back(0);
    return id;
}

std::optional<TagIndex::TagId> TagIndex::find(std::string_view name) const {
    const auto found = ids_.find(name);
    if (found == ids_.end()) return std::nullopt;
    return found->second;
}

TagSet* TagIndex::acquire(std::span<const TagId> ids, bool* made) {
    if (made) *made = false;
    if (ids.empty()) return nullptr;
    // Repeating the previous request costs one comparison, with no copy or hashing. Order counts:
    // {1, 2} does not match {2, 1}.
    if (last_set_ && std::equal(ids.begin(), ids.end(), last_set_->ids.begin(), last_set_->ids.end())) {
        ++last_set_->users;
        return last_set_;
    }
    scratch_.assign(ids.begin(), ids.end());
    return acquire_copy(scratch_, made);
}

TagSet* TagIndex::acquire_copy(std::vector<TagId>& ids, bool* made) {
    if (made) *made = false;
    if (ids.empty()) return nullptr;
    auto found = sets_.find(ids);
    if (found == sets_.end()) {
        found = sets_.try_emplace(ids).first;
        TagSet& set = found->second;
        set.ids = found->first;
        set.table = &names_;
        // Points into the key held by the map, so it is valid only while this entry exists.
        set.numbers = found->first.data();
        set.count = static_cast<std::uint32_t>(found->first.size());
        if (made) *made = true;
    }
    TagSet* set = &found->second;
    ++set->users;
    last_set_ = set;
    return set;
}

TagSet* TagIndex::with_tag(TagSet* from, TagId tag, bool* made) {
    std::vector<TagId> ids = from ? std::vector<TagId>(from->ids.begin(), from->ids.end()) : std::vector<TagId>{};
    ids.push_back(tag);
    // Acquired before `from` is released: if the tag was absent, both are the same set, which must
    // not drop to zero users in between.
    TagSet* set = acquire_copy(ids, made);
    release(from);
    return set;
}

TagSet* TagIndex::without_tag(TagSet* from, TagId tag, bool* made) {
    if (made) *made = false;
    if (!from) return nullptr;
    std::vector<TagId> ids(from->ids.begin(), from->ids.end());
    std::erase(ids, tag);
    TagSet* set = acquire_copy(ids, made);
    release(from);
    return set;
}

void TagIndex::release(TagSet* set) {
    if (!set || --set->users > 0) return;
    if (last_set_ == set) last_set_ = nullptr;
    const std::vector<TagId> key(set->ids.begin(), set->ids.end());  // the set goes with its node
    sets_.erase(key);
}

// The last member fills the gap, so order is lost: removing 4 from {4, 7, 9} leaves {9, 7}.
void TagIndex::remove(TagId tag, int item) {
    std::vector<int>& list = members_[tag];
    const auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end()) return;
    *found = list.back();
    list.pop_back();
    --live_[tag];
}

// Names and ids survive, but sets go whatever their user counts, so TagSet pointers still held
// must not be used or released afterwards.
void TagIndex::clear_items() {
    for (std::vector<int>& list : members_) list.clear();
    std::fill(live_.begin(), live_.end(), 0);
    sets_.clear();
    last_set_ = nullptr;
}

}  // namespace zv::canvas::detail
