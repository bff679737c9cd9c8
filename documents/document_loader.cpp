#include "documents/document_loader.h"

#include "canvas/layering.h"
#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/registry.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "textfields/field_definitions.h"

#include <iostream>

namespace zv {

namespace {

// Converted once on first use and then handed out by reference, so filling many empty fields does
// not repeat the conversion.
const QString& unfilled() {
    static const QString text = UNFILLED_FIELD_VALUE.toString();
    return text;
}

// A number the registry can take: in range and not yet used.
template <class Record>
bool is_free(const Registry<Record>& registry, int id) {
    // The lower bound of 1 keeps 0 free as the "nothing made" result of the creators that return a
    // number. With a duplicate in the document the first record wins: once box 5 is registered, a
    // second box 5 fails here.
    return id >= 1 && id <= MAX_ELEMENT_ID && !registry.contains(id);
}

// Boxes keep their values by field id; older documents hold them by name
// only, and a field added since has none.
void restore_value_maps(const FieldSetup& fields, const LoadedBox& loaded, BoxRecord& box) {
    const FieldDefinitionList& definitions = _get_box_field_definitions(fields, box.dict_box_type);
    // A type without fields (an old kind of box) keeps what it was stored
    // with, so that opening and saving loses nothing.
    if (definitions.empty()) return;
    // Without stored values by id, the whole map is derived from the texts by name. Otherwise the
    // stored values stand and the loop below just fills gaps.
    if (!loaded.field_values_stored) {
        box.dict_box_field_values = _build_field_values_from_legacy_data(fields, box.dict_box_type, box.dict_box_data);
    } else {
        for (const FieldDefinition& definition : definitions) {
            // A value stored under the id has priority, even if the text by name differs. Example:
            // definitions a, b and c, with a stored by id and b known by name alone; a is kept, b
            // takes its text by name, and c gets the unfilled marker.
            if (box.dict_box_field_values.contains(definition.field_id)) continue;
            const QString* by_name = box.dict_box_data.find(definition.field_name);
            box.dict_box_field_values.insert_or_assign(definition.field_id, by_name ? *by_name : unfilled());
        }
    }
    // Must come last: the texts by name are the source for the gaps above and are then rebuilt
    // from the completed values, so that both maps agree.
    box.dict_box_data = _build_legacy_data_from_field_values(fields, box.dict_box_type, box.dict_box_field_values);
}

template <class Record>
Registry<Record>& round_registry(Registries& reg) {
    // The choice has to be made at compile time: the two registries have different types, and a
    // plain if would not compile with this return type. Record types other than NodeRecord end up
    // at the markers.
    if constexpr (std::is_same_v<Record, NodeRecord>)
        return reg.nodes;
    else
        return reg.markers;
}

template <class Record>
std::string create_round_element(ElementContext& ctx, const Record& stored) {
    Record record = stored;
    // The fields give access to the members of this local copy, so the item ids written below land
    // in the record that is registered. They must be taken from the copy, not from the const
    // original, and used before the record is moved away.
    const FourPortFields fields = four_port_fields(record);
    Registry<Record>& registry = round_registry<Record>(ctx.registries);
    // Tested before drawing, so a refused record leaves no items behind on the canvas.
    if (!is_free(registry, fields.id)) return {};
    const RoundElementItems items = _draw_round_element_items(ctx, fields.type);
    // The canvas items are new, so the ids in the record are replaced by those just drawn; the
    // ports must be the new ones, as port_of later hands them out for docking.
    fields.shape_id = items.disc;
    *fields.ring_id = items.ring;
    fields.title_id = items.letter;
    fields.ports = items.ports;
    registry.note_loaded_id(fields.id);
    return _register_round_element(ctx, std::move(record));
}

// The port a stored pair names, looked up by index in the owner's own list.
std::optional<ItemId> port_of(Registries& reg, const StoredDocking& docking) {
    if (docking.port_index < 0) return std::nullopt;
    const auto index = static_cast<std::size_t>(docking.port_index);
    const std::vector<ItemId> ports = _get_element_ports(reg, docking.owner_kind, docking.owner_id);
    if (index >= ports.size()) return std::nullopt;
    return ports[index];
}

// A connector of a type this program does not know shows no labels, so
// registering it drops their texts; like a box of a type without fields it
// keeps what it was stored with, for the next save.
void keep_what_an_unknown_type_was_stored_with(ElementContext& ctx, const LoadedConnector& loaded) {
    if (is_connector_type(loaded.record.dict_connector_type)) return;
    ConnectorRecord* c = ctx.registries.connectors.find(loaded.record.dict_connector_id);
    if (!c) return;
    _set_connector_label_fields(*c, loaded.labels);
    c->dict_connector_log_circle_radius = loaded.record.dict_connector_log_circle_radius;
}

// Both docking passes go through here, so the port's link and the position of the end are set
// together.
void dock(ElementContext& ctx, int connector_id, ConnectorEnd end, ItemId port) {
    register_docked_end(ctx, port, {connector_id, end});
    _move_connector_end_to_port(ctx, connector_id, end, port);
}

// Boxes are left out: each was laid out when it was made, against the field
// setup and zoom now in force, and nothing loaded after it moves it. Laying
// out every field a second time would nearly double the cost of opening a
// large diagram for an identical result.
void refresh_all_geometry(ElementContext& ctx) {
    Registries& reg = ctx.registries;
    for (const auto& [id, node] : reg.nodes)
        _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::node, id));
    for (const auto& [id, marker] : reg.markers)
        _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::marker, id));
    for (const int id : reg.frames.keys()) _update_frame_canvas_geometry(ctx, id);
    for (const int id : reg.swimlanes.keys()) _update_swimlane_canvas_geometry(ctx, id);
    for (const int id : reg.meanders.keys()) _update_meander_canvas_geometry(ctx, id);
    for (const int id : reg.meander_sums.keys()) _update_meander_sum_canvas_geometry(ctx, id);
    // Connectors come after the elements whose ports they may be docked at.
    for (const int id : reg.connectors.keys()) _update_connector_canvas_geometry(ctx, id);
}

}  // namespace

