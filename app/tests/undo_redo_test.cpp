// Undo and redo in the real main window, driven by pointer and key events:
// one step per user action, the saved file restored exactly, the modified
// mark, and gestures that an interruption cancels.

#include "app/tests/window_fixture.h"

#include "app/header_bar.h"
#include "documents/document_history.h"
#include "interaction/gesture_cancel.h"
#include "textfields/auto_growing_text_field.h"
#include "textfields/box_text_editor.h"
#include "textfields/meander_sum_popup.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>

namespace zv {
namespace {

using namespace window_test;
using nlohmann::ordered_json;

// Fixture for the tests below, which act on the window through posted key and mouse events. The
// helpers dereference tool_ unchecked, so a test calls start_active() before any of them.
class UndoRedoTest : public ContextMenuWindowTest {
public:
    // Public because the lambdas in the gesture and interruption tables are not members and could
    // not reach tool_ otherwise.
    ValueStreamTool& tool() { return *tool_; }

protected:
    // Waits until the window is really active and puts the focus on the view; window shortcuts
    // such as Control+Z would not arrive before that.
    ValueStreamTool& start_active() {
        ValueStreamTool& tool = start();
        tool.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&tool));
        tool.view().setFocus();
        return tool;
    }

    // The file a save writes now, without the moment it was written.
    ordered_json saved(const QString& name) {
        const QString path = files_.filePath(name);
        // Answers the save dialog with a fixed path. The lambda stays installed after this call
        // returns, so it holds its own copy of the path. The save is a real one: it also moves the
        // point against which the window counts as modified.
        tool_->document_dialogs().choose_save_path = [path](const QString&, const QString&) { return path; };
        EXPECT_TRUE(tool_->_save_state_as());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        ordered_json document = ordered_json::parse(file.readAll().toStdString());
        document.erase("meta_created_at");
        // Saves under different names are compared with each other, so the name has to go as well.
        // What remains is compared with its key order, since ordered_json keeps the order of the
        // file.
        document.erase("meta_file_name");
        return document;
    }

    // Built from the live diagram, not taken from the history, so comparing it with
    // history().state() checks one against the other.
    ordered_json state() { return _get_history_state(tool_->diagram()); }

    // Window keys reach only the active window; a closed popup may have left
    // the offscreen window inactive.
    void keys(const QKeySequence& sequence) {
        if (!tool_->isActiveWindow()) {
            tool_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(tool_.get()));
        }
        QTest::keySequence(&tool_->view(), sequence);
    }
    void undo() { keys(QKeySequence(Qt::CTRL | Qt::Key_Z)); }
    void redo() { keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)); }

    // Moves in two stages, so the gesture sees a move before it reaches its target: an offset of
    // (80, 120) passes through (40, 60) first.
    void drag(QPoint from, QPoint to) {
        canvas_press(from);
        canvas_move(from + (to - from) / 2);
        canvas_move(to);
        canvas_release(to);
    }

    // Removed together with its files when the fixture is destroyed, so each test starts with an
    // empty directory.
    QTemporaryDir files_;
};

