#include "canvas/display_paint.h"

#include "canvas/spatial_shapes.h"
#include "canvas/text_fonts.h"
#include "canvas/text_state.h"

#include <QHash>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace zv::canvas::detail {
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

}  // namespace

QPointF image_top_left(const Item& item) {
    const QSizeF size = item.options.image.size();
    const QPointF at = anchor_top_left(item.options.anchor, QPointF(item.coords[0], item.coords[1]), size);
    return {std::round(at.x()), std::round(at.y())};
}

void ItemPainter::paint_text(const Item& item, const TextState& text) {
    const ItemOptions& o = item.options;
    const QFont& font = qfont_of(o.font);
    if (&font != font_) {
        painter_.setFont(font);
        font_ = &font;
    }
    painter_.setPen(stroke_colour(o.fill));
    if (text.prepared.empty()) {
        for (const TextLine& line : text.lines)
            text.prepared.push_back(prepared_line(o.font, text.line_text(line).toString()));
    }
    double top = text.top_left.y();
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        double x = text.top_left.x();
        if (o.justify != TextJustify::Left) {
            const double spare = text.width - text.lines[i].width;
            x += o.justify == TextJustify::Center ? spare / 2 : spare;
        }
        painter_.drawStaticText(QPointF(x, top), text.prepared[i]);
        top += text.line_height;
    }
}

void ItemPainter::paint(const Item& item, const TextState* text) {
    QPainter& painter = painter_;
    const ItemOptions& o = item.options;
    switch (item.type) {
    case ItemType::Rectangle:
        // The outline is centred on the edge, half of it inside the rectangle.
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (paint_thin_rectangle(painter, item)) break;
        set_outline_and_fill(painter, o);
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
        painter.drawPolygon(polygon_of(item.coords), Qt::OddEvenFill);
        break;
    case ItemType::Line:
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (paint_thin_line(painter, item)) break;
        painter.setPen(make_pen(stroke_colour(o.fill), o.width, o.dash, o.cap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(polygon_of(item.coords));
        break;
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
