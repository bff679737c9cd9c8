// Moving the whole selection through the dispatcher: unsnapped while the
// pointer moves, on the grid after the release, docked ends following the
// selected elements only, and the Shift lock on the total movement.

#include "interaction/group_drag.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/relayout.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "interaction/selection.h"
#include "interaction/tests/interaction_fixture.h"

#include <map>

namespace zv::testing {
namespace {

// Drives group moves through pointer events or _move_selection_by, then compares the element
// records with the coordinates drawn on the canvas. A pointer test places and selects elements,
// then sends press, motion and release. Movement is measured as the total from the press, shown
// unsnapped during motion and rounded to multiples of 20 at the release, which also empties the
// selection; a key step snaps the same way but keeps the selection. The second fixture adds
// markers and flows that depend on the selected boxes, so its tests also check which items are
// lifted and whether everything has landed on its points.
class GroupDragTest : public InteractionFixture {
protected:
    // The result of find is dereferenced unchecked, so the id must exist. The tests count ids from
    // 1 in creation order for each kind. The reference reads the live record, so the same call
    // shows new values after a motion.
    BoxRecord& box(int id) { return *registries.boxes.find(id); }
    ConnectorRecord& connector(int id) { return *registries.connectors.find(id); }
    // The selection is given as canvas items, not record ids: the shape item for a box or marker,
    // the line item for a connector.
    void select(std::initializer_list<ItemId> items) { _set_selection(ictx, std::vector<ItemId>(items)); }
    // Returned by value, so a test can keep an end from before the drag and compare it with a
    // later reading.
    QPointF ends_start(int c) { return {connector(c).dict_connector_log_x1, connector(c).dict_connector_log_y1}; }
    QPointF ends_end(int c) { return {connector(c).dict_connector_log_x2, connector(c).dict_connector_log_y2}; }
    // The port centre comes from the canvas and is divided by the zoom, to be comparable with the
    // logical record values. Comparing an end with it ties the connector's record to where the
    // port is really drawn.
    QPointF port_centre_log(ItemId port) { return *port_centre(canvas, port) / zoom; }
};

TEST_F(GroupDragTest, ABoxAndAFreeConnectorMoveUnsnappedAndEndOnTheGridWithNothingSelected) {
    _create_box(elements, "production", 100, 100);
    // Both ends are free, so the connector moves as a whole when it is selected.
    const int c = _create_connector(elements, "push_material_connector", 100, 400, 300, 400);
    select({box(1).dict_box_shape_id, connector(c).dict_connector_line_id});

    dispatcher._on_canvas_button_press(at(150, 110));
    dispatcher._on_canvas_motion(at(160, 110));  // below the threshold: nothing moves
    EXPECT_EQ(box(1).dict_box_log_x, 100);
    // The offset counts from the press at (150, 110), not from the ignored motion: 177 - 150 = 27
    // and 123 - 110 = 13. The 10 units spent below the threshold are therefore included once the
    // drag starts.
    dispatcher._on_canvas_motion(at(177, 123));
    EXPECT_EQ(box(1).dict_box_log_x, 127);
    EXPECT_EQ(box(1).dict_box_log_y, 113);
    EXPECT_EQ(canvas.coords(box(1).dict_box_shape_id)[0], 127);
    EXPECT_EQ(ends_start(c), QPointF(127, 413));
    EXPECT_EQ(ends_end(c), QPointF(327, 413));

    dispatcher._on_canvas_button_release(at(177, 123));
    // Each coordinate goes to the nearest multiple of 20: 127 / 20 = 6.35 gives 120, and 113 / 20
    // = 5.65 also gives 120. For the connector, 413 / 20 = 20.65 gives 420.
    EXPECT_EQ(box(1).dict_box_log_x, 120);
    EXPECT_EQ(box(1).dict_box_log_y, 120);
    EXPECT_EQ(ends_start(c), QPointF(120, 420));
    EXPECT_EQ(ends_end(c), QPointF(320, 420));
    EXPECT_EQ(canvas.coords(connector(c).dict_connector_line_id), (std::vector<double>{120, 420, 320, 420}));
    EXPECT_TRUE(selected_items.empty());
    EXPECT_FALSE(session.selection.group_drag.group_drag_active);
    // Clearing the selection must also restore the unselected look, here the grey outline and the
    // connector's normal width. A selected box has a red outline instead.
    EXPECT_EQ(options(box(1).dict_box_shape_id).outline, QColor("#969696"));
    EXPECT_EQ(options(connector(c).dict_connector_line_id).width, 5);
}

TEST_F(GroupDragTest, AConnectorBetweenASelectedAndAnUnselectedBoxMovesOnlyItsSelectedEnd) {
    _create_box(elements, "production", 100, 100);
    _create_box(elements, "production", 600, 100);
    const int c = _create_connector(elements, "push_material_connector", 300, 300, 500, 300);
    dock(c, ConnectorEnd::start, box(1).dict_box_ports[1]);
    dock(c, ConnectorEnd::end, box(2).dict_box_ports[3]);
    // Taken after docking, because docking moves the end from (500, 300) to the port of box 2.
    const QPointF far_end = ends_end(c);
    select({box(1).dict_box_shape_id, connector(c).dict_connector_line_id});

    dispatcher._on_canvas_button_press(at(150, 110));
    dispatcher._on_canvas_motion(at(190, 170));
    // Checked before the release as well, since a docked end has to follow its port at every step
    // and not just when the drag finishes.
    EXPECT_EQ(ends_start(c), port_centre_log(box(1).dict_box_ports[1]));
    EXPECT_EQ(ends_end(c), far_end);
    dispatcher._on_canvas_button_release(at(190, 170));

    EXPECT_EQ(box(1).dict_box_log_x, 140);
    EXPECT_EQ(box(1).dict_box_log_y, 160);
    EXPECT_EQ(ends_start(c), port_centre_log(box(1).dict_box_ports[1]));
    // The connector is itself selected, yet this end must stay: its position belongs to the port
    // of box 2, which is not in the group.
    EXPECT_EQ(ends_end(c), far_end);
    EXPECT_EQ(box(2).dict_box_log_x, 600);
}

TEST_F(GroupDragTest, ShiftLocksTheTotalSoARightThenDownPathEndsPurelyVertical) {
    _create_box(elements, "production", 100, 100);
    _create_box(elements, "production", 400, 100);
    select({box(1).dict_box_shape_id, box(2).dict_box_shape_id});

    dispatcher._on_canvas_button_press(at(150, 110));
    // The totals are 40 across and 5 down, so the horizontal axis wins and the 5 is dropped: x
    // becomes 140 and y stays 100.
    dispatcher._on_canvas_motion(at(190, 115, false, /*shift=*/true));
    EXPECT_EQ(box(1).dict_box_log_x, 140);
    EXPECT_EQ(box(1).dict_box_log_y, 100);
    // Now the totals are 45 across and 60 down, so the lock changes to the vertical axis. The 40
    // already shown horizontally has to be taken back, which works only if the axis is chosen from
    // the total and not from each step.
    dispatcher._on_canvas_motion(at(195, 170, false, true));
    dispatcher._on_canvas_motion(at(197, 210, false, true));
    // The release passes no Shift flag, and x must still end at its start. Applying the raw
    // pointer offset of 47 here would put box 1 at 147, which snaps to 140.
    dispatcher._on_canvas_button_release(at(197, 210));
    for (int id : {1, 2}) {
        EXPECT_EQ(box(id).dict_box_log_x, id == 1 ? 100 : 400) << id;
        EXPECT_EQ(box(id).dict_box_log_y, 200) << id;
    }
}

TEST_F(GroupDragTest, StepsAreLogicalAtTheZoomAndTheReleaseSnapsHalvesToTheEvenMultiple) {
    zoom = 2;
    _create_box(elements, "production", 200, 200);  // logical (100, 100)
    select({box(1).dict_box_shape_id});
    dispatcher._on_canvas_button_press(at(250, 220));
    // Two motions of 30 canvas units each, so an error in converting or adding up steps would show
    // in the sum.
    dispatcher._on_canvas_motion(at(280, 220));
    dispatcher._on_canvas_motion(at(310, 220));  // 60 canvas units: 30 logical
    EXPECT_EQ(box(1).dict_box_log_x, 130);
    EXPECT_EQ(canvas.coords(box(1).dict_box_shape_id)[0], 260);
    dispatcher._on_canvas_button_release(at(310, 220));
    // 130 / 20 = 6.5 is exactly between two grid lines. The tie goes to the even multiple, 6,
    // giving 120; rounding halves up would give 140.
    EXPECT_EQ(box(1).dict_box_log_x, 120);
}

TEST_F(GroupDragTest, AClickOnASelectedElementEndsTheGroupDragAndEmptiesTheSelection) {
    _create_box(elements, "production", 100, 100);
    select({box(1).dict_box_shape_id});
    dispatcher._on_canvas_button_press(at(150, 110));
    // The press alone activates the group drag, before any motion. The release must therefore
    // clean up even when the threshold was never passed.
    EXPECT_TRUE(session.selection.group_drag.group_drag_active);
    // The pressed item belongs to an element that could also be dragged alone, so the press has to
    // choose the group mode instead of this one.
    EXPECT_FALSE(std::holds_alternative<FourPortDrag>(session.drag.drag_data.mode));
    dispatcher._on_canvas_button_release(at(150, 110));
    EXPECT_EQ(box(1).dict_box_log_x, 100);
    EXPECT_TRUE(selected_items.empty());
    EXPECT_FALSE(session.selection.group_drag.group_drag_active);
}

TEST_F(GroupDragTest, EveryKindMovesByTheSameStep) {
    const std::string node = _create_node(elements, 100, 100);
    const int rhomb = _create_rhomb(elements, "rhomb_material", 300, 200);
    const int frame = _create_frame(elements, 500, 100);
    const int meander = _create_meander(elements, "meander_up", 100, 500);
    const int sum = _create_meander_sum(elements, 500, 400);
    const int docked = _create_connector(elements, "push_info_connector", 100, 700, 200, 700);
    // Kept as an item id, so the later check asks for this port's centre again after the rhomb has
    // moved.
    const ItemId rhomb_port = registries.rhombs.find(rhomb)->dict_rhomb_ports[0];
    dock(docked, ConnectorEnd::end, rhomb_port);
    // The rubber band takes them all (the connector too, which stays put:
    // only its docked end follows the rhomb).
    dispatcher._on_canvas_button_press(at(40, 40));
    dispatcher._on_canvas_motion(at(790, 790));
    dispatcher._on_canvas_button_release(at(790, 790));
    // Stops the test here if the band missed an element, since the positions below would then fail
    // for a misleading reason.
    ASSERT_EQ(_selected_elements(elements, session.selection).size(), 6u);

    // The press must hit a selected element to drag the group. Reading the drawn centre avoids
    // relying on how the given position relates to the disc.
    const QPointF node_disc = canvas.bbox(*_get_all_4_port_elements_shape_id(registries, node))->center();
    dispatcher._on_canvas_button_press(at(node_disc.x(), node_disc.y()));
    dispatcher._on_canvas_motion(at(node_disc.x() + 40, node_disc.y() + 20));
    dispatcher._on_canvas_button_release(at(node_disc.x() + 40, node_disc.y() + 20));

    // The step of (40, 20) keeps these coordinates on multiples of 20, so the release's snap
    // changes nothing and every kind shows the plain step.
    EXPECT_EQ(registries.nodes.find(1)->dict_node_log_x, 140);
    EXPECT_EQ(registries.nodes.find(1)->dict_node_log_y, 120);
    EXPECT_EQ(registries.rhombs.find(rhomb)->dict_rhomb_log_x, 340);
    EXPECT_EQ(registries.rhombs.find(rhomb)->dict_rhomb_log_y, 220);
    EXPECT_EQ(registries.frames.find(frame)->dict_frame_log_x, 540);
    EXPECT_EQ(registries.frames.find(frame)->dict_frame_log_y, 120);
    const MeanderRecord& m = *registries.meanders.find(meander);
    EXPECT_EQ((std::vector<double>{m.dict_meander_log_x1, m.dict_meander_log_y1, m.dict_meander_log_x2,
                                   m.dict_meander_log_y2}),
              (std::vector<double>{140, 520, 340, 520}));
    EXPECT_EQ(registries.meander_sums.find(sum)->dict_meander_sum_log_x, 540);
    EXPECT_EQ(registries.meander_sums.find(sum)->dict_meander_sum_log_y, 420);
    // With one end docked, the free end does not take the step. The connector stretches between
    // its old start and the moved rhomb port.
    EXPECT_EQ(ends_start(docked), QPointF(100, 700));
    EXPECT_EQ(ends_end(docked), port_centre_log(rhomb_port));
    EXPECT_TRUE(selected_items.empty());
}

TEST_F(GroupDragTest, AFixedMarkerSelectedWithoutItsBoxStaysOnItsPoint) {
    translations["language_marker_letter_pacemaker"] = "P";
    _create_box(elements, "production", 200, 200);
    const std::string marker = _create_marker(elements, "pacemaker", 400, 600);
    ASSERT_TRUE(_fix_marker_to_point(elements, 1, {ElementKind::box, 1, "NW"}));
    // Redraws the marker after fixing it, so that the drawn shape is at the recorded point when
    // the press below aims there.
    _update_all_4_port_elements_canvas_geometry(elements, marker);
    const MarkerRecord& m = *registries.markers.find(1);
    // A copy of the coordinates, while m is a reference to the live record. The checks below
    // therefore compare the original point with the current state.
    const QPointF point(m.dict_marker_log_x, m.dict_marker_log_y);
    select({m.dict_marker_shape_id});

    dispatcher._on_canvas_button_press(at(point.x(), point.y()));
    dispatcher._on_canvas_motion(at(point.x() + 100, point.y() + 130));
    // A fixed marker takes its position from its point, and the box owning that point is not
    // selected. The marker must not move even temporarily, so this is checked before the release
    // too.
    EXPECT_EQ(QPointF(m.dict_marker_log_x, m.dict_marker_log_y), point);
    dispatcher._on_canvas_button_release(at(point.x() + 100, point.y() + 130));
    EXPECT_EQ(QPointF(m.dict_marker_log_x, m.dict_marker_log_y), point);
    EXPECT_EQ(canvas.bbox(m.dict_marker_shape_id)->center(), point);
    EXPECT_TRUE(m.dict_marker_is_fixated);
    EXPECT_EQ(options(m.dict_marker_ring_id).outline, QColor("#969696"));
}


// The selected boxes, the markers fixed to them or to the flow between them,
// and that flow ride the canvas lift while the pointer moves; flows to
// elements outside the group are re-laid at every step. After the release
// everything stands where the records say, on the grid, and on its points.
class LiftedGroupDragTest : public GroupDragTest {
protected:
    // Runs for every test, as each gets a fresh fixture. The order matters: the flow between the
    // boxes must exist before a marker can be fixed to it, and the first marker is fixed before
    // the outward flow docks at its port. That builds a chain in which box 1 carries a marker and
    // the marker carries one end of a flow whose other end stays at box 3.
    LiftedGroupDragTest() {
        translations["language_marker_letter_pacemaker"] = "P";
        _create_box(elements, "production", 100, 100);
        _create_box(elements, "production", 600, 100);
        _create_box(elements, "production", 100, 1000);  // outside the group
        between = _create_connector(elements, "push_material_connector", 0, 0, 100, 0);
        dock(between, ConnectorEnd::start, box(1).dict_box_ports[1]);
        dock(between, ConnectorEnd::end, box(2).dict_box_ports[3]);
        on_box = marker_at(400, 800);
        fix(on_box, ElementKind::box, 1, "NW");
        on_flow = marker_at(700, 800);
        fix(on_flow, ElementKind::connector, between, "W");
        outward = _create_connector(elements, "push_info_connector", 0, 0, 100, 0);
        dock(outward, ConnectorEnd::start, marker(on_box).dict_marker_ports[0]);
        dock(outward, ConnectorEnd::end, box(3).dict_box_ports[0]);
        select({box(1).dict_box_shape_id, box(2).dict_box_shape_id});
    }
    // _create_marker returns a tag, while the registry is looked up by the number inside it.
    int marker_at(double x, double y) { return _split_element_tag(_create_marker(elements, "pacemaker", x, y))->id; }
    MarkerRecord& marker(int id) { return *registries.markers.find(id); }
    // Where the canvas shows the marker, in logical units. recorded_centre gives the same point
    // from the record, so a difference between them means drawing and data have come apart.
    QPointF drawn_centre(int m) { return canvas.bbox(marker(m).dict_marker_shape_id)->center() / zoom; }
    QPointF recorded_centre(int m) { return {marker(m).dict_marker_log_x, marker(m).dict_marker_log_y}; }
    // Where a point of the registry puts its marker.
    QPointF point_of(ElementKind kind, int id, const char* key) {
        const FixationPointEntry* p = registries.fixation_points.find({kind, id, key});
        // A missing point gives (-1, -1), so the comparison fails with readable values and no null
        // pointer is followed.
        return p ? QPointF(p->marker_log_x, p->marker_log_y) : QPointF(-1, -1);
    }
    // The coordinates are a flat list of x, y pairs, so the first and last pairs are the ends,
    // however many bends lie between. For {120, 420, 320, 420} these are (120, 420) and (320,
    // 420). The ASSERT leaves only this helper, not the calling test.
    void expect_line_on_record_ends(int c) {
        const std::vector<double> line = canvas.coords(connector(c).dict_connector_line_id);
        ASSERT_GE(line.size(), 4u);
        EXPECT_EQ(QPointF(line.front(), line[1]) / zoom, ends_start(c)) << "connector " << c;
        EXPECT_EQ(QPointF(line[line.size() - 2], line.back()) / zoom, ends_end(c)) << "connector " << c;
    }
    // The state required after any completed move: no item is still lifted, both markers agree
    // with their registry points in record and drawing, docked ends sit on their ports, and lines
    // are drawn to the recorded ends. The ring colour shows that the marker is not left looking
    // selected.
    void expect_landed() {
        for (const ItemId id : canvas.find_all()) EXPECT_FALSE(canvas.is_lifted(id)) << "item " << id;
        EXPECT_EQ(recorded_centre(on_box), point_of(ElementKind::box, 1, "NW"));
        EXPECT_EQ(drawn_centre(on_box), recorded_centre(on_box));
        EXPECT_EQ(recorded_centre(on_flow), point_of(ElementKind::connector, between, "W"));
        EXPECT_EQ(drawn_centre(on_flow), recorded_centre(on_flow));
        EXPECT_EQ(ends_start(between), port_centre_log(box(1).dict_box_ports[1]));
        EXPECT_EQ(ends_end(between), port_centre_log(box(2).dict_box_ports[3]));
        EXPECT_EQ(ends_start(outward), port_centre_log(marker(on_box).dict_marker_ports[0]));
        EXPECT_EQ(ends_end(outward), port_centre_log(box(3).dict_box_ports[0]));
        expect_line_on_record_ends(between);
        expect_line_on_record_ends(outward);
        EXPECT_EQ(options(marker(on_box).dict_marker_ring_id).outline, QColor("#969696"));
    }