// Control+A and the arrows: each key that moves the selection is one step,
// and the selection stays for the next key.
TEST_F(UndoRedoTest, EachArrowKeyIsOneStepAndTheSelectionStaysForTheNext) {
    ValueStreamTool& tool = start_active();
    const Registries& r = tool.registries();
    insert("production", {160, 60});
    insert("production", {560, 60});
    // The connector is drawn to port(2, 3) and port(1, 1). The checks below find the first of
    // these at end 2 and the second at end 1.
    const int flow_id = flow("push_material_connector", {360, 500}, port(2, 3), port(1, 1));
    const ConnectorRecord& c = *r.connectors.find(flow_id);
    const double x = box(1).dict_box_log_x, y = box(1).dict_box_log_y;
    const ordered_json drawn = state();
    const std::size_t steps = tool.history().step_count();

    keys(QKeySequence::SelectAll);
    // Two boxes and the connector between them make three.
    EXPECT_EQ(tool.session().selection.selected_items.items.size(), 3u);
    EXPECT_EQ(tool.history().step_count(), steps);  // selecting changes no record
    QTest::keyClick(&tool.view(), Qt::Key_Right);
    const ordered_json moved_right = state();
    // The plain arrow moved the selection by 20 in x; with Shift the step is 100 in y. Two key
    // presses therefore add two steps to the history.
    QTest::keyClick(&tool.view(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(tool.history().step_count(), steps + 2);
    EXPECT_EQ(box(1).dict_box_log_x, x + 20);
    EXPECT_EQ(box(1).dict_box_log_y, y + 100);
    EXPECT_EQ(box(2).dict_box_log_y, y + 100);
    // port() is evaluated after the moves, so this checks that both connector ends still sit on
    // the ports of the moved boxes.
    EXPECT_EQ(QPointF(c.dict_connector_log_x1, c.dict_connector_log_y1), QPointF(port(1, 1)));
    EXPECT_EQ(QPointF(c.dict_connector_log_x2, c.dict_connector_log_y2), QPointF(port(2, 3)));
    // The selection is still drawn in red after both moves, which is what lets a further arrow key
    // act on it.
    EXPECT_EQ(tool.canvas().item(box(2).dict_box_shape_id)->options.outline, QColor("#FF0000"));

    // The first undo takes back only the Shift+Down move and so lands on the state recorded
    // between the two keys; the second returns to the drawing as it was before any arrow.
    undo();
    EXPECT_EQ(state(), moved_right);
    undo();
    EXPECT_EQ(state(), drawn);
    redo();
    redo();
    EXPECT_EQ(box(1).dict_box_log_y, y + 100);
}

// Two processes with a flow between them, drawn with the pointer.
TEST_F(UndoRedoTest, UndoingEveryEditRestoresTheSavedFileAndRedoingThemTheEditedOne) {
    ValueStreamTool& tool = start_active();
    const Registries& r = tool.registries();
    insert("production", {160, 60});
    insert("production", {560, 60});
    const int flow_id = flow("push_material_connector", {360, 500}, port(2, 3), port(1, 1));
    insert("push_info_connector", {360, 700});
    saved("drawn.qelt");
    // The document opened, as a user starts.
    ASSERT_TRUE(tool.open_document(files_.filePath("drawn.qelt")));
    // Taken after reopening, so that the later comparison is between two saves of the opened
    // document and not with the freshly drawn one.
    const ordered_json before = saved("before.qelt");
    EXPECT_FALSE(tool.isWindowModified());

    // Move a box: one drag, one step.
    const std::size_t steps = tool.history().step_count();
    // Both arguments are evaluated before the drag starts, so the target is the box's old centre
    // plus the offset.
    drag(centre_of(box(2).dict_box_shape_id), centre_of(box(2).dict_box_shape_id) + QPoint(80, 120));
    EXPECT_EQ(tool.history().step_count(), steps + 1);
    EXPECT_TRUE(tool.isWindowModified());
    // Delete a connector through its menu.
    const int free_flow = r.connectors.keys().back();
    ASSERT_NE(free_flow, flow_id);
    // This reference is good only until the menu deletes the record, so it is used to find the
    // click position and not afterwards.
    const ConnectorRecord& doomed = *r.connectors.find(free_flow);
    right_click(centre_of(doomed.dict_connector_circle_id));
    choose("language_contextmenu_connector_delete");
    ASSERT_FALSE(r.connectors.contains(free_flow));
    // Edit a box's texts in its editor.
    when_dialog_opens<BoxTextEditor>([](BoxTextEditor& editor) {
        AutoGrowingTextField* first = editor.text_fields().front();
        first->selectAll();
        QTest::keyClicks(first, "Drehen");
        QTest::keyClick(first, Qt::Key_Return);
    });
    double_click(viewport(), tool.canvas().bbox(box(2).dict_box_field_item_ids.front().second)->center().toPoint());
    ASSERT_TRUE(std::any_of(box(2).dict_box_data.begin(), box(2).dict_box_data.end(),
                            [](const auto& kv) { return kv.second == "Drehen"; }));
    // Copy and paste the first box.
    canvas_press(centre_of(box(1).dict_box_shape_id), Qt::ControlModifier);
    canvas_release(centre_of(box(1).dict_box_shape_id));
    keys(QKeySequence::Copy);
    keys(QKeySequence::Paste);
    ASSERT_EQ(r.boxes.size(), 3u);
    // Align the selection (the pasted copy and the first box, by its corner
    // that the copy leaves free).
    const QPoint corner = tool.canvas().bbox(box(1).dict_box_shape_id)->topLeft().toPoint() + QPoint(8, 8);
    canvas_press(corner, Qt::ControlModifier);
    canvas_release(corner);
    tool.header().align_button()->click();
    // This save makes the edited state the saved one. That is why the window counts as modified
    // once the edits have been undone, although it is then back at the document that was opened.
    const ordered_json edited = saved("edited.qelt");
    ASSERT_NE(edited, before);

    // Move, delete, paste, the box texts, align: five steps.
    ASSERT_EQ(tool.history().step_count(), steps + 5);
    for (int i = 0; i < 5; ++i) {
        undo();
        // What the window shows is exactly the state the history went back to.
        ASSERT_EQ(ordered_json::diff(tool.history().state(), state()).dump(), "[]") << i;
    }
    EXPECT_TRUE(tool.isWindowModified());  // saved last with the edits
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty()) tool.grab().save(dir + "/undone.png");
    // Saving in the middle of the history must leave the redo steps in place, because the next
    // line goes forward through them again.
    EXPECT_EQ(ordered_json::diff(before, saved("undone.qelt")).dump(), "[]");
    // The bound of 50 ends the loop even if can_redo never turns false; the assertion after it
    // then fails instead of the test hanging.
    for (int i = 0; i < 50 && tool.history().status().can_redo; ++i) redo();
    ASSERT_FALSE(tool.history().status().can_redo);
    EXPECT_EQ(ordered_json::diff(edited, saved("redone.qelt")).dump(), "[]");
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty()) tool.grab().save(dir + "/redone.png");
}

