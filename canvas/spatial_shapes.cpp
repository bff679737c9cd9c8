#include "canvas/spatial_shapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

namespace zv::canvas::detail {
namespace {

// Left/top/right/bottom of a normalised rectangle.
struct Box {
    double x1, y1, x2, y2;
};

Box box_of(const QRectF& r) {
    const QRectF n = r.normalized();
    return {n.left(), n.top(), n.right(), n.bottom()};
}

QRectF rect_of(double x1, double y1, double x2, double y2) {
    return QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2)));
}

double squared(double v) { return v * v; }

// Half the stroke width of an outline shape; no outline means a zero-width
// edge (it is not drawn, but the edge itself still counts as part of the
// item, as with an outline of width 0).
double outline_half_width(const ItemOptions& o) {
    return o.outline.isValid() ? std::max(0.0, o.width) / 2.0 : 0.0;
}

double point_rect_distance2(QPointF p, const Box& r) {
    const double dx = std::max({r.x1 - p.x(), 0.0, p.x() - r.x2});
    const double dy = std::max({r.y1 - p.y(), 0.0, p.y() - r.y2});
    return dx * dx + dy * dy;
}

double point_segment_distance2(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return QPointF::dotProduct(d, d);
}

// Liang-Barsky clipping: does any part of segment ab lie in the closed box?
bool segment_meets_box(QPointF a, QPointF b, const Box& r) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.x1, r.x2 - a.x(), a.y() - r.y1, r.y2 - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// Squared distance between segment ab and the box; 0 when they meet. For
// disjoint convex shapes the closest pair involves a vertex of one of them.
double segment_box_distance2(QPointF a, QPointF b, const Box& r) {
    if (segment_meets_box(a, b, r)) return 0.0;
    double d = std::min(point_rect_distance2(a, r), point_rect_distance2(b, r));
    for (QPointF c : {QPointF(r.x1, r.y1), QPointF(r.x2, r.y1), QPointF(r.x1, r.y2), QPointF(r.x2, r.y2)})
        d = std::min(d, point_segment_distance2(c, a, b));
    return d;
}

std::vector<QPointF> points_of(const std::vector<double>& coords) {
    std::vector<QPointF> pts;
    pts.reserve(coords.size() / 2);
    for (std::size_t i = 0; i + 1 < coords.size(); i += 2) pts.emplace_back(coords[i], coords[i + 1]);
    return pts;
}

// Whether the convex hull of `pts` meets the closed box. Separating axes: the
// box's two and the normal of every pair of points, which includes every edge
// of the hull; extra axes cannot hide a meeting.
bool hull_meets_box(std::initializer_list<QPointF> pts, const Box& r) {
    const auto separated = [&](QPointF axis) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (QPointF p : pts) {
            const double v = QPointF::dotProduct(p, axis);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        double box_lo = std::numeric_limits<double>::infinity(), box_hi = -box_lo;
        for (QPointF c : {QPointF(r.x1, r.y1), QPointF(r.x2, r.y1), QPointF(r.x1, r.y2), QPointF(r.x2, r.y2)}) {
            const double v = QPointF::dotProduct(c, axis);
            box_lo = std::min(box_lo, v);
            box_hi = std::max(box_hi, v);
        }
        return hi < box_lo || box_hi < lo;
    };
    if (separated(QPointF(1, 0)) || separated(QPointF(0, 1))) return false;
    for (auto i = pts.begin(); i != pts.end(); ++i)
        for (auto j = i + 1; j != pts.end(); ++j) {
            const QPointF d = *j - *i;
            if (d.isNull()) continue;
            if (separated(QPointF(-d.y(), d.x()) / std::hypot(d.x(), d.y()))) return false;
        }
    return true;
}

// The band a pen of half width `hw` draws along ab, reaching `before` beyond a
// and `after` beyond b (half the width at a square cap, nothing otherwise).
bool band_meets_box(QPointF a, QPointF b, double before, double after, double hw, const Box& r) {
    const QPointF d = b - a;
    const QPointF u = d / std::hypot(d.x(), d.y());
    const QPointF side(-u.y() * hw, u.x() * hw);
    const QPointF from = a - before * u, to = b + after * u;
    return hull_meets_box({from - side, from + side, to - side, to + side}, r);
}

