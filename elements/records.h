#pragma once
// Element records, one typed struct per kind, with the field names documents
// use ("dict_" + kind + "_" + ending). A record holds the ids of its canvas
// items; positions and sizes with `log` in their name are logical units.

#include "core/element_kind.h"
#include "core/item_id.h"
#include "textfields/field_setup.h"

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zv {

using TextMap = FieldValueMap;  // field id (or name) -> text, in insertion order

// Ports in the order top, right, bottom, left.
using PortItems = std::array<ItemId, 4>;

struct BoxRecord {
    static constexpr ElementKind KIND = ElementKind::box;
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
    static constexpr ElementKind KIND = ElementKind::node;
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
    static constexpr ElementKind KIND = ElementKind::marker;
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
// A straight arrow between two points; the end (x2, y2) is the arrow tip.
struct ConnectorRecord {
    static constexpr ElementKind KIND = ElementKind::connector;
    int dict_connector_id = 0;
    std::string dict_connector_type;
    double dict_connector_log_x1 = 0, dict_connector_log_y1 = 0;
    double dict_connector_log_x2 = 0, dict_connector_log_y2 = 0;
    double dict_connector_log_circle_radius = 25;
    ItemId dict_connector_line_id = 0;
    ItemId dict_connector_start_dot_id = 0;
    ItemId dict_connector_end_dot_id = 0;
    std::optional<ItemId> dict_connector_arrow_id;  // none for box connectors
    ItemId dict_connector_circle_id = 0;
    ItemId dict_connector_symbol_id = 0;
    std::string dict_connector_symbol_key;
    std::optional<ItemId> dict_connector_text_top_id;        // flow types
    std::optional<ItemId> dict_connector_text_fifo_id;       // material types
    std::optional<ItemId> dict_connector_text_quantity_id;   // material types
    std::optional<ItemId> dict_connector_text_frequency_id;  // flow types
    std::optional<ItemId> dict_connector_id_label_text_id;   // flow types
    std::vector<ItemId> dict_connector_ports;                // [top, bottom] for material types
    std::optional<ItemId> dict_connector_start_port_id;
    std::optional<ItemId> dict_connector_end_port_id;
    std::optional<int> dict_connector_start_box_id, dict_connector_start_box_port_index;
    std::optional<int> dict_connector_end_box_id, dict_connector_end_box_port_index;
    std::optional<std::pair<int, int>> dict_connector_dash;  // (5, 5) for push types
    int dict_connector_line_width = 2;
};

struct RhombRecord {
    static constexpr ElementKind KIND = ElementKind::rhomb;
    int dict_rhomb_id = 0;
    std::string dict_rhomb_type;
    double dict_rhomb_log_x = 0, dict_rhomb_log_y = 0;
};

struct FrameRecord {
    static constexpr ElementKind KIND = ElementKind::frame;
    int dict_frame_id = 0;
    double dict_frame_log_x = 0, dict_frame_log_y = 0;
};

struct SwimlaneRecord {
    static constexpr ElementKind KIND = ElementKind::swimlane;
    int dict_swimlane_id = 0;
    double dict_swimlane_log_y = 0;
};

struct MeanderRecord {
    static constexpr ElementKind KIND = ElementKind::meander;
    int dict_meander_id = 0;
    std::string dict_meander_type;
    double dict_meander_log_x1 = 0, dict_meander_log_y1 = 0;
    double dict_meander_log_x2 = 0, dict_meander_log_y2 = 0;
};

struct MeanderSumRecord {
    static constexpr ElementKind KIND = ElementKind::meander_sum;
    int dict_meander_sum_id = 0;
    double dict_meander_sum_log_x = 0, dict_meander_sum_log_y = 0;
};

// Moves an element's logical position by (dx, dy): the world growth at the
// top or left edge. Swimlanes start at the world's left margin and keep their x.
void shift_log_position(BoxRecord& r, double dx, double dy);
void shift_log_position(NodeRecord& r, double dx, double dy);
void shift_log_position(MarkerRecord& r, double dx, double dy);
void shift_log_position(ConnectorRecord& r, double dx, double dy);
void shift_log_position(RhombRecord& r, double dx, double dy);
void shift_log_position(FrameRecord& r, double dx, double dy);
void shift_log_position(SwimlaneRecord& r, double dx, double dy);
void shift_log_position(MeanderRecord& r, double dx, double dy);
void shift_log_position(MeanderSumRecord& r, double dx, double dy);

// The two ends of a connector; documents write them as "start" and "end".
enum class ConnectorEnd { start, end };

ConnectorEnd other_end(ConnectorEnd end);

// The fields of one end of a connector, reached through one shape.
struct ConnectorEndFields {
    double& log_x;
    double& log_y;
    ItemId& dot_id;
    std::optional<ItemId>& port_id;  // the port it is docked at
    std::optional<int>& box_id;      // when that port is a box's: its number and port index
    std::optional<int>& box_port_index;
};
ConnectorEndFields connector_end(ConnectorRecord& c, ConnectorEnd end);

// Whether either end is docked (such a connector is never dragged as a whole).
bool has_docked_end(const ConnectorRecord& c);

// A connector end docked at a port.
struct DockedEnd {
    int connector_id = 0;
    ConnectorEnd end = ConnectorEnd::start;
    bool operator==(const DockedEnd&) const = default;
};

// One fixation point: target kind, target number and point key ("NW", "NE",
// "SW", "SE", "W", "E").
struct FixationPointKey {
    ElementKind target_type = ElementKind::box;
    int target_id = 0;
    std::string fixpoint_key;
    bool operator==(const FixationPointKey&) const = default;
};

struct PortRecord {
    std::optional<std::string> all_4_port_elements_tag;  // owning box, node or marker
    std::optional<int> connector_id;                     // owning connector (connector ports)
    std::optional<int> rhomb_id;                         // owning rhomb (rhomb ports)
    std::vector<DockedEnd> connectors;                   // docked ends, in docking order
};

}  // namespace zv