std::string _create_box_from_state(ElementContext& ctx, const LoadedBox& loaded) {
    if (!is_free(ctx.registries.boxes, loaded.record.dict_box_id)) return {};
    BoxRecord box = loaded.record;
    // The values must be complete before registering, because the box gets its layout then and
    // refresh_all_geometry does not visit it again.
    restore_value_maps(ctx.fields, loaded, box);
    ctx.registries.boxes.note_loaded_id(box.dict_box_id);
    return _register_box(ctx, std::move(box));
}

std::string _create_node_from_state(ElementContext& ctx, const NodeRecord& node) {
    return create_round_element(ctx, node);
}

std::string _create_marker_from_state(ElementContext& ctx, const MarkerRecord& marker) {
    return create_round_element(ctx, marker);
}

int _create_rhomb_from_state(ElementContext& ctx, const LoadedRhomb& rhomb) {
    if (!is_free(ctx.registries.rhombs, rhomb.record.dict_rhomb_id)) return 0;
    ctx.registries.rhombs.note_loaded_id(rhomb.record.dict_rhomb_id);
    RhombRecord record = rhomb.record;
    record.dict_rhomb_label_text = rhomb.label;
    return _register_rhomb(ctx, std::move(record));
}

int _create_frame_from_state(ElementContext& ctx, const LoadedFrame& frame) {
    if (!is_free(ctx.registries.frames, frame.record.dict_frame_id)) return 0;
    ctx.registries.frames.note_loaded_id(frame.record.dict_frame_id);
    FrameRecord record = frame.record;
    record.dict_frame_text = frame.title;
    return _register_frame(ctx, std::move(record));
}

int _create_swimlane_from_state(ElementContext& ctx, const SwimlaneRecord& swimlane) {
    if (!is_free(ctx.registries.swimlanes, swimlane.dict_swimlane_id)) return 0;
    ctx.registries.swimlanes.note_loaded_id(swimlane.dict_swimlane_id);
    return _register_swimlane(ctx, swimlane);
}

int _create_meander_from_state(ElementContext& ctx, const MeanderRecord& meander) {
    if (!is_free(ctx.registries.meanders, meander.dict_meander_id)) return 0;
    ctx.registries.meanders.note_loaded_id(meander.dict_meander_id);
    return _register_meander(ctx, meander);
}

int _create_meander_sum_from_state(ElementContext& ctx, const LoadedMeanderSum& sum) {
    if (!is_free(ctx.registries.meander_sums, sum.record.dict_meander_sum_id)) return 0;
    ctx.registries.meander_sums.note_loaded_id(sum.record.dict_meander_sum_id);
    MeanderSumRecord record = sum.record;
    record.dict_meander_sum_title = sum.title;
    // The stored cells are not brought along: the cells shown are recomputed.
    record.dict_meander_sum_field_items.clear();
    const int id = _register_meander_sum(ctx, std::move(record));
    if (id == 0) return 0;
    // The stored automatic values may be stale: the meanders are the truth.
    _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_top);
    _recalculate_meander_sum_auto_value(ctx, id, MeanderSumTarget::auto_bottom);
    _refresh_meander_sum_display_fields(ctx, id);
    _update_meander_sum_fields(ctx, id);
    return id;
}

