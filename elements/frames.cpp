#include "elements/frames.h"

#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "canvas/world.h"
#include "core/role_tags.h"
#include "elements/box_types.h"
#include "elements/boxes.h"

#include <array>
#include <iostream>
#include <string>

namespace zv {

namespace {

// The label box starts this far right of the frame's left edge.
constexpr double LABEL_INSET = 20;

// The corner roles in the order of `dict_frame_handle_ids`.
constexpr std::array<const char*, 4> HANDLE_CORNERS = {"tl", "tr", "bl", "br"};

canvas::Font label_font(const ElementContext& ctx) {
    return {ctx.font_family, zoomed_font_size(TEXT_FONT_SIZE, ctx.zoom_level)};
}

std::vector<double> square_around(double cx, double cy, double r) { return {cx - r, cy - r, cx + r, cy + r}; }

canvas::ItemOptions boxed_options(const ElementContext& ctx) {
    canvas::ItemOptions o;
    o.outline = QColor(COLOR_FRAME_LINES);
    o.width = 2;
    o.fill = QColor(_resolve_fill_color(ctx.settings, COLOR_FRAME_BOXES));
    return o;
}

}  // namespace

int _register_frame(ElementContext& ctx, FrameRecord record) {
    const int id = record.dict_frame_id;
    if (id <= 0) return 0;
    canvas::ItemCanvas& canvas = ctx.canvas;
    const std::string kind(kind_name(ElementKind::frame));
    const std::string tag = make_element_tag(ElementKind::frame, id);

    // Drawn anywhere; the geometry update below places everything.
    canvas::ItemOptions rect;
    rect.outline = QColor(COLOR_FRAME_LINES);
    rect.width = 2;
    record.dict_frame_rect_id = canvas.create_rectangle(0, 0, 0, 0, rect, {kind, tag, role::FRAME_SQUARE});
    record.dict_frame_textbox_id =
        canvas.create_rectangle(0, 0, 0, 0, boxed_options(ctx), {kind, tag, role::FRAME_BOX});

    canvas::ItemOptions text;
    text.text = record.dict_frame_text;
    text.font = label_font(ctx);
    text.fill = QColor(COLOR_TEXT_1);
    text.anchor = canvas::Anchor::W;
    record.dict_frame_text_id = canvas.create_text(0, 0, text, {kind, tag, role::FRAME_TEXT});

    for (std::size_t i = 0; i < HANDLE_CORNERS.size(); ++i)
        record.dict_frame_handle_ids[i] =
            canvas.create_rectangle(0, 0, 0, 0, boxed_options(ctx),
                                    {kind, tag, role::FRAME_HANDLE,
                                     std::string(role::FRAME_HANDLE_ROLE_PREFIX) + HANDLE_CORNERS[i]});

    ctx.registries.frames.insert_or_assign(id, std::move(record));
    _update_frame_canvas_geometry(ctx, id);
    return id;
}

int _create_frame(ElementContext& ctx, double canvas_x, double canvas_y) {
    const double s = ctx.zoom_level;
    if (s <= 0) return 0;
    FrameRecord record;
    record.dict_frame_id = ctx.registries.frames.take_next_id();
    if (record.dict_frame_id == 0) {
        std::cout << "⚠️ Keine freie Rahmennummer mehr" << std::endl;
        return 0;
    }
    record.dict_frame_log_x = snap_to_grid(canvas_x / s);
    record.dict_frame_log_y = snap_to_grid(canvas_y / s);
    record.dict_frame_log_width = FRAME_DEFAULT_WIDTH;
    record.dict_frame_log_height = FRAME_DEFAULT_HEIGHT;
    record.dict_frame_text = ctx.texts.translate("language_frame_default_text");
    // The first layout is already the regular one, which a fresh frame would
    // reach at its first re-layout anyway.
    const int id = _register_frame(ctx, std::move(record));
    const FrameRecord& stored = *ctx.registries.frames.find(id);
    std::cout << "🔲 Rahmen erstellt: ID=" << id << ", Rechteck=" << stored.dict_frame_rect_id
              << ", Position=(" << stored.dict_frame_log_x << ", " << stored.dict_frame_log_y << ")" << std::endl;
    return id;
}

void _update_frame_canvas_geometry(ElementContext& ctx, int frame_id) {
    const FrameRecord* f = ctx.registries.frames.find(frame_id);
    if (!f) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    const double s = ctx.zoom_level;
    const double x = f->dict_frame_log_x * s;
    const double y = f->dict_frame_log_y * s;
    const double w = f->dict_frame_log_width * s;
    const double h = f->dict_frame_log_height * s;

    canvas.set_coords(f->dict_frame_rect_id, {x, y, x + w, y + h});
    // The label box sits across the lower edge, as wide as a default box and
    // as high as a line of text with some air.
    const double half_box = (TEXT_FONT_SIZE + 12) / 2.0 * s;
    canvas.set_coords(f->dict_frame_textbox_id, {x + LABEL_INSET * s, y + h - half_box,
                                                 x + (LABEL_INSET + BOX_DEFAULT_WIDTH) * s, y + h + half_box});
    // Left middle of the text one unit above the lower edge, inside the label box.
    canvas.set_coords(f->dict_frame_text_id, {x + (LABEL_INSET + 10) * s, y + h - 5 * s + 4 * s});
    canvas.itemconfigure(f->dict_frame_text_id, [&](canvas::ItemOptions& o) { o.font = label_font(ctx); });

    const double r = HANDLE_SIZE * s;
    const std::array<QPointF, 4> corners = {{{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}};
    for (std::size_t i = 0; i < corners.size(); ++i)
        canvas.set_coords(f->dict_frame_handle_ids[i], square_around(corners[i].x(), corners[i].y(), r));
    // Fills follow the colour mode in force, as every element's do after a re-layout.
    const QColor fill(_resolve_fill_color(ctx.settings, COLOR_FRAME_BOXES));
    canvas.itemconfigure(f->dict_frame_textbox_id, [&](canvas::ItemOptions& o) { o.fill = fill; });
    for (const ItemId handle : f->dict_frame_handle_ids)
        canvas.itemconfigure(handle, [&](canvas::ItemOptions& o) { o.fill = fill; });
    // The layering order puts the handles above the frame's other items.
    _ensure_layering_order(canvas);
}

}  // namespace zv
