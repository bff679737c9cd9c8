/*
 * Offers spots around boxes, rhombs and flow connectors where a marker can be fixed, and carries
 * fixed markers along when those elements change. Position functions turn an element record into
 * free entries; the registry keeps them in a linked list and, per target, in an index that also
 * notes the fixed markers. After a geometry change the target's entries are replaced first, then
 * its noted markers are seated on the new ones, which occupies them again. The marker records'
 * fixation fields are the lasting state, from which occupancy and index are restored after
 * loading.
 */
#include "elements/fixation_points.h"

#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/element_context.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace zv {

// ---- Registry -------------------------------------------------------------------

void FixationPointRegistry::clear() {
    // Everything is reset together, because the index, the free list and the list ends all hold
    // positions in nodes_. The marker notes go too, so fixed markers must be noted again
    // afterwards.
    nodes_.clear();
    free_nodes_.clear();
    head_ = tail_ = NONE;
    targets_.clear();
    live_ = 0;
    targets_in_update.clear();
}

// The cast is sound because this object is not const here. Use the returned pointer only until
// entries are next added or removed: growth of nodes_ can move every entry, and unlinking destroys
// the one in the freed node.
FixationPointEntry* FixationPointRegistry::find(const FixationPointKey& key) {
    return const_cast<FixationPointEntry*>(std::as_const(*this).find(key));
}

const FixationPointEntry* FixationPointRegistry::find(const FixationPointKey& key) const {
    // Only the target's own nodes are compared, at most four with the points built here, so a
    // lookup does not slow down as the diagram grows.
    const auto it = targets_.find({key.target_type, key.target_id});
    if (it == targets_.end()) return nullptr;
    for (const std::size_t node : it->second.nodes)
        if (nodes_[node].entry->fixpoint_key == key.fixpoint_key) return &*nodes_[node].entry;
    return nullptr;
}

// Takes the node out of the order and frees it, but leaves the target's node list alone: the
// caller must drop the number there, or a later find would read an empty entry. In the order 4, 7,
// 2, unlinking 7 makes 2 the next of 4 and 4 the previous of 2; at either end, head_ or tail_
// moves instead.
void FixationPointRegistry::unlink(std::size_t node) {
    Node& n = nodes_[node];
    (n.prev == NONE ? head_ : nodes_[n.prev].next) = n.next;
    (n.next == NONE ? tail_ : nodes_[n.next].prev) = n.prev;
    n.prev = n.next = NONE;
    n.entry.reset();
    free_nodes_.push_back(node);
    --live_;
}

void FixationPointRegistry::add(FixationPointEntry entry) {
    // Looked up while the entry still has its contents, as it is moved from further down. The
    // reference holds throughout, since nothing in between erases the map record.
    TargetNodes& target = targets_[{entry.target_type, entry.target_id}];
    // A key is held once: an entry of the same key gives way to the new one.
    std::erase_if(target.nodes, [&](std::size_t node) {
        if (nodes_[node].entry->fixpoint_key != entry.fixpoint_key) return false;
        // The freed node goes on top of the free list, so the new entry takes the same slot. It is
        // still linked in at the tail, so a key added again loses its former place in the order.
        unlink(node);
        return true;
    });
    std::size_t node = nodes_.size();
    if (free_nodes_.empty()) {
        nodes_.emplace_back();
    } else {
        node = free_nodes_.back();
        free_nodes_.pop_back();
    }
    // The reference is taken only now, because emplace_back may have moved all nodes to new
    // storage.
    Node& n = nodes_[node];
    n.entry = std::move(entry);
    n.prev = tail_;
    n.next = NONE;
    (tail_ == NONE ? head_ : nodes_[tail_].next) = node;
    tail_ = node;
    target.nodes.push_back(node);
    ++live_;
}

void FixationPointRegistry::remove_target(FixationTarget target) {
    const auto it = targets_.find(target);
    if (it == targets_.end()) return;
    // unlink does not change this list, so it can be walked here; clearing it afterwards keeps
    // freed node numbers out of the index.
    for (const std::size_t node : it->second.nodes) unlink(node);
    it->second.nodes.clear();
    // A target with noted markers keeps its record even without entries. A rebuild passes through
    // this state, and the notes are how the following update finds the markers to seat.
    if (it->second.fixed_markers.empty()) targets_.erase(it);
}

std::vector<FixationPointKey> FixationPointRegistry::keys() const {
    std::vector<FixationPointKey> out;
    out.reserve(live_);
    for_each([&](const FixationPointEntry& e) { out.push_back(e.key()); });
    return out;
}

