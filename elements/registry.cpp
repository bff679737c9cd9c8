/*
 * Leads from an element tag, a kind and number, or a port item to the stored record, and from a
 * docked port back to its canvas item. Tag lookups split the tag into kind and number, walk the
 * registries and act on the one whose kind matches; boxes, nodes and markers are then reached
 * through one struct of references into the record. Port lookups combine `port_links`, which names
 * a port's owner, with the owner's own port list, which gives the index. Lookups on a mutable
 * `Registries` also enter the number in that registry's writes, which the undo history compares,
 * while const ones leave no trace.
 */
#include "elements/registry.h"

#include "core/constants.h"

#include <algorithm>

namespace zv {

// Only the registry of this kind advances its counter: at 5 it hands out 5 and stands at 6. The
// result is 0 when the numbers are used up, so 0 must not be stored as an element number.
int Registries::take_next_id(ElementKind kind) {
    int id = 0;
    for_each_registry([&](auto& registry) {
        if (registry.kind == kind) id = registry.take_next_id();
    });
    return id;
}

// Numbers may arrive in any order, since the counter only rises: from 3, loading 7 makes it 8, and
// loading 5 afterwards leaves it at 8.
bool Registries::note_loaded_id(ElementKind kind, int id) {
    bool noted = false;
    for_each_registry([&](auto& registry) {
        if (registry.kind == kind) noted = registry.note_loaded_id(id);
    });
    return noted;
}

// Looks at the counter without taking the number, so repeated calls agree. Once the numbers are
// used up this still gives MAX_ELEMENT_ID + 1, where `take_next_id` gives 0.
int Registries::next_id(ElementKind kind) const {
    int next = 1;
    for_each_registry([&](const auto& registry) {
        if (registry.kind == kind) next = registry.next_id;
    });
    return next;
}

void Registries::clear() {
    for_each_registry([](auto& registry) {
        registry.clear();
        // The registry's own `clear` drops the records but keeps the counter, so numbering
        // restarts only through this line.
        registry.next_id = 1;
    });
    port_links.clear();
    fixation_points.clear();
}

// The result holds a pointer into the registry, not a copy, and its type tells the kind. An
// unreadable tag and a number without a record both give the empty alternative.
ElementRef _get_element_info(Registries& reg, std::string_view tag) {
    const auto parts = _split_element_tag(tag);
    if (!parts) return {};
    ElementRef ref;
    reg.for_each_registry([&](auto& registry) {
        // Leaves only this call of the lambda; the walk goes on to the next registry.
        if (registry.kind != parts->kind) return;
        if (auto* record = registry.find(parts->id)) ref = record;
    });
    return ref;
}

// No record changes, but the lookup uses the mutable `find`, so the number asked for is added to
// the registry's writes.
bool Registries::contains(std::string_view element_tag) const {
    return !std::holds_alternative<std::monostate>(_get_element_info(const_cast<Registries&>(*this), element_tag));
}

// The values follow the member order of `FourPortFields`. All but the kind and the two null
// pointers refer into `r`, so the result must not outlive the record; a box has neither ring nor
// radius.
FourPortFields four_port_fields(BoxRecord& r) {
    return {ElementKind::box, r.dict_box_id, r.dict_box_type, r.dict_box_shape_id, r.dict_box_title_id,
            r.dict_box_ports, r.dict_box_log_x, r.dict_box_log_y, nullptr, nullptr};
}

FourPortFields four_port_fields(NodeRecord& r) {
    return {ElementKind::node, r.dict_node_id, r.dict_node_type, r.dict_node_shape_id, r.dict_node_title_id,
            r.dict_node_ports, r.dict_node_log_x, r.dict_node_log_y, &r.dict_node_ring_id,
            &r.dict_node_log_radius};
}

FourPortFields four_port_fields(MarkerRecord& r) {
    return {ElementKind::marker, r.dict_marker_id, r.dict_marker_type, r.dict_marker_shape_id, r.dict_marker_title_id,
            r.dict_marker_ports, r.dict_marker_log_x, r.dict_marker_log_y, &r.dict_marker_ring_id,
            &r.dict_marker_log_radius};
}

// Writing through the returned fields changes the stored record itself.
std::optional<FourPortFields> _get_all_4_port_elements_info(Registries& reg, std::string_view tag) {
    const auto parts = _split_element_tag(tag);
    if (!parts || !is_four_port_kind(parts->kind)) return std::nullopt;
    std::optional<FourPortFields> fields;
    reg.for_each_registry([&](auto& registry) {
        using Record = typename std::decay_t<decltype(registry)>::mapped_type;
        // Drops the body at compile time for record types without a `four_port_fields` overload,
        // such as connectors; without it the call below would not compile for them.
        if constexpr (requires(Record& r) { four_port_fields(r); }) {
            if (registry.kind != parts->kind) return;
            // `emplace` is needed because a struct with reference members cannot be assigned.
            if (auto* record = registry.find(parts->id)) fields.emplace(four_port_fields(*record));
        }
    });
    return fields;
}

std::optional<std::string> _get_element_tag_of_canvas_item(const canvas::ItemCanvas& canvas, ItemId item,
                                                           std::span<const ElementKind> allowed_kinds) {
    // A deleted or unknown item ends here, before its tags are asked for.
    if (!canvas.exists(item)) return std::nullopt;
    return _get_element_tag_from_tags(canvas.gettags(item), allowed_kinds);
}

std::optional<std::string> _get_all_4_port_elements_tag_of_item(const canvas::ItemCanvas& canvas, ItemId item) {
    return _get_element_tag_of_canvas_item(canvas, item, ALL_4_PORT_ELEMENT_KINDS);
}

// The tags are copies, so a caller may delete elements while going through them. Boxes come first,
// then nodes, then markers.
std::vector<std::string> _iter_all_4_port_elements_tags(const Registries& reg) {
    std::vector<std::string> tags;
    tags.reserve(reg.boxes.size() + reg.nodes.size() + reg.markers.size());
    for (const auto& [id, r] : reg.boxes) tags.push_back(make_element_tag(ElementKind::box, id));
    for (const auto& [id, r] : reg.nodes) tags.push_back(make_element_tag(ElementKind::node, id));
    for (const auto& [id, r] : reg.markers) tags.push_back(make_element_tag(ElementKind::marker, id));
    return tags;
}

// Removes the record only: its port links and canvas items are left to the caller. False means
// that nothing was erased, be it for a bad tag, another kind or an unknown number.
bool _delete_all_4_port_elements_info(Registries& reg, std::string_view tag) {
    const auto parts = _split_element_tag(tag);
    if (!parts) return false;
    switch (parts->kind) {
        case ElementKind::box: return reg.boxes.erase(parts->id);
        case ElementKind::node: return reg.nodes.erase(parts->id);
        case ElementKind::marker: return reg.markers.erase(parts->id);
        case ElementKind::connector:
        case ElementKind::rhomb:
        case ElementKind::frame:
        case ElementKind::swimlane:
        case ElementKind::meander:
        case ElementKind::meander_sum: return false;
    }
    return false;
}

std::optional<int> _get_all_4_port_elements_id(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return f->id;
    return std::nullopt;
}

std::optional<std::string> _get_all_4_port_elements_type(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return f->type;
    return std::nullopt;
}

std::optional<ItemId> _get_all_4_port_elements_shape_id(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return f->shape_id;
    return std::nullopt;
}

std::optional<ItemId> _get_all_4_port_elements_title_id(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return f->title_id;
    return std::nullopt;
}

// None also for an existing box, so an empty result does not prove that the element is missing.
std::optional<ItemId> _get_all_4_port_elements_ring_id(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag); f && f->ring_id) return *f->ring_id;
    return std::nullopt;
}

