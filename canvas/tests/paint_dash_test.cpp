// Dashed straight lines are painted as their solid dashes; the pixels must be
// those a dashed pen gives. Items far larger than the view (an end at the
// document reader's limit of 1e9) are drawn only where they meet it, with the
// pixels and dash phase they have when drawn whole.

#include "canvas/item_canvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace zv::canvas {
namespace {

constexpr int kSize = 240;

QImage blank() {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

int differing_pixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

int inked_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) count += image.pixel(x, y) != QColor(Qt::white).rgb();
    return count;
}

TEST(PaintDash, DashedLinesMatchTheDashedPen) {
    struct Case {
        std::vector<double> coords;
        double width;
        std::vector<double> dash;
    };
    const Case cases[] = {
        {{20, 40, 220, 40}, 5, {5, 5}},     // a material push flow
        {{20, 20, 200, 180}, 2, {5, 5}},    // an information push flow, slanted
        {{210, 200, 30, 120}, 3, {7, 2, 3}},  // an odd pattern repeats once more
        {{40, 60, 40, 230}, 1, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coords[0]);
        ItemCanvas canvas;
        ItemOptions o;
        o.fill = QColor("#969696");
        o.width = c.width;
        o.dash = c.dash;
        canvas.create_line(c.coords, o, {});
        QImage ours = blank();
        {
            QPainter painter(&ours);
            canvas.paint(painter, QRectF(0, 0, kSize, kSize));
        }
        QImage reference = blank();
        {
            QPainter painter(&reference);
            QPen pen(QColor("#969696"), c.width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
            QList<qreal> pattern;
            for (int pass = 0; pass < (c.dash.size() % 2 ? 2 : 1); ++pass)
                for (double d : c.dash) pattern << d / c.width;
            pen.setDashPattern(pattern);
            painter.setPen(pen);
            painter.drawLine(QLineF(c.coords[0], c.coords[1], c.coords[2], c.coords[3]));
        }
        ASSERT_GT(inked_pixels(reference), 0);
        // Rasterising a dash alone may shift a pixel at its ends.
        EXPECT_LE(differing_pixels(ours, reference), inked_pixels(reference) / 20);
        EXPECT_NEAR(inked_pixels(ours), inked_pixels(reference), inked_pixels(reference) / 20);
    }
}

QImage painted(const std::function<void(ItemCanvas&)>& make) {
    ItemCanvas canvas;
    make(canvas);
    QImage image = blank();
    QPainter painter(&image);
    canvas.paint(painter, QRectF(0, 0, kSize, kSize));
    return image;
}

// The view's part of a drawing that lies within 1,000 pixels of it, drawn
// whole into a larger image: nothing of it is cut, neither by the canvas nor
// by Qt, which starts a one-pixel pen's dashes afresh where it cuts a line.
QImage painted_whole(const std::function<void(ItemCanvas&)>& make) {
    constexpr int kReach = 1024;
    ItemCanvas canvas;
    make(canvas);
    QImage image(2 * kReach + kSize, 2 * kReach + kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.translate(kReach, kReach);
        canvas.paint(painter, QRectF(-kReach, -kReach, image.width(), image.height()));
    }
    return image.copy(kReach, kReach, kSize, kSize);
}

ItemOptions line_pen(double width, std::vector<double> dash, Qt::PenCapStyle cap = Qt::FlatCap) {
    ItemOptions o;
    o.fill = QColor("#969696");
    o.width = width;
    o.dash = std::move(dash);
    o.cap = cap;
    return o;
}

// Within the view, a line with a far end (or a far start) draws the pixels of
// a line of under 1,000 pixels drawn whole, running the same way through the
// view, whose dashes start at the same place of the pattern.
TEST(PaintDash, FarLinesDrawWhatTheyShowInTheView) {
    struct Case {
        const char* what;
        std::vector<double> far, near;
        ItemOptions pen;
    };
    constexpr double kFar = 1e9;
    const Case cases[] = {
        {"material push flow", {0, 40, kFar, 40}, {0, 40, 1000, 40}, line_pen(5, {5, 5})},
        {"diagonal", {0, 0, kFar, kFar}, {0, 0, 700, 700}, line_pen(2, {5, 5})},
        // 1e9 - 3 and 493 are alike modulo the period 24.
        {"far start, odd pattern", {-kFar + 3, 100, kFar, 100}, {-493, 100, 500, 100}, line_pen(3, {7, 2, 3})},
        // 1e9 and 604 are alike modulo 6; the pattern goes on round the corner.
        {"polyline, round caps", {-kFar, 200, 100, 200, 100, 235}, {-604, 200, 100, 200, 100, 235},
         line_pen(3, {4, 2}, Qt::RoundCap)},
        {"polyline, one pixel", {-kFar, 60, 200, 60, 200, kFar}, {-600, 60, 200, 60, 200, 400}, line_pen(1, {2, 2})},
        {"solid, square caps", {20, 220, kFar, -kFar}, {20, 220, 520, -280}, line_pen(4, {}, Qt::SquareCap)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage far = painted([&](ItemCanvas& canvas) { canvas.create_line(c.far, c.pen, {}); });
        const QImage near = painted_whole([&](ItemCanvas& canvas) { canvas.create_line(c.near, c.pen, {}); });
        ASSERT_GT(inked_pixels(near), 100);
        EXPECT_LE(differing_pixels(far, near), inked_pixels(near) / 200);
    }
}

// Rectangles and polygons reaching 1e9: their fill cut to the view, their
// outline's dashes where the whole outline has them, also on the left side,
// which the outline passes last: the two rectangles' perimeters are alike
// modulo the dash period.
TEST(PaintDash, FarOutlinesDrawWhatTheyShowInTheView) {
    struct Case {
        const char* what;
        bool polygon;
        std::vector<double> far, near;
        double width;
        std::vector<double> dash;
        bool filled;
    };
    constexpr double kFar = 1e9;
    const Case cases[] = {
        {"dashed rectangle", false, {20, 20, kFar, kFar}, {20, 20, 1000, 1000}, 2, {4, 2}, false},
        {"filled rectangle", false, {30, 25, kFar, kFar}, {30, 25, 1000, 1000}, 3, {}, true},
        {"filled polygon", true, {20, 30, kFar, 30, 20, kFar}, {20, 30, 1000, 30, 20, 1000}, 3, {}, true},
        {"polygon round a corner", true, {-kFar, -kFar, 120, 120, kFar, -kFar}, {-600, -600, 120, 120, 840, -600},
         2, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemOptions o;
        o.outline = QColor("#202020");
        o.fill = c.filled ? QColor("#4080c0") : QColor();
        o.width = c.width;
        o.dash = c.dash;
        const auto make = [&](const std::vector<double>& coords) {
            return [&, coords](ItemCanvas& canvas) {
                if (c.polygon) canvas.create_polygon(coords, o, {});
                else canvas.create_rectangle(coords[0], coords[1], coords[2], coords[3], o, {});
            };
        };
        const QImage far = painted(make(c.far));
        const QImage near = painted_whole(make(c.near));
        ASSERT_GT(inked_pixels(near), 100);
        EXPECT_LE(differing_pixels(far, near), inked_pixels(near) / 200);
    }
}

// Qt's one-pixel pen draws a rectangle's first side a pixel later than a
// line; the far rectangle's sides are compared with lines drawn whole with
// the pen: the top from its corner on, the left side from where the outline's
// length (4e9 - 80, 2 modulo 6) puts the pattern's start.
TEST(PaintDash, AFarOnePixelOutlineKeepsItsDashes) {
    ItemOptions o;
    o.outline = QColor("#202020");
    o.width = 1;
    o.dash = {4, 2};  // the rubber band's
    const QImage far = painted([&](ItemCanvas& canvas) { canvas.create_rectangle(20, 20, 1e9, 1e9, o, {}); });
    constexpr int kReach = 1024;
    QImage whole(kReach + kSize, kReach + kSize, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::white);
    {
        QPainter painter(&whole);
        QPen pen(o.outline, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        pen.setDashPattern({4, 2});
        painter.setPen(pen);
        painter.drawLine(QLineF(20, 20, 1000, 20));
        painter.drawLine(QLineF(20, 994, 20, 20));
    }
    const QImage near = whole.copy(0, 0, kSize, kSize);
    ASSERT_GT(inked_pixels(near), 200);
    EXPECT_LE(differing_pixels(far, near), 1);  // the corner
}

// A long word wrapped into tens of thousands of lines draws the lines in the
// view as a text of only those lines does.
TEST(PaintDash, ATextOfManyLinesDrawsTheLinesInTheView) {
    ItemOptions o;
    o.fill = Qt::black;
    o.font = Font{"Open Sans", 10, false, false};
    o.anchor = Anchor::NW;
    o.wrap_width = 100;
    const QString word(1 << 20, QChar(u'm'));
    const QString head = word.left(2000);  // forty lines, more than the view holds
    const QImage whole = painted([&](ItemCanvas& canvas) {
        o.text = word;
        canvas.create_text(10, -50, o, {});
    });
    const QImage start = painted([&](ItemCanvas& canvas) {
        o.text = head;
        canvas.create_text(10, -50, o, {});
    });
    ASSERT_GT(layout_text(word, o.font, o.wrap_width).lines.size(), 10000u);
    ASSERT_GT(layout_text(head, o.font, o.wrap_width).height, kSize + 50.0);
    ASSERT_GT(inked_pixels(start), 1000);
    EXPECT_EQ(differing_pixels(whole, start), 0);
}

}  // namespace
}  // namespace zv::canvas
