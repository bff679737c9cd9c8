/*
 * Keeps the canvas items of diamond stocks in step with their records. Creation fills a record in
 * logical units and hands it to registration, which draws the items at the origin, tags them,
 * links the corner ports, stores the record and then runs the geometry update. That update places
 * everything from the stored record and the current zoom, so it can be repeated whenever either
 * changes. Sizes and positions in the record stay free of the zoom; they are multiplied by it only
 * on the way to the canvas.
 */
#include "elements/rhombs.h"

#include "canvas/layering.h"
#include "canvas/world.h"
#include "core/role_tags.h"
#include "elements/box_types.h"
#include "elements/boxes.h"
#include "elements/fixation_points.h"
#include "elements/symbols.h"

#include <iostream>

namespace zv {

namespace {

// Measured from centre to corner, so a new rhomb spans four grid steps each way and, with its
// centre snapped, has its corners on grid positions too.
constexpr double RHOMB_HALF_DIAGONAL = 2 * GRID_SIZE;

// The size depends on the zoom, so the font set at creation goes stale on a zoom change; the
// geometry update therefore sets it again.
canvas::Font label_font(const ElementContext& ctx) {
    return {ctx.font_family, zoomed_font_size(TEXT_FONT_SIZE, ctx.zoom_level), /*bold=*/false};
}

// Created without tags or a real position: registration adds the tags and the geometry update
// moves it. The centre anchor makes the coordinates given there the middle of the text.
ItemId create_label(ElementContext& ctx, const QString& text) {
    canvas::ItemOptions o;
    o.text = text;
    o.font = label_font(ctx);
    o.fill = QColor(COLOR_TEXT_2);
    o.anchor = canvas::Anchor::Center;
    return ctx.canvas.create_text(0, 0, o, {});
}

// Tags are added after creation because the diamond's own role tag contains its item id, which is
// known only once the item exists.
void tag(canvas::ItemCanvas& canvas, ItemId item, const std::string& element_tag,
         std::initializer_list<std::string> roles) {
    canvas.add_tag(item, std::string(kind_name(ElementKind::rhomb)));
    canvas.add_tag(item, element_tag);
    for (const std::string& role : roles) canvas.add_tag(item, role);
}

}  // namespace

// An unknown type still gets a usable fill and symbol key, so a record with such a type can be
// drawn.
RhombTypeInfo rhomb_type_info(std::string_view rhomb_type) {
    if (rhomb_type == "rhomb_material") return {COLOR_RHOMB_MATRIAL, "unklar_blau"};
    if (rhomb_type == "rhomb_information") return {COLOR_RHOMB_INFORMATION, "unklar_gelb"};
    return {"#E6E6E6", "unklar_blau"};
}

QString rhomb_fill_color(const DisplaySettings& settings, std::string_view rhomb_type) {
    return _resolve_fill_color(settings, rhomb_type_info(rhomb_type).fill);
}

int _create_rhomb(ElementContext& ctx, std::string_view rhomb_type, double canvas_x, double canvas_y) {
    const double z = ctx.zoom_level;
    // Checked before a number is taken, since the position is divided by the zoom below.
    if (z <= 0) return 0;
    RhombRecord r;
    r.dict_rhomb_id = ctx.registries.take_next_id(ElementKind::rhomb);
    if (r.dict_rhomb_id == 0) {
        std::cout << "⚠️ Keine freie Rhombusnummer mehr" << std::endl;
        return 0;
    }
    r.dict_rhomb_type = std::string(rhomb_type);
    // Canvas to logical first, then snapped: at zoom 2 a canvas x of 300 becomes 150, and that is
    // rounded to the grid. Snapping before the division would make the grid depend on the zoom.
    r.dict_rhomb_log_x = snap_to_grid(canvas_x / z);
    r.dict_rhomb_log_y = snap_to_grid(canvas_y / z);
    r.dict_rhomb_log_size = RHOMB_HALF_DIAGONAL;
    r.dict_rhomb_symbol_key = std::string(rhomb_type_info(rhomb_type).default_symbol_key);
    r.dict_rhomb_label_text = ctx.texts.translate("language_rhomb_default_label");
    const int id = _register_rhomb(ctx, std::move(r));
    // The local record has been moved from, so the message reads the stored one.
    const RhombRecord& stored = *ctx.registries.rhombs.find(id);
    std::cout << "🔷 Rhombus erstellt: ID=" << id << ", Typ=" << stored.dict_rhomb_type << ", Mitte=("
              << stored.dict_rhomb_log_x << ", " << stored.dict_rhomb_log_y << ")" << std::endl;
    return id;
}

int _register_rhomb(ElementContext& ctx, RhombRecord r) {
    canvas::ItemCanvas& canvas = ctx.canvas;
    const int id = r.dict_rhomb_id;
    const std::string element = make_element_tag(ElementKind::rhomb, id);

    canvas::ItemOptions diamond;
    diamond.fill = QColor(rhomb_fill_color(ctx.settings, r.dict_rhomb_type));
    diamond.outline = QColor(COLOR_BOX_FRAME);
    diamond.width = 1;
    r.dict_rhomb_poly_id = canvas.create_polygon({0, 0, 0, 0, 0, 0, 0, 0}, diamond, {});
    r.dict_rhomb_symbol_id = canvas.create_image(0, 0, {}, {});
    r.dict_rhomb_label_text_id = create_label(ctx, r.dict_rhomb_label_text);
    r.dict_rhomb_id_label_text_id = create_label(ctx, QStringLiteral("ID = %1").arg(id));
    canvas::ItemOptions port;
    port.fill = QColor(COLOR_PORTS);
    port.outline = QColor(COLOR_PORTS);
    port.width = 1;
    for (ItemId& p : r.dict_rhomb_ports) p = canvas.create_polygon(port_diamond_coords(0, 0, 0), port, {});

    tag(canvas, r.dict_rhomb_poly_id, element,
        {std::string(role::RHOMB_POLY_ID_PREFIX) + std::to_string(r.dict_rhomb_poly_id)});
    tag(canvas, r.dict_rhomb_symbol_id, element, {role::RHOMB_SYMBOL});
    tag(canvas, r.dict_rhomb_label_text_id, element, {role::RHOMB_LABEL});
    tag(canvas, r.dict_rhomb_id_label_text_id, element, {role::RHOMB_LABEL, role::RHOMB_LABEL_ID});
    for (const ItemId p : r.dict_rhomb_ports) {
        tag(canvas, p, element, {role::RHOMB_PORT, role::CONNECTOR_PORT});
        // Links the port item back to its rhomb; connectors docked at a corner are recorded under
        // this same item id.
        PortRecord record;
        record.rhomb_id = id;
        ctx.registries.port_links.insert_or_assign(p, std::move(record));
    }
    // Must come before the geometry update, which looks the rhomb up by number and returns without
    // placing anything if it is not stored. The item ids have to be in the record by now as well.
    ctx.registries.rhombs.insert_or_assign(id, std::move(r));
    _update_rhomb_canvas_geometry(ctx, id);
    return id;
}

void _update_rhomb_canvas_geometry(ElementContext& ctx, int rhomb_id) {
    const RhombRecord* r = ctx.registries.rhombs.find(rhomb_id);
    if (!r) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    const double s = ctx.zoom_level;
    const double cx = r->dict_rhomb_log_x * s;
    const double cy = r->dict_rhomb_log_y * s;
    const double d = r->dict_rhomb_log_size * s;
    const double p = HANDLE_SIZE * s;
    const int T = zoomed_font_size(TEXT_FONT_SIZE, s);
    const double line_step = T + 4 * s;

    // Corners run left, top, right, bottom. With centre (100, 100) and d = 40 they are (60, 100),
    // (100, 60), (140, 100) and (100, 140).
    canvas.set_coords(r->dict_rhomb_poly_id, {cx - d, cy, cx, cy - d, cx + d, cy, cx, cy + d});
    // The fill follows the colour mode in force; the outline is left alone so
    // that a selected rhomb stays highlighted.
    const QColor fill(rhomb_fill_color(ctx.settings, r->dict_rhomb_type));
    canvas.itemconfigure(r->dict_rhomb_poly_id, [&](canvas::ItemOptions& o) { o.fill = fill; });
    // Same order as the diamond, and it decides which port sits at which corner. Changing it would
    // move existing ports, and the connectors docked at them, to other corners.
    const std::array<QPointF, 4> corners = {{{cx - d, cy}, {cx, cy - d}, {cx + d, cy}, {cx, cy + d}}};
    for (std::size_t i = 0; i < corners.size(); ++i)
        canvas.set_coords(r->dict_rhomb_ports[i], port_diamond_coords(corners[i].x(), corners[i].y(), p));

    canvas.set_coords(r->dict_rhomb_symbol_id, {cx, cy});
    // A key without a master image keeps the image shown.
    if (ctx.symbols && !r->dict_rhomb_symbol_key.empty())
        if (const QImage* image = _get_scaled_symbol_image(*ctx.symbols, r->dict_rhomb_symbol_key,
                                                           d * SYMBOL_SIZE_FACTOR * 0.75))
            canvas.itemconfigure(r->dict_rhomb_symbol_id, [&](canvas::ItemOptions& o) { o.image = *image; });

    // Starts at the bottom corner and leaves room for the port and one font size. With cy = 100, d
    // = 40, p = 5, T = 10 and zoom 1, the ID label is centred at 155 and the name label at 169.
    const double id_label_y = cy + d + p + T;
    for (const auto& [item, y] : {std::pair{r->dict_rhomb_id_label_text_id, id_label_y},
                                  std::pair{r->dict_rhomb_label_text_id, id_label_y + line_step}}) {
        canvas.set_coords(item, {cx, y});
        canvas.itemconfigure(item, [&](canvas::ItemOptions& o) { o.font = label_font(ctx); });
    }
    _ensure_layering_order(canvas);
    // Its four fixation points follow, and the markers fixed to them.
    _refresh_fixation_of_target(ctx, ElementKind::rhomb, rhomb_id);
}

}  // namespace zv
