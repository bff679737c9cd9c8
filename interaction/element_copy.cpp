/*
 * Copies elements of every kind, and holds three edits used by the context menu: clearing a box's
 * texts, switching a connector between push and pull, and detaching it. The copy functions look up
 * the source record, take its value and pass it to the copy_from_record overload for its type.
 * That overload copies the document fields, moves the position, takes a new number, registers the
 * result and returns its tag, or an empty string on failure. A caller can also take a record's
 * value with element_record_value and place it later through copy_from_record_value, where times
 * says how many offsets away the copy lands. Numbers are taken before registration, because the
 * registered items and the returned tag depend on them.
 */
#include "interaction/element_copy.h"

#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "core/role_tags.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/registry.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/record_fields.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "interaction/connector_interaction.h"
#include "interaction/interaction_context.h"
#include "textfields/field_definitions.h"

#include <array>
#include <iostream>
#include <type_traits>

namespace zv {

namespace {

// Copies sit one grid step below and to the right of their source;
// swimlanes and meanders, which would otherwise cover it, two steps.
constexpr double COPY_OFFSET = GRID_SIZE;
// Both offsets are multiplied by the times argument: with times 3 a box lands three grid steps
// from its source, a meander six.
constexpr double WIDE_COPY_OFFSET = 2 * GRID_SIZE;

// Nothing for a tag that does not split or that names another kind, so a node's tag handed to a
// box function finds no box, even if a box with the same number exists.
std::optional<int> id_of_kind(std::string_view tag, ElementKind kind) {
    const auto parts = _split_element_tag(tag);
    if (!parts || parts->kind != kind) return std::nullopt;
    return parts->id;
}

// The result points into the registry, so it must not be kept across storing a new record there.
template <class Record>
const Record* find_tagged(Registry<Record>& registry, std::string_view tag) {
    const auto id = id_of_kind(tag, Record::KIND);
    return id ? registry.find(*id) : nullptr;
}

// Gives an end dot the look of an undocked end: one colour for fill and outline, and an outline of
// width 1.
void paint_free(canvas::ItemCanvas& canvas, ItemId item, const char* color) {
    canvas.itemconfigure(item, [&](canvas::ItemOptions& o) {
        o.fill = QColor(color);
        o.outline = QColor(color);
        o.width = 1;
    });
}

// A copy takes its source's document fields as the field table marks them:
// everything but its number and its fixation. Canvas items, ports and
// docking are its own, drawn when it is registered.
template <class Record>
Record copy_value(const Record& source) {
    Record copy;
    copy_document_fields(source, copy);
    return copy;
}

// The creators snap a new element's position to the grid; copies placed
// through them did too.
QPointF snapped(double log_x, double log_y) { return {snap_to_grid(log_x), snap_to_grid(log_y)}; }

}  // namespace

// Returns the record by value, so what the caller holds stays usable after the element has been
// changed or deleted. A tag that leads to no element gives nothing.
std::optional<ElementRecordValue> element_record_value(Registries& registries, std::string_view element_tag) {
    return std::visit(
        [](const auto& found) -> std::optional<ElementRecordValue> {
            if constexpr (std::is_same_v<std::decay_t<decltype(found)>, std::monostate>)
                return std::nullopt;
            else
                return ElementRecordValue(*found);
        },
        _get_element_info(registries, element_tag));
}

// The position is shifted by whole grid steps and not snapped, so a box that stands off the grid
// has a copy that is off by the same amount.
std::string copy_from_record(InteractionContext& ictx, const BoxRecord& source, int times) {
    ElementContext& ctx = ictx.elements;
    BoxRecord copy = copy_value(source);
    shift_log_position(copy, times * COPY_OFFSET, times * COPY_OFFSET);
    copy.dict_box_id = ctx.registries.take_next_id(ElementKind::box);
    // Number 0 means that none could be had; the copy is dropped before anything is registered,
    // and the empty string tells the caller so.
    if (copy.dict_box_id == 0) return {};
    // Registered like a loaded box: no automatic box connector for a copied
    // problem or note box.
    const std::string tag = _register_box(ctx, std::move(copy));
    _ensure_layering_order(ctx.canvas);
    std::cout << "📋 Box kopiert: " << make_element_tag(ElementKind::box, source.dict_box_id) << " -> " << tag
              << std::endl;
    return tag;
}

namespace {

// Nodes and markers: drawn as a new round element at the snapped position.
template <class Record>
std::string copy_round_element(ElementContext& ctx, Record copy, double log_x, double log_y) {
    // The fields refer into copy, which lets one function serve nodes and markers despite their
    // different member names. All writes through them must come before copy is moved into the
    // registry at the end.
    FourPortFields fields = four_port_fields(copy);
    const QPointF centre = snapped(log_x, log_y);
    fields.log_x = centre.x();
    fields.log_y = centre.y();
    fields.id = ctx.registries.take_next_id(Record::KIND);
    // Checked before drawing, so a missing number leaves no stray items on the canvas.
    if (fields.id == 0) return {};
    // Here the items are drawn first and their ids entered in the record; registering then takes
    // over a record that already knows its items.
    const RoundElementItems items = _draw_round_element_items(ctx, fields.type);
    fields.shape_id = items.disc;
    *fields.ring_id = items.ring;
    fields.title_id = items.letter;
    fields.ports = items.ports;
    return _register_round_element(ctx, std::move(copy));
}

}  // namespace

// Passes the shifted but unsnapped position; copy_round_element does the snapping.
std::string copy_from_record(InteractionContext& ictx, const NodeRecord& source, int times) {
    const double d = times * COPY_OFFSET;
    return copy_round_element(ictx.elements, copy_value(source), source.dict_node_log_x + d,
                              source.dict_node_log_y + d);
}

std::string copy_from_record(InteractionContext& ictx, const MarkerRecord& source, int times) {
    // The copy is free, whether its source is fixed or not.
    const double d = times * COPY_OFFSET;
    return copy_round_element(ictx.elements, copy_value(source), source.dict_marker_log_x + d,
                              source.dict_marker_log_y + d);
}

std::string copy_from_record(InteractionContext& ictx, const RhombRecord& source, int times) {
    ElementContext& ctx = ictx.elements;
    // The type decides the default symbol below, so a record without one is refused before a
    // number is spent on it.
    if (source.dict_rhomb_type.empty()) return {};
    RhombRecord copy = copy_value(source);
    const double d = times * COPY_OFFSET;
    const QPointF centre = snapped(source.dict_rhomb_log_x + d, source.dict_rhomb_log_y + d);
    copy.dict_rhomb_log_x = centre.x();
    copy.dict_rhomb_log_y = centre.y();
    // Only a missing symbol is replaced by the type's default; a symbol chosen for the source is
    // kept.
    if (copy.dict_rhomb_symbol_key.empty())
        copy.dict_rhomb_symbol_key = std::string(rhomb_type_info(copy.dict_rhomb_type).default_symbol_key);
    copy.dict_rhomb_id = ctx.registries.take_next_id(ElementKind::rhomb);
    if (copy.dict_rhomb_id == 0) return {};
    const int id = _register_rhomb(ctx, std::move(copy));
    _ensure_layering_order(ctx.canvas);
    return make_element_tag(ElementKind::rhomb, id);
}

// A copied connector is free at both ends and becomes the selected one, with its end dot selected.
// This is the only copy that changes the connector interaction's state.
std::string copy_from_record(InteractionContext& ictx, const ConnectorRecord& source, int times) {
    ElementContext& ctx = ictx.elements;
    if (source.dict_connector_type.empty()) return {};
    ConnectorRecord copy = copy_value(source);
    // The line as the source draws it: a converted document's dash pattern stays.
    copy.dict_connector_dash = source.dict_connector_dash;
    copy.dict_connector_line_width = source.dict_connector_line_width;
    const double d = times * COPY_OFFSET;
    // Each end is snapped by itself. If the source's ends lie off the grid, as docked ends may,
    // the copy can differ slightly from it in length and slope.
    const QPointF start = snapped(source.dict_connector_log_x1 + d, source.dict_connector_log_y1 + d);
    const QPointF end = snapped(source.dict_connector_log_x2 + d, source.dict_connector_log_y2 + d);
    copy.dict_connector_log_x1 = start.x();
    copy.dict_connector_log_y1 = start.y();
    copy.dict_connector_log_x2 = end.x();
    copy.dict_connector_log_y2 = end.y();
    if (copy.dict_connector_symbol_key.empty())
        copy.dict_connector_symbol_key = std::string(connector_type_info(copy.dict_connector_type).default_symbol_key);
    // The number is kept in a variable of its own because copy is moved away before the selection
    // and the returned tag need it.
    const int id = ctx.registries.take_next_id(ElementKind::connector);
    if (id == 0) return {};
    copy.dict_connector_id = id;
    // Undocked at both ends: the docking was not copied.
    if (_register_connector(ctx, std::move(copy)) == 0) return {};
    _ensure_layering_order(ctx.canvas);
    // Must follow registration, since the selection refers to the connector by its number and
    // needs its record and its dots.
    _connector_select_end(ictx, id, ConnectorEnd::end);
    return make_element_tag(ElementKind::connector, id);
}

std::string copy_from_record(InteractionContext& ictx, const FrameRecord& source, int times) {
    ElementContext& ctx = ictx.elements;
    FrameRecord copy = copy_value(source);
    const double d = times * COPY_OFFSET;
    // The position kept for a frame is one corner. Only that is snapped; the other document fields
    // are taken over unchanged.
    const QPointF corner = snapped(source.dict_frame_log_x + d, source.dict_frame_log_y + d);
    copy.dict_frame_log_x = corner.x();
    copy.dict_frame_log_y = corner.y();
    copy.dict_frame_id = ctx.registries.frames.take_next_id();
    if (copy.dict_frame_id == 0) return {};
    const int id = _register_frame(ctx, std::move(copy));
    _ensure_layering_order(ctx.canvas);
    return make_element_tag(ElementKind::frame, id);
}

std::string copy_from_record(InteractionContext& ictx, const SwimlaneRecord& source, int times) {
    ElementContext& ctx = ictx.elements;
    SwimlaneRecord copy = copy_value(source);
    // Lower only: every lane starts at the same x.
    copy.dict_swimlane_log_y = snap_to_grid(source.dict_swimlane_log_y + times * WIDE_COPY_OFFSET);
    copy.dict_swimlane_id = ctx.registries.swimlanes.take_next_id();
    if (copy.dict_swimlane_id == 0) return {};
    // Registering lays the lane out for its height and renders the label
    // image of the copied text.
    const int id = _register_swimlane(ctx, std::move(copy));
    _ensure_layering_order(ctx.canvas);
    return make_element_tag(ElementKind::swimlane, id);
}

std::string copy_from_record(InteractionContext& ictx, const MeanderRecord& source, int times) {
    ElementContext& ctx = ictx.elements;
    if (source.dict_meander_type.empty()) return {};
    MeanderRecord copy = copy_value(source);
    // Both feet moved alike: the copy keeps the source's width and slope.
    const double d = times * WIDE_COPY_OFFSET;
    // Shifted without snapping, unlike most other kinds: snapping each foot by itself could change
    // the distance between them.
    shift_log_position(copy, d, d);
    copy.dict_meander_id = ctx.registries.meanders.take_next_id();
    if (copy.dict_meander_id == 0) return {};
    // Registering shows the text through the formula display.
    const int id = _register_meander(ctx, std::move(copy));
    if (id == 0) return {};
    // Read back from the registry because the handles get their ids on registration and copy has
    // been moved from. The handles are raised before the general layering order is restored.
    const MeanderRecord& stored = *ctx.registries.meanders.find(id);
    for (const ItemId handle : {stored.dict_meander_handle_start_id, stored.dict_meander_handle_end_id})
        ctx.canvas.tag_raise(std::to_string(handle));
    _ensure_layering_order(ctx.canvas);
    // No sum lists the copy: the lists name meanders, and nothing adds it.
    return make_element_tag(ElementKind::meander, id);
}

// The lists of summed meanders are cut down to those that exist now. If the source lists 2, 5 and
// 7 and meander 5 has been deleted, the copy lists 2 and 7, and its automatic value is summed from
// these two. It can therefore show another value than its source did.
std::string copy_from_record(InteractionContext& ictx, const MeanderSumRecord& source, int times) {
    ElementContext& ctx = ictx.elements;
    MeanderSumRecord copy = copy_value(source);
    const double d = times * COPY_OFFSET;
    const QPointF corner = snapped(source.dict_meander_sum_log_x + d, source.dict_meander_sum_log_y + d);
    copy.dict_meander_sum_log_x = corner.x();
    copy.dict_meander_sum_log_y = corner.y();
    // Its own lists, equal to the source's; the values summed from them are
    // computed afresh. A typed value the source never had is an empty one.
    copy.dict_meander_sum_manual_top_value = source.dict_meander_sum_manual_top_value.value_or(QString());
    copy.dict_meander_sum_manual_bottom_value = source.dict_meander_sum_manual_bottom_value.value_or(QString());
    // A pasted copy may outlive meanders its source added up: it names only
    // those that still exist.
    for (auto* list : {&copy.dict_meander_sum_auto_top_meander_ids, &copy.dict_meander_sum_auto_bottom_meander_ids})
        std::erase_if(*list, [&](int meander) { return !ctx.registries.meanders.contains(meander); });
    // Taken after the lists are filtered; from here on the copy is complete and only waits to be
    // registered.
    copy.dict_meander_sum_id = ctx.registries.meander_sums.take_next_id();
    if (copy.dict_meander_sum_id == 0) return {};
    const int id = _register_meander_sum(ctx, std::move(copy));
    if (id == 0) return {};
    // The order matters: both automatic values are computed first, then the display fields are
    // derived from them, and last the fields on the canvas are brought up to date. All of this
    // needs the sum to be registered, as it is addressed by its number.
    _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_top);
    _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_bottom);
    _refresh_meander_sum_display_fields(ctx, id);
    _update_meander_sum_fields(ctx, id);
    _ensure_layering_order(ctx.canvas);
    return make_element_tag(ElementKind::meander_sum, id);
}

