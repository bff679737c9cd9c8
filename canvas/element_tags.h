#pragma once
// Element tags tie canvas items to element records: kind, underscore, id
// (box_12, meander_sum_3). Every item of an element carries its kind tag first
// and its element tag second.

#include "core/element_kind.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct ElementTagParts {
    ElementKind kind = ElementKind::box;
    int id = 0;
};

// (kind, id) if `tag` is an element tag, nothing otherwise.
std::optional<ElementTagParts> _split_element_tag(std::string_view tag);

std::string make_element_tag(ElementKind kind, int id);

// First tag of `tags` that is an element tag of one of `allowed_kinds` (any
// kind when the list is empty).
std::optional<std::string> _get_element_tag_from_tags(const std::vector<std::string>& tags,
                                                      std::span<const ElementKind> allowed_kinds = {});

// Whether the tags hold the kind tag of a box, node or marker.
bool _has_all_4_port_elements_tag(const std::vector<std::string>& tags);

}  // namespace zv