TEST_F(UndoRedoTest, UndoingBackToTheSavedStateClearsTheModifiedMarkAndTheTitleIsWrittenWithoutIt) {
    ValueStreamTool& tool = start_active();
    EXPECT_FALSE(tool.isWindowModified());
    insert("production", {160, 60});
    EXPECT_TRUE(tool.isWindowModified());
    const ordered_json document = saved("one.qelt");
    EXPECT_FALSE(tool.isWindowModified());
    // The document was saved while the modified mark was set, so this shows that the mark does not
    // get into the title in the file.
    EXPECT_EQ(document["meta_program_title"], tool._translate("language_app_name").toStdString() + " (Version 2.43)");
    insert("production", {560, 60});
    EXPECT_TRUE(tool.isWindowModified());
    // The saved state lies one step into the history. Undoing from two boxes to one reaches it and
    // clears the mark; undoing once more to no boxes leaves it on the other side and sets the mark
    // again.
    undo();
    EXPECT_FALSE(tool.isWindowModified());
    EXPECT_EQ(tool.registries().boxes.size(), 1u);
    undo();
    EXPECT_TRUE(tool.isWindowModified());
    EXPECT_TRUE(tool.registries().boxes.empty());
}

TEST_F(UndoRedoTest, TheMenuHeadsWithUndoAndRedoGreyedWhenThereIsNothingToTakeBack) {
    ValueStreamTool& tool = start_active();
    // The entries are found by object name, so the lookup does not depend on the language of their
    // texts.
    QAction* undo_entry = tool.main_menu().findChild<QAction*>(menu_action_name(MenuCommand::undo));
    QAction* redo_entry = tool.main_menu().findChild<QAction*>(menu_action_name(MenuCommand::redo));
    ASSERT_TRUE(undo_entry && redo_entry);
    EXPECT_EQ(tool.main_menu().actions().indexOf(undo_entry), 0);
    EXPECT_EQ(tool.main_menu().actions().indexOf(redo_entry), 1);
    EXPECT_TRUE(tool.main_menu().actions()[2]->isSeparator());
    EXPECT_TRUE(undo_entry->text().startsWith(tool._translate("language_menu_undo")));
    EXPECT_TRUE(undo_entry->text().contains(QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText)));
    EXPECT_FALSE(undo_entry->isEnabled());
    EXPECT_FALSE(redo_entry->isEnabled());
    insert("production", {160, 60});
    EXPECT_TRUE(undo_entry->isEnabled());
    // Triggering the entry takes the menu's own path to undo. The box was the one step there was,
    // so the two entries swap their enabled state.
    undo_entry->trigger();
    EXPECT_TRUE(tool.registries().boxes.empty());
    EXPECT_FALSE(undo_entry->isEnabled());
    EXPECT_TRUE(redo_entry->isEnabled());
    // Control+Y redoes as well.
    keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(tool.registries().boxes.size(), 1u);
    // Pictures are taken only when the variable is set. The menu is opened just for that and
    // closed again.
    if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        _show_main_menu_popup(tool.main_menu(), *tool.header().menu_button());
        tool.main_menu().grab().save(dir + "/main_menu_undo.png");
        tool.main_menu().close();
    }
}

