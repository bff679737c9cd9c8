#include "elements/lanczos.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace zv {
namespace {

// A one-row opaque grey image of the given levels.
QImage grey_row(const std::vector<int>& levels) {
    QImage image(int(levels.size()), 1, QImage::Format_RGBA8888);
    for (int x = 0; x < int(levels.size()); ++x) image.setPixelColor(x, 0, QColor(levels[x], levels[x], levels[x]));
    return image;
}

std::vector<int> red_levels(const QImage& row) {
    std::vector<int> levels;
    for (int x = 0; x < row.width(); ++x) levels.push_back(row.pixelColor(x, 0).red());
    return levels;
}

TEST(LanczosResize, ConstantImageStaysConstantAtTheExactSize) {
    struct Case {
        QSize from, to;
    };
    const Case cases[] = {{{256, 256}, {64, 64}}, {{10, 10}, {37, 37}}, {{7, 5}, {3, 9}}, {{5, 9}, {13, 2}},
                          {{1, 1}, {4, 4}},       {{300, 1}, {1, 1}}};
    const QColor colour(10, 200, 30, 77);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " -> " << c.to.width() << "x"
                                        << c.to.height());
        QImage source(c.from, QImage::Format_RGBA8888);
        source.fill(colour);
        const QImage result = lanczos_resize(source, c.to.width(), c.to.height());
        ASSERT_EQ(result.size(), c.to);
        EXPECT_EQ(result.format(), QImage::Format_RGBA8888);
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x) ASSERT_EQ(result.pixelColor(x, y), colour) << x << "," << y;
        }
    }
}

TEST(LanczosResize, TransparentSurroundDoesNotTintTheEdges) {
    // Opaque red amid fully transparent pixels: filtering straight alpha would
    // mix the invisible colour in, darkening the edge over transparent black
    // and paling it over transparent white.
    for (const QColor surround : {QColor(0, 0, 0, 0), QColor(255, 255, 255, 0)}) {
        QImage source(40, 40, QImage::Format_RGBA8888);
        source.fill(surround);
        for (int y = 10; y < 30; ++y) {
            for (int x = 10; x < 30; ++x) source.setPixelColor(x, y, QColor(255, 0, 0));
        }
        for (const int size : {10, 17, 64}) {
            SCOPED_TRACE(testing::Message() << surround.name().toStdString() << " " << size);
            const QImage result = lanczos_resize(source, size, size);
            int partly_transparent = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const QColor pixel = result.pixelColor(x, y);
                    if (pixel.alpha() == 0) continue;
                    if (pixel.alpha() < 255) ++partly_transparent;
                    ASSERT_EQ(pixel.rgb(), QColor(255, 0, 0).rgb()) << x << "," << y << " alpha " << pixel.alpha();
                }
            }
            EXPECT_GT(partly_transparent, 0);  // the edge really was blended
        }
    }
}

TEST(LanczosResize, OneRowMatchesTheLanczos3WeightsByHand) {
    // Halving: the kernel is stretched to 2 source pixels per lobe. Output 0
    // sits at source 1.0 and reads pixels 0…5 at distances (i + 0.5 - 1) / 2,
    // weights L3 normalised: .47352 .47352 .143742 -.070688 -.036065 .015971
    // -> 28.94; output 1 (centre 3.0) and 2 (centre 5.0) likewise.
    EXPECT_EQ(red_levels(lanczos_resize(grey_row({10, 50, 90, 130, 200, 250}), 3, 1)),
              (std::vector<int>{29, 111, 224}));
    // Doubling: output 0 sits at source 0.25, weights 1.13065 -.168786 .038136
    // give -43 (clamped to 0); output 1 at 0.75: .814732 .247321 -.062054 -> 63.07;
    // output 2 at 1.25: .262988 .866342 -.129329 -> 220.92.
    EXPECT_EQ(red_levels(lanczos_resize(grey_row({0, 255, 0}), 6, 1)), (std::vector<int>{0, 63, 221, 221, 63, 0}));
    // The same size: every tap lands on a zero of the kernel but the centre one.
    EXPECT_EQ(red_levels(lanczos_resize(grey_row({3, 250, 17, 128, 0}), 5, 1)),
              (std::vector<int>{3, 250, 17, 128, 0}));
}

TEST(LanczosResize, NoImageForNoSourceOrNoSize) {
    QImage source(8, 8, QImage::Format_RGBA8888);
    source.fill(Qt::blue);
    EXPECT_TRUE(lanczos_resize(QImage(), 4, 4).isNull());
    EXPECT_TRUE(lanczos_resize(source, 0, 4).isNull());
    EXPECT_TRUE(lanczos_resize(source, 4, -1).isNull());
    EXPECT_TRUE(lanczos_resize(source, 100000, 100000).isNull());  // would need tens of GiB
    // Other formats are read as they show.
    QImage indexed = source.convertToFormat(QImage::Format_Indexed8);
    EXPECT_EQ(lanczos_resize(indexed, 2, 2).pixelColor(1, 1), QColor(Qt::blue));
}

}  // namespace
}  // namespace zv
