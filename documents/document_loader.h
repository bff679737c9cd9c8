#pragma once
// Applying a read and checked document (document_reader.h) to the diagram:
// the canvas and the registries are emptied, the document's field setup
// restored, every element recreated under its stored number, the dockings
// of the connector ends restored and the geometry refreshed.

#include "documents/document_reader.h"
#include "elements/element_context.h"

#include <string>
#include <vector>

namespace zv {

// Clears the canvas items, the registries, the port links and the counters;
// restores the field setup with the given user source; takes over the
// visibility rules; draws the grid; recreates all kinds with their stored
// numbers; restores the dockings deferred until all connectors exist;
// refreshes the geometry of every element but the boxes (laid out for good
// when they were made); requests the layering pass. The canvas's change
// reports are held meanwhile, so its listener hears of the whole load once. The
// caller has applied the display settings and the zoom already and sets the
// scroll region, the zoom label and the file name afterwards.
void _apply_loaded_document(ElementContext& ctx, const LoadedDocument& document,
                            const FieldDefinitionsByBoxType& user_box_field_definitions);

// Every element of the document made anew under its number, beside those the
// diagram holds; the dockings of its connectors restored. No geometry refresh,
// no layering, no fixation points: the caller does what it needs of those.
void _create_elements_from_state(ElementContext& ctx, const LoadedDocument& document);

// ---- One element from its checked record ---------------------------------------
// Each draws the element, stores it under its number, registers its ports and
// raises its kind's counter; a number already in use makes nothing (empty tag
// or 0).

// The value maps follow the effective definitions of the box's type (by id,
// else by name, else "???"); a type without fields keeps its stored texts.
std::string _create_box_from_state(ElementContext& ctx, const LoadedBox& box);
std::string _create_node_from_state(ElementContext& ctx, const NodeRecord& node);
// The fixation fields are kept as stored; the fixation itself is rebuilt later.
std::string _create_marker_from_state(ElementContext& ctx, const MarkerRecord& marker);
int _create_rhomb_from_state(ElementContext& ctx, const LoadedRhomb& rhomb);
int _create_frame_from_state(ElementContext& ctx, const LoadedFrame& frame);
int _create_swimlane_from_state(ElementContext& ctx, const SwimlaneRecord& swimlane);
int _create_meander_from_state(ElementContext& ctx, const MeanderRecord& meander);
// Its automatic values are recomputed from the meanders that exist, then the
// shown cells.
int _create_meander_sum_from_state(ElementContext& ctx, const LoadedMeanderSum& sum);

// A docking at a port of a connector that did not exist yet.
struct DeferredConnectorDocking {
    int connector_id = 0;
    ConnectorEnd end = ConnectorEnd::start;
    int target_connector_id = 0;
    int port_index = 0;
};

// Each end docks at the first stored pair that names an existing element and
// a port index within its port list (box, connector, rhomb, node, marker);
// the port gets the end in its list and turns green with the end's dot, and
// the end moves onto the port. A pair naming a connector not made yet goes
// to `deferred` (when given) unless a later pair docks the end; other pairs
// that name nothing are dropped and the end stays where it was stored.
int _create_connector_from_state(ElementContext& ctx, const LoadedConnector& connector,
                                 std::vector<DeferredConnectorDocking>* deferred);

// Once all connectors exist: docks each deferred end the same way, or drops
// it when its connector or port is still missing.
void _restore_deferred_connector_dockings(ElementContext& ctx,
                                          const std::vector<DeferredConnectorDocking>& deferred);

}  // namespace zv
