// The drag and resize modes of rhombs, frames, swimlanes, meanders and meander
// sums: their size rules on plain values, then whole gestures through the
// dispatcher.

#include "interaction/element_drag.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "interaction/element_deletion.h"
#include "elements/docking.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/swimlanes.h"
#include "interaction/palette_insert.h"
#include "interaction/tests/interaction_fixture.h"

namespace zv::testing {
namespace {

// Checks the drag rules as plain functions first and then as gestures. A rule gets the geometry at
// the press plus the pointer or its offset and returns the complete new geometry, so a result does
// not depend on earlier motions. The gesture tests create an element, send press, motion and
// release to the dispatcher and read the element's record, often through one reference kept across
// several drags. The expected numbers rest on a grid of 20 with ties going to the even multiple:
// 50 becomes 40 and 270 becomes 280.
TEST(FrameResizeRule, TheDraggedSideGivesWayAtTheMinimum) {
    const LogRect start{100, 100, 400, 300};  // corners (100, 100) and (500, 400)
    // The corner is the dragged one and px, py is the pointer. The opposite corner is expected to
    // stay in place.
    struct Case {
        FrameCorner corner;
        double px, py;
        LogRect expected;
    };
    // The smallest size is 240 by 140. In the first case 500 - 240 and 400 - 140 give the corner
    // (260, 260). In the second, 701 and 519 snap to 700 and 520, which makes 600 by 420. In the
    // third, y = 50 snaps to 40 and the bottom stays at 400, so the height is 360.
    for (const Case& c : {
             // Towards the bottom right past the minimum: the bottom-right corner stays.
             Case{FrameCorner::tl, 450, 380, {260, 260, 240, 140}},
             Case{FrameCorner::br, 701, 519, {100, 100, 600, 420}},
             // Past the left edge: the right side gives way, the height follows the pointer.
             Case{FrameCorner::tr, 0, 50, {100, 40, 240, 360}},
             Case{FrameCorner::bl, 330, 90, {260, 100, 240, 140}},
         }) {
        EXPECT_EQ(frame_resized_rect(c.corner, start, c.px, c.py), c.expected) << int(c.corner);
    }
}

// The second argument is the pointer's offset, not its position: 240 - 500 is raised to 200, and
// 240 + 1000 is cut to 600.
TEST(SwimlaneResizeRule, HeightStaysWithinTwoAndSixHundredOnTheGrid) {
    EXPECT_EQ(swimlane_resized_height(240, -500), 200);
    EXPECT_EQ(swimlane_resized_height(240, 1000), 600);
    EXPECT_EQ(swimlane_resized_height(240, 30), 280);  // 270 snaps to the even 280
}

// The foot that is not dragged stays put. An end pulled to 50 stops at 100 + 80 = 180, and a start
// pulled to 290 stops at 300 - 80 = 220. Away from the limit the pointer just snaps: 411 to 420
// and 349 to 340.
TEST(MeanderResizeRule, NeverNarrowerThanEightyNorTurnedRound) {
    const MeanderFeet start{100, 300, 300, 300};
    EXPECT_EQ(meander_resized_feet(MeanderEndRole::end, start, 50, 300), (MeanderFeet{100, 300, 180, 300}));
    EXPECT_EQ(meander_resized_feet(MeanderEndRole::start, start, 290, 281), (MeanderFeet{220, 280, 300, 300}));
    EXPECT_EQ(meander_resized_feet(MeanderEndRole::end, start, 411, 349), (MeanderFeet{100, 300, 420, 340}));
}

// Both feet shift by the same amount, so the shape is kept. In the first case the end is the
// higher foot: it may rise from 60 to 40, so the start rises by 20 as well, from 100 to 80. The
// left foot stops at x = 20, which moves both by -80.
TEST(MeanderMoveRule, TheHigherFootStaysAtFortyOrBelow) {
    const MeanderFeet start{100, 100, 300, 60};  // the end 40 higher than the start
    EXPECT_EQ(meander_moved_feet(start, start, {-300, -200}), (MeanderFeet{20, 80, 220, 40}));
    const MeanderFeet rising{100, 60, 300, 100};
    EXPECT_EQ(meander_moved_feet(rising, rising, {29, -200}), (MeanderFeet{120, 40, 320, 80}));
}

class ElementDragTest : public InteractionFixture {
protected:
    // The default texts are set here so that they are in place before a test creates its first
    // rhomb or meander.
    ElementDragTest() {
        translations["language_rhomb_default_label"] = "Bestand";
        translations["language_meander_default_text"] = "5";
    }
    // Sends a single motion straight to the target, so the result must not depend on points in
    // between.
    void drag(double x0, double y0, double x1, double y1) {
        dispatcher._on_canvas_button_press(at(x0, y0));
        dispatcher._on_canvas_motion(at(x1, y1));
        dispatcher._on_canvas_button_release(at(x1, y1));
    }
    // Counts by tag on the canvas, which finds guides that were left behind as well as live ones.
    std::size_t guides() const { return canvas.find_withtag("meander_alignment_guide").size(); }
};

// A shift of 29 leads to 329, which snaps to 320. The second drag grips the new centre and aims at
// (0, 0), where both coordinates are held at 60.
TEST_F(ElementDragTest, ARhombMovesOnTheGridAndKeepsItsCentreAtSixty) {
    const int id = _create_rhomb(elements, "rhomb_material", 300, 300);
    drag(300, 300, 329, 300);
    EXPECT_EQ(registries.rhombs.find(id)->dict_rhomb_log_x, 320);
    drag(320, 300, 0, 0);
    EXPECT_EQ(registries.rhombs.find(id)->dict_rhomb_log_x, 60);
    EXPECT_EQ(registries.rhombs.find(id)->dict_rhomb_log_y, 60);
}

TEST_F(ElementDragTest, AConnectorDockedAtARhombCornerFollowsTheRhomb) {
    const int id = _create_rhomb(elements, "rhomb_material", 300, 300);
    const int c = _create_connector(elements, "push_material_connector", 500, 500, 700, 500);
    const ItemId right = registries.rhombs.find(id)->dict_rhomb_ports[2];
    // The end is entered in the port's list first and then moved to the port, so list and
    // connector agree before the rhomb is dragged.
    register_docked_end(elements, right, {c, ConnectorEnd::end});
    _move_connector_end_to_port(elements, c, ConnectorEnd::end, right);
    // Pressed 10 left of the centre: the centre moves by the offset (100, 100) to (400, 400) and
    // does not jump to the pointer at (390, 400).
    drag(290, 300, 390, 400);
    const ConnectorRecord& moved = *registries.connectors.find(c);
    EXPECT_EQ(moved.dict_connector_log_x2, 440);  // centre (400, 400) + 40
    EXPECT_EQ(moved.dict_connector_log_y2, 400);
}

// Found by the undo property test: the ends docked at a free connector's
// ports stayed behind when it was dragged.
TEST_F(ElementDragTest, EndsDockedAtAConnectorsPortFollowItsDrag) {
    // Grabbed by its line, and by its middle circle.
    for (const QPointF grab : {QPointF(320, 300), QPointF(400, 300)}) {
        const int a = _create_connector(elements, "push_material_connector", 300, 300, 500, 300);
        const int b = _create_connector(elements, "push_info_connector", 400, 600, 600, 600);
        const ItemId top = registries.connectors.find(a)->dict_connector_ports[0];
        dock(b, ConnectorEnd::end, top);
        drag(grab.x(), grab.y(), grab.x() - 40, grab.y() + 100);
        const ConnectorRecord& dragged = *registries.connectors.find(a);
        // Without a real move the docked end would match the port anyway, and the comparison below
        // would prove nothing.
        ASSERT_NE(dragged.dict_connector_log_y1, 300) << grab.x();  // it moved
        const std::vector<double> port = canvas.coords(top);
        const ConnectorRecord& docked = *registries.connectors.find(b);
        // Points 0 and 2 of the port's outline are opposite corners, so their midpoint is its
        // centre, where the docked end has to lie.
        EXPECT_DOUBLE_EQ(docked.dict_connector_log_x2, (port[0] + port[4]) / 2) << grab.x();
        EXPECT_DOUBLE_EQ(docked.dict_connector_log_y2, (port[1] + port[5]) / 2) << grab.x();
        // Both connectors go, so the second grab starts with the same empty canvas and cannot hit
        // the first pair.
        delete_element(ictx, ElementKind::connector, a);
        delete_element(ictx, ElementKind::connector, b);
    }
}

// The edge is dragged by (45, 45), which leads to 145 and snaps to 140. The reference f is read
// again after each later drag.
TEST_F(ElementDragTest, AFrameMovesByItsOutlineAndResizesByItsHandles) {
    const int id = _create_frame(elements, 100, 100);
    drag(200, 100, 245, 145);  // the top edge
    const FrameRecord& f = *registries.frames.find(id);
    EXPECT_EQ(f.dict_frame_log_x, 140);
    EXPECT_EQ(f.dict_frame_log_y, 140);
    EXPECT_EQ(f.dict_frame_log_width, 240);

    // The top-left handle dragged past the bottom-right corner: the opposite corner stays.
    drag(140, 140, 600, 500);
    // The frame already has the minimum size of 240 by 140, so giving way to the opposite corner
    // leaves it unchanged.
    EXPECT_EQ(f.dict_frame_log_x, 140);
    EXPECT_EQ(f.dict_frame_log_y, 140);
    EXPECT_EQ(f.dict_frame_log_width, 240);
    EXPECT_EQ(f.dict_frame_log_height, 140);
    // The handle lies at 140 + 240 and 140 + 140. Moved to (700, 500), it leaves 700 - 140 = 560
    // and 500 - 140 = 360.
    drag(380, 280, 700, 500);  // bottom right
    EXPECT_EQ(f.dict_frame_log_width, 560);
    EXPECT_EQ(f.dict_frame_log_height, 360);
}

TEST_F(ElementDragTest, ASwimlaneMovesByItsLabelAndItsHandleSetsTheHeight) {
    const int id = _create_swimlane(elements, 500, 200);
    const SwimlaneRecord& lane = *registries.swimlanes.find(id);
    ASSERT_EQ(lane.dict_swimlane_log_y, 200);
    drag(50, 300, 50, 345);
    EXPECT_EQ(lane.dict_swimlane_log_y, 240);
    // The lane was created with x = 500 and still sits at 20: neither the creation argument nor
    // the drag sets its x here.
    EXPECT_EQ(lane.dict_swimlane_log_x, 20);

    drag(50, 480, 50, 2000);  // handle at the middle of the label's lower edge
    EXPECT_EQ(lane.dict_swimlane_log_height, 600);
    // After the first resize the lower edge lies at 240 + 600 = 840, so the handle has to be
    // gripped there.
    drag(50, 840, 50, 0);
    EXPECT_EQ(lane.dict_swimlane_log_height, 200);
}

TEST_F(ElementDragTest, GuidesFollowAMeanderDragAndGoAtTheRelease) {
    _create_box(elements, "production", 100, 100);
    const int id = _create_meander(elements, "meander_up", 100, 600);
    // A press on the stroke moves the whole meander, while one on a foot, as in the next test,
    // resizes it.
    dispatcher._on_canvas_button_press(at(200, 580));  // the stroke
    dispatcher._on_canvas_motion(at(241, 580));
    EXPECT_EQ(guides(), 2u);  // the box's bottom corners
    EXPECT_EQ(registries.meanders.find(id)->dict_meander_log_x1, 140);
    dispatcher._on_canvas_button_release(at(241, 580));
    EXPECT_EQ(guides(), 0u);
    // Both feet moved by 40, so the width of 200 is kept.
    EXPECT_EQ(registries.meanders.find(id)->dict_meander_log_x2, 340);
}

TEST_F(ElementDragTest, TheEndHandleDraggedPastTheStartStaysEightyRightOfIt) {
    const int id = _create_meander(elements, "meander_down", 100, 300);
    drag(300, 300, 20, 300);
    const MeanderRecord& m = *registries.meanders.find(id);
    EXPECT_EQ(m.dict_meander_log_x1, 100);
    EXPECT_EQ(m.dict_meander_log_x2, 180);
    EXPECT_EQ(guides(), 0u);
}

// The offset (-140, -100) would lead to (-40, 0); both coordinates are held at 20.
TEST_F(ElementDragTest, AMeanderSumMovesOnTheGrid) {
    const int id = _create_meander_sum(elements, 100, 100);
    drag(150, 110, 10, 10);
    const MeanderSumRecord& s = *registries.meander_sums.find(id);
    EXPECT_EQ(s.dict_meander_sum_log_x, 20);
    EXPECT_EQ(s.dict_meander_sum_log_y, 20);
}

TEST_F(ElementDragTest, DoubleClicksOpenTheEditorOfWhatWasHit) {
    const int rhomb = _create_rhomb(elements, "rhomb_material", 300, 300);
    const RhombRecord& r = *registries.rhombs.find(rhomb);
    // Aims at the label through its canvas coordinates, so the test does not depend on where the
    // rhomb places it.
    const auto label_at = [&](ItemId item) {
        const std::vector<double> c = canvas.coords(item);
        return at(c[0], c[1]);
    };
    dispatcher._on_canvas_double_click(label_at(r.dict_rhomb_id_label_text_id));
    dispatcher._on_canvas_double_click(at(300, 300));
    _create_frame(elements, 600, 100);
    dispatcher._on_canvas_double_click(at(700, 100));
    _create_meander(elements, "meander_up", 100, 600);
    dispatcher._on_canvas_double_click(at(200, 580));
    _create_meander_sum(elements, 500, 500);
    dispatcher._on_canvas_double_click(at(520, 505));
    // The whole list is compared, so the order counts and an extra call would fail. Editors open
    // 25 to the right of the pointer on the screen: (300, 300) is (1300, 800) there, which gives
    // 1325,800. The popup of the sum is logged without a position.
    const std::vector<std::string> expected = {
        "label editor rhomb_1 at " + FakeViewport::point(label_at(r.dict_rhomb_id_label_text_id).screen + QPoint(25, 0)),
        "symbol editor rhomb_1 at 1325,800",
        "label editor frame_1 at 1725,600",
        "label editor meander_1 at 1225,1080",
        "meander sum popup 1",
    };
    EXPECT_EQ(host.calls, expected);
}

TEST_F(ElementDragTest, ASwimlaneIsInsertedAtTheVisibleLeftEdgeWhateverThePointersX) {
    // Replaces the callback that reports the visible edge. The lane is expected 20 to the right of
    // it, at 320, although the pointer is at 700.
    elements.visible_left_edge = [] { return 300.0; };
    palette.armed_element_type = "swimlane";
    dispatcher._on_canvas_button_press(at(700, 410));
    ASSERT_EQ(registries.swimlanes.size(), 1u);
    const SwimlaneRecord& lane = registries.swimlanes.begin()->second;
    EXPECT_EQ(lane.dict_swimlane_log_y, 400);
    EXPECT_EQ(canvas.coords(lane.dict_swimlane_rect_id)[0], 320);
}

}  // namespace
}  // namespace zv::testing
