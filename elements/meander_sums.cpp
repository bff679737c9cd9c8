/*
 * Draws meander sums on the canvas and keeps their figures in step with the meanders they list.
 * Registration draws and tags the items, stores the record, lays it out and fills in the values.
 * Positions are derived from the record's logical coordinates and the zoom. Values flow one way:
 * listed meanders give the automatic texts, the display mode picks what the left fields show, and
 * the total and shares are read from those left fields. After a change, the steps must therefore
 * run in that order.
 */
#include "elements/meander_sums.h"

#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "canvas/world.h"
#include "core/role_tags.h"
#include "elements/box_types.h"
#include "elements/boxes.h"
#include "textfields/formulas.h"
#include "textfields/meander_sum_numbers.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

namespace zv {

namespace {

// The left fields' text until the first display refresh replaces it.
constexpr const char* UNKNOWN_VALUE = "???";
// Text key for the middle and right fields while no total can be shown.
constexpr const char* PLACEHOLDER_KEY = "language_meandersum_placeholder_unklar";

// The title's distance from the top edge, and the gap below it, logical.
constexpr double TITLE_TOP = 5;
// Together with the title's top distance and its text size, this fixes where the row of fields
// begins.
constexpr double TITLE_GAP = 12;

// Space kept between a field's text and its sides, logical, and the smallest
// share of the text size a text too wide for its field is shrunk to.
constexpr double FIELD_TEXT_SIDE_SPACE = 2;
// Also bounds the shrinking of the title, which goes through the same fitting.
constexpr double SMALLEST_FIELD_TEXT_SHARE = 0.6;

// The field borders take the sum's own line colour.
constexpr const char* FIELD_LINE_COLOR = COLOR_MEANDER_LINES;

// The pointer leads into the record's field list, so it must not be used after that list has been
// replaced.
const MeanderSumField* field_named(const MeanderSumRecord& sum, std::string_view name) {
    for (const MeanderSumField& field : sum.dict_meander_sum_field_items)
        if (field.name == name) return &field;
    return nullptr;
}

// Shares the search with the const overload; the cast only drops the const that as_const added to
// a record that is mutable here.
MeanderSumField* field_named(MeanderSumRecord& sum, std::string_view name) {
    return const_cast<MeanderSumField*>(field_named(std::as_const(sum), name));
}

canvas::Font field_font(const ElementContext& ctx, bool bold) {
    return {ctx.font_family, zoomed_font_size(TEXT_FONT_SIZE, ctx.zoom_level), bold};
}

// The width a field's text may take: its third of the sum less a little
// space on either side, canvas units.
double field_text_room(const ElementContext& ctx, const MeanderSumRecord& sum) {
    // For a sum 90 wide at zoom 2, a column is 30 logical, less 2 on each side leaves 26, which
    // makes 52 canvas units.
    return (sum.dict_meander_sum_log_width / 3 - 2 * FIELD_TEXT_SIDE_SPACE) * ctx.zoom_level;
}

// A field's text at the sum's text size, or smaller where it would run past
// its field's sides (a long placeholder such as "por definir"), though never
// below a share of that size that stays readable.
canvas::Font fitted_field_font(const ElementContext& ctx, const QString& text, double room, bool bold = false) {
    canvas::Font font = field_font(ctx, bold);
    // Written as a negated comparison so that a NaN room also returns the unshrunk font, as zero
    // or negative room does.
    if (text.isEmpty() || !(room > 0)) return font;
    // Rounded up so the limit never falls below the share: a size of 12 gives 7.2 and so 8. The
    // floor of 1 keeps the size positive.
    const int smallest = std::max(1, static_cast<int>(std::ceil(font.size_pt * SMALLEST_FIELD_TEXT_SHARE)));
    double width = canvas::layout_text(text, font, 0).width;
    // Each pass lowers the size by at least one point, so the loop ends, at the latest at the
    // smallest size. The text may then still be wider than the room.
    while (width > room && font.size_pt > smallest) {
        // Widths grow about in step with the size: guess, then check.
        const int guess = static_cast<int>(std::floor(font.size_pt * room / width));
        // With size 20, width 100 and room 80 the guess is 16. The upper bound of one less than
        // the current size forces progress when the guess does not shrink, and the loop condition
        // keeps that bound from dropping below the lower one.
        font.size_pt = std::clamp(guess, smallest, font.size_pt - 1);
        width = canvas::layout_text(text, font, 0).width;
    }
    return font;
}

// The record holds what a field shows; its text item shows the same.
void set_field_text(ElementContext& ctx, MeanderSumRecord& sum, std::string_view name, const QString& text) {
    // Looked up by name; a record without this field is left as it is.
    MeanderSumField* field = field_named(sum, name);
    if (!field) return;
    field->text = text;
    // The fitting starts from the full size each time, so a shorter text gets back the size that a
    // longer one had lost.
    const canvas::Font font = fitted_field_font(ctx, text, field_text_room(ctx, sum));
    ctx.canvas.itemconfigure(field->text_id, [&](canvas::ItemOptions& o) {
        o.text = text;
        o.font = font;
    });
}

// What the meander shows: its text through the formula display.
QString meander_shown_text(const ElementContext& ctx, const MeanderRecord& meander) {
    // Using the displayed form rather than the stored text means a sum adds up the figures the
    // user sees.
    return _get_formula_display_text(meander.dict_meander_text, ctx.texts.language(),
                                     [&](std::string_view key) { return ctx.texts.translate(key); });
}

// Created at the origin; the layout pass sets the real position later.
ItemId create_text(ElementContext& ctx, const QString& text, canvas::Anchor anchor, bool bold) {
    canvas::ItemOptions o;
    o.text = text;
    o.fill = QColor(COLOR_TEXT_1);
    o.font = field_font(ctx, bold);
    o.anchor = anchor;
    return ctx.canvas.create_text(0, 0, o, {});
}

// The text a field starts with when the record brings none.
QString initial_field_text(const ElementContext& ctx, std::string_view name) {
    // The prefix decides: both left fields start with the fixed unknown mark, the middle and right
    // ones with the translated placeholder.
    return name.starts_with("left_") ? QString(UNKNOWN_VALUE) : ctx.texts.translate(PLACEHOLDER_KEY);
}

// Items go to the top as they are made, so drawing them in their final order
// (background, each field's border and text, title, border) stacks them as
// the raises of a re-layout would, without a stacking pass per sum.
void draw_items(ElementContext& ctx, MeanderSumRecord& sum) {
    // All rectangles start with zero size, because the layout pass gives them their coordinates.
    // The item numbers are written into the record, which tagging and layout rely on.
    canvas::ItemCanvas& canvas = ctx.canvas;
    canvas::ItemOptions bg;
    bg.fill = QColor(_resolve_fill_color(ctx.settings, COLOR_MEANDER_BOXES));
    sum.dict_meander_sum_fill_id = canvas.create_rectangle(0, 0, 0, 0, bg, {});

    canvas::ItemOptions border;
    border.outline = QColor(FIELD_LINE_COLOR);
    border.width = 1;
    // Always the five fields in their order; the texts the record brings
    // (a copy's) are kept by name.
    std::vector<MeanderSumField> fields;
    // Built in a separate list because the texts brought along are still being read from the
    // record's old one. Fields the record brings under other names are dropped.
    for (const char* name : MEANDER_SUM_FIELD_NAMES) {
        MeanderSumField field;
        field.name = name;
        const MeanderSumField* brought = field_named(std::as_const(sum), name);
        field.text = brought ? brought->text : initial_field_text(ctx, name);
        field.border_id = canvas.create_rectangle(0, 0, 0, 0, border, {});
        field.text_id = create_text(ctx, field.text, canvas::Anchor::Center, false);
        fields.push_back(std::move(field));
    }
    // Replaces the old list only after the loop, so the pointers into it are no longer needed.
    sum.dict_meander_sum_field_items = std::move(fields);

    // Anchored at its top middle, which is why the layout gives it the centre of the sum's width.
    sum.dict_meander_sum_title_id = create_text(ctx, sum.dict_meander_sum_title, canvas::Anchor::N, true);

    canvas::ItemOptions frame;
    frame.outline = QColor(COLOR_MEANDER_LINES);
    frame.width = 1;
    sum.dict_meander_sum_frame_id = canvas.create_rectangle(0, 0, 0, 0, frame, {});
    sum.dict_meander_sum_border_ids = {sum.dict_meander_sum_frame_id};
}

// Each item gets the kind tag, the tag of this one sum and its role tags. The element tag is what
// leads from an item back to its record, so the record needs its number and item numbers before
// this runs.
void tag_items(canvas::ItemCanvas& canvas, const MeanderSumRecord& sum) {
    const std::string kind(kind_name(ElementKind::meander_sum));
    const std::string element = make_element_tag(ElementKind::meander_sum, sum.dict_meander_sum_id);
    const auto tag = [&](ItemId item, std::initializer_list<std::string> roles) {
        canvas.add_tag(item, kind);
        canvas.add_tag(item, element);
        for (const std::string& role_tag : roles) canvas.add_tag(item, role_tag);
    };
    tag(sum.dict_meander_sum_fill_id, {role::MEANDER_SUM_BG});
    tag(sum.dict_meander_sum_frame_id, {role::MEANDER_SUM_FRAME});
    tag(sum.dict_meander_sum_title_id, {role::MEANDER_SUM_TITLE});
    for (const MeanderSumField& field : sum.dict_meander_sum_field_items) {
        // A field's text and border share this name tag, while their role tags tell the two apart.
        const std::string name_tag = role::MEANDER_SUM_FIELD_NAME_PREFIX + field.name;
        tag(field.text_id, {role::MEANDER_SUM_FIELD, name_tag});
        tag(field.border_id, {role::MEANDER_SUM_FIELD_BORDER, name_tag});
    }
}

// Answers a pointer into the record, or null for a value outside the enumeration, which the caller
// checks.
std::vector<int>* target_list(MeanderSumRecord& sum, MeanderSumTarget target) {
    switch (target) {
        case MeanderSumTarget::auto_top:
            return &sum.dict_meander_sum_auto_top_meander_ids;
        case MeanderSumTarget::auto_bottom:
            return &sum.dict_meander_sum_auto_bottom_meander_ids;
    }
    return nullptr;
}

// Must pair each target with the same side as the list lookup above, or a total would land in the
// other side's value.
QString* target_value(MeanderSumRecord& sum, MeanderSumTarget target) {
    switch (target) {
        case MeanderSumTarget::auto_top:
            return &sum.dict_meander_sum_auto_top_value;
        case MeanderSumTarget::auto_bottom:
            return &sum.dict_meander_sum_auto_bottom_value;
    }
    return nullptr;
}

bool lists(const std::vector<int>& ids, int meander_id) {
    return std::find(ids.begin(), ids.end(), meander_id) != ids.end();
}

// The left fields have to be written before the second call, which reads them to derive the other
// three.
void refresh_values(ElementContext& ctx, int meander_sum_id) {
    _refresh_meander_sum_display_fields(ctx, meander_sum_id);
    _update_meander_sum_fields(ctx, meander_sum_id);
}

}  // namespace

int _create_meander_sum(ElementContext& ctx, double canvas_x, double canvas_y) {
    const double z = ctx.zoom_level;
    // Guards the divisions by the zoom below; 0 stands for "nothing created".
    if (z <= 0) return 0;
    const int id = ctx.registries.meander_sums.take_next_id();
    if (id == 0) {
        std::cout << "⚠️ Keine freie Mäandersummennummer mehr" << std::endl;
        return 0;
    }
    MeanderSumRecord sum;
    sum.dict_meander_sum_id = id;
    // Dividing by the zoom turns canvas into logical units before snapping, so the grid applies to
    // logical positions: canvas 300 at zoom 2 is snapped from 150.
    sum.dict_meander_sum_log_x = snap_to_grid(canvas_x / z);
    sum.dict_meander_sum_log_y = snap_to_grid(canvas_y / z);
    sum.dict_meander_sum_log_width = MEANDER_SUM_DEFAULT_WIDTH;
    sum.dict_meander_sum_log_height = MEANDER_SUM_DEFAULT_HEIGHT;
    sum.dict_meander_sum_title = ctx.texts.translate("language_meandersum_default_title");
    _register_meander_sum(ctx, std::move(sum));
    std::cout << "🧮 Mäandersumme erstellt: ID=" << id << std::endl;
    return id;
}

// Takes a filled-in record, new or copied, whose number must be positive and not in use; otherwise
// it draws nothing and answers 0. The record's own left texts show only until the final refresh,
// which derives them from its values and modes.
int _register_meander_sum(ElementContext& ctx, MeanderSumRecord record) {
    const int id = record.dict_meander_sum_id;
    if (id <= 0 || ctx.registries.meander_sums.find(id)) {
        std::cout << "⚠️ Mäandersummennummer ungültig oder vergeben: " << id << std::endl;
        return 0;
    }
    // Drawing comes first because tagging needs the item numbers it stores in the record.
    draw_items(ctx, record);
    tag_items(ctx.canvas, record);
    // The record has to be in the registry before the next two calls, since both look it up by
    // number. The moved-from local must not be read afterwards, hence the separate copy of the
    // number.
    ctx.registries.meander_sums.insert_or_assign(id, std::move(record));
    _update_meander_sum_canvas_geometry(ctx, id);
    refresh_values(ctx, id);
    return id;
}

// Recomputes every coordinate and font from the logical record, so repeated zooming adds up no
// rounding errors. It can be called at any time after registration.
void _update_meander_sum_canvas_geometry(ElementContext& ctx, int meander_sum_id) {
    const MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    const double s = ctx.zoom_level;
    const double x = sum->dict_meander_sum_log_x * s, y = sum->dict_meander_sum_log_y * s;
    const double w = sum->dict_meander_sum_log_width * s, h = sum->dict_meander_sum_log_height * s;
    const int T = zoomed_font_size(TEXT_FONT_SIZE, s);

    // Resolved again on each layout, so the background follows the current settings.
    const QString fill = _resolve_fill_color(ctx.settings, COLOR_MEANDER_BOXES);
    canvas.set_coords(sum->dict_meander_sum_fill_id, {x, y, x + w, y + h});
    canvas.itemconfigure(sum->dict_meander_sum_fill_id, [&](canvas::ItemOptions& o) { o.fill = QColor(fill); });
    canvas.set_coords(sum->dict_meander_sum_frame_id, {x, y, x + w, y + h});

    canvas.set_coords(sum->dict_meander_sum_title_id, {x + w / 2, y + TITLE_TOP * s});
    // A title wider than the sum is shrunk as a field's text is.
    const canvas::Font title_font = fitted_field_font(ctx, sum->dict_meander_sum_title,
                                                      w - 2 * FIELD_TEXT_SIDE_SPACE * s, true);
    canvas.itemconfigure(sum->dict_meander_sum_title_id, [&](canvas::ItemOptions& o) { o.font = title_font; });

    // T already includes the zoom and is not scaled again. At zoom 1 with y 100, T 10 and height
    // 87, the fields start at 127 and end at 187, and the middle line lies at 157.
    const double top = y + TITLE_TOP * s + T + TITLE_GAP * s;
    const double bottom = y + h;
    const double middle = (top + bottom) / 2;
    const double column = w / 3;
    for (const MeanderSumField& field : sum->dict_meander_sum_field_items) {
        const std::string_view name = field.name;
        // Left fields take the first third, "mid" the second, and any other name the last.
        const double left = name.starts_with("left_") ? x : name == "mid" ? x + column : x + 2 * column;
        // "mid" has neither suffix, so it runs from top to bottom, while the other fields take the
        // upper or lower half of their column.
        const double upper = name.ends_with("_bottom") ? middle : top;
        const double lower = name.ends_with("_top") ? middle : bottom;
        canvas.set_coords(field.border_id, {left, upper, left + column, lower});
        canvas.set_coords(field.text_id, {left + column / 2, (upper + lower) / 2});
        // Fitted anew because the room and the text size both depend on the zoom, and the text's
        // width does not follow it exactly.
        const canvas::Font font = fitted_field_font(ctx, field.text, field_text_room(ctx, *sum));
        canvas.itemconfigure(field.text_id, [&](canvas::ItemOptions& o) { o.font = font; });
    }
    // The order within the sum was set when its items were drawn; the
    // stacking pass keeps it, so no raise is needed here.
    _ensure_layering_order(canvas);
}

void _set_meander_sum_title(ElementContext& ctx, int meander_sum_id, const QString& title) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    sum->dict_meander_sum_title = title;
    ctx.canvas.itemconfigure(sum->dict_meander_sum_title_id, [&](canvas::ItemOptions& o) { o.text = title; });
    // The layout is what refits the title's font to the new text; the line above changes only the
    // text.
    _update_meander_sum_canvas_geometry(ctx, meander_sum_id);
}

