/*
 * Replaces the images of swimlane names with real text when items are painted for an export.
 * swimlane_name_repaints lays out the names and keys a painter for each by the image's item id;
 * paint_repainted_item looks an item up in that map and lets its painter draw it. The layouts hold
 * for the zoom level passed in, so a map belongs to one zoom.
 */
#include "export/swimlane_names.h"

#include "canvas/display_paint.h"
#include "core/constants.h"
#include "elements/boxes.h"
#include "elements/swimlanes.h"

#include <QPainter>

namespace zv {

void paint_vertical_text(QPainter& painter, const VerticalTextLayout& layout, const QColor& color,
                         const QPointF& top_left) {
    if (layout.unturned_size.isEmpty()) return;
    painter.save();
    // The image's turn: a point (x, y) of the unturned image lands at
    // (y, width - x) of the turned one.
    painter.translate(top_left + QPointF(0, layout.unturned_size.width()));
    // The transform set last applies first: a point is turned, then moved down by the unturned
    // width, which lifts its negative y to 0 or above.
    painter.rotate(-90);
    painter.setFont(layout.font);
    painter.setPen(color);
    painter.setBrush(Qt::NoBrush);
    for (const VerticalTextLine& line : layout.lines) painter.drawText(line.pen, line.text);
    painter.restore();
}

ItemRepaints swimlane_name_repaints(const Registry<SwimlaneRecord>& swimlanes, double zoom_level) {
    ItemRepaints repaints;
    for (const auto& [id, lane] : swimlanes) {
        if (lane.dict_swimlane_textimage_id == 0) continue;
        // As the lane renders its image.
        const SwimlaneNameBox name = _swimlane_name_box(lane, zoom_level);
        VerticalTextLayout layout =
            _layout_vertical_text(lane.dict_swimlane_text, name.font_size, name.max_image_height, name.max_image_width);
        // The painter owns its layout, but takes the position from the item when it draws.
        repaints.emplace(lane.dict_swimlane_textimage_id,
                         [layout = std::move(layout)](QPainter& painter, const canvas::Item& item) {
                             paint_vertical_text(painter, layout, QColor(COLOR_TEXT_1),
                                                 canvas::detail::image_top_left(item));
                         });
    }
    return repaints;
}

bool paint_repainted_item(QPainter& painter, const canvas::Item& item, const ItemRepaints& repaints) {
    // A hidden item stays undrawn, as on the canvas.
    if (repaints.empty() || item.options.hidden) return false;
    const auto it = repaints.find(item.id);
    // An entry without a callable counts as none.
    if (it == repaints.end() || !it->second) return false;
    it->second(painter, item);
    return true;
}

}  // namespace zv
