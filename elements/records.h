#pragma once
// Element records, one typed struct per kind, with the field names documents
// use ("dict_" + kind + "_" + ending). A record holds the ids of its canvas
// items; positions and sizes with `log` in their name are logical units.
// Records compare member by member, canvas item ids included: the undo
// history uses that to find what may have changed since its last step.

#include "core/element_kind.h"
#include "core/item_id.h"
#include "textfields/field_setup.h"

#include <QImage>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zv {

using TextMap = FieldValueMap;  // field id (or name) -> text, in insertion order

// Ports in the order top, right, bottom, left.
using PortItems = std::array<ItemId, 4>;

// A port named by its owner: the element's kind and number and the port's
// place in the owner's port list (the index documents store). A docked end
// names its port so; the port's canvas item is found from the owner's
// record, so an owner drawn anew (by undo, say) keeps its docked ends.
struct PortRef {
    ElementKind kind = ElementKind::box;
    int id = 0;
    int index = 0;
    bool operator==(const PortRef&) const = default;
};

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

    bool operator==(const BoxRecord&) const = default;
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

    bool operator==(const NodeRecord&) const = default;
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

    bool operator==(const MarkerRecord&) const = default;
};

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
    // The four labels; a type without one of them holds "" there.
    QString dict_connector_text_top;        // flow types
    QString dict_connector_text_fifo;       // material types
    QString dict_connector_text_quantity;   // material types
    QString dict_connector_text_frequency;  // flow types
    std::optional<ItemId> dict_connector_text_top_id;
    std::optional<ItemId> dict_connector_text_fifo_id;
    std::optional<ItemId> dict_connector_text_quantity_id;
    std::optional<ItemId> dict_connector_text_frequency_id;
    std::optional<ItemId> dict_connector_id_label_text_id;   // flow types
    std::vector<ItemId> dict_connector_ports;                // [top, bottom] for material types
    // The port each end is docked at; the box pair repeats it for a box's
    // port, as documents store it.
    std::optional<PortRef> dict_connector_start_port_id;
    std::optional<PortRef> dict_connector_end_port_id;
    std::optional<int> dict_connector_start_box_id, dict_connector_start_box_port_index;
    std::optional<int> dict_connector_end_box_id, dict_connector_end_box_port_index;
    std::optional<std::pair<int, int>> dict_connector_dash;  // (5, 5) for push types
    int dict_connector_line_width = 2;

    bool operator==(const ConnectorRecord&) const = default;
};

// A diamond-shaped stock: material or information, centred on its position.
struct RhombRecord {
    static constexpr ElementKind KIND = ElementKind::rhomb;
    int dict_rhomb_id = 0;
    std::string dict_rhomb_type;
    double dict_rhomb_log_x = 0, dict_rhomb_log_y = 0;  // centre
    double dict_rhomb_log_size = 40;                    // half diagonal
    ItemId dict_rhomb_poly_id = 0;
    std::array<ItemId, 4> dict_rhomb_ports{};  // left, top, right, bottom: the index documents store
    ItemId dict_rhomb_symbol_id = 0;
    std::string dict_rhomb_symbol_key;
    QString dict_rhomb_label_text;  // the name shown below
    ItemId dict_rhomb_id_label_text_id = 0;
    ItemId dict_rhomb_label_text_id = 0;

    bool operator==(const RhombRecord&) const = default;
};

// A rectangle around part of the diagram with a label box on its lower edge.
struct FrameRecord {
    static constexpr ElementKind KIND = ElementKind::frame;
    int dict_frame_id = 0;
    double dict_frame_log_x = 0, dict_frame_log_y = 0;  // top left
    double dict_frame_log_width = 240, dict_frame_log_height = 140;
    QString dict_frame_text;  // the label in the label box
    ItemId dict_frame_rect_id = 0;
    ItemId dict_frame_textbox_id = 0;
    ItemId dict_frame_text_id = 0;
    std::array<ItemId, 4> dict_frame_handle_ids{};  // top left, top right, bottom left, bottom right

    bool operator==(const FrameRecord&) const = default;
};

