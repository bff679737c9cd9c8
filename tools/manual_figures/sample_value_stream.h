#pragma once
// The small value stream the figures of the operating instructions show,
// built through the program's own element operations in the window's
// diagram, with its texts in the figure's language.

#include "elements/element_context.h"

#include <QRectF>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace zv::figures {

// The element numbers of the sample and the area a figure crops to.
struct SampleValueStream {
    int first_process = 0;   // box numbers
    int second_process = 0;
    int customer = 0;
    int stock = 0;           // rhomb number
    int meander_sum = 0;
    QRectF lead_time_area;   // canvas units: the meanders and their sum
};

// Two production processes with a stock between them and the customer, the
// material flows docked at their ports, and the lead-time line with its sum
// below. `language` is "de", "en" or "es".
SampleValueStream build_sample_value_stream(ElementContext& ctx, const std::string& language);

// Sets the texts of a box's fields by field id, through the box editor's own
// confirm step; `only_if_filled` shows the lower fields of the whole type
// only where they hold something, so that the figure stays compact.
void fill_box(ElementContext& ctx, int box_id, const std::vector<std::pair<std::string, QString>>& values,
              bool only_if_filled);

// The canvas rectangle of an element's drawn items.
QRectF element_area(ElementContext& ctx, const std::string& element_tag);

}  // namespace zv::figures
