/*
 * Carries edits from a popup into a meander sum's record and then onto its canvas fields. One path
 * reads the record out as popup values or as a snapshot; the others write entries, modes, titles
 * or list changes back. Every write that changes shown values ends in the same two-step display
 * refresh, so the record must be complete before that refresh starts. The records live in the
 * registry of the context and are looked up anew by number on each call.
 */
#include "elements/meander_sum_edits.h"

#include <algorithm>

namespace zv {

namespace {

constexpr const char* MODE_AUTO = "auto";
constexpr const char* MODE_MANUAL = "manual";

// A missing field gives no value, which stays distinct from a field that is there but shows an
// empty text.
std::optional<QString> left_field_text(const MeanderSumRecord& sum, std::string_view name) {
    for (const MeanderSumField& field : sum.dict_meander_sum_field_items)
        if (field.name == name) return field.text;
    return std::nullopt;
}

MeanderSumDisplayMode popup_mode(const std::string& mode) {
    return mode == MODE_MANUAL ? MeanderSumDisplayMode::manual : MeanderSumDisplayMode::automatic;
}

// Writes exactly one of the two mode strings, and the "auto" spelling matters: the display refresh
// compares the record's mode with that text to pick the automatic value.
std::string record_mode(MeanderSumDisplayMode mode) {
    return mode == MeanderSumDisplayMode::manual ? MODE_MANUAL : MODE_AUTO;
}

// Hands out the record's own list, not a copy, so the toggle's erase or append changes the record
// directly.
std::vector<int>& list_of(MeanderSumRecord& sum, MeanderSumTarget target) {
    return target == MeanderSumTarget::auto_top ? sum.dict_meander_sum_auto_top_meander_ids
                                                : sum.dict_meander_sum_auto_bottom_meander_ids;
}

// The order counts: the first call writes the two left fields from the record, and the second
// reads those left texts back to work out the total and the shares.
void show_values(ElementContext& ctx, int meander_sum_id) {
    _refresh_meander_sum_display_fields(ctx, meander_sum_id);
    _update_meander_sum_fields(ctx, meander_sum_id);
}

}  // namespace

std::optional<MeanderSumPopupValues> _meander_sum_popup_values(const ElementContext& ctx, int meander_sum_id) {
    const MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return std::nullopt;
    const auto left_top = left_field_text(*sum, "left_top");
    const auto left_bottom = left_field_text(*sum, "left_bottom");
    if (!left_top || !left_bottom) return std::nullopt;
    MeanderSumPopupValues v;
    v.title = sum->dict_meander_sum_title;
    // Only an absent manual value falls back to the left field's text. A manual value that was
    // stored as an empty text stays empty.
    v.manual_top = sum->dict_meander_sum_manual_top_value.value_or(*left_top);
    v.manual_bottom = sum->dict_meander_sum_manual_bottom_value.value_or(*left_bottom);
    v.auto_top = sum->dict_meander_sum_auto_top_value;
    v.auto_bottom = sum->dict_meander_sum_auto_bottom_value;
    v.top_mode = popup_mode(sum->dict_meander_sum_display_top_mode);
    v.bottom_mode = popup_mode(sum->dict_meander_sum_display_bottom_mode);
    return v;
}

// Copies the values, so later edits to the record leave the snapshot as it was. The title is not
// part of it.
std::optional<MeanderSumSnapshot> _take_meander_sum_snapshot(const ElementContext& ctx, int meander_sum_id) {
    const MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return std::nullopt;
    return MeanderSumSnapshot{sum->dict_meander_sum_manual_top_value,
                              sum->dict_meander_sum_manual_bottom_value,
                              sum->dict_meander_sum_auto_top_value,
                              sum->dict_meander_sum_auto_bottom_value,
                              sum->dict_meander_sum_display_top_mode,
                              sum->dict_meander_sum_display_bottom_mode,
                              sum->dict_meander_sum_auto_top_meander_ids,
                              sum->dict_meander_sum_auto_bottom_meander_ids};
}

// The modes stay untouched, so a side in automatic mode goes on showing its automatic value
// although the new manual text is stored.
void _store_meander_sum_manual_values(ElementContext& ctx, int meander_sum_id, const QString& top,
                                      const QString& bottom) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    sum->dict_meander_sum_manual_top_value = top;
    sum->dict_meander_sum_manual_bottom_value = bottom;
    show_values(ctx, meander_sum_id);
}

