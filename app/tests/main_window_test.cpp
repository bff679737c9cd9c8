// Drives the real main window with pointer, wheel and key events.

#include "app/element_palette.h"
#include "app/settings_dialog.h"
#include "app/table_window.h"
#include "elements/element_text_edits.h"
#include "textfields/field_dialog_model.h"
#include "textfields/auto_growing_text_field.h"
#include "textfields/box_text_editor.h"
#include "textfields/label_dialog.h"
#include "textfields/textfields_dialog.h"
#include "textfields/meander_sum_popup.h"
#include "app/value_stream_tool.h"
#include "app/tests/window_fixture.h"
#include "elements/boxes.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/round_elements.h"
#include "interaction/palette_insert.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>

namespace zv {
namespace {

using namespace window_test;


// What a piece of code prints on the console.
class ConsoleCapture {
public:
    // text_ is declared before old_, so its buffer already exists when old_ is initialised.
    // rdbuf(new) installs that buffer in std::cout and hands back the previous one, which old_
    // keeps for the destructor.
    ConsoleCapture() : old_(std::cout.rdbuf(text_.rdbuf())) {}
    // The body runs before the members are destroyed, so std::cout has its former buffer back by
    // the time text_ and its buffer go away. Two captures alive at once would have to end in
    // reverse order.
    ~ConsoleCapture() { std::cout.rdbuf(old_); }
    std::string text() const { return text_.str(); }

private:
    // Must stay above old_: members are initialised in declaration order, and the initialiser of
    // old_ already uses this stream's buffer.
    std::ostringstream text_;
    // Borrowed, not owned: the buffer std::cout wrote to before the capture began.
    std::streambuf* old_;
};

// ---- Start-up ---------------------------------------------------------------

TEST_F(MainWindowTest, FirstStartUsesTheDefaults) {
    ValueStreamTool& tool = start();
    EXPECT_EQ(tool.size(), QSize(1600, 1000));
    EXPECT_EQ(tool.current_language(), "de");
    EXPECT_EQ(tool.settings().UI_FONT_SIZE, 10);
    EXPECT_EQ(tool.settings().ELEMENT_COLOR_MODE, "color");
    EXPECT_EQ(tool.settings().CONNECTOR_CIRCLE_SIZE, 100);
    EXPECT_DOUBLE_EQ(tool.world().zoom_level, 1.0);
    // At zoom 1 the scroll region equals the logical world, 4400 by 3100. Other tests multiply the
    // same figures by the zoom level.
    EXPECT_EQ(tool.view().scroll_region(), QRectF(0, 0, 4400, 3100));
    EXPECT_EQ(tool.zoom_label()->text(), "100%");
    EXPECT_EQ(tool.palette().width(), 260);
    EXPECT_TRUE(QDir(appdata_.path() + "/QELT-Zuvudever-Tool").exists());
    // Starting creates the folder but leaves the file unwritten. A change of the font size is one
    // event that writes it, as the font size test shows.
    EXPECT_FALSE(QFile::exists(appdata_.path() + "/QELT-Zuvudever-Tool/QELT-Benutzerdaten.json"));
    // "[*]" is where the title shows "*" for unsaved changes; a new diagram has none.
    EXPECT_EQ(tool.windowTitle(), tool._translate("language_app_name") + " (Version 2.43)[*]");
    EXPECT_FALSE(tool.isWindowModified());
    EXPECT_NE(tool._translate("language_app_name"), "language_app_name");  // the table was read
}

// The table lists fill colours by element type. The grey #555555 border belongs to an idle button;
// an armed one is drawn with #FF0000, so this also checks that nothing is armed after the start.
TEST_F(MainWindowTest, PaletteButtonsTakeTheirTableColours) {
    start();
    const std::pair<const char*, const char*> expected[] = {
        {"heading", "#c4c4c4"},        {"production", "#d8f5d0"},     {"logistics", "#cfe8ff"},
        {"control", "#fff7c7"},        {"administration", "#ffe285"}, {"problem", "#ffd6e8"},
        {"note", "#ffffff"},           {"info", "#e6e6e6"},           {"rhomb_material", "#cfe8ff"},
        {"rhomb_information", "#fff7c7"}, {"pull_info_connector", "#fff7c7"}, {"box_connector", "#f0f0f0"},
        {"node", "#f0f0f0"},           {"priority", "#ef6d6d"},       {"meandersum", "#f0f0f0"},
    };
    for (const auto& [type, color] : expected) {
        // The assertion ends the test on a missing button, before the next two lines would
        // dereference a null pointer.
        ASSERT_TRUE(button(type)) << type;
        EXPECT_EQ(button(type)->face_color(), QColor(color)) << type;
        EXPECT_EQ(button(type)->border_color(), QColor("#555555")) << type;
    }
}

// Stored values are judged one by one, so a refused entry does not spoil its neighbours: "es" and
// "white" are taken over, while the font size 14 and the circle size "120" leave the defaults 10
// and 100 standing.
TEST_F(MainWindowTest, StartsInTheStoredLanguageAndIgnoresValuesOutsideTheirSets) {
    // The file has to be in place before start(), because the window takes its language, sizes and
    // colours from it while starting.
    write_user_data(R"({"bevorzugte_sprache": "es", "schriftgroesse_programmfenster": 14,
                        "elementfarbe_modus": "white", "verbinder_kreisgroesse": "120"})");
    ValueStreamTool& tool = start();
    EXPECT_EQ(tool.current_language(), "es");
    EXPECT_EQ(tool.settings().UI_FONT_SIZE, 10);
    EXPECT_EQ(tool.settings().ELEMENT_COLOR_MODE, "white");
    EXPECT_EQ(tool.settings().CONNECTOR_CIRCLE_SIZE, 100);
    // Spanish alone makes the palette 300 wide instead of 260, since the font size has stayed at
    // 10.
    EXPECT_EQ(tool.palette().width(), 300);
    EXPECT_TRUE(tool.windowTitle().startsWith(tool._translate("language_app_name")));
    EXPECT_EQ(button("production")->text(), tool._translate("language_button_production"));
}

// ---- Closing ----------------------------------------------------------------

TEST_F(MainWindowTest, ClosingAsksAndOnlyYesWithASaveOrNoEnds) {
    // Closing with Yes depends on the save that follows. The loop runs Cancel and then Yes with a
    // cancelled file dialog, and both leave the window open; the last part gives a path, so the
    // file is written and the window goes.
    ValueStreamTool& tool = start();
    std::optional<QString> save_path;  // the save-as dialog: cancelled first
    // The lambda captures save_path by reference, so the assignment further down changes the
    // dialog's answer without installing a new hook. An empty optional stands for a cancelled
    // dialog.
    tool.document_dialogs().choose_save_path = [&](const QString&, const QString&) { return save_path; };
    for (CloseAnswer answer : {CloseAnswer::Cancel, CloseAnswer::Yes}) {
        // The answer is captured by value because the hook stays installed after this pass of the
        // loop, when the loop variable no longer exists.
        tool.set_close_prompt_for_tests([answer] { return answer; });
        tool.close();
        EXPECT_TRUE(tool.isVisible());  // cancel, or yes without a successful save
    }
    save_path = appdata_.filePath("closing.qelt");
    tool.set_close_prompt_for_tests([] { return CloseAnswer::Yes; });
    tool.close();
    EXPECT_TRUE(QFile::exists(*save_path));
    EXPECT_FALSE(tool.isVisible());
}

// The real dialog is shown here, and ask_save_before_close() does not return until it is answered.
// The key press therefore has to come from a timer that was started before the call and fires
// while the dialog is up.
TEST_F(MainWindowTest, EscapeInTheClosePromptKeepsTheProgramRunning) {
    ValueStreamTool& tool = start();
    bool answered = false;
    CloseAnswer answer = CloseAnswer::No;
    // Press Escape in the dialog once it is up; give up (and fail) after a while.
    QTimer timer;
    // Counts timer ticks. Ticks 1 to 40 send Escape; from tick 41, roughly 820 ms after the timer
    // started, the dialog is closed with done(0), so a dialog that ignores the key cannot hang the
    // test run.
    int attempts = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++attempts;
        // topLevelWidgets() also lists hidden windows and windows of other classes, hence the cast
        // and the visibility check before anything is sent.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<ClosePromptDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            if (attempts > 40) {
                dialog->done(0);
                continue;
            }
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent() delivers at once and takes no ownership, so an event on the stack is
            // fine here; postEvent() would need one from the heap.
            QApplication::sendEvent(dialog, &escape);
            answered = true;
        }
    });
    timer.start(20);
    // An empty function means no scripted answer, so the real ClosePromptDialog appears for the
    // timer to find.
    tool.set_close_prompt_for_tests({});
    answer = tool.ask_save_before_close();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, CloseAnswer::Cancel);
}

// The window's middle is at x = 100 + 800 = 900 and y = 50 + 500 = 550. Half of the odd dialog
// size counts as 150 and 60, which gives x = 900 - 150 = 750 and y = 550 - 60 - 50 = 440.
TEST(ClosePrompt, SitsCentredAndFiftyPixelsAboveTheMiddle) {
    EXPECT_EQ(ClosePromptDialog::placement(QRect(100, 50, 1600, 1000), QSize(301, 121)), QPoint(750, 440));
}

// ---- Zoom, world and panning ------------------------------------------------

