#pragma once
// Element tags tie canvas items to element records: kind, underscore, id
// (box_12, meander_sum_3). Every item of an element carries its kind tag first
// and its element tag second.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct ElementTagParts {
    std::string kind;
    int id = 0;
};

bool is_element_kind(std::string_view kind);

// (kind, id) if `tag` is an element tag, nothing otherwise.
std::optional<ElementTagParts> _split_element_tag(std::string_view tag);

std::string make_element_tag(std::string_view kind, int id);

// First tag of `tags` that is an element tag of one of `allowed_kinds` (any
// kind when the list is empty).
std::optional<std::string> _get_element_tag_from_tags(const std::vector<std::string>& tags,
                                                      const std::vector<std::string_view>& allowed_kinds = {});

bool _has_all_4_port_elements_tag(const std::vector<std::string>& tags);

}  // namespace zv
