#pragma once
// Fixation points: the places at the corners of boxes and rhombs and beside
// the middle circle of flow connectors where a marker can be fixed, the
// registry that holds them with their occupants, and the operations that keep
// fixed markers on their points while their targets move.

#include "core/element_kind.h"
#include "elements/records.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv {

struct ElementContext;
struct Registries;

// Offset of a corner point from the corner, on each axis: 0.7 × marker radius 20.
inline constexpr double FIXATION_MARKER_OFFSET = 14;
// How far a dragged marker reaches for a point, logical (3 × GRID_SIZE).
inline constexpr double FIXATION_MAX_DISTANCE = 60;

struct FixationPointEntry {
    std::string fixpoint_key;  // "NW", "NE", "SW", "SE" or "W", "E"
    ElementKind target_type = ElementKind::box;
    int target_id = 0;
    double marker_log_x = 0;  // where a fixed marker's centre goes
    double marker_log_y = 0;
    bool is_occupied = false;
    std::optional<std::string> occupied_by_marker_tag;

    FixationPointKey key() const { return {target_type, target_id, fixpoint_key}; }
};

// The element a set of points belongs to.
struct FixationTarget {
    ElementKind kind = ElementKind::box;
    int id = 0;
    bool operator==(const FixationTarget&) const = default;
};

struct FixationTargetHash {
    std::size_t operator()(const FixationTarget& t) const {
        return std::hash<long long>{}((static_cast<long long>(t.kind) << 32) ^ static_cast<unsigned>(t.id));
    }
};

// The registry `fixation_points`. Iterates in the order entries were
// (re)built; rebuilding a target drops its entries and appends new ones. The
// entries form a linked list over reused storage, so rebuilding one target
// costs the same whatever the diagram holds, every time.
//
// It also indexes the markers fixed to each target, so that a target's
// geometry update reaches its markers without a walk over all markers. The
// index is a cache of the markers' fixation fields: entries are checked
// against the record when used. Fixing goes through `_fix_marker_to_point`
// or `_rebuild_all_fixation_points`, which keep it.
class FixationPointRegistry {
public:
    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    void clear();

    FixationPointEntry* find(const FixationPointKey& key);
    const FixationPointEntry* find(const FixationPointKey& key) const;

    // Appends an entry; one with the same key is removed first.
    void add(FixationPointEntry entry);
    void remove_target(FixationTarget target);

    // Calls f(entry) for every entry in registry order; f must not add or
    // remove entries.
    template <class F>
    void for_each(F&& f) const {
        for (std::size_t i = head_; i != NONE; i = nodes_[i].next) f(*nodes_[i].entry);
    }
    template <class F>
    void for_each(F&& f) {
        for (std::size_t i = head_; i != NONE; i = nodes_[i].next) f(*nodes_[i].entry);
    }
    std::vector<FixationPointKey> keys() const;

    // The index of fixed markers by target.
    void note_fixed_marker(FixationTarget target, int marker_id);
    void forget_fixed_marker(FixationTarget target, int marker_id);
    std::vector<int> markers_fixed_to(FixationTarget target) const;

    // Targets whose fixed markers are being moved right now. A marker fixed
    // to a connector that is docked at that marker's own port would move the
    // connector, which would move the marker again, without end; a target
    // already on this list is not entered a second time.
    std::vector<FixationTarget> targets_in_update;

private:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    struct Node {
        std::optional<FixationPointEntry> entry;  // empty while the node is free
        std::size_t prev = NONE;
        std::size_t next = NONE;
    };
    struct TargetNodes {
        std::vector<std::size_t> nodes;  // the target's entries
        std::vector<int> fixed_markers;  // marker numbers
    };
    void unlink(std::size_t node);

    std::vector<Node> nodes_;
    std::vector<std::size_t> free_nodes_;
    std::size_t head_ = NONE;
    std::size_t tail_ = NONE;
    std::unordered_map<FixationTarget, TargetNodes, FixationTargetHash> targets_;
    std::size_t live_ = 0;
};

// ---- Where the points lie ---------------------------------------------------------
// Free entries with the positions of the point table.

// Corners of the box, each 14 out on both axes.
std::vector<FixationPointEntry> box_fixation_points(const BoxRecord& box);
// Outside the middles of the four edges: centre ± (half diagonal ÷ 2 + 14).
std::vector<FixationPointEntry> rhomb_fixation_points(const RhombRecord& rhomb);
// Left and right of the middle circle: midpoint ∓ (circle radius + 20); none
// for a box connector.
std::vector<FixationPointEntry> connector_fixation_points(const ConnectorRecord& connector);

// ---- Operations --------------------------------------------------------------------

// Replace the target's entries by freshly computed free ones; the update of
// fixed markers that follows each rebuild occupies them again. A box
// connector keeps none; unknown elements keep none.
void _rebuild_box_fixation_points(ElementContext& ctx, std::string_view box_tag);
void _rebuild_rhomb_fixation_points(ElementContext& ctx, int rhomb_id);
void _rebuild_connector_fixation_points(ElementContext& ctx, int connector_id);

// Deletes the target's entries.
void _remove_fixation_points_for_target(Registries& registries, ElementKind target_type, int target_id);

// Every marker fixed to the target goes onto its point, occupies it, is re-laid
// with its grey ring, and the connectors docked at its ports follow. A marker
// whose point is missing stays where it is.
void _update_fixed_markers_for_target(ElementContext& ctx, ElementKind target_type, int target_id);

// The geometry updates' seam: rebuild the target's points, then move its
// fixed markers.
void _refresh_fixation_of_target(ElementContext& ctx, ElementKind target_type, int target_id);

// The target a marker's fixation fields name, with its point key; none when
// the marker is not fixed or the fields are incomplete or name no known kind.
std::optional<FixationPointKey> _marker_fixation_key(const MarkerRecord& marker);

// The entry the marker is fixed to, or null (not fixed, incomplete fields, no
// such entry, or an entry another marker holds).
const FixationPointEntry* _get_fixation_point_for_marker(const Registries& registries, const MarkerRecord& marker);

// The nearest entry within `max_distance_log` (inclusive) that is free or held
// by `current_marker_tag`; the first met on equal distances; none if none.
std::optional<FixationPointEntry> _find_nearest_fixation_point_for_marker(
    const Registries& registries, double log_x, double log_y, std::string_view current_marker_tag,
    double max_distance_log = FIXATION_MAX_DISTANCE);

// Fixes the marker to the entry: its centre on the point, its fields naming
// it, the entry occupied by it. False (nothing changed) for an unknown marker
// or entry, or an entry held by another marker. The caller re-lays the marker.
bool _fix_marker_to_point(ElementContext& ctx, int marker_id, const FixationPointKey& key);

// Lets the marker go: its entry is freed when the marker holds it, its
// fixation fields are cleared. The caller re-lays the marker.
void _release_marker_fixation(Registries& registries, MarkerRecord& marker);

// After loading: rebuilds the entries of every box, rhomb and connector, then
// puts every fixed marker onto its point (a connector target is taken from
// the stored connector number when that connector exists). A marker whose
// target or point no longer exists, or whose point another marker holds
// already, stays where it was stored, its fields untouched.
void _rebuild_all_fixation_points(ElementContext& ctx);

}  // namespace zv