TEST_F(MainWindowTest, ControlWheelStepsTheZoomAndTheGridFollows) {
    ValueStreamTool& tool = start();
    // One wheel notch is an angle of 120 and changes the zoom by ten percentage points, so three
    // notches down lead from 100 to 70 percent.
    for (int i = 0; i < 3; ++i) send_wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(tool.zoom_label()->text(), "70%");
    const auto lines = tool.canvas().find_withtag("grid");
    ASSERT_GE(lines.size(), 2u);
    // The second grid line lies one grid step from the origin: 20 logical units times 0.7 are 14
    // on the canvas.
    EXPECT_DOUBLE_EQ(tool.canvas().coords(lines[1])[0], 14.0);
    EXPECT_DOUBLE_EQ(tool.view().scroll_region().width(), 4400 * tool.world().zoom_level);
    // From 70 percent four notches reach 30, and the other six must have no effect. On the way up
    // twelve notches lead from 30 to 150, and the remaining eight must stop there as well.
    for (int i = 0; i < 10; ++i) send_wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(tool.zoom_label()->text(), "30%");
    for (int i = 0; i < 20; ++i) send_wheel(120, Qt::ControlModifier);
    EXPECT_EQ(tool.zoom_label()->text(), "150%");
    // A wheel event without vertical movement has no direction and must not count as a step either
    // way.
    send_wheel(0, Qt::ControlModifier);
    EXPECT_EQ(tool.zoom_label()->text(), "150%");
}

// Adding and subtracting 0.1 repeatedly in floating point drifts away from the round value. The
// comparisons use EXPECT_EQ on doubles on purpose: a drifting zoom level would place grid lines
// slightly beside the elements, which snap to multiples of 20.
TEST_F(MainWindowTest, ZoomingOutAndBackKeepsTheGridOnTheElementGrid) {
    ValueStreamTool& tool = start();
    for (int i = 0; i < 5; ++i) send_wheel(120, Qt::ControlModifier);
    EXPECT_EQ(tool.world().zoom_level, 1.5);
    for (int i = 0; i < 5; ++i) send_wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(tool.world().zoom_level, 1.0);  // exactly, not 0.9999999999999997
    const auto lines = tool.canvas().find_withtag("grid");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(tool.canvas().coords(lines[1])[0], 20.0);
}

TEST_F(MainWindowTest, ASidewaysWheelScrollsHorizontallyWithoutShift) {
    ValueStreamTool& tool = start();
    const auto x0 = tool.view().xview().first;
    const auto y0 = tool.view().yview().first;
    // A negative horizontal angle scrolls to the right and must leave the vertical position
    // exactly as it was.
    send_wheel_angle(QPoint(-120, 0));  // tilted right, or a touchpad swipe to the right
    EXPECT_GT(tool.view().xview().first, x0);
    EXPECT_EQ(tool.view().yview().first, y0);
    // The larger axis decides: 120 sideways against 10 vertically counts as a purely horizontal
    // turn, so the 10 must not move the view up or down. One notch back also restores the starting
    // position exactly.
    send_wheel_angle(QPoint(120, 10));  // mostly sideways: back to the left
    EXPECT_EQ(tool.view().xview().first, x0);
    EXPECT_EQ(tool.view().yview().first, y0);
    send_wheel_angle(QPoint(0, -120));  // the plain wheel still scrolls down
    EXPECT_GT(tool.view().yview().first, y0);
}

