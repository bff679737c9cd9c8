#pragma once
// The nine element registries with their id counters, the port registry, the
// one walk over the registries in registry order, and the accessors that lead
// from an element tag or canvas item to its record.

#include "canvas/element_tags.h"
#include "canvas/item_canvas.h"
#include "core/element_kind.h"
#include "core/ordered_map.h"
#include "elements/fixation_points.h"
#include "elements/records.h"

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace zv {

// Element numbers run from 1 to this; the counter never passes it, so that
// taking the next number cannot overflow.
inline constexpr int MAX_ELEMENT_ID = INT_MAX - 1;

// What may have been written since the writes were last forgotten: the
// numbers a writer reached (a mutable find, an insert, an erase), or
// everything (a mutable walk, a clear). The undo history compares
// only these records with its copy, so a step costs what it touched.
struct RegistryWrites {
    bool all = false;
    std::vector<int> ids;  // in the order reached, repeats included
};

// The records of one kind by element number, in insertion order, with the
// kind's counter. Numbers are never reused while a diagram is open.
template <class Record>
class Registry : public OrderedMap<int, Record> {
    using Base = OrderedMap<int, Record>;

public:
    static constexpr ElementKind kind = Record::KIND;

    Record* find(int id) {
        note_write(id);
        return Base::find(id);
    }
    const Record* find(int id) const { return Base::find(id); }
    Record& insert_or_assign(int id, Record record) {
        note_write(id);
        return Base::insert_or_assign(id, std::move(record));
    }
    Record& operator[](int id) {
        note_write(id);
        return Base::operator[](id);
    }
    bool erase(int id) {
        note_write(id);
        return Base::erase(id);
    }
    template <class Predicate>
    void retain_if(Predicate keep) {
        writes_.all = true;
        Base::retain_if(std::move(keep));
    }
    // Changes no record, only their order, which the history keeps apart.
    template <class Keys>
    void reorder(const Keys& keys) {
        Base::reorder(keys);
    }
    void clear() {
        writes_.all = true;
        Base::clear();
    }
    // A mutable walk may write any record.
    auto begin() {
        writes_.all = true;
        return Base::begin();
    }
    auto end() { return Base::end(); }
    auto begin() const { return Base::begin(); }
    auto end() const { return Base::end(); }

    const RegistryWrites& writes() const { return writes_; }
    void forget_writes() { writes_ = RegistryWrites{}; }

    int next_id = 1;

    // The counter's value as a new number, the counter advanced; 0 when the
    // numbers are used up.
    int take_next_id() { return next_id <= MAX_ELEMENT_ID ? next_id++ : 0; }

    // Loading: the counter becomes at least id + 1. A number outside
    // 1..MAX_ELEMENT_ID is refused (false) and changes nothing.
    bool note_loaded_id(int id) {
        if (id < 1 || id > MAX_ELEMENT_ID) return false;
        next_id = std::max(next_id, id + 1);
        return true;
    }

private:
    void note_write(int id) {
        if (writes_.all) return;
        writes_.ids.push_back(id);
        // A long gesture reaches the same records again and again: past a
        // bound, comparing them all is cheaper than remembering.
        if (writes_.ids.size() > 4 * Base::size() + 1024) {
            writes_.all = true;
            writes_.ids = {};
        }
    }

    RegistryWrites writes_;
};

struct Registries {
    Registry<BoxRecord> boxes;
    Registry<NodeRecord> nodes;
    Registry<MarkerRecord> markers;
    Registry<ConnectorRecord> connectors;
    Registry<RhombRecord> rhombs;
    Registry<FrameRecord> frames;
    Registry<SwimlaneRecord> swimlanes;
    Registry<MeanderRecord> meanders;
    Registry<MeanderSumRecord> meander_sums;

    OrderedMap<ItemId, PortRecord> port_links;
    FixationPointRegistry fixation_points;

    // Calls f(registry) for each of the nine registries in registry order:
    // boxes, nodes, markers, connectors, rhombs, frames, swimlanes, meanders,
    // meander sums. Every loop over kinds goes through here.
    template <class F>
    void for_each_registry(F&& f) {
        walk(*this, f);
    }
    template <class F>
    void for_each_registry(F&& f) const {
        walk(*this, f);
    }

    // The registry of one record type.
    template <class Record>
    Registry<Record>& of() {
        return std::get<Registry<Record>&>(
            std::tie(boxes, nodes, markers, connectors, rhombs, frames, swimlanes, meanders, meander_sums));
    }
    template <class Record>
    const Registry<Record>& of() const {
        return const_cast<Registries&>(*this).of<Record>();
    }

    int take_next_id(ElementKind kind);
    bool note_loaded_id(ElementKind kind, int id);
    int next_id(ElementKind kind) const;
    // Empties every registry, the port links and the fixation points and
    // resets the counters (new diagram, loading).
    void clear();

    bool contains(std::string_view element_tag) const;

private:
    template <class Self, class F>
    static void walk(Self& self, F& f) {
        f(self.boxes);
        f(self.nodes);
        f(self.markers);
        f(self.connectors);
        f(self.rhombs);
        f(self.frames);
        f(self.swimlanes);
        f(self.meanders);
        f(self.meander_sums);
    }
};

// The record behind an element tag of any kind.
using ElementRef = std::variant<std::monostate, BoxRecord*, NodeRecord*, MarkerRecord*, ConnectorRecord*,
                                RhombRecord*, FrameRecord*, SwimlaneRecord*, MeanderRecord*, MeanderSumRecord*>;
ElementRef _get_element_info(Registries& reg, std::string_view tag);

// The fields shared by boxes, nodes and markers, reached through one shape.
struct FourPortFields {
    ElementKind kind;
    int& id;
    std::string& type;
    ItemId& shape_id;
    ItemId& title_id;
    PortItems& ports;
    double& log_x;
    double& log_y;
    ItemId* ring_id;     // nodes and markers only
    double* log_radius;  // nodes and markers only
};

FourPortFields four_port_fields(BoxRecord& r);
FourPortFields four_port_fields(NodeRecord& r);
FourPortFields four_port_fields(MarkerRecord& r);

// Accessors over element tags; absent results for unknown tags or records.
std::optional<FourPortFields> _get_all_4_port_elements_info(Registries& reg, std::string_view tag);
std::optional<std::string> _get_element_tag_of_canvas_item(const canvas::ItemCanvas& canvas, ItemId item,
                                                           std::span<const ElementKind> allowed_kinds = {});
std::optional<std::string> _get_all_4_port_elements_tag_of_item(const canvas::ItemCanvas& canvas, ItemId item);
std::vector<std::string> _iter_all_4_port_elements_tags(const Registries& reg);
bool _delete_all_4_port_elements_info(Registries& reg, std::string_view tag);
std::optional<int> _get_all_4_port_elements_id(Registries& reg, std::string_view tag);
std::optional<std::string> _get_all_4_port_elements_type(Registries& reg, std::string_view tag);
std::optional<ItemId> _get_all_4_port_elements_shape_id(Registries& reg, std::string_view tag);
std::optional<ItemId> _get_all_4_port_elements_title_id(Registries& reg, std::string_view tag);
std::optional<ItemId> _get_all_4_port_elements_ring_id(Registries& reg, std::string_view tag);
std::vector<ItemId> _get_all_4_port_elements_ports(Registries& reg, std::string_view tag);
double _get_round_element_log_radius(Registries& reg, std::string_view tag);
std::pair<std::optional<double>, std::optional<double>> _get_all_4_port_elements_log_position(Registries& reg,
                                                                                              std::string_view tag);
void _set_all_4_port_elements_log_position(Registries& reg, std::string_view tag, double log_x, double log_y);

// Store a new record under its id and return its element tag.
std::string _store_all_4_port_elements_info(Registries& reg, BoxRecord record);
std::string _store_all_4_port_elements_info(Registries& reg, NodeRecord record);
std::string _store_all_4_port_elements_info(Registries& reg, MarkerRecord record);

// The port items of an element in its own port order (the index documents
// store); empty for a kind without ports or an element that does not exist.
std::vector<ItemId> _get_element_ports(const Registries& reg, ElementKind kind, int id);

// The canvas item of a port; none when its owner or that port is gone.
std::optional<ItemId> _port_item(const Registries& reg, const PortRef& port);
std::optional<ItemId> _port_item(const Registries& reg, const std::optional<PortRef>& port);

// The owner and index of a port item registered in `port_links`; none for
// any other item.
std::optional<PortRef> _port_ref(const Registries& reg, ItemId port);

// Creates the port record of a port item owned by a box, node or marker.
void register_four_port_ports(Registries& reg, const PortItems& ports, const std::string& owner_tag);

}  // namespace zv
