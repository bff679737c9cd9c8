#pragma once
// The geometry of docking: connector ends held at ports, the ports' records
// of what is docked at them, and the propagation that makes docked ends
// follow their ports when elements move.

#include "elements/element_context.h"

#include <vector>

namespace zv {

// Adds the end to the port's list once (creating the port's record when
// needed) and paints the port green.
void register_docked_end(ElementContext& ctx, ItemId port, DockedEnd end);

// Removes the end from the port's list; a port left without ends turns grey.
void unregister_docked_end(ElementContext& ctx, ItemId port, DockedEnd end);

// Clears the three docking fields of one connector end (port item, box
// number, box port index). The port's list is the caller's.
void _connector_clear_end_port_fields(ConnectorRecord& connector, ConnectorEnd end);

// Puts one end on a port's centre: its logical position, its port field, its
// box number and port index (when the port is a box port); paints its dot
// green and re-lays the connector. Leaves `port_links` as it is.
void _move_connector_end_to_port(ElementContext& ctx, int connector_id, ConnectorEnd end, ItemId port);

// Every end docked at the given ports follows them; ends docked at the ports
// of the connectors so moved follow in turn. Each port is handled once, so
// chains and rings of connectors docked at each other end.
void _update_all_connected_connectors(ElementContext& ctx, const std::vector<ItemId>& start_ports);

// A new problem or note box gets a box connector from 80 logical units left
// of and above its top port, its end docked at that port. Returns the
// connector number, 0 when there is none.
int _auto_create_box_connector_for_new_box(ElementContext& ctx, const std::string& box_tag);

}  // namespace zv
