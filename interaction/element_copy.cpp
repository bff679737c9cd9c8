/*
 * Duplicates elements, clears a box's texts, and switches or detaches connectors. Most copies
 * follow one path: find the source record, save what is needed from it, create a new element at an
 * offset position, look the new record up by id, transfer the remaining fields and texts, then
 * update geometry and layering. The order matters, because creating can move the registry's
 * storage and the geometry update draws from the record's fields. A copy returns the new element's
 * tag, or an empty string when the source is missing or creation fails.
 */
#include "interaction/element_copy.h"

#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "core/role_tags.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "interaction/connector_interaction.h"
#include "interaction/interaction_context.h"
#include "textfields/field_definitions.h"

#include <array>
#include <iostream>

namespace zv {

namespace {

// Copies sit one grid step below and to the right of their source;
// swimlanes and meanders, which would otherwise cover it, two steps.
constexpr double COPY_OFFSET = GRID_SIZE;
// Both offsets are logical. They are added to the stored coordinates before scaling: at zoom 2, a
// source at logical x 100 is created at canvas x (100 + offset) * 2.
constexpr double WIDE_COPY_OFFSET = 2 * GRID_SIZE;

// Fixed texts for sources whose text item is missing.
const QString FRAME_FALLBACK_LABEL = QStringLiteral("Rahmen-Beschriftung");
// Used only when the title item no longer exists. An existing item that is not a text gives an
// empty title instead, while a frame falls back to its fixed label in both cases.
const QString MEANDER_SUM_FALLBACK_TITLE = QStringLiteral("DLZ-Mäander Summen");

// The text a text item shows; none for a missing item or one of another type.
std::optional<QString> item_text(const canvas::ItemCanvas& canvas, std::optional<ItemId> item) {
    if (!item) return std::nullopt;
    const canvas::Item* found = canvas.item(*item);
    if (!found || found->type != canvas::ItemType::Text) return std::nullopt;
    // An empty text still counts as a value, so value_or does not bring a fixed label back where
    // the user has emptied it.
    return found->options.text;
}

void set_item_text(canvas::ItemCanvas& canvas, ItemId item, const QString& text) {
    canvas.itemconfigure(item, [&](canvas::ItemOptions& o) { o.text = text; });
}

// Refuses malformed tags as well as tags of another kind, so a node's tag handed to a box function
// finds nothing instead of the box with the same number.
std::optional<int> id_of_kind(std::string_view tag, ElementKind kind) {
    const auto parts = _split_element_tag(tag);
    if (!parts || parts->kind != kind) return std::nullopt;
    return parts->id;
}

// The record type supplies the expected kind through KIND. The returned pointer goes into the
// registry: read what you need from it before adding another record of that type.
template <class Record>
const Record* find_tagged(Registry<Record>& registry, std::string_view tag) {
    const auto id = id_of_kind(tag, Record::KIND);
    return id ? registry.find(*id) : nullptr;
}

// Gives a dot the look of an undocked end: fill and outline in one colour, outline width 1.
void paint_free(canvas::ItemCanvas& canvas, ItemId item, const char* color) {
    canvas.itemconfigure(item, [&](canvas::ItemOptions& o) {
        o.fill = QColor(color);
        o.outline = QColor(color);
        o.width = 1;
    });
}

}  // namespace

// Unlike the other copies, this one fills a record itself and registers it instead of calling a
// create function. Coordinates therefore stay logical and no zoom is applied.
std::string _box_copy(InteractionContext& ictx, std::string_view box_tag) {
    ElementContext& ctx = ictx.elements;
    const BoxRecord* source = find_tagged(ctx.registries.boxes, box_tag);
    if (!source) return {};
    BoxRecord copy;
    copy.dict_box_id = ctx.registries.take_next_id(ElementKind::box);
    // An id of 0 means none was available; nothing has been registered at this point, so the
    // function can simply leave.
    if (copy.dict_box_id == 0) return {};
    copy.dict_box_type = source->dict_box_type;
    copy.dict_box_log_x = source->dict_box_log_x + COPY_OFFSET;
    copy.dict_box_log_y = source->dict_box_log_y + COPY_OFFSET;
    copy.dict_box_log_width = source->dict_box_log_width;
    copy.dict_box_log_height = source->dict_box_log_height;
    // The field layout rebuilds the values by field name from this map.
    copy.dict_box_data = source->dict_box_data;
    // Registered like a loaded box: no automatic box connector for a copied
    // problem or note box.
    const std::string tag = _register_box(ctx, std::move(copy));
    // The source pointer is not used after registration, which may have moved the records. The
    // message below relies only on the two tags.
    _ensure_layering_order(ctx.canvas);
    std::cout << "📋 Box kopiert: " << box_tag << " -> " << tag << std::endl;
    return tag;
}

std::string _node_copy(InteractionContext& ictx, std::string_view node_tag) {
    ElementContext& ctx = ictx.elements;
    const NodeRecord* source = find_tagged(ctx.registries.nodes, node_tag);
    if (!source) return {};
    // Records store logical coordinates, while the create functions take canvas coordinates, hence
    // the multiplication by the zoom. The source is read only while the arguments are computed,
    // before the creation can invalidate it.
    const double z = ctx.zoom_level;
    return _create_node(ctx, (source->dict_node_log_x + COPY_OFFSET) * z, (source->dict_node_log_y + COPY_OFFSET) * z);
}

std::string _marker_copy(InteractionContext& ictx, std::string_view marker_tag) {
    ElementContext& ctx = ictx.elements;
    const MarkerRecord* source = find_tagged(ctx.registries.markers, marker_tag);
    if (!source) return {};
    const double z = ctx.zoom_level;
    // A new marker is free, whether its source is fixed or not.
    const std::string type = source->dict_marker_type;
    // The type is passed from a local string, not from the source record, so it stays valid while
    // the registry grows.
    return _create_marker(ctx, type, (source->dict_marker_log_x + COPY_OFFSET) * z,
                          (source->dict_marker_log_y + COPY_OFFSET) * z);
}

std::string _rhomb_copy(InteractionContext& ictx, int rhomb_id) {
    ElementContext& ctx = ictx.elements;
    const RhombRecord* source = ctx.registries.rhombs.find(rhomb_id);
    // A rhomb without a type cannot be created anew, so it is refused like a missing one.
    if (!source || source->dict_rhomb_type.empty()) return {};
    const double z = ctx.zoom_level;
    const std::string type = source->dict_rhomb_type;
    const std::string symbol_key = source->dict_rhomb_symbol_key;
    // Type, symbol key and label are all taken before the creation, after which the source pointer
    // may no longer be valid. A missing label item gives an empty label.
    const QString label = item_text(ctx.canvas, source->dict_rhomb_label_text_id).value_or(QString());
    const int id = _create_rhomb(ctx, type, (source->dict_rhomb_log_x + COPY_OFFSET) * z,
                                 (source->dict_rhomb_log_y + COPY_OFFSET) * z);
    // Creation reports failure with id 0. The record is looked up by id because only the registry
    // knows where it is stored now.
    RhombRecord* copy = id ? ctx.registries.rhombs.find(id) : nullptr;
    if (!copy) return {};
    // An empty key in the source leaves the symbol that creation chose for this type.
    if (!symbol_key.empty()) copy->dict_rhomb_symbol_key = symbol_key;
    set_item_text(ctx.canvas, copy->dict_rhomb_label_text_id, label);
    // Runs after the symbol key and label are in place, so that the drawing reflects them and not
    // the defaults.
    _update_rhomb_canvas_geometry(ctx, id);
    _ensure_layering_order(ctx.canvas);
    return make_element_tag(ElementKind::rhomb, id);
}

// Copies type, both end positions, symbol and label texts, but not the docking: the copy lies free
// beside its source even if that is docked at both ends.
std::string _connector_copy(InteractionContext& ictx, int connector_id) {
    ElementContext& ctx = ictx.elements;
    const ConnectorRecord* source = ctx.registries.connectors.find(connector_id);
    if (!source || source->dict_connector_type.empty()) return {};
    const double z = ctx.zoom_level;
    const ConnectorRecord from = *source;  // the creation below may move the registry's storage
    const int id = _create_connector(ctx, from.dict_connector_type, (from.dict_connector_log_x1 + COPY_OFFSET) * z,
                                     (from.dict_connector_log_y1 + COPY_OFFSET) * z,
                                     (from.dict_connector_log_x2 + COPY_OFFSET) * z,
                                     (from.dict_connector_log_y2 + COPY_OFFSET) * z);
    ConnectorRecord* copy = id ? ctx.registries.connectors.find(id) : nullptr;
    if (!copy) return {};
    if (!from.dict_connector_symbol_key.empty()) copy->dict_connector_symbol_key = from.dict_connector_symbol_key;
    using Label = std::optional<ItemId> ConnectorRecord::*;
    // Walks the four label slots through member pointers, so that source and copy are addressed by
    // the same slot.
    for (const Label label : {&ConnectorRecord::dict_connector_text_top_id, &ConnectorRecord::dict_connector_text_fifo_id,
                              &ConnectorRecord::dict_connector_text_quantity_id,
                              &ConnectorRecord::dict_connector_text_frequency_id}) {
        // Either connector may lack a label slot; the text is transferred only where both have
        // one. If the source's slot names a missing item, the copy's label is emptied.
        if (!(from.*label) || !(copy->*label)) continue;
        set_item_text(ctx.canvas, *(copy->*label), item_text(ctx.canvas, from.*label).value_or(QString()));
    }
    // A new connector is undocked at both ends already.
    _update_connector_canvas_geometry(ctx, id);
    _ensure_layering_order(ctx.canvas);
    // Leaves the copy's end selected, which changes the shared connector interaction state. It
    // comes last, when geometry and layering of the new connector are settled.
    _connector_select_end(ictx, id, ConnectorEnd::end);
    return make_element_tag(ElementKind::connector, id);
}

std::string _frame_copy(InteractionContext& ictx, int frame_id) {
    ElementContext& ctx = ictx.elements;
    const FrameRecord* source = ctx.registries.frames.find(frame_id);
    if (!source) return {};
    // Read from the canvas through the source pointer, so it has to precede the creation, as does
    // the record copy below.
    const QString label = item_text(ctx.canvas, source->dict_frame_text_id).value_or(FRAME_FALLBACK_LABEL);
    const FrameRecord from = *source;
    const double z = ctx.zoom_level;
    const int id = _create_frame(ctx, (from.dict_frame_log_x + COPY_OFFSET) * z, (from.dict_frame_log_y + COPY_OFFSET) * z);
    FrameRecord* copy = id ? ctx.registries.frames.find(id) : nullptr;
    if (!copy) return {};
    // Creation takes only a position, so the size is written afterwards and becomes visible with
    // the geometry update below.
    copy->dict_frame_log_width = from.dict_frame_log_width;
    copy->dict_frame_log_height = from.dict_frame_log_height;
    set_item_text(ctx.canvas, copy->dict_frame_text_id, label);
    _update_frame_canvas_geometry(ctx, id);
    _ensure_layering_order(ctx.canvas);
    return make_element_tag(ElementKind::frame, id);
}

std::string _swimlane_copy(InteractionContext& ictx, int swimlane_id) {
    ElementContext& ctx = ictx.elements;
    const SwimlaneRecord* source = ctx.registries.swimlanes.find(swimlane_id);
    if (!source) return {};
    const SwimlaneRecord from = *source;
    const double z = ctx.zoom_level;
    // Only the vertical position is carried over and shifted; the x argument is a fixed 0.
    const int id = _create_swimlane(ctx, 0, (from.dict_swimlane_log_y + WIDE_COPY_OFFSET) * z);
    SwimlaneRecord* copy = id ? ctx.registries.swimlanes.find(id) : nullptr;
    if (!copy) return {};
    copy->dict_swimlane_text = from.dict_swimlane_text;
    copy->dict_swimlane_log_height = from.dict_swimlane_log_height;
    // The geometry update lays the lane out for its height and renders the
    // label image of the copied text.
    _update_swimlane_canvas_geometry(ctx, id);
    _ensure_layering_order(ctx.canvas);
    return make_element_tag(ElementKind::swimlane, id);
}

std::string _meander_copy(InteractionContext& ictx, int meander_id) {
    ElementContext& ctx = ictx.elements;
    const MeanderRecord* source = ctx.registries.meanders.find(meander_id);
    if (!source || source->dict_meander_type.empty()) return {};
    const MeanderRecord from = *source;
    const double z = ctx.zoom_level;
    // Creation takes only the first foot. The second gets its place from the assignments below:
    // feet at logical x 100 and 300 move by the same offset, and the width stays 200.
    const int id = _create_meander(ctx, from.dict_meander_type, (from.dict_meander_log_x1 + WIDE_COPY_OFFSET) * z,
                                   (from.dict_meander_log_y1 + WIDE_COPY_OFFSET) * z);
    MeanderRecord* copy = id ? ctx.registries.meanders.find(id) : nullptr;
    if (!copy) return {};
    // Both feet moved alike: the copy keeps the source's width and slope.
    copy->dict_meander_log_x1 = from.dict_meander_log_x1 + WIDE_COPY_OFFSET;
    copy->dict_meander_log_y1 = from.dict_meander_log_y1 + WIDE_COPY_OFFSET;
    copy->dict_meander_log_x2 = from.dict_meander_log_x2 + WIDE_COPY_OFFSET;
    copy->dict_meander_log_y2 = from.dict_meander_log_y2 + WIDE_COPY_OFFSET;
    // The geometry update shows it through the formula display.
    copy->dict_meander_text = from.dict_meander_text;
    // The handle ids are saved before the geometry update, so the loop after it does not depend on
    // the record pointer.
    const std::array<ItemId, 2> handles = {copy->dict_meander_handle_start_id, copy->dict_meander_handle_end_id};
    _update_meander_canvas_geometry(ctx, id);
    // tag_raise takes a string, so the item id is passed as decimal text to raise this one handle.
    for (const ItemId handle : handles) ctx.canvas.tag_raise(std::to_string(handle));
    _ensure_layering_order(ctx.canvas);
    // No sum lists the copy: the lists name meanders, and nothing adds it.
    return make_element_tag(ElementKind::meander, id);
}

// Copies a sum with its size, texts, manual values, display modes and meander lists. The automatic
// values are not taken over but recalculated from the copied lists.
std::string _meander_sum_copy(InteractionContext& ictx, int meander_sum_id) {
    ElementContext& ctx = ictx.elements;
    const MeanderSumRecord* source = ctx.registries.meander_sums.find(meander_sum_id);
    if (!source) return {};
    const MeanderSumRecord from = *source;
    const canvas::ItemCanvas& canvas = ctx.canvas;
    const QString title = canvas.exists(from.dict_meander_sum_title_id)
                              ? item_text(canvas, from.dict_meander_sum_title_id).value_or(QString())
                              : MEANDER_SUM_FALLBACK_TITLE;
    // The field texts are collected by name before the new sum is created, because its text items
    // have ids of their own and only the names can link the two sets.
    std::vector<std::pair<std::string, QString>> field_texts;
    for (const MeanderSumField& field : from.dict_meander_sum_field_items)
        field_texts.emplace_back(field.name, item_text(canvas, field.text_id).value_or(QString()));

    const double z = ctx.zoom_level;
    const int id = _create_meander_sum(ctx, (from.dict_meander_sum_log_x + COPY_OFFSET) * z,
                                       (from.dict_meander_sum_log_y + COPY_OFFSET) * z);
    MeanderSumRecord* copy = id ? ctx.registries.meander_sums.find(id) : nullptr;
    if (!copy) return {};
    copy->dict_meander_sum_log_width = from.dict_meander_sum_log_width;
    copy->dict_meander_sum_log_height = from.dict_meander_sum_log_height;
    // An unset manual value becomes an empty string, so the copy has both manual values set even
    // where the source had none.
    copy->dict_meander_sum_manual_top_value = from.dict_meander_sum_manual_top_value.value_or(QString());
    copy->dict_meander_sum_manual_bottom_value = from.dict_meander_sum_manual_bottom_value.value_or(QString());
    copy->dict_meander_sum_display_top_mode = from.dict_meander_sum_display_top_mode;
    copy->dict_meander_sum_display_bottom_mode = from.dict_meander_sum_display_bottom_mode;
    // The lists hold meander ids, so the copy sums the same meanders as its source, not copies of
    // them.
    copy->dict_meander_sum_auto_top_meander_ids = from.dict_meander_sum_auto_top_meander_ids;
    copy->dict_meander_sum_auto_bottom_meander_ids = from.dict_meander_sum_auto_bottom_meander_ids;
    // Emptied so that no figure is left from the creation; the recalculation further down supplies
    // new ones.
    copy->dict_meander_sum_auto_top_value.clear();
    copy->dict_meander_sum_auto_bottom_value.clear();

    canvas::ItemCanvas& target = ctx.canvas;
    set_item_text(target, copy->dict_meander_sum_title_id, title);
    // Fields are matched by name, not by position. A name that the new sum does not have is
    // skipped without notice.
    for (const auto& [name, text] : field_texts)
        for (const MeanderSumField& field : copy->dict_meander_sum_field_items)
            if (field.name == name) set_item_text(target, field.text_id, text);

    _update_meander_sum_canvas_geometry(ctx, id);
    // Both automatic values are recalculated before the display fields are refreshed, so that a
    // display in automatic mode can show the new figures.
    _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_top);
    _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_bottom);
    _refresh_meander_sum_display_fields(ctx, id);
    _update_meander_sum_fields(ctx, id);
    _ensure_layering_order(target);
    return make_element_tag(ElementKind::meander_sum, id);
}

