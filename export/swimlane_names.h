#pragma once
// Swimlane names in the vector exports: the canvas shows each as an image of
// text written upwards; a PDF or SVG writes the same text, turned, so that it
// stays searchable and sharp.

#include "elements/registry.h"
#include "elements/vertical_text_image.h"
#include "export/vector_export.h"

#include <QColor>

namespace zv {

// Draws `layout` turned a quarter counter-clockwise, the turned image's top
// left at `top_left`: the same glyphs in the same places as the image
// `_create_vertical_textimage` makes of it.
void paint_vertical_text(QPainter& painter, const VerticalTextLayout& layout, const QColor& color,
                         const QPointF& top_left);

// A painter for each swimlane's name image, keyed by the image's item.
ItemRepaints swimlane_name_repaints(const Registry<SwimlaneRecord>& swimlanes, double zoom_level);

// Paints `item` by its entry in `repaints`; false when it has none.
bool paint_repainted_item(QPainter& painter, const canvas::Item& item, const ItemRepaints& repaints);

}  // namespace zv