// An open polyline as the pen strokes it with round joins: a band along each
// segment, a disc at each join, and the cap at the two ends (a flat cap stops
// at the end point, a square one goes half the width beyond it, a round one
// is a disc). Zero-length segments draw nothing, nor does a line without any
// length.
bool stroke_meets(const std::vector<QPointF>& pts, Qt::PenCapStyle cap, double hw, const Box& area) {
    std::vector<QPointF> path;
    path.reserve(pts.size());
    for (QPointF p : pts)
        if (path.empty() || p != path.back()) path.push_back(p);
    if (path.size() < 2) return false;
    const double limit = hw * hw;
    const double reach = cap == Qt::SquareCap ? hw : 0.0;
    const std::size_t last = path.size() - 2;  // index of the last segment
    for (std::size_t i = 0; i <= last; ++i) {
        if (band_meets_box(path[i], path[i + 1], i == 0 ? reach : 0.0, i == last ? reach : 0.0, hw, area))
            return true;
        if (i > 0 && point_rect_distance2(path[i], area) <= limit) return true;
    }
    return cap == Qt::RoundCap &&
           (point_rect_distance2(path.front(), area) <= limit || point_rect_distance2(path.back(), area) <= limit);
}

bool polyline_within(const std::vector<QPointF>& pts, bool closed, const Box& area, double half_width) {
    const double limit = half_width * half_width;
    const std::size_t n = pts.size();
    if (n == 1) return point_rect_distance2(pts[0], area) <= limit;
    const std::size_t edges = closed ? n : n - 1;
    for (std::size_t i = 0; i < edges; ++i)
        if (segment_box_distance2(pts[i], pts[(i + 1) % n], area) <= limit) return true;
    return false;
}

// Even-odd rule, as the polygon is filled.
bool point_in_polygon(QPointF p, const std::vector<QPointF>& pts) {
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const QPointF a = pts[i], b = pts[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) &&
            p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

// Scaling by the radii maps the ellipse to the unit circle and keeps the
// rectangle axis-aligned, so clamping finds the nearest point exactly.
bool box_meets_ellipse(const Box& r, QPointF c, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return closed_meet(QRectF(QPointF(r.x1, r.y1), QPointF(r.x2, r.y2)),
                                               rect_of(c.x() - rx, c.y() - ry, c.x() + rx, c.y() + ry));
    const double px = std::clamp(c.x(), r.x1, r.x2), py = std::clamp(c.y(), r.y1, r.y2);
    return squared((px - c.x()) / rx) + squared((py - c.y()) / ry) <= 1.0;
}

bool box_inside_ellipse(const Box& r, QPointF c, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return false;
    for (QPointF p : {QPointF(r.x1, r.y1), QPointF(r.x2, r.y1), QPointF(r.x1, r.y2), QPointF(r.x2, r.y2)})
        if (squared((p.x() - c.x()) / rx) + squared((p.y() - c.y()) / ry) >= 1.0) return false;
    return true;
}

bool box_strictly_inside(const Box& r, const Box& outer) {
    return r.x1 > outer.x1 && r.x2 < outer.x2 && r.y1 > outer.y1 && r.y2 < outer.y2;
}

double normalised_extent(double extent) {
    return std::abs(extent) > 360.0 ? std::fmod(extent, 360.0) : extent;
}

bool angle_in_sweep(double angle, double start, double extent) {
    double from = extent >= 0 ? start : start + extent;
    double offset = std::fmod(angle - from, 360.0);
    if (offset < 0) offset += 360.0;
    return offset <= std::abs(extent);
}

QPointF point_on_oval(const QRectF& oval, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    const QPointF c = oval.center();
    // Canvas y grows downwards, so counter-clockwise means subtracting.
    return {c.x() + oval.width() / 2 * std::cos(a), c.y() - oval.height() / 2 * std::sin(a)};
}

// Angles as the painter hands them on: in whole sixteenths of a degree.
double drawn_degrees(double degrees) { return static_cast<double>(std::lround(degrees * 16)) / 16.0; }

// The stroke of an arc, flat at both ends as the painter draws it: quads
// between the pen's cross-sections at points close enough along the curve
// that their outer chords stay within a twentieth of a pixel of it, and
// closer still where the curve turns fast (the tips of a flat oval), so that
// no two neighbouring cross-sections differ by more than 6 degrees. Each
// cross-section lies on the curve's normal, so the ends are cut exactly
// where the drawing is, and neighbouring quads share their cross-section.
bool arc_stroke_meets(const QRectF& oval, double start, double extent, double hw, const Box& area) {
    const double rx = oval.width() / 2, ry = oval.height() / 2;
    const double sweep = normalised_extent(extent);
    if ((rx <= 0 && ry <= 0) || sweep == 0) return false;  // nothing is drawn
    if (!std::isfinite(rx + ry + hw + start + sweep)) return false;  // nor anything one could point at
    const double outer = std::max(rx, ry) + hw;
    struct Section {
        QPointF at, side;  // side: hw along the normal
    };
    const auto section = [&](double degrees) {
        const auto tangent = [&](double d) {
            const double a = d * std::numbers::pi / 180;
            return QPointF(-rx * std::sin(a), -ry * std::cos(a));
        };
        QPointF t = tangent(degrees);
        // Where an oval without height or width turns, the tangent vanishes;
        // the curve runs on along the tangent beside it.
        if (std::hypot(t.x(), t.y()) <= 1e-12 * outer) t = tangent(degrees + (sweep > 0 ? 1e-6 : -1e-6));
        const double length = std::hypot(t.x(), t.y());
        return Section{point_on_oval(oval, degrees),
                       length > 0 ? QPointF(-t.y(), t.x()) * (hw / length) : QPointF()};
    };
    const auto quad_meets = [&](const Section& a, const Section& b) {
        return hull_meets_box({a.at - a.side, a.at + a.side, b.at - b.side, b.at + b.side}, area);
    };
    const double max_turn = std::cos(6.0 * std::numbers::pi / 180);
    const auto turns_fast = [&](const Section& a, const Section& b) {
        const double n = std::hypot(a.side.x(), a.side.y()) * std::hypot(b.side.x(), b.side.y());
        return n > 0 && QPointF::dotProduct(a.side, b.side) < max_turn * n;
    };
    // Splits the piece from a to b until it turns slowly enough.
    const auto piece_meets = [&](auto&& self, double from, double to, const Section& a, const Section& b,
                                 int depth) -> bool {
        if (depth == 0 || !turns_fast(a, b)) return quad_meets(a, b);
        const double middle = (from + to) / 2;
        const Section m = section(middle);
        return self(self, from, middle, a, m, depth - 1) || self(self, middle, to, m, b, depth - 1);
    };
    const double step = std::clamp(2 * std::acos(std::max(0.0, 1 - 0.05 / outer)) * 180 / std::numbers::pi, 0.25, 5.0);
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / step)));
    Section previous = section(start);
    for (int i = 1; i <= steps; ++i) {
        const double from = start + sweep * (i - 1) / steps, to = start + sweep * i / steps;
        const Section next = section(to);
        if (piece_meets(piece_meets, from, to, previous, next, 24)) return true;
        previous = next;
    }
    return false;
}