// The record type held in the variant picks the overload, so a new element kind needs a
// copy_from_record of its own before this compiles.
std::string copy_from_record_value(InteractionContext& ctx, const ElementRecordValue& source, int times) {
    return std::visit([&](const auto& record) { return copy_from_record(ctx, record, times); }, source);
}

namespace {

// A menu's copy: the source's value, one offset away. The value is taken
// before the copy is stored, which may move the registry's records.
template <class Record>
std::string copy_existing(InteractionContext& ctx, const Record* source) {
    // A null source is the normal result of a lookup that failed, so the menu functions pass it on
    // unchecked and get an empty string back.
    if (!source) return {};
    const Record value = *source;
    return copy_from_record(ctx, value);
}

}  // namespace

// Boxes, nodes and markers are named by tag, the other kinds by number. A tag of the wrong kind
// ends as a null source and copies nothing.
std::string _box_copy(InteractionContext& ctx, std::string_view box_tag) {
    return copy_existing(ctx, find_tagged(ctx.elements.registries.boxes, box_tag));
}

std::string _node_copy(InteractionContext& ctx, std::string_view node_tag) {
    return copy_existing(ctx, find_tagged(ctx.elements.registries.nodes, node_tag));
}

std::string _marker_copy(InteractionContext& ctx, std::string_view marker_tag) {
    return copy_existing(ctx, find_tagged(ctx.elements.registries.markers, marker_tag));
}

