/*
 * Builds the circular elements, nodes and markers, and keeps their canvas items in step with their
 * records. Creation takes a number, draws disc, ring, letter and ports at the origin, writes the
 * item numbers and logical centre into a record, and hands it to registration, which stores,
 * links, tags and lays it out. Both record types are reached through FourPortFields, whose members
 * refer into the record, so one template and one geometry update serve both. Positions are kept in
 * logical units and multiplied by the zoom when drawn.
 */
#include "elements/round_elements.h"

#include "canvas/element_tags.h"
#include "canvas/world.h"
#include "core/role_tags.h"
#include "elements/box_types.h"
#include "elements/boxes.h"
#include "elements/fixation_points.h"

#include <iostream>

namespace zv {

namespace {

canvas::Font letter_font(const ElementContext& ctx) {
    return {ctx.font_family, zoomed_font_size(2 * TEXT_FONT_SIZE, ctx.zoom_level), /*bold=*/true};
}

// The ring is optional in the shared fields, so this may be called for round elements alone.
RoundElementItems items_of(const FourPortFields& f) {
    return {f.shape_id, *f.ring_id, f.title_id, f.ports};
}

// Kind tag, element tag, type, then the item's role ("node_rect", ...).
void tag_round_element_items(canvas::ItemCanvas& canvas, const RoundElementItems& items, const std::string& kind,
                             const std::string& element_tag, const std::string& type) {
    const auto tag = [&](ItemId item, const char* role_ending) {
        for (const std::string& t : {kind, element_tag, type, kind + role_ending}) canvas.add_tag(item, t);
    };
    tag(items.disc, role::ROUND_DISC_ENDING);
    tag(items.ring, role::ROUND_RING_ENDING);
    tag(items.letter, role::ROUND_LETTER_ENDING);
    for (ItemId port : items.ports) tag(port, role::ROUND_PORT_ENDING);
}

// The fields are looked up by tag, so the record must already be stored. Ports are linked and
// items tagged before the layout runs.
std::string register_items(ElementContext& ctx, const std::string& element_tag) {
    const auto f = _get_all_4_port_elements_info(ctx.registries, element_tag);
    register_four_port_ports(ctx.registries, f->ports, element_tag);
    tag_round_element_items(ctx.canvas, items_of(*f), std::string(kind_name(f->kind)), element_tag, f->type);
    _update_all_4_port_elements_canvas_geometry(ctx, element_tag);
    return element_tag;
}

// Canvas to logical units, then onto the grid: 90 at zoom 0.5 is 180 before snapping.
QPointF snapped_log_centre(const ElementContext& ctx, double canvas_x, double canvas_y) {
    return {snap_to_grid(canvas_x / ctx.zoom_level), snap_to_grid(canvas_y / ctx.zoom_level)};
}

void print_created(std::string_view type, int id, ItemId disc) {
    std::cout << "⚪ Rundelement erstellt: Typ=" << type << ", ID=" << id << ", Scheibe=" << disc << std::endl;
}

}  // namespace

QString round_element_letter(const ElementContext& ctx, std::string_view element_type) {
    if (element_type == NODE_TYPE) return {};
    return ctx.texts.translate("language_marker_letter_" + std::string(element_type));
}

RoundElementItems _draw_round_element_items(ElementContext& ctx, std::string_view element_type) {
    canvas::ItemCanvas& canvas = ctx.canvas;
    RoundElementItems items;

    // The disc is given a fill and no outline, the ring an outline and no fill, so the ring can be
    // restyled without touching the disc.
    canvas::ItemOptions disc;
    disc.fill = QColor(round_element_fill_color(ctx.settings, element_type));
    items.disc = canvas.create_oval(0, 0, 0, 0, disc, {});

    canvas::ItemOptions ring;
    ring.outline = QColor(COLOR_ROUND_ELEMENT_RING);
    ring.width = 1;
    items.ring = canvas.create_oval(0, 0, 0, 0, ring, {});

    // A node gets a letter item too, with empty text, so the layout can treat both kinds alike.
    canvas::ItemOptions letter;
    letter.text = round_element_letter(ctx, element_type);
    letter.font = letter_font(ctx);
    letter.fill = QColor(_resolve_marker_letter_color(ctx.settings));
    letter.anchor = canvas::Anchor::Center;
    items.letter = canvas.create_text(0, 0, letter, {});

    canvas::ItemOptions port;
    port.fill = QColor(COLOR_PORTS);
    port.outline = QColor(COLOR_PORTS);
    port.width = 1;
    for (ItemId& p : items.ports) p = canvas.create_polygon(port_diamond_coords(0, 0, 0), port, {});
    return items;
}

std::string _register_round_element(ElementContext& ctx, NodeRecord record) {
    return register_items(ctx, _store_all_4_port_elements_info(ctx.registries, std::move(record)));
}

std::string _register_round_element(ElementContext& ctx, MarkerRecord record) {
    return register_items(ctx, _store_all_4_port_elements_info(ctx.registries, std::move(record)));
}

namespace {

// Nodes and markers are made the same way; only their record type differs.
template <class Record>
std::string create_round_element(ElementContext& ctx, std::string_view type, double canvas_x, double canvas_y) {
    const QPointF centre = snapped_log_centre(ctx, canvas_x, canvas_y);
    Record record;
    // Writes through these fields land in record, although fields itself is const.
    const FourPortFields fields = four_port_fields(record);
    fields.id = ctx.registries.take_next_id(Record::KIND);
    // Tested before anything is drawn, so a failure leaves no items behind and yields an empty
    // tag.
    if (fields.id == 0) {
        std::cout << "⚠️ Keine freie Elementnummer mehr: " << type << std::endl;
        return {};
    }
    const RoundElementItems items = _draw_round_element_items(ctx, type);
    fields.type = std::string(type);
    fields.shape_id = items.disc;
    *fields.ring_id = items.ring;
    fields.title_id = items.letter;
    fields.ports = items.ports;
    fields.log_x = centre.x();
    fields.log_y = centre.y();
    *fields.log_radius = GRID_SIZE;
    // Copied out before the record is moved away, because fields still refers to the local one.
    const int id = fields.id;
    const std::string tag = _register_round_element(ctx, std::move(record));
    print_created(type, id, items.disc);
    return tag;
}

}  // namespace

std::string _create_node(ElementContext& ctx, double canvas_x, double canvas_y) {
    return create_round_element<NodeRecord>(ctx, NODE_TYPE, canvas_x, canvas_y);
}

std::string _create_marker(ElementContext& ctx, std::string_view marker_type, double canvas_x, double canvas_y) {
    return create_round_element<MarkerRecord>(ctx, marker_type, canvas_x, canvas_y);
}

void _update_round_element_geometry(ElementContext& ctx, std::string_view element_tag) {
    const auto f = _get_all_4_port_elements_info(ctx.registries, element_tag);
    if (!f || !f->ring_id) return;
    // A fixed marker sits on its point, wherever its record was moved to.
    if (f->kind == ElementKind::marker)
        if (const MarkerRecord* marker = ctx.registries.markers.find(f->id))
            if (const FixationPointEntry* point = _get_fixation_point_for_marker(ctx.registries, *marker)) {
                // This overwrites the centre in the record itself, so the correction lasts beyond
                // this drawing.
                f->log_x = point->marker_log_x;
                f->log_y = point->marker_log_y;
            }
    canvas::ItemCanvas& canvas = ctx.canvas;
    const double z = ctx.zoom_level;
    const double cx = f->log_x * z;
    const double cy = f->log_y * z;
    const double R = *f->log_radius * z;
    const double r = HANDLE_SIZE * z;

    // Disc and ring share one bounding box: centre 100 and radius 20 at zoom 2 span 160 to 240.
    canvas.set_coords(f->shape_id, {cx - R, cy - R, cx + R, cy + R});
    canvas.set_coords(*f->ring_id, {cx - R, cy - R, cx + R, cy + R});

    // The selection is looked up by the disc's item number, so the disc stands for the whole
    // element.
    const bool selected = ctx.selection.contains(f->shape_id);
    bool fixed = false;
    if (f->kind == ElementKind::marker)
        if (const MarkerRecord* marker = ctx.registries.markers.find(f->id)) fixed = marker->dict_marker_is_fixated;
    canvas.itemconfigure(*f->ring_id, [&](canvas::ItemOptions& o) {
        // Selected wins over fixed. Colour and width are both written on every run, so after
        // deselecting another update is enough to restore the ring.
        o.outline = QColor(selected ? COLOR_SELECTION : fixed ? COLOR_ROUND_ELEMENT_RING_FIX : COLOR_ROUND_ELEMENT_RING);
        o.width = selected ? 2 : 1;
    });

    canvas.set_coords(f->title_id, {cx, cy});
    canvas.itemconfigure(f->title_id, [&](canvas::ItemOptions& o) { o.font = letter_font(ctx); });

    // Top, right, bottom, left, by index into ports; rhombs start at the left corner instead.
    const std::array<QPointF, 4> centres = {{{cx, cy - R}, {cx + R, cy}, {cx, cy + R}, {cx - R, cy}}};
    for (std::size_t i = 0; i < centres.size(); ++i)
        canvas.set_coords(f->ports[i], port_diamond_coords(centres[i].x(), centres[i].y(), r));
}

}  // namespace zv
