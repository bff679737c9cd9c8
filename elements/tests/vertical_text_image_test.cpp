#include "elements/vertical_text_image.h"

#include <gtest/gtest.h>

#include <QColor>

namespace zv {
namespace {

// Any alpha above zero counts, so the faint edges of smoothed glyphs are ink too.
bool column_inked(const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
}

// Lines run upwards after the turn, so each line is a band of inked columns.
int ink_bands(const QImage& image) {
    int bands = 0;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool inked = column_inked(image, x);
        if (inked && !inside) ++bands;
        // Remembers the previous column, so a band counts only where ink begins: clear, ink, ink,
        // clear, ink makes two.
        inside = inked;
    }
    return bands;
}

int inked_rows(const QImage& image) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) {
                ++rows;
                // One inked pixel is enough; going on would count the row again.
                break;
            }
    return rows;
}

// Covers `from` up to but not including `to`, and sums alpha, so heavy glyphs weigh more than
// dots.
long ink_in_rows(const QImage& image, int from, int to) {
    long sum = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
    return sum;
}

const QColor black("#000000");

TEST(VerticalTextImage, TextWithoutWordsHasNoInk) {
    for (const QString& text : {QString("   "), QString(), QString("\t \n ")}) {
        const QImage image = _create_vertical_textimage(text, 15, black, 60, 240);
        // Even without lines there is an image: the width is 0 + 4 and the height 0 + 4 + 2 * 3 =
        // 10, which the turn makes 10x4.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(ink_bands(image), 0) << text.toStdString();
    }
}

TEST(VerticalTextImage, OneShortLineReadsBottomToTop) {
    const QImage image = _create_vertical_textimage("WW.........", 15, black, 60, 240);
    EXPECT_GT(image.height(), image.width());
    EXPECT_EQ(ink_bands(image), 1);
    // The heavy start of the line lies at the bottom.
    const int middle = image.height() / 2;
    EXPECT_GT(ink_in_rows(image, middle, image.height()), 2 * ink_in_rows(image, 0, middle));
    // The ink has the colour asked for.
    const QImage red = _create_vertical_textimage("WWWW", 15, QColor("#ff0000"), 60, 240);
    bool found_red = false;
    for (int y = 0; y < red.height() && !found_red; ++y)
        for (int x = 0; x < red.width(); ++x) {
            const QColor c = QColor::fromRgba(red.pixel(x, y));
            // Only opaque pixels are compared, because premultiplied storage rounds the colour of
            // partly covered ones.
            if (c.alpha() == 255) {
                EXPECT_EQ(c.rgb(), QColor("#ff0000").rgb());
                found_red = true;
                break;
            }
        }
    // Without this the test would pass when no opaque pixel was ever compared.
    EXPECT_TRUE(found_red);
}

TEST(VerticalTextImage, LongNameWrapsIntoSeveralLines) {
    const QImage one = _create_vertical_textimage("Swimlane", 15, black, 200, 240);
    const QImage wrapped =
        _create_vertical_textimage("Swimlane Fachbereich ABC Swimlane Fachbereich ABC", 15, black, 200, 240);
    EXPECT_GE(ink_bands(wrapped), 2);
    EXPECT_GT(wrapped.width(), one.width());
    // Along the lines the image keeps to the limit plus its margin.
    EXPECT_LE(wrapped.height(), 240 + 4);
    // Words join on one line while they fit.
    EXPECT_EQ(ink_bands(_create_vertical_textimage("ab cd ef", 15, black, 200, 240)), 1);
}

TEST(VerticalTextImage, HeightBeforeTheTurnIsClippedToTheLimit) {
    const QImage image = _create_vertical_textimage("eins zwei drei vier", 15, black, 30, 40);
    // The limit applies to the height before the turn, which is the width afterwards. The 40 pixel
    // line limit forces enough lines to exceed 30.
    EXPECT_EQ(image.width(), 30);
    const QImage roomy = _create_vertical_textimage("eins zwei drei vier", 15, black, 1000, 40);
    EXPECT_GT(roomy.width(), 30);
}

TEST(VerticalTextImage, WordWiderThanTheLimitStandsAlone) {
    const QImage image = _create_vertical_textimage("ii WWWWWWWWWWWW ii", 15, black, 200, 40);
    // The long word fits neither with the "ii" before it nor with the one after, so each of the
    // three gets its own line.
    EXPECT_EQ(ink_bands(image), 3);
    // More inked rows than the limit of 40 show that the word is neither cut nor broken.
    EXPECT_GT(inked_rows(image), 40);
}

// The layout a vector export writes is the image's: its lines in reading
// order, one band each, and the image's size before the turn.
TEST(VerticalTextImage, LayoutHoldsTheImagesLinesAndSize) {
    const QString text = "ii WWWWWWWWWWWW ii";
    const VerticalTextLayout layout = _layout_vertical_text(text, 15, 200, 40);
    const QImage image = _create_vertical_textimage(text, 15, black, 200, 40);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0].text, "ii");
    EXPECT_EQ(layout.lines[1].text, "WWWWWWWWWWWW");
    EXPECT_EQ(layout.lines[2].text, "ii");
    EXPECT_EQ(ink_bands(image), 3);
    EXPECT_EQ(layout.unturned_size, image.size().transposed());
    // Lines stack downwards before the turn.
    EXPECT_LT(layout.lines[0].pen.y(), layout.lines[1].pen.y());
    EXPECT_TRUE(_layout_vertical_text("  ", 15, 200, 40).lines.empty());
}

}  // namespace
}  // namespace zv
