#pragma once
// Connectors: straight arrows between two points, for material and
// information flows (pushed or pulled) and the plain box connector. Each has
// end dots, a middle circle with a symbol and, by type, an arrowhead, labels,
// an ID label and two connector ports to which other connectors dock.

#include "elements/element_context.h"

#include <QString>

#include <string_view>

namespace zv {

struct ConnectorTypeInfo {
    std::string_view type;
    int line_width;            // logical
    bool dashed;               // 5 on, 5 off
    const char* line_color;
    bool circle_follows_size;  // radius 25 × circle size ÷ 100, else 15
    const char* circle_fill;   // before the colour mode
    std::string_view default_symbol_key;
    bool material;             // FIFO and quantity labels, connector ports
    bool flow;                 // arrowhead, top and frequency labels, ID label
};

// The entry of a connector type; an unknown type is drawn red, otherwise like
// a box connector.
const ConnectorTypeInfo& connector_type_info(std::string_view type);
bool is_connector_type(std::string_view type);

// Logical radius of the middle circle for a type at a circle size in per cent.
double connector_circle_radius_log(std::string_view type, int circle_size_percent);

// A connector from one canvas point to another, both snapped to the grid;
// returns its number, 0 when none could be made. The caller hands it to the
// connector interaction (activated, its end selected).
int _create_connector(ElementContext& ctx, std::string_view connector_type, double canvas_x1, double canvas_y1,
                      double canvas_x2, double canvas_y2);

// The texts of the four labels as a document gives them; a type shows only
// those it has (material connectors all four, information connectors top and
// frequency, box connectors none).
struct ConnectorLabels {
    QString top;
    QString fifo;
    QString quantity;
    QString frequency;
};

// The labels into the record's four text fields.
void _set_connector_label_fields(ConnectorRecord& record, const ConnectorLabels& labels);

// Draws the items of a record holding number, type, ends, symbol key, dash
// and label texts (creation, copy, loading), stores it, registers its own
// ports, tags the items and lays them out. The line width follows the type,
// and a label the type lacks is emptied; ports and item ids of the record
// are its own. Returns the number, 0 when the number is not positive or
// already taken. Does not touch the counter and docks nothing.
int _register_connector(ElementContext& ctx, ConnectorRecord record);

// Re-lays every item of the connector from its record at the current zoom.
// Ends docked at its own ports are the caller's to move (propagation).
void _update_connector_canvas_geometry(ElementContext& ctx, int connector_id);

// Recomputes the arrowhead from the line's canvas coordinates; nothing for a
// connector without one or a line of length 0.
void _update_arrowhead(ElementContext& ctx, const ConnectorRecord& connector);

// Puts every docked end back onto the centre of its port.
void _reconnect_all_connectors_to_ports(ElementContext& ctx);

// The centre of a port item: the mean of its vertices, in canvas units.
std::optional<QPointF> port_centre(const canvas::ItemCanvas& canvas, ItemId port);

}  // namespace zv
