#include "elements/meander_sum_edits.h"

#include "elements/boxes.h"
#include "core/constants.h"

#include <algorithm>

namespace zv {

namespace {

constexpr const char* MODE_AUTO = "auto";
constexpr const char* MODE_MANUAL = "manual";
constexpr double MEANDER_LINE_WIDTH = 2;

std::optional<QString> left_field_text(const MeanderSumRecord& sum, std::string_view name) {
    for (const MeanderSumField& field : sum.dict_meander_sum_field_items)
        if (field.name == name) return field.text;
    return std::nullopt;
}

MeanderSumDisplayMode popup_mode(const std::string& mode) {
    return mode == MODE_MANUAL ? MeanderSumDisplayMode::manual : MeanderSumDisplayMode::automatic;
}

std::string record_mode(MeanderSumDisplayMode mode) {
    return mode == MeanderSumDisplayMode::manual ? MODE_MANUAL : MODE_AUTO;
}

std::vector<int>& list_of(MeanderSumRecord& sum, MeanderSumTarget target) {
    return target == MeanderSumTarget::auto_top ? sum.dict_meander_sum_auto_top_meander_ids
                                                : sum.dict_meander_sum_auto_bottom_meander_ids;
}

void show_values(ElementContext& ctx, int meander_sum_id) {
    _refresh_meander_sum_display_fields(ctx, meander_sum_id);
    _update_meander_sum_fields(ctx, meander_sum_id);
}

// Strokes, legs and arcs of a meander, with the option their colour is in.
struct MeanderLine {
    ItemId id;
    bool is_arc;
};
std::vector<MeanderLine> lines_of(const MeanderRecord& m) {
    return {{m.dict_meander_horizontal_line_id, false},
            {m.dict_meander_vertical_line_left_id, false},
            {m.dict_meander_vertical_line_right_id, false},
            {m.dict_meander_arc_left_id, true},
            {m.dict_meander_arc_right_id, true}};
}

void draw_meander(ElementContext& ctx, const MeanderRecord& m, bool red) {
    canvas::ItemCanvas& canvas = ctx.canvas;
    const QColor line_color(red ? COLOR_SELECTION : COLOR_MEANDER_LINES);
    for (const MeanderLine& line : lines_of(m)) {
        if (!canvas.item(line.id)) continue;
        if (!red && ctx.selection.contains(line.id)) continue;
        canvas.itemconfigure(line.id, [&](canvas::ItemOptions& o) {
            (line.is_arc ? o.outline : o.fill) = line_color;
            o.width = MEANDER_LINE_WIDTH;
        });
    }
    if (!canvas.item(m.dict_meander_text_id)) return;
    const int size = zoomed_font_size(TEXT_FONT_SIZE, ctx.zoom_level);
    canvas.itemconfigure(m.dict_meander_text_id, [&](canvas::ItemOptions& o) {
        o.fill = QColor(red ? COLOR_SELECTION : COLOR_TEXT_1);
        o.font.bold = red;
        o.font.size_pt = size;
    });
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
    v.manual_top = sum->dict_meander_sum_manual_top_value.value_or(*left_top);
    v.manual_bottom = sum->dict_meander_sum_manual_bottom_value.value_or(*left_bottom);
    v.auto_top = sum->dict_meander_sum_auto_top_value;
    v.auto_bottom = sum->dict_meander_sum_auto_bottom_value;
    v.top_mode = popup_mode(sum->dict_meander_sum_display_top_mode);
    v.bottom_mode = popup_mode(sum->dict_meander_sum_display_bottom_mode);
    return v;
}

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
    sum->dict_meander_sum_auto_top_value = values.auto_top;
    sum->dict_meander_sum_auto_bottom_value = values.auto_bottom;
    sum->dict_meander_sum_display_top_mode = record_mode(values.top_mode);
    sum->dict_meander_sum_display_bottom_mode = record_mode(values.bottom_mode);
    show_values(ctx, meander_sum_id);
}

void _apply_meander_sum_popup_ok(ElementContext& ctx, int meander_sum_id, const MeanderSumPopupValues& values) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    sum->dict_meander_sum_title = values.title;
    ctx.canvas.itemconfigure(sum->dict_meander_sum_title_id,
                             [&](canvas::ItemOptions& o) { o.text = values.title; });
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
    const bool top_changed = sum->dict_meander_sum_auto_top_meander_ids != snapshot.top_ids;
    const bool bottom_changed = sum->dict_meander_sum_auto_bottom_meander_ids != snapshot.bottom_ids;
    if (top_changed) _recalculate_meander_sum_auto_value(ctx, meander_sum_id, MeanderSumTarget::auto_top);
    if (bottom_changed) _recalculate_meander_sum_auto_value(ctx, meander_sum_id, MeanderSumTarget::auto_bottom);
    show_values(ctx, meander_sum_id);
}

bool _toggle_meander_in_meander_sum(ElementContext& ctx, int meander_sum_id, MeanderSumTarget target,
                                    int meander_id) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum || !ctx.registries.meanders.find(meander_id)) return false;
    std::vector<int>& ids = list_of(*sum, target);
    if (const auto it = std::find(ids.begin(), ids.end(), meander_id); it != ids.end())
        ids.erase(it);
    else
        ids.push_back(meander_id);
    _recalculate_meander_sum_auto_value(ctx, meander_sum_id, target);
    show_values(ctx, meander_sum_id);
    return true;
}

void _clear_all_meander_sum_selection_highlights(ElementContext& ctx) {
    for (const int id : ctx.registries.meanders.keys())
        if (const MeanderRecord* m = ctx.registries.meanders.find(id)) draw_meander(ctx, *m, false);
}

void _refresh_meander_sum_selection_highlights(ElementContext& ctx, int meander_sum_id,
                                               std::optional<MeanderSumTarget> target) {
    _clear_all_meander_sum_selection_highlights(ctx);
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum || !target) return;
    for (const int meander_id : list_of(*sum, *target))
        if (const MeanderRecord* m = ctx.registries.meanders.find(meander_id)) draw_meander(ctx, *m, true);
}

}  // namespace zv
