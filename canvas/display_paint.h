#pragma once
// Drawing one canvas item with QPainter, in canvas coordinates.

#include "canvas/item_canvas.h"

#include <memory>

class QFont;
class QPainter;

namespace zv::canvas::detail {

struct TextState;
class SpriteMaker;

// Paints items one after another with one painter. Fonts are set only when
// they change, which is rarely from one field text to the next.
//
// Texts, ovals, polygons and arcs of a modest size are drawn from images
// rendered once by the same drawing code and kept in a bounded cache shared
// by all canvases, keyed by what the item draws and where it lies within its
// pixel, so that a repaint blends one image where it would rasterise glyphs
// and curves. This needs a painter that maps canvas pixels one to one onto
// device pixels; other painters draw every item directly.
class ItemPainter {
public:
    explicit ItemPainter(QPainter& painter);
    ~ItemPainter();
    ItemPainter(const ItemPainter&) = delete;
    ItemPainter& operator=(const ItemPainter&) = delete;

    // `text` is the state of a text item (nullptr for other items).
    void paint(const Item& item, const TextState* text);

private:
    void paint_directly(const Item& item, const TextState* text);
    bool paint_from_sprite(const Item& item, const TextState* text);
    void paint_text(const Item& item, const TextState& text);

    QPainter& painter_;
    const QFont* font_ = nullptr;  // what the painter has, from the canvas font cache
    bool sprites_ = false;         // whether the painter draws canvas pixels as they are
    std::unique_ptr<SpriteMaker> maker_;  // made with the first sprite of a paint

    friend class SpriteMaker;
};

// Where an image item's top-left pixel lies: anchored at its position and
// snapped to whole pixels so that it is drawn without resampling.
QPointF image_top_left(const Item& item);

}  // namespace zv::canvas::detail
