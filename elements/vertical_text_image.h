#pragma once
// Text rendered into an image that reads from bottom to top, for the label
// rectangles of swimlanes.

#include <QColor>
#include <QImage>
#include <QString>

namespace zv {

// Wraps `text` at white space into lines at most `max_image_width` pixels wide
// (a longer word stands alone), draws them centred in the bold label font of
// `font_size` pixels on a transparent image at most `max_image_height` pixels
// high, and turns the image a quarter counter-clockwise. Text without words
// gives an image without ink.
QImage _create_vertical_textimage(const QString& text, int font_size, const QColor& color, int max_image_height,
                                  int max_image_width);

}  // namespace zv