TEST_F(UndoRedoTest, TheSearchFieldKeepsItsOwnUndoKeys) {
    ValueStreamTool& tool = start_active();
    insert("production", {160, 60});
    QLineEdit* field = tool.header().findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, "abc");
    // Sent to the field itself, since keys() would send it to the view. Had the window taken the
    // shortcut, the inserted box would be gone and the count would be 0.
    QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(tool.registries().boxes.size(), 1u);
}

TEST_F(UndoRedoTest, WhileTheMeanderSumPopupIsOpenUndoIsGreyedAndItsPicksBecomeOneStep) {
    ValueStreamTool& tool = start_active();
    const Registries& r = tool.registries();
    insert("meander_up", {100, 300});
    insert("meandersum", {600, 300});
    const std::size_t steps = tool.history().step_count();
    const MeanderSumRecord& sum = r.meander_sums.begin()->second;
    double_click(viewport(), tool.canvas().bbox(sum.dict_meander_sum_title_id)->center().toPoint());
    auto* popup = tool.session().meander_sum_pick.active_meander_sum_popup.data();
    ASSERT_NE(popup, nullptr);
    QAction* undo_entry = tool.main_menu().findChild<QAction*>(menu_action_name(MenuCommand::undo));
    EXPECT_FALSE(undo_entry->isEnabled());
    const MeanderRecord& meander = r.meanders.begin()->second;
    // With the popup open, a click on a meander's line picks it. The record changes at once, but
    // the history gets no step until the popup is confirmed.
    click(tool.canvas().bbox(meander.dict_meander_horizontal_line_id)->center().toPoint());
    ASSERT_EQ(sum.dict_meander_sum_auto_top_meander_ids, std::vector<int>{meander.dict_meander_id});
    undo();  // greyed: the pick stays, and no step was taken
    EXPECT_EQ(sum.dict_meander_sum_auto_top_meander_ids, std::vector<int>{meander.dict_meander_id});
    EXPECT_EQ(tool.history().step_count(), steps);
    QTest::mouseClick(popup->ok_button(), Qt::LeftButton);
    // Lets work queued by the click run first. The check that follows reads the session's pointer
    // and not the local popup, which may no longer point to a live object.
    QApplication::processEvents();
    EXPECT_EQ(tool.session().meander_sum_pick.active_meander_sum_popup, nullptr);
    EXPECT_EQ(tool.history().step_count(), steps + 1);
    EXPECT_TRUE(undo_entry->isEnabled());
    undo();
    // The record is looked up afresh, so the check does not rely on the reference taken before the
    // undo. The meander itself stays, because the step held only the pick.
    EXPECT_TRUE(r.meander_sums.begin()->second.dict_meander_sum_auto_top_meander_ids.empty());
    EXPECT_EQ(r.meanders.size(), 1u);
}

TEST_F(UndoRedoTest, NewThroughTheMenuStartsAnEmptyHistory) {
    ValueStreamTool& tool = start_active();
    insert("production", {160, 60});
    // Answers the question about unsaved changes with No, so New goes ahead without saving and
    // without a dialog waiting for input.
    tool.document_dialogs().ask_save_before_new = [] { return CloseAnswer::No; };
    QAction* close_new = tool.main_menu().findChild<QAction*>(menu_action_name(MenuCommand::close_new));
    ASSERT_NE(close_new, nullptr);
    close_new->trigger();
    EXPECT_TRUE(tool.registries().boxes.empty());
    EXPECT_FALSE(tool.history().status().can_undo);
    EXPECT_FALSE(tool.isWindowModified());
}