Box grown(const Box& b, double by) { return {b.x1 - by, b.y1 - by, b.x2 + by, b.y2 + by}; }

QRectF points_extent(const std::vector<QPointF>& pts, double grow) {
    double x1 = pts.front().x(), x2 = x1, y1 = pts.front().y(), y2 = y1;
    for (QPointF p : pts) {
        x1 = std::min(x1, p.x());
        x2 = std::max(x2, p.x());
        y1 = std::min(y1, p.y());
        y2 = std::max(y2, p.y());
    }
    return QRectF(QPointF(x1 - grow, y1 - grow), QPointF(x2 + grow, y2 + grow));
}

// The same for a coordinate list x0, y0, x1, y1, ...
QRectF coords_extent(const std::vector<double>& c, double grow) {
    double x1 = c[0], x2 = x1, y1 = c[1], y2 = y1;
    for (std::size_t i = 0; i + 1 < c.size(); i += 2) {
        x1 = std::min(x1, c[i]);
        x2 = std::max(x2, c[i]);
        y1 = std::min(y1, c[i + 1]);
        y2 = std::max(y2, c[i + 1]);
    }
    return QRectF(QPointF(x1 - grow, y1 - grow), QPointF(x2 + grow, y2 + grow));
}

QRectF oval_rect(const Item& item) {
    const auto& c = item.coords;
    return rect_of(c[0], c[1], c[2], c[3]);
}

}  // namespace

bool closed_meet(const QRectF& a, const QRectF& b) {
    const Box p = box_of(a), q = box_of(b);
    return p.x1 <= q.x2 && q.x1 <= p.x2 && p.y1 <= q.y2 && q.y1 <= p.y2;
}

QRectF unite(const QRectF& a, const QRectF& b) {
    const Box p = box_of(a), q = box_of(b);
    return QRectF(QPointF(std::min(p.x1, q.x1), std::min(p.y1, q.y1)),
                  QPointF(std::max(p.x2, q.x2), std::max(p.y2, q.y2)));
}

QRectF intersection(const QRectF& a, const QRectF& b) {
    const Box p = box_of(a), q = box_of(b);
    return QRectF(QPointF(std::max(p.x1, q.x1), std::max(p.y1, q.y1)),
                  QPointF(std::min(p.x2, q.x2), std::min(p.y2, q.y2)));
}

QRectF round_outward(const QRectF& r) {
    const Box b = box_of(r);
    return QRectF(QPointF(std::floor(b.x1), std::floor(b.y1)), QPointF(std::ceil(b.x2), std::ceil(b.y2)));
}

