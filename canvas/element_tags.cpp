/*
 * Converts between element tags and their kind and id, and searches tag lists with the result.
 * Splitting reports malformed input as an empty optional, which lets the list search pass over
 * other tags. The four-port test looks up whole tags as kind names instead of splitting them.
 */
#include "canvas/element_tags.h"

#include <algorithm>
#include <charconv>

namespace zv {

std::optional<ElementTagParts> _split_element_tag(std::string_view tag) {
    // Cuts at the last underscore because a kind may contain one: meander_sum_3 yields meander_sum
    // and 3.
    const auto cut = tag.rfind('_');
    if (cut == std::string_view::npos) return std::nullopt;
    const auto kind = kind_from_name(tag.substr(0, cut));
    const std::string_view digits = tag.substr(cut + 1);
    if (!kind || digits.empty()) return std::nullopt;
    // from_chars alone would accept a minus sign, as in box_-3.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;  // out of range
    return ElementTagParts{*kind, id};
}

// A negative id gives a tag that _split_element_tag rejects.
std::string make_element_tag(ElementKind kind, int id) {
    return std::string(kind_name(kind)) + "_" + std::to_string(id);
}

std::optional<std::string> _get_element_tag_from_tags(const std::vector<std::string>& tags,
                                                      std::span<const ElementKind> allowed_kinds) {
    for (const auto& tag : tags) {
        const auto parts = _split_element_tag(tag);
        if (!parts) continue;
        if (allowed_kinds.empty() ||
            std::find(allowed_kinds.begin(), allowed_kinds.end(), parts->kind) != allowed_kinds.end())
            return tag;
    }
    return std::nullopt;
}

bool _has_all_4_port_elements_tag(const std::vector<std::string>& tags) {
    return std::any_of(tags.begin(), tags.end(), [](const std::string& t) {
        const auto kind = kind_from_name(t);
        return kind && is_four_port_kind(*kind);
    });
}

}  // namespace zv
