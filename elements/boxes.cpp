#include "elements/boxes.h"

#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "canvas/world.h"
#include "core/role_tags.h"
#include "elements/box_types.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/round_elements.h"
#include "textfields/field_definitions.h"
#include "textfields/formulas.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <utility>
#include <span>

namespace zv {

namespace {

const QString& unfilled() {
    static const QString text = UNFILLED_FIELD_VALUE.toString();
    return text;
}

// Null for a tag that cannot be split, for an element of another kind and for an id without a
// record, so callers need a single check.
BoxRecord* find_box(Registries& reg, std::string_view tag) {
    const auto parts = _split_element_tag(tag);
    if (!parts || parts->kind != ElementKind::box) return nullptr;
    return reg.boxes.find(parts->id);
}

// The box's canvas rectangle at a zoom, from its stored position and size.
struct CanvasBox {
    double x, y, w, h;
};

CanvasBox canvas_box(const BoxRecord& box, double z) {
    return {box.dict_box_log_x * z, box.dict_box_log_y * z, box.dict_box_log_width * z, box.dict_box_log_height * z};
}

canvas::Font small_font(const ElementContext& ctx) {
    return {ctx.font_family, zoomed_font_size(TEXT_FONT_SIZE - 3, ctx.zoom_level)};
}

int normal_font_size(double z) { return zoomed_font_size(TEXT_FONT_SIZE, z); }

canvas::Font title_font(const ElementContext& ctx) {
    canvas::Font font = small_font(ctx);
    font.italic = true;
    return font;
}

// The offsets are scaled first and then cut to whole numbers: at zoom 0.75 the title sits 7 to the
// right of the left edge (from 7.5) and 11 above the top edge (from 11.25).
QPointF title_position(const CanvasBox& b, double z) {
    return {b.x + static_cast<int>(10 * z), b.y - static_cast<int>(15 * z)};
}

// Port centres in the order top, right, bottom, left; the side ports sit
// 80 logical units below the top edge whatever the height.
std::array<QPointF, 4> box_port_centres(double x, double y, double w, double h, double z) {
    const double s = 4 * GRID_SIZE * z;
    return {{{x + w / 2, y}, {x + w, y + s}, {x + w / 2, y + h}, {x, y + s}}};
}

// New coordinates only. Through reconfigure, which takes them as they are:
// a re-layout of every box would otherwise allocate five lists per box.
void place_item(canvas::ItemCanvas& canvas, ItemId item, std::span<const double> coords) {
    canvas.reconfigure(item, coords, [](canvas::ItemOptions&) {});
}

void place_box_frame(ElementContext& ctx, const BoxRecord& box, double x, double y, double w, double h) {
    const double z = ctx.zoom_level;
    const double frame[] = {x, y, x + w, y + h};
    place_item(ctx.canvas, box.dict_box_shape_id, frame);
    const auto centres = box_port_centres(x, y, w, h, z);
    const double r = HANDLE_SIZE * z;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const double cx = centres[i].x(), cy = centres[i].y();
        const double diamond[] = {cx - r, cy, cx, cy - r, cx + r, cy, cx, cy + r};
        place_item(ctx.canvas, box.dict_box_ports[i], diamond);
    }
}

// Labels kept while a BoxFieldLabelsKept lives, by box type and definition.
struct KeptLabels {
    int holders = 0;
    const ElementTexts* texts = nullptr;
    // definition -> (box type, label): a definition serves one type or a few
    std::map<const FieldDefinition*, std::vector<std::pair<std::string, QString>>> labels;
};

KeptLabels& kept_labels() {
    static KeptLabels kept;  // the layouts run on the one GUI thread
    return kept;
}

QString field_label(const ElementContext& ctx, std::string_view box_type, const FieldDefinition& def) {
    const auto translate = [&] {
        return ctx.texts.translate_field_label(box_type, def.field_id, QString::fromStdString(def.field_name));
    };
    KeptLabels& kept = kept_labels();
    if (kept.holders == 0) return translate();
    if (kept.texts != &ctx.texts) {
        kept.labels.clear();
        kept.texts = &ctx.texts;
    }
    auto& of_definition = kept.labels[&def];
    for (const auto& [type, label] : of_definition)
        if (type == box_type) return label;
    return of_definition.emplace_back(std::string(box_type), translate()).second;
}

// By field id, else the older map by field name, else empty.
const QString& field_value(const BoxRecord& box, const FieldDefinition& def) {
    static const QString none;
    if (const QString* value = box.dict_box_field_values.find(def.field_id)) return *value;
    if (const QString* legacy = box.dict_box_data.find(def.field_name)) return *legacy;
    return none;
}

// A type without rules and a field without a rule both count as always visible.
std::string_view visibility_rule(const ElementContext& ctx, std::string_view box_type, std::string_view field_id) {
    if (const auto* rules = ctx.fields.field_visibility_rules.find(box_type))
        if (const auto* rule = rules->find(field_id)) return *rule;
    return VISIBILITY_ALWAYS;
}

// Only the drawn text is replaced; the stored value keeps its formula, which starts with "=".
QString display_text(const ElementContext& ctx, const QString& value) {
    if (!value.startsWith(u'=')) return value;
    return _get_formula_display_text(value, ctx.texts.language(),
                                     [&](std::string_view key) { return ctx.texts.translate(key); });
}

bool is_unfilled(const QString& value) {
    const QStringView trimmed = QStringView(value).trimmed();  // no copy: asked for every field of every box
    return trimmed.isEmpty() || trimmed == unfilled();
}

// "editieren" and "einrichten" hide a field always; "wenn_gefüllt" hides an
// empty one except the top field, which names the box.
bool is_field_shown(std::string_view rule, bool is_empty, bool is_top_field) {
    if (rule == VISIBILITY_EDIT || rule == VISIBILITY_SETUP) return false;
    if (rule == VISIBILITY_IF_FILLED && is_empty && !is_top_field) return false;
    return true;
}

// The top field of a heading gets twice the already rounded normal size, so a normal size of 12
// gives 24, and its other fields stay at 12 but bold. In other box types only the top field is
// bold.
canvas::Font value_font(const ElementContext& ctx, std::string_view box_type, bool is_top_field) {
    const int normal = normal_font_size(ctx.zoom_level);
    const bool is_heading = box_type == "heading";
    canvas::Font font{ctx.font_family, normal};
    font.bold = is_heading || is_top_field;
    if (is_heading && is_top_field) font.size_pt = 2 * normal;
    return font;
}

// Field layouts make tens of thousands of texts in these colours; parse each once.
const QColor& color_text_2() {
    static const QColor color(COLOR_TEXT_2);
    return color;
}

const QColor& color_text_1() {
    static const QColor color(COLOR_TEXT_1);
    return color;
}

canvas::ItemOptions text_options(const QString& text, const canvas::Font& font, const QColor& color,
                                 double wrap_width = 0) {
    canvas::ItemOptions options;
    options.text = text;
    options.font = font;
    options.fill = color;
    options.anchor = canvas::Anchor::NW;
    options.wrap_width = wrap_width;
    return options;
}

// How one field text is drawn, apart from its place.
struct FieldTextLook {
    const QString& text;
    const canvas::Font& font;
    const QColor& fill;
    double wrap_width = 0;
};

// What every field text of one box layout shares, made once per layout.
struct FieldTextStyle {
    canvas::Font label_font;
    canvas::Font value_font;
    canvas::Font top_value_font;
    double wrap_width = 0;
    std::vector<std::string> tags;  // "box", the element tag, "box_id=<n>", the field items' role
};

// The options of a kept text made those of a new one with the same words:
// everything as a fresh text's but the words (equal already, and left as
// they are so that the canvas sees the same text) and the colour, which
// follows the text's flags (search, selection) that a layout does not change.
void restyle_as_new_text(canvas::ItemOptions& o, const canvas::Font& font, double wrap_width) {
    QString text = std::move(o.text);
    const QColor fill = o.fill;
    o = canvas::ItemOptions{};
    o.text = std::move(text);
    o.fill = fill;
    o.font = font;
    o.anchor = canvas::Anchor::NW;
    o.wrap_width = wrap_width;
}

// Equal tag lists, compared from the back: a field text's distinct tags
// (element tag, box number) are its last but one, the shared ones its first
// and last.
bool same_tags(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return false;
    return true;
}

void delete_field_items(ElementContext& ctx, std::span<const std::pair<ItemId, ItemId>> items) {
    for (const auto& [label, value] : items) {
        ctx.canvas.delete_item(label);
        ctx.canvas.delete_item(value);
    }
}

// A field text at its place: the item that showed the same words before is
// kept, given the options a new one would get (its colour aside) and stacked
// as a new one, so
// that a box that only moved (or was zoomed) keeps its texts and their
// layouts. An item whose words changed is made anew: the search takes a box
// text it already knows to show what it showed when it was made.
// `shared`: the tags of the box's texts placed so far in this layout, once
// one is; later texts share that list instead of interning the tags anew.
ItemId place_field_text(ElementContext& ctx, ItemId kept, double x, double y, const FieldTextLook& look,
                        const std::vector<std::string>& tags, canvas::TagList& shared) {
    if (kept) {
        const canvas::Item* item = ctx.canvas.item(kept);
        // tags: "box", the element tag, ... (an item of another box is never taken).
        // Equal lists of one canvas are one shared list.
        if (item && item->type == canvas::ItemType::Text && item->options.text == look.text &&
            (shared.data() ? item->tags.data() == shared.data() : same_tags(item->tags, tags))) {
            const double at[] = {x, y};
            ctx.canvas.reconfigure(kept, at, [&](canvas::ItemOptions& o) {
                restyle_as_new_text(o, look.font, look.wrap_width);
            });
            ctx.canvas.restack_as_new(kept);
            if (!shared.data()) shared = item->tags;
            return kept;
        }
        ctx.canvas.delete_item(kept);
    }
    canvas::ItemOptions options = text_options(look.text, look.font, look.fill, look.wrap_width);
    if (shared.data()) return ctx.canvas.create_text_sharing(x, y, std::move(options), shared);
    const ItemId made = ctx.canvas.create_text(x, y, std::move(options), tags);
    if (const canvas::Item* item = ctx.canvas.item(made)) shared = item->tags;
    return made;
}

void print_created_box(const BoxRecord& box) {
    std::cout << "📦 Box erstellt: ID=" << box.dict_box_id << ", Typ=" << box.dict_box_type
              << ", Rechteck=" << box.dict_box_shape_id << ", Titel=" << box.dict_box_title_id << ", Ports=["
              << box.dict_box_ports[0] << ", " << box.dict_box_ports[1] << ", " << box.dict_box_ports[2] << ", "
              << box.dict_box_ports[3] << "]" << std::endl;
}

void update_box_geometry(ElementContext& ctx, std::string_view box_tag) {
    BoxRecord* box = find_box(ctx.registries, box_tag);
    if (!box) return;
    // The field layout sets the rectangle and the ports.
    const double z = ctx.zoom_level;
    const QPointF title = title_position(canvas_box(*box, z), z);
    const double at[] = {title.x(), title.y()};
    // Place and font at once: the title is measured once, not twice.
    ctx.canvas.reconfigure(box->dict_box_title_id, at, [&](canvas::ItemOptions& o) { o.font = title_font(ctx); });
    _layout_box_fields(ctx, box_tag);
}

// The end of every box geometry update: a box's points follow its new
// outline and its fixed markers follow the points.
void after_box_geometry(ElementContext& ctx, int box_id) {
    _refresh_fixation_of_target(ctx, ElementKind::box, box_id);
    _ensure_layering_order(ctx.canvas);
}

}  // namespace

