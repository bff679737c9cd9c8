#include "interaction/selection.h"

#include "elements/registry.h"

namespace zv {

std::vector<ItemId> _get_element_core_items(ElementContext& ctx, ItemId item) {
    const canvas::Item* found = ctx.canvas.item(item);
    if (!found) return {};
    if (_has_all_4_port_elements_tag(found->tags)) {
        const auto tag = _get_element_tag_from_tags(found->tags, ALL_4_PORT_ELEMENT_KINDS);
        if (!tag) return {};
        if (const auto shape = _get_all_4_port_elements_shape_id(ctx.registries, *tag)) return {*shape};
        return {};
    }
    return {item};
}

bool _has_selection(const SelectionState& selection) { return !selection.selected_items.items.empty(); }

bool _is_selected(const SelectionState& selection, ItemId core_item) {
    return selection.selected_items.contains(core_item);
}

void _clear_selection(SelectionState& selection) { selection.selected_items.items.clear(); }

}  // namespace zv