std::vector<ItemId> _get_all_4_port_elements_ports(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return {f->ports.begin(), f->ports.end()};
    return {};
}

// A box or an unknown tag gets GRID_SIZE, which a caller cannot tell from a real radius of that
// size.
double _get_round_element_log_radius(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag); f && f->log_radius) return *f->log_radius;
    return GRID_SIZE;
}

// Both coordinates are present or both absent, so testing one is enough.
std::pair<std::optional<double>, std::optional<double>> _get_all_4_port_elements_log_position(Registries& reg,
                                                                                              std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return {f->log_x, f->log_y};
    return {std::nullopt, std::nullopt};
}

// Changes the logical position in the record and moves no canvas item. An unknown tag is ignored
// silently.
void _set_all_4_port_elements_log_position(Registries& reg, std::string_view tag, double log_x, double log_y) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) {
        f->log_x = log_x;
        f->log_y = log_y;
    }
}

std::string _store_all_4_port_elements_info(Registries& reg, BoxRecord record) {
    // Read before the move below, which may empty the record. A record already stored under this
    // number is replaced; the counter and `port_links` stay as they are.
    const int id = record.dict_box_id;
    reg.boxes.insert_or_assign(id, std::move(record));
    return make_element_tag(ElementKind::box, id);
}

std::string _store_all_4_port_elements_info(Registries& reg, NodeRecord record) {
    const int id = record.dict_node_id;
    reg.nodes.insert_or_assign(id, std::move(record));
    return make_element_tag(ElementKind::node, id);
}

