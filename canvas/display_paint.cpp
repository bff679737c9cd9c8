#include "canvas/display_paint.h"

#include "canvas/spatial_shapes.h"
#include "canvas/text_fonts.h"
#include "canvas/text_state.h"

#include <QCache>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QVarLengthArray>
#include <QPolygonF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

namespace zv::canvas::detail {

// Clipping. An item far larger than the view (a flow whose end a document
// put at the reader's limit) is drawn only where it can reach the painted
// area: stroking or dashing it whole costs time and memory in proportion to
// its length. Items within the area are drawn as they are.

QRectF stroke_reach(const QRectF& area, double width) {
    const double m = std::max(width, 1.0) + 2;
    return area.adjusted(-m, -m, m, m);
}

bool inside(const QRectF& box, const QRectF& r) {
    return box.left() >= r.left() && box.right() <= r.right() && box.top() >= r.top() && box.bottom() <= r.bottom();
}

bool clip_segment(QPointF a, QPointF b, const QRectF& r, double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
    const double d[2] = {b.x() - a.x(), b.y() - a.y()};
    const double lo[2] = {r.left() - a.x(), r.top() - a.y()}, hi[2] = {r.right() - a.x(), r.bottom() - a.y()};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (lo[k] > 0 || hi[k] < 0) return false;
            continue;
        }
        double enter = lo[k] / d[k], leave = hi[k] / d[k];
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
    }
    return t0 <= t1;
}

namespace {

QPointF along(QPointF a, QPointF b, double t) { return t == 0 ? a : t == 1 ? b : a + (b - a) * t; }

}  // namespace

std::vector<Run> visible_runs(const QPolygonF& points, bool closed, bool dashed, const QRectF& r) {
    std::vector<Run> runs;
    const qsizetype n = points.size();
    const qsizetype segments = closed ? n : n - 1;
    double at = 0;
    bool open = false;  // whether the last run goes on at the current point
    for (qsizetype i = 0; i < segments; ++i) {
        const QPointF a = points[i], b = points[(i + 1) % n];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        double t0, t1;
        if (clip_segment(a, b, r, t0, t1)) {
            if (!open || t0 > 0) runs.push_back({QPolygonF{along(a, b, t0)}, at + t0 * length});
            runs.back().points.append(along(a, b, t1));
            open = t1 == 1;
        } else {
            open = false;
        }
        at += length;
    }
    const bool through_start = open && runs.size() > 1 && runs.front().start == 0 && runs.front().points.front() == points[0];
    if (closed && !dashed && through_start) {
        QPolygonF& last = runs.back().points;
        last.append(runs.front().points.mid(1));
        runs.front() = std::move(runs.back());
        runs.pop_back();
    }
    return runs;
}

double dash_period(const std::vector<double>& dash) {
    double period = 0;
    for (double d : dash) period += std::max(d, 0.01);
    return dash.size() % 2 ? 2 * period : period;
}

