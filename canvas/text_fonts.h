#pragma once
// Qt fonts for canvas fonts. Canvas fonts are sized in points and turned into
// pixels at a fixed 96 dpi, whatever the screen says: pixel size =
// round(points × 4/3), at least 1. A pixel-sized QFont measures and draws the
// same on every device, so layouts and heights do not depend on the screen.
// Kerning is off in the canvas fonts, so a text is as wide as the sum of its
// characters' advances, and measuring costs no text shaping.

#include "canvas/item_canvas.h"

#include <QFont>
#include <QFontMetricsF>

namespace zv::canvas::detail {

int pixel_size_of(const Font& font);

// Cached per distinct Font; the references stay valid for the process.
const QFont& qfont_of(const Font& font);
const QFontMetricsF& metrics_of(const Font& font);

}  // namespace zv::canvas::detail
