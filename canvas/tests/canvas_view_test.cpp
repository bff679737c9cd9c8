/*
 * Runs a real CanvasView window over an ItemCanvas and checks how scrolling, repainting and input
 * handling fit together. The fixture shows the view and waits until it is exposed, because the
 * tests compare against the true viewport size and read pixels back from the screen. Scroll calls
 * change the offset between window and canvas coordinates, and item changes reach the window
 * through pending dirty areas that are painted once events are processed. Those areas are also
 * tested alone through DirtyRects, which needs no window.
 */
#include "canvas/canvas_view.h"
#include "canvas/display_dirty.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::canvas {
namespace {

class CanvasViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(420, 320);
        // The region is larger than the window on both axes, so either one can scroll; fractions
        // refer to it, so 0.25 across is 500.
        view.set_scroll_region(QRectF(0, 0, 2000, 1000));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The viewport can be smaller than the 420 by 320 window, so expectations use the measured
        // size.
        width = view.viewport()->width();
        height = view.viewport()->height();
        ASSERT_GT(width, 100);
    }

    // What the view has really painted so far; grab() would paint it afresh.
    QImage on_screen() {
        // Paint requests wait in the event queue, so they have to run before the capture or the
        // old picture would be read.
        QCoreApplication::processEvents();
        return view.screen()->grabWindow(view.winId(), 0, 0, width, height).toImage();
    }

    // Declared before the view, which is built on it; members are destroyed in reverse order, so
    // the view goes first.
    ItemCanvas canvas;
    CanvasView view{canvas};
    int width = 0;
    int height = 0;
};

TEST_F(CanvasViewTest, CanvasCoordinatesAddTheScrollOffset) {
    EXPECT_EQ(view.canvasx(10), 10);
    view.xview_moveto(0.25);
    view.yview_moveto(0.5);
    EXPECT_EQ(view.canvasx(10), 510);
    EXPECT_EQ(view.canvasy(7), 507);
    EXPECT_EQ(view.visible_area(), QRectF(500, 500, width, height));
}

TEST_F(CanvasViewTest, ViewFractionsDescribeTheVisiblePartAndStayInTheRegion) {
    view.xview_moveto(0.25);
    EXPECT_DOUBLE_EQ(view.xview().first, 0.25);
    EXPECT_DOUBLE_EQ(view.xview().second, 0.25 + width / 2000.0);
    view.xview_moveto(1.0);
    EXPECT_DOUBLE_EQ(view.xview().second, 1.0);
    // Asking for 1.0 stops where the right edge of the window reaches 2000, so the first fraction
    // falls short of 1.
    EXPECT_DOUBLE_EQ(view.xview().first, 1.0 - width / 2000.0);
    view.yview_moveto(-3);
    EXPECT_DOUBLE_EQ(view.yview().first, 0.0);
}

TEST_F(CanvasViewTest, ScrollingByUnitsMovesATenthOfTheWindow) {
    view.xview_scroll_units(3);
    EXPECT_EQ(view.canvasx(0), static_cast<int>(3 * 0.1 * width));
    view.yview_scroll_units(2);
    view.yview_scroll_units(-1);
    // Each call drops the fraction on its own. With a height of 305, two units give 61, and going
    // back 30.5 leaves 30.5, which becomes 30.
    EXPECT_EQ(view.canvasy(0), static_cast<int>(static_cast<int>(2 * 0.1 * height) - 0.1 * height));
}

TEST_F(CanvasViewTest, ScanDragAtGainOneFollowsThePointerAndStopsAtTheRegion) {
    view.xview_moveto(0.5);
    view.yview_moveto(0.5);
    view.scan_mark(100, 100);
    const double under_pointer_x = view.canvasx(100), under_pointer_y = view.canvasy(100);
    // The pointer goes 40 left and 30 down, so the offset grows by 40 across and shrinks by 30
    // down, keeping the same canvas point under it.
    view.scan_dragto(60, 130);
    EXPECT_EQ(view.canvasx(60), under_pointer_x);
    EXPECT_EQ(view.canvasy(130), under_pointer_y);
    view.scan_dragto(100 + 5000, 100 + 5000);
    EXPECT_EQ(view.canvasx(0), 0);
    EXPECT_EQ(view.canvasy(0), 0);
}

