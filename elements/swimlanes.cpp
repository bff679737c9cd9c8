/*
 * Draws lanes whose top line belongs to the world while the label follows the view. The full
 * geometry update lays out the top line, places the label and renders the name image; a shared
 * helper places rectangle, image and handle, and horizontal scrolling runs that helper alone.
 * Registration draws the items, stores the record and then calls the full update, which finds the
 * lane by number, so storing has to come first.
 */
#include "elements/swimlanes.h"

#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "canvas/world.h"
#include "core/role_tags.h"
#include "elements/boxes.h"
#include "elements/vertical_text_image.h"

#include <iostream>
#include <string>

namespace zv {

namespace {

// Top lines keep this margin from both ends of the world, label rectangles
// this distance from the visible left edge.
constexpr double MARGIN = 20;

// In canvas units, with y1 the top edge and y2 the bottom edge.
struct LabelRect {
    double x1, y1, x2, y2;
    double centre_x() const { return (x1 + x2) / 2; }
    double centre_y() const { return (y1 + y2) / 2; }
};

// The left edge comes from the view, not from the lane's stored x. At zoom 2 with the view
// starting at 300, a lane at y 100, 50 wide and 200 high gives x from 340 to 440 and y from 200 to
// 600. Without a view callback the label starts where the top line does.
LabelRect label_rect(const ElementContext& ctx, const SwimlaneRecord& lane) {
    const double s = ctx.zoom_level;
    const double view_left = ctx.visible_left_edge ? ctx.visible_left_edge() : 0.0;
    const double x1 = view_left + MARGIN * s;
    const double y1 = lane.dict_swimlane_log_y * s;
    const double y2 = (lane.dict_swimlane_log_y + lane.dict_swimlane_log_height) * s;
    return {x1, y1, x1 + lane.dict_swimlane_log_width * s, y2};
}

// A square centred on the middle of the bottom edge, half of it above and half below; it scales
// with the zoom like the rectangle.
std::vector<double> handle_coords(const ElementContext& ctx, const LabelRect& r) {
    const double half = HANDLE_SIZE * ctx.zoom_level;
    return {r.centre_x() - half, r.y2 - half, r.centre_x() + half, r.y2 + half};
}

// Puts label rectangle, image and handle at the visible left edge.
void place_label(ElementContext& ctx, const SwimlaneRecord& lane) {
    // All three items are derived from one rectangle, so they stay aligned whichever caller moves
    // them.
    const LabelRect r = label_rect(ctx, lane);
    ctx.canvas.set_coords(lane.dict_swimlane_rect_id, {r.x1, r.y1, r.x2, r.y2});
    ctx.canvas.set_coords(lane.dict_swimlane_textimage_id, {r.centre_x(), r.centre_y()});
    ctx.canvas.set_coords(lane.dict_swimlane_handle_id, handle_coords(ctx, r));
}

}  // namespace

int _register_swimlane(ElementContext& ctx, SwimlaneRecord record) {
    const int id = record.dict_swimlane_id;
    // Refused before anything is drawn, so no items are left on the canvas without a record.
    if (id <= 0) return 0;
    canvas::ItemCanvas& canvas = ctx.canvas;
    const std::string kind(kind_name(ElementKind::swimlane));
    const std::string tag = make_element_tag(ElementKind::swimlane, id);

    // Drawn anywhere; the geometry update places them and renders the image.
    // Lane colours stay the same in every colour mode.
    canvas::ItemOptions rect;
    rect.fill = QColor(COLOR_SWIMLANE_BOX);
    rect.outline = QColor(COLOR_SWIMLANE_BOXLINE);
    rect.width = 2;
    // The item fields are overwritten with the new ids, so a record copied from another lane does
    // not keep pointing at that lane's items.
    record.dict_swimlane_rect_id = canvas.create_rectangle(0, 0, 0, 0, rect, {kind, tag, role::SWIMLANE_RECT});

    canvas::ItemOptions line;
    line.fill = QColor(COLOR_SWIMLANE_LINE);
    line.width = 6;
    record.dict_swimlane_topline_id = canvas.create_line({0, 0, 0, 0}, line, {kind, tag, role::SWIMLANE_TOPLINE});

    canvas::ItemOptions image;
    // The label helper passes the rectangle's centre as the image position, which relies on this
    // anchor.
    image.anchor = canvas::Anchor::Center;
    record.dict_swimlane_textimage_id = canvas.create_image(0, 0, image, {kind, tag, role::SWIMLANE_TEXTIMAGE});

    canvas::ItemOptions handle;
    handle.fill = QColor(COLOR_SWIMLANE_HANDLE);
    handle.outline = QColor(COLOR_SWIMLANE_HANDLELINE);
    handle.width = 2;
    record.dict_swimlane_handle_id =
        canvas.create_rectangle(0, 0, 0, 0, handle, {kind, tag, role::SWIMLANE_HANDLE});

    ctx.registries.swimlanes.insert_or_assign(id, std::move(record));
    // The layering order raises top line, rectangle, image and handle in turn.
    _update_swimlane_canvas_geometry(ctx, id);
    return id;
}

int _create_swimlane(ElementContext& ctx, double /*canvas_x*/, double canvas_y) {
    const double s = ctx.zoom_level;
    // Checked before the division below and before a number is used up.
    if (s <= 0) return 0;
    SwimlaneRecord record;
    record.dict_swimlane_id = ctx.registries.swimlanes.take_next_id();
    if (record.dict_swimlane_id == 0) {
        std::cout << "⚠️ Keine freie Swimlane-Nummer mehr" << std::endl;
        return 0;
    }
    // A fixed value whatever x was passed; the layout here does not read it.
    record.dict_swimlane_log_x = GRID_SIZE;
    record.dict_swimlane_log_y = snap_to_grid(canvas_y / s);
    record.dict_swimlane_log_width = SWIMLANE_DEFAULT_WIDTH;
    record.dict_swimlane_log_height = SWIMLANE_DEFAULT_HEIGHT;
    record.dict_swimlane_text = ctx.texts.translate("language_swimlane_default_text");
    const int id = _register_swimlane(ctx, std::move(record));
    const SwimlaneRecord& stored = *ctx.registries.swimlanes.find(id);
    std::cout << "🏊 Swimlane erstellt: ID=" << id << ", Rechteck=" << stored.dict_swimlane_rect_id
              << ", Oberkante=" << stored.dict_swimlane_log_y << std::endl;
    return id;
}

void _update_swimlane_canvas_geometry(ElementContext& ctx, int swimlane_id) {
    SwimlaneRecord* lane = ctx.registries.swimlanes.find(swimlane_id);
    if (!lane) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    const double s = ctx.zoom_level;
    const double y1 = lane->dict_swimlane_log_y * s;
    // The line ends one margin short of the world's right edge: a world 1000 wide at zoom 2 gives
    // a line from 40 to 1960. A change of world width therefore needs this full update.
    const double world_width = ctx.world.canvas_width_log;
    canvas.set_coords(lane->dict_swimlane_topline_id,
                      {MARGIN * s, y1, MARGIN * s + (world_width - 2 * MARGIN) * s, y1});
    place_label(ctx, *lane);

    const SwimlaneNameBox name = _swimlane_name_box(*lane, s);
    // The image is kept in the record as well as in the canvas item, which is why the lane is
    // looked up as mutable here.
    lane->dict_swimlane_tkimage = _create_vertical_textimage(lane->dict_swimlane_text, name.font_size,
                                                             QColor(COLOR_TEXT_1), name.max_image_height,
                                                             name.max_image_width);
    canvas.itemconfigure(lane->dict_swimlane_textimage_id,
                         [&](canvas::ItemOptions& o) { o.image = lane->dict_swimlane_tkimage; });
    _ensure_layering_order(canvas);
}

// Width and height swap because the text is turned: a lane 60 wide and 300 high at zoom 1.5 allows
// an image 90 high and 450 wide. The font is one and a half times the text size, cut to whole
// pixels, so 15 gives 22.
SwimlaneNameBox _swimlane_name_box(const SwimlaneRecord& lane, double zoom_level) {
    return {static_cast<int>(1.5 * zoomed_font_size(TEXT_FONT_SIZE, zoom_level)),
            static_cast<int>(lane.dict_swimlane_log_width * zoom_level),
            static_cast<int>(lane.dict_swimlane_log_height * zoom_level)};
}

// Enough only while zoom, text and lane size are unchanged, since the rendered images depend on
// those and not on the scroll position. Otherwise the full update is needed.
void _pin_swimlane_labels_to_view(ElementContext& ctx) {
    for (const auto& [id, lane] : ctx.registries.swimlanes) place_label(ctx, lane);
}

}  // namespace zv
