#pragma once
// Geometry of canvas items: drawn extents and the exact "does what this item
// draws meet the rectangle" test behind find_overlapping. Pure functions.

#include "canvas/item_canvas.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace zv::canvas::detail {

// Closed rectangles: touching edges meet, and zero-size rectangles (a point,
// a horizontal line) still take part, which QRectF::intersects does not do.
bool closed_meet(const QRectF& a, const QRectF& b);
QRectF unite(const QRectF& a, const QRectF& b);
QRectF intersection(const QRectF& a, const QRectF& b);  // of two rectangles that meet
QRectF round_outward(const QRectF& r);

// Top-left corner of a box of `size` placed at `at` by `anchor`.
QPointF anchor_top_left(Anchor anchor, QPointF at, QSizeF size);

// Left edge of a line `line_width` wide in a text block `block_width` wide
// whose left edge is `left`, as the text's justification places it.
double justified_line_left(double left, double block_width, double line_width, TextJustify justify);

// Points along an arc (bounding rectangle, start and extent in degrees,
// counter-clockwise, 0 pointing right), at most `step_degrees` apart.
std::vector<QPointF> arc_points(const QRectF& oval, double start, double extent,
                                double step_degrees = 5.0);

// Drawn extent of a geometric item (everything but text and image), outline
// included, rounded outward to whole pixels.
QRectF shape_bbox(const Item& item);

// Whether what a geometric item draws meets the closed rectangle `area`.
bool shape_meets(const Item& item, const QRectF& area);

}  // namespace zv::canvas::detail
