/*
 * Turns a meander record into eight canvas items and keeps them in step with it. Creation fills a
 * record and hands it to registration, which draws the items at placeholder coordinates, tags
 * them, stores the record and then calls the geometry update, where the real positions are
 * computed. Records hold logical coordinates and the zoom level turns them into canvas
 * coordinates, so the update has to run again after a change of zoom, feet, type or text. The
 * element tag leads back from an item to its record. The alignment guides stand apart: their items
 * are kept only in the caller's list.
 */
#include "elements/meanders.h"

#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "canvas/world.h"
#include "core/role_tags.h"
#include "elements/box_types.h"
#include "elements/boxes.h"
#include "textfields/formulas.h"

#include <algorithm>
#include <iostream>

namespace zv {

namespace {

// Stroke height above (below) the feet and corner radius, logical.
constexpr double STROKE_DISTANCE = MEANDER_DEFAULT_HEIGHT;
constexpr double CORNER_RADIUS = 10;
// Not multiplied by the zoom here, unlike the lengths above and below.
constexpr double LINE_WIDTH = 2;
// The text stands this far above the stroke.
constexpr double TEXT_DISTANCE = 10 + 5;

bool is_meander_type(std::string_view type) { return type == MEANDER_UP || type == MEANDER_DOWN; }

// The record keeps the text as entered; what is shown is derived from it in the current language,
// so drawing and re-laying both go through here.
QString meander_display_text(const ElementContext& ctx, const QString& text) {
    return _get_formula_display_text(text, ctx.texts.language(),
                                     [&](std::string_view key) { return ctx.texts.translate(key); });
}

// Lines take their colour from the fill and arcs from the outline, hence two sets of options.
canvas::ItemOptions line_options() {
    canvas::ItemOptions o;
    o.fill = QColor(COLOR_MEANDER_LINES);
    o.width = LINE_WIDTH;
    return o;
}

canvas::ItemOptions arc_options() {
    canvas::ItemOptions o;
    o.outline = QColor(COLOR_MEANDER_LINES);
    o.width = LINE_WIDTH;
    return o;
}

canvas::ItemOptions handle_options(const ElementContext& ctx) {
    canvas::ItemOptions o;
    o.outline = QColor(COLOR_MEANDER_LINES);
    o.width = LINE_WIDTH;
    o.fill = QColor(_resolve_fill_color(ctx.settings, COLOR_MEANDER_BOXES));
    return o;
}

// Writes the new item ids into the record, so it has to run before the record is stored. The
// coordinates are placeholders until the geometry update has run.
void draw_items(ElementContext& ctx, MeanderRecord& m) {
    canvas::ItemCanvas& canvas = ctx.canvas;
    m.dict_meander_horizontal_line_id = canvas.create_line({0, 0, 1, 0}, line_options(), {});
    m.dict_meander_vertical_line_left_id = canvas.create_line({0, 0, 0, 1}, line_options(), {});
    m.dict_meander_vertical_line_right_id = canvas.create_line({0, 0, 0, 1}, line_options(), {});
    m.dict_meander_arc_left_id = canvas.create_arc(0, 0, 0, 0, arc_options(), {});
    m.dict_meander_arc_right_id = canvas.create_arc(0, 0, 0, 0, arc_options(), {});

    canvas::ItemOptions text;
    text.text = meander_display_text(ctx, m.dict_meander_text);
    text.fill = QColor(COLOR_TEXT_1);
    text.font = {ctx.font_family, zoomed_font_size(TEXT_FONT_SIZE, ctx.zoom_level)};
    text.anchor = canvas::Anchor::Center;
    m.dict_meander_text_id = canvas.create_text(0, 0, text, {});

    // Drawn last, the handles lie above the rest of the meander without a
    // raise, which would force a stacking pass for every meander loaded.
    m.dict_meander_handle_start_id = canvas.create_rectangle(0, 0, 0, 0, handle_options(ctx), {});
    m.dict_meander_handle_end_id = canvas.create_rectangle(0, 0, 0, 0, handle_options(ctx), {});
}

// Gives each item three tags: the kind, the element tag with the number, and its role within the
// meander.
void tag_items(canvas::ItemCanvas& canvas, const MeanderRecord& m) {
    const std::string kind(kind_name(ElementKind::meander));
    const std::string element = make_element_tag(ElementKind::meander, m.dict_meander_id);
    const auto tag = [&](ItemId item, const char* role_tag) {
        for (const std::string& t : {kind, element, std::string(role_tag)}) canvas.add_tag(item, t);
    };
    tag(m.dict_meander_horizontal_line_id, role::MEANDER_HORIZONTAL_LINE);
    tag(m.dict_meander_vertical_line_left_id, role::MEANDER_VERTICAL_LINE_LEFT);
    tag(m.dict_meander_vertical_line_right_id, role::MEANDER_VERTICAL_LINE_RIGHT);
    tag(m.dict_meander_arc_left_id, role::MEANDER_ARC_LEFT);
    tag(m.dict_meander_arc_right_id, role::MEANDER_ARC_RIGHT);
    tag(m.dict_meander_handle_start_id, role::MEANDER_HANDLE_START);
    tag(m.dict_meander_handle_end_id, role::MEANDER_HANDLE_END);
    tag(m.dict_meander_text_id, role::MEANDER_TEXT);
}

std::vector<double> square(double cx, double cy, double half) { return {cx - half, cy - half, cx + half, cy + half}; }

// Angles are in degrees, counterclockwise from three o'clock; a negative extent sweeps clockwise.
void set_arc(canvas::ItemCanvas& canvas, ItemId arc, std::vector<double> box, double start, double extent) {
    canvas.set_coords(arc, std::move(box));
    canvas.itemconfigure(arc, [&](canvas::ItemOptions& o) {
        o.start = start;
        o.extent = extent;
    });
}

}  // namespace

int _create_meander(ElementContext& ctx, std::string_view meander_type, double canvas_x1, double canvas_y1) {
    const double z = ctx.zoom_level;
    // Checked first because the canvas point is divided by the zoom below.
    if (z <= 0) return 0;
    if (!is_meander_type(meander_type)) {
        std::cout << "⚠️ Unbekannter Mäandertyp: " << meander_type << std::endl;
        return 0;
    }
    // Taken only after the type check, so a refused type uses up no number.
    const int id = ctx.registries.meanders.take_next_id();
    if (id == 0) {
        std::cout << "⚠️ Keine freie Mäandernummer mehr" << std::endl;
        return 0;
    }
    MeanderRecord m;
    m.dict_meander_id = id;
    m.dict_meander_type = std::string(meander_type);
    const double log_x1 = canvas_x1 / z;
    const double log_y1 = canvas_y1 / z;
    m.dict_meander_log_x1 = snap_to_grid(log_x1);
    m.dict_meander_log_y1 = snap_to_grid(log_y1);
    // The end foot is snapped from the raw point plus the width, not from the snapped start, so
    // the feet are rounded independently. Both heights come from the same value, which leaves a
    // new meander level.
    m.dict_meander_log_x2 = snap_to_grid(log_x1 + MEANDER_DEFAULT_WIDTH);
    m.dict_meander_log_y2 = snap_to_grid(log_y1);
    m.dict_meander_text = ctx.texts.translate("language_meander_default_text");
    _register_meander(ctx, std::move(m));
    std::cout << "〰️ Mäander erstellt: ID=" << id << ", Typ=" << meander_type << std::endl;
    return id;
}

int _register_meander(ElementContext& ctx, MeanderRecord record) {
    const int id = record.dict_meander_id;
    // Refused before anything is drawn, so a rejected record leaves no items on the canvas.
    if (id <= 0 || ctx.registries.meanders.find(id)) {
        std::cout << "⚠️ Mäandernummer ungültig oder vergeben: " << id << std::endl;
        return 0;
    }
    draw_items(ctx, record);
    tag_items(ctx.canvas, record);
    // Stored before the layout, which looks the record up by its number. The record is moved from
    // here, so only the local id is used afterwards.
    ctx.registries.meanders.insert_or_assign(id, std::move(record));
    _update_meander_canvas_geometry(ctx, id);
    return id;
}

void _update_meander_canvas_geometry(ElementContext& ctx, int meander_id) {
    const MeanderRecord* m = ctx.registries.meanders.find(meander_id);
    if (!m) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    const double s = ctx.zoom_level;
    const double x1 = m->dict_meander_log_x1 * s, y1 = m->dict_meander_log_y1 * s;
    const double x2 = m->dict_meander_log_x2 * s, y2 = m->dict_meander_log_y2 * s;
    const double r = CORNER_RADIUS * s;
    const bool down = m->dict_meander_type == MEANDER_DOWN;
    // Canvas y grows downwards. The stroke is measured from the outermost foot in its direction:
    // for an upward meander with feet at 300 and 340 it counts from 300, and the leg from 340 is
    // 40 longer.
    const double yh = down ? std::max(y1, y2) + STROKE_DISTANCE * s : std::min(y1, y2) - STROKE_DISTANCE * s;
    // The legs stop one radius before the stroke, where the corner arcs begin.
    const double leg_end = down ? yh - r : yh + r;

    // Used as half the side, so a handle is twice HANDLE_SIZE wide and centred on its foot.
    const double half = HANDLE_SIZE * s;
    const QString handle_fill = _resolve_fill_color(ctx.settings, COLOR_MEANDER_BOXES);
    for (const auto& [handle, x, y] : {std::tuple{m->dict_meander_handle_start_id, x1, y1},
                                       std::tuple{m->dict_meander_handle_end_id, x2, y2}}) {
        canvas.set_coords(handle, square(x, y, half));
        // Resolved again on each layout, so changed settings reach existing handles.
        canvas.itemconfigure(handle, [&](canvas::ItemOptions& o) { o.fill = QColor(handle_fill); });
    }

    canvas.set_coords(m->dict_meander_vertical_line_left_id, {x1, y1, x1, leg_end});
    canvas.set_coords(m->dict_meander_vertical_line_right_id, {x2, y2, x2, leg_end});
    // Shortened by a radius at both ends, with the start foot taken as the left one: feet at 100
    // and 300 with radius 10 give a stroke from 110 to 290.
    canvas.set_coords(m->dict_meander_horizontal_line_id, {x1 + r, yh, x2 - r, yh});
    // Each arc is a quarter of a circle whose box is two radii wide. Upward, with x1 = 100, yh =
    // 50 and r = 10, the left box is 100, 50 to 120, 70; the arc runs from its top (110, 50),
    // where the stroke starts, to its left (100, 60), where the leg ends.
    if (down) {
        set_arc(canvas, m->dict_meander_arc_left_id, {x1, yh - 2 * r, x1 + 2 * r, yh}, 270, -90);
        set_arc(canvas, m->dict_meander_arc_right_id, {x2 - 2 * r, yh - 2 * r, x2, yh}, 270, 90);
    } else {
        set_arc(canvas, m->dict_meander_arc_left_id, {x1, yh, x1 + 2 * r, yh + 2 * r}, 90, 90);
        set_arc(canvas, m->dict_meander_arc_right_id, {x2 - 2 * r, yh, x2, yh + 2 * r}, 90, -90);
    }

    // Subtracted for both directions, so a downward meander has its text on the same side of the
    // stroke as its feet.
    canvas.set_coords(m->dict_meander_text_id, {(x1 + x2) / 2, yh - TEXT_DISTANCE * s});
    const QString text = meander_display_text(ctx, m->dict_meander_text);
    canvas.itemconfigure(m->dict_meander_text_id, [&](canvas::ItemOptions& o) {
        o.text = text;
        // Colour and weight stay: the sum popup's highlight owns them.
        o.font.family = ctx.font_family;
        o.font.size_pt = zoomed_font_size(TEXT_FONT_SIZE, s);
    });
    _ensure_layering_order(canvas);
}

void _hide_meander_alignment_guides(ElementContext& ctx, std::vector<ItemId>& guides) {
    for (const ItemId guide : guides) ctx.canvas.delete_item(guide);
    // Emptied so that the next call does not delete the same ids again.
    guides.clear();
}

void _show_meander_alignment_guides(ElementContext& ctx, std::vector<ItemId>& guides) {
    _hide_meander_alignment_guides(ctx, guides);
    const double s = ctx.zoom_level;
    // Guides end one grid step above the lower edge of the world.
    const double bottom = (ctx.world.canvas_height_log - GRID_SIZE) * s;
    if (bottom <= 0) return;

    std::vector<QPointF> starts;
    const auto add = [&](double x, double y) {
        const QPointF p(x * s, y * s);
        // Shared corners get one guide: a box at x 100 with width 200 and another at x 300 with
        // the same bottom both yield the point at 300.
        if (std::find(starts.begin(), starts.end(), p) == starts.end()) starts.push_back(p);
    };
    for (const auto& [id, box] : ctx.registries.boxes) {
        const double y = box.dict_box_log_y + box.dict_box_log_height;
        add(box.dict_box_log_x, y);
        add(box.dict_box_log_x + box.dict_box_log_width, y);
    }
    for (const auto& [id, rhomb] : ctx.registries.rhombs) {
        // The rhomb's position is its centre and its size reaches from there to a side corner.
        add(rhomb.dict_rhomb_log_x - rhomb.dict_rhomb_log_size, rhomb.dict_rhomb_log_y);
        add(rhomb.dict_rhomb_log_x + rhomb.dict_rhomb_log_size, rhomb.dict_rhomb_log_y);
    }

    canvas::ItemOptions o;
    o.fill = QColor(COLOR_VERTICAL_LINES);
    o.width = 1;
    o.dash = {1, 3};
    for (const QPointF& p : starts) {
        // From such a point the line would have no length or run upwards.
        if (p.y() >= bottom) continue;
        const ItemId guide =
            ctx.canvas.create_line({p.x(), p.y(), p.x(), bottom}, o, {role::MEANDER_ALIGNMENT_GUIDE});
        if (guide != 0) guides.push_back(guide);
    }
    if (!guides.empty()) ctx.canvas.tag_raise(role::MEANDER_ALIGNMENT_GUIDE);
}

std::optional<int> meander_of_item(const ElementContext& ctx, ItemId item) {
    static constexpr ElementKind kinds[] = {ElementKind::meander};
    const auto tag = _get_element_tag_from_tags(ctx.canvas.gettags(item), kinds);
    if (!tag) return std::nullopt;
    const auto parts = _split_element_tag(*tag);
    const MeanderRecord* m = ctx.registries.meanders.find(parts->id);
    if (!m) return std::nullopt;
    // The tag alone does not decide: its number must be registered and that record's stroke must
    // carry the same tag, otherwise there is no result.
    const auto& line_tags = ctx.canvas.gettags(m->dict_meander_horizontal_line_id);
    if (std::find(line_tags.begin(), line_tags.end(), *tag) == line_tags.end()) return std::nullopt;
    return parts->id;
}

}  // namespace zv
