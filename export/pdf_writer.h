#pragma once
// The PDF of a canvas area, written item by item from what the canvas holds,
// as the SVG is: shapes as paths, images once each, texts as real text. The
// glyphs of each font the canvas draws with are embedded as outlines (a
// colour emoji as its picture), with the characters they show, so that
// readers find and copy every text.

#include "canvas/item_canvas.h"
#include "export/vector_export.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace zv {

struct PdfPage {
    QSizeF size;    // points
    QRectF target;  // where the area lies, in points from the top left
    QString title;
};

QByteArray pdf_document(const canvas::ItemCanvas& canvas, const QRectF& area, const PdfPage& page, bool grid,
                        const ItemRepaints& repaints);

}  // namespace zv
