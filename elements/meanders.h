#pragma once
// Meanders: the bumps of the lead-time line below the process boxes, each a
// horizontal stroke with rounded corners between two feet, up or down, with
// a text above the stroke. While one moves, dotted guides drop from the
// bottom corners of the boxes and the side corners of the rhombs.

#include "elements/element_context.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr std::string_view MEANDER_UP = "meander_up";
inline constexpr std::string_view MEANDER_DOWN = "meander_down";

// A meander of the type with its start foot on the snapped canvas point and
// its end foot 200 to the right; returns its number, 0 when none was made
// (unknown type, numbers used up).
int _create_meander(ElementContext& ctx, std::string_view meander_type, double canvas_x1, double canvas_y1);

// Draws the items of a record holding number, type, feet and text (creation,
// copy, loading), stores it, tags the items and lays them out; returns the
// number, 0 when the number is not positive or already taken.
int _register_meander(ElementContext& ctx, MeanderRecord record);

// Re-lays every item from the record at the current zoom, the text item
// showing the display text of the stored text.
void _update_meander_canvas_geometry(ElementContext& ctx, int meander_id);

// The guides; `guides` is the list of guide items the interaction keeps.
// Showing removes the previous ones first.
void _show_meander_alignment_guides(ElementContext& ctx, std::vector<ItemId>& guides);
void _hide_meander_alignment_guides(ElementContext& ctx, std::vector<ItemId>& guides);

// The meander whose horizontal stroke carries the element tag of this item.
std::optional<int> meander_of_item(const ElementContext& ctx, ItemId item);

}  // namespace zv
