/*
 * Carries confirmed text edits into the diagram and redraws what depends on them. An element tag
 * is resolved to a record, from which the working values for a dialog are read; the confirmed
 * values come back through the apply functions, which write the record first and the canvas
 * afterwards. Plain labels just get new item text, whereas box, swimlane and meander edits run a
 * layout. Where boxes are laid out again, their ports are collected and handed to the connector
 * propagation in one call, after the last layout.
 */
#include "elements/element_text_edits.h"

#include "canvas/element_tags.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/swimlanes.h"

#include <utility>

namespace zv {

namespace {

// Null covers three cases alike: a tag that cannot be split, a tag of another kind, and a box
// number no longer in the registry.
const BoxRecord* find_box(const Registries& registries, std::string_view box_tag) {
    const auto parts = _split_element_tag(box_tag);
    if (!parts || parts->kind != ElementKind::box) return nullptr;
    return registries.boxes.find(parts->id);
}

// An item number of 0 or an item gone from the canvas is skipped, so callers can store the text in
// the record whether or not it is drawn.
void show_text(canvas::ItemCanvas& canvas, ItemId item, const QString& text) {
    if (item == 0 || !canvas.exists(item)) return;
    canvas.itemconfigure(item, [&](canvas::ItemOptions& o) { o.text = text; });
}

// A port number of 0 stands for no port and is left out, so the propagation does not look it up.
void append_ports(std::vector<ItemId>& ports, const PortItems& items) {
    for (const ItemId port : items)
        if (port != 0) ports.push_back(port);
}

// One label of a connector: its dialog row, its record field and its item.
struct ConnectorLabel {
    // The two member pointers name a field without tying the entry to a record, so one constant
    // table serves every connector through `connector.*label.text`.
    std::string_view row_key;
    QString ConnectorRecord::*text;
    std::optional<ItemId> ConnectorRecord::*item;
};

// The order here is the dialog's row order, and texts come back by position. Reading and writing
// both go through connector_labels, which keeps the two sides matched.
constexpr ConnectorLabel CONNECTOR_LABELS[] = {
    {"language_connector_dialog_label_bedingung", &ConnectorRecord::dict_connector_text_top,
     &ConnectorRecord::dict_connector_text_top_id},
    {"language_connector_dialog_label_fifo", &ConnectorRecord::dict_connector_text_fifo,
     &ConnectorRecord::dict_connector_text_fifo_id},
    {"language_connector_dialog_label_menge", &ConnectorRecord::dict_connector_text_quantity,
     &ConnectorRecord::dict_connector_text_quantity_id},
    {"language_connector_dialog_label_haeufigkeit", &ConnectorRecord::dict_connector_text_frequency,
     &ConnectorRecord::dict_connector_text_frequency_id},
};

// The labels a connector shows, in dialog order; those the type lacks (no
// label item) are left out.
std::vector<ConnectorLabel> connector_labels(const ConnectorRecord& c) {
    // A label counts as present when its item id is set and not 0, and absent ones leave no gap.
    // With just top and frequency items the list has two entries, so the second text belongs to
    // frequency, not to FIFO.
    std::vector<ConnectorLabel> labels;
    for (const ConnectorLabel& label : CONNECTOR_LABELS)
        if (const auto& item = c.*label.item; item && *item != 0) labels.push_back(label);
    return labels;
}

// The views hold pointers to the value maps inside the box records, so they must be used before a
// box is added or removed.
std::vector<BoxFieldValues> box_value_views(Registries& registries) {
    std::vector<BoxFieldValues> views;
    views.reserve(registries.boxes.size());
    for (auto& [id, box] : registries.boxes)
        views.push_back({box.dict_box_id, box.dict_box_type, &box.dict_box_field_values, &box.dict_box_data});
    return views;
}

}  // namespace

// ---- Box text editor -----------------------------------------------------------

std::optional<BoxEditorState> box_editor_state_of(const ElementContext& ctx, std::string_view box_tag) {
    const BoxRecord* box = find_box(ctx.registries, box_tag);
    if (!box) return std::nullopt;
    return _build_box_editor_state(ctx.fields, box->dict_box_type, box->dict_box_field_values, box->dict_box_data);
}

bool _apply_box_editor_result(ElementContext& ctx, std::string_view box_tag, const BoxEditorState& confirmed) {
    const auto parts = _split_element_tag(box_tag);
    if (!parts || parts->kind != ElementKind::box) return false;
    BoxRecord* box = ctx.registries.boxes.find(parts->id);
    if (!box) return false;

    const std::string type = box->dict_box_type;
    // Rules are kept per box type, the two value maps per box: the edit changes which fields the
    // sibling boxes show but leaves their texts alone. The write goes through ctx.diagram because
    // ctx.fields is a const reference to the same object, and it has to precede the layouts below.
    ctx.diagram.fields.field_visibility_rules.insert_or_assign(type, confirmed.rules);
    box->dict_box_field_values = confirmed.field_values;
    box->dict_box_data = confirmed.data;

    // A rule change shows or hides fields on every box of the type.
    std::vector<ItemId> ports;
    for (const int id : ctx.registries.boxes.keys()) {
        const BoxRecord* other = ctx.registries.boxes.find(id);
        if (!other || other->dict_box_type != type) continue;
        _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::box, id));
        append_ports(ports, ctx.registries.boxes.find(id)->dict_box_ports);
    }
    // One call for all ports: a connector docked between two boxes of this type gets both ends
    // placed in the same wave and is laid out once, not once per box.
    if (!ports.empty()) _update_all_connected_connectors(ctx, ports);
    return true;
}

