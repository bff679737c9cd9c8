#pragma once
// The selection: the core items of the selected elements, how an item leads
// to its element's core items, the red highlight and its undoing, the
// Control-click toggle and the rubber band.

#include "elements/element_context.h"
#include "interaction/group_drag.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <string>
#include <vector>

namespace zv {

struct InteractionContext;

struct SelectionState {
    SelectedItems selected_items;  // read by the geometry updates for highlighting
    // The dashed rectangle while the rubber band is dragged, and its corner.
    std::optional<ItemId> selection_rect_id;
    std::optional<QPointF> selection_rect_start;
    GroupDragState group_drag;
};

// The core items that stand for the element an item belongs to: the shape
// item of a box, node or marker; every item of a rhomb (its diamond first);
// a frame's rectangle; every item of a meander but its end handles (its
// horizontal line first); a meander sum's frame, background and title, then
// its fields; a connector's line; the item itself for anything else. Empty
// when the item or the element's record is missing.
std::vector<ItemId> _get_element_core_items(ElementContext& ctx, ItemId item);

// Ports, end dots, handles and arrowheads: never part of a selection.
bool _is_ignored_for_selection(const canvas::ItemCanvas& canvas, ItemId item);

bool _has_selection(const SelectionState& selection);
bool _is_selected(const SelectionState& selection, ItemId core_item);

// Adds and highlights one item; nothing for an ignored or selected one. An
// item whose look is derived from its flags (item_colors.h) is repainted
// from them.
void _add_to_selection(InteractionContext& ctx, ItemId item);
// Gives one item that has left the set its look without the selection;
// nothing for a deleted item.
void _unhighlight_single_item(InteractionContext& ctx, ItemId item);
// Clears the selection, then adds each item.
void _set_selection(InteractionContext& ctx, const std::vector<ItemId>& items);
// Restores the look of every selected item, then empties the set.
void _clear_selection(InteractionContext& ctx);

// Control-click: the top item's element leaves the selection when any of its
// core items is selected, else joins it. Swimlanes are never selected.
void _toggle_selection_with_item(InteractionContext& ctx, ItemId top_item);

// The rubber band: starts at a point (the selection stays as it is), follows
// the pointer, and at the release replaces the selection by every element
// lying wholly inside it; a band under 3 × 3 clears the selection.
bool _has_rubber_band(const SelectionState& selection);
void _start_rubber_band(InteractionContext& ctx, double canvas_x, double canvas_y);
void _stretch_rubber_band(InteractionContext& ctx, double canvas_x, double canvas_y);
void _finish_rubber_band(InteractionContext& ctx, double canvas_x, double canvas_y);
// Removes the band without selecting anything.
void cancel_rubber_band(InteractionContext& ctx);
// What a band over `area` (canvas units, edges included) selects at its
// release, whatever its size.
void select_elements_inside(InteractionContext& ctx, const QRectF& area);
// Control+A: what a band over the whole world would select.
void _select_all_elements(InteractionContext& ctx);

// An element the selection stands for, found through its representative
// item: the shape item of a box, node or marker, the diamond of a rhomb, the
// rectangle of a frame or meander sum, the horizontal line of a meander, the
// line of a connector.
struct SelectedElement {
    ElementKind kind = ElementKind::box;
    int id = 0;
    bool operator==(const SelectedElement&) const = default;
};
// Each selected element once, in registry order of kinds, then by number.
std::vector<SelectedElement> _selected_elements(ElementContext& ctx, const SelectionState& selection);

}  // namespace zv
