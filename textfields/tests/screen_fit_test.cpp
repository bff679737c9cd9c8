// Dialogs placed beside the pointer stay on the screen's available area.

#include "textfields/meander_sum_popup.h"
#include "textfields/screen_fit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(FitIntoArea, MovesAWindowJustFarEnoughToLieOnTheArea) {
    // A 1920 × 1200 screen whose task bar takes the lowest 40 pixels.
    const QRect screen(0, 0, 1920, 1160);
    // The second screen of two side by side, its task bar at the top.
    const QRect right_screen(1920, 30, 1280, 994);
    struct Case {
        const char* what;
        QRect window, available, expected;
    };
    for (const Case& c : {
             Case{"inside stays", {500, 300, 400, 300}, screen, {500, 300, 400, 300}},
             Case{"touching the right edge stays", {1520, 300, 400, 300}, screen, {1520, 300, 400, 300}},
             Case{"past the right edge", {1700, 300, 400, 300}, screen, {1520, 300, 400, 300}},
             Case{"past the bottom edge", {500, 1000, 400, 300}, screen, {500, 860, 400, 300}},
             Case{"past both", {1800, 1100, 400, 300}, screen, {1520, 860, 400, 300}},
             Case{"negative x", {-52, 300, 1200, 620}, screen, {0, 300, 1200, 620}},
             Case{"above the top", {500, -80, 400, 300}, screen, {500, 0, 400, 300}},
             Case{"wider and taller than the area keeps its top left corner on it",
                  {300, 200, 2500, 1500}, screen, {0, 0, 2500, 1500}},
             Case{"left of the second screen's area", {1800, 100, 400, 300}, right_screen, {1920, 100, 400, 300}},
             Case{"under its task bar", {2000, 0, 400, 300}, right_screen, {2000, 30, 400, 300}},
             Case{"past its right edge", {3000, 500, 400, 300}, right_screen, {2800, 500, 400, 300}},
             Case{"no area moves nothing", {-52, 300, 400, 300}, QRect(), {-52, 300, 400, 300}},
         }) {
        EXPECT_EQ(fit_into_area(c.window, c.available), c.expected) << c.what;
    }
}

TEST(FitIntoArea, APopupOpenedByASumAtTheScreensRightEdgeShowsItsButtonsOnTheScreen) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Short texts, so that the popup is smaller than the test screen: a key's last word.
    const auto last_word = [](std::string_view key) {
        return QString::fromUtf8(key.substr(key.rfind('_') + 1).data(), qsizetype(key.size() - key.rfind('_') - 1));
    };
    MeanderSumPopup popup(nullptr, last_word, {}, QApplication::font().family(), 12);
    // The popup would open 180 pixels right of a pointer near the lower right corner.
    popup.show_by_pointer(available.bottomRight() - QPoint(30, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    EXPECT_TRUE(available.contains(popup.frameGeometry())) << "popup at " << popup.x() << ", " << popup.y();
    // Moved no further than needed: its right and lower edges touch the area's.
    EXPECT_EQ(popup.frameGeometry().right(), available.right());
    EXPECT_EQ(popup.frameGeometry().bottom(), available.bottom());
    for (const QPushButton* button : {popup.ok_button(), popup.cancel_button()}) {
        const QRect on_screen(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(available.contains(on_screen)) << button->text().toStdString();
    }
    // Growing while shown keeps it on the area too.
    popup.setFixedSize(popup.size() + QSize(0, 60));
    QApplication::processEvents();
    EXPECT_TRUE(available.contains(popup.frameGeometry()));
}

}  // namespace
}  // namespace zv