std::string _rhomb_copy(InteractionContext& ctx, int rhomb_id) {
    return copy_existing(ctx, ctx.elements.registries.rhombs.find(rhomb_id));
}

std::string _connector_copy(InteractionContext& ctx, int connector_id) {
    return copy_existing(ctx, ctx.elements.registries.connectors.find(connector_id));
}

std::string _frame_copy(InteractionContext& ctx, int frame_id) {
    return copy_existing(ctx, ctx.elements.registries.frames.find(frame_id));
}

std::string _swimlane_copy(InteractionContext& ctx, int swimlane_id) {
    return copy_existing(ctx, ctx.elements.registries.swimlanes.find(swimlane_id));
}

std::string _meander_copy(InteractionContext& ctx, int meander_id) {
    return copy_existing(ctx, ctx.elements.registries.meanders.find(meander_id));
}

std::string _meander_sum_copy(InteractionContext& ctx, int meander_sum_id) {
    return copy_existing(ctx, ctx.elements.registries.meander_sums.find(meander_sum_id));
}

// Copies whatever the tag names. The first three kinds get the whole tag, the others just its
// number, as their functions expect. An unreadable tag or a missing record gives an empty string.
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
    return {};
}

// Sets every field defined for the box's type to the unfilled mark and redraws the box. Unknown
// tags, other kinds and types without fields change nothing.
void _box_clear_text(InteractionContext& ictx, std::string_view box_tag) {
    ElementContext& ctx = ictx.elements;
    const auto id = id_of_kind(box_tag, ElementKind::box);
    BoxRecord* box = id ? ctx.registries.boxes.find(*id) : nullptr;
    if (!box) return;
    // The definitions come from the box's type, so entries stored under names that the type does
    // not define are left as they are.
    const FieldDefinitionList& definitions = _get_box_field_definitions(ctx.fields, box->dict_box_type);
    if (definitions.empty()) return;
    const QString unfilled = QStringLiteral("???");
    for (const FieldDefinition& def : definitions) {
        // The same text is kept twice, by field name and by field id. Both are written, or the two
        // would disagree about the field's content.
        box->dict_box_data.insert_or_assign(def.field_name, unfilled);
        box->dict_box_field_values.insert_or_assign(def.field_id, unfilled);
    }
    // The box may shrink: its ports move, and the ends docked there with them.
    const PortItems ports = box->dict_box_ports;
    // The box is laid out first and the connectors follow, because docked ends take their place
    // from ports that have already moved.
    _update_all_4_port_elements_canvas_geometry(ctx, box_tag);
    _update_all_connected_connectors(ctx, std::vector<ItemId>(ports.begin(), ports.end()));
}

