// Looks at the drawn figures of the operating instructions for what their
// captions promise: the docking figure shows a docked end in green and the
// selected end in red, the main window shows docked flows with nothing
// selected.

#include <QColor>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QDir figures_dir() { return QDir(qEnvironmentVariable("ZV_FIGURES_DIR", ZV_DEFAULT_FIGURES_DIR)); }

int pixels_of(const QImage& image, const QColor& color) {
    const QRgb wanted = color.rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) count += (line[x] | 0xff000000) == wanted;
    }
    return count;
}

QImage figure(const QString& language, const QString& file) {
    return QImage(figures_dir().filePath(language + "/" + file)).convertToFormat(QImage::Format_RGB32);
}

// Docked dots and ports are green #00aa00, the selected end red #FF0000; a
// dot at twice the screen's pixels covers well over a hundred pixels.
TEST(ManualFigures, DockingShowsTheDockedEndGreenAndTheSelectedEndRed) {
    for (const QString language : {"de", "en", "es"}) {
        const QImage docking = figure(language, "docking.png");
        ASSERT_FALSE(docking.isNull()) << language.toStdString();
        EXPECT_GT(pixels_of(docking, QColor("#00aa00")), 100) << language.toStdString();
        EXPECT_GT(pixels_of(docking, QColor("#FF0000")), 100) << language.toStdString();
    }
}

TEST(ManualFigures, TheMainWindowShowsDockedFlowsWithNothingSelected) {
    for (const QString language : {"de", "en", "es"}) {
        const QImage window = figure(language, "main-window.png");
        ASSERT_FALSE(window.isNull()) << language.toStdString();
        // Three flows docked at both ends: six green dots and their ports.
        EXPECT_GT(pixels_of(window, QColor("#00aa00")), 6 * 100) << language.toStdString();
        EXPECT_EQ(pixels_of(window, QColor("#FF0000")), 0) << language.toStdString();
    }
}

}  // namespace