BoxFieldLabelsKept::BoxFieldLabelsKept() { ++kept_labels().holders; }

BoxFieldLabelsKept::~BoxFieldLabelsKept() {
    KeptLabels& kept = kept_labels();
    if (--kept.holders > 0) return;
    kept.labels.clear();
    kept.texts = nullptr;
}

// The lower limit keeps text from vanishing at small zooms: 10 at zoom 0.25 gives 2.5, cut to 2,
// raised to 3.
int zoomed_font_size(double base_size, double zoom_level) {
    return std::max(3, static_cast<int>(base_size * zoom_level));
}

std::array<double, 8> port_diamond_points(double cx, double cy, double r) {
    return {cx - r, cy, cx, cy - r, cx + r, cy, cx, cy + r};
}

std::vector<double> port_diamond_coords(double cx, double cy, double r) {
    const auto points = port_diamond_points(cx, cy, r);
    return {points.begin(), points.end()};
}

bool box_type_gets_auto_connector(std::string_view box_type) { return box_type == "problem" || box_type == "note"; }

CreatedElement _create_box(ElementContext& ctx, std::string_view box_type, double canvas_x, double canvas_y) {
    if (box_type == NODE_TYPE) return {_create_node(ctx, canvas_x, canvas_y)};
    if (is_marker_type(box_type)) return {_create_marker(ctx, box_type, canvas_x, canvas_y)};

    const double z = ctx.zoom_level;
    BoxRecord box;
    box.dict_box_id = ctx.registries.take_next_id(ElementKind::box);
    // Id 0 means that no number is left. The result then has an empty element tag, and nothing has
    // been drawn or stored.
    if (box.dict_box_id == 0) {
        std::cout << "⚠️ Keine freie Boxnummer mehr" << std::endl;
        return {};
    }
    box.dict_box_type = std::string(box_type);
    // Dividing by the zoom turns the canvas point into logical units before snapping, so the grid
    // is the same at every zoom: canvas 330 at zoom 1.5 is logical 220.
    box.dict_box_log_x = snap_to_grid(canvas_x / z);
    box.dict_box_log_y = snap_to_grid(canvas_y / z);
    box.dict_box_log_width = box_width_for_type(box_type);
    // Only a starting value; the layout run during registration replaces it when the type has
    // fields.
    box.dict_box_log_height = BOX_DEFAULT_HEIGHT;
    for (const FieldDefinition& def : _get_box_field_definitions(ctx.fields, box_type)) {
        // Both maps are filled, the older one by field name and the current one by field id. With
        // ids present, the layout has no need to rebuild values from the older map.
        box.dict_box_data.insert_or_assign(def.field_name, unfilled());
        box.dict_box_field_values.insert_or_assign(def.field_id, unfilled());
    }

    // The record is moved away here, so the code below must look it up by tag and not use `box`
    // again.
    const std::string tag = _register_box(ctx, std::move(box));
    print_created_box(*find_box(ctx.registries, tag));
    // Every new problem or note box, whoever creates it, gets a box connector
    // docked at its top port.
    const bool with_connector = box_type_gets_auto_connector(box_type);
    // Must follow the registration: the connector function gets only the tag, and the box's ports
    // exist only from then on.
    const int connector_id = with_connector ? _auto_create_box_connector_for_new_box(ctx, tag) : 0;
    return {tag, with_connector, connector_id};
}

