#pragma once
// Drawing one canvas item with QPainter, in canvas coordinates.

#include "canvas/item_canvas.h"

class QPainter;

namespace zv::canvas::detail {

struct TextState;

// `text` is the state of a text item (nullptr for other items).
void paint_item(QPainter& painter, const Item& item, const TextState* text);

// Where an image item's top-left pixel lies: anchored at its position and
// snapped to whole pixels so that it is drawn without resampling.
QPointF image_top_left(const Item& item);

}  // namespace zv::canvas::detail