std::string _store_all_4_port_elements_info(Registries& reg, MarkerRecord record) {
    const int id = record.dict_marker_id;
    reg.markers.insert_or_assign(id, std::move(record));
    return make_element_tag(ElementKind::marker, id);
}

// Replaces any earlier record of the same port item, so its list of docked ends starts out empty.
void register_four_port_ports(Registries& reg, const PortItems& ports, const std::string& owner_tag) {
    for (ItemId port : ports) {
        PortRecord record;
        record.all_4_port_elements_tag = owner_tag;
        reg.port_links.insert_or_assign(port, std::move(record));
    }
}

// Uses the const `find`, so asking for ports does not count as a write. The lists differ in length
// and order: index 0 is the top port of a box but the left port of a rhomb.
std::vector<ItemId> _get_element_ports(const Registries& reg, ElementKind kind, int id) {
    const auto all = [](const auto& ports) { return std::vector<ItemId>(ports.begin(), ports.end()); };
    switch (kind) {
        case ElementKind::box:
            if (const BoxRecord* r = reg.boxes.find(id)) return all(r->dict_box_ports);
            break;
        case ElementKind::node:
            if (const NodeRecord* r = reg.nodes.find(id)) return all(r->dict_node_ports);
            break;
        case ElementKind::marker:
            if (const MarkerRecord* r = reg.markers.find(id)) return all(r->dict_marker_ports);
            break;
        case ElementKind::rhomb:
            if (const RhombRecord* r = reg.rhombs.find(id)) return all(r->dict_rhomb_ports);
            break;
        case ElementKind::connector:
            if (const ConnectorRecord* r = reg.connectors.find(id)) return r->dict_connector_ports;
            break;
        case ElementKind::frame:
        case ElementKind::swimlane:
        case ElementKind::meander:
        case ElementKind::meander_sum:
            break;
    }
    return {};
}

std::optional<ItemId> _port_item(const Registries& reg, const PortRef& port) {
    const std::vector<ItemId> ports = _get_element_ports(reg, port.kind, port.id);
    // The range is tested before the subscript, as a stored index may not fit the owner: index 2
    // on a connector with two ports gives none. Item id 0 stands for a port that has no canvas
    // item.
    if (port.index < 0 || port.index >= static_cast<int>(ports.size()) || ports[port.index] == 0) return std::nullopt;
    return ports[port.index];
}

std::optional<ItemId> _port_item(const Registries& reg, const std::optional<PortRef>& port) {
    // An end that is not docked has no port and so gives none.
    return port ? _port_item(reg, *port) : std::nullopt;
}

namespace {

// The owner a port record names, without the index.
std::optional<std::pair<ElementKind, int>> port_owner(const PortRecord& record) {
    // The tag takes precedence; if it cannot be split, the connector and then the rhomb number are
    // tried.
    if (record.all_4_port_elements_tag) {
        const auto parts = _split_element_tag(*record.all_4_port_elements_tag);
        if (parts) return std::pair{parts->kind, parts->id};
    }
    if (record.connector_id) return std::pair{ElementKind::connector, *record.connector_id};
    if (record.rhomb_id) return std::pair{ElementKind::rhomb, *record.rhomb_id};
    return std::nullopt;
}

}  // namespace

// Reverses `_port_item`: the bottom port of a box gives index 2, that of a rhomb index 3.
std::optional<PortRef> _port_ref(const Registries& reg, ItemId port) {
    const PortRecord* record = reg.port_links.find(port);
    if (!record) return std::nullopt;
    const auto owner = port_owner(*record);
    if (!owner) return std::nullopt;
    const std::vector<ItemId> ports = _get_element_ports(reg, owner->first, owner->second);
    const auto it = std::find(ports.begin(), ports.end(), port);
    // The link may outlast its owner, or the owner may have been drawn anew with other port items;
    // either way the old item names no port.
    if (it == ports.end()) return std::nullopt;
    return PortRef{owner->first, owner->second, static_cast<int>(it - ports.begin())};
}

}  // namespace zv