TEST_F(UndoRedoTest, NewAndOpenStartAnEmptyHistory) {
    ValueStreamTool& tool = start_active();
    insert("production", {160, 60});
    saved("doc.qelt");
    // Leaves an unsaved change and undoable steps behind, so that opening the file has something
    // to drop.
    insert("production", {560, 60});
    ASSERT_TRUE(tool.open_document(files_.filePath("doc.qelt")));
    EXPECT_FALSE(tool.history().status().can_undo);
    EXPECT_FALSE(tool.isWindowModified());
    // Gives the reopened document a step of its own; without it the history would already be empty
    // before New is called.
    insert("production", {560, 300});
    tool.document_dialogs().ask_save_before_new = [] { return CloseAnswer::No; };
    tool._new_valuestream();
    EXPECT_FALSE(tool.history().status().can_undo);
    EXPECT_FALSE(tool.isWindowModified());
}

TEST_F(UndoRedoTest, UndoKeepsTheViewWhereItIs) {
    ValueStreamTool& tool = start_active();
    insert("production", {160, 60});
    tool._zoom(0.2);
    tool.view().horizontalScrollBar()->setValue(300);
    tool.view().verticalScrollBar()->setValue(200);
    const double zoom = tool.world().zoom_level;
    // Inserted after zoom and scroll positions are set, so the undo has a step to take back while
    // the view is already away from its start. A view that was reset would show in the values
    // below.
    insert("production", {560, 300});
    undo();
    EXPECT_DOUBLE_EQ(tool.world().zoom_level, zoom);
    EXPECT_EQ(tool.view().horizontalScrollBar()->value(), 300);
    EXPECT_EQ(tool.view().verticalScrollBar()->value(), 200);
    EXPECT_EQ(tool.registries().boxes.size(), 1u);
}

// Control+C, Delete, Control+V: the element comes back, and the paste is one step.
TEST_F(UndoRedoTest, ACopiedElementOutlivesItsDeletion) {
    ValueStreamTool& tool = start_active();
    const Registries& r = tool.registries();
    insert("production", {160, 60});
    canvas_press(centre_of(box(1).dict_box_shape_id), Qt::ControlModifier);
    canvas_release(centre_of(box(1).dict_box_shape_id));
    keys(QKeySequence::Copy);
    QTest::keyClick(&tool.view(), Qt::Key_Delete);
    ASSERT_TRUE(r.boxes.empty());
    keys(QKeySequence::Paste);
    ASSERT_EQ(r.boxes.size(), 1u);
    // The first undo removes the pasted box, the second takes back the deletion. The original
    // returns under its old id 1, not as a new box.
    undo();
    EXPECT_TRUE(r.boxes.empty());
    undo();
    EXPECT_EQ(r.boxes.size(), 1u);
    EXPECT_TRUE(r.boxes.contains(1));
}

// ---- Interrupted gestures -------------------------------------------------------

struct Interruption {
    const char* name;
    std::function<void(UndoRedoTest&, QPoint)> run;
};

// Takes the base fixture because InterruptedGestureTest is declared further down. The table's
// lambdas cast it back, which holds because they are run from that class's tests only.
struct Gesture {
    const char* name;
    // Presses and moves, leaving the left button held.
    std::function<void(UndoRedoTest&)> start;
};

// Offers the inherited helpers as public methods, since the lambdas in the tables have no access
// to protected members. Each parameter pairs one gesture with one interruption.
class InterruptedGestureTest : public UndoRedoTest,
                               public ::testing::WithParamInterface<std::tuple<Gesture, Interruption>> {
public:
    void press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) { canvas_press(p, m); }
    void move(QPoint p) { canvas_move(p); }
    void release(QPoint p) { canvas_release(p); }
    void right_press_while_dragging(QPoint at) {
        QWidget* target = viewport();
        // Names the right button as the one just pressed while the held buttons include the left,
        // which is how a right press during a left drag looks to the widget. sendEvent delivers it
        // before returning, so the event can live on the stack.
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::RightButton,
                          Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    QPoint shape_of_box(int id) { return centre_of(box(id).dict_box_shape_id); }
    QPoint box_port(int id, int index) { return port(id, index); }
    void select(int id) {
        canvas_press(shape_of_box(id), Qt::ControlModifier);
        canvas_release(shape_of_box(id));
    }
    // The gestures rely on the ids that come from this order: boxes 1 and 2, and connector 1
    // between them.
    void build() {
        insert("production", {160, 60});
        insert("production", {560, 60});
        flow("push_material_connector", {360, 500}, port(2, 3), port(1, 1));
        insert("pacemaker", {360, 900});
    }
};

