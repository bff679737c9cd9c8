// Interrupted gestures: every gesture the dispatcher keeps between press and
// release, cancelled half-way (as the window does on a right press, Escape, a
// dialog or a lost focus), leaves no gesture live and no transient item on
// the canvas, ignores its own late motion and release, and lets the next drag
// of another element move that element alone.

#include "interaction/gesture_cancel.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/frames.h"
#include "elements/meanders.h"
#include "elements/round_elements.h"
#include "interaction/element_deletion.h"
#include "interaction/palette_insert.h"
#include "interaction/selection.h"
#include "interaction/tests/interaction_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <map>
#include <set>

namespace zv::testing {
namespace {

using Mode = ConnectorUiState::Mode;

// Two boxes with a flow docked between them and a marker fixed to the first,
// a free connector, a frame, a meander and, apart from all of them, the box
// that is dragged after the cancel.
class GestureCancelTest : public InteractionFixture {
protected:
    // Sets up one scene for the whole file. The two docked boxes get the numbers 1 and 2, and the
    // box kept in other gets 3, which is why later checks expect three boxes.
    GestureCancelTest() {
        translations["language_marker_letter_pacemaker"] = "P";
        translations["language_meander_default_text"] = "5";
        _create_box(elements, "production", 100, 100);
        _create_box(elements, "production", 600, 100);
        flow = _create_connector(elements, "push_material_connector", 0, 0, 100, 0);
        dock(flow, ConnectorEnd::start, box(1).dict_box_ports[1]);
        dock(flow, ConnectorEnd::end, box(2).dict_box_ports[3]);
        marker = _split_element_tag(_create_marker(elements, "pacemaker", 400, 900))->id;
        fix(marker, ElementKind::box, 1, "NW");
        free_connector = _create_connector(elements, "push_material_connector", 100, 600, 400, 600);
        // Puts the connector interaction back to idle after the setup, so a test starts with no
        // connector in hand.
        _connector_reset_state(ictx);
        frame = _create_frame(elements, 1000, 100);
        meander = _create_meander(elements, "meander_up", 1000, 600);
        // Kept as a tag, since that is also the key under which positions() lists the box.
        other = _create_box(elements, "production", 100, 1000).element_tag;
    }

    // Expects a registered number. The reference is to the record itself, so it shows changes made
    // by later gestures.
    BoxRecord& box(int id) { return *registries.boxes.find(id); }
    const ConnectorUiState& ui() const { return session.connector_ui; }
    void press(double x, double y) { dispatcher._on_canvas_button_press(at(x, y)); }
    void move(double x, double y) { dispatcher._on_canvas_motion(at(x, y)); }
    void release(double x, double y) { dispatcher._on_canvas_button_release(at(x, y)); }
    // Dereferences the bounding box, so the item must exist and have one.
    QPointF centre(ItemId id) { return canvas.bbox(id)->center(); }

