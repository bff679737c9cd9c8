#pragma once
// Interrupted gestures: a right press while button 1 is held, Escape, a
// dialog or menu opening, the window losing the focus. The window asks
// whether a gesture is live and cancels it; it then puts the document back as
// it was last committed and rebuilds the canvas, so a cancel only ends the
// session state of the gesture and leaves the records to that restore.

#include "interaction/interaction_context.h"

namespace zv {

// True from a button-1 press on the canvas or on a palette button until its
// release, and while anything such a gesture keeps in the session is still
// there: a pan, a group drag, a rubber band, a connector end or connector
// drag, the fixation overlay of a marker drag, the meander alignment guides.
bool gesture_in_progress(const InteractionSession& session);

// Ends the live gesture as if it had not started, as far as the session goes:
// the group drag's lift is set down where it is drawn (nothing snapped,
// nothing written), the rubber band, the palette preview, the fixation
// overlay and the alignment guides are deleted, the drag record, the
// connector interaction and the pan are reset and the cursor is the normal
// one. An interrupted palette press leaves nothing armed. The selection is
// emptied: like every other item id in the session it would not survive the
// rebuild that follows. Safe to call with nothing live.
void cancel_gesture(InteractionContext& ctx);

}  // namespace zv
