#pragma once
// Picking the meanders of a meander sum on the canvas while its popup is open.
// While the popup is open, a press on a meander adds it to the list of the
// active side (top or bottom) or, when listed already, removes it; the
// meanders of that list are drawn red (their look is derived in
// item_colors.h); every change recomputes the sum. The red goes however the
// popup ends, when the side switches and when the sum is gone.

#include "elements/meander_sum_edits.h"
#include "elements/meander_sums.h"
#include "textfields/meander_sum_popup.h"

#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace zv {

struct InteractionContext;

struct MeanderSumPickState {
    // The popup shown for the sum, null when there is none (or it is gone).
    QPointer<MeanderSumPopup> active_meander_sum_popup;
    // The sum being edited; set from opening to OK or Cancel.
    std::optional<int> active_meander_sum_id;
    // The list that canvas presses on meanders change.
    std::optional<MeanderSumTarget> active_meander_sum_target_field;
    // The sum's values from before the popup, for Cancel.
    MeanderSumSnapshot remembered;
};

// Whether presses on meanders edit a sum's list.
bool _meander_sum_pick_active(const MeanderSumPickState& pick);

// Picking starts for a sum (without a popup: the caller attaches one): the
// top list is active and highlighted, the sum's values are shown. A pick
// already running ends first, without restoring anything. False, and nothing
// changes, when the sum is missing or lacks its left fields.
bool _start_meander_sum_pick(InteractionContext& ctx, int meander_sum_id);

// Makes the other list the one presses change; the highlight follows.
void _set_meander_sum_pick_target(InteractionContext& ctx, MeanderSumTarget target);

// The pick step of a button press on `top_item`: true when the press picked
// a meander and is used up. A press while picking that hits no meander body
// (a handle, a sum, anything else) writes a console line and goes on.
bool _pick_meander_for_meander_sum(InteractionContext& ctx, ItemId top_item);

// Rewrites the popup's automatic entries from the record, when a popup is
// open for an existing sum. The deletion of a meander and the label dialog
// of a meander call it after recomputing the sums.
void _refresh_active_meander_sum_popup_auto_entries(InteractionContext& ctx);

// The popup's changes, stored into the active sum and shown at once.
void _store_active_meander_sum_manual_values(InteractionContext& ctx, const QString& top, const QString& bottom);
void _store_active_meander_sum_entries(InteractionContext& ctx, const MeanderSumPopupValues& values);

// OK: title, entries and modes stored; Cancel: the values from before the
// popup come back (the lists keep what was picked). Both end the pick: all
// highlights cleared, the pick state empty. They do not close the popup.
void _accept_meander_sum_popup(InteractionContext& ctx, const MeanderSumPopupValues& values);
void _cancel_meander_sum_popup(InteractionContext& ctx);

// Ends the pick without storing or restoring anything and closes its popup:
// the document is being cleared or replaced, or the sum was deleted.
void _close_meander_sum_popup(InteractionContext& ctx);
// The same, only when the active sum no longer exists.
void _close_meander_sum_popup_if_sum_gone(InteractionContext& ctx);

// The popup's look, given by the window.
struct MeanderSumPopupLook {
    MeanderSumPopup::Translate translate;
    QString font_family;
    int ui_font_size = 10;
};

// Opens the popup of a sum, a window of `parent`, by the pointer's screen
// position, and connects it: a click into an automatic entry switches the
// list, manual keys and mode choices are stored and shown, OK and Cancel
// (button, Return, Escape, window button) end the pick. A popup open for
// another sum is cancelled first; for the same sum it is raised. Returns the
// popup, null when the sum has no popup (missing, or without left fields).
MeanderSumPopup* _edit_text_field_meander_sum(InteractionContext& ctx, int meander_sum_id, QWidget* parent,
                                              const MeanderSumPopupLook& look, QPoint pointer_screen_position);

}  // namespace zv