// The desktop keys: the arrows scroll while nothing is selected, Control+A
// selects, Escape lets go (or cancels a live gesture first), Control+0 and
// Control+= zoom like the buttons.
TEST_F(ValueStreamTest, TheKeysScrollSelectLetGoAndZoomBackToOneHundred) {
    ValueStreamTool& tool = start();
    tool.activateWindow();
    // Key sequences such as select all are handled as shortcuts, and those need an active window;
    // without this wait the later steps could fail for reasons outside the program.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    insert("production", {160, 60});
    QWidget* canvas = &tool.view();
    canvas->setFocus();
    // A reference to the live container, so the later checks see every change to the selection
    // without fetching it again.
    const auto& selected = tool.session().selection.selected_items.items;
    const double x = box(1).dict_box_log_x;

    const auto x0 = tool.view().xview().first;
    const auto y0 = tool.view().yview().first;
    // Every arrow is followed by its opposite, and the view must return to the same fraction. The
    // box's x is compared afterwards, since arrows without a selection move the view and not the
    // elements.
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_GT(tool.view().xview().first, x0);
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_EQ(tool.view().xview().first, x0);
    QTest::keyClick(canvas, Qt::Key_Down);
    EXPECT_GT(tool.view().yview().first, y0);
    QTest::keyClick(canvas, Qt::Key_Up);
    EXPECT_EQ(tool.view().yview().first, y0);
    EXPECT_EQ(box(1).dict_box_log_x, x);

    QTest::keySequence(canvas, QKeySequence::SelectAll);
    ASSERT_EQ(selected.size(), 1u);
    // Escape with no gesture running clears the selection and gives the outline its normal grey
    // #969696 back.
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(tool.canvas().item(box(1).dict_box_shape_id)->options.outline, QColor("#969696"));

    // While a rubber band is dragged the arrows move nothing; Escape ends the band.
    QTest::keySequence(canvas, QKeySequence::SelectAll);
    // The press lands on an empty spot away from the box, so it starts a rubber band; the move of
    // 60 units makes it a real drag.
    canvas_press({900, 700});
    canvas_move({960, 760});
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(box(1).dict_box_log_x, x);
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(tool.session().selection.selection_rect_id.has_value());
    // The button is released after Escape has already ended the band, so the release must find
    // nothing left to finish and must not move the box.
    canvas_release({960, 760});
    EXPECT_EQ(box(1).dict_box_log_x, x);

    // In the search field Control+A is the field's own.
    auto* search = tool.findChild<QLineEdit*>("header_search");
    ASSERT_NE(search, nullptr);
    search->setFocus();
    QTest::keyClicks(search, "Box");
    QTest::keySequence(search, QKeySequence::SelectAll);
    EXPECT_EQ(search->selectedText(), "Box");
    // The canvas selection was empty before the key sequence and still is, which shows that select
    // all stayed in the text field and did not also reach the canvas.
    EXPECT_TRUE(selected.empty());

    // Two presses of Control+= and the platform's own zoom-in sequence are three steps, 100 to 130
    // percent. Qt does not activate a shortcut that is claimed twice in the same scope, so a
    // second owner of one of these keys would show up as a lower figure.
    QTest::keyClick(canvas, Qt::Key_Equal, Qt::ControlModifier);
    QTest::keySequence(canvas, QKeySequence::ZoomIn);
    QTest::keyClick(canvas, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(tool.zoom_label()->text(), "130%");
    QTest::keyClick(canvas, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(tool.world().zoom_level, 1.0);
    EXPECT_EQ(tool.zoom_label()->text(), "100%");
    EXPECT_DOUBLE_EQ(tool.canvas().coords(box(1).dict_box_shape_id)[0], x);
    // The focus was last put into the search field, so the view has it here because the zoom keys
    // moved it there.
    EXPECT_TRUE(tool.view().hasFocus());  // as after a zoom button
}

// New through the main menu: the canvas and the counters start again; the
// zoom and the world of the diagram stay.
TEST_F(MainWindowTest, NewFromTheMenuClearsTheCanvasAndKeepsTheZoom) {
    ValueStreamTool& tool = start();
    _create_box(tool.element_context(), "production", 100, 200);
    send_wheel(-120, Qt::ControlModifier);
    ASSERT_EQ(tool.zoom_label()->text(), "90%");
    // Answers the question about unsaved changes with No, so the command goes on without saving
    // and without opening a dialog.
    tool.document_dialogs().ask_save_before_new = [] { return CloseAnswer::No; };
    tool.main_menu().findChild<QAction*>(menu_action_name(MenuCommand::close_new))->trigger();
    EXPECT_TRUE(tool.registries().boxes.empty());
    EXPECT_TRUE(tool.canvas().find_withtag("box").empty());
    EXPECT_EQ(tool.zoom_label()->text(), "90%");
    // From 90 back to 100 percent. The second grid line at exactly 20 shows that the emptied
    // canvas has a grid again and that it still follows the zoom kept from before.
    tool._zoom(0.1);
    const auto lines = tool.canvas().find_withtag("grid");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(tool.canvas().coords(lines[1])[0], 20.0);
    EXPECT_EQ(tool.document().current_filename, tool._translate("language_default_filename_qelt"));
    const std::string tag = _create_box(tool.element_context(), "production", 100, 200).element_tag;
    EXPECT_EQ(tag, "box_1");  // the counters start again
}

TEST_F(MainWindowTest, BoxesFollowTheZoom) {
    ValueStreamTool& tool = start();
    _create_box(tool.element_context(), "production", 100, 200);
    // Three steps give a zoom of 0.7, so the corner drawn for (100, 200) moves to (70, 140). The
    // tolerance covers the rounding of the multiplication.
    for (int i = 0; i < 3; ++i) tool._zoom(-0.1);
    const BoxRecord& box = tool.registries().boxes.begin()->second;
    const auto rect = tool.canvas().coords(box.dict_box_shape_id);
    EXPECT_NEAR(rect[0], 70, 1e-9);
    EXPECT_NEAR(rect[1], 140, 1e-9);
    EXPECT_EQ(box.dict_box_log_x, 100);  // the record stays logical
}

// The world grows by 400 logical units per side. Growth at the bottom and right just enlarges the
// region; growth at the top and left also has to add 400 to the stored positions, because the
// origin stays in the top-left corner. The test runs at 90 percent to catch a mix-up of logical
// and canvas units.
TEST_F(MainWindowTest, GrowingTheWorldExtendsTheScrollRegionAndMovesElementsAtTopAndLeft) {
    ValueStreamTool& tool = start();
    tool._zoom(-0.1);
    const double z = tool.world().zoom_level;
    tool._expand_world_bottom();
    tool._expand_world_right();
    EXPECT_DOUBLE_EQ(tool.view().scroll_region().width(), (4400 + 400) * z);
    EXPECT_DOUBLE_EQ(tool.view().scroll_region().height(), (3100 + 400) * z);

    // _create_box takes canvas coordinates and stores logical ones. Multiplying by z places the
    // box at logical (100, 100), which the growth later turns into (500, 500).
    _create_box(tool.element_context(), "production", 100 * z, 100 * z);
    ConnectorRecord connector;  // kinds not drawn yet move by their records alone
    connector.dict_connector_id = 1;
    connector.dict_connector_log_y1 = 60;
    connector.dict_connector_log_y2 = 100;
    // The record goes straight into the registry and has no items on the canvas, so the growth
    // must cope with elements that have nothing drawn to move.
    tool.registries().connectors.insert_or_assign(1, connector);
    SwimlaneRecord lane;
    lane.dict_swimlane_id = 1;
    tool.registries().swimlanes.insert_or_assign(1, lane);
    tool._expand_world_top();
    tool._expand_world_left();
    const ConnectorRecord& moved = *tool.registries().connectors.find(1);
    // 60 + 400 and 100 + 400 for the two y values; x1 was never set, starts at 0 and becomes 400.
    EXPECT_EQ(moved.dict_connector_log_y1, 460);
    EXPECT_EQ(moved.dict_connector_log_y2, 500);
    EXPECT_EQ(moved.dict_connector_log_x1, 400);
    const BoxRecord& box = tool.registries().boxes.begin()->second;
    EXPECT_EQ(box.dict_box_log_y, 500);
    EXPECT_EQ(box.dict_box_log_x, 500);
    // The drawn box has to agree with its record: logical 500 times the zoom, not 500 itself.
    EXPECT_NEAR(tool.canvas().coords(box.dict_box_shape_id)[1], 500 * z, 1e-9);
    EXPECT_EQ(tool.registries().swimlanes.find(1)->dict_swimlane_log_y, 400);
    // 4400 plus 400 at the right and 400 at the left is 5200; 3100 plus 400 at the bottom and 400
    // at the top is 3900.
    EXPECT_DOUBLE_EQ(tool.world().canvas_width_log, 5200);
    EXPECT_DOUBLE_EQ(tool.world().canvas_height_log, 3900);
}

TEST_F(MainWindowTest, SpaceBarPanningMovesTheViewAndNothingElse) {
    ValueStreamTool& tool = start();
    QTest::keyPress(viewport(), Qt::Key_Space);
    // canvasx(0) and canvasy(0) tell which canvas point lies at the viewport's top-left corner, so
    // they measure how far the view has moved.
    const double x0 = tool.view().canvasx(0);
    const double y0 = tool.view().canvasy(0);
    canvas_press({400, 400});
    canvas_move({300, 340});
    // The content follows the pointer: dragging it 100 to the left and 60 up moves the visible
    // origin 100 to the right and 60 down.
    EXPECT_DOUBLE_EQ(tool.view().canvasx(0), x0 + 100);
    EXPECT_DOUBLE_EQ(tool.view().canvasy(0), y0 + 60);
    // Space is let go while the button is still down. Panning must end right there, and the
    // release that follows must not be taken for a click that selects or inserts.
    QTest::keyRelease(viewport(), Qt::Key_Space);
    EXPECT_FALSE(tool.session().pan.canvas_pan_active);
    canvas_release({300, 340});
    EXPECT_TRUE(tool.registries().boxes.empty());
    EXPECT_TRUE(tool.canvas().find_withtag("box").empty());
}

// ---- Palette and insertion --------------------------------------------------

TEST_F(MainWindowTest, AClickOnAButtonArmsItAndTheNextCanvasPressInserts) {
    ValueStreamTool& tool = start();
    PaletteButton* production = button("production");
    const QPoint on_button = production->mapToGlobal(QPoint(10, 10));
    send_mouse(production, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    // Press and release at the same screen point make a click rather than a drag. The helper wants
    // global coordinates, hence mapToGlobal above.
    palette_release_at_screen(production, on_button);
    EXPECT_EQ(production->border_color(), QColor("#FF0000"));
    // The preview belongs to dragging, so a mere click arms the type without creating one.
    EXPECT_TRUE(tool.palette_insert_state().element_preview_ids.empty());
    EXPECT_EQ(tool.palette_insert_state().armed_element_type, "production");

    canvas_press({105, 47});
    canvas_release({105, 47});
    ASSERT_EQ(tool.registries().boxes.size(), 1u);
    const BoxRecord& box = tool.registries().boxes.begin()->second;
    const double x0 = tool.view().canvasx(0);
    const double y0 = tool.view().canvasy(0);
    // The expected value repeats the rule for a press: snap to the grid, keep at least 20 from the
    // edge, snap again. With the view at the origin, 105 becomes 100 and 47 becomes 40.
    EXPECT_EQ(box.dict_box_log_x, snap_to_grid(std::max(20.0, snap_to_grid(105 + x0))));
    EXPECT_EQ(box.dict_box_log_y, snap_to_grid(std::max(20.0, snap_to_grid(47 + y0))));
    // One arming serves one insertion: the border turns grey again and the type is cleared, so a
    // second press on the canvas would insert nothing.
    EXPECT_EQ(production->border_color(), QColor("#555555"));
    EXPECT_TRUE(tool.palette_insert_state().armed_element_type.empty());
}

TEST_F(MainWindowTest, ThePreviewStartsAtTwentyPixels) {
    ValueStreamTool& tool = start();
    PaletteButton* node = button("node");
    const QPoint origin = node->mapToGlobal(QPoint(10, 10));
    send_mouse(node, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    // Far enough inside the canvas that the preview could show at once.
    const QPoint over_canvas = viewport()->mapToGlobal(QPoint(300, 300));
    // 19 right and 19 down is almost 27 along the diagonal and still no drag, so the threshold is
    // measured per axis. The next move has 20 on one axis alone and is enough.
    palette_move_to_screen(node, origin + QPoint(19, 19));
    EXPECT_FALSE(tool.palette_insert_state().is_dragging_element);
    palette_move_to_screen(node, origin + QPoint(20, 0));
    EXPECT_TRUE(tool.palette_insert_state().is_dragging_element);
    EXPECT_TRUE(tool.palette_insert_state().element_preview_ids.empty());  // still over the palette
    palette_move_to_screen(node, over_canvas);
    const auto& preview = tool.palette_insert_state().element_preview_ids;
    ASSERT_EQ(preview.size(), 1u);
    const auto* item = tool.canvas().item(preview[0]);
    EXPECT_EQ(item->options.outline, QColor("#FF0000"));
    EXPECT_EQ(item->options.dash, (std::vector<double>{4, 2}));
    // find_all() lists items from the lowest to the topmost, so the last one is what the user sees
    // above the rest.
    EXPECT_EQ(tool.canvas().find_all().back(), preview[0]);  // above everything
    // The release over the canvas inserts the node and must remove the preview item as well.
    palette_release_at_screen(node, over_canvas);
    EXPECT_EQ(tool.registries().nodes.size(), 1u);
    EXPECT_TRUE(tool.palette_insert_state().element_preview_ids.empty());
}

// A move of 40 pixels is past the threshold, so this really is a drag, but it ends where there is
// no canvas. Nothing is inserted and the button stays red, so the user can still place the element
// with a press on the canvas.
TEST_F(MainWindowTest, AReleaseOutsideTheCanvasKeepsTheTypeArmed) {
    ValueStreamTool& tool = start();
    PaletteButton* marker = button("bottleneck");
    const QPoint origin = marker->mapToGlobal(QPoint(10, 10));
    send_mouse(marker, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    palette_move_to_screen(marker, origin + QPoint(40, 40));
    palette_release_at_screen(marker, origin + QPoint(40, 40));
    EXPECT_TRUE(tool.registries().markers.empty());
    EXPECT_EQ(tool.palette_insert_state().armed_element_type, "bottleneck");
    EXPECT_EQ(marker->border_color(), QColor("#FF0000"));
}

TEST_F(MainWindowTest, AReleaseOnTheCanvasOuterEdgeCountsAsInside) {
    ValueStreamTool& tool = start();
    PaletteButton* node = button("node");
    send_mouse(node, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    // The point (width, height) lies one pixel beyond the last pixel in both directions. The hit
    // test includes this border, unlike QRect::contains on the viewport's rectangle, which would
    // refuse it.
    const QPoint edge = viewport()->mapToGlobal(QPoint(viewport()->width(), viewport()->height()));
    palette_move_to_screen(node, edge);
    palette_release_at_screen(node, edge);
    EXPECT_EQ(tool.registries().nodes.size(), 1u);
}

// ---- Element drag -----------------------------------------------------------

class DragTest : public MainWindowTest {
protected:
    // Inserts a production box with its corner at logical (200, 200), view at the origin.
    std::string insert_box() {
        // With the view at the origin and the zoom at 1, viewport pixels, canvas coordinates and
        // logical units are the same, so the drag tests can use plain numbers. start() has to come
        // first, since the window is used here.
        tool_->view().xview_moveto(0);
        tool_->view().yview_moveto(0);
        PaletteButton* production = button("production");
        send_mouse(production, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
        palette_release_at_screen(production, production->mapToGlobal(QPoint(10, 10)));
        // With the type armed by the click above, this press inserts the box; (200, 200) is
        // already on the grid, so snapping leaves it alone.
        canvas_press({200, 200});
        canvas_release({200, 200});
        return "box_" + std::to_string(tool_->registries().boxes.begin()->first);
    }
    // Gives the first box in the registry and needs at least one to exist, so insert_box() has to
    // run before it.
    const BoxRecord& box() { return tool_->registries().boxes.begin()->second; }
};

TEST_F(DragTest, DraggingSnapsToTheGridFromTheTotalMovement) {
    start();
    insert_box();
    struct Case {
        int dx;
        double expected_x;
    };
    // From x = 200, 29 leads to 229 and snaps to 220, 31 leads to 231 and snaps to 240, and -500
    // would give -300 and stops at the smallest allowed value, 20.
    for (const Case c : {Case{29, 220}, Case{31, 240}, Case{-500, 20}}) {
        // Grab the box inside its title field, then move.
        canvas_press({210, 230});
        // A stop halfway. Were the steps snapped and added up one by one, the result could differ
        // from the expected value, which comes from the whole distance since the press.
        canvas_move({210 + c.dx / 2, 230});
        canvas_move({210 + c.dx, 230});
        // Checked before and after the release, because the snapped position must be in force
        // during the drag and the release must not shift it again.
        EXPECT_EQ(box().dict_box_log_x, c.expected_x) << c.dx;
        canvas_release({210 + c.dx, 230});
        EXPECT_EQ(box().dict_box_log_x, c.expected_x) << c.dx;
        EXPECT_EQ(box().dict_box_log_y, 200);
        // Back to the start for the next case.
        const int back = 200 - int(box().dict_box_log_x);
        canvas_press({int(box().dict_box_log_x) + 10, 230});
        canvas_move({int(box().dict_box_log_x) + 10 + back, 230});
        canvas_release({int(box().dict_box_log_x) + 10 + back, 230});
        ASSERT_EQ(box().dict_box_log_x, 200);
    }
}

// The move to (229, 249) is 19 on both axes and changes nothing. The move to x = 250 is 40 from
// the press, and the box goes the full 40 to 240; the threshold of 20 is not subtracted.
TEST_F(DragTest, NineteenUnitsMoveNothingTwentyFollowTheFullDistance) {
    start();
    insert_box();
    canvas_press({210, 230});
    canvas_move({229, 249});
    EXPECT_EQ(box().dict_box_log_x, 200);
    EXPECT_EQ(box().dict_box_log_y, 200);
    canvas_move({250, 230});
    EXPECT_EQ(box().dict_box_log_x, 240);
    canvas_release({250, 230});
}

// At (250, 270) both distances are 40, and the tie goes to the vertical: y becomes 240 and x
// stays. At (290, 250) it is 80 against 20, so x becomes 280 and y returns to 200: the axis is
// chosen anew on every move, from the point of the press.
TEST_F(DragTest, ShiftLocksADiagonalTieToVertical) {
    start();
    insert_box();
    canvas_press({210, 230});
    canvas_move({250, 270}, Qt::ShiftModifier);
    EXPECT_EQ(box().dict_box_log_x, 200);
    EXPECT_EQ(box().dict_box_log_y, 240);
    canvas_move({290, 250}, Qt::ShiftModifier);
    EXPECT_EQ(box().dict_box_log_x, 280);
    EXPECT_EQ(box().dict_box_log_y, 200);
    canvas_release({290, 250});
}

// The pointer asks for negative coordinates on both axes, and each is held at 20 by itself.
TEST_F(DragTest, ABoxCannotGoBelowTwenty) {
    start();
    insert_box();
    canvas_press({210, 230});
    canvas_move({-300, -300});
    EXPECT_EQ(box().dict_box_log_x, 20);
    EXPECT_EQ(box().dict_box_log_y, 20);
    canvas_release({-300, -300});
}

// An armed type takes precedence over whatever lies under the pointer. The press on the box
// inserts the node, and the same gesture must then not go on to drag the box or carry the new node
// along to (400, 500).
TEST_F(DragTest, APressThatInsertsMovesNoEarlierElement) {
    start();
    insert_box();
    PaletteButton* node = button("node");
    send_mouse(node, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    palette_release_at_screen(node, node->mapToGlobal(QPoint(10, 10)));
    canvas_press({210, 230});  // on the box: inserts the node instead
    canvas_move({400, 500});
    canvas_release({400, 500});
    EXPECT_EQ(box().dict_box_log_x, 200);
    EXPECT_EQ(box().dict_box_log_y, 200);
    ASSERT_EQ(tool_->registries().nodes.size(), 1u);
    EXPECT_EQ(tool_->registries().nodes.begin()->second.dict_node_log_x, 200);
}

// ---- A small value stream, drawn with the pointer ----------------------------


TEST_F(ValueStreamTest, ACustomerThreeProcessesAndTheirFlowsDockWhereTheyWereClicked) {
    ValueStreamTool& tool = start();
    // All four elements are boxes and share one counter: the customer gets id 1 and the three
    // processes 2, 3 and 4, the ids used with port() and box() below.
    insert("customer_supplier", {40, 60});
    insert("production", {360, 60});
    insert("production", {660, 60});
    insert("production", {960, 60});
    ASSERT_EQ(tool.registries().boxes.size(), 4u);
    // The third argument is where the flow's end docks and the fourth where its start docks, as
    // the check for end box 2 shows further down.
    const int push = flow("push_material_connector", {260, 500}, port(2, 3), port(1, 1));
    const int pull = flow("pull_material_connector", {560, 500}, port(3, 3), port(2, 1));
    const int last = flow("push_material_connector", {860, 500}, port(4, 3), port(3, 1));
    const int info = flow("push_info_connector", {500, 640}, connector_port(pull, 0), port(1, 2));

    const auto& connectors = tool.registries().connectors;
    for (const int id : {push, pull, last, info}) {
        const ConnectorRecord& c = *connectors.find(id);
        EXPECT_TRUE(c.dict_connector_start_port_id) << id;
        EXPECT_TRUE(c.dict_connector_end_port_id) << id;
        EXPECT_FALSE(tool.canvas().item(c.dict_connector_symbol_id)->options.image.isNull()) << id;
    }
    EXPECT_EQ(connectors.find(push)->dict_connector_end_box_id, 2);
    // A flow can dock at another flow's port as well as at a box, so the reference holds the
    // element kind, its id and the port's index.
    EXPECT_EQ(connectors.find(info)->dict_connector_end_port_id, (PortRef{ElementKind::connector, pull, 0}));

    // Moving the middle process carries the pull flow, and the information
    // flow docked at the pull flow's port follows it.
    const QRectF field = *tool.canvas().bbox(box(3).dict_box_field_item_ids.front().second);
    const QPoint grip = field.center().toPoint();
    canvas_press(grip);
    // The first 30 units pass the drag threshold and the second move completes the distance, which
    // takes the box from y = 60 to 120.
    canvas_move(grip + QPoint(0, 30));
    canvas_move(grip + QPoint(0, 60));
    canvas_release(grip + QPoint(0, 60));
    EXPECT_EQ(box(3).dict_box_log_y, 120);
    // Read again after the drag. The information flow is not docked at the moved box itself, so
    // its end is right when the change has passed from the box to the pull flow and from there to
    // this one.
    const QPoint moved = connector_port(pull, 0);
    const ConnectorRecord& i = *connectors.find(info);
    EXPECT_EQ(QPoint(int(i.dict_connector_log_x2), int(i.dict_connector_log_y2)), moved);

    // Pictures are written when the variable names a folder. Without it the block is skipped, and
    // none of the checks depends on it.
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
        tool.grab().save(dir + "/value_stream.png");
}

// Stocks between the processes, a frame around two of them, two swimlanes and
// the lead-time line below with its sum, all inserted from the palette.
TEST_F(ValueStreamTest, StocksAFrameSwimlanesAndTheLeadTimeLine) {
    ValueStreamTool& tool = start();
    const Registries& r = tool.registries();
    insert("swimlane", {600, 20});
    ASSERT_EQ(r.swimlanes.size(), 1u);
    // The first lane's handle pulled far down stops at the largest height.
    canvas_press({50, 260});
    canvas_move({50, 400});
    canvas_move({50, 900});
    canvas_release({50, 900});
    EXPECT_EQ(r.swimlanes.begin()->second.dict_swimlane_log_height, 600);
    insert("swimlane", {600, 700});
    insert("production", {160, 60});
    insert("production", {560, 60});
    insert("rhomb_material", {460, 300});
    insert("rhomb_information", {860, 300});
    insert("rahmen", {140, 40});
    ASSERT_EQ(r.swimlanes.size(), 2u);
    ASSERT_EQ(r.rhombs.size(), 2u);
    ASSERT_EQ(r.frames.size(), 1u);
    // The frame is stretched around both processes by its bottom-right handle.
    const FrameRecord& frame = r.frames.begin()->second;
    // The handle sits on the frame's bottom-right corner, worked out from the record so that it
    // does not depend on the default size.
    const QPoint handle(int(frame.dict_frame_log_x + frame.dict_frame_log_width),
                        int(frame.dict_frame_log_y + frame.dict_frame_log_height));
    canvas_press(handle);
    canvas_move(handle + QPoint(200, 100));
    canvas_move({800, 620});
    canvas_release({800, 620});
    // The frame's corner is at (140, 40) and the handle is dropped at (800, 620), which leaves 660
    // by 580.
    EXPECT_EQ(frame.dict_frame_log_width, 660);
    EXPECT_EQ(frame.dict_frame_log_height, 580);

    // A material flow from the first process into the stock's left corner.
    const RhombRecord& stock = r.rhombs.begin()->second;
    const std::vector<double> corner = tool.canvas().coords(stock.dict_rhomb_ports[0]);
    const int flow_id = flow("push_material_connector", {400, 640}, QPoint(int(corner[2]), int(corner[3])), port(1, 1));
    EXPECT_EQ(r.connectors.find(flow_id)->dict_connector_end_port_id, (PortRef{ElementKind::rhomb, stock.dict_rhomb_id, 0}));

    insert("meander_up", {160, 760});
    insert("meander_down", {360, 760});
    insert("meander_up", {560, 760});
    insert("meandersum", {900, 720});
    ASSERT_EQ(r.meanders.size(), 3u);
    ASSERT_EQ(r.meander_sums.size(), 1u);
    // The sum adds up the upward meanders (picking them comes with its popup).
    ElementContext& ctx = tool.element_context();
    MeanderSumRecord& sum = tool.registries().meander_sums.begin()->second;
    int n = 0;
    // The second meander gets "2,5" and the other two "5". Upward ones go to the sum's top list
    // and the downward one to the bottom list, so the totals are 5 + 5 = 10 and 2.5.
    for (auto& [id, meander] : tool.registries().meanders) {
        meander.dict_meander_text = n++ == 1 ? "2,5" : "5";
        _update_meander_canvas_geometry(ctx, id);
        (meander.dict_meander_type == "meander_up" ? sum.dict_meander_sum_auto_top_meander_ids
                                                   : sum.dict_meander_sum_auto_bottom_meander_ids)
            .push_back(id);
    }
    // Both totals have to be recalculated before the refresh, since the middle field and the
    // percentage are worked out from the two together. The last call brings the texts onto the
    // canvas, where the checks read them.
    _recalculate_meander_sum_auto_value(ctx, sum.dict_meander_sum_id, MeanderSumTarget::auto_top);
    _recalculate_meander_sum_auto_value(ctx, sum.dict_meander_sum_id, MeanderSumTarget::auto_bottom);
    _refresh_meander_sum_display_fields(ctx, sum.dict_meander_sum_id);
    _update_meander_sum_fields(ctx, sum.dict_meander_sum_id);
    // Looks a field up by name and reads the text actually drawn. An unknown name gives an empty
    // string, so the comparison fails with a message instead of crashing.
    const auto field = [&](std::string_view name) {
        for (const MeanderSumField& f : sum.dict_meander_sum_field_items)
            if (f.name == name) return tool.canvas().item(f.text_id)->options.text;
        return QString();
    };
    EXPECT_EQ(field("left_top"), "10,0");
    EXPECT_EQ(field("left_bottom"), "2,5");
    // The total is 10 + 2.5 = 12.5 and the upper share 10 / 12.5 = 80 percent. The checks fix the
    // exact spelling too: a decimal point in the middle field, a comma in the others.
    EXPECT_EQ(field("mid"), "12.5");
    EXPECT_EQ(field("right_top"), "80,0%");

    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        tool.grab().save(dir + "/lead_time_line.png");
        // The scene as a document, to open it in the program by hand.
        tool.document_dialogs().choose_save_path = [dir](const QString&, const QString&) {
            return std::optional<QString>(dir + "/lead_time_line.qelt");
        };
        EXPECT_TRUE(tool._save_state());
        // And as the PNG a user exports, to look at.
        std::vector<QString> messages;
        tool.document_dialogs().choose_export_path = [dir](const QString&, const QString&, const QString&,
                                                           const QString&) {
            return std::optional<QString>(dir + "/lead_time_line_export.png");
        };
        // Collects the message text instead of opening a box that would wait for a click.
        tool.document_dialogs().show_message = [&](QMessageBox::Icon, const QString&, const QString& text) {
            messages.push_back(text);
        };
        tool._export_to_png();
        // The export reports its end later through show_message, so the loop keeps events running
        // and looks every 20 ms, for at most 3000 rounds or about a minute. Exactly one message is
        // expected, and the assertion also protects the access to messages[0].
        for (int i = 0; i < 3000 && messages.empty(); ++i) QTest::qWait(20);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(QFile::exists(dir + "/lead_time_line_export.png")) << messages[0].toStdString();
    }
    send_wheel(-120, Qt::ShiftModifier);
    send_wheel(-120, Qt::ShiftModifier);
    // The zoom is still 1 here, so the labels' margin of 20 logical units is 20 canvas units right
    // of the scrolled view's left edge.
    for (const auto& [id, lane] : r.swimlanes)
        EXPECT_DOUBLE_EQ(tool.canvas().coords(lane.dict_swimlane_rect_id)[0], tool.view().canvasx(0) + 20);
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
        tool.grab().save(dir + "/lead_time_line_scrolled.png");
    // Zoomed out, the stroke keeps 20 units above the higher foot.
    for (int i = 0; i < 4; ++i) tool._zoom(-ZOOM_STEP);
    const MeanderRecord& first = r.meanders.begin()->second;
    const std::vector<double> stroke = tool.canvas().coords(first.dict_meander_horizontal_line_id);
    // Four steps down from 1 give a zoom of 0.6. The 20 units are logical and have to shrink with
    // everything else, hence the subtraction inside the brackets.
    EXPECT_NEAR(stroke[1], (first.dict_meander_log_y1 - 20) * 0.6, 1e-9);
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
        tool.grab().save(dir + "/lead_time_line_60.png");
}

// A swimlane's label keeps 20 units right of the visible left edge however
// the view moves sideways.
TEST_F(MainWindowTest, ASwimlaneLabelKeepsToTheVisibleLeftEdge) {
    ValueStreamTool& tool = start();
    QTest::mouseClick(button("swimlane"), Qt::LeftButton);
    canvas_press({700, 300});
    canvas_release({700, 300});
    ASSERT_EQ(tool.registries().swimlanes.size(), 1u);
    const SwimlaneRecord& lane = tool.registries().swimlanes.begin()->second;
    const auto label_left = [&] { return tool.canvas().coords(lane.dict_swimlane_rect_id)[0]; };
    // Compares the label's left edge and the middle of the handle with the visible left edge, at
    // margins of 20 and 50 logical units scaled by the zoom. The text passed in tells which way of
    // moving the view failed.
    const auto expect_pinned = [&](const char* how) {
        const double z = tool.world().zoom_level;
        EXPECT_DOUBLE_EQ(label_left(), tool.view().canvasx(0) + 20 * z) << how;
        const std::vector<double> handle = tool.canvas().coords(lane.dict_swimlane_handle_id);
        EXPECT_DOUBLE_EQ((handle[0] + handle[2]) / 2, tool.view().canvasx(0) + 50 * z) << how;
    };
    expect_pinned("inserted");

    send_wheel(-120, Qt::ShiftModifier);
    // If the view had not moved at all, the checks that follow would pass without testing
    // anything.
    ASSERT_GT(tool.view().canvasx(0), 0);
    expect_pinned("Shift wheel");
    send_wheel_angle(QPoint(-120, 0));
    expect_pinned("sideways wheel");
    tool.view().horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    expect_pinned("scroll bar");
    // Panning moves the view without wheel or scroll bar. As in the panning test, Space is
    // released before the mouse button.
    QTest::keyPress(viewport(), Qt::Key_Space);
    canvas_press({400, 400});
    canvas_move({250, 400});
    QTest::keyRelease(viewport(), Qt::Key_Space);
    canvas_release({250, 400});
    expect_pinned("panning");
    tool._zoom(ZOOM_STEP);
    expect_pinned("zoom");
    tool._expand_world_left();
    expect_pinned("growth at the left");
    // Growth at the left adds 400 to the x of boxes and connectors, but a lane is tied to the
    // view's edge, so its stored x must stay at 20.
    EXPECT_EQ(lane.dict_swimlane_log_x, 20);
}

// The band selects, a press on a selected box drags the group, the align
// button lines the selection up, and a marker dropped by a box corner stays
// fixed to it when the box moves.
TEST_F(ValueStreamTest, SelectDragAlignAndFixAMarker) {
    ValueStreamTool& tool = start();
    const Registries& r = tool.registries();
    insert("production", {160, 60});
    insert("production", {560, 160});
    insert("rhomb_material", {860, 400});
    // Draws a rubber band. The stop 30 units on passes the drag threshold before the pointer goes
    // to the far corner.
    const auto band = [&](QPoint from, QPoint to) {
        canvas_press(from);
        canvas_move(from + QPoint(30, 30));
        canvas_move(to);
        canvas_release(to);
    };
    band({100, 20}, {1000, 800});
    EXPECT_EQ(tool.session().selection.selected_items.items.size(), 3u);
    EXPECT_EQ(tool.canvas().item(box(1).dict_box_shape_id)->options.outline, QColor("#FF0000"));
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
        tool.grab().save(dir + "/selected.png");

    // A press on a selected box moves the whole group; the release snaps and forgets.
    const QPoint grip = tool.canvas().bbox(box(1).dict_box_field_item_ids.front().second)->center().toPoint();
    canvas_press(grip);
    canvas_move(grip + QPoint(0, 30));
    canvas_move(grip + QPoint(0, 41));
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
        tool.grab().save(dir + "/group_drag_moving.png");
    canvas_release(grip + QPoint(0, 41));
    // A drag of 41 applies to the whole group, and the results are snapped: 60 + 41 = 101 becomes
    // 100, 201 becomes 200 and 441 becomes 440.
    EXPECT_EQ(box(1).dict_box_log_y, 100);
    EXPECT_EQ(box(2).dict_box_log_y, 200);
    EXPECT_EQ(r.rhombs.begin()->second.dict_rhomb_log_y, 440);
    EXPECT_TRUE(tool.session().selection.selected_items.items.empty());
    EXPECT_EQ(tool.canvas().item(box(1).dict_box_shape_id)->options.outline, QColor("#969696"));

    band({100, 20}, {1000, 900});
    QTest::mouseClick(tool.header().align_button(), Qt::LeftButton);
    // The first box stays at 100 and the second joins it from 200. The rhomb goes from 440 to 180
    // and not to 100, so aligning is more than copying one y value to all elements.
    EXPECT_EQ(box(1).dict_box_log_y, 100);
    EXPECT_EQ(box(2).dict_box_log_y, 100);
    EXPECT_EQ(r.rhombs.begin()->second.dict_rhomb_log_y, 180);
    // Without this click the boxes would still be selected, and the later press on a box would
    // drag the group instead of the single box.
    click({1100, 1000});  // an empty spot: the selection goes

    // A marker dragged to the box's top-left corner snaps there and stays fixed.
    insert("pacemaker", {1200, 900});
    const int marker_id = r.markers.keys().back();
    const MarkerRecord& m = *r.markers.find(marker_id);
    const QPoint at(int(m.dict_marker_log_x), int(m.dict_marker_log_y));
    canvas_press(at);
    canvas_move(at + QPoint(-40, -40));
    // The box's corner is at (160, 100), so the marker is let go ten units from it on both axes,
    // close enough to be fixed.
    canvas_move({170, 110});
    canvas_release({170, 110});
    ASSERT_TRUE(m.dict_marker_is_fixated);
    EXPECT_EQ(m.dict_marker_fix_target_type, "box");
    EXPECT_EQ(tool.canvas().item(m.dict_marker_ring_id)->options.outline, QColor("#969696"));
    const double dx = m.dict_marker_log_x - box(1).dict_box_log_x;
    // This time the box is gripped by its last field. The marker now sits on the top-left corner,
    // and a press that hit it would drag the marker instead.
    const QPoint box_grip = tool.canvas().bbox(box(1).dict_box_field_item_ids.back().second)->center().toPoint();
    canvas_press(box_grip);
    canvas_move(box_grip + QPoint(0, 30));
    canvas_move(box_grip + QPoint(0, 60));
    canvas_release(box_grip + QPoint(0, 60));
    EXPECT_EQ(box(1).dict_box_log_y, 160);
    // The horizontal offset noted before the drag has to be unchanged, and the marker must still
    // count as fixed, or the next move of the box would leave it behind.
    EXPECT_EQ(m.dict_marker_log_x - box(1).dict_box_log_x, dx);  // it came along
    EXPECT_TRUE(m.dict_marker_is_fixated);
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
        tool.grab().save(dir + "/fixed_marker.png");
}

// ---- Language ---------------------------------------------------------------

TEST_F(MainWindowTest, SwitchingToSpanishWidensAndRelabelsThePalette) {
    ValueStreamTool& tool = start();
    EXPECT_EQ(tool.palette().width(), 260);
    const std::string marker = _create_marker(tool.element_context(), "bottleneck", 300, 300);
    const MarkerRecord& record = *tool.registries().markers.find(_split_element_tag(marker)->id);
    const QString german_letter = tool.canvas().item(record.dict_marker_title_id)->options.text;
    tool._set_language("es");
    // Letters already drawn on the canvas are translated too, not just the palette and the title.
    EXPECT_EQ(tool.canvas().item(record.dict_marker_title_id)->options.text,
              tool._translate("language_marker_letter_bottleneck"));
    // Makes sure that the two languages use different letters; with equal ones the check above
    // would pass even if nothing had been relabelled.
    EXPECT_NE(tool._translate("language_marker_letter_bottleneck"), german_letter);
    EXPECT_EQ(tool.document().current_filename, tool._translate("language_default_filename_qelt"));
    EXPECT_EQ(tool.palette().width(), 300);
    ASSERT_EQ(tool.palette().buttons().size(), 27u);
    for (PaletteButton* b : tool.palette().buttons())
        EXPECT_EQ(b->text(), tool._translate("language_button_" + b->element_type()));
    EXPECT_NE(button("production")->text(), QString());
    EXPECT_TRUE(tool.windowTitle().startsWith(tool._translate("language_app_name")));
}

TEST_F(MainWindowTest, TheLanguageInForceChangesNothingAndASwitchIsPrinted) {
    // Choosing the current language again must be a complete no-op: no output, and the armed type
    // survives. A real switch prints one line and disarms the palette.
    ValueStreamTool& tool = start();
    QTest::mouseClick(button("production"), Qt::LeftButton);
    ASSERT_EQ(tool.palette_insert_state().armed_element_type, "production");
    {
        // The inner block ends this capture and restores std::cout before the second one is set up
        // below.
        ConsoleCapture console;
        tool._set_language("de");
        EXPECT_EQ(console.text(), "");
    }
    EXPECT_EQ(tool.palette_insert_state().armed_element_type, "production");
    EXPECT_EQ(button("production")->border_color(), QColor("#FF0000"));

    ConsoleCapture console;
    tool._set_language("en");
    EXPECT_EQ(console.text(), "🌐 Sprache umgeschaltet auf: en\n");
    EXPECT_TRUE(tool.palette_insert_state().armed_element_type.empty());
}

TEST_F(MainWindowTest, ABrokenIconFileIsReportedAndAMissingOneNamed) {
    ValueStreamTool& tool = start();
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.ico");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an icon at all");
    file.close();
    {
        ConsoleCapture console;
        tool._set_window_icon(broken);
        // rfind with start position 0 can match at the very beginning and nowhere else, so this
        // tests for a prefix. The rest of the message is left open.
        EXPECT_EQ(console.text().rfind("Fehler beim Setzen des Icons: ", 0), 0u) << console.text();
    }
    ConsoleCapture console;
    // A missing file takes a different path from a broken one: it is reported by its full name,
    // and the whole line is fixed here.
    tool._set_window_icon(dir.filePath("missing.ico"));
    EXPECT_EQ(console.text(), "Icon-Datei nicht gefunden: " + dir.filePath("missing.ico").toStdString() + "\n");
}


// The editors open where the user double-clicks, and OK writes what was typed.
TEST_F(ValueStreamTest, ADoubleClickOpensTheBoxEditorAndTheLabelDialog) {
    ValueStreamTool& tool = start();
    insert("production", {360, 60});
    insert("rhomb_material", {700, 200});
    const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR");

    const QRectF field = *tool.canvas().bbox(box(1).dict_box_field_item_ids.front().second);
    // The handler has to be registered before the double click, because by the time double_click()
    // comes back the dialog has been filled in and closed. The checks after it rely on that.
    when_dialog_opens<BoxTextEditor>([&](BoxTextEditor& editor) {
        AutoGrowingTextField* first = editor.text_fields().front();
        first->selectAll();
        QTest::keyClicks(first, "Drehen");
        if (!dir.isEmpty()) editor.grab().save(dir + "/box_text_editor.png");
        // Return in the editor's text field confirms the dialog rather than starting a new line.
        QTest::keyClick(first, Qt::Key_Return);
    });
    double_click(viewport(), field.center().toPoint());
    const TextMap& data = box(1).dict_box_data;
    // Looks through all values, so the test does not depend on the key under which the first field
    // is stored.
    EXPECT_TRUE(std::any_of(data.begin(), data.end(), [](const auto& kv) { return kv.second == "Drehen"; }));

    const RhombRecord& rhomb = *tool.registries().rhombs.find(tool.registries().rhombs.keys().back());
    const QRectF label = *tool.canvas().bbox(rhomb.dict_rhomb_label_text_id);
    when_dialog_opens<LabelDialog>([&](LabelDialog& dialog) {
        dialog.entries().front()->selectAll();
        QTest::keyClicks(dialog.entries().front(), "Rohteile");
        if (!dir.isEmpty()) dialog.grab().save(dir + "/label_dialog.png");
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    double_click(viewport(), label.center().toPoint());
    EXPECT_EQ(tool.canvas().item(rhomb.dict_rhomb_label_text_id)->options.text, "Rohteile");

    // Escape in the box editor keeps the box as it was.
    when_dialog_opens<BoxTextEditor>([](BoxTextEditor& editor) {
        QTest::keyClicks(editor.text_fields().front(), "verworfen");
        QTest::keyClick(&editor, Qt::Key_Escape);
    });
    // A copy, not a reference: the box's record could change while the editor is open, and
    // comparing it with itself would prove nothing.
    const TextMap before = box(1).dict_box_data;
    double_click(viewport(), field.center().toPoint());
    EXPECT_EQ(box(1).dict_box_data, before);
}

// The main menu's text fields entry opens the dialog; Cancel changes nothing.
TEST_F(ValueStreamTest, TheMenuOpensTheTextFieldsDialog) {
    ValueStreamTool& tool = start();
    insert("production", {360, 60});
    QAction* entry = tool.main_menu().findChild<QAction*>("menu_textfields_setup");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    // Shows that the handler really ran. If no dialog had opened, the box data would be unchanged
    // as well and the last check would pass for the wrong reason.
    bool opened = false;
    when_dialog_opens<TextfieldsDialog>([&](TextfieldsDialog& dialog) {
        opened = true;
        if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
            dialog.grab().save(dir + "/textfields_dialog.png");
        dialog.reject();
    });
    const TextMap before = box(1).dict_box_data;
    entry->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(box(1).dict_box_data, before);
}



TEST_F(ContextMenuWindowTest, EmptyCanvasOpensNothingAndAFieldTextOpensItsBoxMenu) {
    ValueStreamTool& tool = start();
    insert("production", {360, 60});
    right_click({900, 700});
    EXPECT_EQ(open_menu(), nullptr);

    const auto& fields = box(1).dict_box_field_item_ids;
    // The right click hits a text item inside the box, and the menu must be that of the owning
    // box.
    right_click(centre_of(fields.front().second));
    ASSERT_NE(open_menu(), nullptr);
    EXPECT_EQ(open_menu(), tool.context_menus().menu(ContextMenuKind::box));
    EXPECT_EQ(open_menu()->actions().front()->text(), tool._translate("language_contextmenu_box_copy"));
    choose("language_contextmenu_box_copy");
    ASSERT_EQ(tool.registries().boxes.size(), 2u);
    const BoxRecord& copy = box(tool.registries().boxes.keys().back());
    // The copy is placed one grid step of 20 to the right and down, so it does not hide the
    // original, and it carries the same field texts.
    EXPECT_EQ(copy.dict_box_log_x, box(1).dict_box_log_x + 20);
    EXPECT_EQ(copy.dict_box_log_y, box(1).dict_box_log_y + 20);
    EXPECT_EQ(copy.dict_box_data, box(1).dict_box_data);
}

// Deleting a box frees the flows docked at it and takes its fixed marker along.
TEST_F(ContextMenuWindowTest, DeletingABoxFreesItsFlowsAndRemovesItsFixedMarker) {
    ValueStreamTool& tool = start();
    const Registries& r = tool.registries();
    insert("production", {160, 60});
    insert("production", {560, 60});
    const int a = flow("push_material_connector", {360, 500}, port(2, 3), port(1, 1));
    // Both flows end at the same port of box 2, so deleting the box has to free every flow docked
    // there and not just the first one found.
    const int b = flow("push_info_connector", {360, 700}, port(2, 3), port(1, 2));
    insert("pacemaker", {1200, 900});
    const MarkerRecord& m = *r.markers.find(r.markers.keys().back());
    const QPoint at(int(m.dict_marker_log_x), int(m.dict_marker_log_y));
    canvas_press(at);
    canvas_move(at + QPoint(-40, -40));
    canvas_move({775, 45});  // near the second box's top-right corner, away from the flows
    canvas_release({775, 45});
    ASSERT_TRUE(m.dict_marker_is_fixated);
    ASSERT_EQ(m.dict_marker_fix_target_type, "box");
    ASSERT_EQ(m.dict_marker_fix_target_id, 2);
    ASSERT_EQ(r.markers.size(), 1u);

    right_click(centre_of(box(2).dict_box_shape_id));
    // The marker's record goes together with the box, so m must not be read after this point.
    choose("language_contextmenu_box_delete");
    EXPECT_FALSE(r.boxes.contains(2));
    EXPECT_TRUE(r.markers.empty());
    for (const int id : {a, b}) {
        const ConnectorRecord& c = *r.connectors.find(id);
        // Port and box id are cleared together at the freed end, and its dot turns black. The
        // start keeps its docking to box 1.
        EXPECT_FALSE(c.dict_connector_end_port_id) << id;
        EXPECT_FALSE(c.dict_connector_end_box_id) << id;
        EXPECT_TRUE(c.dict_connector_start_port_id) << id;  // the other end keeps its box
        EXPECT_EQ(tool.canvas().item(c.dict_connector_end_dot_id)->options.fill, QColor("#000000")) << id;
    }
}

// A marker over a box opens the marker menu; the Delete key and Control+C/V
// act on the selection.
TEST_F(ContextMenuWindowTest, MarkersHaveTheirOwnMenuAndTheKeysActOnTheSelection) {
    ValueStreamTool& tool = start();
    const Registries& r = tool.registries();
    insert("production", {160, 60});
    insert("pacemaker", {260, 200});
    const MarkerRecord& m = *r.markers.find(r.markers.keys().back());
    // The marker lies on top of the box, so both are under the pointer, and the marker has to win.
    right_click(QPoint(int(m.dict_marker_log_x), int(m.dict_marker_log_y)));
    EXPECT_EQ(open_menu(), tool.context_menus().menu(ContextMenuKind::marker));
    // An open popup menu receives the keyboard and mouse input, so it has to be closed before the
    // shortcuts are tried.
    if (open_menu()) open_menu()->close();

    // Shortcuts reach only the active window.
    tool.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    tool.view().setFocus();
    // Control with a press selects the box without dragging it, which gives Copy something to work
    // on.
    canvas_press(centre_of(box(1).dict_box_shape_id), Qt::ControlModifier);
    canvas_release(centre_of(box(1).dict_box_shape_id));
    ASSERT_FALSE(tool.session().selection.selected_items.items.empty());
    QTest::keySequence(&tool.view(), QKeySequence::Copy);
    QTest::keySequence(&tool.view(), QKeySequence::Paste);
    EXPECT_EQ(r.boxes.size(), 2u);
    // The pasted copy is the selection now: Delete takes it, the original stays.
    QTest::keyClick(&tool.view(), Qt::Key_Delete);
    EXPECT_TRUE(r.boxes.contains(1));
    EXPECT_EQ(r.boxes.size(), 1u);
}

// The sum's popup opens by double click and picks meanders on the canvas.
TEST_F(ValueStreamTest, TheMeanderSumPopupPicksMeandersOnTheCanvas) {
    ValueStreamTool& tool = start();
    const Registries& r = tool.registries();
    insert("meander_up", {100, 300});
    insert("meandersum", {600, 300});
    ASSERT_EQ(r.meander_sums.size(), 1u);
    const MeanderSumRecord& sum = r.meander_sums.begin()->second;
    double_click(viewport(), tool.canvas().bbox(sum.dict_meander_sum_title_id)->center().toPoint());
    // The popup does not block the window: the test goes on clicking on the canvas while it is
    // open. The assertion also guards the later accesses through this pointer.
    ASSERT_NE(tool.session().meander_sum_pick.active_meander_sum_popup, nullptr);

    const MeanderRecord& meander = r.meanders.begin()->second;
    const QPoint line = tool.canvas().bbox(meander.dict_meander_horizontal_line_id)->center().toPoint();
    click(line);
    // The meander points upward, so its id goes into the top list, and exactly once.
    EXPECT_EQ(sum.dict_meander_sum_auto_top_meander_ids, std::vector<int>{meander.dict_meander_id});
    EXPECT_EQ(tool.canvas().item(meander.dict_meander_horizontal_line_id)->options.fill, QColor("#FF0000"));
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
        tool.session().meander_sum_pick.active_meander_sum_popup->grab().save(dir + "/meander_sum_popup.png");
    // Escape ends the picking, and the red mark on the chosen line must go with it.
    QTest::keyClick(tool.session().meander_sum_pick.active_meander_sum_popup, Qt::Key_Escape);
    EXPECT_NE(tool.canvas().item(meander.dict_meander_horizontal_line_id)->options.fill, QColor("#FF0000"));
}


// The window's font size reaches header, menus and palette and the user data
// file at once; the diagram's texts keep their size.
TEST_F(ValueStreamTest, FontSizeTwelveWidensThePaletteAndIsWrittenAtOnce) {
    ValueStreamTool& tool = start();
    insert("production", {360, 60});
    const ItemId value = box(1).dict_box_field_item_ids.front().second;
    // Copied before the change, so that the comparison below is between the font then and the font
    // now.
    const canvas::Font canvas_font = tool.canvas().item(value)->options.font;
    const int palette_width = tool.palette().width();
    tool._set_font_size(12);
    EXPECT_GT(tool.palette().width(), palette_width);
    EXPECT_EQ(tool.main_menu().font().pointSize(), 12);
    EXPECT_EQ(tool.context_menus().menu(ContextMenuKind::box)->font().pointSize(), 12);
    EXPECT_EQ(tool.canvas().item(value)->options.font, canvas_font);
    QFile file(appdata_.path() + "/QELT-Zuvudever-Tool/QELT-Benutzerdaten.json");
    // A first start leaves no such file, so being able to open it here shows that the new size was
    // saved without waiting for the window to close.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(nlohmann::json::parse(file.readAll().toStdString())["schriftgroesse_programmfenster"], 12);
    // An unlisted size is ignored and the 12 in force stays. There is no fallback to the default
    // 10 as there is when the stored file is read.
    tool._set_font_size(14);  // not a size of the window
    EXPECT_EQ(tool.settings().UI_FONT_SIZE, 12);
}


// White mode paints every element fill white, greys the marker letters and
// takes the white symbol images; circle size 200 % doubles the flows' circles,
// keeps the box connector's and carries ends docked at a flow's own port.
TEST_F(ValueStreamTest, WhiteModeAndCircleSizeReachEveryElement) {
    ValueStreamTool& tool = start();
    const Registries& r = tool.registries();
    insert("production", {160, 60});
    insert("production", {560, 60});
    const int material = flow("push_material_connector", {360, 500}, port(2, 3), port(1, 1));
    // This flow ends at the material flow's own port, so a larger circle there has to move this
    // end as well.
    const int info = flow("push_info_connector", {360, 800}, connector_port(material, 0), port(1, 2));
    insert("rhomb_material", {900, 300});
    insert("pacemaker", {1200, 600});
    insert("problem", {160, 800});
    const RhombRecord& rhomb = r.rhombs.begin()->second;
    const MarkerRecord& marker = r.markers.begin()->second;
    const ConnectorRecord& m = *r.connectors.find(material);
    const ConnectorRecord& i = *r.connectors.find(info);
    // The problem box brings a connector of type box_connector with it. It is the newest
    // connector, so its id is the last key, which the next line confirms.
    const int box_connector = r.connectors.keys().back();
    ASSERT_EQ(r.connectors.find(box_connector)->dict_connector_type, "box_connector");
    // Kept as a copy; the later comparison of two QImages looks at their contents, so a white
    // symbol has to differ in its pixels.
    const QImage coloured_symbol = tool.canvas().item(m.dict_connector_symbol_id)->options.image;

    tool._set_element_color_mode("white");
    const QColor white("#ffffff");
    EXPECT_EQ(tool.canvas().item(box(1).dict_box_shape_id)->options.fill, white);
    EXPECT_EQ(tool.canvas().item(rhomb.dict_rhomb_poly_id)->options.fill, white);
    EXPECT_EQ(tool.canvas().item(m.dict_connector_circle_id)->options.fill, white);
    EXPECT_EQ(tool.canvas().item(marker.dict_marker_shape_id)->options.fill, white);
    EXPECT_NE(tool.canvas().item(marker.dict_marker_title_id)->options.fill, QColor("#000000"));
    EXPECT_NE(tool.canvas().item(m.dict_connector_symbol_id)->options.image, coloured_symbol);

    // Returns the full width of the circle's bounding box. That is enough here, because the checks
    // compare sizes before and after and need no exact radius.
    const auto radius = [&](const ConnectorRecord& c) {
        const QRectF circle = *tool.canvas().bbox(c.dict_connector_circle_id);
        return circle.width();
    };
    const double material_before = radius(m), box_connector_before = radius(*r.connectors.find(box_connector));
    tool._set_connector_circle_size(200);
    EXPECT_NEAR(radius(m), 2 * material_before, 3);
    EXPECT_NEAR(radius(*r.connectors.find(box_connector)), box_connector_before, 1);
    // Asked for after the resize: the port has moved with the larger circle, and the docked end
    // must be at the new place.
    const QPoint moved_port = connector_port(material, 0);
    EXPECT_EQ(QPoint(int(i.dict_connector_log_x2), int(i.dict_connector_log_y2)), moved_port);
}

// A field moved in the text fields dialog keeps its place once the diagram is
// saved, and after a restart the reopened diagram shows that order.
TEST_F(ValueStreamTest, AMovedFieldKeepsItsPlaceAfterSavingAndRestarting) {
    ValueStreamTool& tool = start();
    insert("production", {360, 60});
    ElementContext& ctx = tool.element_context();
    TextfieldDialogModel model = _build_textfield_dialog_model(ctx.diagram.fields);
    TextfieldDialogRows* rows = model.find("production");
    ASSERT_NE(rows, nullptr);
    // The rotation below reaches back to end() - 4, so the list has to be longer than that.
    ASSERT_GT(rows->size(), 5u);
    // The last field three places up, as a drag of its handle leaves it.
    std::rotate(rows->end() - 4, rows->end() - 1, rows->end());
    _apply_textfield_dialog_result(ctx, model, [](const FieldDefinitionsByBoxType&) {});
    // Copied by value, since the window that owns the original list is destroyed before the final
    // comparison.
    const auto order = *tool.fields().box_field_order_by_type.find("production");
    // The moved field now stands right before the one it passed first.
    const std::string moved = rows->at(rows->size() - 4).field_id;
    const std::string passed = rows->at(rows->size() - 3).field_id;
    const auto at = std::find(order.begin(), order.end(), moved);
    ASSERT_NE(at, order.end());
    // Without a following entry, the next line would dereference the end of the list.
    ASSERT_NE(at + 1, order.end());
    EXPECT_EQ(*(at + 1), passed);

    const QString path = appdata_.filePath("order.qelt");
    tool.document_dialogs().choose_save_path = [&](const QString&, const QString&) { return path; };
    ASSERT_TRUE(tool._save_state_as());
    tool_->close();
    // Destroying the window makes tool and ctx invalid; from here on only the new window from
    // start() may be used. The order it shows can then come from files alone, not from memory.
    tool_.reset();
    ValueStreamTool& again = start();
    ASSERT_TRUE(again.open_document(path));
    EXPECT_EQ(*again.fields().box_field_order_by_type.find("production"), order);
}

// Typing into the header's field highlights as the user types; Escape gives
// every colour back.
TEST_F(ValueStreamTest, TheHeaderSearchHighlightsWhileTypingAndEscapeRestores) {
    ValueStreamTool& tool = start();
    insert("production", {360, 60});
    const auto& fields = box(1).dict_box_field_item_ids;
    // Each pair holds the label's item first and the value's item second; the search text matches
    // the label.
    const ItemId label = fields.front().first;
    const QColor label_colour = tool.canvas().item(label)->options.fill;
    QLineEdit* field = tool.header().search_entry();
    // keyClicks sends one key at a time and nothing confirms the entry, so the highlight comes
    // from typing alone. The lower-case word also has to match the capital P and just the
    // beginning of the label.
    QTest::keyClicks(field, "prozess");  // the label reads "Prozessname Produktion"
    EXPECT_EQ(tool.canvas().item(label)->options.fill, QColor("#FF0000"));
    EXPECT_TRUE(tool.header().search_running());
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
        tool.grab().save(dir + "/search.png");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(tool.canvas().item(label)->options.fill, label_colour);
    EXPECT_FALSE(tool.header().search_running());
}

// The settings dialog from the main menu: OK applies the diagram's values.
TEST_F(ValueStreamTest, TheSettingsDialogAppliesTheChosenValuesOnOk) {
    ValueStreamTool& tool = start();
    QAction* entry = tool.main_menu().findChild<QAction*>("menu_open_settings");
    ASSERT_NE(entry, nullptr);
    when_dialog_opens<SettingsDialog>([](SettingsDialog& dialog) {
        dialog.diagram_color()->setCurrentIndex(1);  // white
        dialog.font_size()->setCurrentText("12");
        if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
            dialog.grab().save(dir + "/settings_dialog.png");
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    // When trigger() returns, the dialog has already been confirmed by the handler, so the
    // settings can be read right away. The language was left alone in the dialog and must still be
    // German.
    entry->trigger();
    EXPECT_EQ(tool.settings().ELEMENT_COLOR_MODE, "white");
    EXPECT_EQ(tool.settings().UI_FONT_SIZE, 12);
    EXPECT_EQ(tool.current_language(), "de");
}


// A double click on a box's row in the table window opens the box's editor;
// OK writes the text and the window shows it at once.
TEST_F(ValueStreamTest, ATableRowOpensTheBoxEditorAndTheTableFollows) {
    ValueStreamTool& tool = start();
    insert("production", {360, 60});
    tool._show_textfields_in_window();
    TableWindow* window = tool.findChild<TableWindow*>();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->sections().empty());
    QTableWidget* table = window->sections().front().table;
    ASSERT_GT(table->rowCount(), 0);
    // visualItemRect gives a position inside the table's viewport, which is why the double click
    // is sent to the viewport and not to the table itself.
    const QPoint row = table->visualItemRect(table->item(0, 0)).center();
    when_dialog_opens<BoxTextEditor>([&](BoxTextEditor& editor) {
        AutoGrowingTextField* first = editor.text_fields().front();
        first->selectAll();
        QTest::keyClicks(first, "Bohren");
        if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
            editor.grab().save(dir + "/box_text_editor_from_table.png");
        QTest::keyClick(first, Qt::Key_Return);
    });
    double_click(table->viewport(), row);
    const TextMap& data = box(1).dict_box_data;
    EXPECT_TRUE(std::any_of(data.begin(), data.end(), [](const auto& kv) { return kv.second == "Bohren"; }));
    // Fetched again instead of using the earlier pointer, so the check holds whether the window
    // refills its table or builds a new one.
    QTableWidget* refreshed = window->sections().front().table;
    bool shown = false;
    // Goes through all columns, because the test does not assume where the first field is shown. A
    // cell without an item gives a null pointer and is passed over.
    for (int c = 0; c < refreshed->columnCount(); ++c)
        if (refreshed->item(0, c) && refreshed->item(0, c)->text().contains("Bohren")) shown = true;
    EXPECT_TRUE(shown);
    window->close();
}

}  // namespace
}  // namespace zv