// Switches the type in place: number, position and docking stay. Type, dash pattern, symbol key
// and the line's tags all express push or pull, so they are changed together before the connector
// is redrawn.
void _change_push_pull(InteractionContext& ictx, int connector_id) {
    ElementContext& ctx = ictx.elements;
    ConnectorRecord* c = ctx.registries.connectors.find(connector_id);
    if (!c) return;
    struct Switch {
        std::string_view before, after;
        bool dashed_after;
    };
    // Each pair is listed in both directions, so switching twice restores the type. The flag says
    // whether the new type is drawn dashed, which holds for the push types.
    static constexpr std::array<Switch, 4> SWITCHES = {{
        {"push_material_connector", "pull_material_connector", false},
        {"pull_material_connector", "push_material_connector", true},
        {"push_info_connector", "pull_info_connector", false},
        {"pull_info_connector", "push_info_connector", true},
    }};
    // The row is only remembered during the search and applied afterwards. The type therefore does
    // not change while the rows are compared, and a single row can match.
    const Switch* found = nullptr;
    for (const Switch& s : SWITCHES)
        if (s.before == c->dict_connector_type) found = &s;
    if (!found) return;  // a box connector (or an unknown type) stays as it is

    c->dict_connector_type = std::string(found->after);
    // Push lines get dashes and gaps of 5, pull lines no pattern. A pattern the line had before,
    // such as one kept from a copied source, is replaced.
    c->dict_connector_dash = found->dashed_after ? std::optional(std::pair{5, 5}) : std::nullopt;

    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> PREFIXES = {{
        {"push_material_", "pull_material_"},
        {"pull_material_", "push_material_"},
        {"push_info_", "pull_info_"},
        {"pull_info_", "push_info_"},
    }};
    // Only the prefix is exchanged: push_material_x becomes pull_material_x. A key with none of
    // the four prefixes stays as it is.
    std::string& key = c->dict_connector_symbol_key;
    for (const auto& [from, to] : PREFIXES)
        if (key.starts_with(from)) {
            // The break is essential: the new key begins with pull_material_, which the next row
            // would match and turn straight back into push_material_.
            key = std::string(to) + key.substr(from.size());
            break;
        }

    canvas::ItemCanvas& canvas = ctx.canvas;
    const ItemId line = c->dict_connector_line_id;
    // The record is switched even if the line item is missing; only the tags are skipped then.
    if (canvas.exists(line)) {
        // Works on a copy of the list, as removing tags changes the item's own. All old tags go,
        // which drops the former type's tag, and the line is then given its kind, element tag,
        // role and new type. A tag from elsewhere would be lost here.
        const std::vector<std::string> old_tags = canvas.gettags(line);
        for (const std::string& t : old_tags) canvas.remove_tag(line, t);
        for (const std::string& t : {std::string(kind_name(ElementKind::connector)),
                                     make_element_tag(ElementKind::connector, connector_id),
                                     std::string(role::CONNECTOR_LINE), c->dict_connector_type})
            canvas.add_tag(line, t);
    }
    // Comes last, so that the redraw works from the switched record.
    _update_connector_canvas_geometry(ctx, connector_id);
    std::cout << "🔁 Verbinder " << connector_id << " ist jetzt " << c->dict_connector_type << std::endl;
}

