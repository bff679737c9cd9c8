/*
 * Lets presses on meanders edit the list of one sum while its popup is open, and keeps or takes
 * back the popup's values when it ends. Everything turns on one MeanderSumPickState in the
 * session: opening takes a snapshot, sets the sum's id and the top side, then attaches the popup,
 * whose signals lead back to the functions here. A press toggles the meander in the record; the
 * popup's automatic entries and the meander's colour are then derived again. Accept, cancel and
 * close all pass through end_pick, which empties that state.
 */
#include "interaction/meander_sum_pick.h"

#include "core/role_tags.h"
#include "elements/meanders.h"
#include "interaction/item_colors.h"
#include "interaction/interaction_context.h"

#include <iostream>

namespace zv {

namespace {

MeanderSumTarget target_of(MeanderSumSide side) {
    return side == MeanderSumSide::top ? MeanderSumTarget::auto_top : MeanderSumTarget::auto_bottom;
}

// A meander's body: not its handles, and nothing of a sum.
bool is_meander_body(const canvas::Item& item) {
    return item.has_tag(kind_name(ElementKind::meander)) && !item.has_tag(role::MEANDER_HANDLE_START) &&
           !item.has_tag(role::MEANDER_HANDLE_END) && !item.has_tag(kind_name(ElementKind::meander_sum));
}

void show_values(ElementContext& ctx, int meander_sum_id) {
    _refresh_meander_sum_display_fields(ctx, meander_sum_id);
    _update_meander_sum_fields(ctx, meander_sum_id);
}

// Forgets the pick and repaints the meanders without it; hands back the
// popup it had.
QPointer<MeanderSumPopup> end_pick(InteractionContext& ctx) {
    MeanderSumPickState& pick = ctx.session.meander_sum_pick;
    // Read before the state is emptied, which clears the id. With no pick running there is no
    // highlight to take back, and the repaint of every meander is spared.
    const bool was_picking = pick.active_meander_sum_id.has_value();
    QPointer<MeanderSumPopup> popup = pick.active_meander_sum_popup;
    // Must come before the repaint: the picked flag is derived from this state, so painting first
    // would draw the meanders red again. It also drops the remembered snapshot, so anything to be
    // restored has to be restored before end_pick.
    pick = MeanderSumPickState{};
    if (was_picking) _repaint_all_meanders(ctx);
    return popup;
}

// Whether `popup` is still the one the pick belongs to: a popup replaced or
// discarded may still report its closing.
bool is_active_popup(const InteractionContext& ctx, const MeanderSumPopup* popup) {
    const MeanderSumPickState& pick = ctx.session.meander_sum_pick;
    // Once a pick has ended, both parts are empty, so whatever a popup still reports after OK or
    // Cancel is ignored and the values are not stored or restored twice.
    return pick.active_meander_sum_id && pick.active_meander_sum_popup == popup;
}

// The popup is also the context object of each connection, so the connections end with it. The
// handlers hold `ctx` by reference, so it has to outlive the popup.
void connect_popup(InteractionContext& ctx, MeanderSumPopup* popup) {
    QObject::connect(popup, &MeanderSumPopup::side_chosen, popup, [&ctx, popup](MeanderSumSide side) {
        if (is_active_popup(ctx, popup)) _set_meander_sum_pick_target(ctx, target_of(side));
    });
    QObject::connect(popup, &MeanderSumPopup::manual_values_edited, popup,
                     [&ctx, popup](const QString& top, const QString& bottom) {
                         if (is_active_popup(ctx, popup)) _store_active_meander_sum_manual_values(ctx, top, bottom);
                     });
    QObject::connect(popup, &MeanderSumPopup::display_mode_chosen, popup,
                     [&ctx, popup](const MeanderSumPopupValues& values) {
                         if (is_active_popup(ctx, popup)) _store_active_meander_sum_entries(ctx, values);
                     });
    QObject::connect(popup, &MeanderSumPopup::accepted_values, popup,
                     [&ctx, popup](const MeanderSumPopupValues& values) {
                         if (is_active_popup(ctx, popup)) _accept_meander_sum_popup(ctx, values);
                     });
    QObject::connect(popup, &MeanderSumPopup::cancelled, popup, [&ctx, popup] {
        if (is_active_popup(ctx, popup)) _cancel_meander_sum_popup(ctx);
    });
}

}  // namespace

bool _meander_sum_pick_active(const MeanderSumPickState& pick) {
    return pick.active_meander_sum_id.has_value() && pick.active_meander_sum_target_field.has_value();
}

bool _start_meander_sum_pick(InteractionContext& ctx, int meander_sum_id) {
    ElementContext& elements = ctx.elements;
    // Asked only as a test here; the values are not used. Both tests stand before end_pick, so a
    // failed start leaves a running pick untouched.
    if (!_meander_sum_popup_values(elements, meander_sum_id)) return false;
    const auto snapshot = _take_meander_sum_snapshot(elements, meander_sum_id);
    if (!snapshot) return false;
    // The popup handed back is dropped, not closed: a caller that wants the old one gone must end
    // it beforehand. `pick` below is the same object, emptied in place.
    end_pick(ctx);
    MeanderSumPickState& pick = ctx.session.meander_sum_pick;
    pick.active_meander_sum_id = meander_sum_id;
    pick.active_meander_sum_target_field = MeanderSumTarget::auto_top;
    pick.remembered = *snapshot;
    // Comes after the id and the side are set, because only then do the meanders of the top list
    // count as picked.
    _repaint_all_meanders(ctx);
    show_values(elements, meander_sum_id);
    return true;
}

void _set_meander_sum_pick_target(InteractionContext& ctx, MeanderSumTarget target) {
    MeanderSumPickState& pick = ctx.session.meander_sum_pick;
    if (!pick.active_meander_sum_id) return;
    pick.active_meander_sum_target_field = target;
    // A switch takes the red from one list and gives it to the other, so meanders of both may
    // change.
    _repaint_all_meanders(ctx);
    if (pick.active_meander_sum_popup)
        pick.active_meander_sum_popup->set_active_side(target == MeanderSumTarget::auto_top ? MeanderSumSide::top
                                                                                            : MeanderSumSide::bottom);
}

bool _pick_meander_for_meander_sum(InteractionContext& ctx, ItemId top_item) {
    MeanderSumPickState& pick = ctx.session.meander_sum_pick;
    if (!_meander_sum_pick_active(pick)) return false;
    ElementContext& elements = ctx.elements;
    const canvas::Item* item = elements.canvas.item(top_item);
    if (!item || !is_meander_body(*item)) {
        std::cout << "ℹ️ Mäanderauswahl für die DLZ-Summe: kein Mäander getroffen" << std::endl;
        return false;
    }
    // Looked up apart from the tag test, since an item can carry the tag and still lead to no
    // meander; the press then goes on unused.
    const auto meander = meander_of_item(elements, top_item);
    if (!meander) return false;
    const int sum_id = *pick.active_meander_sum_id;
    if (!elements.registries.meander_sums.find(sum_id)) {
        // The sum was deleted under its popup; nothing is left to pick for.
        _close_meander_sum_popup(ctx);
        return false;
    }
    const MeanderSumTarget target = *pick.active_meander_sum_target_field;
    // The toggle has to come first: the popup's entries are read from the sum's record and the red
    // from its list. Only this meander joins or leaves the list, so it alone is repainted.
    _toggle_meander_in_meander_sum(elements, sum_id, target, *meander);
    _refresh_active_meander_sum_popup_auto_entries(ctx);
    _repaint_meander(ctx, *meander);
    return true;
}

void _refresh_active_meander_sum_popup_auto_entries(InteractionContext& ctx) {
    const MeanderSumPickState& pick = ctx.session.meander_sum_pick;
    if (!pick.active_meander_sum_popup || !pick.active_meander_sum_id) return;
    const MeanderSumRecord* sum = ctx.elements.registries.meander_sums.find(*pick.active_meander_sum_id);
    if (!sum) return;
    pick.active_meander_sum_popup->set_auto_values(sum->dict_meander_sum_auto_top_value,
                                                   sum->dict_meander_sum_auto_bottom_value);
}

void _store_active_meander_sum_manual_values(InteractionContext& ctx, const QString& top, const QString& bottom) {
    if (const auto id = ctx.session.meander_sum_pick.active_meander_sum_id)
        _store_meander_sum_manual_values(ctx.elements, *id, top, bottom);
}

void _store_active_meander_sum_entries(InteractionContext& ctx, const MeanderSumPopupValues& values) {
    if (const auto id = ctx.session.meander_sum_pick.active_meander_sum_id)
        _store_meander_sum_entries(ctx.elements, *id, values);
}

void _accept_meander_sum_popup(InteractionContext& ctx, const MeanderSumPopupValues& values) {
    const auto id = ctx.session.meander_sum_pick.active_meander_sum_id;
    if (!id) return;
    _apply_meander_sum_popup_ok(ctx.elements, *id, values);
    end_pick(ctx);
}

void _cancel_meander_sum_popup(InteractionContext& ctx) {
    MeanderSumPickState& pick = ctx.session.meander_sum_pick;
    if (!pick.active_meander_sum_id) return;
    // Must precede end_pick, which empties `remembered`; the other way round an empty snapshot
    // would be written into the sum.
    _restore_meander_sum_snapshot(ctx.elements, *pick.active_meander_sum_id, pick.remembered);
    end_pick(ctx);
}

void _close_meander_sum_popup(InteractionContext& ctx) {
    // Forgotten first, so that the popup's own report of its closing finds
    // nothing left to store or restore.
    if (QPointer<MeanderSumPopup> popup = end_pick(ctx)) popup->close();
}

void _close_meander_sum_popup_if_sum_gone(InteractionContext& ctx) {
    const auto id = ctx.session.meander_sum_pick.active_meander_sum_id;
    // Closed, not cancelled: with the record gone, there is nothing to restore the snapshot into.
    if (id && !ctx.elements.registries.meander_sums.find(*id)) _close_meander_sum_popup(ctx);
}

MeanderSumPopup* _edit_text_field_meander_sum(InteractionContext& ctx, int meander_sum_id, QWidget* parent,
                                              const MeanderSumPopupLook& look, QPoint pointer_screen_position) {
    MeanderSumPickState& pick = ctx.session.meander_sum_pick;
    // The id alone is not enough: it can still be set when the popup was destroyed without
    // reporting. The QPointer is null then, and a new popup is opened below.
    if (pick.active_meander_sum_popup && pick.active_meander_sum_id == meander_sum_id) {
        pick.active_meander_sum_popup->raise();
        pick.active_meander_sum_popup->activateWindow();
        return pick.active_meander_sum_popup;
    }
    // Read before the other popup is rejected, so a request for a sum without a popup leaves that
    // one open.
    const auto values = _meander_sum_popup_values(ctx.elements, meander_sum_id);
    if (!values) return nullptr;
    // One popup at a time: another sum's popup ends as if cancelled.
    if (pick.active_meander_sum_popup) pick.active_meander_sum_popup->reject();
    if (!_start_meander_sum_pick(ctx, meander_sum_id)) return nullptr;

    auto* popup = new MeanderSumPopup(parent, look.translate, *values, look.font_family, look.ui_font_size);
    // Set after the start, whose end_pick clears this pointer, and before the popup can report
    // anything, since the handlers ignore a popup that is not the active one.
    pick.active_meander_sum_popup = popup;
    connect_popup(ctx, popup);
    popup->show_by_pointer(pointer_screen_position);
    return popup;
}

}  // namespace zv
