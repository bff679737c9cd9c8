#pragma once
// The session state of the pointer interactions and what each interaction is
// given: the elements it works on, the viewport, the host window and the
// state records of every interaction module. The main window owns them all.

#include "elements/element_context.h"
#include "interaction/connector_interaction.h"
#include "interaction/element_drag.h"
#include "interaction/fixation.h"
#include "interaction/interaction_host.h"
#include "interaction/meander_sum_pick.h"
#include "interaction/palette_insert.h"
#include "interaction/selection.h"
#include "interaction/text_search.h"

namespace zv {

// Panning with the space bar held.
struct PanState {
    bool spacebar_pressed = false;
    bool canvas_pan_active = false;
};

struct InteractionSession {
    CanvasDragState drag;
    PaletteInsertState palette;
    SelectionState selection;
    ConnectorUiState connector_ui;
    FixationOverlay fixation;
    PanState pan;
    MeanderSumPickState meander_sum_pick;
    SearchState search;
};

struct InteractionContext {
    ElementContext& elements;
    CanvasViewport& viewport;
    InteractionHost& host;
    InteractionSession& session;
};

}  // namespace zv
