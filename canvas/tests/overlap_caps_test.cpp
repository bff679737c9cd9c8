// Lines and arcs are hit where the pen draws them; at their ends that
// depends on the cap, not on the distance from the end point.

#include "canvas/item_canvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace zv::canvas {
namespace {

// A line takes its colour from `fill`, whereas `arc_pen` has to set `outline`.
ItemOptions line_pen(double width, Qt::PenCapStyle cap) {
    ItemOptions o;
    o.fill = Qt::black;
    o.width = width;
    o.cap = cap;
    return o;
}

// Angles are in degrees, with 0 pointing right. A positive extent turns counterclockwise on the
// screen and a negative one clockwise, so start 0 with extent 90 ends at the top.
ItemOptions arc_pen(double width, double start, double extent) {
    ItemOptions o;
    o.outline = Qt::black;
    o.width = width;
    o.start = start;
    o.extent = extent;
    return o;
}

// Asks for everything that overlaps the rectangle and looks for `id` in the result, so other items
// on the canvas would not disturb the answer.
bool hit(const ItemCanvas& canvas, ItemId id, const QRectF& q) {
    const std::vector<ItemId> found = canvas.find_overlapping(q.left(), q.top(), q.right(), q.bottom());
    return std::find(found.begin(), found.end(), id) != found.end();
}

// Takes two opposite corners. The four-number constructor of QRectF would read the last two values
// as width and height.
QRectF box(double x1, double y1, double x2, double y2) { return QRectF(QPointF(x1, y1), QPointF(x2, y2)); }

TEST(OverlapCapsTest, LineAndArcEndsAreHitAsTheCapDrawsThem) {
    // A 10 px pen, so every end reaches 5 px to either side of the centre line.
    const auto flat_line = [](ItemCanvas& c) { return c.create_line({40, 50, 120, 50}, line_pen(10, Qt::FlatCap), {}); };
    // Same points and width as the flat line, so only the cap can change the answer. The square
    // cap moves the ends from x = 40 and 120 to 35 and 125.
    const auto square_line = [](ItemCanvas& c) { return c.create_line({40, 50, 120, 50}, line_pen(10, Qt::SquareCap), {}); };
    // The end disc has radius 5 around (120, 50). The query corner (123.4, 53.4) is about 4.8 away
    // and hits; (124, 54) is about 5.7 away and misses, though a square cap would cover it.
    const auto round_line = [](ItemCanvas& c) { return c.create_line({40, 50, 120, 50}, line_pen(10, Qt::RoundCap), {}); };
    // Turns by 90 degrees at (120, 50) and ends flat at y = 120. The rounded corner reaches 5 px
    // from the bend: (123, 46.5) is about 4.6 away and inside, (124, 46) about 5.7 away and
    // outside.
    const auto bent_line = [](ItemCanvas& c) {
        return c.create_line({40, 50, 120, 50, 120, 120}, line_pen(10, Qt::FlatCap), {});
    };
    // Four numbers are a valid count, so the item is made although its two points coincide. Even
    // the round cap gives it no ink.
    const auto point_line = [](ItemCanvas& c) { return c.create_line({60, 60, 60, 60}, line_pen(10, Qt::RoundCap), {}); };
    // A quarter circle of radius 50 around (150, 150), from (200, 150) to (150, 100).
    const auto arc = [](ItemCanvas& c) { return c.create_arc(100, 100, 200, 200, arc_pen(10, 0, 90), {}); };
    struct Case {
        const char* what;
        // A plain function pointer is enough because the creators capture nothing; one with a
        // capture would not convert.
        ItemId (*create)(ItemCanvas&);
        QRectF query;
        bool hit;
    };
    // Touching counts as a hit. The flat band covers x 40 to 120 and y 45 to 55, so a query
    // starting at its corner (120, 55) hits, while one starting at y = 55.5 misses. The arc's band
    // lies between radii 45 and 55 around (150, 150). At 45 degrees the query's nearest corner
    // (188.3, 111.6) is about 54.2 from the centre and inside; (189.2, 110.8) is about 55.4 away
    // and outside.
    const Case cases[] = {
        {"flat: past the end by less than half the width", flat_line, box(121, 48, 123, 52), false},
        {"flat: past the start by less than half the width", flat_line, box(36, 46, 39, 54), false},
        {"flat: touching the drawn end", flat_line, box(120, 48, 123, 52), true},
        {"flat: touching the drawn end's corner", flat_line, box(120, 55, 121, 56), true},
        {"flat: touching the band's side", flat_line, box(80, 55, 82, 57), true},
        {"flat: just beside the band", flat_line, box(80, 55.5, 82, 57), false},
        {"square: the corner region beyond the end", square_line, box(124, 54, 124.8, 54.8), true},
        {"square: the corner region before the start", square_line, box(35.2, 45.2, 36, 46), true},
        {"square: beyond the projection", square_line, box(125.5, 48, 127, 52), false},
        {"round: within the end disc", round_line, box(123.4, 53.4, 124, 54), true},
        {"round: the square corner outside the disc", round_line, box(124, 54, 124.8, 54.8), false},
        {"round join: inside the rounded corner", bent_line, box(123, 46, 123.5, 46.5), true},
        {"round join: the mitre corner is not drawn", bent_line, box(124, 45.2, 124.8, 46), false},
        {"bent line: past its flat end", bent_line, box(116, 121, 124, 123), false},
        {"bent line: touching its flat end", bent_line, box(116, 120, 124, 123), true},
        {"arc: past the end at 0 degrees", arc, box(197, 151, 203, 153), false},
        {"arc: touching the end at 0 degrees", arc, box(197, 149, 203, 150), true},
        {"arc: past the end at 90 degrees", arc, box(147, 97, 149, 103), false},
        {"arc: touching the end at 90 degrees", arc, box(150, 97, 152, 103), true},
        {"arc: just inside the outer edge at 45 degrees", arc, box(188.3, 111.3, 188.6, 111.6), true},
        {"arc: just outside the outer edge at 45 degrees", arc, box(189.2, 110.4, 189.6, 110.8), false},
        {"a line without length draws nothing", point_line, box(58, 58, 62, 62), false},
    };
    for (const Case& c : cases) {
        ItemCanvas canvas;
        const ItemId id = c.create(canvas);
        EXPECT_EQ(hit(canvas, id, c.query), c.hit) << c.what;
    }
}

// The painter is the reference: a pixel whose 3 x 3 neighbourhood is wholly
// inked or wholly empty lies at least a pixel from the drawing's edge, so a
// tiny query at its centre must be hit exactly when it is inked. Every inked
// pixel must also lie within the item's bounding box.
struct Drawing {
    const char* what;
    ItemType type;
    // Holds x, y pairs for a line, and for an arc two opposite corners of the box around its
    // ellipse.
    std::vector<double> coords;
    ItemOptions options;
};

// Returns a description of the first mismatches, or an empty string if painting and hit test
// agree. Adds the number of pixels compared to `*compared` without resetting it.
std::string compare_with_painting(const Drawing& d, int* compared) {
    ItemCanvas canvas;
    const auto& c = d.coords;
    // Any type other than Line is made as an arc, which reads four coordinates without checking
    // that they are there.
    const ItemId id = d.type == ItemType::Line ? canvas.create_line(c, d.options, {})
                                               : canvas.create_arc(c[0], c[1], c[2], c[3], d.options, {});
    // Drawings must fit into this square with their pen width, since ink beyond it is never looked
    // at.
    constexpr int kSize = 240;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Clearing it makes alpha 0 mean that nothing was painted
    // there.
    image.fill(Qt::transparent);
    {
        // The inner block destroys the painter, and so finishes the painting, before any pixel is
        // read.
        QPainter painter(&image);
        canvas.paint(painter, QRectF(0, 0, kSize, kSize));
    }
    const auto alpha = [&](int x, int y) { return qAlpha(image.pixel(x, y)); };
    // Without a bounding box the empty rectangle contains nothing, so every inked pixel is
    // reported.
    const QRectF bbox = canvas.bbox(id).value_or(QRectF());
    std::ostringstream wrong;
    int mistakes = 0;
    // The outermost pixels are left out so that the 3 x 3 neighbourhood stays within the image.
    for (int y = 1; y + 1 < kSize; ++y)
        for (int x = 1; x + 1 < kSize; ++x) {
            const int a = alpha(x, y);
            // Even faint ink counts, and the whole pixel must lie in the box: for pixel (30, 60)
            // that is x 30 to 31 and y 60 to 61. `mistakes` goes up only for a real mismatch, and
            // only the first five, counted together with those of the hit test, are written out.
            if (a > 0 && !bbox.contains(QRectF(x, y, 1, 1)) && mistakes++ < 5)
                wrong << " inked pixel (" << x << ", " << y << ") outside the bbox;";
            // A partly covered pixel lies on the edge, where neither answer is clearly right. This
            // comes after the bounding box check, which has to see such pixels too.
            if (a != 0 && a != 255) continue;
            bool uniform = true;
            for (int dy = -1; dy <= 1 && uniform; ++dy)
                for (int dx = -1; dx <= 1 && uniform; ++dx) uniform = alpha(x + dx, y + dy) == a;
            if (!uniform) continue;
            // Far from the item, every answer is "no" and says nothing about its ends.
            if (!bbox.adjusted(-3, -3, 3, 3).contains(QPointF(x, y))) continue;
            ++*compared;
            const QPointF centre(x + 0.5, y + 0.5);
            // Pixel (x, y) has its centre at (x + 0.5, y + 0.5). The query reaches 0.1 to each
            // side, so it stays well inside the pixel.
            const bool found = hit(canvas, id, QRectF(centre - QPointF(0.1, 0.1), QSizeF(0.2, 0.2)));
            if (found != (a == 255) && mistakes++ < 5)
                wrong << " (" << centre.x() << ", " << centre.y() << ") " << (found ? "hit but not drawn;" : "drawn but not hit;");
        }
    return wrong.str();
}

TEST(OverlapCapsTest, LinesAndArcsAreHitWhereThePainterInksThem) {
    std::vector<Drawing> drawings;
    // Every shape in this loop is repeated for each cap, with horizontal, slanted and bent lines
    // so that the ends meet the pixel grid at different angles.
    for (Qt::PenCapStyle cap : {Qt::FlatCap, Qt::SquareCap, Qt::RoundCap}) {
        drawings.push_back({"straight line", ItemType::Line, {30, 60, 200, 60}, line_pen(12, cap)});
        drawings.push_back({"slanted line", ItemType::Line, {40.3, 30.6, 190.2, 170.1}, line_pen(11, cap)});
        drawings.push_back({"bent line", ItemType::Line, {30, 200, 120, 60, 210, 190, 150, 215}, line_pen(9, cap)});
        // Arcs are drawn flat-ended whatever their cap option says.
        ItemOptions arc = arc_pen(12, 20, 130);
        arc.cap = cap;
        drawings.push_back({"arc of a circle", ItemType::Arc, {40, 40, 200, 200}, arc});
    }
    // Runs clockwise from 250 down to 50 degrees on an ellipse with radii 100 and 50, so the hit
    // test cannot rely on a constant radius or a positive extent.
    drawings.push_back({"arc of an ellipse, clockwise", ItemType::Arc, {20, 70, 220, 170}, arc_pen(14, 250, -200)});
    // With radius 15 and a 10 px pen the band lies between radii 10 and 20, so its width is large
    // compared with its curve.
    drawings.push_back({"small thick arc", ItemType::Arc, {100, 100, 130, 130}, arc_pen(10, 45, 180)});
    // A full turn has no free ends, so ink and hits must continue across the start angle of 30
    // degrees.
    drawings.push_back({"full circle", ItemType::Arc, {60, 60, 180, 180}, arc_pen(8, 30, 360)});
    for (const Drawing& d : drawings) {
        // Starts afresh for each drawing, because `compare_with_painting` only adds to it. A
        // drawing that left too few pixels to compare would otherwise pass on the count of the
        // others.
        int compared = 0;
        const std::string wrong = compare_with_painting(d, &compared);
        const char* cap = d.options.cap == Qt::FlatCap ? "flat" : d.options.cap == Qt::SquareCap ? "square" : "round";
        EXPECT_EQ(wrong, "") << d.what << ", cap " << cap;
        EXPECT_GT(compared, 1000) << d.what;  // the comparison covered the drawing
    }
}

}  // namespace
}  // namespace zv::canvas
