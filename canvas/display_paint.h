#pragma once
// Drawing one canvas item with QPainter, in canvas coordinates.

#include "canvas/item_canvas.h"

#include <QImage>
#include <QPolygonF>
#include <QRawFont>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class QFont;
class QPainter;

namespace zv::canvas::detail {

struct TextLines;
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

    // `text` is the layout of a text item (nullptr for other items), made
    // from its options.
    void paint(const Item& item, const TextLines* text);

private:
    void paint_directly(const Item& item, const TextLines* text);
    bool paint_from_sprite(const Item& item, const TextLines* text);
    void paint_text(const Item& item, const TextLines& text);
    void paint_lines(const Item& item, const TextLines& text, std::size_t first, std::size_t end);
    // The part of item space this painter can change, in the current
    // transformation; none when the device does not tell.
    std::optional<QRectF> painted_area() const;
    // Where an item reaching beyond the painted area is cut before it is
    // stroked with `width`; none when it is drawn whole.
    std::optional<QRectF> clip_reach(const QRectF& extent, double width) const;

    QPainter& painter_;
    const QFont* font_ = nullptr;  // what the painter has, from the canvas font cache
    bool sprites_ = false;         // whether the painter draws canvas pixels as they are
    bool raster_ = true;           // whether the painter draws into pixels (not a printer, a PDF, a preview)
    std::unique_ptr<SpriteMaker> maker_;  // made with the first sprite of a paint

    friend class SpriteMaker;
};

// Clipping of paths far larger than the painted area, so that they cost what
// shows of them.

// The area widened by what a stroke of `width` reaches beyond its path: half
// the width for the pen, square caps and round joins, and the antialiased
// fringe, so that cutting a path there leaves the visible pixels alone.
QRectF stroke_reach(const QRectF& area, double width);

bool inside(const QRectF& box, const QRectF& r);

// Liang-Barsky: the part [t0, t1] of a + t (b - a), t in [0, 1], within `r`;
// false when none of it is.
bool clip_segment(QPointF a, QPointF b, const QRectF& r, double& t0, double& t1);

// A stretch of a path within a clip rectangle, and how far along the whole
// path it starts: where a dash pattern takes up again.
struct Run {
    QPolygonF points;
    double start = 0;
};

// The stretches of the path through `points` (closed back to its first point
// if `closed`) within `r`. A closed solid path passing through its first
// point keeps its join there; a dashed one breaks there anyway.
std::vector<Run> visible_runs(const QPolygonF& points, bool closed, bool dashed, const QRectF& r);

// The polygon cut to `r`, with the same even-odd fill within it.
QPolygonF clip_polygon(const QPolygonF& polygon, const QRectF& r);

// The period of a dash pattern in pixels; an odd pattern repeats once more.
double dash_period(const std::vector<double>& dash);

// Where an image item's top-left pixel lies: anchored at its position and
// snapped to whole pixels so that it is drawn without resampling.
QPointF image_top_left(const Item& item);

// A colour-emoji glyph (fonts that hold pictures, not outlines) as the
// picture the screen shows, `scale` times finer: it covers `place` (in the
// font's pixels, the glyph's origin at `origin`).
QImage glyph_picture(const QRawFont& raw, quint32 glyph, QRect place, QPointF origin, int scale);

}  // namespace zv::canvas::detail
