#include "interaction/group_drag.h"

#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/docking.h"
#include "elements/registry.h"
#include "elements/relayout.h"
#include "interaction/element_drag.h"
#include "interaction/interaction_context.h"
#include "interaction/selection.h"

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
            return true;
        }
        case ElementKind::swimlane:
            return false;
    }
    return false;
}

using Place = double (*)(double);
double as_is(double v) { return v; }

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

// Every element at its start values plus the movement so far, re-laid, and
// the docked ends after their ports.
void place_group(InteractionContext& ctx, Place place) {
    GroupDragState& g = ctx.session.selection.group_drag;
    ElementContext& ectx = ctx.elements;
    const double z = ectx.zoom_level;
    const double dx = g.group_drag_total_dx / z, dy = g.group_drag_total_dy / z;
    for (const GroupDragElement& e : g.elements) {
        if (e.kind == ElementKind::box) {
            // Boxes only move: their items are shifted, not laid out anew.
            const BoxRecord* box = ectx.registries.boxes.find(e.id);
            if (!box) continue;
            const double old_x = box->dict_box_log_x, old_y = box->dict_box_log_y;
            if (place_element(ectx.registries, e, dx, dy, place))
                _shift_box_canvas_items(ectx, e.id, box->dict_box_log_x - old_x, box->dict_box_log_y - old_y);
            continue;
        }
        if (place_element(ectx.registries, e, dx, dy, place)) _update_element_canvas_geometry(ectx, e.kind, e.id);
    }
    if (!g.ports.empty()) _update_all_connected_connectors(ectx, g.ports);
    _refresh_search_after_geometry_update(ctx);
}

}  // namespace

void _start_group_drag(InteractionContext& ctx, double canvas_x, double canvas_y) {
    GroupDragState& g = ctx.session.selection.group_drag;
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
    g.group_drag_total_dx += step.dx;
    g.group_drag_total_dy += step.dy;
    g.group_drag_last = QPointF(canvas_x, canvas_y);
    place_group(ctx, as_is);
}

void _finish_group_drag(InteractionContext& ctx) {
    GroupDragState& g = ctx.session.selection.group_drag;
    if (g.group_drag_active) place_group(ctx, snap_to_grid);
    g = GroupDragState{};
    _clear_selection(ctx);
}

}  // namespace zv