std::string _register_box(ElementContext& ctx, BoxRecord record) {
    const double z = ctx.zoom_level;
    const std::string tag = make_element_tag(ElementKind::box, record.dict_box_id);
    const std::string& type = record.dict_box_type;
    const CanvasBox b = canvas_box(record, z);

    canvas::ItemOptions rect;
    rect.fill = QColor(box_fill_color(ctx.box_type_colors, type));
    rect.outline = QColor(COLOR_BOX_FRAME);
    rect.width = 1;
    record.dict_box_shape_id = ctx.canvas.create_rectangle(b.x, b.y, b.x + b.w, b.y + b.h, rect,
                                                           {"box", tag, type, role::BOX_RECT});

    const QPointF title = title_position(b, z);
    record.dict_box_title_id = ctx.canvas.create_text(title.x(), title.y(),
                                                      text_options({}, title_font(ctx), color_text_1()),
                                                      {"box", tag, type, role::BOX_TITLE});

    canvas::ItemOptions port;
    port.fill = QColor(COLOR_PORTS);
    port.outline = QColor(COLOR_PORTS);
    port.width = 1;
    const auto centres = box_port_centres(b.x, b.y, b.w, b.h, z);
    for (std::size_t i = 0; i < centres.size(); ++i)
        record.dict_box_ports[i] = ctx.canvas.create_polygon(
            port_diamond_coords(centres[i].x(), centres[i].y(), HANDLE_SIZE * z), port,
            {"box", tag, type, role::BOX_PORT});

    record.dict_box_field_item_ids.clear();
    const PortItems ports = record.dict_box_ports;
    _store_all_4_port_elements_info(ctx.registries, std::move(record));
    register_four_port_ports(ctx.registries, ports, tag);

    // The geometry update of a box just drawn: its title already stands where
    // and as the update would put it, so only the fields are laid out.
    const int id = _split_element_tag(tag)->id;
    if (!ctx.registries.boxes.contains(id)) return tag;
    _layout_box_fields(ctx, tag);
    after_box_geometry(ctx, id);
    return tag;
}

