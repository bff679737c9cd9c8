#pragma once
// PostScript output of a canvas region: an encapsulated PostScript page that
// draws every item meeting the region in display-list order, as the canvas
// paints it. One canvas pixel is 3/4 point, the canvas' own 96 dpi, so a text
// of n points on screen is n points on paper and a renderer at r dpi gives
// r/96 device pixels per canvas pixel.
//
// Texts are written as the glyphs the canvas draws, outlines taken from its
// fonts (fallback fonts included) into fonts defined on the page, each glyph
// once per font and size; each screen line is placed where the canvas puts
// it, and the renderer needs no font of its own.

#include "canvas/item_canvas.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QRectF>
#include <QString>

namespace zv::canvas {

inline constexpr double kPostScriptPointsPerPixel = 0.75;

// Writes the EPS of `area` (canvas coordinates) to `out`, which must be open
// for writing. False with `error` set when the area is empty or not finite or
// the device refuses the bytes.
bool write_postscript(const ItemCanvas& canvas, const QRectF& area, QIODevice& out, QString& error);

// `bytes` as a PostScript string literal, parentheses included: "(", ")" and
// "\" escaped, every byte outside printable ASCII as an octal escape, so that
// no text can end the string early. Long strings are continued on the next
// line with a backslash, which is no part of the string.
QByteArray postscript_string(QByteArrayView bytes);

}  // namespace zv::canvas