// Sutherland-Hodgman against each side of `r`. The parts cut off are
// replaced by stretches of the sides, which leaves the even-odd fill inside
// `r` as it was.
QPolygonF clip_polygon(const QPolygonF& polygon, const QRectF& r) {
    QPolygonF out = polygon;
    for (int side = 0; side < 4 && !out.isEmpty(); ++side) {
        const auto in = [&](QPointF p) {
            switch (side) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        const auto cut = [&](QPointF a, QPointF b) {
            const bool vertical_side = side < 2;
            const double edge = side == 0 ? r.left() : side == 1 ? r.right() : side == 2 ? r.top() : r.bottom();
            const double t = vertical_side ? (edge - a.x()) / (b.x() - a.x()) : (edge - a.y()) / (b.y() - a.y());
            const QPointF p = a + (b - a) * t;
            return vertical_side ? QPointF(edge, p.y()) : QPointF(p.x(), edge);
        };
        const QPolygonF source = std::move(out);
        out = QPolygonF();
        for (qsizetype i = 0; i < source.size(); ++i) {
            const QPointF a = source[i], b = source[(i + 1) % source.size()];
            if (in(a)) out.append(a);
            if (in(a) != in(b)) out.append(cut(a, b));
        }
    }
    return out;
}

namespace {

// Lines and texts without a colour are drawn black, the colour such items
// have unless told otherwise.
QColor stroke_colour(const QColor& c) { return c.isValid() ? c : QColor(Qt::black); }

// Dash lengths are given in pixels; QPen counts them in pen widths. An odd
// pattern repeats once more so that dashes and gaps alternate.
QPen make_pen(const QColor& colour, double width, const std::vector<double>& dash, Qt::PenCapStyle cap) {
    QPen pen(colour, width, Qt::SolidLine, cap, Qt::RoundJoin);
    if (!dash.empty()) {
        const double unit = width > 0 ? width : 1.0;
        QList<qreal> pattern;
        for (std::size_t pass = 0; pass < (dash.size() % 2 ? 2u : 1u); ++pass)
            for (double d : dash) pattern.push_back(std::max(d, 0.01) / unit);
        pen.setDashPattern(pattern);
    }
    return pen;
}

void set_outline_and_fill(QPainter& painter, const ItemOptions& o) {
    if (o.outline.isValid() && o.width > 0) painter.setPen(make_pen(o.outline, o.width, o.dash, Qt::FlatCap));
    else painter.setPen(Qt::NoPen);
    painter.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
}

QRectF oval_rect(const Item& item) {
    const auto& c = item.coords;
    return QRectF(QPointF(c[0], c[1]), QPointF(c[2], c[3])).normalized();
}

QPolygonF polygon_of(const std::vector<double>& coords) {
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(coords.size() / 2));
    for (std::size_t i = 0; i + 1 < coords.size(); i += 2) poly.append(QPointF(coords[i], coords[i + 1]));
    return poly;
}

// A pen's dash pattern in pixels, as make_pen repeats it.
std::vector<double> dash_pattern(const std::vector<double>& dash) {
    std::vector<double> pattern;
    for (std::size_t pass = 0; pass < (dash.size() % 2 ? 2u : 1u); ++pass)
        for (double d : dash) pattern.push_back(std::max(d, 0.01));
    return pattern;
}

// The solid dashes of a run, the pattern counted from the start of the whole
// path: the pieces are laid from the last whole period before the run.
void append_dashes(const Run& run, const std::vector<double>& pattern, QVarLengthArray<QLineF, 64>& dashes) {
    double period = 0;
    for (double d : pattern) period += d;
    std::size_t i = 0;
    double edge = std::floor(run.start / period) * period + pattern[0];  // where piece i ends
    while (edge <= run.start) {
        i = (i + 1) % pattern.size();
        edge += pattern[i];
    }
    double from = run.start;  // of the current segment along the path
    for (qsizetype k = 0; k + 1 < run.points.size(); ++k) {
        const QPointF a = run.points[k], b = run.points[k + 1];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (length == 0) continue;
        const QPointF step = (b - a) / length;
        const double to = from + length;
        for (double at = from; at < to;) {
            const double end = std::min(edge, to);
            if (i % 2 == 0) dashes.append(QLineF(a + step * (at - from), a + step * (end - from)));
            at = end;
            if (end == edge) {
                i = (i + 1) % pattern.size();
                edge += pattern[i];
            }
        }
        from = to;
    }
}

// Strokes the runs with `pen`, each dash pattern resumed at its place. Qt's
// one-pixel pens start a dash pattern afresh where the view cuts a line, so
// their dashes are drawn as solid pieces.
void stroke_runs(QPainter& painter, QPen pen, const std::vector<double>& dash, const std::vector<Run>& runs) {
    painter.setBrush(Qt::NoBrush);
    if (!dash.empty() && pen.widthF() <= 1 && painter.deviceTransform().type() <= QTransform::TxTranslate) {
        const std::vector<double> pattern = dash_pattern(dash);
        QVarLengthArray<QLineF, 64> dashes;
        for (const Run& run : runs) append_dashes(run, pattern, dashes);
        pen.setStyle(Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLines(dashes.constData(), static_cast<int>(dashes.size()));
        return;
    }
    const double period = dash_period(dash);
    const double unit = pen.widthF() > 0 ? pen.widthF() : 1.0;
    for (const Run& run : runs) {
        if (!dash.empty()) pen.setDashOffset(std::fmod(run.start, period) / unit);
        painter.setPen(pen);
        painter.drawPolyline(run.points);
    }
}

// A dashed straight line with flat ends, drawn as its solid dashes: the same
// pixels as a dashed pen, without Qt's dash stroker, which costs many times
// more and shows when dozens of dashed connectors are repainted during a drag.
// With `reach`, only the dashes within it: the first starts a whole number of
// periods from the line's start, so every dash stays where it was.
bool paint_dashed_segment(QPainter& painter, const Item& item, const std::optional<QRectF>& reach) {
    const ItemOptions& o = item.options;
    if (o.dash.size() < 2 || item.coords.size() != 4 || o.cap != Qt::FlatCap || o.width <= 0) return false;
    const QPointF a(item.coords[0], item.coords[1]), b(item.coords[2], item.coords[3]);
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (length == 0) return true;
    const std::vector<double> pattern = dash_pattern(o.dash);
    double at = 0, stop = length;
    if (reach) {
        double t0, t1;
        if (!clip_segment(a, b, *reach, t0, t1)) return true;
        const double period = dash_period(o.dash);
        at = std::floor(t0 * length / period) * period;
        stop = std::min(length, t1 * length);
    }
    const QPointF step = (b - a) / length;
    QVarLengthArray<QLineF, 64> dashes;
    for (std::size_t i = 0; at < stop; i = (i + 1) % pattern.size()) {
        const double end = std::min(at + pattern[i], stop);
        if (i % 2 == 0) dashes.append(QLineF(a + step * at, a + step * end));
        at = end;
    }
    painter.setPen(QPen(stroke_colour(o.fill), o.width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(dashes.constData(), static_cast<int>(dashes.size()));
    return true;
}

// Fast paths. Stroking thin lines pixel by pixel is what dominates painting a
// grid, so solid one-pixel lines and outlines on whole pixels are filled as
// rectangles instead, covering exactly the pixels the aliased pen covers: a
// flat-capped line stops short of its end point, other caps include it; a
// rectangle's outline takes the columns x1 and x2 and the rows y1 and y2.
bool whole(double v) { return v == std::floor(v) && std::abs(v) < 1e9; }

bool pixel_aligned(const QPainter& painter) {
    const QTransform& t = painter.worldTransform();
    return t.type() <= QTransform::TxTranslate && whole(t.dx()) && whole(t.dy());
}

bool thin_solid(const ItemOptions& o, const QColor& colour) {
    return colour.isValid() && o.width == 1.0 && o.dash.empty();
}

bool paint_thin_line(QPainter& painter, const Item& item) {
    const ItemOptions& o = item.options;
    const auto& c = item.coords;
    if (c.size() != 4 || !thin_solid(o, stroke_colour(o.fill)) || !pixel_aligned(painter)) return false;
    if (!whole(c[0]) || !whole(c[1]) || !whole(c[2]) || !whole(c[3])) return false;
    const bool vertical = c[0] == c[2], horizontal = c[1] == c[3];
    if (vertical == horizontal) return false;  // diagonal, or a single point
    const int end_pixel = o.cap == Qt::FlatCap ? 0 : 1;
    const int x = static_cast<int>(std::min(c[0], c[2])), y = static_cast<int>(std::min(c[1], c[3]));
    const int length = static_cast<int>(std::abs(vertical ? c[3] - c[1] : c[2] - c[0])) + end_pixel;
    painter.fillRect(vertical ? QRect(x, y, 1, length) : QRect(x, y, length, 1), stroke_colour(o.fill));
    return true;
}

bool paint_thin_rectangle(QPainter& painter, const Item& item) {
    const ItemOptions& o = item.options;
    const QRectF r = oval_rect(item);
    if (!o.outline.isValid() || o.width <= 0) {
        if (o.fill.isValid()) painter.fillRect(r, o.fill);
        return true;
    }
    if (!thin_solid(o, o.outline) || !pixel_aligned(painter)) return false;
    if (!whole(r.left()) || !whole(r.top()) || !whole(r.right()) || !whole(r.bottom())) return false;
    const int x1 = static_cast<int>(r.left()), y1 = static_cast<int>(r.top());
    const int x2 = static_cast<int>(r.right()), y2 = static_cast<int>(r.bottom());
    if (o.fill.isValid() && x2 - x1 > 1 && y2 - y1 > 1) painter.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 1, y2 - y1 - 1), o.fill);
    painter.fillRect(QRect(x1, y1, x2 - x1 + 1, 1), o.outline);
    painter.fillRect(QRect(x1, y2, x2 - x1 + 1, 1), o.outline);
    painter.fillRect(QRect(x1, y1, 1, y2 - y1 + 1), o.outline);
    painter.fillRect(QRect(x2, y1, 1, y2 - y1 + 1), o.outline);
    return true;
}

// An opaque oval with a solid outline is the outline colour filled out to the
// outer edge of the stroke with the fill painted over it up to the inner
// edge: much cheaper than stroking the curve, and the same for circles.
bool paint_filled_oval(QPainter& painter, const Item& item) {
    const ItemOptions& o = item.options;
    if (!o.fill.isValid() || o.fill.alpha() != 255 || !o.outline.isValid() || o.width <= 0 || !o.dash.empty())
        return false;
    const double hw = o.width / 2;
    const QRectF r = oval_rect(item);
    painter.setPen(Qt::NoPen);
    painter.setBrush(o.outline);
    painter.drawEllipse(r.adjusted(-hw, -hw, hw, hw));
    const QRectF inner = r.adjusted(hw, hw, -hw, -hw);
    if (inner.width() > 0 && inner.height() > 0) {
        painter.setBrush(o.fill);
        painter.drawEllipse(inner);
    }
    return true;
}

// A polyline, polygon or rectangle outline, with the painter's pen and
// brush, drawn only within `reach`: the fill cut to it, the outline's runs
// through it.
void paint_clipped_path(QPainter& painter, const QPolygonF& points, bool closed, const std::vector<double>& dash,
                        const QRectF& reach) {
    const QPen pen = painter.pen();
    if (closed && painter.brush().style() != Qt::NoBrush) {
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(clip_polygon(points, reach), Qt::OddEvenFill);
    }
    if (pen.style() == Qt::NoPen) return;
    stroke_runs(painter, pen, dash, visible_runs(points, closed, !dash.empty(), reach));
}

// The outline as the painter strokes a rectangle: clockwise from the top left.
QPolygonF rectangle_path(const QRectF& r) {
    return QPolygonF{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
}

// Field layouts recreate every text of a box, and preparing a line for
// drawing shapes it; the lines mostly read as before, so prepared lines are
// kept by font and text. A prepared line carries its layout, which the first
// drawing makes and every copy shares.
struct LineKey {
    QString text;
    Font font;
    bool operator==(const LineKey&) const = default;
};

std::size_t qHash(const LineKey& key, std::size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font.family, key.font.size_pt, key.font.bold, key.font.italic);
}

QStaticText prepared_line(const Font& font, QString text) {
    // Bounded: a few megabytes at most; starting afresh costs one shaping per line.
    constexpr qsizetype kMaxPreparedLines = 20000;
    static QHash<LineKey, QStaticText> prepared;
    LineKey key{std::move(text), font};
    if (const auto found = prepared.constFind(key); found != prepared.constEnd()) return *found;
    if (prepared.size() >= kMaxPreparedLines) prepared.clear();
    QStaticText line(key.text);
    line.setTextFormat(Qt::PlainText);
    prepared.insert(std::move(key), line);
    return line;
}

// Sprites. Drawing an item into a transparent image and blending that image
// gives the pixels of drawing the item directly, up to rounding, because
// source-over blending is associative. A sprite is made for an item's drawing
// at its place within a pixel, so an item that moves by whole pixels, and
// every item that draws the same (the field labels of all boxes, the ports),
// shares one.

// About the images of ten thousand field texts; beyond it the least recently
// drawn are dropped and made again when next needed.
constexpr qsizetype kSpriteBudgetBytes = 48 * 1024 * 1024;
// Larger drawings are few in a view and rasterise no slower than they blend.
constexpr int kMaxSpritePixels = 400 * 160;

struct Sprite {
    QImage image;   // trimmed to the pixels the drawing touches; null if none
    QPoint offset;  // of the image's top-left from the item's origin pixel
};

// Painting is the GUI thread's work, so one cache serves every canvas.
QCache<QByteArray, Sprite>& sprite_cache() {
    static QCache<QByteArray, Sprite> cache(kSpriteBudgetBytes);
    return cache;
}

QRectF coords_box(const std::vector<double>& coords) {
    if (coords.size() < 2) return {};
    double x1 = coords[0], y1 = coords[1], x2 = x1, y2 = y1;
    for (std::size_t i = 2; i + 1 < coords.size(); i += 2) {
        x1 = std::min(x1, coords[i]);
        x2 = std::max(x2, coords[i]);
        y1 = std::min(y1, coords[i + 1]);
        y2 = std::max(y2, coords[i + 1]);
    }
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

// The canvas pixels an item's drawing can touch: its geometry, half its
// outline and the antialiased fringe. Glyphs keep within their line's height
// and may lean out of their advances by a quarter of the font size (italics).
// Empty for items that are not drawn from sprites.
QRectF sprite_reach(const Item& item, const TextLines* text) {
    const ItemOptions& o = item.options;
    const double stroke = std::max(o.width, 0.0) / 2 + 2;
    switch (item.type) {
    case ItemType::Oval:
    case ItemType::Arc:
        return oval_rect(item).adjusted(-stroke, -stroke, stroke, stroke);
    case ItemType::Polygon:
        return coords_box(item.coords).adjusted(-stroke, -stroke, stroke, stroke);
    case ItemType::Text: {
        if (!text || text->lines.empty()) return {};
        const double lean = pixel_size_of(o.font) / 4.0 + 2;
        return QRectF(text->top_left, QSizeF(text->width, text->height)).adjusted(-lean, -2, lean, 2);
    }
    default:
        return {};
    }
}

// The bytes of everything an item's drawing depends on, built in one buffer
// that is reused from item to item, so that a lookup allocates nothing.
class SpriteKey {
public:
    template <typename T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        add_raw(&value, sizeof value);
    }
    void add(const QColor& c) {
        add(c.isValid() ? c.rgba64() : QRgba64::fromRgba64(0));
        add(c.isValid());
    }
    void add(const QString& s) {
        add(s.size());
        add_raw(s.utf16(), static_cast<std::size_t>(s.size()) * sizeof(char16_t));
    }
    void clear() { size_ = 0; }
    // Valid until the next change of the key.
    QByteArray view() const { return QByteArray::fromRawData(bytes_.data(), static_cast<qsizetype>(size_)); }

private:
    void add_raw(const void* data, std::size_t n) {
        if (size_ + n > bytes_.size()) bytes_.resize(std::max(2 * bytes_.size(), size_ + n));
        std::memcpy(bytes_.data() + size_, data, n);
        size_ += n;
    }

    std::vector<char> bytes_ = std::vector<char>(256);
    std::size_t size_ = 0;
};

// Geometry is taken relative to the item's origin pixel. A text's lines
// follow from its words, font and wrap width.
void make_sprite_key(SpriteKey& key, const Item& item, const TextLines* text, QPoint origin) {
    const ItemOptions& o = item.options;
    key.clear();
    key.add(item.type);
    key.add(o.fill);
    if (item.type == ItemType::Text) {
        key.add(text->top_left - QPointF(origin));
        key.add(o.wrap_width);
        key.add(o.justify);
        key.add(o.font.size_pt);
        key.add(o.font.bold);
        key.add(o.font.italic);
        key.add(o.font.family);
        key.add(o.text);
        return;
    }
    key.add(o.outline);
    key.add(o.width);
    if (item.type == ItemType::Arc) {
        key.add(o.start);
        key.add(o.extent);
    }
    key.add(item.coords.size());
    for (std::size_t i = 0; i < item.coords.size(); ++i) key.add(item.coords[i] - (i % 2 ? origin.y() : origin.x()));
    key.add(o.dash.size());
    for (double d : o.dash) key.add(d);
}

// The smallest rectangle within `area` holding every pixel that is not fully
// transparent; empty if there is none.
QRect ink_rect(const QImage& image, const QRect& area) {
    const auto row = [&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };
    const auto inked = [&](int y) {
        return std::any_of(row(y) + area.left(), row(y) + area.right() + 1, [](QRgb p) { return qAlpha(p) != 0; });
    };
    int top = area.top(), bottom = area.bottom();
    while (top <= bottom && !inked(top)) ++top;
    if (top > bottom) return {};
    while (!inked(bottom)) --bottom;
    int left = area.right(), right = area.left();
    for (int y = top; y <= bottom; ++y) {
        const QRgb* r = row(y);
        for (int x = area.left(); x < left; ++x)
            if (qAlpha(r[x]) != 0) { left = x; break; }
        for (int x = area.right(); x > right; --x)
            if (qAlpha(r[x]) != 0) { right = x; break; }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

// Where sprites are drawn before they are kept: one image and one painter for
// a whole paint, as beginning a painter costs more than most drawings do.
class SpriteMaker {
public:
    explicit SpriteMaker(QPainter::RenderHints hints) : hints_(hints) {}

    // The drawing of `item` over the canvas pixels `pixels`, trimmed so that
    // drawing it blends no more than the pixels it touches.
    Sprite make(const Item& item, const TextLines* text, const QRect& pixels) {
        if (pixels.width() > scratch_.width() || pixels.height() > scratch_.height()) grow(pixels.size());
        const QRect target(QPoint(0, 0), pixels.size());
        painter_->resetTransform();
        painter_->setCompositionMode(QPainter::CompositionMode_Source);
        painter_->fillRect(target, Qt::transparent);
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_->translate(-pixels.topLeft());
        items_->paint_directly(item, text);
        const QRect ink = ink_rect(scratch_, target);
        return {ink.isEmpty() ? QImage() : scratch_.copy(ink), ink.topLeft()};
    }

private:
    void grow(QSize at_least) {
        items_.reset();
        painter_.reset();
        scratch_ = QImage(scratch_.size().expandedTo(at_least).expandedTo(QSize(256, 64)),
                          QImage::Format_ARGB32_Premultiplied);
        painter_.emplace(&scratch_);
        painter_->setRenderHints(hints_);
        items_.emplace(*painter_);
    }

    QPainter::RenderHints hints_;
    QImage scratch_;
    std::optional<QPainter> painter_;
    std::optional<ItemPainter> items_;  // used only to draw directly
};

ItemPainter::ItemPainter(QPainter& painter) : painter_(painter) {
    // Sprites are pixels: they stand in for drawing only on a raster device
    // (not in a PDF or SVG), at one device pixel per canvas pixel, where
    // blending them is what drawing would do.
    const QTransform t = painter.deviceTransform();
    raster_ = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    sprites_ = raster_ &&
               t.type() <= QTransform::TxTranslate && whole(t.dx()) && whole(t.dy()) && painter.opacity() == 1.0 &&
               painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

ItemPainter::~ItemPainter() = default;

QPointF image_top_left(const Item& item) {
    // A picture made for a denser screen takes its logical size.
    const QSizeF size = item.options.image.deviceIndependentSize();
    const QPointF at = anchor_top_left(item.options.anchor, QPointF(item.coords[0], item.coords[1]), size);
    return {std::round(at.x()), std::round(at.y())};
}

// A text of many lines, such as one long word wrapped in a narrow box, is
// drawn only by its lines that reach the painted area, a line's height
// around it for glyphs that stand out of their lines; its lines are then
// prepared as drawn rather than all at once.
void ItemPainter::paint_text(const Item& item, const TextLines& text) {
    const ItemOptions& o = item.options;
    const QFont& font = qfont_of(o.font);
    if (&font != font_) {
        painter_.setFont(font);
        font_ = &font;
    }
    painter_.setPen(stroke_colour(o.fill));
    const QRectF extent(text.top_left, QSizeF(text.width, text.height));
    if (const auto reach = clip_reach(extent, text.line_height); reach && text.line_height > 0) {
        const double lines = static_cast<double>(text.lines.size());
        const double first = std::clamp(std::floor((reach->top() - extent.top()) / text.line_height), 0.0, lines);
        const double end = std::clamp(std::ceil((reach->bottom() - extent.top()) / text.line_height), first, lines);
        paint_lines(item, text, static_cast<std::size_t>(first), static_cast<std::size_t>(end));
        return;
    }
    if (text.prepared.empty()) {
        for (const TextLine& line : text.lines)
            text.prepared.push_back(prepared_line(o.font, line_text(o.text, line).toString()));
    }
    paint_lines(item, text, 0, text.lines.size());
}

QImage glyph_picture(const QRawFont& raw, quint32 glyph, QRect place, QPointF origin, int scale) {
    QRawFont large = raw;
    large.setPixelSize(raw.pixelSize() * scale);
    QImage picture(place.size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QGlyphRun run;
    run.setRawFont(large);
    run.setGlyphIndexes({glyph});
    run.setPositions({(origin - QPointF(place.topLeft())) * scale});
    painter.drawGlyphRun(QPointF(0, 0), run);
    return picture;
}

namespace {

// Colour emoji fonts hold pictures, not outlines; the painters of printers,
// PDFs and print previews leave such glyphs out. There a line that may hold
// one is laid out, and the glyphs of picture fonts are drawn as the pictures
// the screen shows, finer by this factor.
constexpr int kPictureScale = 4;

bool may_hold_pictures(QStringView line) {
    return std::any_of(line.begin(), line.end(), [](QChar c) {
        return c.isSurrogate() || (c.unicode() >= 0x2190 && c.unicode() < 0x2C00);
    });
}

bool is_picture_font(const QRawFont& raw) {
    static QHash<QString, bool> known;
    const QString name = raw.familyName();
    if (const auto found = known.constFind(name); found != known.constEnd()) return *found;
    const bool pictures = !raw.fontTable("CBDT").isEmpty() || !raw.fontTable("sbix").isEmpty();
    known.insert(name, pictures);
    return pictures;
}

void draw_glyph_picture(QPainter& painter, const QRawFont& raw, quint32 glyph, QPointF origin) {
    const QRect place = raw.boundingRect(glyph).translated(origin).toAlignedRect();
    if (place.isEmpty()) return;
    painter.drawImage(QRectF(place), glyph_picture(raw, glyph, place, origin, kPictureScale));
}

void draw_line_with_pictures(QPainter& painter, const QFont& font, const QString& text, QPointF top_left) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(8388607.0);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (!is_picture_font(run.rawFont())) {
            painter.drawGlyphRun(top_left, run);
            continue;
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            draw_glyph_picture(painter, run.rawFont(), glyphs[i], top_left + positions[i]);
    }
}

}  // namespace

void ItemPainter::paint_lines(const Item& item, const TextLines& text, std::size_t first, std::size_t end) {
    const ItemOptions& o = item.options;
    const bool prepared = text.prepared.size() == text.lines.size();
    double top = text.top_left.y() + static_cast<double>(first) * text.line_height;
    for (std::size_t i = first; i < end; ++i) {
        const double x = detail::justified_line_left(text.top_left.x(), text.width, text.lines[i].width, o.justify);
        if (!raster_ && may_hold_pictures(line_text(o.text, text.lines[i])))
            draw_line_with_pictures(painter_, *font_, line_text(o.text, text.lines[i]).toString(), QPointF(x, top));
        else if (prepared) painter_.drawStaticText(QPointF(x, top), text.prepared[i]);
        else painter_.drawStaticText(QPointF(x, top), prepared_line(o.font, line_text(o.text, text.lines[i]).toString()));
        top += text.line_height;
    }
}

std::optional<QRectF> ItemPainter::painted_area() const {
    const QPaintEngine* engine = painter_.paintEngine();
    if (!engine) return std::nullopt;
    // Device pixels: a raster device's own, and the exposed part of a widget.
    QRectF device;
    if (const QPaintDevice* d = painter_.device(); d && engine->type() == QPaintEngine::Raster) {
        const double ratio = std::max(1.0, d->devicePixelRatioF());
        device = QRectF(0, 0, d->width() * ratio, d->height() * ratio);
    }
    if (const QRegion system = engine->systemClip(); !system.isEmpty())
        device = device.isNull() ? QRectF(system.boundingRect()) : device.intersected(system.boundingRect());
    std::optional<QRectF> area;
    if (!device.isNull()) {
        bool invertible = false;
        const QTransform to_items = painter_.deviceTransform().inverted(&invertible);
        if (!invertible) return std::nullopt;
        area = to_items.mapRect(device);
    }
    if (painter_.hasClipping()) {
        const QRectF clip = painter_.clipBoundingRect();
        area = area ? area->intersected(clip) : clip;
    }
    return area;
}

std::optional<QRectF> ItemPainter::clip_reach(const QRectF& extent, double width) const {
    // Smaller items cost little however they lie; they are drawn whole, and
    // asking the painter for its area would cost more.
    constexpr double kSmall = 1024;
    if (extent.width() < kSmall && extent.height() < kSmall) return std::nullopt;
    const std::optional<QRectF> area = painted_area();
    if (!area) return std::nullopt;
    const QRectF reach = stroke_reach(*area, width);
    if (inside(extent, reach)) return std::nullopt;
    return reach;
}

void ItemPainter::paint(const Item& item, const TextLines* text) {
    if (!sprites_ || !paint_from_sprite(item, text)) paint_directly(item, text);
}

bool ItemPainter::paint_from_sprite(const Item& item, const TextLines* text) {
    const QRect pixels = sprite_reach(item, text).toAlignedRect();
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > kMaxSpritePixels) return false;
    static SpriteKey key;
    make_sprite_key(key, item, text, pixels.topLeft());
    QCache<QByteArray, Sprite>& cache = sprite_cache();
    const Sprite* sprite = cache.object(key.view());
    if (!sprite) {
        if (!maker_) maker_ = std::make_unique<SpriteMaker>(painter_.renderHints());
        auto* made = new Sprite(maker_->make(item, text, pixels));
        // The cache keeps a copy of the key: the view's bytes are reused. An
        // empty sprite still costs its entry.
        if (!cache.insert(QByteArray(key.view().constData(), key.view().size()), made, std::max<qsizetype>(made->image.sizeInBytes(), 64))) return false;
        sprite = made;
    }
    if (!sprite->image.isNull()) painter_.drawImage(pixels.topLeft() + sprite->offset, sprite->image);
    return true;
}

void ItemPainter::paint_directly(const Item& item, const TextLines* text) {
    QPainter& painter = painter_;
    const ItemOptions& o = item.options;
    switch (item.type) {
    case ItemType::Rectangle:
        // The outline is centred on the edge, half of it inside the rectangle.
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (paint_thin_rectangle(painter, item)) break;
        set_outline_and_fill(painter, o);
        if (const auto reach = clip_reach(oval_rect(item), o.width)) {
            paint_clipped_path(painter, rectangle_path(oval_rect(item)), true, o.dash, *reach);
            break;
        }
        painter.drawRect(oval_rect(item));
        break;
    case ItemType::Oval:
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (paint_filled_oval(painter, item)) break;
        set_outline_and_fill(painter, o);
        painter.drawEllipse(oval_rect(item));
        break;
    case ItemType::Polygon:
        painter.setRenderHint(QPainter::Antialiasing, true);
        set_outline_and_fill(painter, o);
        if (const auto reach = clip_reach(coords_box(item.coords), o.width)) {
            paint_clipped_path(painter, polygon_of(item.coords), true, o.dash, *reach);
            break;
        }
        painter.drawPolygon(polygon_of(item.coords), Qt::OddEvenFill);
        break;
    case ItemType::Line: {
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (paint_thin_line(painter, item)) break;
        const auto reach = clip_reach(coords_box(item.coords), o.width);
        if (paint_dashed_segment(painter, item, reach)) break;
        painter.setPen(make_pen(stroke_colour(o.fill), o.width, o.dash, o.cap));
        painter.setBrush(Qt::NoBrush);
        if (reach) paint_clipped_path(painter, polygon_of(item.coords), false, o.dash, *reach);
        else painter.drawPolyline(polygon_of(item.coords));
        break;
    }
    case ItemType::Arc:
        if (!o.outline.isValid() || o.width <= 0) break;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(make_pen(o.outline, o.width, o.dash, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        // Both count degrees counter-clockwise from three o'clock; Qt in 1/16.
        painter.drawArc(oval_rect(item), static_cast<int>(std::lround(o.start * 16)),
                        static_cast<int>(std::lround(o.extent * 16)));
        break;
    case ItemType::Text:
        if (!text) break;
        painter.setRenderHint(QPainter::Antialiasing, true);
        paint_text(item, *text);
        break;
    case ItemType::Image:
        if (!o.image.isNull()) painter.drawImage(image_top_left(item), o.image);
        break;
    }
}

}  // namespace zv::canvas::detail
