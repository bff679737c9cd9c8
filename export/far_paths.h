#pragma once
// Paths that reach far beyond the exported area (a flow whose end a document
// put at the reader's limit) are written only where they can show, as the
// canvas draws them: numbers that large are beyond what PDF and SVG readers
// take, and a dashed stretch that long costs its length.

#include "canvas/display_paint.h"

#include <QPolygonF>
#include <QRectF>

#include <optional>
#include <vector>

namespace zv {

inline QPolygonF polygon_of_coords(const std::vector<double>& coords) {
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(coords.size() / 2));
    for (std::size_t i = 0; i + 1 < coords.size(); i += 2) points.append(QPointF(coords[i], coords[i + 1]));
    return points;
}

// Where a path stroked with `width` must be cut to `area`: none when it lies
// within reach and is written whole.
inline std::optional<QRectF> far_reach(const QPolygonF& points, double width, const QRectF& area) {
    const QRectF reach = canvas::detail::stroke_reach(area, width);
    if (canvas::detail::inside(points.boundingRect(), reach)) return std::nullopt;
    return reach;
}

}  // namespace zv
