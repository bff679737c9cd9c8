/*
 * Moves records in logical units and gives uniform access to the two ends of a connector. The
 * shift overloads share one name, so generic code that walks records of different kinds can call
 * it without knowing the type. They change the record's numbers and leave canvas items alone.
 */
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

// Both ends move by the same amount, which keeps length and direction: with dx = 20, dy = 0, (10,
// 0)–(170, 40) becomes (30, 0)–(190, 40).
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

ConnectorEnd other_end(ConnectorEnd end) { return end == ConnectorEnd::start ? ConnectorEnd::end : ConnectorEnd::start; }

// Returns references, so writing to the result changes the record itself; it must not outlive the
// record or its place in memory. The initialisers follow the member order of ConnectorEndFields.
ConnectorEndFields connector_end(ConnectorRecord& c, ConnectorEnd end) {
    if (end == ConnectorEnd::start)
        return {c.dict_connector_log_x1,        c.dict_connector_log_y1,        c.dict_connector_start_dot_id,
                c.dict_connector_start_port_id, c.dict_connector_start_box_id, c.dict_connector_start_box_port_index};
    return {c.dict_connector_log_x2,      c.dict_connector_log_y2,      c.dict_connector_end_dot_id,
            c.dict_connector_end_port_id, c.dict_connector_end_box_id, c.dict_connector_end_box_port_index};
}

// Tests the port ids, not the box ids, because an end docked at a port that isn't a box's has no
// box number.
bool has_docked_end(const ConnectorRecord& c) {
    return c.dict_connector_start_port_id.has_value() || c.dict_connector_end_port_id.has_value();
}

}  // namespace zv