// Updates the stored automatic text only. The canvas keeps showing the old figures until the
// caller runs the display refresh.
void _recalculate_meander_sum_auto_value(ElementContext& ctx, int meander_sum_id, MeanderSumTarget target) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    std::vector<int>* ids = target_list(*sum, target);
    QString* value = target_value(*sum, target);
    if (!ids || !value) return;
    double total = 0;
    // Tells "no number found" from a true total of 0: the first gives an empty text, the second a
    // formatted zero.
    bool any = false;
    // Listed meanders that no longer exist, or whose text yields no number, add nothing and do not
    // spoil the rest of the sum.
    for (const int meander_id : *ids) {
        const MeanderRecord* m = ctx.registries.meanders.find(meander_id);
        if (!m || m->dict_meander_text_id == 0) continue;  // a meander drawn without its text shows none
        if (const auto number = read_meander_sum_number(meander_shown_text(ctx, *m))) {
            total += *number;
            any = true;
        }
    }
    *value = any ? format_meander_sum_value(total) : QString();
}

// Copies the value chosen by each side's mode into its left field. The middle and right fields are
// not touched, so the field update has to follow.
void _refresh_meander_sum_display_fields(ElementContext& ctx, int meander_sum_id) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    const auto shown = [](const std::string& mode, const QString& automatic, const std::optional<QString>& manual) {
        // A manual side without a stored value shows an empty text.
        return mode == "auto" ? automatic : manual.value_or(QString());
    };
    const QString top = shown(sum->dict_meander_sum_display_top_mode, sum->dict_meander_sum_auto_top_value,
                              sum->dict_meander_sum_manual_top_value);
    const QString bottom = shown(sum->dict_meander_sum_display_bottom_mode, sum->dict_meander_sum_auto_bottom_value,
                                 sum->dict_meander_sum_manual_bottom_value);
    set_field_text(ctx, *sum, "left_top", top);
    set_field_text(ctx, *sum, "left_bottom", bottom);
}