// Parses the tag once and dispatches on its kind. Boxes, nodes and markers receive the whole tag
// and check it again themselves; the other kinds receive the bare id.
std::string copy_element(InteractionContext& ctx, std::string_view element_tag) {
    const auto parts = _split_element_tag(element_tag);
    if (!parts) return {};
    switch (parts->kind) {
        case ElementKind::box: return _box_copy(ctx, element_tag);
        case ElementKind::node: return _node_copy(ctx, element_tag);
        case ElementKind::marker: return _marker_copy(ctx, element_tag);
        case ElementKind::connector: return _connector_copy(ctx, parts->id);
        case ElementKind::rhomb: return _rhomb_copy(ctx, parts->id);
        case ElementKind::frame: return _frame_copy(ctx, parts->id);
        case ElementKind::swimlane: return _swimlane_copy(ctx, parts->id);
        case ElementKind::meander: return _meander_copy(ctx, parts->id);
        case ElementKind::meander_sum: return _meander_sum_copy(ctx, parts->id);
    }
    // Reached only for a kind value outside the cases above, and answers like any other failed
    // copy.
    return {};
}

void _box_clear_text(InteractionContext& ictx, std::string_view box_tag) {
    ElementContext& ctx = ictx.elements;
    const auto id = id_of_kind(box_tag, ElementKind::box);
    BoxRecord* box = id ? ctx.registries.boxes.find(*id) : nullptr;
    if (!box) return;
    // The definitions depend on the box type. A type without any leaves the box untouched,
    // including its geometry.
    const FieldDefinitionList& definitions = _get_box_field_definitions(ctx.fields, box->dict_box_type);
    if (definitions.empty()) return;
    const QString unfilled = QStringLiteral("???");
    for (const FieldDefinition& def : definitions) {
        // Each field is held twice, by name in the data and by id in the values. Both are
        // overwritten, since the layout rebuilds from the names and would otherwise bring the old
        // text back.
        box->dict_box_data.insert_or_assign(def.field_name, unfilled);
        box->dict_box_field_values.insert_or_assign(def.field_id, unfilled);
    }
    // The box may shrink: its ports move, and the ends docked there with them.
    const PortItems ports = box->dict_box_ports;
    // The box comes first, then the connectors: the other way round, docked ends would be aligned
    // with the ports' old places.
    _update_all_4_port_elements_canvas_geometry(ctx, box_tag);
    _update_all_connected_connectors(ctx, std::vector<ItemId>(ports.begin(), ports.end()));
}

