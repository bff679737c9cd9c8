#pragma once
// Drawing one canvas item with QPainter, in canvas coordinates.

#include "canvas/item_canvas.h"

class QFont;
class QPainter;

namespace zv::canvas::detail {

struct TextState;

// Paints items one after another with one painter. Fonts are set only when
// they change, which is rarely from one field text to the next.
class ItemPainter {
public:
    explicit ItemPainter(QPainter& painter) : painter_(painter) {}

    // `text` is the state of a text item (nullptr for other items).
    void paint(const Item& item, const TextState* text);

private:
    void paint_text(const Item& item, const TextState& text);

    QPainter& painter_;
    const QFont* font_ = nullptr;  // what the painter has, from the canvas font cache
};

// Where an image item's top-left pixel lies: anchored at its position and
// snapped to whole pixels so that it is drawn without resampling.
QPointF image_top_left(const Item& item);

}  // namespace zv::canvas::detail
