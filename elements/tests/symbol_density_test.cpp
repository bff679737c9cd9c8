// The symbol pictures on a high-density screen: drawn from the master at the
// screen's density, not made at their logical width and enlarged.

#include "elements/symbol_dialog.h"
#include "elements/symbols.h"
#include "testing/dense_screen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace zv {
namespace {

const QColor LEFT("#cc0000"), RIGHT("#0033aa");

// Every catalogue key with a master whose halves meet in a sharp edge.
SymbolImages split_masters(int width = 256, int height = 256) {
    QImage master(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) master.setPixelColor(x, y, x < width / 2 ? LEFT : RIGHT);
    SymbolImages images;
    for (const SymbolEntry& entry : symbol_catalogue()) {
        images.connector_symbol_master[entry.key.toStdString()] = master;
        images.connector_symbol_images[entry.key.toStdString()];
    }
    return images;
}

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(SymbolForScreen, AtTwiceTheDensityItHasTheCachesLogicalSize) {
    SymbolImages images = split_masters(256, 128);
    const QImage sharp = _symbol_image_for_screen(images, "push_material_05", 55, 2.0);
    // The bucket of 55 is 52: 52 × 26 logical, 104 × 52 device pixels.
    EXPECT_EQ(sharp.size(), QSize(104, 52));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(52, 26));
    EXPECT_LT(distance(sharp.pixelColor(51, 10), LEFT), 40);
    EXPECT_LT(distance(sharp.pixelColor(52, 10), RIGHT), 40);
    // At a ratio of 1 it is the cached picture itself.
    const QImage plain = _symbol_image_for_screen(images, "push_material_05", 55, 1.0);
    const QImage* cached = _get_scaled_symbol_image(images, "push_material_05", 55);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(plain, *cached);
    EXPECT_EQ(plain.devicePixelRatio(), 1.0);
    // No master, no picture.
    EXPECT_TRUE(_symbol_image_for_screen(images, "no_such_key", 55, 2.0).isNull());
}

// The cache made for a 2× screen: twice the pixels, the same logical size,
// made once per bucket.
TEST(SymbolForScreen, ACacheForTwiceTheDensityKeepsTheBucketsLogicalSize) {
    SymbolImages images = split_masters(256, 128);
    images.device_pixel_ratio = 2.0;
    const QImage* dense = _get_scaled_symbol_image(images, "rhomb_material_03", 55);
    ASSERT_NE(dense, nullptr);
    EXPECT_EQ(dense->size(), QSize(104, 52));
    EXPECT_EQ(dense->deviceIndependentSize(), QSizeF(52, 26));
    EXPECT_EQ(_get_scaled_symbol_image(images, "rhomb_material_03", 54), dense);
    EXPECT_LT(distance(dense->pixelColor(51, 10), LEFT), 40);
    EXPECT_LT(distance(dense->pixelColor(52, 10), RIGHT), 40);
    // A 1× picture asked of it is made apart and leaves the cache alone.
    const QImage plain = _symbol_image_for_screen(images, "rhomb_material_03", 55, 1.0);
    EXPECT_EQ(plain.size(), QSize(52, 26));
    EXPECT_EQ(plain.devicePixelRatio(), 1.0);
    EXPECT_EQ(_get_scaled_symbol_image(images, "rhomb_material_03", 55), dense);
}

// On a screen of QT_SCALE_FACTOR=2, in a child process.
TEST(SymbolForScreen, TheDialogShowsSharpPreviewsOnADoubleDensityScreen) {
    if (!zv::testing::on_double_density_screen("SymbolForScreen.TheDialogShowsSharpPreviewsOnADoubleDensityScreen")) return;
    ASSERT_EQ(qGuiApp->devicePixelRatio(), 2.0);
    SymbolImages images = split_masters();
    QWidget parent;
    SymbolDialog dialog(&parent, "", QPoint(100, 100), {"unklar_gelb", "rhomb_information_00"}, images);
    dialog.show();
    ASSERT_EQ(dialog.buttons().size(), 2u);
    for (const QToolButton* button : dialog.buttons()) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->iconSize(), QSize(64, 64));
        const QPixmap shown = button->icon().pixmap(QSize(64, 64), 2.0);
        EXPECT_EQ(shown.size(), QSize(128, 128));
        // An enlarged 64-pixel preview would blur the halves' edge over several pixels.
        const QImage pixels = shown.toImage();
        EXPECT_LT(distance(pixels.pixelColor(63, 64), LEFT), 40);
        EXPECT_LT(distance(pixels.pixelColor(64, 64), RIGHT), 40);
    }
}

}  // namespace
}  // namespace zv
