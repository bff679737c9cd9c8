// Dashed straight lines are painted as their solid dashes; the pixels must be
// those a dashed pen gives.

#include "canvas/item_canvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zv::canvas