int _create_connector_from_state(ElementContext& ctx, const LoadedConnector& loaded,
                                 std::vector<DeferredConnectorDocking>* deferred) {
    const int id = loaded.record.dict_connector_id;
    if (!is_free(ctx.registries.connectors, id)) return 0;
    ConnectorRecord record = loaded.record;
    // The dockings are set again below from the pairs that still hold.
    for (const ConnectorEnd end : {ConnectorEnd::start, ConnectorEnd::end}) {
        const ConnectorEndFields fields = connector_end(record, end);
        fields.box_id.reset();
        fields.box_port_index.reset();
    }
    _set_connector_label_fields(record, loaded.labels);
    if (_register_connector(ctx, std::move(record)) == 0) return 0;
    ctx.registries.connectors.note_loaded_id(id);
    keep_what_an_unknown_type_was_stored_with(ctx, loaded);

    for (const auto& [end, pairs] : {std::pair{ConnectorEnd::start, &loaded.start_dockings},
                                     std::pair{ConnectorEnd::end, &loaded.end_dockings}}) {
        std::optional<DeferredConnectorDocking> pending;
        bool docked = false;
        for (const StoredDocking& pair : *pairs) {
            if (const auto port = port_of(ctx.registries, pair)) {
                dock(ctx, id, end, *port);
                docked = true;
                break;
            }
            if (pair.owner_kind == ElementKind::connector && !pending &&
                !ctx.registries.connectors.contains(pair.owner_id))
                pending = DeferredConnectorDocking{id, end, pair.owner_id, pair.port_index};
        }
        if (!docked && pending && deferred) deferred->push_back(*pending);
    }
    return id;
}

void _restore_deferred_connector_dockings(ElementContext& ctx,
                                          const std::vector<DeferredConnectorDocking>& deferred) {
    // Example: connector 2 is loaded before connector 7 and ends at port 1 of it. The first pass
    // stored 2, the end, 7 and 1; now 7 is registered, so port_of finds the port.
    for (const DeferredConnectorDocking& d : deferred) {
        ConnectorRecord* c = ctx.registries.connectors.find(d.connector_id);
        // An end that already has a port is left alone, so it is not docked a second time.
        if (!c || connector_end(*c, d.end).port_id) continue;
        if (const auto port = port_of(ctx.registries, {ElementKind::connector, d.target_connector_id, d.port_index}))
            dock(ctx, d.connector_id, d.end, *port);
    }
}

void _create_elements_from_state(ElementContext& ctx, const LoadedDocument& document) {
    // Meanders before the sums computed from them; connectors last, so that
    // every port they may be docked at exists.
    for (const LoadedBox& box : document.boxes) _create_box_from_state(ctx, box);
    for (const NodeRecord& node : document.nodes) _create_node_from_state(ctx, node);
    for (const MarkerRecord& marker : document.markers) _create_marker_from_state(ctx, marker);
    for (const LoadedRhomb& rhomb : document.rhombs) _create_rhomb_from_state(ctx, rhomb);
    for (const LoadedFrame& frame : document.frames) _create_frame_from_state(ctx, frame);
    for (const SwimlaneRecord& swimlane : document.swimlanes) _create_swimlane_from_state(ctx, swimlane);
    for (const MeanderRecord& meander : document.meanders) _create_meander_from_state(ctx, meander);
    for (const LoadedMeanderSum& sum : document.meander_sums) _create_meander_sum_from_state(ctx, sum);
    std::vector<DeferredConnectorDocking> deferred;
    for (const LoadedConnector& connector : document.connectors)
        _create_connector_from_state(ctx, connector, &deferred);
    _restore_deferred_connector_dockings(ctx, deferred);
}

void _apply_loaded_document(ElementContext& ctx, const LoadedDocument& document,
                            const FieldDefinitionsByBoxType& user_box_field_definitions) {
    // The whole diagram is drawn anew: one repaint request for all of it,
    // where each of the hundreds of thousands of items made would ask for one.
    const canvas::ItemCanvas::HeldChanges held(ctx.canvas);
    ctx.canvas.delete_tag("all");
    ctx.registries.clear();  // also the port links and the nine counters

    FieldSetup& fields = ctx.diagram.fields;
    fields.state_box_field_definitions.clear();
    fields.box_field_order_by_type.clear();
    // Document source, user source, field order, merge, visibility rules.
    _restore_field_setup_from_document(fields, document.field_setup, user_box_field_definitions);

    _draw_grid(ctx.canvas, ctx.world);

    {
        // Neither the language nor the field setup changes until the
        // elements stand: each box label is translated once per box type.
        const BoxFieldLabelsKept labels;
        _create_elements_from_state(ctx, document);
        refresh_all_geometry(ctx);
    }
    _ensure_layering_order(ctx.canvas);
    // Every target exists and is laid out: the points can be rebuilt and the
    // fixed markers put back onto them.
    _rebuild_all_fixation_points(ctx);

    std::cout << "📂 Dokument geladen: " << ctx.registries.boxes.size() << " Kästchen, "
              << ctx.registries.connectors.size() << " Verbinder, "
              << ctx.registries.nodes.size() + ctx.registries.markers.size() << " Rundelemente" << std::endl;
}

}  // namespace zv
