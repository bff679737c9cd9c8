#pragma once
// Copying elements, and the other actions of the context menus: clearing a
// box's texts, switching a connector between push and pull, and detaching
// both ends of a connector. Copies appear one grid step below and to the
// right of their source (swimlanes 40 lower, meanders 40 down and right) and
// are never docked, fixed or selected. Each action does nothing for an
// element that no longer exists or is of another kind.

#include <string>
#include <string_view>

namespace zv {

struct InteractionContext;

// Each copy returns the element tag of the copy, empty when none was made.
std::string _box_copy(InteractionContext& ctx, std::string_view box_tag);
std::string _node_copy(InteractionContext& ctx, std::string_view node_tag);
std::string _marker_copy(InteractionContext& ctx, std::string_view marker_tag);
std::string _rhomb_copy(InteractionContext& ctx, int rhomb_id);
// The copy comes out active with its end selected, as every new connector.
std::string _connector_copy(InteractionContext& ctx, int connector_id);
std::string _frame_copy(InteractionContext& ctx, int frame_id);
std::string _swimlane_copy(InteractionContext& ctx, int swimlane_id);
std::string _meander_copy(InteractionContext& ctx, int meander_id);
std::string _meander_sum_copy(InteractionContext& ctx, int meander_sum_id);

// The copy of any element by its element tag, as its menu's copy entry.
std::string copy_element(InteractionContext& ctx, std::string_view element_tag);

// Every field of the box's type back to "???"; nothing for a type without fields.
void _box_clear_text(InteractionContext& ctx, std::string_view box_tag);

// push <-> pull for material and information connectors, with the dash and
// the symbol key's beginning; a box connector is left alone. Docked ends
// stay docked.
void _change_push_pull(InteractionContext& ctx, int connector_id);

// Both ends leave their ports and stay where they are; the connector is free.
void _connector_detach_placeholder(InteractionContext& ctx, int connector_id);

}  // namespace zv