// ---- Label dialogs -----------------------------------------------------------

std::optional<LabelEdit> label_edit_of(const ElementContext& ctx, std::string_view element_tag) {
    const auto parts = _split_element_tag(element_tag);
    if (!parts) return std::nullopt;
    const Registries& reg = ctx.registries;
    LabelEdit edit;
    edit.element_id = parts->id;
    switch (parts->kind) {
        case ElementKind::rhomb: {
            const RhombRecord* rhomb = reg.rhombs.find(parts->id);
            // Without a label item there is nothing to show an edited text on, so no dialog is
            // offered.
            if (!rhomb || rhomb->dict_rhomb_label_text_id == 0) return std::nullopt;
            edit.kind = LabelDialogKind::rhomb;
            edit.rows.push_back({"language_rhomb_field_label", rhomb->dict_rhomb_label_text});
            return edit;
        }
        case ElementKind::connector: {
            const ConnectorRecord* connector = reg.connectors.find(parts->id);
            if (!connector) return std::nullopt;
            edit.kind = LabelDialogKind::connector;
            for (const ConnectorLabel& label : connector_labels(*connector))
                edit.rows.push_back({label.row_key, connector->*label.text});
            // Box connectors have no labels.
            if (edit.rows.empty()) return std::nullopt;
            return edit;
        }
        case ElementKind::frame: {
            const FrameRecord* frame = reg.frames.find(parts->id);
            if (!frame) return std::nullopt;
            edit.kind = LabelDialogKind::frame;
            edit.rows.push_back({"language_popup_label_text", frame->dict_frame_text});
            return edit;
        }
        case ElementKind::swimlane: {
            const SwimlaneRecord* lane = reg.swimlanes.find(parts->id);
            if (!lane) return std::nullopt;
            edit.kind = LabelDialogKind::swimlane;
            edit.rows.push_back({"language_popup_label_text", lane->dict_swimlane_text});
            return edit;
        }
        case ElementKind::meander: {
            const MeanderRecord* meander = reg.meanders.find(parts->id);
            if (!meander) return std::nullopt;
            edit.kind = LabelDialogKind::meander;
            // The text as entered: a formula shows as typed, not as its result.
            edit.rows.push_back({"language_meander_field_label", meander->dict_meander_text});
            return edit;
        }
        // The kinds without a label dialog are listed instead of using a default, so a compiler
        // that checks enum switches can point here when a kind is added.
        case ElementKind::box:
        case ElementKind::node:
        case ElementKind::marker:
        case ElementKind::meander_sum:
            return std::nullopt;
    }
    return std::nullopt;
}

std::vector<int> _apply_label_edit(ElementContext& ctx, const LabelEdit& edit, const LabelDialogResult& result) {
    // An empty result counts as an empty text: it clears a rhomb, frame or meander, while a
    // swimlane keeps its name.
    const QString first = result.texts.empty() ? QString() : result.texts.front();
    switch (edit.kind) {
        case LabelDialogKind::rhomb: _set_rhomb_label(ctx, edit.element_id, first); break;
        case LabelDialogKind::connector:
            _set_connector_labels(ctx, edit.element_id, result.texts, result.clear_all);
            break;
        case LabelDialogKind::frame: _set_frame_text(ctx, edit.element_id, first); break;
        case LabelDialogKind::swimlane: _set_swimlane_text(ctx, edit.element_id, first); break;
        case LabelDialogKind::meander: return _set_meander_text(ctx, edit.element_id, first);
    }
    return {};
}

