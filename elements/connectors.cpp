/*
 * Turns connector records into canvas items and keeps those items in step with the records.
 * Creation converts canvas points to snapped logical ones, fills in default texts and hands the
 * record to registration, which draws placeholder items, stores the record and its ports, and then
 * runs the geometry update. That update computes positions from the logical end points, the zoom
 * and the circle radius, so it can be repeated after a move or zoom change. Docked ends take the
 * opposite path: port centres are read from the canvas, converted to logical coordinates and
 * written to the record before its geometry is updated.
 */
#include "elements/connectors.h"

#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "canvas/world.h"
#include "core/role_tags.h"
#include "elements/box_types.h"
#include "elements/boxes.h"
#include "elements/fixation_points.h"
#include "elements/symbols.h"

#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <span>

namespace zv {

namespace {

// Logical lengths, multiplied by the zoom when drawn. ARROW_WIDTH is the distance from the shaft
// to one base corner, so the base is 14 wide in total at zoom 1.
constexpr double ARROW_LENGTH = 14;
constexpr double ARROW_WIDTH = 7;

// The push and pull rows of a kind differ in a single flag. A material row must also be a flow
// row: registration creates the material labels by the material flag, but the geometry update
// places labels only inside its flow branch.
constexpr std::array<ConnectorTypeInfo, 5> CONNECTOR_TYPES = {{
    {"push_material_connector", 5, true, COLOR_MATERIAL_CONNECTOR_LINES, true, COLOR_ELEMENT_LOGISTIC, "unklar_blau",
     true, true},
    {"pull_material_connector", 5, false, COLOR_MATERIAL_CONNECTOR_LINES, true, COLOR_ELEMENT_LOGISTIC, "unklar_blau",
     true, true},
    {"push_info_connector", 2, true, COLOR_INFO_CONNECTOR_LINES, true, COLOR_ELEMENT_STEERING, "unklar_gelb", false,
     true},
    {"pull_info_connector", 2, false, COLOR_INFO_CONNECTOR_LINES, true, COLOR_ELEMENT_STEERING, "unklar_gelb", false,
     true},
    {"box_connector", 2, false, COLOR_BOX_CONNECTOR_LINES, false, COLOR_ELEMENT_INFORMATION, "verbinder", false,
     false},
}};

// The empty type name is the mark by which is_connector_type tells this fallback from a table row,
// so it has to stay empty.
constexpr ConnectorTypeInfo UNKNOWN_TYPE = {"", 2, false, COLOR_SELECTION, false, COLOR_SELECTION, "verbinder",
                                            false, false};

ConnectorRecord* find_connector(Registries& reg, int id) { return reg.connectors.find(id); }

canvas::Font label_font(const ElementContext& ctx) {
    return {ctx.font_family, zoomed_font_size(TEXT_FONT_SIZE, ctx.zoom_level)};
}

// Built once from the colour constant and shared by all labels created here.
const QColor& label_color() {
    static const QColor color(COLOR_TEXT_2);
    return color;
}

std::array<double, 4> circle_coords(double cx, double cy, double r) { return {cx - r, cy - r, cx + r, cy + r}; }

// An item's tags: "connector", the element tag, then its roles.
std::vector<std::string> item_tags(const std::string& element_tag, std::initializer_list<std::string_view> roles) {
    std::vector<std::string> tags;
    tags.reserve(2 + roles.size());
    tags.emplace_back("connector");
    tags.push_back(element_tag);
    for (const std::string_view role : roles) tags.emplace_back(role);
    return tags;
}

// The label starts at the origin; the geometry update moves it to its place, which works because
// the text is anchored at its centre.
ItemId create_label(ElementContext& ctx, const QString& text, const std::string& element_tag,
                    std::string_view role_tag) {
    canvas::ItemOptions o;
    o.text = text;
    o.font = label_font(ctx);
    o.fill = label_color();
    o.anchor = canvas::Anchor::Center;
    return ctx.canvas.create_text(0, 0, o, item_tags(element_tag, {role::CONNECTOR_LABEL, role_tag}));
}

// Starts as a diamond of size zero at the origin and gets its real size and position from the
// geometry update.
ItemId create_port(ElementContext& ctx, const std::string& element_tag, std::string_view role_tag) {
    canvas::ItemOptions o;
    o.fill = QColor(COLOR_PORTS);
    o.outline = QColor(COLOR_PORTS);
    o.width = 1;
    return ctx.canvas.create_polygon(port_diamond_coords(0, 0, 0), o,
                                     item_tags(element_tag, {role::CONNECTOR_PORT, role_tag}));
}

// Items whose place follows the connector take no options from it.
void place(canvas::ItemCanvas& canvas, ItemId item, std::span<const double> coords) {
    // An options callback that changes nothing, kept static so that it is not built anew for each
    // item placed.
    static const std::function<void(canvas::ItemOptions&)> keep = [](canvas::ItemOptions&) {};
    canvas.reconfigure(item, coords, keep);
}

// Place and font at once; a label whose font stays is not laid out again.
void place_label(canvas::ItemCanvas& canvas, const std::optional<ItemId>& item, const canvas::Font& font, double x,
                 double y) {
    // Label ids are empty for labels the type does not have, so callers can pass them unchecked.
    if (!item) return;
    const double at[] = {x, y};
    canvas.reconfigure(*item, at, [&](canvas::ItemOptions& o) { o.font = font; });
}

}  // namespace

// Never fails: an unlisted name, the empty one included, yields UNKNOWN_TYPE. The returned
// reference points to constant data and stays valid.
const ConnectorTypeInfo& connector_type_info(std::string_view type) {
    for (const ConnectorTypeInfo& info : CONNECTOR_TYPES)
        if (info.type == type) return info;
    return UNKNOWN_TYPE;
}

bool is_connector_type(std::string_view type) { return !connector_type_info(type).type.empty(); }

// Radius in logical units, before zoom. With a CONNECTOR_CIRCLE_RADIUS of 30, a type that follows
// the setting gets 24 at 80 percent, while the others get 20 whatever the percentage. Dividing by
// 100.0 keeps the fraction.
double connector_circle_radius_log(std::string_view type, int circle_size_percent) {
    if (connector_type_info(type).circle_follows_size) return CONNECTOR_CIRCLE_RADIUS * circle_size_percent / 100.0;
    return CONNECTOR_CIRCLE_RADIUS - 10;
}

// Returns the new connector's number, or 0 if nothing was created. The end points arrive in canvas
// coordinates and are divided by the zoom before snapping, so the grid applies to logical units
// and the result does not depend on the zoom.
int _create_connector(ElementContext& ctx, std::string_view connector_type, double canvas_x1, double canvas_y1,
                      double canvas_x2, double canvas_y2) {
    const double z = ctx.zoom_level;
    // Guards the divisions below, and comes before a number is taken so that a refused call uses
    // none up.
    if (z <= 0) return 0;
    const ConnectorTypeInfo& info = connector_type_info(connector_type);
    ConnectorRecord c;
    c.dict_connector_type = std::string(connector_type);
    c.dict_connector_log_x1 = snap_to_grid(canvas_x1 / z);
    c.dict_connector_log_y1 = snap_to_grid(canvas_y1 / z);
    c.dict_connector_log_x2 = snap_to_grid(canvas_x2 / z);
    c.dict_connector_log_y2 = snap_to_grid(canvas_y2 / z);
    // The dash is set here and not in registration, so a record registered directly keeps the dash
    // it brings.
    if (info.dashed) c.dict_connector_dash = std::pair{5, 5};
    c.dict_connector_symbol_key = std::string(info.default_symbol_key);

    const int id = ctx.registries.take_next_id(ElementKind::connector);
    if (id == 0) {
        std::cout << "⚠️ Keine freie Verbindernummer mehr" << std::endl;
        return 0;
    }
    c.dict_connector_id = id;

    // Default texts in the current language. Material types get four, other flow types two, and
    // the remaining types none.
    if (info.material) {
        c.dict_connector_text_top = ctx.texts.translate("language_connector_field_bedingung_material");
        c.dict_connector_text_fifo = ctx.texts.translate("language_connector_field_fifo_material");
        c.dict_connector_text_quantity = ctx.texts.translate("language_connector_field_menge_material");
        c.dict_connector_text_frequency = ctx.texts.translate("language_connector_field_haeufigkeit_material");
    } else if (info.flow) {
        c.dict_connector_text_top = ctx.texts.translate("language_connector_field_bedingung_info");
        c.dict_connector_text_frequency = ctx.texts.translate("language_connector_field_haeufigkeit_info");
    }
    // The record is moved away here, so the message below reads the stored one, whose line id was
    // assigned during registration.
    if (_register_connector(ctx, std::move(c)) == 0) return 0;
    const ConnectorRecord& stored = *find_connector(ctx.registries, id);
    std::cout << "➡️ Verbinder erstellt: ID=" << id << ", Typ=" << stored.dict_connector_type << ", Linie="
              << stored.dict_connector_line_id << std::endl;
    return id;
}

// Changes the record's strings only, replacing all four even with empty ones. Label items already
// on the canvas keep their text, so the fields must be set before registration or the items
// updated separately.
void _set_connector_label_fields(ConnectorRecord& record, const ConnectorLabels& labels) {
    record.dict_connector_text_top = labels.top;
    record.dict_connector_text_fifo = labels.fifo;
    record.dict_connector_text_quantity = labels.quantity;
    record.dict_connector_text_frequency = labels.frequency;
}

// Takes a complete record with its number already set, and returns that number, or 0 if refused.
// The line, dot, circle and symbol ids need no reset because they are reassigned below for each
// type.
int _register_connector(ElementContext& ctx, ConnectorRecord c) {
    const int id = c.dict_connector_id;
    // A number already in use is refused, since overwriting its record would lose the ids of the
    // items already drawn for it.
    if (id <= 0 || find_connector(ctx.registries, id)) {
        std::cout << "⚠️ Verbindernummer ungültig oder vergeben: " << id << std::endl;
        return 0;
    }
    const ConnectorTypeInfo& info = connector_type_info(c.dict_connector_type);
    // The width comes from the type, replacing whatever the record carried.
    c.dict_connector_line_width = info.line_width;
    // Item ids and docked ports of another canvas mean nothing here.
    c.dict_connector_arrow_id.reset();
    c.dict_connector_text_top_id.reset();
    c.dict_connector_text_fifo_id.reset();
    c.dict_connector_text_quantity_id.reset();
    c.dict_connector_text_frequency_id.reset();
    c.dict_connector_id_label_text_id.reset();
    c.dict_connector_ports.clear();
    c.dict_connector_start_port_id.reset();
    c.dict_connector_end_port_id.reset();
    // A label the type does not show is no text of the document; a type this
    // program does not know keeps what its document stored.
    if (is_connector_type(c.dict_connector_type)) {
        // A flow type without material keeps the top and frequency texts and loses the other two;
        // a type with neither flag loses all four.
        if (!info.flow) c.dict_connector_text_top.clear();
        if (!info.material) c.dict_connector_text_fifo.clear();
        if (!info.material) c.dict_connector_text_quantity.clear();
        if (!info.flow) c.dict_connector_text_frequency.clear();
    }

    canvas::ItemCanvas& canvas = ctx.canvas;
    // Every item is made with its tags: "connector", the element tag, its roles.
    const std::string element = make_element_tag(ElementKind::connector, id);
    canvas::ItemOptions line;
    line.fill = QColor(info.line_color);
    line.width = info.line_width;
    // The coordinates given at creation are placeholders; the geometry update at the end sets the
    // real ones.
    c.dict_connector_line_id =
        canvas.create_line({0, 0, 1, 1}, line, item_tags(element, {role::CONNECTOR_LINE, c.dict_connector_type}));
    canvas::ItemOptions dot;
    dot.fill = QColor(COLOR_DOTS_BLACK);
    dot.outline = QColor(COLOR_DOTS_BLACK);
    dot.width = 1;
    c.dict_connector_start_dot_id =
        canvas.create_oval(0, 0, 0, 0, dot, item_tags(element, {role::CONNECTOR_DOT, "connector_start"}));
    c.dict_connector_end_dot_id =
        canvas.create_oval(0, 0, 0, 0, dot, item_tags(element, {role::CONNECTOR_DOT, "connector_end"}));
    if (info.flow) {
        canvas::ItemOptions arrow;
        arrow.fill = QColor(COLOR_DOTS_BLACK);
        c.dict_connector_arrow_id =
            canvas.create_polygon({0, 0, 0, 0, 0, 0}, arrow, item_tags(element, {role::CONNECTOR_ARROW}));
    }
    canvas::ItemOptions circle;
    circle.fill = QColor(_resolve_fill_color(ctx.settings, info.circle_fill));
    circle.outline = QColor(COLOR_CONNECTOR_CIRCLES);
    circle.width = 1;
    c.dict_connector_circle_id =
        canvas.create_oval(0, 0, 0, 0, circle, item_tags(element, {role::CONNECTOR_MID, "connector_circle"}));
    c.dict_connector_symbol_id =
        canvas.create_image(0, 0, {}, item_tags(element, {role::CONNECTOR_MID, role::CONNECTOR_SYMBOL}));
    if (info.material) {
        c.dict_connector_text_top_id = create_label(ctx, c.dict_connector_text_top, element, "connector_label_top");
        c.dict_connector_text_fifo_id = create_label(ctx, c.dict_connector_text_fifo, element, "connector_label_fifo");
        c.dict_connector_text_quantity_id =
            create_label(ctx, c.dict_connector_text_quantity, element, "connector_label_quantity");
        c.dict_connector_text_frequency_id =
            create_label(ctx, c.dict_connector_text_frequency, element, "connector_label_frequency");
        // The order matters: the geometry update treats index 0 as the top port and index 1 as the
        // bottom one.
        c.dict_connector_ports = {create_port(ctx, element, "connector_port_top"),
                                  create_port(ctx, element, "connector_port_bottom")};
    } else if (info.flow) {
        c.dict_connector_text_top_id = create_label(ctx, c.dict_connector_text_top, element, "connector_label_top");
        c.dict_connector_text_frequency_id =
            create_label(ctx, c.dict_connector_text_frequency, element, "connector_label_frequency");
    }
    if (info.flow)
        c.dict_connector_id_label_text_id =
            create_label(ctx, QStringLiteral("ID = %1").arg(id), element, "connector_label_id");

    // Each port gets a link record naming its owner, with no connectors docked yet. This must
    // happen before the record is moved into the registry, which would leave the port list
    // unusable here.
    for (const ItemId port : c.dict_connector_ports) {
        PortRecord record;
        record.connector_id = id;
        ctx.registries.port_links.insert_or_assign(port, std::move(record));
    }
    ctx.registries.connectors.insert_or_assign(id, std::move(c));
    // Looks the connector up by number, so it can only run once the record is stored.
    _update_connector_canvas_geometry(ctx, id);
    _ensure_layering_order(canvas);
    return id;
}

// Recomputes the whole picture from the record at the current zoom; an unknown number is ignored.
// The logical end points are only read, but the logical circle radius is refreshed for known
// types, so a changed size setting takes effect here.
void _update_connector_canvas_geometry(ElementContext& ctx, int connector_id) {
    ConnectorRecord* c = find_connector(ctx.registries, connector_id);
    if (!c) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    const double s = ctx.zoom_level;
    const ConnectorTypeInfo& info = connector_type_info(c->dict_connector_type);
    // A type this program does not know keeps the radius its document stored.
    if (is_connector_type(c->dict_connector_type))
        c->dict_connector_log_circle_radius =
            connector_circle_radius_log(c->dict_connector_type, ctx.settings.CONNECTOR_CIRCLE_SIZE);

    const double x1 = c->dict_connector_log_x1 * s, y1 = c->dict_connector_log_y1 * s;
    const double x2 = c->dict_connector_log_x2 * s, y2 = c->dict_connector_log_y2 * s;
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    // Serves both as the radius of the end dots and as the half-diagonal of the port diamonds.
    const double p = HANDLE_SIZE * s;
    const double r = c->dict_connector_log_circle_radius * s;

    const double line_at[] = {x1, y1, x2, y2};
    canvas.reconfigure(c->dict_connector_line_id, line_at, [&](canvas::ItemOptions& o) {
        // A selected connector keeps its highlight width while it moves.
        o.width = ctx.selection.contains(c->dict_connector_line_id)
                      ? 2
                      : std::max(1, static_cast<int>(c->dict_connector_line_width * s));
        // Cleared first so that a record without a dash gives a solid line. Dash lengths are cut
        // to whole numbers: 5 at zoom 1.5 becomes 7.
        o.dash.clear();
        if (c->dict_connector_dash) {
            const double on = static_cast<int>(c->dict_connector_dash->first * s);
            const double off = static_cast<int>(c->dict_connector_dash->second * s);
            o.dash = {on, off};
        }
    });
    place(canvas, c->dict_connector_start_dot_id, circle_coords(x1, y1, p));
    place(canvas, c->dict_connector_end_dot_id, circle_coords(x2, y2, p));
    place(canvas, c->dict_connector_circle_id, circle_coords(mx, my, r));
    // The fill follows the colour mode in force, so a re-layout after a change
    // of mode repaints it.
    canvas.set_fill(c->dict_connector_circle_id, QColor(_resolve_fill_color(ctx.settings, info.circle_fill)));

    const double symbol_at[] = {mx, my};
    place(canvas, c->dict_connector_symbol_id, symbol_at);
    if (!c->dict_connector_symbol_key.empty() && ctx.symbols) {
        // A key without an image keeps the previous one.
        if (const QImage* image =
                _get_scaled_symbol_image(*ctx.symbols, c->dict_connector_symbol_key, r * SYMBOL_SIZE_FACTOR))
            canvas.itemconfigure(c->dict_connector_symbol_id, [&](canvas::ItemOptions& o) { o.image = *image; });
    }

    if (info.flow) {
        // Labels are stacked in steps of L around the midpoint. With s = 1, T = 10 and r = 30, L
        // is 14: the top label sits at my - 40, the ID at my + 40, then fifo at + 54, quantity at
        // + 68 and frequency at + 82. Without material, frequency takes the + 54 place.
        const int T = zoomed_font_size(TEXT_FONT_SIZE, s);
        const double L = T + 4 * s;
        const double below = my + (r + T);
        const canvas::Font font = label_font(ctx);
        place_label(canvas, c->dict_connector_text_top_id, font, mx, my - (r + T));
        place_label(canvas, c->dict_connector_id_label_text_id, font, mx, below);
        if (info.material) {
            place_label(canvas, c->dict_connector_text_fifo_id, font, mx, below + L);
            place_label(canvas, c->dict_connector_text_quantity_id, font, mx, my + (r + T + 4 * s + T) + L);
            place_label(canvas, c->dict_connector_text_frequency_id, font, mx,
                        my + (r + T + 4 * s + T + 4 * s + T) + L);
        } else {
            place_label(canvas, c->dict_connector_text_frequency_id, font, mx, below + L);
        }
        // With the same numbers the port centres lie at my - 50 and my + 94, outside the label
        // stack on both sides.
        if (c->dict_connector_ports.size() == 2) {
            place(canvas, c->dict_connector_ports[0], port_diamond_points(mx, my - r - 20 * s, p));
            place(canvas, c->dict_connector_ports[1], port_diamond_points(mx, my + r + 50 * s + L, p));
        }
    }
    // Must follow the line's reconfigure above, because the arrowhead takes its direction and tip
    // from the line item's coordinates on the canvas.
    _update_arrowhead(ctx, *c);
    // Its fixation points follow the midpoint and circle, and the markers
    // fixed to them.
    _refresh_fixation_of_target(ctx, ElementKind::connector, connector_id);
    _ensure_layering_order(canvas);
}

// Puts the tip on the line's second point and the base behind it along the line. For a line from
// (0, 0) to (100, 0) at zoom 1, the tip is (100, 0) and the base corners are (86, 7) and (86, -7).
void _update_arrowhead(ElementContext& ctx, const ConnectorRecord& c) {
    if (!c.dict_connector_arrow_id) return;
    const std::vector<double> line = ctx.canvas.coords(c.dict_connector_line_id);
    if (line.size() < 4) return;
    const double dx = line[2] - line[0], dy = line[3] - line[1];
    const double length = std::hypot(dx, dy);
    // A line of no length has no direction and would divide by zero; the arrowhead keeps its
    // previous shape.
    if (length == 0) return;
    const double s = ctx.zoom_level;
    const double ux = dx / length, uy = dy / length;
    // The unit vector turned by a right angle, used to step sideways from the base centre to its
    // two corners.
    const double vx = -uy, vy = ux;
    const double tip_x = line[2], tip_y = line[3];
    const double base_x = tip_x - ux * ARROW_LENGTH * s, base_y = tip_y - uy * ARROW_LENGTH * s;
    const double arrow[] = {tip_x, tip_y, base_x + vx * ARROW_WIDTH * s, base_y + vy * ARROW_WIDTH * s,
                            base_x - vx * ARROW_WIDTH * s, base_y - vy * ARROW_WIDTH * s};
    place(ctx.canvas, *c.dict_connector_arrow_id, arrow);
}

// Averages the corner points, which for a diamond gives its centre: x values 90, 100, 110 and 100
// give 100. Empty if the item is gone or has no complete point.
std::optional<QPointF> port_centre(const canvas::ItemCanvas& canvas, ItemId port) {
    if (!canvas.exists(port)) return std::nullopt;
    const std::vector<double> c = canvas.coords(port);
    if (c.size() < 2) return std::nullopt;
    double x = 0, y = 0;
    for (std::size_t i = 0; i + 1 < c.size(); i += 2) {
        x += c[i];
        y += c[i + 1];
    }
    const double n = static_cast<double>(c.size() / 2);
    return QPointF(x / n, y / n);
}

// Pulls docked ends back onto their ports. The port items must already be placed for the current
// zoom, since their canvas centres are divided by it: (300, 150) at zoom 1.5 becomes the logical
// point (200, 100). These values are not snapped to the grid.
void _reconnect_all_connectors_to_ports(ElementContext& ctx) {
    const double s = ctx.zoom_level;
    if (s <= 0) return;
    for (const auto& [port, record] : ctx.registries.port_links) {
        if (record.connectors.empty()) continue;
        const auto centre = port_centre(ctx.canvas, port);
        if (!centre) continue;
        for (const DockedEnd& end : record.connectors) {
            ConnectorRecord* c = find_connector(ctx.registries, end.connector_id);
            if (!c) continue;
            // The fields refer into the record itself, so the two assignments below move the
            // connector's end.
            const ConnectorEndFields fields = connector_end(*c, end.end);
            fields.log_x = centre->x() / s;
            fields.log_y = centre->y() / s;
            // A connector docked at both ends is updated once for each; the later pass sees both
            // new end points.
            _update_connector_canvas_geometry(ctx, end.connector_id);
        }
    }
}

}  // namespace zv