void _layout_box_fields(ElementContext& ctx, std::string_view box_tag) {
    BoxRecord* box = find_box(ctx.registries, box_tag);
    if (!box) return;
    // Kept in field order: the n-th text shown now may reuse the n-th item.
    const std::vector<std::pair<ItemId, ItemId>> previous = std::move(box->dict_box_field_item_ids);
    box->dict_box_field_item_ids.clear();
    std::size_t reused = 0;

    const std::string& type = box->dict_box_type;
    const FieldDefinitionList& definitions = _get_box_field_definitions(ctx.fields, type);
    if (box->dict_box_field_values.empty())
        box->dict_box_field_values = _build_field_values_from_legacy_data(ctx.fields, type, box->dict_box_data);

    const double z = ctx.zoom_level;
    const CanvasBox b = canvas_box(*box, z);
    if (definitions.empty()) {
        // Only older documents hold such boxes: they keep their stored size,
        // with the ports at their usual places.
        delete_field_items(ctx, previous);
        place_box_frame(ctx, *box, b.x, b.y, b.w, b.h);
        return;
    }
    const double text_start = 8 * z;
    const int side_margin = static_cast<int>(10 * z);
    const int bottom_margin = static_cast<int>(10 * z);
    const int field_gap = static_cast<int>(4 * z);
    const int min_block_height = static_cast<int>(20 * z);
    const int normal_size = normal_font_size(z);
    const FieldTextStyle style{small_font(ctx), value_font(ctx, type, false), value_font(ctx, type, true),
                               b.w - 2 * side_margin,
                               {"box", std::string(box_tag), "box_id=" + std::to_string(box->dict_box_id),
                                role::FIELD_ITEMS}};

    double current_y = b.y + text_start;
    double max_y = current_y;
    canvas::TagList shared_tags;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        const FieldDefinition& def = definitions[i];
        const bool is_top_field = i == 0;
        const QString& value = field_value(*box, def);
        if (!is_field_shown(visibility_rule(ctx, type, def.field_id), is_unfilled(value), is_top_field)) continue;

        QString label = field_label(ctx, type, def);
        if (is_top_field) label += QStringLiteral("  (ID=%1)").arg(box->dict_box_id);
        const auto [kept_label, kept_value] =
            reused < previous.size() ? previous[reused++] : std::pair<ItemId, ItemId>{0, 0};
        const ItemId label_item = place_field_text(ctx, kept_label, b.x + side_margin, current_y,
                                                   {label, style.label_font, color_text_2()}, style.tags, shared_tags);

        const double value_y = current_y + normal_size;
        const QString shown = display_text(ctx, value);
        const ItemId value_item = place_field_text(
            ctx, kept_value, b.x + side_margin, value_y,
            {shown, is_top_field ? style.top_value_font : style.value_font, color_text_1(), style.wrap_width},
            style.tags, shared_tags);

        double block_height = min_block_height;
        double block_bottom = value_y + min_block_height;
        if (const auto extent = ctx.canvas.bbox(value_item)) {
            block_height = std::max<double>(min_block_height, extent->height());
            block_bottom = extent->bottom();
        }
        current_y = value_y + block_height + field_gap;
        max_y = std::max(max_y, block_bottom);
        box->dict_box_field_item_ids.emplace_back(label_item, value_item);
    }

    delete_field_items(ctx, std::span(previous).subspan(reused));

    const double needed_height = std::max(max_y + bottom_margin - b.y, BOX_DEFAULT_HEIGHT * z);
    box->dict_box_log_height = needed_height / z;
    place_box_frame(ctx, *box, b.x, b.y, b.w, needed_height);
}