// Works from the texts of the left fields, not from the record's values, so what is shown on the
// right always belongs to what is shown on the left. With 30 above and 10 below, the middle gets
// 40 and the right fields get shares of 75 and 25 percent.
void _update_meander_sum_fields(ElementContext& ctx, int meander_sum_id) {
    MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    const MeanderSumField* top_field = field_named(std::as_const(*sum), "left_top");
    const MeanderSumField* bottom_field = field_named(std::as_const(*sum), "left_bottom");
    if (!top_field || !bottom_field) return;
    const std::optional<double> top = read_meander_sum_number(top_field->text);
    const std::optional<double> bottom = read_meander_sum_number(bottom_field->text);
    // One readable number is not enough: without both, the middle and right fields fall back to
    // the placeholder.
    const bool both_numbers = top.has_value() && bottom.has_value();
    const double top_value = both_numbers ? top.value() : 0;
    const double bottom_value = both_numbers ? bottom.value() : 0;

    const double total = top_value + bottom_value;
    // A total of 0 or less has no shares and is not shown either; two huge
    // values can add up to infinity, which has none either.
    if (!both_numbers || !(total > 0) || !std::isfinite(total)) {
        const QString placeholder = ctx.texts.translate(PLACEHOLDER_KEY);
        for (const char* name : {"mid", "right_top", "right_bottom"}) set_field_text(ctx, *sum, name, placeholder);
        return;
    }
    set_field_text(ctx, *sum, "mid", format_meander_sum_total(total));
    // The shares come from the unrounded values, not from the formatted total, and the checks
    // above have ruled out dividing by zero.
    set_field_text(ctx, *sum, "right_top", format_meander_sum_share(top_value / total * 100));
    set_field_text(ctx, *sum, "right_bottom", format_meander_sum_share(bottom_value / total * 100));
}

