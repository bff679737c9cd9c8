#pragma once
// The keyboard's commands on the selection: deleting the selected elements,
// and a clipboard that keeps copies of them for pasting. Each element is
// deleted as its context menu entry would, and pasted by the menu's copy
// rules.

#include "interaction/element_copy.h"

#include <string>
#include <vector>

namespace zv {

struct InteractionContext;

// The selection empties, then every selected element is deleted.
void delete_selected_elements(InteractionContext& ctx);

// Value copies of the records the last copy took, texts included: they do
// not depend on the elements still existing, nor on the diagram they came
// from.
struct ElementClipboard {
    std::vector<ElementRecordValue> records;
    // Pastes made of these records so far: the n-th lies n copy offsets
    // away from the originals.
    int pastes = 0;
};

// Keeps a copy of each selected element's record (the selection stays as it
// is) and starts the paste count again. With nothing selected the clipboard
// keeps what it holds.
void copy_selected_elements(InteractionContext& ctx, ElementClipboard& clipboard);

// A copy of each kept record by the menu's copy rules (never docked or
// fixed), the n-th paste n offsets from the original; the copies then become
// the selection. Returns the tags of the copies.
std::vector<std::string> paste_elements(InteractionContext& ctx, ElementClipboard& clipboard);

}  // namespace zv
