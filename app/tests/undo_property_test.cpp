// Seeded random sequences of user actions in the real window, over every
// palette type: after each step no record names an element or port that is
// gone and the window shows exactly the state the history holds; undoing
// everything gives the first capture back and redoing everything the last.
//
// ZV_UNDO_SEQUENCES and ZV_UNDO_STEPS set how many sequences of how many
// actions run (defaults below); ZV_UNDO_SEED the first seed, to replay one.

#include "app/tests/window_fixture.h"

#include "app/header_bar.h"
#include "documents/document_history.h"
#include "elements/palette_types.h"
#include "textfields/meander_sum_popup.h"

#include <QAbstractButton>
#include <QPushButton>

#include <nlohmann/json.hpp>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zv {
namespace {

using namespace window_test;
using nlohmann::ordered_json;

// Plays seeded random user actions in a real window and checks after each step that the records,
// the window and the undo history agree. The test keeps its own capture for each history position
// from a starting floor on, lets act() or an undo or redo key do one step, and compares.
// Afterwards it undoes to position 0 and redoes to the end, holding each position against its
// capture. The generator is seeded once per sequence and passed by reference through all helpers,
// so adding, dropping or reordering a draw changes what each seed plays.
int environment_number(const char* name, int fallback) {
    bool ok = false;
    // ok stays false when the variable is unset or not a number. Zero and negative values also
    // give the fallback, so 0 can't be used as a seed.
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Every reference between records leads to something that exists.
std::string dangling_references(const Registries& r) {
    // Collects all faults in one text instead of stopping at the first; an empty string means that
    // each checked reference has its target.
    std::ostringstream found;
    for (const auto& [id, c] : r.connectors) {
        for (const auto& port : {c.dict_connector_start_port_id, c.dict_connector_end_port_id})
            if (port) {
                // A port counts as gone in two cases: the record no longer leads to an item, or
                // that item has no entry in port_links. An end docked to nothing has no value and
                // is skipped.
                const auto item = _port_item(r, *port);
                if (!item || !r.port_links.find(*item)) found << "connector " << id << " docked at a gone port; ";
            }
        for (const auto& box : {c.dict_connector_start_box_id, c.dict_connector_end_box_id})
            if (box && !r.boxes.contains(*box)) found << "connector " << id << " docked at a gone box; ";
    }
    // The same link seen from the other side: removing a connector must also take its ends out of
    // the ports it was docked at.
    for (const auto& [port, link] : r.port_links)
        for (const DockedEnd& end : link.connectors)
            if (!r.connectors.contains(end.connector_id)) found << "port " << port << " holds a gone connector; ";
    for (const auto& [id, m] : r.markers) {
        // A marker that is not fixed, or lacks a target id or type, refers to nothing and is
        // passed over.
        if (!m.dict_marker_is_fixated || !m.dict_marker_fix_target_id || !m.dict_marker_fix_target_type) continue;
        const std::string& type = *m.dict_marker_fix_target_type;
        const int target = *m.dict_marker_fix_target_id;
        // The target's type decides which registry its id is looked up in. A type not listed here
        // counts as existing, so a new kind of target needs a branch of its own to be checked.
        const bool exists = type == "box"         ? r.boxes.contains(target)
                            : type == "rhomb"     ? r.rhombs.contains(target)
                            : type == "connector" ? r.connectors.contains(target)
                                                  : true;
        if (!exists) found << "marker " << id << " fixed to a gone " << type << "; ";
    }
    for (const auto& [id, sum] : r.meander_sums)
        for (const auto* list : {&sum.dict_meander_sum_auto_top_meander_ids, &sum.dict_meander_sum_auto_bottom_meander_ids})
            for (const int meander : *list)
                if (!r.meanders.contains(meander)) found << "sum " << id << " adds a gone meander; ";
    return found.str();
}

class UndoPropertyTest : public ContextMenuWindowTest {
protected:
    // Captures the live diagram anew, while history().state() gives what the history holds. The
    // test compares the two, so they must stay separate sources.
    ordered_json state() { return _get_history_state(tool_->diagram()); }

    // The element tags of the diagram, in registry order.
    std::vector<std::string> element_tags() {
        std::vector<std::string> tags;
        tool_->registries().for_each_registry([&](const auto& registry) {
            for (const auto& [id, record] : registry) tags.push_back(make_element_tag(registry.kind, id));
        });
        return tags;
    }

    // A point inside a random element's drawn extent; none on an empty diagram.
    std::optional<QPoint> point_on_element(std::mt19937& random) {
        // Takes the tags afresh on each call, since the step before may have added or removed
        // elements. An element without a drawn extent gives no point either, so callers must
        // handle an empty result on a filled diagram too.
        const std::vector<std::string> tags = element_tags();
        if (tags.empty()) return std::nullopt;
        const std::string& tag = tags[std::uniform_int_distribution<std::size_t>(0, tags.size() - 1)(random)];
        const auto box = tool_->canvas().bbox(tag);
        if (!box || box->isEmpty()) return std::nullopt;
        // The point is drawn from the bounding rectangle, so it may miss a thin or slanted
        // element. A canvas x of 500 in a view scrolled by 200 becomes 300 in the view.
        std::uniform_real_distribution<double> fx(box->left(), box->right()), fy(box->top(), box->bottom());
        // The view shows the canvas from its origin unless scrolled.
        return QPoint(int(fx(random) - tool_->view().canvasx(0)), int(fy(random) - tool_->view().canvasy(0)));
    }

    QPoint anywhere(std::mt19937& random) {
        return {std::uniform_int_distribution<int>(20, 1100)(random), std::uniform_int_distribution<int>(20, 800)(random)};
    }

    // Window keys reach only the active window; a closed popup may have left
    // the offscreen window inactive.
    // A start where every dependency a restore must follow is there: flows
    // docked box to box and at a flow's port, a marker fixed to a box with
    // a flow docked at the marker, a meander picked by a sum.
    void build_linked_start() {
        const Registries& r = tool_->registries();
        insert("production", {160, 60});
        insert("production", {560, 60});
        // The id is kept because the next flow docks at a port of this one, which makes a chain of
        // two connectors.
        const int flow_id = flow("push_material_connector", {360, 500}, port(2, 3), port(1, 1));
        flow("push_info_connector", {500, 640}, connector_port(flow_id, 0), port(1, 2));
        insert("pacemaker", {1200, 900});
        // The marker just inserted is the last key in the registry; its logged position tells
        // where to grab it.
        const MarkerRecord& m = *r.markers.find(r.markers.keys().back());
        const QPoint at(int(m.dict_marker_log_x), int(m.dict_marker_log_y));
        canvas_press(at);
        canvas_move(at + QPoint(-40, -40));
        canvas_move({775, 45});  // near the second box's top-right corner
        canvas_release({775, 45});
        // Fetched again after the drag, so that the ports used next belong to the marker as it now
        // stands.
        const MarkerRecord& fixed = *r.markers.find(r.markers.keys().back());
        const std::vector<double> c = tool_->canvas().coords(fixed.dict_marker_ports[1]);
        insert("push_info_connector", {900, 400});
        // The middle between the first and third corner of the port's outline is its centre:
        // corners at 10 and 20 give 15. This click and the next, on a box port, dock the two ends
        // of the flow.
        click({int((c[0] + c[4]) / 2), int((c[1] + c[5]) / 2)});
        click(port(1, 0));
        insert("meander_up", {100, 900});
        insert("meandersum", {600, 900});
        const MeanderSumRecord& sum = r.meander_sums.begin()->second;
        // The double click on the sum's title starts the picking of meanders, the click below
        // picks one, and the popup's OK button ends it.
        double_click(viewport(), tool_->canvas().bbox(sum.dict_meander_sum_title_id)->center().toPoint());
        const MeanderRecord& meander = r.meanders.begin()->second;
        click(tool_->canvas().bbox(meander.dict_meander_horizontal_line_id)->center().toPoint());
        if (auto* popup = tool_->session().meander_sum_pick.active_meander_sum_popup.data())
            QTest::mouseClick(popup->ok_button(), Qt::LeftButton);
        QApplication::processEvents();
    }

    void keys(const QKeySequence& sequence) {
        if (!tool_->isActiveWindow()) {
            tool_->activateWindow();
            // An EXPECT and not an ASSERT: a failed activation is reported, but the keys are still
            // sent and the caller goes on.
            EXPECT_TRUE(QTest::qWaitForWindowActive(tool_.get()));
        }
        QTest::keySequence(&tool_->view(), sequence);
    }

    // One random user action; its name, for the failure message.
    std::string act(std::mt19937& random) {
        const auto palette = palette_types();
        // Eleven equally likely numbers: inserting and dragging hold two each and so come up twice
        // as often as the other actions. The returned name is more than text for messages, since
        // the test looks for the beginning "drag interrupted".
        switch (std::uniform_int_distribution<int>(0, 10)(random)) {
            case 0:
            case 1: {
                const PaletteType& type = palette[std::uniform_int_distribution<std::size_t>(0, palette.size() - 1)(random)];
                insert(type.type, anywhere(random));
                return "insert " + std::string(type.type);
            }
            case 2:
            case 3: {
                const auto from = point_on_element(random);
                if (!from) return "drag (nothing)";
                const QPoint to = *from + QPoint(std::uniform_int_distribution<int>(-200, 200)(random),
                                                 std::uniform_int_distribution<int>(-200, 200)(random));
                canvas_press(*from);
                // A stop half way makes the drag a movement of several events, as a hand makes it.
                canvas_move((*from + to) / 2);
                canvas_move(to);
                canvas_release(to);
                return "drag";
            }
            case 4: {
                // Falls back to any point when no element can be hit, so an empty diagram gets a
                // click on its background.
                const QPoint at = point_on_element(random).value_or(anywhere(random));
                click(at);
                return "click";
            }
            case 5: {
                const auto at = point_on_element(random);
                if (!at) return "select (nothing)";
                canvas_press(*at, Qt::ControlModifier);
                canvas_release(*at);
                return "control-click";
            }
            case 6:
                keys(QKeySequence::Delete);
                return "delete";
            case 7:
                // Both keys together count as one action, and the test allows it one history step
                // at most.
                keys(QKeySequence::Copy);
                keys(QKeySequence::Paste);
                return "copy and paste";
            case 8: {
                const auto at = point_on_element(random);
                if (!at) return "menu (nothing)";
                right_click(*at);
                QMenu* menu = open_menu();
                if (!menu) return "menu (none)";
                // Entries that act at once; the others open modal dialogs.
                std::vector<QAction*> direct;
                // Entries are chosen by the ending of their object name, which does not change
                // with the language. A modal dialog would stop the sequence, so an entry with
                // another ending is left out.
                for (QAction* action : menu->actions()) {
                    const QString key = action->objectName();
                    if (key.endsWith("_copy") || key.endsWith("_delete") || key.endsWith("_cleartext") ||
                        key.endsWith("_detach") || key.endsWith("_pushpull"))
                        direct.push_back(action);
                }
                if (direct.empty()) {
                    // The menu has to be closed here, or it would stay open and catch the input of
                    // the next step.
                    menu->close();
                    return "menu (no direct entry)";
                }
                QAction* chosen = direct[std::uniform_int_distribution<std::size_t>(0, direct.size() - 1)(random)];
                const std::string name = chosen->objectName().toStdString();
                choose(name.c_str());
                return name;
            }
            case 9:
                tool_->header().align_button()->click();
                return "align";
            default: {
                // A drag that a right press or Escape interrupts: no step, nothing changed.
                const auto from = point_on_element(random);
                // This name deliberately does not begin with "drag interrupted", as no drag took
                // place.
                if (!from) return "interrupted drag (nothing)";
                canvas_press(*from);
                canvas_move(*from + QPoint(30, 40));
                canvas_move(*from + QPoint(90, 120));
                const bool right = std::uniform_int_distribution<int>(0, 1)(random) == 1;
                if (right) {
                    // Built by hand because the left button is still held: the event names the
                    // right button as the one pressed and both as being down.
                    QMouseEvent press(QEvent::MouseButtonPress, QPointF(*from), QPointF(viewport()->mapToGlobal(*from)),
                                      Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
                    QApplication::sendEvent(viewport(), &press);
                } else {
                    QTest::keyClick(&tool_->view(), Qt::Key_Escape);
                }
                // The left button still comes up after the interruption, and this late release
                // must not finish the drag either.
                canvas_release(*from + QPoint(90, 120));
                return right ? "drag interrupted by a right press" : "drag interrupted by Escape";
            }
        }
    }
};

TEST_F(UndoPropertyTest, RandomActionsUndoToTheStartAndRedoToTheEnd) {
    const int sequences = environment_number("ZV_UNDO_SEQUENCES", 1000);
    const int steps = environment_number("ZV_UNDO_STEPS", 50);
    const int first_seed = environment_number("ZV_UNDO_SEED", 1);
    for (int seed = first_seed; seed < first_seed + sequences; ++seed) {
        ValueStreamTool& tool = start();
        tool.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
        tool.view().setFocus();
        // The seed alone decides the sequence, so a failure can be replayed with ZV_UNDO_SEED set
        // to the number in the message and ZV_UNDO_SEQUENCES set to 1.
        std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
        const ordered_json empty = state();
        // Half the sequences start from a diagram full of links; the random
        // actions never undo its making, the end does.
        if (seed % 2 == 0) {
            build_linked_start();
            // Makes sure the start really holds the links it is meant to; if the marker were not
            // fixed or the sum empty, the even seeds would test less without anyone noticing.
            ASSERT_TRUE(tool.registries().markers.begin()->second.dict_marker_is_fixated) << "seed " << seed;
            ASSERT_FALSE(tool.registries().meander_sums.begin()->second.dict_meander_sum_auto_top_meander_ids.empty());
        }
        // Building the linked start has filled the history already, so random undos stop here.
        // Index 0 of expected belongs to this position: with a floor of 12, position 15 is found
        // at index 3.
        const std::size_t floor = tool.history().position();
        // The state at each position of the history from the floor on.
        std::vector<ordered_json> expected{state()};
        const auto at = [&](std::size_t position) -> ordered_json& { return expected[position - floor]; };
        std::vector<std::string> done{"start"};
        for (int step = 0; step < steps; ++step) {
            const std::size_t position = tool.history().position();
            // One roll in ten asks for an undo and one for a redo. When that is not possible at
            // the moment, a normal action takes its place, so each step does something.
            const int roll = std::uniform_int_distribution<int>(0, 9)(random);
            std::string name;
            if (roll == 0 && position > floor) {
                keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
                name = "undo";
            } else if (roll == 1 && tool.history().status().can_redo) {
                keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
                name = "redo";
            } else {
                name = act(random);
            }
            done.push_back(name);
            // Lets queued work of the action finish before the state is captured.
            QApplication::processEvents();
            const std::string trace = "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + name;
            ASSERT_EQ(dangling_references(tool.registries()), "") << trace;
            const ordered_json now = state();
            // An empty patch, "[]", means equal. Comparing the dumped patch rather than the two
            // states keeps a failure message down to the entries that differ.
            ASSERT_EQ(ordered_json::diff(tool.history().state(), now).dump(), "[]") << trace;
            const std::size_t after = tool.history().position();
            ASSERT_GE(after, floor) << trace;
            if (name.rfind("drag interrupted", 0) == 0) {
                ASSERT_EQ(after, position) << trace;
            }
            if (name == "undo" || name == "redo") {
                ASSERT_EQ(ordered_json::diff(at(after), now).dump(), "[]") << trace;
            } else if (after != position) {
                ASSERT_EQ(after, position + 1) << trace;
                // A new step after undos drops the steps that could have been redone. With a floor
                // of 0, position 3 and six captures, four are kept and the new one becomes index
                // 4.
                expected.resize(position - floor + 1);
                expected.push_back(now);
            } else {
                // An action that made no history step must have left the diagram as it was, or the
                // change could not be undone.
                ASSERT_EQ(ordered_json::diff(at(position), now).dump(), "[]") << trace << " changed without a step";
            }
        }
        // Goes on below the floor to position 0, so the making of the linked start is undone as
        // well.
        while (tool.history().position() > 0) {
            const std::size_t before = tool.history().position();
            keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
            ASSERT_EQ(tool.history().position(), before - 1) << "seed " << seed << ", last: " << done.back();
            ASSERT_EQ(ordered_json::diff(tool.history().state(), state()).dump(), "[]")
                << "seed " << seed << ", undo to " << before - 1;
            // There are no captures below the floor, so there only the history, the references
            // and, at the end, the empty state are compared.
            if (before - 1 >= floor && before - 1 - floor < expected.size()) {
                ASSERT_EQ(ordered_json::diff(at(before - 1), state()).dump(), "[]")
                    << "seed " << seed << ", undo to " << before - 1;
            }
            ASSERT_EQ(dangling_references(tool.registries()), "") << "seed " << seed;
            if (before - 1 == floor) {
                ASSERT_EQ(ordered_json::diff(at(floor), state()).dump(), "[]") << "seed " << seed;
            }
        }
        ASSERT_EQ(ordered_json::diff(empty, state()).dump(), "[]") << "seed " << seed;
        while (tool.history().status().can_redo) {
            const std::size_t before = tool.history().position();
            // Uses the other redo shortcut, while the random steps use Control+Y, so both are
            // exercised.
            keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
            ASSERT_EQ(tool.history().position(), before + 1) << "seed " << seed;
            ASSERT_EQ(ordered_json::diff(tool.history().state(), state()).dump(), "[]")
                << "seed " << seed << ", redo to " << before + 1;
            if (before + 1 >= floor && before + 1 - floor < expected.size()) {
                ASSERT_EQ(ordered_json::diff(at(before + 1), state()).dump(), "[]")
                    << "seed " << seed << ", redo to " << before + 1 << " of " << floor + expected.size() - 1
                    << " (" << tool.history().undo_name().value_or("") << ")";
            }
        }
        // Undos do not shorten expected, so its last entry is the top of the history, even when
        // the random steps ended some undos below it.
        ASSERT_EQ(ordered_json::diff(expected.back(), state()).dump(), "[]") << "seed " << seed;
        // Ends the window by hand so that the next seed starts with a new one. The test framework
        // calls it once more after the test, so TearDown has to cope with a second call.
        TearDown();
    }
}

}  // namespace
}  // namespace zv
