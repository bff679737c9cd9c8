#pragma once

// Shared means of drawing for every generated picture: the fonts, the glyphs
// of the icon font, and a painter frame on the icon font's 24-unit grid so
// that hand-drawn pictograms match the glyphs in weight and proportion.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace zv::resources {

// Loads the icon font and the text font; false when the icon font is missing.
bool load_fonts(QString* error);

QFont icon_font(qreal pixel_size);

// Draws one glyph of the icon font so that its 24-unit em square fills `box`.
void draw_glyph(QPainter& painter, char32_t codepoint, const QRectF& box, const QColor& color);

// Maps the 24 × 24 grid of the icon font onto `box` for the painter's lifetime.
// Pictograms drawn inside use the icon font's measures: 2-unit strokes,
// round joins, 1-unit corner radii.
class GridFrame {
public:
    GridFrame(QPainter& painter, const QRectF& box);
    ~GridFrame();
    GridFrame(const GridFrame&) = delete;
    GridFrame& operator=(const GridFrame&) = delete;

    QPainter& painter() { return painter_; }
    void fill(const QPainterPath& path, const QColor& color);
    void stroke(const QPainterPath& path, const QColor& color, qreal width = 2.0);
    void rounded_rect(const QRectF& rect, qreal radius, const QColor& color);
    void disc(QPointF centre, qreal radius, const QColor& color);
    void line(QPointF from, QPointF to, const QColor& color, qreal width = 2.0);
    // A glyph of the icon font placed on the grid (24 units = full size).
    void glyph(char32_t codepoint, const QRectF& grid_box, const QColor& color);

private:
    QPainter& painter_;
};

}  // namespace zv::resources
