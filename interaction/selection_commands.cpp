/*
 * Turns the current selection into work on whole elements: one function deletes the selected
 * elements, another stores their tags in a clipboard, and a third makes copies from those tags.
 * The clipboard holds tags rather than element data, so pasting looks each element up as it is at
 * that moment.
 */
#include "interaction/selection_commands.h"

#include "canvas/element_tags.h"
#include "interaction/element_copy.h"
#include "interaction/element_deletion.h"
#include "interaction/interaction_context.h"
#include "interaction/text_search.h"

namespace zv {

void delete_selected_elements(InteractionContext& ctx) {
    const std::vector<SelectedElement> elements = _selected_elements(ctx.elements, ctx.session.selection);
    if (elements.empty()) return;
    // Every selected element goes, so the whole selection empties; its
    // highlights are undone while the items still exist.
    _clear_selection(ctx);
    // Works from the list taken before the clearing, because _selected_elements reads the
    // selection and would find nothing in it now.
    for (const SelectedElement& e : elements) delete_element(ctx, e.kind, e.id);
}

void copy_selected_elements(InteractionContext& ctx, ElementClipboard& clipboard) {
    // Emptied first, so copying with nothing selected leaves an empty clipboard, not the earlier
    // tags.
    clipboard.element_tags.clear();
    for (const SelectedElement& e : _selected_elements(ctx.elements, ctx.session.selection))
        clipboard.element_tags.push_back(make_element_tag(e.kind, e.id));
}

std::vector<std::string> paste_elements(InteractionContext& ctx, const ElementClipboard& clipboard) {
    std::vector<std::string> copies;
    for (const std::string& tag : clipboard.element_tags) {
        // An element may have been deleted since it was remembered; its tag is passed over and the
        // others are still pasted.
        if (!ctx.elements.registries.contains(tag)) continue;
        std::string copy = copy_element(ctx, tag);
        if (!copy.empty()) copies.push_back(std::move(copy));
    }
    _refresh_search_after_geometry_update(ctx);
    return copies;
}

}  // namespace zv
