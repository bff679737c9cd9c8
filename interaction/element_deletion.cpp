/*
 * Removes an element of the diagram together with whatever refers to it. A deletion first looks
 * the record up, then undoes the element's ties to others (fixed markers, docked connector ends,
 * fixation points), deletes its canvas items by the ids in the record, erases the record and
 * finally clears the session state that named it. That order matters: ports can be resolved and
 * item ids read only while the record stands, while the session cleanup tests against a canvas and
 * registries from which the element is already gone. The kinds with ports also restore the
 * layering order at the end.
 */
#include "interaction/element_deletion.h"

#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "elements/box_types.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/meander_sums.h"
#include "interaction/interaction_context.h"
#include "interaction/meander_sum_pick.h"

#include <algorithm>
#include <iostream>
#include <variant>
#include <vector>

namespace zv {

namespace {

// Puts the dot of an undocked connector end back to the look of a free end, outline width
// included. Nothing but these options of the canvas item is touched; the docking fields are
// cleared separately.
void paint_dot_free(ElementContext& ctx, ItemId dot) {
    ctx.canvas.itemconfigure(dot, [](canvas::ItemOptions& o) {
        o.fill = QColor(COLOR_DOTS_BLACK);
        o.outline = QColor(COLOR_DOTS_BLACK);
        o.width = 1;
    });
}

void paint_port_free(ElementContext& ctx, ItemId port) {
    ctx.canvas.itemconfigure(port, [](canvas::ItemOptions& o) {
        o.fill = QColor(COLOR_PORTS);
        o.outline = QColor(COLOR_PORTS);
    });
}

// The markers whose fixation fields name the target. The fields, not the
// registry's index of fixed markers, decide: the index is only a cache.
std::vector<int> markers_fixed_to(const Registries& reg, ElementKind target_type, int target_id) {
    // Markers store the kind of their target as text, so the wanted kind is turned into its name
    // once and compared as a string. Number and kind must both match, because a box 3 and a rhomb
    // 3 can exist side by side.
    const std::string_view type = kind_name(target_type);
    std::vector<int> ids;
    for (const auto& [id, marker] : reg.markers)
        if (marker.dict_marker_is_fixated && marker.dict_marker_fix_target_type == type &&
            marker.dict_marker_fix_target_id == target_id)
            ids.push_back(id);
    // The numbers are collected before anything is deleted: deleting a marker erases it from the
    // very map this loop walks over.
    return ids;
}

// Runs the full deletion once for each fixed marker, session cleanup included. The recursion ends
// there, since the markers fixed to an element are looked for again for boxes but not for markers.
// Registries change here, so callers fetch record pointers afterwards.
void delete_fixed_markers(InteractionContext& ctx, ElementKind target_type, int target_id) {
    for (const int marker_id : markers_fixed_to(ctx.elements.registries, target_type, target_id))
        _all_4_port_elements_delete(ctx, make_element_tag(ElementKind::marker, marker_id));
}

// Tells whether the element named by the current drag is still registered. With no drag in
// progress the answer is true, so the caller leaves the drag state alone. std::visit needs an
// operator for each kind of drag, so a new one has to be added here before the code compiles.
bool drag_target_exists(const Registries& reg, const DragMode& mode) {
    struct Visitor {
        const Registries& reg;
        bool operator()(const std::monostate&) const { return true; }
        bool operator()(const FourPortDrag& d) const { return reg.contains(d.item); }
        bool operator()(const ConnectorDrag& d) const { return reg.connectors.contains(d.connector_id); }
        bool operator()(const RhombDrag& d) const { return reg.rhombs.contains(d.rhomb_id); }
        bool operator()(const FrameDrag& d) const { return reg.frames.contains(d.frame_id); }
        bool operator()(const SwimlaneDrag& d) const { return reg.swimlanes.contains(d.swimlane_id); }
        bool operator()(const MeanderDrag& d) const { return reg.meanders.contains(d.meander_id); }
        bool operator()(const MeanderSumDrag& d) const { return reg.meander_sums.contains(d.meander_sum_id); }
        bool operator()(const FrameResizeDrag& d) const { return reg.frames.contains(d.frame_id); }
        bool operator()(const SwimlaneResizeDrag& d) const { return reg.swimlanes.contains(d.swimlane_id); }
        bool operator()(const MeanderResizeDrag& d) const { return reg.meanders.contains(d.meander_id); }
    };
    return std::visit(Visitor{reg}, mode);
}

bool group_element_exists(const Registries& reg, const GroupDragElement& e) {
    return reg.contains(make_element_tag(e.kind, e.id));
}

// The session state that could still name what was just deleted lets go of
// it, so that no later gesture reaches for a missing element or item.
void forget_deleted_in_session(InteractionContext& ctx) {
    // Runs after the items are off the canvas and the record is erased; called earlier, it would
    // still find both and forget nothing.
    const canvas::ItemCanvas& canvas = ctx.elements.canvas;
    const Registries& reg = ctx.elements.registries;
    InteractionSession& s = ctx.session;

    // The selection holds canvas items, so they are tested against the canvas, while the group
    // drag below holds kind and number and is tested against the registries.
    std::erase_if(s.selection.selected_items.items, [&](ItemId item) { return !canvas.exists(item); });
    GroupDragState& group = s.selection.group_drag;
    std::erase_if(group.elements, [&](const GroupDragElement& e) { return !group_element_exists(reg, e); });
    std::erase_if(group.ports, [&](ItemId port) { return !canvas.exists(port); });

    ConnectorUiState& ui = s.connector_ui;
    // Two cases: either the connector shown as active is gone, and its whole state goes with it,
    // or it is still there and just the ports it remembers may have vanished with another element.
    if (ui.connector_id && !reg.connectors.contains(*ui.connector_id)) {
        // Its items are gone: nothing to repaint.
        ui = ConnectorUiState{};
    } else {
        // Port and index are reset as a pair, so that no index is left over without its port.
        if (ui.cycle_port_id && !canvas.exists(*ui.cycle_port_id)) {
            ui.cycle_port_id.reset();
            ui.cycle_index = -1;
        }
        // An end that remembers no port counts as not gone, so a reset happens just for a
        // remembered port that has left the canvas.
        const auto port_gone = [&](const std::optional<ItemId>& port) { return port && !canvas.exists(*port); };
        if (ui.pending_dot_press && port_gone(ui.pending_dot_press->origin_port_id))
            ui.pending_dot_press->origin_port_id.reset();
        if (ui.drag_origin && port_gone(ui.drag_origin->old_port_id)) ui.drag_origin->old_port_id.reset();
    }

    // A drag of an element that still exists goes on undisturbed, even when another element is
    // deleted during it.
    if (!drag_target_exists(reg, s.drag.drag_data.mode)) {
        s.drag.drag_data.mode = std::monostate{};
        s.drag.dragging = false;
    }
    std::erase_if(s.search.search_highlight_matches,
                  [&](const auto& entry) { return !canvas.exists(entry.first); });
}

void delete_items(canvas::ItemCanvas& canvas, std::initializer_list<ItemId> items) {
    for (const ItemId item : items) canvas.delete_item(item);
}

// For parts an element may lack; an empty id is skipped instead of being passed to the canvas.
void delete_optional_items(canvas::ItemCanvas& canvas, std::initializer_list<std::optional<ItemId>> items) {
    for (const auto& item : items)
        if (item) canvas.delete_item(*item);
}

}  // namespace

void _free_connector_ends_docked_at_port(ElementContext& ctx, ItemId port) {
    // A port without an entry has nothing docked at it, and the function returns before painting
    // anything. A second call for the same port therefore does nothing, because the first one
    // erased the entry.
    PortRecord* record = ctx.registries.port_links.find(port);
    if (!record) return;
    // Called while the owner's record is still there, which names the port.
    const std::optional<PortRef> ref = _port_ref(ctx.registries, port);
    // A copy of the list, so the loop does not depend on the entry staying unchanged while the
    // ends are cleared.
    const std::vector<DockedEnd> docked = record->connectors;
    for (const DockedEnd& end : docked) {
        // A pair can name a connector that no longer exists; it is skipped here and disappears
        // with the entry below.
        ConnectorRecord* c = ctx.registries.connectors.find(end.connector_id);
        if (!c) continue;
        // Only an end that names this very port is docked here.
        if (ref && connector_end(*c, end.end).port_id == ref) {
            // Clears the end's port fields but not its coordinates here, then repaints its dot. An
            // end that meanwhile names another port keeps both its docking and its look.
            _connector_clear_end_port_fields(*c, end.end);
            paint_dot_free(ctx, connector_end(*c, end.end).dot_id);
        }
    }
    // Pairs of connectors gone already go as well: the port goes with its owner.
    paint_port_free(ctx, port);
    // `record` points into the entry erased here and must not be used after this line.
    ctx.registries.port_links.erase(port);
}

void _all_4_port_elements_delete(InteractionContext& ictx, std::string_view element_tag) {
    ElementContext& ctx = ictx.elements;
    Registries& reg = ctx.registries;
    // Three things are required: the tag can be split, its kind is box, node or marker, and a
    // record exists. Otherwise nothing is changed.
    const auto parts = _split_element_tag(element_tag);
    if (!parts || !is_four_port_kind(parts->kind) || !_get_all_4_port_elements_info(reg, element_tag)) return;
    const std::string tag(element_tag);
    const int id = parts->id;

    // 1. A box takes the markers fixed to it along.
    const bool is_box = parts->kind == ElementKind::box;
    // Comes before the lookup in step 4, because each marker deleted here changes the registries.
    if (is_box) delete_fixed_markers(ictx, ElementKind::box, id);

    // 2. A fixed marker frees its point.
    if (MarkerRecord* marker = parts->kind == ElementKind::marker ? reg.markers.find(id) : nullptr;
        marker && marker->dict_marker_is_fixated)
        _release_marker_fixation(reg, *marker);

    // 3. A box's own points go.
    if (is_box) _remove_fixation_points_for_target(reg, ElementKind::box, id);

    // 4. The ends docked at its ports become free.
    const auto info = _get_all_4_port_elements_info(reg, element_tag);
    // Looked up again rather than kept from the test at the top, since the steps in between have
    // run other deletions.
    if (!info) return;
    // The ports are copied, as they are walked twice: once to free the docked ends and once to
    // delete the port items.
    const PortItems ports = info->ports;
    for (const ItemId port : ports) _free_connector_ends_docked_at_port(ctx, port);

    // 5. Its canvas items, then whatever else carries its tag.
    canvas::ItemCanvas& canvas = ctx.canvas;
    // Each text field of a box has two items of its own, a label and a value, which are not among
    // the shared items deleted below.
    if (is_box)
        for (const auto& [label, value] : reg.boxes.find(id)->dict_box_field_item_ids)
            delete_items(canvas, {label, value});
    // The ring is optional, so an element without one passes over this.
    if (info->ring_id) canvas.delete_item(*info->ring_id);
    delete_items(canvas, {info->shape_id, info->title_id});
    for (const ItemId port : ports) canvas.delete_item(port);
    canvas.delete_tag(tag);

    // 6. The record.
    _delete_all_4_port_elements_info(reg, tag);
    // Needs both the items and the record to be gone already, see the checks inside. For a box
    // this is a further run after those of its markers.
    forget_deleted_in_session(ictx);
    _ensure_layering_order(canvas);
    std::cout << "🗑️ Element gelöscht: " << tag << std::endl;
}

// Follows the same path as a box: fixed markers, docked ends, fixation points, items, record,
// session. The difference is that the rhomb is addressed by number and its record is read
// directly.
void _rhomb_delete(InteractionContext& ictx, int rhomb_id) {
    ElementContext& ctx = ictx.elements;
    Registries& reg = ctx.registries;
    if (!reg.rhombs.contains(rhomb_id)) return;
    delete_fixed_markers(ictx, ElementKind::rhomb, rhomb_id);
    // Fetched only now, because deleting the markers above changes the registries.
    const RhombRecord* r = reg.rhombs.find(rhomb_id);
    if (!r) return;
    const std::array<ItemId, 4> ports = r->dict_rhomb_ports;
    for (const ItemId port : ports) _free_connector_ends_docked_at_port(ctx, port);
    _remove_fixation_points_for_target(reg, ElementKind::rhomb, rhomb_id);

    canvas::ItemCanvas& canvas = ctx.canvas;
    delete_items(canvas, {r->dict_rhomb_poly_id, r->dict_rhomb_symbol_id, r->dict_rhomb_label_text_id,
                          r->dict_rhomb_id_label_text_id});
    for (const ItemId port : ports) canvas.delete_item(port);
    canvas.delete_tag(make_element_tag(ElementKind::rhomb, rhomb_id));
    // `r` is invalid from here on; what follows uses just the number.
    reg.rhombs.erase(rhomb_id);
    forget_deleted_in_session(ictx);
    _ensure_layering_order(canvas);
    std::cout << "🗑️ Rhombus gelöscht: " << rhomb_id << std::endl;
}

void _connector_delete(InteractionContext& ictx, int connector_id) {
    ElementContext& ctx = ictx.elements;
    Registries& reg = ctx.registries;
    if (!reg.connectors.contains(connector_id)) return;

    // 1. Markers fixed to it go along.
    delete_fixed_markers(ictx, ElementKind::connector, connector_id);
    // Looked up after the markers are deleted, for the same reason as with a rhomb. The pointer
    // stays in use until the record is erased in step 5.
    ConnectorRecord* c = reg.connectors.find(connector_id);
    if (!c) return;

    // 2. Its own ends leave the ports they are docked at.
    for (const ConnectorEnd end : {ConnectorEnd::start, ConnectorEnd::end}) {
        const ConnectorEndFields fields = connector_end(*c, end);
        // The end's port reference is resolved to a canvas item first, as the port list is keyed
        // by item. The pair is taken off the list before the fields are cleared, because clearing
        // them loses the reference that leads to the port.
        if (const auto port = _port_item(reg, fields.port_id); port && reg.port_links.contains(*port))
            unregister_docked_end(ctx, *port, {connector_id, end});
        _connector_clear_end_port_fields(*c, end);
    }

    // 3. Ends of other connectors docked at its own ports become free.
    const std::vector<ItemId> own_ports = c->dict_connector_ports;
    // The reverse of step 2: there this connector leaves foreign ports, here foreign connectors
    // leave its ports. Both directions are needed, since a connector can be docked and be a
    // docking target at once.
    for (const ItemId port : own_ports) _free_connector_ends_docked_at_port(ctx, port);

    // 4. Its fixation points.
    _remove_fixation_points_for_target(reg, ElementKind::connector, connector_id);

    // 5. Items, port entries, record.
    canvas::ItemCanvas& canvas = ctx.canvas;
    delete_items(canvas, {c->dict_connector_line_id, c->dict_connector_start_dot_id, c->dict_connector_end_dot_id,
                          c->dict_connector_circle_id, c->dict_connector_symbol_id});
    // Arrow and texts exist depending on the connector, so their ids may be empty.
    delete_optional_items(canvas, {c->dict_connector_arrow_id, c->dict_connector_text_top_id,
                                   c->dict_connector_text_fifo_id, c->dict_connector_text_quantity_id,
                                   c->dict_connector_text_frequency_id, c->dict_connector_id_label_text_id});
    for (const ItemId port : own_ports) {
        canvas.delete_item(port);
        reg.port_links.erase(port);
    }
    canvas.delete_tag(make_element_tag(ElementKind::connector, connector_id));
    reg.connectors.erase(connector_id);
    forget_deleted_in_session(ictx);
    _ensure_layering_order(canvas);
    std::cout << "🗑️ Verbinder gelöscht: " << connector_id << std::endl;
}

void _frame_delete(InteractionContext& ictx, int frame_id) {
    ElementContext& ctx = ictx.elements;
    const FrameRecord* f = ctx.registries.frames.find(frame_id);
    if (!f) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    // The ids are read through `f`, which points into the registry, so the record is erased after
    // its last use. There is no docking step here: a frame's deletion deals with its rectangle,
    // text and handles alone.
    delete_items(canvas, {f->dict_frame_rect_id, f->dict_frame_textbox_id, f->dict_frame_text_id});
    for (const ItemId handle : f->dict_frame_handle_ids) canvas.delete_item(handle);
    canvas.delete_tag(make_element_tag(ElementKind::frame, frame_id));
    ctx.registries.frames.erase(frame_id);
    forget_deleted_in_session(ictx);
    std::cout << "🗑️ Rahmen gelöscht: " << frame_id << std::endl;
}

void _swimlane_delete(InteractionContext& ictx, int swimlane_id) {
    ElementContext& ctx = ictx.elements;
    const SwimlaneRecord* lane = ctx.registries.swimlanes.find(swimlane_id);
    if (!lane) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    // As with a frame, just items, record and session state are involved, and the layering is left
    // as it is.
    delete_items(canvas, {lane->dict_swimlane_rect_id, lane->dict_swimlane_topline_id,
                          lane->dict_swimlane_textimage_id, lane->dict_swimlane_handle_id});
    canvas.delete_tag(make_element_tag(ElementKind::swimlane, swimlane_id));
    ctx.registries.swimlanes.erase(swimlane_id);
    forget_deleted_in_session(ictx);
    std::cout << "🗑️ Swimlane gelöscht: " << swimlane_id << std::endl;
}

void _meander_delete(InteractionContext& ictx, int meander_id) {
    ElementContext& ctx = ictx.elements;
    const MeanderRecord* m = ctx.registries.meanders.find(meander_id);
    if (!m) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    delete_items(canvas, {m->dict_meander_horizontal_line_id, m->dict_meander_vertical_line_left_id,
                          m->dict_meander_vertical_line_right_id, m->dict_meander_arc_left_id,
                          m->dict_meander_arc_right_id, m->dict_meander_handle_start_id,
                          m->dict_meander_handle_end_id, m->dict_meander_text_id});
    canvas.delete_tag(make_element_tag(ElementKind::meander, meander_id));
    // Erased before the sums are updated, so that their new totals are formed without this
    // meander.
    ctx.registries.meanders.erase(meander_id);
    // The sums that listed it show their new totals at once.
    _remove_meander_from_all_meander_sum_references(ctx, meander_id);
    // Comes after the references are removed, so an open popup takes over the sums' new state.
    _refresh_active_meander_sum_popup_auto_entries(ictx);
    forget_deleted_in_session(ictx);
    std::cout << "🗑️ Mäander gelöscht: " << meander_id << std::endl;
}

void _meander_sum_delete(InteractionContext& ictx, int meander_sum_id) {
    ElementContext& ctx = ictx.elements;
    const MeanderSumRecord* sum = ctx.registries.meander_sums.find(meander_sum_id);
    if (!sum) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    delete_items(canvas, {sum->dict_meander_sum_frame_id, sum->dict_meander_sum_fill_id,
                          sum->dict_meander_sum_title_id});
    // Each field has a border and a text; the borders in the list after this are separate items
    // and need their own loop.
    for (const MeanderSumField& field : sum->dict_meander_sum_field_items)
        delete_items(canvas, {field.border_id, field.text_id});
    for (const ItemId border : sum->dict_meander_sum_border_ids) canvas.delete_item(border);
    canvas.delete_tag(make_element_tag(ElementKind::meander_sum, meander_sum_id));
    // The record has to go before the popup call below, which closes the popup on finding the sum
    // gone.
    ctx.registries.meander_sums.erase(meander_sum_id);
    // Its popup, if open, has nothing left to edit.
    _close_meander_sum_popup_if_sum_gone(ictx);
    forget_deleted_in_session(ictx);
    std::cout << "🗑️ Mäandersumme gelöscht: " << meander_sum_id << std::endl;
}

// Sends a deletion to the function for its kind. Box, node and marker share one that takes a tag,
// so the number is packed into a tag here and split again there. The switch has no default, which
// lets a compiler warn when a new kind is not handled.
void delete_element(InteractionContext& ctx, ElementKind kind, int id) {
    switch (kind) {
        case ElementKind::box:
        case ElementKind::node:
        case ElementKind::marker: _all_4_port_elements_delete(ctx, make_element_tag(kind, id)); return;
        case ElementKind::connector: _connector_delete(ctx, id); return;
        case ElementKind::rhomb: _rhomb_delete(ctx, id); return;
        case ElementKind::frame: _frame_delete(ctx, id); return;
        case ElementKind::swimlane: _swimlane_delete(ctx, id); return;
        case ElementKind::meander: _meander_delete(ctx, id); return;
        case ElementKind::meander_sum: _meander_sum_delete(ctx, id); return;
    }
}

}  // namespace zv