// A horizontal band across the world; its label rectangle keeps to the
// visible left edge.
struct SwimlaneRecord {
    static constexpr ElementKind KIND = ElementKind::swimlane;
    int dict_swimlane_id = 0;
    std::string dict_swimlane_type = "swimlane";
    double dict_swimlane_log_x = 20;  // where the top line starts
    double dict_swimlane_log_y = 0;   // top edge
    double dict_swimlane_log_width = 60;
    double dict_swimlane_log_height = 240;
    QString dict_swimlane_text;
    ItemId dict_swimlane_rect_id = 0;
    ItemId dict_swimlane_topline_id = 0;
    ItemId dict_swimlane_textimage_id = 0;
    QImage dict_swimlane_tkimage;  // the label image shown
    ItemId dict_swimlane_handle_id = 0;

    bool operator==(const SwimlaneRecord&) const = default;
};

// One bump of the lead-time line between two feet, up or down, with its text.
struct MeanderRecord {
    static constexpr ElementKind KIND = ElementKind::meander;
    int dict_meander_id = 0;
    std::string dict_meander_type;  // "meander_up" or "meander_down"
    double dict_meander_log_x1 = 0, dict_meander_log_y1 = 0;  // start foot (left)
    double dict_meander_log_x2 = 0, dict_meander_log_y2 = 0;  // end foot (right)
    QString dict_meander_text;  // as entered; may be a formula
    ItemId dict_meander_horizontal_line_id = 0;
    ItemId dict_meander_vertical_line_left_id = 0;
    ItemId dict_meander_vertical_line_right_id = 0;
    ItemId dict_meander_arc_left_id = 0;
    ItemId dict_meander_arc_right_id = 0;
    ItemId dict_meander_handle_start_id = 0;
    ItemId dict_meander_handle_end_id = 0;
    ItemId dict_meander_text_id = 0;  // shows the display text

    bool operator==(const MeanderRecord&) const = default;
};

// One of the five fields of a meander sum.
struct MeanderSumField {
    std::string name;  // left_top, left_bottom, mid, right_top, right_bottom
    QString text;      // what the field shows
    ItemId text_id = 0;
    ItemId border_id = 0;

    bool operator==(const MeanderSumField&) const = default;
};

// A small table adding up chosen meanders into a top and a bottom value.
struct MeanderSumRecord {
    static constexpr ElementKind KIND = ElementKind::meander_sum;
    int dict_meander_sum_id = 0;
    std::string dict_meander_sum_type = "meander_sum";
    double dict_meander_sum_log_x = 0, dict_meander_sum_log_y = 0;  // top left
    double dict_meander_sum_log_width = 200, dict_meander_sum_log_height = 80;
    ItemId dict_meander_sum_fill_id = 0;
    ItemId dict_meander_sum_frame_id = 0;
    QString dict_meander_sum_title;
    ItemId dict_meander_sum_title_id = 0;
    // The five fields in the order left_top, left_bottom, mid, right_top,
    // right_bottom (documents also call the list `dict_meander_sum_fields`).
    std::vector<MeanderSumField> dict_meander_sum_field_items;
    std::vector<ItemId> dict_meander_sum_border_ids;  // [the border rectangle]
    // Typed by the user; absent in a record that never had one.
    std::optional<QString> dict_meander_sum_manual_top_value = QString();
    std::optional<QString> dict_meander_sum_manual_bottom_value = QString();
    QString dict_meander_sum_auto_top_value;  // computed: one decimal, comma, or empty
    QString dict_meander_sum_auto_bottom_value;
    std::vector<int> dict_meander_sum_auto_top_meander_ids;  // each number at most once
    std::vector<int> dict_meander_sum_auto_bottom_meander_ids;
    // "auto" or "manual"; anything else (a record without a mode) shows the
    // manual value.
    std::string dict_meander_sum_display_top_mode = "auto";
    std::string dict_meander_sum_display_bottom_mode = "auto";

    bool operator==(const MeanderSumRecord&) const = default;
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
    std::optional<PortRef>& port_id;  // the port it is docked at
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

    bool operator==(const PortRecord&) const = default;
};

}  // namespace zv
