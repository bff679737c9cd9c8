#include "elements/records.h"

namespace zv {

void shift_log_position(BoxRecord& r, double dx, double dy) {
    r.dict_box_log_x += dx;
    r.dict_box_log_y += dy;
}

void shift_log_position(NodeRecord& r, double dx, double dy) {
    r.dict_node_log_x += dx;
    r.dict_node_log_y += dy;
}

void shift_log_position(MarkerRecord& r, double dx, double dy) {
    r.dict_marker_log_x += dx;
    r.dict_marker_log_y += dy;
}

void shift_log_position(ConnectorRecord& r, double dx, double dy) {
    r.dict_connector_log_x1 += dx;
    r.dict_connector_log_y1 += dy;
    r.dict_connector_log_x2 += dx;
    r.dict_connector_log_y2 += dy;
}

void shift_log_position(RhombRecord& r, double dx, double dy) {
    r.dict_rhomb_log_x += dx;
    r.dict_rhomb_log_y += dy;
}

void shift_log_position(FrameRecord& r, double dx, double dy) {
    r.dict_frame_log_x += dx;
    r.dict_frame_log_y += dy;
}

void shift_log_position(SwimlaneRecord& r, double /*dx*/, double dy) { r.dict_swimlane_log_y += dy; }

void shift_log_position(MeanderRecord& r, double dx, double dy) {
    r.dict_meander_log_x1 += dx;
    r.dict_meander_log_y1 += dy;
    r.dict_meander_log_x2 += dx;
    r.dict_meander_log_y2 += dy;
}

void shift_log_position(MeanderSumRecord& r, double dx, double dy) {
    r.dict_meander_sum_log_x += dx;
    r.dict_meander_sum_log_y += dy;
}

}  // namespace zv