    // Every position the records hold, by element.
    std::map<std::string, std::vector<double>> positions() {
        // A snapshot that can be compared as a whole: a moved, resized, added or missing element
        // makes two maps differ. It covers the five kinds that this fixture creates.
        std::map<std::string, std::vector<double>> p;
        for (const auto& [id, b] : registries.boxes)
            p[make_element_tag(ElementKind::box, id)] = {b.dict_box_log_x, b.dict_box_log_y};
        for (const auto& [id, m] : registries.markers)
            p[make_element_tag(ElementKind::marker, id)] = {m.dict_marker_log_x, m.dict_marker_log_y};
        for (const auto& [id, c] : registries.connectors)
            p[make_element_tag(ElementKind::connector, id)] = {c.dict_connector_log_x1, c.dict_connector_log_y1,
                                                               c.dict_connector_log_x2, c.dict_connector_log_y2};
        for (const auto& [id, f] : registries.frames)
            p[make_element_tag(ElementKind::frame, id)] = {f.dict_frame_log_x, f.dict_frame_log_y,
                                                           f.dict_frame_log_width, f.dict_frame_log_height};
        for (const auto& [id, m] : registries.meanders)
            p[make_element_tag(ElementKind::meander, id)] = {m.dict_meander_log_x1, m.dict_meander_log_y1,
                                                             m.dict_meander_log_x2, m.dict_meander_log_y2};
        return p;
    }
    // Returned as a set so that a test can ask which items are new after a gesture, whatever the
    // stacking order.
    std::set<ItemId> items() {
        const std::vector<ItemId> all = canvas.find_all();
        return {all.begin(), all.end()};
    }
    // A tag alone is not enough: the element it names must still be registered, so an item left
    // over from a deleted element does not count.
    bool element_item(ItemId id) {
        const auto tag = _get_element_tag_from_tags(canvas.gettags(id), ELEMENT_KINDS);
        return tag && registries.contains(*tag);
    }
    // Searches the log of host calls from the end for the latest cursor change. "none" means that
    // no cursor call was logged at all.
    std::string last_cursor() {
        for (auto it = host.calls.rbegin(); it != host.calls.rend(); ++it)
            if (it->ends_with("cursor")) return *it;
        return "none";
    }

