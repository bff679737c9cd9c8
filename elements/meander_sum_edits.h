#pragma once
// What the meander sum popup's changes do to the sum's record and items, as
// functions of the popup's values. Each function looks the sum up first and
// does nothing when it is gone. The red of the meanders being picked is the
// interaction's (interaction/item_colors.h).

#include "elements/element_context.h"
#include "elements/meander_sums.h"
#include "textfields/meander_sum_popup.h"

#include <optional>
#include <string>
#include <vector>

namespace zv {

// The values the popup opens with: the title, the manual values (a record
// without one gives the text its left field shows), the automatic
// values and the modes (anything but "manual" counts as automatic). None
// when the sum or its left_top or left_bottom field is missing.
std::optional<MeanderSumPopupValues> _meander_sum_popup_values(const ElementContext& ctx, int meander_sum_id);

// The record's values as they were before the popup, to restore on Cancel.
struct MeanderSumSnapshot {
    std::optional<QString> manual_top, manual_bottom;
    QString auto_top, auto_bottom;
    std::string top_mode, bottom_mode;
    std::vector<int> top_ids, bottom_ids;
};
std::optional<MeanderSumSnapshot> _take_meander_sum_snapshot(const ElementContext& ctx, int meander_sum_id);

// Every key in a manual entry: stores both manual texts and shows the result.
void _store_meander_sum_manual_values(ElementContext& ctx, int meander_sum_id, const QString& top,
                                      const QString& bottom);

// A display mode chosen: stores the four entry texts and both modes and
// shows the result. The title is not stored.
void _store_meander_sum_entries(ElementContext& ctx, int meander_sum_id, const MeanderSumPopupValues& values);

// OK: the title entry becomes the sum's title, the entries and modes are
// stored and shown.
void _apply_meander_sum_popup_ok(ElementContext& ctx, int meander_sum_id, const MeanderSumPopupValues& values);

// Cancel: the manual and automatic values and the modes go back to the
// snapshot; the lists keep what clicking did, so a list that changed since
// gets its automatic value recomputed rather than the stale one back.
void _restore_meander_sum_snapshot(ElementContext& ctx, int meander_sum_id, const MeanderSumSnapshot& snapshot);

// A picked meander: its number leaves the target list when there, else joins
// it at the end; the target's automatic value is recomputed and shown.
// False when the sum or the meander does not exist.
bool _toggle_meander_in_meander_sum(ElementContext& ctx, int meander_sum_id, MeanderSumTarget target,
                                    int meander_id);

}  // namespace zv