// For a meander whose text has changed. Answers the numbers of the sums that list it, including
// those whose value came out the same, and an empty list when the meander does not exist.
std::vector<int> _refresh_meander_sum_auto_values_for_meander(ElementContext& ctx, int meander_id) {
    std::vector<int> changed;
    if (!ctx.registries.meanders.find(meander_id)) return changed;
    for (const int sum_id : ctx.registries.meander_sums.keys()) {
        // Not checked for null, since the number comes from the same registry's keys and the loop
        // removes no sum.
        const MeanderSumRecord* sum = ctx.registries.meander_sums.find(sum_id);
        // A meander may stand in both lists of one sum; both values are then recalculated before a
        // single refresh.
        const bool in_top = lists(sum->dict_meander_sum_auto_top_meander_ids, meander_id);
        const bool in_bottom = lists(sum->dict_meander_sum_auto_bottom_meander_ids, meander_id);
        if (in_top) _recalculate_meander_sum_auto_value(ctx, sum_id, MeanderSumTarget::auto_top);
        if (in_bottom) _recalculate_meander_sum_auto_value(ctx, sum_id, MeanderSumTarget::auto_bottom);
        if (!in_top && !in_bottom) continue;
        refresh_values(ctx, sum_id);
        changed.push_back(sum_id);
    }
    return changed;
}