void FixationPointRegistry::note_fixed_marker(FixationTarget target, int marker_id) {
    // The record is created on demand, so a target can have notes before it has entries.
    std::vector<int>& markers = targets_[target].fixed_markers;
    if (std::find(markers.begin(), markers.end(), marker_id) == markers.end()) markers.push_back(marker_id);
}

void FixationPointRegistry::forget_fixed_marker(FixationTarget target, int marker_id) {
    const auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::erase(it->second.fixed_markers, marker_id);
    if (it->second.fixed_markers.empty() && it->second.nodes.empty()) targets_.erase(it);
}

// The result is a copy, so the caller may forget markers or rebuild points while walking it.
std::vector<int> FixationPointRegistry::markers_fixed_to(FixationTarget target) const {
    const auto it = targets_.find(target);
    return it == targets_.end() ? std::vector<int>{} : it->second.fixed_markers;
}

// ---- Positions --------------------------------------------------------------------

namespace {

FixationPointEntry free_entry(ElementKind kind, int id, const char* key, double x, double y) {
    FixationPointEntry e;
    e.fixpoint_key = key;
    e.target_type = kind;
    e.target_id = id;
    e.marker_log_x = x;
    e.marker_log_y = y;
    return e;
}

std::vector<FixationPointEntry> corner_points(ElementKind kind, int id, double left, double top, double right,
                                              double bottom) {
    // The offset goes outwards on both axes, with y growing downwards. A box at (100, 100), 200
    // wide and 50 high, gets NW at (86, 86) and SE at (314, 164).
    constexpr double o = FIXATION_MARKER_OFFSET;
    return {free_entry(kind, id, "NW", left - o, top - o), free_entry(kind, id, "NE", right + o, top - o),
            free_entry(kind, id, "SW", left - o, bottom + o), free_entry(kind, id, "SE", right + o, bottom + o)};
}

}  // namespace

std::vector<FixationPointEntry> box_fixation_points(const BoxRecord& box) {
    return corner_points(ElementKind::box, box.dict_box_id, box.dict_box_log_x, box.dict_box_log_y,
                         box.dict_box_log_x + box.dict_box_log_width, box.dict_box_log_y + box.dict_box_log_height);
}

std::vector<FixationPointEntry> rhomb_fixation_points(const RhombRecord& rhomb) {
    // The points sit around a square of half the stored size on each side of the centre: size 60
    // gives h = 30, so every point lies 30 + 14 = 44 from the centre on each axis.
    const double h = rhomb.dict_rhomb_log_size / 2;
    const double cx = rhomb.dict_rhomb_log_x, cy = rhomb.dict_rhomb_log_y;
    return corner_points(ElementKind::rhomb, rhomb.dict_rhomb_id, cx - h, cy - h, cx + h, cy + h);
}

std::vector<FixationPointEntry> connector_fixation_points(const ConnectorRecord& c) {
    if (!connector_type_info(c.dict_connector_type).flow) return {};
    // With ends (0, 0) and (100, 40) and a circle radius of 10, the midpoint is (50, 20) and the
    // reach 30, so W is at (20, 20) and E at (80, 20). Both stay level with the midpoint whatever
    // the connector's slope.
    const double mx = (c.dict_connector_log_x1 + c.dict_connector_log_x2) / 2;
    const double my = (c.dict_connector_log_y1 + c.dict_connector_log_y2) / 2;
    // A marker of radius 20 on either point touches the circle.
    const double reach = c.dict_connector_log_circle_radius + 20;
    return {free_entry(ElementKind::connector, c.dict_connector_id, "W", mx - reach, my),
            free_entry(ElementKind::connector, c.dict_connector_id, "E", mx + reach, my)};
}

// ---- Operations --------------------------------------------------------------------