void _set_rhomb_label(ElementContext& ctx, int rhomb_id, const QString& text) {
    RhombRecord* rhomb = ctx.registries.rhombs.find(rhomb_id);
    if (!rhomb) return;
    rhomb->dict_rhomb_label_text = text;
    show_text(ctx.canvas, rhomb->dict_rhomb_label_text_id, text);
}

void _set_connector_labels(ElementContext& ctx, int connector_id, const std::vector<QString>& texts, bool clear_all) {
    ConnectorRecord* connector = ctx.registries.connectors.find(connector_id);
    if (!connector) return;
    // The list is rebuilt from the label items, which a text edit does not change, so index i
    // means the same row as in label_edit_of.
    const std::vector<ConnectorLabel> labels = connector_labels(*connector);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Missing texts leave the remaining labels as they are: with four labels and two texts,
        // top and FIFO are written, quantity and frequency stay. Surplus texts are ignored.
        // Clearing runs through all labels and never reads `texts`.
        if (!clear_all && i >= texts.size()) break;
        QString& text = connector->*labels[i].text;
        text = clear_all ? QString() : texts[i];
        // The optional can be dereferenced because connector_labels admits only labels whose item
        // is set.
        show_text(ctx.canvas, *(connector->*labels[i].item), text);
    }
}

void _set_frame_text(ElementContext& ctx, int frame_id, const QString& text) {
    FrameRecord* frame = ctx.registries.frames.find(frame_id);
    if (!frame) return;
    frame->dict_frame_text = text;
    show_text(ctx.canvas, frame->dict_frame_text_id, text);
}

void _set_swimlane_text(ElementContext& ctx, int swimlane_id, const QString& text) {
    SwimlaneRecord* lane = ctx.registries.swimlanes.find(swimlane_id);
    if (!lane) return;
    // " Lager " is stored as "Lager"; a text of blanks alone trims to nothing and the old name
    // stays, though the lane is still laid out again.
    const QString name = text.trimmed();
    if (!name.isEmpty()) lane->dict_swimlane_text = name;
    // The geometry update renders the upright name image at the current zoom.
    _update_swimlane_canvas_geometry(ctx, swimlane_id);
}

std::vector<int> _set_meander_text(ElementContext& ctx, int meander_id, const QString& text) {
    MeanderRecord* meander = ctx.registries.meanders.find(meander_id);
    if (!meander) return {};
    meander->dict_meander_text = text;
    // The sums read what the text item shows, so it is redrawn first.
    _update_meander_canvas_geometry(ctx, meander_id);
    return _refresh_meander_sum_auto_values_for_meander(ctx, meander_id);
}

// ---- Text fields dialog --------------------------------------------------------

void _rebuild_all_box_field_layouts(ElementContext& ctx) {
    for (const int id : ctx.registries.boxes.keys()) _layout_box_fields(ctx, make_element_tag(ElementKind::box, id));
    // Port centres are read from the canvas, so this waits until the last box has its new layout.
    _reconnect_all_connectors_to_ports(ctx);
}

void _apply_textfield_dialog_result(ElementContext& ctx, const TextfieldDialogModel& model,
                                    const SaveUserBoxFieldDefinitions& save_user_definitions) {
    // Taken right before use, since the views point into the registry's records; the field setup
    // and the box values are then changed together by the next call.
    const std::vector<BoxFieldValues> boxes = box_value_views(ctx.registries);
    _apply_textfield_dialog_changes(ctx.diagram.fields, model, boxes, save_user_definitions);
    _rebuild_all_box_field_layouts(ctx);

    std::vector<ItemId> ports;
    for (const int id : ctx.registries.boxes.keys()) {
        _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::box, id));
        append_ports(ports, ctx.registries.boxes.find(id)->dict_box_ports);
    }
    // Nodes, markers and rhombs are not laid out here, but their ports join the first wave, so a
    // connector from a box to a node has both ends set before its single layout.
    for (const auto& [id, node] : ctx.registries.nodes) append_ports(ports, node.dict_node_ports);
    for (const auto& [id, marker] : ctx.registries.markers) append_ports(ports, marker.dict_marker_ports);
    for (const auto& [id, rhomb] : ctx.registries.rhombs)
        for (const ItemId port : rhomb.dict_rhomb_ports)
            if (port != 0) ports.push_back(port);
    if (!ports.empty()) _update_all_connected_connectors(ctx, ports);
}

}  // namespace zv