// Takes the number out of both lists of every sum and answers which sums were affected. Sums that
// do not name the meander are neither recalculated nor redrawn.
std::vector<int> _remove_meander_from_all_meander_sum_references(ElementContext& ctx, int meander_id) {
    // The meander is usually gone from its registry already: only the lists
    // still name it.
    std::vector<int> changed;
    for (const int sum_id : ctx.registries.meander_sums.keys()) {
        MeanderSumRecord* sum = ctx.registries.meander_sums.find(sum_id);
        std::vector<int>& top = sum->dict_meander_sum_auto_top_meander_ids;
        std::vector<int>& bottom = sum->dict_meander_sum_auto_bottom_meander_ids;
        if (!lists(top, meander_id) && !lists(bottom, meander_id)) continue;
        // Removes every occurrence of the number, so a record that brought duplicates keeps none
        // of them.
        std::erase(top, meander_id);
        std::erase(bottom, meander_id);
        // Runs after the erasing, so the totals leave the meander out even if it is still
        // registered. Both sides are recalculated even when only one had listed it.
        _recalculate_meander_sum_auto_value(ctx, sum_id, MeanderSumTarget::auto_top);
        _recalculate_meander_sum_auto_value(ctx, sum_id, MeanderSumTarget::auto_bottom);
        refresh_values(ctx, sum_id);
        changed.push_back(sum_id);
    }
    return changed;
}

// Finds the sum through the item's element tag, so a hit on the background, title, frame or any
// field leads to the same number. Items tagged for other kinds of element answer none.
std::optional<int> meander_sum_of_item(const ElementContext& ctx, ItemId item) {
    static constexpr ElementKind kinds[] = {ElementKind::meander_sum};
    const auto tag = _get_element_tag_from_tags(ctx.canvas.gettags(item), kinds);
    if (!tag) return std::nullopt;
    const auto parts = _split_element_tag(*tag);
    const MeanderSumRecord* sum = ctx.registries.meander_sums.find(parts->id);
    // A tag alone is not enough: the sum it names must still be registered.
    if (!sum) return std::nullopt;
    const auto& frame_tags = ctx.canvas.gettags(sum->dict_meander_sum_frame_id);
    // The registered sum's frame must carry the very same tag, which confirms that the record and
    // the items on the canvas belong together.
    if (std::find(frame_tags.begin(), frame_tags.end(), *tag) == frame_tags.end()) return std::nullopt;
    return parts->id;
}

}  // namespace zv
