#include "interaction/group_drag.h"

#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/registry.h"
#include "elements/relayout.h"
#include "interaction/element_drag.h"
#include "interaction/interaction_context.h"
#include "interaction/selection.h"
#include "interaction/text_search.h"

#include <algorithm>
#include <unordered_set>

namespace zv {
namespace {

// Reads the start values of a selected element; false when it is not moved
// as part of the group (gone, or a connector held by a docked end).
bool take_start_values(Registries& reg, GroupDragElement& e, std::vector<ItemId>& ports) {
    switch (e.kind) {
        case ElementKind::box:
        case ElementKind::node:
        case ElementKind::marker: {
            const auto f = _get_all_4_port_elements_info(reg, e.element_tag);
            if (!f) return false;
            e.x1 = f->log_x;
            e.y1 = f->log_y;
            ports.insert(ports.end(), f->ports.begin(), f->ports.end());
            return true;
        }
        case ElementKind::rhomb: {
            const RhombRecord* r = reg.rhombs.find(e.id);
            if (!r) return false;
            e.x1 = r->dict_rhomb_log_x;
            e.y1 = r->dict_rhomb_log_y;
            ports.insert(ports.end(), r->dict_rhomb_ports.begin(), r->dict_rhomb_ports.end());
            return true;
        }
        case ElementKind::frame: {
            const FrameRecord* f = reg.frames.find(e.id);
            if (!f) return false;
            e.x1 = f->dict_frame_log_x;
            e.y1 = f->dict_frame_log_y;
            return true;
        }
        case ElementKind::meander: {
            const MeanderRecord* m = reg.meanders.find(e.id);
            if (!m) return false;
            e.x1 = m->dict_meander_log_x1;
            e.y1 = m->dict_meander_log_y1;
            e.x2 = m->dict_meander_log_x2;
            e.y2 = m->dict_meander_log_y2;
            return true;
        }
        case ElementKind::meander_sum: {
            const MeanderSumRecord* s = reg.meander_sums.find(e.id);
            if (!s) return false;
            e.x1 = s->dict_meander_sum_log_x;
            e.y1 = s->dict_meander_sum_log_y;
            return true;
        }
        case ElementKind::connector: {
            // Docked ends follow their ports; the connector is not moved as a whole.
            const ConnectorRecord* c = reg.connectors.find(e.id);
            if (!c || has_docked_end(*c)) return false;
            e.x1 = c->dict_connector_log_x1;
            e.y1 = c->dict_connector_log_y1;
            e.x2 = c->dict_connector_log_x2;
            e.y2 = c->dict_connector_log_y2;
            // Ends docked at its own ports follow it.
            ports.insert(ports.end(), c->dict_connector_ports.begin(), c->dict_connector_ports.end());
            return true;
        }
        case ElementKind::swimlane:
            return false;
    }
    return false;
}

// A motion step places the group where the pointer is; the release snaps it.
enum class Phase { step, release };
using Place = double (*)(double);
double as_is(double v) { return v; }

// Puts the rigid part of the group on the canvas lift, so that a step moves
// it in one go: the selected boxes (the elements with the most items), the
// markers fixed to them, the flows docked with both ends at those, and the
// markers fixed to such flows. A fixed marker rides whether it is selected or
// not: re-laid on its own it would go back to its point, which stays at the
// press while its target rides. The ports of lifted markers and flows join
// the ports whose docked ends follow, since flows to elements outside the
// group must still be re-laid.
void lift_rigid_part(InteractionContext& ctx) {
    GroupDragState& g = ctx.session.selection.group_drag;
    ElementContext& ectx = ctx.elements;
    Registries& reg = ectx.registries;
    canvas::ItemCanvas& canvas = ectx.canvas;
    std::unordered_set<ItemId> lifted_ports;
    std::vector<ItemId> follow;
    const auto lift_ports = [&](const auto& ports) {
        for (const ItemId port : ports) {
            lifted_ports.insert(port);
            follow.push_back(port);
        }
    };
    const auto lift_markers_fixed_to = [&](ElementKind kind, int id) {
        for (const int marker_id : reg.fixation_points.markers_fixed_to({kind, id})) {
            const MarkerRecord* marker = reg.markers.find(marker_id);
            const auto key = marker ? _marker_fixation_key(*marker) : std::nullopt;
            if (!key || key->target_type != kind || key->target_id != id) continue;
            canvas.lift(make_element_tag(ElementKind::marker, marker_id));
            lift_ports(marker->dict_marker_ports);
        }
    };

    for (const GroupDragElement& e : g.elements) {
        const BoxRecord* box = e.kind == ElementKind::box ? reg.boxes.find(e.id) : nullptr;
        if (!box) continue;
        canvas.lift(e.element_tag);
        for (const ItemId port : box->dict_box_ports) lifted_ports.insert(port);
        lift_markers_fixed_to(ElementKind::box, e.id);
    }

    std::vector<int> flows;
    for (const ItemId port : lifted_ports)
        if (const PortRecord* record = reg.port_links.find(port))
            for (const DockedEnd& end : record->connectors) flows.push_back(end.connector_id);
    std::sort(flows.begin(), flows.end());
    flows.erase(std::unique(flows.begin(), flows.end()), flows.end());
    for (const int id : flows) {
        const ConnectorRecord* c = reg.connectors.find(id);
        if (!c) continue;
        const auto start = _port_item(reg, c->dict_connector_start_port_id);
        const auto end = _port_item(reg, c->dict_connector_end_port_id);
        if (!start || !end || !lifted_ports.count(*start) || !lifted_ports.count(*end)) continue;
        canvas.lift(make_element_tag(ElementKind::connector, id));
        lift_ports(c->dict_connector_ports);
        lift_markers_fixed_to(ElementKind::connector, id);
    }

    // A selected marker's ports are listed already.
    std::unordered_set<ItemId> listed(g.ports.begin(), g.ports.end());
    for (const ItemId port : follow)
        if (const PortRecord* record = reg.port_links.find(port); record && !record->connectors.empty())
            if (listed.insert(port).second) g.ports.push_back(port);
    g.lifted = true;
}

// Writes the start values moved by (dx, dy) and passed through `place` into
// the record; false when the element is gone.
bool place_element(Registries& reg, const GroupDragElement& e, double dx, double dy, Place place) {
    const auto at = [&](double start, double d) { return place(start + d); };
    switch (e.kind) {
        case ElementKind::box:
        case ElementKind::node:
        case ElementKind::marker:
            if (!_get_all_4_port_elements_info(reg, e.element_tag)) return false;
            _set_all_4_port_elements_log_position(reg, e.element_tag, at(e.x1, dx), at(e.y1, dy));
            return true;
        case ElementKind::rhomb:
            if (RhombRecord* r = reg.rhombs.find(e.id)) {
                r->dict_rhomb_log_x = at(e.x1, dx);
                r->dict_rhomb_log_y = at(e.y1, dy);
                return true;
            }
            return false;
        case ElementKind::frame:
            if (FrameRecord* f = reg.frames.find(e.id)) {
                f->dict_frame_log_x = at(e.x1, dx);
                f->dict_frame_log_y = at(e.y1, dy);
                return true;
            }
            return false;
        case ElementKind::meander:
            if (MeanderRecord* m = reg.meanders.find(e.id)) {
                m->dict_meander_log_x1 = at(e.x1, dx);
                m->dict_meander_log_y1 = at(e.y1, dy);
                m->dict_meander_log_x2 = at(e.x2, dx);
                m->dict_meander_log_y2 = at(e.y2, dy);
                return true;
            }
            return false;
        case ElementKind::meander_sum:
            if (MeanderSumRecord* s = reg.meander_sums.find(e.id)) {
                s->dict_meander_sum_log_x = at(e.x1, dx);
                s->dict_meander_sum_log_y = at(e.y1, dy);
                return true;
            }
            return false;
        case ElementKind::connector:
            if (ConnectorRecord* c = reg.connectors.find(e.id); c && !has_docked_end(*c)) {
                c->dict_connector_log_x1 = at(e.x1, dx);
                c->dict_connector_log_y1 = at(e.y1, dy);
                c->dict_connector_log_x2 = at(e.x2, dx);
                c->dict_connector_log_y2 = at(e.y2, dy);
                return true;
            }
            return false;
        case ElementKind::swimlane:
            return false;
    }
    return false;
}

bool rides(const ElementContext& ectx, int marker_id) {
    const MarkerRecord* marker = ectx.registries.markers.find(marker_id);
    return marker && ectx.canvas.is_lifted(marker->dict_marker_shape_id);
}

// Every element at its start values plus the movement so far, re-laid, and
// the docked ends after their ports. `lift_step` is the step's movement on the
// canvas, which carries the lifted part; the release lands it first.
void place_group(InteractionContext& ctx, Phase phase, QPointF lift_step) {
    GroupDragState& g = ctx.session.selection.group_drag;
    ElementContext& ectx = ctx.elements;
    const Place place = phase == Phase::step ? as_is : snap_to_grid;
    const bool landing = g.lifted && phase == Phase::release;
    if (landing) ectx.canvas.set_lift_down();
    const double z = ectx.zoom_level;
    const double dx = g.group_drag_total_dx / z, dy = g.group_drag_total_dy / z;
    // What a step lays out anew, for the search; shifted and riding items
    // keep their colours.
    const bool searching = phase == Phase::step && _search_ui_running(ctx.session.search);
    std::vector<SearchElement> relaid;
    for (const GroupDragElement& e : g.elements) {
        if (e.kind == ElementKind::box) {
            // Boxes only move: their items are shifted, not laid out anew.
            const BoxRecord* box = ectx.registries.boxes.find(e.id);
            if (!box) continue;
            const double old_x = box->dict_box_log_x, old_y = box->dict_box_log_y;
            if (!place_element(ectx.registries, e, dx, dy, place)) continue;
            // A box that rode the lift has moved with it, unless a re-layout
            // since (a zoom) put its items back on the ground.
            if (ectx.canvas.is_lifted(box->dict_box_shape_id)) continue;
            const double log_dx = box->dict_box_log_x - old_x, log_dy = box->dict_box_log_y - old_y;
            if (log_dx != 0 || log_dy != 0) _shift_box_canvas_items(ectx, e.id, log_dx, log_dy);
            // Its points and fixed markers were left at the press while it rode.
            else if (landing) _refresh_fixation_of_target(ectx, ElementKind::box, e.id);
            continue;
        }
        // A selected marker fixed to a riding target rides with it; the
        // release puts it on its point.
        if (e.kind == ElementKind::marker && !landing && rides(ectx, e.id)) continue;
        if (place_element(ectx.registries, e, dx, dy, place)) {
            _update_element_canvas_geometry(ectx, e.kind, e.id);
            if (searching) relaid.push_back({e.kind, e.id});
        }
    }
    ectx.canvas.move_lift(lift_step.x(), lift_step.y());
    if (!g.ports.empty()) _update_all_connected_connectors(ectx, g.ports);
    // The snap moves the flows between the boxes after the ends docked at
    // those flows' own ports were placed: they follow once more.
    if (phase == Phase::release && !g.ports.empty()) _update_all_connected_connectors(ectx, g.ports);
    if (phase == Phase::release) {
        _refresh_search_after_geometry_update(ctx);
    } else if (searching) {
        const std::vector<SearchElement> followed = _connectors_following_ports(ectx.registries, ectx.canvas, g.ports);
        relaid.insert(relaid.end(), followed.begin(), followed.end());
        _refresh_search_for_elements(ctx, relaid);
    }
}

}  // namespace

void _start_group_drag(InteractionContext& ctx, double canvas_x, double canvas_y) {
    GroupDragState& g = ctx.session.selection.group_drag;
    // A drag whose release never came leaves nothing in the air.
    ctx.elements.canvas.set_lift_down();
    g = GroupDragState{};
    g.group_drag_active = true;
    g.group_drag_start = g.group_drag_last = QPointF(canvas_x, canvas_y);
    Registries& reg = ctx.elements.registries;
    for (const SelectedElement& s : _selected_elements(ctx.elements, ctx.session.selection)) {
        GroupDragElement e{s.kind, s.id, make_element_tag(s.kind, s.id)};
        if (take_start_values(reg, e, g.ports)) g.elements.push_back(std::move(e));
    }
    // Docking does not change while the group moves: only ports with docked
    // ends need their connectors moved at every step.
    std::erase_if(g.ports, [&reg](ItemId port) {
        const PortRecord* record = reg.port_links.find(port);
        return !record || record->connectors.empty();
    });
}

void _group_drag_step(InteractionContext& ctx, double canvas_x, double canvas_y, bool shift_held) {
    GroupDragState& g = ctx.session.selection.group_drag;
    if (!g.group_drag_active || !g.group_drag_start || !g.group_drag_last) return;
    DragDelta step{canvas_x - g.group_drag_last->x(), canvas_y - g.group_drag_last->y()};
    if (shift_held) {
        // The lock works on the total, so that it stays exact however many
        // motion events arrive.
        const DragDelta total =
            apply_shift_lock({canvas_x - g.group_drag_start->x(), canvas_y - g.group_drag_start->y()}, true);
        step = {total.dx - g.group_drag_total_dx, total.dy - g.group_drag_total_dy};
    }
    if (step.dx == 0 && step.dy == 0) return;
    if (!g.lifted) lift_rigid_part(ctx);
    g.group_drag_total_dx += step.dx;
    g.group_drag_total_dy += step.dy;
    g.group_drag_last = QPointF(canvas_x, canvas_y);
    place_group(ctx, Phase::step, {step.dx, step.dy});
}

void land_group_drag(InteractionContext& ctx) {
    GroupDragState& g = ctx.session.selection.group_drag;
    if (g.group_drag_active) place_group(ctx, Phase::release, {});
    g = GroupDragState{};
}

void _finish_group_drag(InteractionContext& ctx) {
    land_group_drag(ctx);
    _clear_selection(ctx);
}

namespace {

// Whether a step of (dx, dy) canvas units would carry the drawn selection
// over an edge of the world that it is not over already.
bool step_leaves_world(InteractionContext& ctx, double dx, double dy) {
    std::optional<QRectF> extent;
    for (const ItemId item : ctx.session.selection.selected_items.items)
        if (const auto box = ctx.elements.canvas.bbox(item)) extent = extent ? extent->united(*box) : *box;
    if (!extent) return false;
    const WorldState& world = ctx.elements.world;
    const double right = world.canvas_width_log * world.zoom_level;
    const double bottom = world.canvas_height_log * world.zoom_level;
    return (dx < 0 && extent->left() + dx < 0) || (dx > 0 && extent->right() + dx > right) ||
           (dy < 0 && extent->top() + dy < 0) || (dy > 0 && extent->bottom() + dy > bottom);
}

}  // namespace

void _move_selection_by(InteractionContext& ctx, double log_dx, double log_dy) {
    if (!_has_selection(ctx.session.selection) || ctx.session.selection.group_drag.group_drag_active) return;
    if (log_dx == 0 && log_dy == 0) return;
    // A drag from the origin by the step, in canvas units, and its release;
    // the selection stays for the next key. A held key stops at the world's
    // edge instead of carrying the elements where no view reaches them.
    const double z = ctx.elements.zoom_level;
    if (step_leaves_world(ctx, log_dx * z, log_dy * z)) return;
    _start_group_drag(ctx, 0, 0);
    _group_drag_step(ctx, log_dx * z, log_dy * z, false);
    land_group_drag(ctx);
}

void cancel_group_drag(InteractionContext& ctx) {
    // Set down where it is drawn: the document is put back after a cancel.
    ctx.elements.canvas.set_lift_down();
    ctx.session.selection.group_drag = GroupDragState{};
}

}  // namespace zv
