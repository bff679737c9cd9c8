#pragma once
// Tag index of the item store: every distinct tag gets a number; every
// distinct list of tags is kept once and shared by the items carrying it
// (an element's items mostly carry the same few); every tag lists the ids of
// its items (unordered), so a tag lookup costs what the tag holds.
//
// Deleting an item touches no tag's list: the lists keep the ids of deleted
// items until they hold more of them than of live ones and are swept, and
// readers skip an id that no longer names an item. Clearing everything is
// one sweep over the tags, not over the items.

#include "canvas/item_canvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv::canvas::detail {

using TagId = std::uint32_t;

// One shared list of tags: their numbers (the key it is kept under) and
// names (what Item::tags reads).
struct TagSet : TagListData {
    std::span<const TagId> ids;
    std::uint32_t users = 0;       // items carrying it
    std::uint32_t layer_key = 0;   // of an item carrying these tags (kept by the store)
};

class TagIndex {
public:
    using TagId = detail::TagId;

    static constexpr TagId kNoTag = ~TagId{0};

    TagIndex();
    ~TagIndex();
    TagIndex(const TagIndex&) = delete;
    TagIndex& operator=(const TagIndex&) = delete;

    // Numbers a tag, adding it if new (`added` tells which). A `guess` that
    // names the same tag spares the lookup: items made in a row mostly carry
    // the same tags.
    TagId intern(std::string_view name, bool* added = nullptr, TagId guess = kNoTag);
    std::optional<TagId> find(std::string_view name) const;
    std::size_t tag_count() const { return members_.size(); }
    const std::string& name(TagId tag) const { return names_[tag]; }

    // The shared list of these tags (no repeats), with one more user; nullptr
    // for none. `made` tells whether it is new.
    TagSet* acquire(std::span<const TagId> ids, bool* made = nullptr);
    // The list with `tag` added at the end (removed), for one more user; the
    // user of `from` goes.
    TagSet* with_tag(TagSet* from, TagId tag, bool* made = nullptr);
    TagSet* without_tag(TagSet* from, TagId tag, bool* made = nullptr);
    void release(TagSet* set);
    // One more user of a set already held.
    void share(TagSet* set) { ++set->users; }
    // Whether `list` is one of this index's sets (or none), by its table of names.
    bool owns(const TagListData* list) const { return !list || list->table == &names_; }
    template <class Visit>
    void for_each_set(Visit&& visit) {
        for (auto& [key, set] : sets_) visit(set);
    }

    // Membership by item id. `alive(id)` tells whether an id still names an
    // item; lists are swept with it as they grow.
    template <class Alive>
    void add(TagId tag, int item, Alive&& alive);
    // The item leaves the tag's list at once (rare: a tag taken off a live item).
    void remove(TagId tag, int item);
    // An item carrying the tag was deleted; its id stays in the list for now.
    void forget(TagId tag) { --live_[tag]; }
    // Ids in the tag's list, some of them possibly of deleted items.
    const std::vector<int>& members(TagId tag) const { return members_[tag]; }
    std::size_t live_count(TagId tag) const { return live_[tag]; }

    // Every item is gone: lists and shared sets are emptied, tag numbers stay.
    void clear_items();

private:
    struct IdsHash {
        std::size_t operator()(const std::vector<TagId>& ids) const noexcept;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    TagSet* acquire_copy(std::vector<TagId>& ids, bool* made);

    std::unordered_map<std::string, TagId, StringHash, std::equal_to<>> ids_;
    std::vector<std::string> names_;            // by tag
    std::vector<std::vector<int>> members_;     // by tag: item ids
    std::vector<std::uint32_t> live_;           // by tag: live items in members_
    std::unordered_map<std::vector<TagId>, TagSet, IdsHash> sets_;  // nodes: sets stay where they are
    TagSet* last_set_ = nullptr;                // the set acquired last, tried first
    std::vector<TagId> scratch_;
};

template <class Alive>
void TagIndex::add(TagId tag, int item, Alive&& alive) {
    std::vector<int>& list = members_[tag];
    // Sweep out deleted ids once they outnumber the live ones, so that a list
    // stays within twice what it holds.
    constexpr std::size_t kSlack = 64;
    if (list.size() >= 2 * std::size_t(live_[tag]) + kSlack) std::erase_if(list, [&](int id) { return !alive(id); });
    list.push_back(item);
    ++live_[tag];
}

}  // namespace zv::canvas::detail
