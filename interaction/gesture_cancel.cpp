#include "interaction/gesture_cancel.h"

#include "interaction/group_drag.h"

namespace zv {
namespace {

bool connector_gesture_live(const ConnectorUiState& ui) {
    // A pending press on an end dot outlives a palette drop (the new
    // connector's end waits for the next press), so it counts only while the
    // button is held, which the drag record tells.
    return ui.dot_drag_active || ui.mid_drag_active || ui.pending_mid_press.has_value();
}

void cancel_pan(InteractionContext& ctx) {
    ctx.session.pan = PanState{};
    ctx.host.set_pan_cursor(false);
}

}  // namespace

bool gesture_in_progress(const InteractionSession& session) {
    return session.drag.button_held || session.pan.canvas_pan_active ||
           session.selection.group_drag.group_drag_active || _has_rubber_band(session.selection) ||
           connector_gesture_live(session.connector_ui) || session.palette.tracking_press ||
           !session.fixation.overlay_ids.empty() || !session.drag.meander_alignment_guides.empty();
}

void cancel_gesture(InteractionContext& ctx) {
    cancel_group_drag(ctx);
    cancel_rubber_band(ctx);
    cancel_element_drag(ctx);
    _connector_reset_state(ctx);
    cancel_palette_drag(ctx);
    cancel_pan(ctx);
    _clear_selection(ctx);
}

}  // namespace zv
