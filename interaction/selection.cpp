/*
 * Keeps the set of selected canvas items in step with how those items look. A click resolves to an
 * element's core items through _get_element_core_items, and a finished rubber band collects
 * elements in select_elements_inside; both put ids into the shared SelectionState through
 * _add_to_selection. The set changes before an item is repainted, because items with a derived
 * colour read their look from it. A band runs from _start_rubber_band over _stretch_rubber_band to
 * _finish_rubber_band or cancel_rubber_band. For callers that need elements rather than items,
 * _selected_elements maps the set back, counting one representative item per element.
 */
#include "interaction/selection.h"

#include "core/constants.h"
#include "core/role_tags.h"
#include "elements/connectors.h"
#include "elements/registry.h"
#include "interaction/interaction_context.h"
#include "interaction/item_colors.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

namespace zv {
namespace {

// Below this in both directions a band is a click on empty space.
constexpr double MIN_BAND_SIZE = 3;
// Passed to the canvas as it stands, not multiplied by the zoom as connector_line_width does, so a
// thick connector line can become thinner while it is selected.
constexpr int HIGHLIGHT_WIDTH = 2;

// Reads kind and number from the item's tags alone; no registry is asked, so the record may be
// missing and callers look it up themselves.
std::optional<ElementTagParts> element_of(const canvas::Item& item) {
    if (const auto tag = _get_element_tag_from_tags(item.tags)) return _split_element_tag(*tag);
    return std::nullopt;
}

// The item that stands for an element in every selection; 0 when the record is missing.
ItemId representative_item(Registries& reg, ElementKind kind, int id) {
    // These ids have to agree with what select_elements_inside collects and what
    // _get_element_core_items puts first. _selected_elements drops an item that is not its
    // element's representative, so a mismatch would make a selected element vanish from that list.
    switch (kind) {
        case ElementKind::box:
        case ElementKind::node:
        case ElementKind::marker:
            return _get_all_4_port_elements_shape_id(reg, make_element_tag(kind, id)).value_or(0);
        case ElementKind::rhomb:
            if (const RhombRecord* r = reg.rhombs.find(id)) return r->dict_rhomb_poly_id;
            return 0;
        case ElementKind::frame:
            if (const FrameRecord* f = reg.frames.find(id)) return f->dict_frame_rect_id;
            return 0;
        case ElementKind::meander:
            if (const MeanderRecord* m = reg.meanders.find(id)) return m->dict_meander_horizontal_line_id;
            return 0;
        case ElementKind::meander_sum:
            if (const MeanderSumRecord* s = reg.meander_sums.find(id)) return s->dict_meander_sum_frame_id;
            return 0;
        case ElementKind::connector:
            if (const ConnectorRecord* c = reg.connectors.find(id)) return c->dict_connector_line_id;
            return 0;
        // Swimlanes are never selected as elements: _toggle_selection_with_item turns them away
        // and select_elements_inside does not visit them.
        case ElementKind::swimlane:
            return 0;
    }
    return 0;
}

// `first` followed by every other item carrying the element tag, in stacking order.
std::vector<ItemId> first_then_tagged(const canvas::ItemCanvas& canvas, const std::string& element_tag,
                                      const std::vector<ItemId>& first, const std::vector<std::string_view>& skip_roles) {
    // The ids in `first` are taken over unchecked and keep their order, so callers can rely on the
    // front item being the one they named, wherever it lies in the stacking order.
    std::vector<ItemId> items = first;
    for (const ItemId id : canvas.find_withtag(element_tag)) {
        // The leading items may carry the element tag too; without this test they would be listed
        // twice.
        if (std::find(first.begin(), first.end(), id) != first.end()) continue;
        const canvas::Item* item = canvas.item(id);
        if (std::any_of(skip_roles.begin(), skip_roles.end(), [&](std::string_view r) { return item->has_tag(r); }))
            continue;
        items.push_back(id);
    }
    return items;
}

// Rectangles, arcs, ovals and polygons show their colour in the outline, lines in the fill, hence
// this helper and set_fill. Both overwrite colour and width together and save no earlier value.
void set_outline(canvas::ItemCanvas& canvas, ItemId id, const char* color, double width) {
    canvas.itemconfigure(id, [&](canvas::ItemOptions& o) {
        o.outline = QColor(color);
        o.width = width;
    });
}

void set_fill(canvas::ItemCanvas& canvas, ItemId id, const char* color, double width) {
    canvas.itemconfigure(id, [&](canvas::ItemOptions& o) {
        o.fill = QColor(color);
        o.width = width;
    });
}

// The ring of the node or marker whose disc this is.
std::optional<ItemId> ring_of(ElementContext& ctx, const canvas::Item& disc) {
    const auto tag = _get_element_tag_from_tags(disc.tags, ALL_4_PORT_ELEMENT_KINDS);
    if (!tag) return std::nullopt;
    // The ring is an item of its own, found through the record. It does not enter the selection
    // itself; only the disc's id does.
    return _get_all_4_port_elements_ring_id(ctx.registries, *tag);
}

bool is_round_disc(const canvas::Item& item) {
    return item.type == canvas::ItemType::Oval && (item.has_tag("node") || item.has_tag("marker"));
}

// The line width the connector's geometry update gives at the current zoom.
int connector_line_width(ElementContext& ctx, const canvas::Item& line, int base_fallback) {
    // The width in the record wins; the fallback counts only when the line has no connector tag or
    // its record is gone.
    int base = base_fallback;
    if (const auto parts = element_of(line); parts && parts->kind == ElementKind::connector)
        if (const ConnectorRecord* c = ctx.registries.connectors.find(parts->id)) base = c->dict_connector_line_width;
    // The cast cuts off the fraction and the lower limit keeps thin lines visible: base 5 at zoom
    // 0.5 gives 2.5 and so 2, base 2 at zoom 0.4 gives 0.8, cut to 0 and raised to 1.
    return std::max(1, static_cast<int>(base * ctx.zoom_level));
}

// Paints the selected look by item type, for items without a derived colour. Nothing of the old
// look is remembered, so a new case here needs its counterpart in _unhighlight_single_item.
void highlight(ElementContext& ctx, const canvas::Item& item) {
    canvas::ItemCanvas& canvas = ctx.canvas;
    switch (item.type) {
        case canvas::ItemType::Rectangle:
            // Such a border keeps its own outline, yet it stays in the set, since
            // _add_to_selection inserts the id before it calls this.
            if (item.has_tag(role::MEANDER_SUM_FIELD_BORDER)) return;
            set_outline(canvas, item.id, COLOR_SELECTION, HIGHLIGHT_WIDTH);
            return;
        case canvas::ItemType::Line:
            set_fill(canvas, item.id, COLOR_SELECTION, HIGHLIGHT_WIDTH);
            return;
        case canvas::ItemType::Arc:
            set_outline(canvas, item.id, COLOR_SELECTION, HIGHLIGHT_WIDTH);
            return;
        case canvas::ItemType::Oval:
            if (is_round_disc(item)) {
                // The disc keeps its look; its ring shows the selection.
                if (const auto ring = ring_of(ctx, item)) set_outline(canvas, *ring, COLOR_SELECTION, HIGHLIGHT_WIDTH);
                return;
            }
            set_outline(canvas, item.id, COLOR_SELECTION, HIGHLIGHT_WIDTH);
            return;
        case canvas::ItemType::Polygon:
            set_outline(canvas, item.id, COLOR_SELECTION, HIGHLIGHT_WIDTH);
            return;
        case canvas::ItemType::Text:
            // Text takes a colour only; its width option is left alone.
            canvas.itemconfigure(item.id, [](canvas::ItemOptions& o) { o.fill = QColor(COLOR_TEXT_1); });
            return;
        case canvas::ItemType::Image:
            return;
    }
}

}  // namespace

// Maps whatever part of an element was hit to the items that are selected for it, with the
// representative item first; the press handler takes the front one to ask whether the element is
// selected. The result is empty when the item is gone, its element tag does not fit its kind, or
// the record is missing.
std::vector<ItemId> _get_element_core_items(ElementContext& ctx, ItemId item) {
    const canvas::Item* found = ctx.canvas.item(item);
    if (!found) return {};
    const auto& tags = found->tags;
    const auto has = [&](std::string_view tag) { return found->has_tag(tag); };
    const auto parts = element_of(*found);
    Registries& reg = ctx.registries;

    if (_has_all_4_port_elements_tag(tags)) {
        const auto tag = _get_element_tag_from_tags(tags, ALL_4_PORT_ELEMENT_KINDS);
        if (!tag) return {};
        // The shape alone stands for a box, node or marker, so a hit on another item with its
        // tags, such as a port, leads to the shape as well.
        if (const auto shape = _get_all_4_port_elements_shape_id(reg, *tag)) return {*shape};
        return {};
    }
    if (has("rhomb")) {
        if (!parts || parts->kind != ElementKind::rhomb) return {};
        const RhombRecord* r = reg.rhombs.find(parts->id);
        if (!r) return {};
        // The polygon leads and the rhomb's other tagged items follow. A rubber band collects the
        // polygon alone, so a rhomb can be selected with or without these followers.
        return first_then_tagged(ctx.canvas, make_element_tag(ElementKind::rhomb, parts->id), {r->dict_rhomb_poly_id},
                                 {});
    }
    // A corner handle resolves to the frame's rectangle, so Control on a handle toggles the frame
    // although handles themselves are ignored for selection.
    if (has("frame") || has(role::FRAME_HANDLE)) {
        if (!parts || parts->kind != ElementKind::frame) return {};
        if (const FrameRecord* f = reg.frames.find(parts->id)) return {f->dict_frame_rect_id};
        return {};
    }
    // The sum is excluded here so that an item tagged with both names is looked up among the
    // meander sums below, not among the meanders.
    if (has("meander") && !has("meander_sum")) {
        if (!parts || parts->kind != ElementKind::meander) return {};
        const MeanderRecord* m = reg.meanders.find(parts->id);
        if (!m) return {};
        // The end handles are left out because they are tools for resizing, not part of the
        // selected shape; the horizontal line goes first as the meander's representative.
        return first_then_tagged(ctx.canvas, make_element_tag(ElementKind::meander, parts->id),
                                 {m->dict_meander_horizontal_line_id},
                                 {role::MEANDER_HANDLE_START, role::MEANDER_HANDLE_END});
    }
    if (has("meander_sum")) {
        if (!parts || parts->kind != ElementKind::meander_sum) return {};
        const MeanderSumRecord* s = reg.meander_sums.find(parts->id);
        if (!s) return {};
        return first_then_tagged(
            ctx.canvas, make_element_tag(ElementKind::meander_sum, parts->id),
            {s->dict_meander_sum_frame_id, s->dict_meander_sum_fill_id, s->dict_meander_sum_title_id}, {});
    }
    // The middle symbol and the dots resolve to the connector's line, which alone carries its
    // selection.
    if (has("connector") || has(role::CONNECTOR_MID) || has(role::CONNECTOR_DOT)) {
        if (!parts || parts->kind != ElementKind::connector) return {};
        if (const ConnectorRecord* c = reg.connectors.find(parts->id)) return {c->dict_connector_line_id};
        return {};
    }
    // An item of no kind listed above, for example a swimlane's, stands for itself.
    return {item};
}

// Ports, handles, dots and arrows are never selected in their own right; one of these tags is
// enough to rule an item out.
bool _is_ignored_for_selection(const canvas::ItemCanvas& canvas, ItemId item) {
    static constexpr std::string_view IGNORED[] = {
        role::BOX_PORT,     role::NODE_PORT,  role::MARKER_PORT,          "port",
        role::RHOMB_PORT,   role::CONNECTOR_DOT, role::FRAME_HANDLE,      "meander_handle",
        role::MEANDER_HANDLE_START, role::MEANDER_HANDLE_END, "arrow",   role::CONNECTOR_ARROW};
    const canvas::Item* found = canvas.item(item);
    // A missing item counts as not ignored, so callers must test for existence themselves, as
    // _add_to_selection does.
    if (!found) return false;
    return std::any_of(std::begin(IGNORED), std::end(IGNORED), [&](std::string_view tag) { return found->has_tag(tag); });
}

bool _has_selection(const SelectionState& selection) { return !selection.selected_items.items.empty(); }

// Compares the exact item id. A caller holding a label or port has to resolve it with
// _get_element_core_items first, or a selected element would look unselected.
bool _is_selected(const SelectionState& selection, ItemId core_item) {
    return selection.selected_items.contains(core_item);
}

// Adding an item twice, a missing one or an ignored one does nothing, so callers may pass lists
// with duplicates.
void _add_to_selection(InteractionContext& ctx, ItemId item) {
    SelectedItems& selected = ctx.session.selection.selected_items;
    if (selected.contains(item)) return;
    const canvas::Item* found = ctx.elements.canvas.item(item);
    if (!found || _is_ignored_for_selection(ctx.elements.canvas, item)) return;
    // The insert comes before the repaint, because _repaint_item derives the look from flags that
    // include the selection.
    selected.items.insert(item);
    // An item other features colour too takes its look from all its flags,
    // so the selection's black never hides a search match's red.
    if (const auto colored = _colored_item_of(ctx, item)) {
        _repaint_item(ctx, *colored);
        return;
    }
    highlight(ctx.elements, *found);
}

// Changes the look only. The caller must have taken the id out of the set already, otherwise a
// derived look would come out as still selected.
void _unhighlight_single_item(InteractionContext& ictx, ItemId item) {
    // The flags that are left decide: a search match stays red, a label gets
    // its own grey back.
    if (const auto colored = _colored_item_of(ictx, item)) {
        _repaint_item(ictx, *colored);
        return;
    }
    ElementContext& ctx = ictx.elements;
    const canvas::Item* found = ctx.canvas.item(item);
    // An item deleted while it was selected has no look left to restore.
    if (!found) return;
    canvas::ItemCanvas& canvas = ctx.canvas;
    const auto has = [&](std::string_view tag) { return found->has_tag(tag); };
    using canvas::ItemType;
    const ItemType type = found->type;

    // From here on the normal look is rebuilt from type and tags with fixed colours and widths.
    // Where an element's drawing changes its colour or width, the matching branch has to follow,
    // or the element changes its look after being deselected.
    if (type == ItemType::Rectangle && has("box")) return set_outline(canvas, item, COLOR_BOX_FRAME, 1);
    if (is_round_disc(*found)) {
        const auto ring = ring_of(ctx, *found);
        if (!ring) return;
        // Only a marker can be fixated; its ring then returns to the fixation colour instead of
        // the normal one. A node always gets the normal ring.
        bool fixed = false;
        if (const auto parts = element_of(*found); parts && parts->kind == ElementKind::marker)
            if (const MarkerRecord* m = ctx.registries.markers.find(parts->id)) fixed = m->dict_marker_is_fixated;
        return set_outline(canvas, *ring, fixed ? COLOR_ROUND_ELEMENT_RING_FIX : COLOR_ROUND_ELEMENT_RING, 1);
    }
    if (type == ItemType::Polygon && has("rhomb")) return set_outline(canvas, item, COLOR_BOX_FRAME, 1);
    if (type == ItemType::Rectangle && has("frame")) return set_outline(canvas, item, COLOR_FRAME_LINES, 2);
    if (type == ItemType::Line && has("meander")) return set_fill(canvas, item, COLOR_MEANDER_LINES, 2);
    if (type == ItemType::Arc && has("meander")) return set_outline(canvas, item, COLOR_MEANDER_LINES, 2);
    if (type == ItemType::Text && has("meander")) {
        canvas.itemconfigure(item, [](canvas::ItemOptions& o) { o.fill = QColor(COLOR_TEXT_1); });
        return;
    }
    if (type == ItemType::Rectangle && has("meander_sum")) return set_outline(canvas, item, COLOR_MEANDER_LINES, 1);
    if (type != ItemType::Line) return;
    // Connector lines: colour by the type tag, width as the geometry update gives it.
    const auto restore_line = [&](const char* color, int base) {
        // The highlight set the width to 2, so it has to be worked out again. A material connector
        // whose record gives 5 returns to 10 at zoom 2.
        set_fill(canvas, item, color, connector_line_width(ctx, *found, base));
    };
    if (has("push_material_connector") || has("pull_material_connector"))
        return restore_line(COLOR_MATERIAL_CONNECTOR_LINES, 5);
    if (has("push_info_connector") || has("pull_info_connector")) return restore_line(COLOR_INFO_CONNECTOR_LINES, 2);
    if (has("box_connector")) return restore_line(COLOR_BOX_CONNECTOR_LINES, 2);
}

// Replaces the selection. An item in both the old and the new selection is first restored and then
// highlighted again; an empty list just clears.
void _set_selection(InteractionContext& ctx, const std::vector<ItemId>& items) {
    _clear_selection(ctx);
    for (const ItemId item : items) _add_to_selection(ctx, item);
}

void _clear_selection(InteractionContext& ctx) {
    // Out of the set before the repaint: a derived look reads the selection from it.
    SelectedItems& selected = ctx.session.selection.selected_items;
    const std::unordered_set<ItemId> items = std::move(selected.items);
    // A moved-from set is valid but its content is unspecified, so it is emptied explicitly before
    // the repaints read it.
    selected.items.clear();
    for (const ItemId item : items) _unhighlight_single_item(ctx, item);
}

// Switches a whole element: if one of its core items is selected, the selected ones go, otherwise
// all are added. A partly selected element is therefore deselected first and becomes fully
// selected on the next toggle.
void _toggle_selection_with_item(InteractionContext& ctx, ItemId top_item) {
    canvas::ItemCanvas& canvas = ctx.elements.canvas;
    // A swimlane has no selection look and nothing moves or aligns it, so
    // selecting one would only leave a bare item in the set.
    if (const canvas::Item* top = canvas.item(top_item); !top || top->has_tag("swimlane")) return;
    std::vector<ItemId> core = _get_element_core_items(ctx.elements, top_item);
    // Matters mostly for the items that follow the representative, which can include ports or
    // arrows; if nothing remains, the selection stays as it was.
    std::erase_if(core, [&](ItemId id) { return _is_ignored_for_selection(canvas, id); });
    if (core.empty()) return;
    SelectedItems& selected = ctx.session.selection.selected_items;
    if (std::any_of(core.begin(), core.end(), [&](ItemId id) { return selected.contains(id); })) {
        for (const ItemId id : core) {
            // After a rubber band a rhomb may have only its polygon in the set; its other items
            // were never highlighted and need no restoring.
            if (!selected.contains(id)) continue;
            selected.items.erase(id);
            _unhighlight_single_item(ctx, id);
        }
        return;
    }
    for (const ItemId id : core) _add_to_selection(ctx, id);
}

// The rectangle's id is the sign that a band is active; the pointer handlers use it to route
// motion and release, so it must be reset whenever the band ends.
bool _has_rubber_band(const SelectionState& selection) { return selection.selection_rect_id.has_value(); }

void _start_rubber_band(InteractionContext& ctx, double canvas_x, double canvas_y) {
    SelectionState& s = ctx.session.selection;
    canvas::ItemCanvas& canvas = ctx.elements.canvas;
    // A band left over from an earlier press would otherwise stay on the canvas with no id
    // pointing to it.
    if (s.selection_rect_id) canvas.delete_item(*s.selection_rect_id);
    canvas::ItemOptions o;
    o.outline = QColor(COLOR_SELECTION);
    o.width = 1;
    o.dash = {4, 2};
    // Starts with zero size and without tags, so it belongs to no element.
    s.selection_rect_id = canvas.create_rectangle(canvas_x, canvas_y, canvas_x, canvas_y, o, {});
    s.selection_rect_start = QPointF(canvas_x, canvas_y);
}

void _stretch_rubber_band(InteractionContext& ctx, double canvas_x, double canvas_y) {
    const SelectionState& s = ctx.session.selection;
    if (!s.selection_rect_id || !s.selection_rect_start) return;
    // The start corner stays fixed and the pointer gives the opposite one; the corners are put in
    // order only at the finish.
    ctx.elements.canvas.set_coords(*s.selection_rect_id,
                                   {s.selection_rect_start->x(), s.selection_rect_start->y(), canvas_x, canvas_y});
}

// Drops the band without touching the selection, unlike _finish_rubber_band. Calling it with no
// band is harmless.
void cancel_rubber_band(InteractionContext& ctx) {
    SelectionState& s = ctx.session.selection;
    if (s.selection_rect_id) ctx.elements.canvas.delete_item(*s.selection_rect_id);
    s.selection_rect_id.reset();
    s.selection_rect_start.reset();
}

void _finish_rubber_band(InteractionContext& ctx, double canvas_x, double canvas_y) {
    SelectionState& s = ctx.session.selection;
    // Read before the reset below. Without a stored start the band shrinks to the release point
    // and counts as a click.
    const QPointF start = s.selection_rect_start.value_or(QPointF(canvas_x, canvas_y));
    if (s.selection_rect_id) ctx.elements.canvas.delete_item(*s.selection_rect_id);
    s.selection_rect_id.reset();
    s.selection_rect_start.reset();

    // The band may be drawn in any direction: from (80, 60) to (30, 90) gives left 30, right 80,
    // top 60, bottom 90.
    const double left = std::min(start.x(), canvas_x), right = std::max(start.x(), canvas_x);
    const double top = std::min(start.y(), canvas_y), bottom = std::max(start.y(), canvas_y);
    // Both sides must be small. A band 2 wide and 50 high still selects, while 2 by 1 is a click
    // and clears the selection.
    if (right - left < MIN_BAND_SIZE && bottom - top < MIN_BAND_SIZE) {
        _clear_selection(ctx);
        return;
    }
    select_elements_inside(ctx, QRectF(QPointF(left, top), QPointF(right, bottom)));
}

// Uses the whole canvas as the band. The logical size is multiplied by the zoom because bounding
// boxes are compared in zoomed canvas coordinates; an element reaching over the canvas edge is not
// selected.
void _select_all_elements(InteractionContext& ctx) {
    const WorldState& world = ctx.elements.world;
    select_elements_inside(ctx, QRectF(0, 0, world.canvas_width_log * world.zoom_level,
                                       world.canvas_height_log * world.zoom_level));
}

void select_elements_inside(InteractionContext& ctx, const QRectF& area) {
    const double left = area.left(), right = area.right(), top = area.top(), bottom = area.bottom();
    ElementContext& ectx = ctx.elements;
    const auto inside = [&](ItemId item) {
        // The bounding box must lie completely within the area, with touching edges allowed; mere
        // overlap is not enough. An item without a box counts as outside.
        const auto b = ectx.canvas.bbox(item);
        return b && b->left() >= left && b->right() <= right && b->top() >= top && b->bottom() <= bottom;
    };
    std::vector<ItemId> collected;
    const auto collect = [&](ItemId item) {
        // An id of 0 stands for no item and is skipped.
        if (item != 0 && inside(item)) collected.push_back(item);
    };
    Registries& reg = ectx.registries;
    for (const auto& [id, r] : reg.boxes) collect(r.dict_box_shape_id);
    for (const auto& [id, r] : reg.nodes) collect(r.dict_node_shape_id);
    for (const auto& [id, r] : reg.markers) collect(r.dict_marker_shape_id);
    for (const auto& [id, r] : reg.rhombs) collect(r.dict_rhomb_poly_id);
    for (const auto& [id, r] : reg.frames) collect(r.dict_frame_rect_id);
    for (const auto& [id, r] : reg.meanders) {
        // The horizontal line decides; the legs may reach outside the band.
        if (r.dict_meander_horizontal_line_id == 0 || !inside(r.dict_meander_horizontal_line_id)) continue;
        // A meander brings all its core items, so its legs and texts are highlighted along with
        // the line, while the kinds handled by `collect` bring one item each.
        for (const ItemId item : _get_element_core_items(ectx, r.dict_meander_horizontal_line_id))
            collected.push_back(item);
    }
    for (const auto& [id, r] : reg.meander_sums) collect(r.dict_meander_sum_frame_id);
    for (const auto& [id, r] : reg.connectors) collect(r.dict_connector_line_id);
    // Replaces the former selection, so an area that holds nothing clears it.
    _set_selection(ctx, collected);
}

std::vector<SelectedElement> _selected_elements(ElementContext& ctx, const SelectionState& selection) {
    std::vector<SelectedElement> elements;
    for (const ItemId item : selection.selected_items.items) {
        const canvas::Item* found = ctx.canvas.item(item);
        if (!found) continue;
        const auto parts = element_of(*found);
        // An element may have several items in the set; only its representative passes, so a
        // meander with line, arcs and text yields one entry. Items whose record is gone drop out
        // here too.
        if (!parts || representative_item(ctx.registries, parts->kind, parts->id) != item) continue;
        elements.push_back({parts->kind, parts->id});
    }
    // The set has no defined order; sorting by kind and then number gives callers the same
    // sequence for the same selection.
    std::sort(elements.begin(), elements.end(), [](const SelectedElement& a, const SelectedElement& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
    });
    // Each representative item is selected at most once, so no element repeats.
    return elements;
}

}  // namespace zv
