#pragma once
// The selection: the core items of the selected elements, and how an item
// leads to its element's core items.

#include "elements/element_context.h"

#include <vector>

namespace zv {

struct SelectionState {
    SelectedItems selected_items;  // read by the geometry updates for highlighting
};

// The core items that stand for the element an item belongs to: the shape
// item of a box, node or marker; the item itself for anything else.
std::vector<ItemId> _get_element_core_items(ElementContext& ctx, ItemId item);

bool _has_selection(const SelectionState& selection);
bool _is_selected(const SelectionState& selection, ItemId core_item);

// Empties the selection.
void _clear_selection(SelectionState& selection);

}  // namespace zv