    // These initialisers run before the constructor's body, which then stores the real ids.
    int between = 0, on_box = 0, on_flow = 0, outward = 0;
};

TEST_F(LiftedGroupDragTest, TheRigidPartMovesWithThePointerAndFlowsOutwardFollow) {
    const QPointF box_centre = canvas.bbox(box(1).dict_box_shape_id)->center();
    const QPointF marker_before = drawn_centre(on_box), flow_marker_before = drawn_centre(on_flow);
    dispatcher._on_canvas_button_press(at(box_centre.x(), box_centre.y()));
    dispatcher._on_canvas_motion(at(box_centre.x() + 20, box_centre.y() + 5));
    // The second motion arrives with the drag already running. It must lead to a total of (37, 23)
    // from the press and not add to the earlier (20, 5).
    dispatcher._on_canvas_motion(at(box_centre.x() + 37, box_centre.y() + 23));

    EXPECT_TRUE(canvas.is_lifted(box(1).dict_box_shape_id));
    EXPECT_TRUE(canvas.is_lifted(connector(between).dict_connector_line_id));
    EXPECT_TRUE(canvas.is_lifted(marker(on_flow).dict_marker_shape_id));
    // The outward flow cannot be lifted with the group, because its other end stays at box 3. It
    // changes shape at each step instead of shifting as a whole.
    EXPECT_FALSE(canvas.is_lifted(connector(outward).dict_connector_line_id));
    EXPECT_FALSE(canvas.is_lifted(box(3).dict_box_shape_id));
    // The record follows the pointer too, although the box is lifted. Flows laid again during the
    // drag can therefore work from current positions.
    EXPECT_EQ(box(1).dict_box_log_x, 137);
    EXPECT_EQ(canvas.bbox(box(1).dict_box_shape_id)->center(), box_centre + QPointF(37, 23));
    EXPECT_EQ(drawn_centre(on_box), marker_before + QPointF(37, 23));
    EXPECT_EQ(drawn_centre(on_flow), flow_marker_before + QPointF(37, 23));
    EXPECT_EQ(ends_start(between), port_centre_log(box(1).dict_box_ports[1]));
    EXPECT_EQ(ends_start(outward), port_centre_log(marker(on_box).dict_marker_ports[0]));
    expect_line_on_record_ends(between);
    expect_line_on_record_ends(outward);
    const QPointF moved = box_centre + QPointF(37, 23);
    // Hit testing must find a lifted item where it is shown, not where it was before the lift.
    const std::vector<ItemId> hits = canvas.find_overlapping(moved.x(), moved.y(), moved.x() + 1, moved.y() + 1);
    EXPECT_NE(std::find(hits.begin(), hits.end(), box(1).dict_box_shape_id), hits.end());

    dispatcher._on_canvas_button_release(at(box_centre.x() + 37, box_centre.y() + 23));
    // 137 rounds to 140 and 123 to 120, while box 2 goes from 637 to 640. The snap thus moves the
    // whole group by a further (3, -3), which markers and flows must take as well.
    EXPECT_EQ(box(1).dict_box_log_x, 140);
    EXPECT_EQ(box(1).dict_box_log_y, 120);
    EXPECT_EQ(box(2).dict_box_log_x, 640);
    EXPECT_EQ(canvas.coords(box(1).dict_box_shape_id)[0], 140);
    expect_landed();
}

// Found by the undo property test: the release's snap moved the flow
// between the boxes after the ends docked at that flow's own ports were
// placed, and they stayed a few pixels off.
TEST_F(LiftedGroupDragTest, EndsDockedAtARidingFlowsPortFollowTheSnap) {
    const int docked = _create_connector(elements, "push_info_connector", 300, 900, 500, 900);
    // This adds another link to the chain: the boxes place the flow, the flow places its port, and
    // the port places this end. They have to be settled in that order.
    dock(docked, ConnectorEnd::end, connector(between).dict_connector_ports[0]);
    const QPointF box_centre = canvas.bbox(box(1).dict_box_shape_id)->center();
    dispatcher._on_canvas_button_press(at(box_centre.x(), box_centre.y()));
    dispatcher._on_canvas_motion(at(box_centre.x() + 20, box_centre.y() + 5));
    dispatcher._on_canvas_motion(at(box_centre.x() + 37, box_centre.y() + 23));
    dispatcher._on_canvas_button_release(at(box_centre.x() + 37, box_centre.y() + 23));
    // Confirms that the snap really moved something. Without a correction, an end placed too early
    // would still be right and the test would prove nothing.
    ASSERT_EQ(box(1).dict_box_log_x, 140);  // snapped from 137
    EXPECT_EQ(ends_end(docked), port_centre_log(connector(between).dict_connector_ports[0]));
    expect_line_on_record_ends(docked);
}

TEST_F(LiftedGroupDragTest, SelectedFixedMarkersRideWithTheirBoxAndTheirFlow) {
    // The markers now have two reasons to move, being selected and being fixed to something that
    // moves. They must still take the step once: applied twice, it would shift them by (74, 46).
    select({box(1).dict_box_shape_id, box(2).dict_box_shape_id, marker(on_box).dict_marker_shape_id,
            marker(on_flow).dict_marker_shape_id});
    // Every item of each marker: shape, ring, letter and ports.
    std::map<ItemId, QPointF> before;
    for (const int m : {on_box, on_flow})
        for (const ItemId id : canvas.find_withtag(make_element_tag(ElementKind::marker, m)))
            before[id] = canvas.bbox(id)->center();
    // Guards the comparison loop below, which would pass without checking anything if the tag
    // lookup found no items.
    ASSERT_GE(before.size(), 8u);
    const QPointF box_centre = canvas.bbox(box(1).dict_box_shape_id)->center();
    dispatcher._on_canvas_button_press(at(box_centre.x(), box_centre.y()));
    dispatcher._on_canvas_motion(at(box_centre.x() + 20, box_centre.y() + 5));
    dispatcher._on_canvas_motion(at(box_centre.x() + 37, box_centre.y() + 23));

    // Checking each marker item against the shift of the box shows that they move as one rigid
    // piece, with no ring, letter or port left behind.
    const QPointF box_moved = canvas.bbox(box(1).dict_box_shape_id)->center() - box_centre;
    EXPECT_EQ(box_moved, QPointF(37, 23));
    for (const auto& [id, centre] : before)
        EXPECT_EQ(canvas.bbox(id)->center() - centre, box_moved) << "item " << id << " " << tags(id)[1];
    EXPECT_EQ(ends_start(outward), port_centre_log(marker(on_box).dict_marker_ports[0]));
    expect_line_on_record_ends(outward);

    dispatcher._on_canvas_button_release(at(box_centre.x() + 37, box_centre.y() + 23));
    EXPECT_EQ(box(1).dict_box_log_x, 140);
    EXPECT_EQ(box(1).dict_box_log_y, 120);
    EXPECT_TRUE(marker(on_box).dict_marker_is_fixated);
    EXPECT_TRUE(selected_items.empty());
    expect_landed();
}

TEST_F(LiftedGroupDragTest, AReleaseBackOnTheGridStillPutsTheMarkersOnTheirPoints) {
    const QPointF press = canvas.bbox(box(1).dict_box_shape_id)->center();
    dispatcher._on_canvas_button_press(at(press.x(), press.y()));
    dispatcher._on_canvas_motion(at(press.x() + 40, press.y() + 20));  // lands on the grid: no snap needed
    // The total of (40, 20) gives 140 and 120, so the snap correction is zero. The release must
    // not skip its final work for that reason: the items still have to be lowered and the markers
    // set on their points.
    dispatcher._on_canvas_button_release(at(press.x() + 40, press.y() + 20));
    EXPECT_EQ(box(1).dict_box_log_x, 140);
    EXPECT_EQ(box(1).dict_box_log_y, 120);
    expect_landed();
}

TEST_F(LiftedGroupDragTest, AZoomRelayoutDuringTheDragLeavesEverythingRightAtTheRelease) {
    const QPointF press = canvas.bbox(box(1).dict_box_shape_id)->center();
    dispatcher._on_canvas_button_press(at(press.x(), press.y()));
    dispatcher._on_canvas_motion(at(press.x() + 30, press.y() + 10));
    // The relayout draws from the records, which already hold the first step of (30, 10). A lift
    // offset added on top of that would count the step twice.
    relayout_all_elements(elements);  // what a zoom step does to every element
    dispatcher._on_canvas_motion(at(press.x() + 57, press.y() + 43));
    // The total from the press must still hold after the relayout. The release then rounds 157 to
    // 160 and 143 to 140.
    EXPECT_EQ(canvas.bbox(box(1).dict_box_shape_id)->center(), press + QPointF(57, 43));
    dispatcher._on_canvas_button_release(at(press.x() + 57, press.y() + 43));
    EXPECT_EQ(box(1).dict_box_log_x, 160);
    EXPECT_EQ(box(1).dict_box_log_y, 140);
    EXPECT_EQ(canvas.coords(box(1).dict_box_shape_id)[0], 160);
    expect_landed();
}

// The arrow keys: a group drag by the key's step, from press to release.
TEST_F(LiftedGroupDragTest, AKeyStepMovesTheGroupAsADragByItAndKeepsTheSelection) {
    // One call covers the whole move, including the snap and the lowering of the items, so the
    // landed state is checked directly afterwards.
    _move_selection_by(ictx, 20, 0);
    EXPECT_EQ(box(1).dict_box_log_x, 120);
    EXPECT_EQ(box(2).dict_box_log_x, 620);
    EXPECT_EQ(box(3).dict_box_log_x, 100);  // not selected
    expect_landed();
    EXPECT_FALSE(session.selection.group_drag.group_drag_active);
    // Still the selected colour, because unlike a pointer release the key step leaves the group
    // selected for the next key.
    EXPECT_EQ(options(box(1).dict_box_shape_id).outline, QColor("#FF0000"));

    // The next key moves the same selection; five steps at once go as far.
    _move_selection_by(ictx, 0, 100);
    EXPECT_EQ(box(1).dict_box_log_y, 200);
    EXPECT_EQ(box(2).dict_box_log_y, 200);
    expect_landed();
    EXPECT_EQ(selected_items.size(), 2u);
}

TEST_F(GroupDragTest, AKeyStepSnapsAsTheReleaseDoesAndIsExactAtAnyZoom) {
    zoom = 0.7;
    _create_box(elements, "production", 70, 70);
    _create_box(elements, "production", 70, 70);
    const int c = _create_connector(elements, "push_material_connector", 70, 280, 210, 280);
    // As an older document may leave them: one box off the grid.
    _set_all_4_port_elements_log_position(registries, "box_1", 100, 100);
    _set_all_4_port_elements_log_position(registries, "box_2", 110, 100);
    // The records are written directly, so they hold exact whole numbers whatever dividing the
    // canvas positions by 0.7 gave. The relayout then brings the drawing into line with them.
    connector(c).dict_connector_log_x1 = 100;
    connector(c).dict_connector_log_y1 = 400;
    connector(c).dict_connector_log_x2 = 300;
    connector(c).dict_connector_log_y2 = 400;
    relayout_all_elements(elements);
    select({box(1).dict_box_shape_id, box(2).dict_box_shape_id, connector(c).dict_connector_line_id});
    _move_selection_by(ictx, -20, 0);
    EXPECT_EQ(box(1).dict_box_log_x, 80);
    // 90 / 20 = 4.5 goes to 4, giving 80, so both boxes end at the same x. A conversion error that
    // made it slightly more than 90 would give 100, so the logical step must arrive exactly.
    EXPECT_EQ(box(2).dict_box_log_x, 80);  // 90 is a half: the even multiple
    EXPECT_EQ(ends_start(c), QPointF(80, 400));
    EXPECT_EQ(ends_end(c), QPointF(280, 400));

    // Nothing selected: nothing moves.
    _set_selection(ictx, {});
    _move_selection_by(ictx, 20, 0);
    EXPECT_EQ(box(1).dict_box_log_x, 80);
}

TEST_F(GroupDragTest, AKeyStepStopsAtTheEdgesOfTheWorld) {
    _create_box(elements, "production", 40, 40);
    // The furthest x allowed: the box's right edge then stays 20 short of the world's width,
    // matching the limit of 20 at the left and top.
    const double far_x = world.canvas_width_log - 200 - 20;  // a box is 200 wide
    _create_box(elements, "production", far_x, 400);
    select({box(1).dict_box_shape_id});
    _move_selection_by(ictx, -20, -20);
    EXPECT_EQ(QPointF(box(1).dict_box_log_x, box(1).dict_box_log_y), QPointF(20, 20));
    // The box already stands at the limit of 20, and another step would take it to 0. Repeated
    // calls must neither move it nor build up an offset that the later step back would first have
    // to use up.
    for (int i = 0; i < 3; ++i) _move_selection_by(ictx, -20, 0);  // a held key
    _move_selection_by(ictx, 0, -100);
    EXPECT_EQ(QPointF(box(1).dict_box_log_x, box(1).dict_box_log_y), QPointF(20, 20));
    _move_selection_by(ictx, 20, 0);  // back inside: moves
    EXPECT_EQ(box(1).dict_box_log_x, 40);

    select({box(2).dict_box_shape_id});
    _move_selection_by(ictx, 100, 0);
    // A step of 100 is larger than the space left, which is none, so the box keeps its x. The next
    // call shows that it can still move down along that edge.
    EXPECT_EQ(box(2).dict_box_log_x, far_x);
    _move_selection_by(ictx, 0, 100);
    EXPECT_EQ(box(2).dict_box_log_y, 500);
}

TEST_F(GroupDragTest, AKeyStepDuringAPointerGroupDragDoesNothing) {
    _create_box(elements, "production", 100, 100);
    select({box(1).dict_box_shape_id});
    dispatcher._on_canvas_button_press(at(150, 110));
    dispatcher._on_canvas_motion(at(190, 110));
    // The pointer drag owns the group until its release, so the key step is dropped and not
    // queued: y is still 100 at the end, and only the pointer's 40 counts.
    _move_selection_by(ictx, 0, 20);
    EXPECT_EQ(box(1).dict_box_log_y, 100);
    dispatcher._on_canvas_button_release(at(190, 110));
    EXPECT_EQ(box(1).dict_box_log_x, 140);
    EXPECT_EQ(box(1).dict_box_log_y, 100);
}
}  // namespace
}  // namespace zv::testing