    int flow = 0, marker = 0, free_connector = 0, frame = 0, meander = 0;
    std::string other;
};

// A new value needs a branch in start() and an entry in the instantiation at the end of the
// parameterised test; without that entry it is never run.
enum class Gesture {
    box_drag,
    group_drag,
    connector_end_drag,
    connector_drag_by_circle,
    connector_drag_by_line,
    rubber_band,
    pan,
    fixation_drag,
    frame_resize,
    meander_drag_with_guides,
    palette_drag_over_canvas,
    press_without_motion,
};

// The name becomes part of the test's name, so it must be unique and consist of letters, digits
// and underscores.
struct Interruption {
    Gesture gesture;
    const char* name;
};
// GoogleTest finds this function by argument-dependent lookup and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

// Joins the shared scene with the parameter interface, so each gesture runs in a scene of its own.
class InterruptedGestureTest : public GestureCancelTest, public ::testing::WithParamInterface<Interruption> {
protected:
    // Starts the gesture and takes it past its threshold.
    void start(Gesture gesture) {
        // An ASSERT in here leaves start() but not the calling test, so the caller has to ask for
        // a fatal failure afterwards.
        switch (gesture) {
            case Gesture::box_drag:
                press(200, 110);
                move(237, 153);
                return;
            case Gesture::group_drag:
                // Both boxes have to be selected before the press, so that gripping one of them
                // drags the group.
                _set_selection(ictx, {box(1).dict_box_shape_id, box(2).dict_box_shape_id});
                press(200, 110);
                move(220, 115);
                move(237, 153);
                // A group drag lifts the items it moves. The cancel has to put them down again,
                // which the test checks item by item.
                ASSERT_TRUE(canvas.is_lifted(box(1).dict_box_shape_id));
                return;
            case Gesture::connector_end_drag:
                press(100, 600);  // the start dot
                move(130, 640);
                ASSERT_TRUE(ui().dot_drag_active);
                return;
            case Gesture::connector_drag_by_circle:
                // The middle circle of the free connector lies halfway between 100 and 400.
                press(250, 600);
                move(300, 650);
                ASSERT_TRUE(ui().mid_drag_active);
                return;
            case Gesture::connector_drag_by_line:
                // A point on the line away from both the start dot and the middle circle, which
                // would start other drags.
                press(150, 600);
                move(190, 640);
                ASSERT_TRUE(std::holds_alternative<ConnectorDrag>(session.drag.drag_data.mode));
                return;
            case Gesture::rubber_band:
                // Far from the elements of the scene, so the press hits empty canvas.
                press(1500, 1500);
                move(1700, 1650);
                ASSERT_TRUE(_has_rubber_band(session.selection));
                return;
            case Gesture::pan:
                // The space bar must be down before the press: the same press at (1500, 1500)
                // without it starts the rubber band of the branch above.
                dispatcher._on_space_press();
                press(1500, 1500);
                move(1540, 1520);
                ASSERT_TRUE(session.pan.canvas_pan_active);
                return;
            case Gesture::fixation_drag: {
                // The marker was created at (400, 900) and then fixed to the first box, so the
                // place to grip it is read from its record.
                const MarkerRecord& m = *registries.markers.find(marker);
                press(m.dict_marker_log_x, m.dict_marker_log_y);
                // Pulled far from its point while still held, so the overlays for the fixation
                // points are on the canvas when the cancel comes.
                move(m.dict_marker_log_x + 300, m.dict_marker_log_y + 300);
                ASSERT_FALSE(session.fixation.overlay_ids.empty());
                return;
            }
            case Gesture::frame_resize: {
                const FrameRecord& f = *registries.frames.find(frame);
                // The handle lies on the bottom-right corner, worked out from the frame's position
                // and size.
                press(f.dict_frame_log_x + f.dict_frame_log_width, f.dict_frame_log_y + f.dict_frame_log_height);
                move(1400, 400);
                ASSERT_TRUE(std::holds_alternative<FrameResizeDrag>(session.drag.drag_data.mode));
                return;
            }
            case Gesture::meander_drag_with_guides:
                press(1100, 580);
                move(1141, 580);
                // Makes sure that guides are really drawn; otherwise the search for leftover items
                // would have nothing to find.
                ASSERT_FALSE(session.drag.meander_alignment_guides.empty());
                return;
            case Gesture::palette_drag_over_canvas:
                // Palette drags use screen positions. The canvas origin is at (1000, 500) on this
                // screen, so (100, 900) is outside the canvas and (1300, 700) is the canvas point
                // (300, 200).
                ASSERT_TRUE(_on_element_drag_start(ictx, "production", QPoint(100, 900)));
                _on_global_drag_move(ictx, QPoint(1300, 700));
                ASSERT_FALSE(palette.element_preview_ids.empty());
                return;
            case Gesture::press_without_motion:
                // Stops below the threshold: a press is pending, but no drag has begun. The cancel
                // has to clear this state too.
                press(200, 110);
                return;
        }
    }
};

// Checks three things in turn: the cancel leaves no state or items, the late events of the
// cancelled gesture do nothing, and a fresh drag works on its own element.
TEST_P(InterruptedGestureTest, CancelsCleanlyAndTheNextDragMovesOnlyItsElement) {
    // Taken before the gesture starts, so that its previews, guides and overlays count as new
    // later.
    const std::set<ItemId> before = items();
    start(GetParam().gesture);
    // If the gesture never got going, the checks below would pass or fail for the wrong reason.
    if (HasFatalFailure()) return;
    EXPECT_TRUE(gesture_in_progress(session));

    cancel_gesture(ictx);
    EXPECT_FALSE(gesture_in_progress(session));
    EXPECT_EQ(last_cursor(), "normal cursor");
    // A re-laid element may draw some of its items anew; anything else
    // new is a leftover of the gesture.
    const std::set<ItemId> after = items();
    for (const ItemId id : after)
        if (!before.count(id)) {
            EXPECT_TRUE(element_item(id)) << "item " << id << " is left on the canvas";
        }
    // Covers old items too, because a group drag lifts items that existed before it.
    for (const ItemId id : after) EXPECT_FALSE(canvas.is_lifted(id)) << "item " << id;
    EXPECT_FALSE(session.selection.group_drag.group_drag_active);
    // A press position that stayed set would let the next motion continue the old drag.
    EXPECT_FALSE(session.drag.drag_data.press_canvas_x);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(session.drag.drag_data.mode));
    EXPECT_EQ(ui().mode, Mode::idle);
    // The four places where a press or drag on a connector is remembered. One that stayed set
    // could revive the drag without a new press.
    EXPECT_FALSE(ui().pending_dot_press || ui().drag_origin || ui().pending_mid_press || ui().mid_drag_origin);
    EXPECT_FALSE(session.pan.canvas_pan_active || session.pan.spacebar_pressed);
    EXPECT_TRUE(palette.armed_element_type.empty());
    // The cancel also clears the selection, including the one that the group case made before its
    // press.
    EXPECT_TRUE(selected_items.empty());

