#pragma once
// The connector interaction: selecting connectors and their ends with the
// pointer, dragging single ends onto ports, dragging whole free connectors by
// their middle circle, cycling through ends docked at one port, and painting
// every state. The dispatcher offers it presses, motions and releases first.

#include "canvas/item_canvas.h"
#include "elements/records.h"

#include <optional>
#include <string>
#include <vector>

namespace zv {

struct InteractionContext;

struct ConnectorUiState {
    enum class Mode { idle, connector_selected, end_selected };

    struct PendingDotPress {
        int connector_id = 0;
        ConnectorEnd end = ConnectorEnd::start;
        double press_x = 0, press_y = 0;  // canvas
        std::optional<ItemId> origin_port_id;
    };
    struct DragOrigin {
        int connector_id = 0;
        ConnectorEnd end = ConnectorEnd::start;
        std::optional<ItemId> old_port_id;
        double old_log_x = 0, old_log_y = 0;
    };
    struct PendingMidPress {
        int connector_id = 0;
        double press_canvas_x = 0, press_canvas_y = 0;
        double start_log_x1 = 0, start_log_y1 = 0, start_log_x2 = 0, start_log_y2 = 0;
    };

    Mode mode = Mode::idle;
    std::optional<int> connector_id;
    std::optional<ConnectorEnd> end;  // the selected end in mode end_selected
    std::optional<ItemId> cycle_port_id;
    int cycle_index = -1;
    std::optional<PendingDotPress> pending_dot_press;
    bool dot_drag_active = false;
    std::optional<DragOrigin> drag_origin;
    std::optional<PendingMidPress> pending_mid_press;
    bool mid_drag_active = false;
    std::optional<PendingMidPress> mid_drag_origin;
};

// Entry points for the dispatcher; each answers whether it took the event.
bool _process_connector_interaction_on_press(InteractionContext& ctx, double x, double y);
bool _process_connector_interaction_on_motion(InteractionContext& ctx, double x, double y);
bool _process_connector_interaction_on_release(InteractionContext& ctx, double x, double y);

// Back to idle: the active connector and its dot painted as not selected.
void _connector_reset_state(InteractionContext& ctx);
void _connector_activate_connector(InteractionContext& ctx, int connector_id);
void _connector_select_end(InteractionContext& ctx, int connector_id, ConnectorEnd end);
// A press on the selected end's dot that may become an end drag.
void _connector_begin_pending_dot_press(InteractionContext& ctx, double x, double y);
void _connector_paint_connector_idle(InteractionContext& ctx, int connector_id);
// Docks the selected end at a port; false when refused.
bool _connector_snap_selected_end_to_port(InteractionContext& ctx, ItemId port);
void _connector_cycle_port(InteractionContext& ctx, ItemId port);

// The item a press takes from its hits (bottom to top, not empty): the
// topmost end dot, else the topmost middle circle or symbol, else the topmost.
ItemId _press_top_item(const canvas::ItemCanvas& canvas, const std::vector<ItemId>& hits);

// The existing connector whose element tag is among the tags.
std::optional<int> _connector_resolve_connector_id_from_tags(InteractionContext& ctx,
                                                             const std::vector<std::string>& tags);
// The port item nearest to the point within the square of half side `radius`.
std::optional<ItemId> _find_nearest_port(InteractionContext& ctx, double x, double y, double radius);

}  // namespace zv
