#pragma once
// Layer keys: what a layering pass sorts by. Lowering the `lowered` tags and
// then raising each group in turn leaves the items ordered by the last group
// they belong to, ties broken by the group before that and so on (an item
// whose groups are a prefix of another's lies below it, no group lowest),
// then lowered before not lowered, then by their order before the pass.
//
// An item's key is that list of groups (descending) plus the lowered flag,
// interned to a small number, so a pass is a counting sort over few ranks.

#include "canvas/item_canvas.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv::canvas::detail {

// What one tag contributes to an item's key.
struct TagLayers {
    std::vector<std::uint16_t> groups;  // indices into LayerRule::raised, ascending
    bool lowered = false;
};

class LayerKeys {
public:
    LayerKeys();

    void set_rule(const LayerRule& rule);
    TagLayers layers_of(std::string_view tag) const;

    // The key of an item carrying tags with these layers. Allocates nothing
    // unless the key is new.
    std::uint32_t key_of(std::span<const TagLayers* const> tags);

    // Rank of every key: the order a pass sorts into.
    const std::vector<std::uint32_t>& ranks();

private:
    struct Key {
        std::vector<std::uint16_t> groups;  // descending
        bool lowered = false;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // A key's name: its groups, then 'L' or '-' for the lowered flag.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
    };

    std::unordered_map<std::string, TagLayers, StringHash, std::equal_to<>> by_tag_;
    std::vector<Key> keys_;
    std::unordered_map<std::u16string, std::uint32_t, NameHash, std::equal_to<>> key_ids_;
    std::vector<std::uint16_t> groups_scratch_;
    std::u16string name_scratch_;
    std::vector<std::uint32_t> ranks_;
    bool ranks_stale_ = true;
};

}  // namespace zv::canvas::detail