// Swaps push and pull within the same family, material or info. Type, dash, symbol key and the
// line's tags change together, and a second call restores the type.
void _change_push_pull(InteractionContext& ictx, int connector_id) {
    ElementContext& ctx = ictx.elements;
    ConnectorRecord* c = ctx.registries.connectors.find(connector_id);
    if (!c) return;
    // One direction of the swap; dashed_after says whether the line is dashed once it has the new
    // type.
    struct Switch {
        std::string_view before, after;
        bool dashed_after;
    };
    static constexpr std::array<Switch, 4> SWITCHES = {{
        {"push_material_connector", "pull_material_connector", false},
        {"pull_material_connector", "push_material_connector", true},
        {"push_info_connector", "pull_info_connector", false},
        {"pull_info_connector", "push_info_connector", true},
    }};
    // Each type stands in the before column once, so at most one row matches and the loop needs no
    // break. The pointer stays valid because the table is static.
    const Switch* found = nullptr;
    for (const Switch& s : SWITCHES)
        if (s.before == c->dict_connector_type) found = &s;
    if (!found) return;  // a box connector (or an unknown type) stays as it is

    c->dict_connector_type = std::string(found->after);
    // Push lines get a dash pattern of 5 on and 5 off, pull lines are solid.
    c->dict_connector_dash = found->dashed_after ? std::optional(std::pair{5, 5}) : std::nullopt;

    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> PREFIXES = {{
        {"push_material_", "pull_material_"},
        {"pull_material_", "push_material_"},
        {"push_info_", "pull_info_"},
        {"pull_info_", "push_info_"},
    }};
    // Only the prefix is exchanged: "push_info_a" becomes "pull_info_a". A key with none of these
    // prefixes is kept as it is.
    std::string& key = c->dict_connector_symbol_key;
    for (const auto& [from, to] : PREFIXES)
        if (key.starts_with(from)) {
            key = std::string(to) + key.substr(from.size());
            // Needed for the result: without it, a key just changed from push to pull would match
            // the next row and be changed back.
            break;
        }

    canvas::ItemCanvas& canvas = ctx.canvas;
    const ItemId line = c->dict_connector_line_id;
    if (canvas.exists(line)) {
        // The line carries its type as a tag, so the old tags have to go. They are read into a
        // list first, because removing them changes the item being walked; all are dropped, then
        // the standard four are added.
        const std::vector<std::string> old_tags = canvas.gettags(line);
        for (const std::string& t : old_tags) canvas.remove_tag(line, t);
        for (const std::string& t : {std::string(kind_name(ElementKind::connector)),
                                     make_element_tag(ElementKind::connector, connector_id),
                                     std::string(role::CONNECTOR_LINE), c->dict_connector_type})
            canvas.add_tag(line, t);
    }
    // Last, so that the redraw works from the new type, dash and symbol key.
    _update_connector_canvas_geometry(ctx, connector_id);
    std::cout << "🔁 Verbinder " << connector_id << " ist jetzt " << c->dict_connector_type << std::endl;
}