void _store_meander_sum_entries(ElementContext& ctx, int meander_sum_id, const MeanderSumPopupValues& values) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    sum->dict_meander_sum_manual_top_value = values.manual_top;
    sum->dict_meander_sum_manual_bottom_value = values.manual_bottom;
    // The automatic texts are taken as the popup gives them; nothing is recomputed from the lists
    // of meanders here.
    sum->dict_meander_sum_auto_top_value = values.auto_top;
    sum->dict_meander_sum_auto_bottom_value = values.auto_bottom;
    sum->dict_meander_sum_display_top_mode = record_mode(values.top_mode);
    sum->dict_meander_sum_display_bottom_mode = record_mode(values.bottom_mode);
    show_values(ctx, meander_sum_id);
}

void _apply_meander_sum_popup_ok(ElementContext& ctx, int meander_sum_id, const MeanderSumPopupValues& values) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    // Setting the title also lays the sum out again, and storing the entries then renews the field
    // texts.
    _set_meander_sum_title(ctx, meander_sum_id, values.title);
    _store_meander_sum_entries(ctx, meander_sum_id, values);
}

void _restore_meander_sum_snapshot(ElementContext& ctx, int meander_sum_id, const MeanderSumSnapshot& snapshot) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    sum->dict_meander_sum_manual_top_value = snapshot.manual_top;
    sum->dict_meander_sum_manual_bottom_value = snapshot.manual_bottom;
    sum->dict_meander_sum_auto_top_value = snapshot.auto_top;
    sum->dict_meander_sum_auto_bottom_value = snapshot.auto_bottom;
    sum->dict_meander_sum_display_top_mode = snapshot.top_mode;
    sum->dict_meander_sum_display_bottom_mode = snapshot.bottom_mode;
    // The comparison is sensitive to order: taking 4 out of {4, 7} and picking it again gives {7,
    // 4}, which counts as changed and merely costs a recalculation.
    const bool top_changed = sum->dict_meander_sum_auto_top_meander_ids != snapshot.top_ids;
    const bool bottom_changed = sum->dict_meander_sum_auto_bottom_meander_ids != snapshot.bottom_ids;
    // Has to follow the assignments above, since the recalculated text replaces the automatic
    // value just restored from the snapshot.
    if (top_changed) _recalculate_meander_sum_auto_value(ctx, meander_sum_id, MeanderSumTarget::auto_top);
    if (bottom_changed) _recalculate_meander_sum_auto_value(ctx, meander_sum_id, MeanderSumTarget::auto_bottom);
    show_values(ctx, meander_sum_id);
}

bool _toggle_meander_in_meander_sum(ElementContext& ctx, int meander_sum_id, MeanderSumTarget target,
                                    int meander_id) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    // The meander must exist even when the click would only take its number off the list.
    if (!sum || !ctx.registries.meanders.find(meander_id)) return false;
    std::vector<int>& ids = list_of(*sum, target);
    // A number is appended only when the search finds none, so toggling never adds a duplicate.
    if (const auto it = std::find(ids.begin(), ids.end(), meander_id); it != ids.end())
        ids.erase(it);
    else
        ids.push_back(meander_id);
    // Brings the stored automatic value in line with the changed list first, because the display
    // refresh shows that stored text and does not read the list.
    _recalculate_meander_sum_auto_value(ctx, meander_sum_id, target);
    show_values(ctx, meander_sum_id);
    return true;
}

}  // namespace zv
