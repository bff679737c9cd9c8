#pragma once
// Copying elements, and the other actions of the context menus: clearing a
// box's texts, switching a connector between push and pull, and detaching
// both ends of a connector. Copies appear one grid step below and to the
// right of their source (swimlanes 40 lower, meanders 40 down and right) and
// are never docked, fixed or selected. Each action does nothing for an
// element that no longer exists or is of another kind.

#include "elements/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zv {

struct InteractionContext;
struct Registries;

// The value of one element's record, texts included: what a copy is made
// from, and what the clipboard keeps.
using ElementRecordValue = std::variant<BoxRecord, NodeRecord, MarkerRecord, ConnectorRecord, RhombRecord,
                                        FrameRecord, SwimlaneRecord, MeanderRecord, MeanderSumRecord>;

// The record value of the element a tag names; none for a missing element.
std::optional<ElementRecordValue> element_record_value(Registries& registries, std::string_view element_tag);

// A copy made from a record value, `times` copy offsets below and to the
// right of it (the n-th paste of one clipboard is n offsets away). The copy
// takes the whole record but its number, its canvas items, its docking and
// its fixation; the element need not exist any more. Each returns the
// element tag of the copy, empty when none was made.
std::string copy_from_record(InteractionContext& ctx, const BoxRecord& source, int times = 1);
std::string copy_from_record(InteractionContext& ctx, const NodeRecord& source, int times = 1);
std::string copy_from_record(InteractionContext& ctx, const MarkerRecord& source, int times = 1);
// The copy comes out active with its end selected, as every new connector.
std::string copy_from_record(InteractionContext& ctx, const ConnectorRecord& source, int times = 1);
std::string copy_from_record(InteractionContext& ctx, const RhombRecord& source, int times = 1);
std::string copy_from_record(InteractionContext& ctx, const FrameRecord& source, int times = 1);
std::string copy_from_record(InteractionContext& ctx, const SwimlaneRecord& source, int times = 1);
std::string copy_from_record(InteractionContext& ctx, const MeanderRecord& source, int times = 1);
std::string copy_from_record(InteractionContext& ctx, const MeanderSumRecord& source, int times = 1);
std::string copy_from_record_value(InteractionContext& ctx, const ElementRecordValue& source, int times = 1);

// The context menus' copies of an existing element: one offset away.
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
