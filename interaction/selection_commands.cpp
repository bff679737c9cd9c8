/*
 * Deletes, copies and pastes whole elements, starting from the canvas items that make up the
 * selection. Delete and copy resolve those items to kinds and numbers; copy then stores record
 * values, so paste reads the clipboard and not the selection. Paste raises the clipboard's count,
 * builds the copies and selects them, so a following copy or delete acts on what was just pasted.
 */
#include "interaction/selection_commands.h"

#include "canvas/element_tags.h"
#include "elements/registry.h"
#include "interaction/element_deletion.h"
#include "interaction/interaction_context.h"
#include "interaction/selection.h"
#include "interaction/text_search.h"

namespace zv {

namespace {

// The item a selection of the element starts from (its core items follow
// from it); 0 for swimlanes, which are never selected.
ItemId representative_item(Registries& reg, std::string_view element_tag) {
    return std::visit(
        [](const auto& found) -> ItemId {
            using Ref = std::decay_t<decltype(found)>;
            // The record branches dereference their pointer at once, so a tag without a record has
            // to arrive as the alternative that falls through to 0.
            if constexpr (std::is_same_v<Ref, BoxRecord*>) return found->dict_box_shape_id;
            else if constexpr (std::is_same_v<Ref, NodeRecord*>) return found->dict_node_shape_id;
            else if constexpr (std::is_same_v<Ref, MarkerRecord*>) return found->dict_marker_shape_id;
            else if constexpr (std::is_same_v<Ref, ConnectorRecord*>) return found->dict_connector_line_id;
            else if constexpr (std::is_same_v<Ref, RhombRecord*>) return found->dict_rhomb_poly_id;
            else if constexpr (std::is_same_v<Ref, FrameRecord*>) return found->dict_frame_rect_id;
            else if constexpr (std::is_same_v<Ref, MeanderRecord*>) return found->dict_meander_horizontal_line_id;
            else if constexpr (std::is_same_v<Ref, MeanderSumRecord*>) return found->dict_meander_sum_frame_id;
            else return ItemId(0);  // swimlanes, or nothing
        },
        _get_element_info(reg, element_tag));
}

// The copies become the selection as a Control-click on each would make them.
void select_elements(InteractionContext& ctx, const std::vector<std::string>& element_tags) {
    std::vector<ItemId> items;
    for (const std::string& tag : element_tags)
        if (const ItemId item = representative_item(ctx.elements.registries, tag); item != 0)
            for (const ItemId core : _get_element_core_items(ctx.elements, item)) items.push_back(core);
    // One call for the whole list, because _set_selection clears first: calling it per element
    // would leave the last copy selected alone.
    _set_selection(ctx, items);
}

}  // namespace

void delete_selected_elements(InteractionContext& ctx) {
    // Taken before the selection is cleared below; afterwards there would be nothing left to
    // resolve.
    const std::vector<SelectedElement> elements = _selected_elements(ctx.elements, ctx.session.selection);
    if (elements.empty()) return;
    // Every selected element goes, so the whole selection empties; its
    // highlights are undone while the items still exist.
    _clear_selection(ctx);
    for (const SelectedElement& e : elements) delete_element(ctx, e.kind, e.id);
}

void copy_selected_elements(InteractionContext& ctx, ElementClipboard& clipboard) {
    std::vector<ElementRecordValue> records;
    for (const SelectedElement& e : _selected_elements(ctx.elements, ctx.session.selection))
        if (auto value = element_record_value(ctx.elements.registries, make_element_tag(e.kind, e.id)))
            records.push_back(std::move(*value));
    // Also reached when no selected element has a record; the old records and their paste count
    // then stay together.
    if (records.empty()) return;
    clipboard.records = std::move(records);
    clipboard.pastes = 0;
}

std::vector<std::string> paste_elements(InteractionContext& ctx, ElementClipboard& clipboard) {
    if (clipboard.records.empty()) return {};
    // Raised before use: the first paste after a copy passes 1, the second 2.
    const int times = ++clipboard.pastes;
    std::vector<std::string> copies;
    for (const ElementRecordValue& record : clipboard.records) {
        std::string copy = copy_from_record_value(ctx, record, times);
        if (!copy.empty()) copies.push_back(std::move(copy));
    }
    // If no record yielded a copy, the list is empty and this still clears the old selection.
    select_elements(ctx, copies);
    _refresh_search_after_geometry_update(ctx);
    return copies;
}

}  // namespace zv