namespace {

// The new entries start free even where the old ones were occupied, so fixed markers have to be
// seated again afterwards. They also move to the end of the registry order, which can decide a tie
// in the nearest-point search.
void replace_entries(FixationPointRegistry& registry, FixationTarget target, std::vector<FixationPointEntry> entries) {
    registry.remove_target(target);
    for (FixationPointEntry& e : entries) registry.add(std::move(e));
}

std::string marker_tag(int marker_id) { return make_element_tag(ElementKind::marker, marker_id); }

// The marker's own entry does not count, so it can be fixed or seated again where it already is.
// Nor does an entry marked occupied without a tag.
bool held_by_other(const FixationPointEntry& e, std::string_view tag) {
    return e.is_occupied && e.occupied_by_marker_tag && *e.occupied_by_marker_tag != tag;
}

// Centre on the point, entry occupied, re-laid (grey ring), docked ends follow.
void seat_marker(ElementContext& ctx, MarkerRecord& marker, FixationPointEntry& entry) {
    const std::string tag = marker_tag(marker.dict_marker_id);
    marker.dict_marker_log_x = entry.marker_log_x;
    marker.dict_marker_log_y = entry.marker_log_y;
    entry.is_occupied = true;
    entry.occupied_by_marker_tag = tag;
    // Nothing below may hold on to `entry`: moving connectors rebuilds points.
    const PortItems ports = marker.dict_marker_ports;
    _update_all_4_port_elements_canvas_geometry(ctx, tag);
    _update_all_connected_connectors(ctx, {ports.begin(), ports.end()});
}

void clear_fixation_fields(MarkerRecord& marker) {
    marker.dict_marker_is_fixated = false;
    marker.dict_marker_fix_target_type.reset();
    marker.dict_marker_fix_target_id.reset();
    marker.dict_marker_fix_target_connector_id.reset();
    marker.dict_marker_fixpoint_key.reset();
}

}  // namespace

void _rebuild_box_fixation_points(ElementContext& ctx, std::string_view box_tag) {
    const auto parts = _split_element_tag(box_tag);
    if (!parts || parts->kind != ElementKind::box) return;
    const BoxRecord* box = ctx.registries.boxes.find(parts->id);
    if (!box) return;
    replace_entries(ctx.registries.fixation_points, {ElementKind::box, parts->id}, box_fixation_points(*box));
}

void _rebuild_rhomb_fixation_points(ElementContext& ctx, int rhomb_id) {
    const RhombRecord* rhomb = ctx.registries.rhombs.find(rhomb_id);
    if (!rhomb) return;
    replace_entries(ctx.registries.fixation_points, {ElementKind::rhomb, rhomb_id}, rhomb_fixation_points(*rhomb));
}

void _rebuild_connector_fixation_points(ElementContext& ctx, int connector_id) {
    const ConnectorRecord* c = ctx.registries.connectors.find(connector_id);
    if (!c || !connector_type_info(c->dict_connector_type).flow) return;
    replace_entries(ctx.registries.fixation_points, {ElementKind::connector, connector_id},
                    connector_fixation_points(*c));
}

void _remove_fixation_points_for_target(Registries& registries, ElementKind target_type, int target_id) {
    registries.fixation_points.remove_target({target_type, target_id});
}

std::optional<FixationPointKey> _marker_fixation_key(const MarkerRecord& m) {
    if (!m.dict_marker_is_fixated || !m.dict_marker_fix_target_type || !m.dict_marker_fix_target_id ||
        !m.dict_marker_fixpoint_key)
        return std::nullopt;
    // The kind is stored as text and may name an element that carries no points, which gives no
    // key. A key does not prove that the entry exists; callers still have to look it up.
    const auto kind = kind_from_name(*m.dict_marker_fix_target_type);
    if (!kind || (*kind != ElementKind::box && *kind != ElementKind::rhomb && *kind != ElementKind::connector))
        return std::nullopt;
    return FixationPointKey{*kind, *m.dict_marker_fix_target_id, *m.dict_marker_fixpoint_key};
}

const FixationPointEntry* _get_fixation_point_for_marker(const Registries& registries, const MarkerRecord& marker) {
    const auto key = _marker_fixation_key(marker);
    const FixationPointEntry* entry = key ? registries.fixation_points.find(*key) : nullptr;
    // A point held by another marker is not this marker's.
    if (entry && held_by_other(*entry, marker_tag(marker.dict_marker_id))) return nullptr;
    return entry;
}

