#pragma once
// The role tags that canvas items carry after their kind and element tags.
// The creators set them, the layering table orders by them and the pointer
// dispatcher asks for them, so each name is written once, here.

namespace zv::role {

inline constexpr const char* GRID = "grid";

inline constexpr const char* BOX_RECT = "box_rect";
inline constexpr const char* BOX_TITLE = "box_title";
inline constexpr const char* BOX_PORT = "box_port";
inline constexpr const char* FIELD_ITEMS = "field_items";

// Nodes and markers: kind name + one of these endings ("node_rect", "marker_port").
inline constexpr const char* ROUND_DISC_ENDING = "_rect";
inline constexpr const char* ROUND_RING_ENDING = "_ring";
inline constexpr const char* ROUND_LETTER_ENDING = "_title";
inline constexpr const char* ROUND_PORT_ENDING = "_port";
inline constexpr const char* NODE_PORT = "node_port";
inline constexpr const char* MARKER_PORT = "marker_port";

inline constexpr const char* RHOMB_LABEL = "rhomb_label";
inline constexpr const char* RHOMB_LABEL_ID = "rhomb_label_id";
inline constexpr const char* RHOMB_SYMBOL = "rhomb_symbol";
inline constexpr const char* RHOMB_PORT = "rhomb_port";
// Followed by the polygon's own item number.
inline constexpr const char* RHOMB_POLY_ID_PREFIX = "rhomb_poly_id=";

inline constexpr const char* CONNECTOR_LINE = "connector_line";
inline constexpr const char* CONNECTOR_ARROW = "connector_arrow";
inline constexpr const char* CONNECTOR_DOT = "connector_dot";
inline constexpr const char* CONNECTOR_MID = "connector_mid";
inline constexpr const char* CONNECTOR_SYMBOL = "connector_symbol";
inline constexpr const char* CONNECTOR_PORT = "connector_port";
inline constexpr const char* CONNECTOR_LABEL = "connector_label";

inline constexpr const char* FRAME_SQUARE = "frame_square";
inline constexpr const char* FRAME_BOX = "frame_box";
inline constexpr const char* FRAME_TEXT = "frame_text";
inline constexpr const char* FRAME_HANDLE = "frame_handle";
// The corner of a frame handle: "handle_" + tl, tr, bl or br.
inline constexpr const char* FRAME_HANDLE_ROLE_PREFIX = "handle_";

inline constexpr const char* SWIMLANE_TOPLINE = "swimlane_topline";
inline constexpr const char* SWIMLANE_RECT = "swimlane_rect";
inline constexpr const char* SWIMLANE_TEXTIMAGE = "swimlane_textimage";
inline constexpr const char* SWIMLANE_HANDLE = "swimlane_handle";

inline constexpr const char* MEANDER_ALIGNMENT_GUIDE = "meander_alignment_guide";
inline constexpr const char* MEANDER_HANDLE_START = "meander_handle_start";
inline constexpr const char* MEANDER_HANDLE_END = "meander_handle_end";
inline constexpr const char* MEANDER_HORIZONTAL_LINE = "meander_horizontal_line";
inline constexpr const char* MEANDER_VERTICAL_LINE_LEFT = "meander_vertical_line_left";
inline constexpr const char* MEANDER_VERTICAL_LINE_RIGHT = "meander_vertical_line_right";
inline constexpr const char* MEANDER_ARC_LEFT = "meander_arc_left";
inline constexpr const char* MEANDER_ARC_RIGHT = "meander_arc_right";
inline constexpr const char* MEANDER_TEXT = "meander_text";

inline constexpr const char* MEANDER_SUM_BG = "meander_sum_bg";
inline constexpr const char* MEANDER_SUM_FRAME = "meander_sum_frame";
inline constexpr const char* MEANDER_SUM_TITLE = "meander_sum_title";
inline constexpr const char* MEANDER_SUM_FIELD = "meander_sum_field";
inline constexpr const char* MEANDER_SUM_FIELD_BORDER = "meander_sum_field_border";
// Followed by the field's name (left_top, mid, ...).
inline constexpr const char* MEANDER_SUM_FIELD_NAME_PREFIX = "field_name=";

}  // namespace zv::role
