// Texts and small shapes are painted from cached images on raster painters.
// These tests hold those images to what drawing the items directly gives: a
// QPicture records the direct drawing (it is no raster device), and playing
// it onto an image gives the reference pixels.

#include "canvas/item_canvas.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QStaticText>

#include <gtest/gtest.h>

#include <functional>

namespace zv::canvas {
namespace {

constexpr QSize kSize(120, 70);

ItemOptions text(const QString& s, Font font) {
    ItemOptions o;
    o.text = s;
    o.font = std::move(font);
    o.anchor = Anchor::NW;
    o.fill = QColor("#202080");
    return o;
}

ItemOptions shape(QColor fill, QColor outline, double width) {
    ItemOptions o;
    o.fill = fill;
    o.outline = outline;
    o.width = width;
    return o;
}

// Both sides of each comparison start from this same tinted, opaque ground, so a difference can
// come only from how the items were drawn.
QImage blank() {
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor("#f0f0e0"));
    return image;
}

// The whole-pixel shift by (3, -2) makes canvas coordinates differ from device pixels, so a cached
// image placed without regard to the painter's translation would land in the wrong spot.
QImage painted(const ItemCanvas& canvas) {
    QImage image = blank();
    QPainter painter(&image);
    painter.translate(3, -2);
    canvas.paint(painter, QRectF(-10, -10, 200, 200));
    return image;
}

// Records without the shift and applies it at playback, so the result lines up pixel for pixel
// with painted().
QImage painted_directly(const ItemCanvas& canvas) {
    QPicture picture;
    {
        // The recorder lives in its own scope because the picture has to be finished before play()
        // can replay it.
        QPainter recorder(&picture);
        canvas.paint(recorder, QRectF(-10, -10, 200, 200));
    }
    QImage image = blank();
    QPainter painter(&image);
    painter.translate(3, -2);
    picture.play(&painter);
    return image;
}

// The largest difference of any channel of any pixel.
int max_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Alpha counts as a channel too, so the result runs from 0 for equal images to 255.
            // Taking the worst pixel rather than a sum keeps one badly wrong pixel from hiding
            // among many good ones.
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

TEST(PaintSpritesTest, CachedDrawingsMatchDirectDrawing) {
    struct Case {
        const char* what;
        std::function<void(ItemCanvas&)> create;
    };
    // The cases cover whole and fractional positions, a line break with an umlaut and descenders,
    // fills with and without an outline, and an open arc, since each can shift or clip a cached
    // image in its own way. The second text starts at (10.3, 9.6), so its glyphs do not sit on the
    // pixel grid.
    const Case cases[] = {
        {"text on whole pixels", [](ItemCanvas& c) { c.create_text(10, 10, text("Cycle time 42 s", {"Open Sans", 10, false, false}), {}); }},
        {"text within a pixel", [](ItemCanvas& c) { c.create_text(10.3, 9.6, text("Cycle time 42 s", {"Open Sans", 10, false, false}), {}); }},
        {"bold italic lines", [](ItemCanvas& c) { c.create_text(8, 12, text("Wolf\nÄrger fjy", {"Open Sans", 12, true, true}), {}); }},
        {"filled oval", [](ItemCanvas& c) { c.create_oval(20.5, 20, 45, 41.5, shape(Qt::red, Qt::black, 2), {}); }},
        {"outlined oval", [](ItemCanvas& c) { c.create_oval(20, 20, 60, 40, shape(QColor(), Qt::blue, 3), {}); }},
        {"diamond", [](ItemCanvas& c) { c.create_polygon({30, 30, 34, 26, 38, 30, 34, 34}, shape(Qt::darkGray, Qt::darkGray, 1), {}); }},
        {"arrow", [](ItemCanvas& c) { c.create_polygon({60, 30.5, 48, 24.5, 48, 36.5}, shape(Qt::black, Qt::black, 1), {}); }},
        {"arc", [](ItemCanvas& c) {
             ItemOptions o = shape(QColor(), Qt::darkGreen, 2);
             o.start = 30;
             o.extent = 200;
             c.create_arc(20, 15, 70, 55, o, {});
         }},
    };
    for (const Case& c : cases) {
        ItemCanvas canvas;
        c.create(canvas);
        const QImage direct = painted_directly(canvas);
        // Without this check a canvas that draws nothing would pass, because two blank images
        // differ by 0.
        ASSERT_NE(direct, blank()) << c.what;
        // Blending through a transparent image rounds once more.
        EXPECT_LE(max_difference(painted(canvas), direct), 2) << c.what;
    }
}

// Both sides of the comparisons are painted through painted(), so they must be equal to the last
// bit, with no tolerance for blending. What is tested is that an edited item looks just like one
// created in its final state.
TEST(PaintSpritesTest, CachedDrawingsFollowTheirItems) {
    const Font font{"Open Sans", 10, false, false};
    // Draws the text on a canvas of its own that has no earlier paint, move or delete behind it.
    const auto alone = [&](double x, double y, const ItemOptions& o) {
        ItemCanvas canvas;
        canvas.create_text(x, y, o, {});
        return painted(canvas);
    };
    ItemOptions red = text("Uptime 95 %", font);
    red.fill = Qt::red;
    ItemCanvas canvas;
    const ItemId item = canvas.create_text(10, 10, text("Uptime 95 %", font), {});
    const ItemId twin = canvas.create_text(10, 40, text("Uptime 95 %", font), {});  // draws the same elsewhere
    // The result is dropped: this paint only gives both texts the chance to be cached before the
    // twin goes. Deleting the twin must then leave the remaining text intact.
    painted(canvas);
    canvas.delete_item(twin);
    EXPECT_EQ(painted(canvas), alone(10, 10, text("Uptime 95 %", font)));
    canvas.move(item, 7, 3);
    EXPECT_EQ(painted(canvas), alone(17, 13, text("Uptime 95 %", font)));
    // The first move was by whole pixels, from (10, 10) to (17, 13). This one ends at (17.5,
    // 13.25), where the glyphs cover the pixels differently, so an image kept from the whole
    // position would no longer match.
    canvas.move(item, 0.5, 0.25);
    EXPECT_EQ(painted(canvas), alone(17.5, 13.25, text("Uptime 95 %", font)));
    canvas.itemconfigure(item, [](ItemOptions& o) { o.fill = Qt::red; });
    EXPECT_EQ(painted(canvas), alone(17.5, 13.25, red));
    // Shows that the colour makes a visible difference, without which the check before it would
    // prove nothing.
    EXPECT_NE(alone(17.5, 13.25, red), alone(17.5, 13.25, text("Uptime 95 %", font)));
}

TEST(PaintSpritesTest, ScaledPaintersDrawDirectly) {
    // A zoomed painter must not magnify cached pixels: the text is drawn at
    // twice its size, as Qt draws it.
    ItemCanvas canvas;
    canvas.create_text(5, 5, text("Staff 2 x 8 h", {"Open Sans", 9, false, false}), {});
    QImage drawn = blank(), expected = blank();
    {
        QPainter painter(&drawn);
        painter.scale(2, 2);
        canvas.paint(painter, QRectF(0, 0, 100, 100));
        QPainter reference(&expected);
        reference.scale(2, 2);
        QFont font("Open Sans");
        font.setPixelSize(12);  // 9 pt at 96 dpi
        // Canvas fonts have kerning off, so the reference needs it off as well or its letters
        // would drift apart from the canvas text.
        font.setKerning(false);
        reference.setFont(font);
        reference.setPen(QColor("#202080"));
        // A static text is placed by its top left corner, which matches the NW anchor; drawText()
        // at a point would take (5, 5) as the baseline.
        reference.drawStaticText(QPointF(5, 5), QStaticText("Staff 2 x 8 h"));
    }
    ASSERT_NE(expected, blank());
    EXPECT_LE(max_difference(drawn, expected), 2);
}

}  // namespace
}  // namespace zv::canvas
