#pragma once
// The keyboard's commands on the selection: deleting the selected elements,
// and a clipboard that remembers them for pasting copies. Each element is
// deleted or copied as its context menu entry would.

#include <string>
#include <vector>

namespace zv {

struct InteractionContext;

// The selection empties, then every selected element is deleted.
void delete_selected_elements(InteractionContext& ctx);

// The element tags remembered by the last copy.
struct ElementClipboard {
    std::vector<std::string> element_tags;
};

// Remembers the selected elements (the selection stays as it is).
void copy_selected_elements(InteractionContext& ctx, ElementClipboard& clipboard);

// A copy of each remembered element that still exists, by the menu's copy
// rules (never docked, fixed or selected); the tags of the copies.
std::vector<std::string> paste_elements(InteractionContext& ctx, const ElementClipboard& clipboard);

}  // namespace zv