void _update_fixed_markers_for_target(ElementContext& ctx, ElementKind target_type, int target_id) {
    FixationPointRegistry& points = ctx.registries.fixation_points;
    const FixationTarget target{target_type, target_id};
    const std::vector<int> marker_ids = points.markers_fixed_to(target);
    if (marker_ids.empty()) return;
    auto& busy = points.targets_in_update;
    // Seating a marker can move connectors and lead back to this same target. The inner call stops
    // here, and the outer one carries on with its remaining markers.
    if (std::find(busy.begin(), busy.end(), target) != busy.end()) return;
    // Each path from here must reach the erase at the end; a target left on the list would have
    // its later updates turned away.
    busy.push_back(target);
    for (const int marker_id : marker_ids) {
        MarkerRecord* marker = ctx.registries.markers.find(marker_id);
        const auto key = marker ? _marker_fixation_key(*marker) : std::nullopt;
        // The note is only a hint and the record decides, so a marker since fixed to another
        // target is dropped here as well.
        if (!key || key->target_type != target_type || key->target_id != target_id) {
            // Freed or deleted since it was noted.
            points.forget_fixed_marker(target, marker_id);
            continue;
        }
        // Looked up afresh for each marker, because seating the one before may have replaced the
        // entries.
        FixationPointEntry* entry = points.find(*key);
        // The note is kept here, so the marker can be seated by a later update once its point is
        // available again.
        if (!entry || held_by_other(*entry, marker_tag(marker_id))) continue;
        seat_marker(ctx, *marker, *entry);
    }
    // Removed by value, not by popping the last element, so the entries of other targets being
    // updated are left alone.
    std::erase(busy, target);
}

void _refresh_fixation_of_target(ElementContext& ctx, ElementKind target_type, int target_id) {
    switch (target_type) {
        case ElementKind::box: _rebuild_box_fixation_points(ctx, make_element_tag(ElementKind::box, target_id)); break;
        case ElementKind::rhomb: _rebuild_rhomb_fixation_points(ctx, target_id); break;
        case ElementKind::connector: _rebuild_connector_fixation_points(ctx, target_id); break;
        default: return;
    }
    // Must follow the rebuild: done earlier, it would seat markers on the old positions, and the
    // rebuild would then leave their new entries free.
    _update_fixed_markers_for_target(ctx, target_type, target_id);
}

namespace {

// A flow with an end docked at the marker itself: fixed to it, the marker
// would move the flow's point it sits on with every step it follows, and
// the two would never settle.
bool docked_at_marker(const Registries& registries, const FixationPointEntry& e, std::string_view marker_tag) {
    if (e.target_type != ElementKind::connector) return false;
    const ConnectorRecord* flow = registries.connectors.find(e.target_id);
    const auto parts = _split_element_tag(marker_tag);
    if (!flow || !parts || parts->kind != ElementKind::marker) return false;
    for (const auto& port : {flow->dict_connector_start_port_id, flow->dict_connector_end_port_id})
        if (port && port->kind == ElementKind::marker && port->id == parts->id) return true;
    return false;
}

}  // namespace

std::optional<FixationPointEntry> _find_nearest_fixation_point_for_marker(const Registries& registries,
                                                                         double log_x, double log_y,
                                                                         std::string_view current_marker_tag,
                                                                         double max_distance_log) {
    const FixationPointEntry* best = nullptr;
    double best_distance = 0;
    registries.fixation_points.for_each([&](const FixationPointEntry& e) {
        // The marker's current point stays a candidate, so a short drag can snap back to it.
        if (held_by_other(e, current_marker_tag)) return;
        if (docked_at_marker(registries, e, current_marker_tag)) return;
        const double distance = std::hypot(e.marker_log_x - log_x, e.marker_log_y - log_y);
        // The limit itself still counts: from (50, 38) to a point at (86, 86) the distances are 36
        // and 48, so 60 in all, which is accepted with a limit of 60.
        if (distance > max_distance_log) return;
        // Strictly nearer only: on a tie the first met stays.
        if (!best || distance < best_distance) {
            best = &e;
            best_distance = distance;
        }
    });
    if (!best) return std::nullopt;
    // Returned as a copy, so the result outlives later rebuilds, though its occupancy may by then
    // be out of date.
    return *best;
}