TEST_F(CanvasViewTest, PaintsTheVisibleItemsOnWhiteAndRepaintsChanges) {
    ItemOptions red;
    red.fill = Qt::red;
    const ItemId box = canvas.create_rectangle(520, 520, 560, 560, red, {});
    // An offset of (500, 500) puts the box at 20 to 60 in the window, around the probed pixel (40,
    // 40).
    view.xview_moveto(0.25);
    view.yview_moveto(0.5);
    view.repaint_now();
    QImage shot = on_screen();
    EXPECT_EQ(shot.pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::white));

    canvas.move(box, 100, 0);
    // No explicit repaint here: the move itself must have requested both the old and the new
    // place.
    shot = on_screen();
    EXPECT_EQ(shot.pixelColor(40, 40), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(140, 40), QColor(Qt::red));
}

TEST_F(CanvasViewTest, RepaintsWhatChangesAlsoAfterTheViewScrolled) {
    ItemOptions red;
    red.fill = Qt::red;
    ItemOptions blue;
    blue.fill = Qt::blue;
    view.xview_moveto(0.25);
    view.yview_moveto(0.5);
    const ItemId box = canvas.create_rectangle(520, 520, 560, 560, red, {});
    EXPECT_EQ(on_screen().pixelColor(40, 40), QColor(Qt::red));

    // No events run between this move and the scroll, so its dirty area is still pending when the
    // offset goes from 500 to 650. The box at 620 to 660 then shows at -30 to 10, and the blue one
    // at 50 to 90.
    canvas.move(box, 100, 0);
    view.scan_mark(0, 0);
    view.scan_dragto(-150, 0);  // the pixels move, and so does what waits to be repainted
    canvas.create_rectangle(700, 520, 740, 560, blue, {});
    const QImage shot = on_screen();
    EXPECT_EQ(shot.pixelColor(70, 40), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(5, 40), QColor(Qt::red));  // the moved box, scrolled to the left edge
}

TEST(DirtyRectsTest, ChangesThatMeetGrowOneRectangle) {
    detail::DirtyRects dirty;
    EXPECT_EQ(dirty.add({0, 0, 10, 10}), QRect(0, 0, 10, 10));
    EXPECT_EQ(dirty.add({2, 2, 4, 4}), std::nullopt);         // already pending
    // The first rectangle ends at pixel column 9 and this one starts at 10, so being adjacent is
    // enough to merge.
    EXPECT_EQ(dirty.add({10, 0, 10, 10}), QRect(0, 0, 20, 10)); // meets it
    EXPECT_EQ(dirty.add({100, 100, 5, 5}), QRect(100, 100, 5, 5));
    // Growing the first one until it meets the second takes both in.
    EXPECT_EQ(dirty.add({15, 8, 90, 94}), QRect(0, 0, 105, 105));
    dirty.clear();
    EXPECT_EQ(dirty.add({2, 2, 4, 4}), QRect(2, 2, 4, 4));
    // Past a few separate areas, one rectangle holds them all.
    for (int i = 1; i <= 3; ++i) dirty.add({i * 100, 0, 5, 5});
    // Four areas are pending by now, and the fifth collapses them all into their common bounds.
    EXPECT_EQ(dirty.add({0, 200, 5, 5}), QRect(0, 0, 305, 205));
}

TEST_F(CanvasViewTest, ForwardsEventsInWindowCoordinatesAndKeepsTheFocus) {
    QPoint pressed;
    std::vector<int> keys;
    CanvasInput input;
    input.press = [&](QMouseEvent& e) { pressed = e.position().toPoint(); };
    input.key_press = [&](QKeyEvent& e) { keys.push_back(e.key()); };
    view.set_input(input);
    // The view is scrolled by 1000, so a press reported in canvas coordinates would not come out
    // as (30, 40).
    view.xview_moveto(0.5);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(pressed, QPoint(30, 40));
    EXPECT_TRUE(view.hasFocus());
    // Qt normally uses Tab to move the focus on, so the view has to pass it to the input handler
    // instead.
    QTest::keyClick(&view, Qt::Key_Tab);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_TRUE(view.hasFocus());
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Space}));
}

TEST_F(CanvasViewTest, OnlyTheUsersScrollBarActionReportsAHorizontalScroll) {
    int scrolled = 0;
    CanvasInput input;
    input.xscrolled = [&] { ++scrolled; };
    view.set_input(input);
    view.xview_moveto(0.5);
    view.scan_mark(0, 0);
    view.scan_dragto(10, 0);
    EXPECT_EQ(scrolled, 0);
    const double before = view.canvasx(0);
    // This takes the path of a user's click in the scroll bar trough, and a page is one viewport
    // width.
    view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(scrolled, 1);
    EXPECT_EQ(view.canvasx(0), before + width);
}

}  // namespace
}  // namespace zv::canvas
