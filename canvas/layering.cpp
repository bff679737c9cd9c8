/*
 * Lists the stacking order of item groups by tag and asks a canvas to restore it; the request
 * carries no rule, so the canvas needs one from set_layer_rule.
 */
#include "canvas/layering.h"

namespace zv {

canvas::LayerRule layering_rule() {
    canvas::LayerRule rule;
    rule.lowered = {"grid"};
    // Each group ends up above those before it, so moving an entry changes which items cover
    // which.
    rule.raised = {
        {"swimlane_topline"},
        {"box"},
        {"rhomb"},
        {"rhomb_label"},
        {"frame_square"},
        {"frame_box"},
        {"frame_text"},
        {"frame_handle"},
        {"meander_alignment_guide"},
        {"meander_sum"},
        {"meander"},
        {"meander_handle_start", "meander_handle_end"},
        {"connector_line"},
        {"connector_arrow"},
        {"connector_dot"},
        {"connector_mid"},
        {"connector_symbol"},
        {"connector_port"},
        {"connector_label"},
        {"node"},
        {"marker"},
        {"box_port"},
        {"node_port"},
        {"marker_port"},
        {"swimlane_rect"},
        {"swimlane_textimage"},
        {"swimlane_handle"},
    };
    return rule;
}

void _ensure_layering_order(canvas::ItemCanvas& canvas) { canvas.request_layering(); }

}  // namespace zv
