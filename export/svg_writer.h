#pragma once
// The SVG of a canvas area, written item by item from what the canvas holds:
// rectangles, ovals, arcs, polygons and lines as their shapes, texts as
// <text> elements naming their fonts, images once each and used where they
// lie. Thin lines and outlines on whole pixels are written as the pixels the
// canvas fills for them, so that a reader draws them as sharp as the canvas.

#include "canvas/item_canvas.h"
#include "export/vector_export.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>

namespace zv {

struct SvgPage {
    QSize size;      // the page in user units, one unit per canvas pixel at 96 dpi
    QRectF target;   // where the area lies on it, scaled uniformly and centred
    QString title;
};

// The whole document; items of `repaints` are written as their painter draws
// them (its texts), the grid only when `grid` holds.
QByteArray svg_document(const canvas::ItemCanvas& canvas, const QRectF& area, const SvgPage& page, bool grid,
                        const ItemRepaints& repaints);

}  // namespace zv