double justified_line_left(double left, double block_width, double line_width, TextJustify justify) {
    const double spare = block_width - line_width;
    switch (justify) {
    case TextJustify::Left: return left;
    case TextJustify::Center: return left + spare / 2;
    case TextJustify::Right: return left + spare;
    }
    return left;
}

QPointF anchor_top_left(Anchor anchor, QPointF at, QSizeF size) {
    const double w = size.width(), h = size.height();
    switch (anchor) {
    case Anchor::NW: return at;
    case Anchor::N: return {at.x() - w / 2, at.y()};
    case Anchor::NE: return {at.x() - w, at.y()};
    case Anchor::E: return {at.x() - w, at.y() - h / 2};
    case Anchor::SE: return {at.x() - w, at.y() - h};
    case Anchor::S: return {at.x() - w / 2, at.y() - h};
    case Anchor::SW: return {at.x(), at.y() - h};
    case Anchor::W: return {at.x(), at.y() - h / 2};
    case Anchor::Center: break;
    }
    return {at.x() - w / 2, at.y() - h / 2};
}

std::vector<QPointF> arc_points(const QRectF& oval, double start, double extent, double step_degrees) {
    extent = normalised_extent(extent);
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(extent) / step_degrees)));
    std::vector<QPointF> pts;
    pts.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) pts.push_back(point_on_oval(oval, start + extent * i / steps));
    return pts;
}

// Outline shapes grow by exactly half the stroke width and are then rounded
// outward to whole pixels, so the box covers every pixel the stroke touches.
// Lines and polygons are stroked with round joins, which stay within that
// margin; only a projecting (square) line cap reaches further, by sqrt(2).
QRectF shape_bbox(const Item& item) {
    const ItemOptions& o = item.options;
    switch (item.type) {
    case ItemType::Rectangle:
    case ItemType::Oval: {
        const Box b = grown(box_of(oval_rect(item)), outline_half_width(o));
        return round_outward(QRectF(QPointF(b.x1, b.y1), QPointF(b.x2, b.y2)));
    }
    case ItemType::Polygon:
        return round_outward(coords_extent(item.coords, outline_half_width(o)));
    case ItemType::Line: {
        double grow = std::max(0.0, o.width) / 2.0;
        if (o.cap == Qt::SquareCap) grow *= std::numbers::sqrt2;
        return round_outward(coords_extent(item.coords, grow));
    }
    case ItemType::Arc: {
        const QRectF oval = oval_rect(item);
        const double start = drawn_degrees(o.start), extent = drawn_degrees(o.extent);
        std::vector<QPointF> pts = arc_points(oval, start, extent, 90.0);
        for (double axis : {0.0, 90.0, 180.0, 270.0})
            if (angle_in_sweep(axis, start, normalised_extent(extent))) pts.push_back(point_on_oval(oval, axis));
        return round_outward(points_extent(pts, outline_half_width(o)));
    }
    case ItemType::Text:
    case ItemType::Image: break;
    }
    return {};
}

bool shape_meets(const Item& item, const QRectF& area) {
    const ItemOptions& o = item.options;
    const Box q = box_of(area);
    const bool filled = o.fill.isValid();
    switch (item.type) {
    case ItemType::Rectangle: {
        const double hw = outline_half_width(o);
        const Box r = box_of(oval_rect(item));
        const Box outer = grown(r, hw);
        if (!closed_meet(area, QRectF(QPointF(outer.x1, outer.y1), QPointF(outer.x2, outer.y2)))) return false;
        return filled || !box_strictly_inside(q, grown(r, -hw));
    }
    case ItemType::Oval: {
        const double hw = outline_half_width(o);
        const QRectF r = oval_rect(item);
        const QPointF c = r.center();
        const double rx = r.width() / 2, ry = r.height() / 2;
        if (!box_meets_ellipse(q, c, rx + hw, ry + hw)) return false;
        return filled || !box_inside_ellipse(q, c, rx - hw, ry - hw);
    }
    case ItemType::Polygon: {
        const std::vector<QPointF> pts = points_of(item.coords);
        if (polyline_within(pts, true, q, outline_half_width(o))) return true;
        return filled && point_in_polygon(QPointF(q.x1, q.y1), pts);
    }
    case ItemType::Line:
        return stroke_meets(points_of(item.coords), o.cap, std::max(0.0, o.width) / 2.0, q);
    case ItemType::Arc:
        // Arcs are drawn with flat ends whatever their cap option says.
        return arc_stroke_meets(oval_rect(item), drawn_degrees(o.start), drawn_degrees(o.extent),
                                outline_half_width(o), q);
    case ItemType::Text:
    case ItemType::Image: break;
    }
    return false;
}

}  // namespace zv::canvas::detail
