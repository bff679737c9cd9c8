#pragma once
// Text rendered into an image that reads from bottom to top, for the label
// rectangles of swimlanes.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

#include <vector>

namespace zv {

// One wrapped line and its pen position on the baseline, in the image before
// the quarter turn.
struct VerticalTextLine {
    QString text;
    QPointF pen;
};

// What the image shows, so that a vector export can write the same text: the
// font, the lines and the image's size before the turn (its width runs along
// the text). An empty size means no image.
struct VerticalTextLayout {
    QFont font;
    QSize unturned_size;
    std::vector<VerticalTextLine> lines;
};

// The wrapping, sizing and placing of `_create_vertical_textimage`.
VerticalTextLayout _layout_vertical_text(const QString& text, int font_size, int max_image_height,
                                         int max_image_width);

// Wraps `text` at white space into lines at most `max_image_width` pixels wide
// (a longer word stands alone), draws them centred in the bold label font of
// `font_size` pixels on a transparent image at most `max_image_height` pixels
// high, and turns the image a quarter counter-clockwise. Text without words
// gives an image without ink.
QImage _create_vertical_textimage(const QString& text, int font_size, const QColor& color, int max_image_height,
                                  int max_image_width);

}  // namespace zv