bool _fix_marker_to_point(ElementContext& ctx, int marker_id, const FixationPointKey& key) {
    MarkerRecord* marker = ctx.registries.markers.find(marker_id);
    FixationPointRegistry& points = ctx.registries.fixation_points;
    FixationPointEntry* entry = points.find(key);
    const std::string tag = marker_tag(marker_id);
    if (!marker || !entry || held_by_other(*entry, tag)) return false;
    // Frees the old point only when the marker changes points. The release clears fields and notes
    // but adds or removes no entries, so `entry` stays valid for the lines below.
    if (const auto previous = _marker_fixation_key(*marker); previous && !(*previous == key))
        _release_marker_fixation(ctx.registries, *marker);
    marker->dict_marker_log_x = entry->marker_log_x;
    marker->dict_marker_log_y = entry->marker_log_y;
    marker->dict_marker_is_fixated = true;
    marker->dict_marker_fix_target_type = std::string(kind_name(key.target_type));
    marker->dict_marker_fix_target_id = key.target_id;
    // Set for connector targets only and emptied otherwise, so no number from an earlier connector
    // fixation remains to mislead the rebuild after loading.
    marker->dict_marker_fix_target_connector_id =
        key.target_type == ElementKind::connector ? std::optional(key.target_id) : std::nullopt;
    marker->dict_marker_fixpoint_key = key.fixpoint_key;
    entry->is_occupied = true;
    entry->occupied_by_marker_tag = tag;
    points.note_fixed_marker({key.target_type, key.target_id}, marker_id);
    std::cout << "📌 Marker " << marker_id << " fixiert an " << kind_name(key.target_type) << "_" << key.target_id
              << " (" << key.fixpoint_key << ")" << std::endl;
    return true;
}

void _release_marker_fixation(Registries& registries, MarkerRecord& marker) {
    FixationPointRegistry& points = registries.fixation_points;
    if (const auto key = _marker_fixation_key(marker)) {
        const std::string tag = marker_tag(marker.dict_marker_id);
        // The entry is freed only if this marker's tag is on it; another marker may hold the point
        // that these fields name.
        if (FixationPointEntry* entry = points.find(*key); entry && entry->occupied_by_marker_tag == tag) {
            entry->is_occupied = false;
            entry->occupied_by_marker_tag.reset();
        }
        points.forget_fixed_marker({key->target_type, key->target_id}, marker.dict_marker_id);
    }
    // Runs even without a usable key, so incomplete fields are cleared too. It comes last because
    // the key above is read from these fields.
    clear_fixation_fields(marker);
}

void _rebuild_all_fixation_points(ElementContext& ctx) {
    Registries& reg = ctx.registries;
    FixationPointRegistry& points = reg.fixation_points;
    points.clear();
    // All entries are built before any marker is seated, since a marker may name any of them.
    // Boxes come first, then rhombs, then connectors, which is also the order that settles ties in
    // the nearest search.
    for (const auto& [id, box] : reg.boxes)
        for (FixationPointEntry& e : box_fixation_points(box)) points.add(std::move(e));
    for (const auto& [id, rhomb] : reg.rhombs)
        for (FixationPointEntry& e : rhomb_fixation_points(rhomb)) points.add(std::move(e));
    for (const auto& [id, connector] : reg.connectors)
        for (FixationPointEntry& e : connector_fixation_points(connector)) points.add(std::move(e));

    int fixed = 0;
    int skipped = 0;
    for (const int marker_id : reg.markers.keys()) {
        MarkerRecord* marker = reg.markers.find(marker_id);
        if (!marker || !marker->dict_marker_is_fixated) continue;
        // The stored connector number names the target of a connector fixation.
        if (marker->dict_marker_fix_target_type == "connector" && marker->dict_marker_fix_target_connector_id &&
            reg.connectors.contains(*marker->dict_marker_fix_target_connector_id))
            marker->dict_marker_fix_target_id = marker->dict_marker_fix_target_connector_id;
        // Read only after the target number may have been replaced: a connector fixation with
        // target 3 but an existing stored connector 7 gives a key for 7.
        const auto key = _marker_fixation_key(*marker);
        FixationPointEntry* entry = key ? points.find(*key) : nullptr;
        if (!entry || held_by_other(*entry, marker_tag(marker_id))) {
            // Its target or point is gone (or another marker holds it): it
            // stays where it was stored, its fields as the document had them.
            ++skipped;
            continue;
        }
        // Makes both numbers agree when the stored connector number was missing or named no
        // existing connector and the general target number was used.
        if (key->target_type == ElementKind::connector) marker->dict_marker_fix_target_connector_id = key->target_id;
        // Noted before seating, so that if moving the docked connectors rebuilds this target's
        // points, the update that follows already finds this marker.
        points.note_fixed_marker({key->target_type, key->target_id}, marker_id);
        seat_marker(ctx, *marker, *entry);
        ++fixed;
    }
    _ensure_layering_order(ctx.canvas);
    std::cout << "📌 Fixierpunkte neu aufgebaut: " << points.size() << " Punkte, " << fixed << " Marker fixiert";
    if (skipped > 0) std::cout << ", " << skipped << " Marker ohne Fixierpunkt belassen";
    std::cout << std::endl;
}

}  // namespace zv