void _connector_detach_placeholder(InteractionContext& ictx, int connector_id) {
    ElementContext& ctx = ictx.elements;
    ConnectorRecord* c = ctx.registries.connectors.find(connector_id);
    if (!c) return;
    // The port's side of the link is removed first, while the record still names the port. An end
    // without a port, or whose port has no links registered, is passed over.
    for (const ConnectorEnd end : {ConnectorEnd::start, ConnectorEnd::end}) {
        const std::optional<ItemId> port = connector_end(*c, end).port_id;
        if (port && ctx.registries.port_links.contains(*port)) unregister_docked_end(ctx, *port, {connector_id, end});
    }
    canvas::ItemCanvas& canvas = ctx.canvas;
    // Circle and dots get the colours of a free connector. No coordinates are written here.
    canvas.itemconfigure(c->dict_connector_circle_id,
                         [](canvas::ItemOptions& o) { o.outline = QColor(COLOR_CONNECTOR_CIRCLES); });
    paint_free(canvas, c->dict_connector_start_dot_id, COLOR_DOTS_BLACK);
    paint_free(canvas, c->dict_connector_end_dot_id, COLOR_DOTS_BLACK);
    // The end's own port fields are cleared only now, because the loop above reads the port ids
    // from them.
    _connector_clear_end_port_fields(*c, ConnectorEnd::start);
    _connector_clear_end_port_fields(*c, ConnectorEnd::end);
    std::cout << "✂️ Verbinder " << connector_id << " gelöst" << std::endl;
}

}  // namespace zv
