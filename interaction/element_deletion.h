#pragma once
// Deleting elements: the canvas items and the record go, and the rest of the
// diagram stays consistent. Markers fixed to the deleted element go with it,
// connector ends docked at its ports become free (the connectors stay), its
// fixation points disappear and a deleted meander leaves every meander sum
// that used it. Each deletion does nothing for an element that no longer
// exists.

#include "core/item_id.h"
#include "elements/records.h"

#include <string_view>

namespace zv {

struct ElementContext;
struct InteractionContext;

// Every end docked at the port is undocked, its dot painted black, and taken
// from the port's list; the port is painted grey and its entry leaves
// `port_links` (the port is about to be deleted with its owner).
void _free_connector_ends_docked_at_port(ElementContext& ctx, ItemId port);

// A box, node or marker by its element tag; for a box also the markers fixed
// to it.
void _all_4_port_elements_delete(InteractionContext& ctx, std::string_view element_tag);
void _rhomb_delete(InteractionContext& ctx, int rhomb_id);
void _connector_delete(InteractionContext& ctx, int connector_id);
void _frame_delete(InteractionContext& ctx, int frame_id);
void _swimlane_delete(InteractionContext& ctx, int swimlane_id);
void _meander_delete(InteractionContext& ctx, int meander_id);
void _meander_sum_delete(InteractionContext& ctx, int meander_sum_id);

// Any element by kind and number (a box, node or marker by its number too).
void delete_element(InteractionContext& ctx, ElementKind kind, int id);

}  // namespace zv
