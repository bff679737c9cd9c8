#pragma once

// The pictograms inside the symbol badges: what each catalogue key names
// (means of transport, information medium, kind of stock), drawn from the
// icon font and composed by hand where the font has no picture of it.

#include "elements/symbol_catalogue.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace zv::resources {

struct PictogramStyle {
    QColor ink;       // the pictogram itself
    QColor accent;    // small highlights (loads, cards, the family's ring colour)
    QColor paper;     // the badge colour, for cut-outs and card faces
    QString language; // "DE", "EN" or "ES"; the pictograms carry signs, not words
};

// Draws the pictogram of `entry` into the square `box`.
void draw_pictogram(QPainter& painter, const SymbolEntry& entry, const QRectF& box, const PictogramStyle& style);

}  // namespace zv::resources