TEST_P(InterruptedGestureTest, LeavesTheDocumentAsItWasBeforeThePress) {
    const auto& [gesture, interruption] = GetParam();
    ValueStreamTool& tool = start_active();
    build();
    const ordered_json before = state();
    const std::size_t steps = tool.history().step_count();
    gesture.start(*this);
    // Without a gesture under way the comparisons below would pass trivially, so the test stops
    // here if the start did not take hold.
    ASSERT_TRUE(gesture_in_progress(tool.session())) << gesture.name;
    interruption.run(*this, QPoint(700, 600));
    QApplication::processEvents();
    EXPECT_FALSE(gesture_in_progress(tool.session()));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(tool.history().step_count(), steps);
    // No menu opened, and the release that follows does nothing.
    EXPECT_EQ(open_menu(), nullptr);
    // The left button was still held when the gesture was cancelled. Its late release must not
    // finish the cancelled gesture or change the document.
    canvas_release(QPoint(700, 600));
    EXPECT_EQ(state(), before);
    // The next drag moves only what it grabs.
    const double other_x = box(1).dict_box_log_x;
    drag(shape_of_box(2), shape_of_box(2) + QPoint(0, 200));
    EXPECT_EQ(box(1).dict_box_log_x, other_x);
    // Shows that the cancel did not leave the canvas blocked: a normal drag changes the document
    // again.
    EXPECT_NE(state(), before);
}

// Each start presses and then moves twice, a short way and a long way, and returns without a
// release, so that the interruption meets a gesture already in progress.
const Gesture GESTURES[] = {
    {"box_drag",
     [](UndoRedoTest& t) {
         auto& g = static_cast<InterruptedGestureTest&>(t);
         const QPoint at = g.shape_of_box(2);
         g.press(at);
         g.move(at + QPoint(40, 40));
         g.move(at + QPoint(200, 300));
     }},
    {"group_drag",
     [](UndoRedoTest& t) {
         auto& g = static_cast<InterruptedGestureTest&>(t);
         // With both boxes selected, the plain press on box 1 takes hold of the whole selection.
         g.select(1);
         g.select(2);
         const QPoint at = g.shape_of_box(1);
         g.press(at);
         g.move(at + QPoint(40, 40));
         g.move(at + QPoint(200, 300));
     }},
    {"connector_end_drag",
     [](UndoRedoTest& t) {
         auto& g = static_cast<InterruptedGestureTest&>(t);
         const ConnectorRecord& c = *g.tool().registries().connectors.find(1);
         // End 2 of the connector, the one build() attaches to port(2, 3), so the drag pulls an
         // attached end away from its box.
         const QPoint end(int(c.dict_connector_log_x2), int(c.dict_connector_log_y2));
         g.press(end);
         g.move(end + QPoint(30, 60));
         g.move(end + QPoint(200, 400));
     }},
    {"rubber_band",
     [](UndoRedoTest& t) {
         auto& g = static_cast<InterruptedGestureTest&>(t);
         g.press({900, 400});
         g.move({1000, 500});
         g.move({1200, 700});
     }},
};

// Delete is in the table because during a gesture it has to cancel it and remove nothing; the test
// compares the whole state, so a lost element would show. Losing focus is imitated by sending the
// event to the window directly, without a second window.
const Interruption INTERRUPTIONS[] = {
    {"right_press", [](UndoRedoTest& t, QPoint at) { static_cast<InterruptedGestureTest&>(t).right_press_while_dragging(at); }},
    {"escape", [](UndoRedoTest& t, QPoint) { QTest::keyClick(&t.tool().view(), Qt::Key_Escape); }},
    {"delete_key", [](UndoRedoTest& t, QPoint) { QTest::keyClick(&t.tool().view(), Qt::Key_Delete); }},
    {"focus_lost",
     [](UndoRedoTest& t, QPoint) {
         QEvent deactivate(QEvent::WindowDeactivate);
         QApplication::sendEvent(&t.tool(), &deactivate);
         QApplication::processEvents();
     }},
};

// Four gestures with four interruptions give 16 tests, named after both parts, for example
// box_drag_escape. Names within each table must differ, as the test names have to be unique.
INSTANTIATE_TEST_SUITE_P(Table, InterruptedGestureTest,
                         ::testing::Combine(::testing::ValuesIn(GESTURES), ::testing::ValuesIn(INTERRUPTIONS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace zv