// Does not touch the record. If the caller had not stored the new position, the next full layout
// would put the box back at its old place.
void _shift_box_canvas_items(ElementContext& ctx, int box_id, double log_dx, double log_dy) {
    if (!ctx.registries.boxes.contains(box_id)) return;
    const double dx = log_dx * ctx.zoom_level;
    const double dy = log_dy * ctx.zoom_level;
    // Without a distance nothing changes on the canvas, so the fixation and layering work is
    // skipped too.
    if (dx == 0 && dy == 0) return;
    // Every item of the box carries its element tag: one move shifts them all.
    ctx.canvas.move(make_element_tag(ElementKind::box, box_id), dx, dy);
    _refresh_fixation_of_target(ctx, ElementKind::box, box_id);
    _ensure_layering_order(ctx.canvas);
}

void _update_all_4_port_elements_canvas_geometry(ElementContext& ctx, std::string_view element_tag) {
    const auto parts = _split_element_tag(element_tag);
    if (!parts) return;
    switch (parts->kind) {
        case ElementKind::box:
            if (!ctx.registries.boxes.contains(parts->id)) return;
            update_box_geometry(ctx, element_tag);
            break;
        case ElementKind::node:
        case ElementKind::marker:
            if (!_get_all_4_port_elements_info(ctx.registries, element_tag)) return;
            _update_round_element_geometry(ctx, element_tag);
            break;
        case ElementKind::connector:
        case ElementKind::rhomb:
        case ElementKind::frame:
        case ElementKind::swimlane:
        case ElementKind::meander:
        case ElementKind::meander_sum:
            return;
    }
    // after_four_port_geometry. Nodes and markers own no points.
    if (parts->kind == ElementKind::box) {
        after_box_geometry(ctx, parts->id);
        return;
    }
    _ensure_layering_order(ctx.canvas);
}

}  // namespace zv
