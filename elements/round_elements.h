#pragma once
// Round elements: nodes (plain grey circles where connectors meet) and the five
// stamp markers, each a disc, a ring, a letter and four ports on the rim.

#include "elements/element_context.h"

#include <string>
#include <string_view>

namespace zv {

struct RoundElementItems {
    ItemId disc = 0;
    ItemId ring = 0;
    ItemId letter = 0;
    PortItems ports{};
};

// A node centred on the canvas point snapped to the grid; returns its tag.
std::string _create_node(ElementContext& ctx, double canvas_x, double canvas_y);

// A free marker of the type centred on the snapped canvas point; returns its tag.
std::string _create_marker(ElementContext& ctx, std::string_view marker_type, double canvas_x, double canvas_y);

// The untagged items of a type at the origin, for the geometry update to place.
RoundElementItems _draw_round_element_items(ElementContext& ctx, std::string_view element_type);

// Stores a record whose item fields name freshly drawn items, creates its port
// records, tags its items and runs its geometry update; returns the tag.
// The items must be the newest on the canvas (drawn right before), which is
// where raising them in creation order would put them.
std::string _register_round_element(ElementContext& ctx, NodeRecord record);
std::string _register_round_element(ElementContext& ctx, MarkerRecord record);

// Places disc, ring, letter and ports from the record at the current zoom and
// styles the ring: selected, fixed marker, or free.
void _update_round_element_geometry(ElementContext& ctx, std::string_view element_tag);

// The letter of a type: the translation of "language_marker_letter_" + type
// for markers, empty for nodes.
QString round_element_letter(const ElementContext& ctx, std::string_view element_type);

}  // namespace zv