    // The interrupted gesture's own late motion and release, over the
    // free connector's line and over the canvas: nothing happens.
    const auto still = positions();
    // The point lies on the free connector's line, so a release handled as a normal click would
    // select that connector.
    move(150, 600);
    release(150, 600);
    // The screen point (1150, 1100) is again the canvas point (150, 600). Had the palette drag
    // survived, its end would insert a box here.
    _on_global_drag_move(ictx, QPoint(1150, 1100));
    _on_global_drag_end(ictx, QPoint(1150, 1100));
    EXPECT_EQ(positions(), still);
    EXPECT_EQ(ui().mode, Mode::idle);
    // positions() would show a new box too, but the count names the failure directly.
    EXPECT_EQ(registries.boxes.size(), 3u);

    // The next drag of another element moves that element alone.
    const BoxRecord& moved = *registries.boxes.find(_split_element_tag(other)->id);
    const double x0 = moved.dict_box_log_x, y0 = moved.dict_box_log_y;
    // Grips the box by the centre of its shape, which does not depend on the size of the box.
    const QPointF grip = centre(moved.dict_box_shape_id);
    press(grip.x(), grip.y());
    // 60 and 40 are multiples of the grid of 20, so snapping at the release does not change the
    // distance.
    move(grip.x() + 60, grip.y() + 40);
    release(grip.x() + 60, grip.y() + 40);
    EXPECT_EQ(moved.dict_box_log_x, x0 + 60);
    EXPECT_EQ(moved.dict_box_log_y, y0 + 40);
    // Starts from the state after the cancel and changes a single entry, so any other element that
    // moved breaks the comparison.
    auto expected = still;
    expected[other] = {x0 + 60, y0 + 40};
    EXPECT_EQ(positions(), expected);
    EXPECT_FALSE(gesture_in_progress(session));
}

// Runs the test once per entry. The function at the end takes the name from the parameter, so a
// failure shows the gesture and not an index.
INSTANTIATE_TEST_SUITE_P(
    EveryGesture, InterruptedGestureTest,
    ::testing::Values(Interruption{Gesture::box_drag, "box_drag"}, Interruption{Gesture::group_drag, "group_drag"},
                      Interruption{Gesture::connector_end_drag, "connector_end_drag"},
                      Interruption{Gesture::connector_drag_by_circle, "connector_drag_by_circle"},
                      Interruption{Gesture::connector_drag_by_line, "connector_drag_by_line"},
                      Interruption{Gesture::rubber_band, "rubber_band"}, Interruption{Gesture::pan, "pan"},
                      Interruption{Gesture::fixation_drag, "fixation_drag"},
                      Interruption{Gesture::frame_resize, "frame_resize"},
                      Interruption{Gesture::meander_drag_with_guides, "meander_drag_with_guides"},
                      Interruption{Gesture::palette_drag_over_canvas, "palette_drag_over_canvas"},
                      Interruption{Gesture::press_without_motion, "press_without_motion"}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return std::string(info.param.name); });

// Callers need not ask whether a gesture is live: a cancel without one, even twice in a row, must
// leave positions and items alone.
TEST_F(GestureCancelTest, NothingLiveIsNoGestureAndACancelThenChangesNothing) {
    EXPECT_FALSE(gesture_in_progress(session));
    const auto still = positions();
    const std::set<ItemId> before = items();
    cancel_gesture(ictx);
    cancel_gesture(ictx);
    EXPECT_EQ(positions(), still);
    EXPECT_EQ(items(), before);
    // A gesture that ended normally leaves nothing live either.
    press(200, 110);
    move(260, 150);
    release(260, 150);
    EXPECT_FALSE(gesture_in_progress(session));
    // The release was not interrupted, so the move of 60 is kept: 100 + 60.
    EXPECT_EQ(box(1).dict_box_log_x, 160);
}

TEST_F(GestureCancelTest, ACancelledGroupDragIsNeitherSnappedNorWrittenAndDeletingAfterItLeavesFlowsOnTheirRecords) {
    _set_selection(ictx, {box(1).dict_box_shape_id, box(2).dict_box_shape_id});
    // A second flow from the first box to the box outside the group.
    const int outward = _create_connector(elements, "push_info_connector", 0, 0, 100, 0);
    // One end of this flow moves with the group while the other stays with a box outside it, so
    // the drag changes its shape as well.
    dock(outward, ConnectorEnd::start, box(1).dict_box_ports[2]);
    dock(outward, ConnectorEnd::end, registries.boxes.find(_split_element_tag(other)->id)->dict_box_ports[0]);
    press(200, 110);
    move(237, 153);
    // During a group drag the record follows the pointer unsnapped: 100 + 37. Without this value
    // the check after the cancel would have no meaning.
    ASSERT_EQ(box(1).dict_box_log_x, 137);

    // Delete pressed while the pointer drags: the window cancels first.
    cancel_gesture(ictx);
    // Snapping would have turned 137 and 143 into 140 each.
    EXPECT_EQ(box(1).dict_box_log_x, 137);  // not snapped
    EXPECT_EQ(box(1).dict_box_log_y, 143);
    // Frees the end of the docked flow in the unsnapped state, the moment when line and record
    // could drift apart.
    delete_element(ictx, ElementKind::box, 2);
    // The release of the button arrives after the deletion and must find no drag to finish.
    release(237, 153);
    EXPECT_EQ(box(1).dict_box_log_x, 137);
    for (const int id : {flow, outward}) {
        const ConnectorRecord& c = *registries.connectors.find(id);
        // The coordinates are one flat list of x and y. A line may have bends, so the last point
        // is read from the back and not from a set index.
        const std::vector<double> line = canvas.coords(c.dict_connector_line_id);
        // Two points need four numbers; the reads below rely on that.
        ASSERT_GE(line.size(), 4u);
        EXPECT_EQ(QPointF(line.front(), line[1]), QPointF(c.dict_connector_log_x1, c.dict_connector_log_y1)) << id;
        EXPECT_EQ(QPointF(line[line.size() - 2], line.back()), QPointF(c.dict_connector_log_x2, c.dict_connector_log_y2))
            << id;
    }
    EXPECT_FALSE(gesture_in_progress(session));
}

// A cancelled end drag must also forget its connector, so that the late release cannot drop the
// end and the next click is a new one.
TEST_F(GestureCancelTest, AnInterruptedEndDragLeavesTheEndWhereItWasAndTheNextClickSelectsAfresh) {
    const ConnectorRecord& c = *registries.connectors.find(free_connector);
    press(400, 600);  // the end dot
    move(460, 660);
    ASSERT_TRUE(ui().dot_drag_active);
    cancel_gesture(ictx);
    release(460, 660);  // would drop the end here
    EXPECT_EQ(ui().mode, Mode::idle);
    EXPECT_FALSE(ui().connector_id);
    // The window restores the record; the next press on the dot starts over.
    press(c.dict_connector_log_x2 * zoom, c.dict_connector_log_y2 * zoom);
    // Released where it was pressed, so it counts as a click. Log coordinates are multiplied by
    // the zoom to get the canvas point.
    release(c.dict_connector_log_x2 * zoom, c.dict_connector_log_y2 * zoom);
    // The click selects the end and leaves the interaction holding the connector, yet a selection
    // alone is not a live gesture.
    EXPECT_EQ(ui().mode, Mode::end_selected);
    EXPECT_EQ(ui().connector_id, free_connector);
    EXPECT_FALSE(gesture_in_progress(session));
}

// Follows the order of a real double click: press, release, then the double-click event in place
// of the second press.
TEST_F(GestureCancelTest, AfterADoubleClickThatOpensAnEditorNoGestureIsLive) {
    press(200, 110);
    release(200, 110);
    dispatcher._on_canvas_double_click(at(200, 110));
    ASSERT_FALSE(host.calls.empty());
    // The canvas point (200, 110) is (1200, 610) on the screen, and the editor opens 25 to the
    // right of it.
    EXPECT_EQ(host.calls.back(), "box editor box_1 at 1225,610");
    // The editor took the second release: a right press now is no interruption.
    EXPECT_FALSE(gesture_in_progress(session));

    // Where no editor opens, the second release runs as every release does:
    // two clicks on a docked flow's line select it, then let it go.
    const ConnectorRecord& f = *registries.connectors.find(flow);
    // 80 left of the middle, so the click meets the line and not the middle circle. The first
    // end's y serves because the docked flow runs level.
    const QPointF on_line((f.dict_connector_log_x1 + f.dict_connector_log_x2) / 2 - 80, f.dict_connector_log_y1);
    press(on_line.x(), on_line.y());
    release(on_line.x(), on_line.y());
    EXPECT_EQ(ui().mode, Mode::connector_selected);
    // No editor takes this event, so it acts as a press and the gesture stays live until the
    // release.
    dispatcher._on_canvas_double_click(at(on_line.x(), on_line.y()));
    EXPECT_TRUE(gesture_in_progress(session));
    release(on_line.x(), on_line.y());
    EXPECT_EQ(ui().mode, Mode::idle);
    EXPECT_FALSE(gesture_in_progress(session));
}

// The application-wide tracking of a palette press: after a cancel it lets
// the release pass to whatever widget gets it and inserts nothing.
TEST_F(GestureCancelTest, ACancelledPalettePressStopsTheTrackingAtTheNextEvent) {
    // Merely receives the events; it is neither the canvas nor the palette, as the tracker has to
    // work whatever widget is under the pointer.
    QWidget widget;
    PaletteDragTracker tracker(ictx);
    tracker._on_element_drag_start("production", QPoint(100, 900));
    ASSERT_TRUE(tracker.tracking());
    // The position inside the widget is a constant because the screen position is what places the
    // drag. A release reports no button as still held, as Qt does.
    const auto mouse = [&](QEvent::Type type, QPoint screen) {
        QMouseEvent event(type, QPointF(10, 10), QPointF(10, 10), QPointF(screen), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        return QApplication::sendEvent(&widget, &event);
    };
    mouse(QEvent::MouseMove, QPoint(1300, 700));
    // The preview proves that the tracker passed the motion on, so its absence after the cancel
    // means something.
    ASSERT_EQ(palette.element_preview_ids.size(), 1u);

    cancel_gesture(ictx);
    EXPECT_TRUE(palette.element_preview_ids.empty());
    // The palette entry marked for the drag is unmarked by the cancel itself, before a further
    // event comes.
    EXPECT_EQ(host.marked, "");
    // The same spot where the preview was shown: an uncancelled drag would insert its box here.
    mouse(QEvent::MouseButtonRelease, QPoint(1300, 700));
    EXPECT_FALSE(tracker.tracking());
    // Still the three boxes of the fixture, so the release inserted nothing.
    EXPECT_EQ(registries.boxes.size(), 3u);
    EXPECT_FALSE(gesture_in_progress(session));
}

}  // namespace
}  // namespace zv::testing
