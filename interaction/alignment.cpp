/*
 * Lines up the selected elements vertically, one kind at a time. The selection is first split by
 * kind, with meanders split again by direction. Boxes move first, because their common top also
 * decides where the rhombs go, and the two meander groups follow independently. Moved records get
 * their canvas geometry updated as they go, while search, layering and the selection are dealt
 * with once at the end. Logical y grows downwards, so the highest element has the smallest y.
 */
#include "interaction/alignment.h"

#include "canvas/layering.h"
#include "core/constants.h"
#include "elements/boxes.h"
#include "elements/docking.h"
#include "elements/meanders.h"
#include "elements/registry.h"
#include "elements/rhombs.h"
#include "interaction/interaction_context.h"
#include "interaction/selection.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zv {
namespace {

// Rhombs sit this far below the boxes' top edge.
constexpr double RHOMB_BELOW_BOX_TOP = 4 * GRID_SIZE;

double higher_foot(const MeanderRecord& m) { return std::min(m.dict_meander_log_y1, m.dict_meander_log_y2); }
double lower_foot(const MeanderRecord& m) { return std::max(m.dict_meander_log_y1, m.dict_meander_log_y2); }

// Shifts each meander vertically so that `foot` of it lands on the target
// that `pick` chooses among them.
template <class Foot, class Pick>
void align_meanders(ElementContext& ctx, const std::vector<int>& ids, Foot foot, Pick pick) {
    if (ids.size() < 2) return;
    Registries& reg = ctx.registries;
    // Reading the first id needs a non-empty list, which the size check ensures. With upper feet
    // at 100 and 60, taking the minimum gives 60, so the first meander shifts by -40.
    double target = foot(*reg.meanders.find(ids.front()));
    for (const int id : ids) target = pick(target, foot(*reg.meanders.find(id)));
    for (const int id : ids) {
        MeanderRecord& m = *reg.meanders.find(id);
        const double shift = target - foot(m);
        // Both feet take the same shift, so the height difference between them is kept.
        m.dict_meander_log_y1 += shift;
        m.dict_meander_log_y2 += shift;
        _update_meander_canvas_geometry(ctx, id);
    }
}

}  // namespace

void _align_selected_elements(InteractionContext& ctx) {
    SelectionState& selection = ctx.session.selection;
    if (!_has_selection(selection)) return;
    ElementContext& ectx = ctx.elements;
    Registries& reg = ectx.registries;

    std::vector<int> boxes, rhombs, up, down;
    for (const SelectedElement& e : _selected_elements(ectx, selection)) {
        if (e.kind == ElementKind::box) boxes.push_back(e.id);
        if (e.kind == ElementKind::rhomb) rhombs.push_back(e.id);
        if (e.kind == ElementKind::meander) {
            const MeanderRecord& m = *reg.meanders.find(e.id);
            if (m.dict_meander_type == MEANDER_UP) up.push_back(e.id);
            if (m.dict_meander_type == MEANDER_DOWN) down.push_back(e.id);
        }
    }
    if (boxes.size() < 2 && rhombs.empty() && up.size() < 2 && down.size() < 2) return;

    std::optional<double> top;
    for (const int id : boxes) {
        const double y = reg.boxes.find(id)->dict_box_log_y;
        top = top ? std::min(*top, y) : y;
    }
    for (const int id : boxes) {
        BoxRecord& box = *reg.boxes.find(id);
        // The top is a copy of one of these values, so exact comparison works: boxes already
        // there, including a lone box, skip the canvas and connector updates.
        if (box.dict_box_log_y == *top) continue;
        box.dict_box_log_y = *top;
        const std::string tag = make_element_tag(ElementKind::box, id);
        _update_all_4_port_elements_canvas_geometry(ectx, tag);
        _update_all_connected_connectors(ectx, _get_all_4_port_elements_ports(reg, tag));
    }

    std::optional<double> rhomb_target;
    if (top) {
        // Even a single box sets the target and overrides the rhombs' own heights: with its top at
        // 100, every selected rhomb goes to 180.
        rhomb_target = *top + RHOMB_BELOW_BOX_TOP;
    } else if (rhombs.size() >= 2) {
        for (const int id : rhombs) {
            const double y = reg.rhombs.find(id)->dict_rhomb_log_y;
            rhomb_target = rhomb_target ? std::min(*rhomb_target, y) : y;
        }
    }
    if (rhomb_target) {
        for (const int id : rhombs) {
            RhombRecord& r = *reg.rhombs.find(id);
            if (r.dict_rhomb_log_y == *rhomb_target) continue;
            r.dict_rhomb_log_y = *rhomb_target;
            _update_rhomb_canvas_geometry(ectx, id);
            // Connectors docked at the rhomb's ports have to follow it to the new height.
            const std::vector<ItemId> ports(r.dict_rhomb_ports.begin(), r.dict_rhomb_ports.end());
            _update_all_connected_connectors(ectx, ports);
        }
    }

    align_meanders(ectx, up, higher_foot, [](double a, double b) { return std::min(a, b); });
    align_meanders(ectx, down, lower_foot, [](double a, double b) { return std::max(a, b); });

    _refresh_search_after_geometry_update(ctx);
    _ensure_layering_order(ectx.canvas);
    _clear_selection(ctx);
}

}  // namespace zv
