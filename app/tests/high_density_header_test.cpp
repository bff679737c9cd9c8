// The header's pictures on a high-density screen: the flags prepared at the
// screen's density from the 48-pixel files, the icons taken from their
// double-size files, rather than made at their 1× size and enlarged.

#include "app/flag_selector.h"
#include "app/header_bar.h"
#include "app/header_icons.h"
#include "testing/dense_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <sstream>

namespace zv {
namespace {

const QColor TOP("#cc0000"), BOTTOM("#0033aa");

// A flag file as the resource folder holds it: 48 × 48, the 3 : 2 flag in
// the middle, here with a sharp edge between two stripes.
QImage two_stripe_flag() {
    QImage image(48, 48, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    for (int y = 8; y < 40; ++y)
        for (int x = 0; x < 48; ++x) image.setPixelColor(x, y, y < 24 ? TOP : BOTTOM);
    return image;
}

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(HighDensityFlags, PreparedAtTwiceTheDensityKeepTheirLogicalSize) {
    const QImage flag = _prepare_flag_image(two_stripe_flag(), 2.0);
    EXPECT_EQ(flag.size(), QSize(48, 32));
    EXPECT_EQ(flag.devicePixelRatio(), 2.0);
    EXPECT_EQ(flag.deviceIndependentSize(), QSizeF(24, 16));
    // The stripes' edge stays one device pixel sharp.
    EXPECT_LT(distance(flag.pixelColor(20, 15), TOP), 24);
    EXPECT_LT(distance(flag.pixelColor(20, 16), BOTTOM), 24);
    // A flag that cannot be read keeps the selector's logical size too.
    const QImage blank = _prepare_flag_image(QImage(), 2.0);
    EXPECT_EQ(blank.deviceIndependentSize(), QSizeF(24, 16));
    EXPECT_EQ(blank.pixelColor(10, 10).alpha(), 0);
}

// On a screen of QT_SCALE_FACTOR=2, in a child process.
TEST(HighDensityFlags, TheSelectorShowsSharpFlagsOnADoubleDensityScreen) {
    if (!zv::testing::on_double_density_screen("HighDensityFlags.TheSelectorShowsSharpFlagsOnADoubleDensityScreen")) return;
    ASSERT_EQ(qGuiApp->devicePixelRatio(), 2.0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* file : {"Icon_Flag_German_48x48.png", "Icon_Flag_British_48x48.png", "Icon_Flag_Spain_48x48.png"})
        ASSERT_TRUE(two_stripe_flag().save(QDir(dir.path()).filePath(file)));
    std::ostringstream console;
    const HeaderIcons icons = _load_header_icons(dir.path(), console);

    QWidget window;
    FlagSelector* selector = _create_flag_selector(&window, "en", {}, icons.flags);
    window.show();
    const QLabel* flag = selector->findChild<QLabel*>("flag_selector_flag");
    ASSERT_NE(flag, nullptr);
    const QPixmap shown = flag->pixmap();
    EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    EXPECT_EQ(shown.size(), QSize(48, 32));
    // The label lays the flag out at its logical size.
    EXPECT_EQ(flag->sizeHint().height(), 16 + flag->contentsMargins().top() + flag->contentsMargins().bottom());
}

QImage solid(int side, const QColor& colour) {
    QImage image(side, side, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

TEST(HighDensityIcons, ADoubleSizeFileServesADoubleDensityScreen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    ASSERT_TRUE(solid(24, Qt::red).save(folder.filePath("Icon_Menu_small.png")));
    ASSERT_TRUE(solid(48, Qt::blue).save(folder.filePath("Icon_Menu_small@2x.png")));
    ASSERT_TRUE(solid(24, Qt::red).save(folder.filePath("Icon_Save_small.png")));
    ASSERT_TRUE(solid(40, Qt::blue).save(folder.filePath("Icon_Save_small@2x.png")));  // not twice the size
    ASSERT_TRUE(solid(24, Qt::red).save(folder.filePath("Icon_Plus_small.png")));     // no double-size file
    std::ostringstream console;

    const HeaderIcons dense = _load_header_icons(dir.path(), console, 2.0);
    EXPECT_EQ(dense.menu.size(), QSize(48, 48));
    EXPECT_EQ(dense.menu.devicePixelRatio(), 2.0);
    EXPECT_EQ(dense.menu.pixelColor(5, 5), QColor(Qt::blue));
    for (const QImage* plain : {&dense.save, &dense.zoom_in}) {
        EXPECT_EQ(plain->size(), QSize(24, 24));
        EXPECT_EQ(plain->devicePixelRatio(), 1.0);
    }
    const HeaderIcons normal = _load_header_icons(dir.path(), console, 1.0);
    EXPECT_EQ(normal.menu.size(), QSize(24, 24));
    EXPECT_EQ(normal.menu.pixelColor(5, 5), QColor(Qt::red));

    // The header shows either at the same logical size.
    HeaderLook look;
    look.translate = [](std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); };
    for (const HeaderIcons* icons : {&dense, &normal}) {
        HeaderBar bar(look, *icons, HeaderCallbacks{});
        const auto* menu = bar.findChild<QToolButton*>("header_menu");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->iconSize(), QSize(24, 24));
    }
}

}  // namespace
}  // namespace zv
