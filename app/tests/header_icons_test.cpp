// Header icons and flags over the size a resource picture may have.

#include "app/header_icons.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace zv {
namespace {

// One opaque colour throughout, so cropping and scaling leave the colour unchanged and just the
// size matters.
QImage solid(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(QColor("#336699"));
    return image;
}

TEST(HeaderIconSize, OverTheLimitIsRefusedWithItsSizeAndCountsAsMissing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    // The sizes enclose the limit: 1025 × 1025 is refused, 1024 × 1024 is still accepted, and 48 ×
    // 1025 shows that one side over it is enough.
    ASSERT_TRUE(solid(1025, 1025).save(folder.filePath("Icon_Menu_small.png")));
    ASSERT_TRUE(solid(1024, 1024).save(folder.filePath("Icon_Save_small.png")));
    ASSERT_TRUE(solid(48, 1025).save(folder.filePath("Icon_Flag_German_48x48.png")));
    ASSERT_TRUE(solid(48, 48).save(folder.filePath("Icon_Flag_British_48x48.png")));
    std::ostringstream console;
    const HeaderIcons icons = _load_header_icons(dir.path(), console);

    const std::string lines = console.str();
    // The whole line is compared, with path, measured size and line break, so a change to the
    // German wording must be made here too.
    EXPECT_NE(lines.find("⚠️ Header-Icon nicht geladen: " + folder.filePath("Icon_Menu_small.png").toStdString() +
                         " (1025 × 1025 Pixel, größer als 1024 × 1024)\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("⚠️ Header-Icon nicht geladen: " +
                         folder.filePath("Icon_Flag_German_48x48.png").toStdString() +
                         " (48 × 1025 Pixel, größer als 1024 × 1024)\n"),
              std::string::npos)
        << lines;
    // Accepted pictures leave no line on the console.
    EXPECT_EQ(lines.find("Icon_Save_small.png"), std::string::npos);
    EXPECT_EQ(lines.find("Icon_Flag_British_48x48.png"), std::string::npos);

    EXPECT_TRUE(icons.menu.isNull());
    // An icon at the limit keeps its full size; it is not scaled down.
    EXPECT_EQ(icons.save.size(), QSize(1024, 1024));
    // A refused flag is a missing one: transparent, at the selector's size.
    const QImage& german = icons.flags.at("de");
    // Fatal because the pixel read below needs these dimensions.
    ASSERT_EQ(german.size(), QSize(24, 16));
    EXPECT_EQ(german.pixelColor(12, 8).alpha(), 0);
    EXPECT_EQ(icons.flags.at("en").pixelColor(12, 8), QColor("#336699"));
}

}  // namespace
}  // namespace zv
