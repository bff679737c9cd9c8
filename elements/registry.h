#pragma once
// The nine element registries with their id counters, the port registry, and
// the accessors that lead from an element tag or canvas item to its record.

#include "canvas/element_tags.h"
#include "elements/records.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zv {

struct Registries {
    OrderedMap<int, BoxRecord> boxes;
    OrderedMap<int, NodeRecord> nodes;
    OrderedMap<int, MarkerRecord> markers;
    OrderedMap<int, ConnectorRecord> connectors;
    OrderedMap<int, RhombRecord> rhombs;
    OrderedMap<int, FrameRecord> frames;
    OrderedMap<int, SwimlaneRecord> swimlanes;
    OrderedMap<int, MeanderRecord> meanders;
    OrderedMap<int, MeanderSumRecord> meander_sums;

    int next_box_id = 1;
    int next_node_id = 1;
    int next_marker_id = 1;
    int next_connector_id = 1;
    int next_rhomb_id = 1;
    int next_frame_id = 1;
    int next_swimlane_id = 1;
    int next_meander_id = 1;
    int next_meander_sum_id = 1;

    OrderedMap<ItemId, PortRecord> port_links;

    // The counter of a kind; nullptr for an unknown kind.
    int* next_id_counter(std::string_view kind);
    // Takes the counter's value as a new id and advances the counter.
    int take_next_id(std::string_view kind);
    // Loading: the counter becomes at least id + 1.
    void note_loaded_id(std::string_view kind, int id);
    void reset_counters();
    // Empties every registry and resets the counters (new diagram, loading).
    void clear();

    bool contains(std::string_view element_tag) const;
};

// The record behind an element tag of any kind.
using ElementRef = std::variant<std::monostate, BoxRecord*, NodeRecord*, MarkerRecord*, ConnectorRecord*,
                                RhombRecord*, FrameRecord*, SwimlaneRecord*, MeanderRecord*, MeanderSumRecord*>;
ElementRef _get_element_info(Registries& reg, std::string_view tag);

// The fields shared by boxes, nodes and markers, reached through one shape.
struct FourPortFields {
    std::string_view kind;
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
                                                           const std::vector<std::string_view>& allowed_kinds = {});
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

// Creates the port record of a port item owned by a box, node or marker.
void register_four_port_ports(Registries& reg, const PortItems& ports, const std::string& owner_tag);

}  // namespace zv
