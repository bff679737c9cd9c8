#pragma once
// Element records, one typed struct per kind, with the field names documents
// use ("dict_" + kind + "_" + ending). A record holds the ids of its canvas
// items; positions and sizes with `log` in their name are logical units.

#include "canvas/item_canvas.h"
#include "elements/ordered_map.h"
#include "textfields/field_definitions.h"

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zv {

using canvas::ItemId;
using TextMap = FieldValueMap;  // field id (or name) -> text, in insertion order

// Ports in the order top, right, bottom, left.
using PortItems = std::array<ItemId, 4>;

struct BoxRecord {
    int dict_box_id = 0;
    std::string dict_box_type;
    ItemId dict_box_shape_id = 0;
    ItemId dict_box_title_id = 0;
    PortItems dict_box_ports{};
    double dict_box_log_x = 0;
    double dict_box_log_y = 0;
    double dict_box_log_width = 0;
    double dict_box_log_height = 0;
    TextMap dict_box_field_values;
    TextMap dict_box_data;
    std::vector<std::pair<ItemId, ItemId>> dict_box_field_item_ids;
};

struct NodeRecord {
    int dict_node_id = 0;
    std::string dict_node_type = "node";
    ItemId dict_node_shape_id = 0;
    ItemId dict_node_ring_id = 0;
    ItemId dict_node_title_id = 0;
    PortItems dict_node_ports{};
    double dict_node_log_x = 0;
    double dict_node_log_y = 0;
    double dict_node_log_radius = 20;
};

struct MarkerRecord {
    int dict_marker_id = 0;
    std::string dict_marker_type;
    ItemId dict_marker_shape_id = 0;
    ItemId dict_marker_ring_id = 0;
    ItemId dict_marker_title_id = 0;
    PortItems dict_marker_ports{};
    double dict_marker_log_x = 0;
    double dict_marker_log_y = 0;
    double dict_marker_log_radius = 20;
    bool dict_marker_is_fixated = false;
    std::optional<std::string> dict_marker_fix_target_type;
    std::optional<int> dict_marker_fix_target_id;
    std::optional<int> dict_marker_fix_target_connector_id;
    std::optional<std::string> dict_marker_fixpoint_key;
};

// The kinds below get their full records with their own elements; for now they
// carry what the world growth and the registries need.
struct ConnectorRecord {
    int dict_connector_id = 0;
    std::string dict_connector_type;
    double dict_connector_log_x1 = 0, dict_connector_log_y1 = 0;
    double dict_connector_log_x2 = 0, dict_connector_log_y2 = 0;
};

struct RhombRecord {
    int dict_rhomb_id = 0;
    std::string dict_rhomb_type;
    double dict_rhomb_log_x = 0, dict_rhomb_log_y = 0;
};

struct FrameRecord {
    int dict_frame_id = 0;
    double dict_frame_log_x = 0, dict_frame_log_y = 0;
};

struct SwimlaneRecord {
    int dict_swimlane_id = 0;
    double dict_swimlane_log_y = 0;
};

struct MeanderRecord {
    int dict_meander_id = 0;
    std::string dict_meander_type;
    double dict_meander_log_x1 = 0, dict_meander_log_y1 = 0;
    double dict_meander_log_x2 = 0, dict_meander_log_y2 = 0;
};

struct MeanderSumRecord {
    int dict_meander_sum_id = 0;
    double dict_meander_sum_log_x = 0, dict_meander_sum_log_y = 0;
};

// A connector end docked at a port: (connector id, "start" or "end").
struct DockedEnd {
    int connector_id = 0;
    std::string end;
    bool operator==(const DockedEnd&) const = default;
};

struct PortRecord {
    std::optional<std::string> all_4_port_elements_tag;  // owning box, node or marker
    std::optional<int> connector_id;                     // owning connector (connector ports)
    std::optional<int> rhomb_id;                         // owning rhomb (rhomb ports)
    std::vector<DockedEnd> connectors;                   // docked ends, in docking order
};

}  // namespace zv