// Frees both ends and paints the connector as undocked. The end coordinates are not written here.
// An end that is already free has no port to unregister and is simply painted and cleared as well.
void _connector_detach_placeholder(InteractionContext& ictx, int connector_id) {
    ElementContext& ctx = ictx.elements;
    ConnectorRecord* c = ctx.registries.connectors.find(connector_id);
    if (!c) return;
    for (const ConnectorEnd end : {ConnectorEnd::start, ConnectorEnd::end}) {
        // The port is found through the end's own port field, which is why those fields are
        // cleared only at the bottom. Cleared earlier, the port would keep listing an end that no
        // longer knows it.
        const std::optional<ItemId> port = _port_item(ctx.registries, connector_end(*c, end).port_id);
        // The entry is removed by connector and end, so other ends docked at the same port are not
        // named. A port without an entry in port_links is skipped.
        if (port && ctx.registries.port_links.contains(*port)) unregister_docked_end(ctx, *port, {connector_id, end});
    }
    canvas::ItemCanvas& canvas = ctx.canvas;
    canvas.itemconfigure(c->dict_connector_circle_id,
                         [](canvas::ItemOptions& o) { o.outline = QColor(COLOR_CONNECTOR_CIRCLES); });
    paint_free(canvas, c->dict_connector_start_dot_id, COLOR_DOTS_BLACK);
    paint_free(canvas, c->dict_connector_end_dot_id, COLOR_DOTS_BLACK);
    // From here on the record no longer names a port for either end, in agreement with the port
    // links emptied above.
    _connector_clear_end_port_fields(*c, ConnectorEnd::start);
    _connector_clear_end_port_fields(*c, ConnectorEnd::end);
    std::cout << "✂️ Verbinder " << connector_id << " gelöst" << std::endl;
}

}  // namespace zv
