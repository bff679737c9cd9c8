#pragma once
// Tag index of the item store: every distinct tag gets a number, and every
// tag lists its entries (unordered), so a tag lookup costs what the tag holds.
// Removal is swap-and-pop; each entry remembers where it sits in each of its
// tags' lists.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv::canvas::detail {

class TagIndex {
public:
    using TagId = std::uint32_t;

    static constexpr TagId kNoTag = ~TagId{0};

    // Numbers a tag, adding it if new (`added` tells which). A `guess` that
    // names the same tag spares the lookup: items made in a row mostly carry
    // the same tags.
    TagId intern(std::string_view name, bool* added = nullptr, TagId guess = kNoTag);
    std::optional<TagId> find(std::string_view name) const;
    std::size_t tag_count() const { return members_.size(); }
    const std::string& name(TagId tag) const { return names_[tag]; }

    void add(std::uint32_t entry, TagId tag);
    void remove(std::uint32_t entry, TagId tag);
    void remove_all(std::uint32_t entry);

    const std::vector<std::uint32_t>& members(TagId tag) const { return members_[tag]; }
    // Calls `visit(tag)` for the entry's tags in the order they were added.
    template <class Visit>
    void for_each_tag_of(std::uint32_t entry, Visit&& visit) const {
        if (entry >= memberships_.size()) return;
        for (const Membership& m : memberships_[entry]) visit(m.tag);
    }

private:
    struct Membership {
        TagId tag;
        std::uint32_t index;  // position in members_[tag]
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    std::unordered_map<std::string, TagId, StringHash, std::equal_to<>> ids_;
    std::vector<std::string> names_;                          // by tag
    std::vector<std::vector<std::uint32_t>> members_;        // by tag
    std::vector<std::vector<Membership>> memberships_;       // by entry
};

}  // namespace zv::canvas::detail
