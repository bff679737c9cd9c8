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
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "interaction/selection.h"
#include "interaction/tests/interaction_fixture.h"

namespace zv::testing {
namespace {

class GroupDragTest : public InteractionFixture {
protected:
    BoxRecord& box(int id) { return *registries.boxes.find(id); }
    ConnectorRecord& connector(int id) { return *registries.connectors.find(id); }
    void select(std::initializer_list<ItemId> items) { _set_selection(ictx, std::vector<ItemId>(items)); }
    QPointF ends_start(int c) { return {connector(c).dict_connector_log_x1, connector(c).dict_connector_log_y1}; }
    QPointF ends_end(int c) { return {connector(c).dict_connector_log_x2, connector(c).dict_connector_log_y2}; }
    QPointF port_centre_log(ItemId port) { return *port_centre(canvas, port) / zoom; }
};

TEST_F(GroupDragTest, ABoxAndAFreeConnectorMoveUnsnappedAndEndOnTheGridWithNothingSelected) {
    _create_box(elements, "production", 100, 100);
    const int c = _create_connector(elements, "push_material_connector", 100, 400, 300, 400);
    select({box(1).dict_box_shape_id, connector(c).dict_connector_line_id});

    dispatcher._on_canvas_button_press(at(150, 110));
    dispatcher._on_canvas_motion(at(160, 110));  // below the threshold: nothing moves
    EXPECT_EQ(box(1).dict_box_log_x, 100);
    dispatcher._on_canvas_motion(at(177, 123));
    EXPECT_EQ(box(1).dict_box_log_x, 127);
    EXPECT_EQ(box(1).dict_box_log_y, 113);
    EXPECT_EQ(canvas.coords(box(1).dict_box_shape_id)[0], 127);
    EXPECT_EQ(ends_start(c), QPointF(127, 413));
    EXPECT_EQ(ends_end(c), QPointF(327, 413));

    dispatcher._on_canvas_button_release(at(177, 123));
    EXPECT_EQ(box(1).dict_box_log_x, 120);
    EXPECT_EQ(box(1).dict_box_log_y, 120);
    EXPECT_EQ(ends_start(c), QPointF(120, 420));
    EXPECT_EQ(ends_end(c), QPointF(320, 420));
    EXPECT_EQ(canvas.coords(connector(c).dict_connector_line_id), (std::vector<double>{120, 420, 320, 420}));
    EXPECT_TRUE(selected_items.empty());
    EXPECT_FALSE(session.selection.group_drag.group_drag_active);
    EXPECT_EQ(options(box(1).dict_box_shape_id).outline, QColor("#969696"));
    EXPECT_EQ(options(connector(c).dict_connector_line_id).width, 5);
}

TEST_F(GroupDragTest, AConnectorBetweenASelectedAndAnUnselectedBoxMovesOnlyItsSelectedEnd) {
    _create_box(elements, "production", 100, 100);
    _create_box(elements, "production", 600, 100);
    const int c = _create_connector(elements, "push_material_connector", 300, 300, 500, 300);
    dock(c, ConnectorEnd::start, box(1).dict_box_ports[1]);
    dock(c, ConnectorEnd::end, box(2).dict_box_ports[3]);
    const QPointF far_end = ends_end(c);
    select({box(1).dict_box_shape_id, connector(c).dict_connector_line_id});

    dispatcher._on_canvas_button_press(at(150, 110));
    dispatcher._on_canvas_motion(at(190, 170));
    EXPECT_EQ(ends_start(c), port_centre_log(box(1).dict_box_ports[1]));
    EXPECT_EQ(ends_end(c), far_end);
    dispatcher._on_canvas_button_release(at(190, 170));

    EXPECT_EQ(box(1).dict_box_log_x, 140);
    EXPECT_EQ(box(1).dict_box_log_y, 160);
    EXPECT_EQ(ends_start(c), port_centre_log(box(1).dict_box_ports[1]));
    EXPECT_EQ(ends_end(c), far_end);
    EXPECT_EQ(box(2).dict_box_log_x, 600);
}

TEST_F(GroupDragTest, ShiftLocksTheTotalSoARightThenDownPathEndsPurelyVertical) {
    _create_box(elements, "production", 100, 100);
    _create_box(elements, "production", 400, 100);
    select({box(1).dict_box_shape_id, box(2).dict_box_shape_id});

    dispatcher._on_canvas_button_press(at(150, 110));
    dispatcher._on_canvas_motion(at(190, 115, false, /*shift=*/true));
    EXPECT_EQ(box(1).dict_box_log_x, 140);
    EXPECT_EQ(box(1).dict_box_log_y, 100);
    dispatcher._on_canvas_motion(at(195, 170, false, true));
    dispatcher._on_canvas_motion(at(197, 210, false, true));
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
    dispatcher._on_canvas_motion(at(280, 220));
    dispatcher._on_canvas_motion(at(310, 220));  // 60 canvas units: 30 logical
    EXPECT_EQ(box(1).dict_box_log_x, 130);
    EXPECT_EQ(canvas.coords(box(1).dict_box_shape_id)[0], 260);
    dispatcher._on_canvas_button_release(at(310, 220));
    EXPECT_EQ(box(1).dict_box_log_x, 120);
}

TEST_F(GroupDragTest, AClickOnASelectedElementEndsTheGroupDragAndEmptiesTheSelection) {
    _create_box(elements, "production", 100, 100);
    select({box(1).dict_box_shape_id});
    dispatcher._on_canvas_button_press(at(150, 110));
    EXPECT_TRUE(session.selection.group_drag.group_drag_active);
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
    const ItemId rhomb_port = registries.rhombs.find(rhomb)->dict_rhomb_ports[0];
    dock(docked, ConnectorEnd::end, rhomb_port);
    // The rubber band takes them all (the connector too, which stays put:
    // only its docked end follows the rhomb).
    dispatcher._on_canvas_button_press(at(40, 40));
    dispatcher._on_canvas_motion(at(790, 790));
    dispatcher._on_canvas_button_release(at(790, 790));
    ASSERT_EQ(_selected_elements(elements, session.selection).size(), 6u);

    const QPointF node_disc = canvas.bbox(*_get_all_4_port_elements_shape_id(registries, node))->center();
    dispatcher._on_canvas_button_press(at(node_disc.x(), node_disc.y()));
    dispatcher._on_canvas_motion(at(node_disc.x() + 40, node_disc.y() + 20));
    dispatcher._on_canvas_button_release(at(node_disc.x() + 40, node_disc.y() + 20));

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
    EXPECT_EQ(ends_start(docked), QPointF(100, 700));
    EXPECT_EQ(ends_end(docked), port_centre_log(rhomb_port));
    EXPECT_TRUE(selected_items.empty());
}

TEST_F(GroupDragTest, AFixedMarkerSelectedWithoutItsBoxStaysOnItsPoint) {
    translations["language_marker_letter_pacemaker"] = "P";
    _create_box(elements, "production", 200, 200);
    const std::string marker = _create_marker(elements, "pacemaker", 400, 600);
    ASSERT_TRUE(_fix_marker_to_point(elements, 1, {ElementKind::box, 1, "NW"}));
    _update_all_4_port_elements_canvas_geometry(elements, marker);
    const MarkerRecord& m = *registries.markers.find(1);
    const QPointF point(m.dict_marker_log_x, m.dict_marker_log_y);
    select({m.dict_marker_shape_id});

    dispatcher._on_canvas_button_press(at(point.x(), point.y()));
    dispatcher._on_canvas_motion(at(point.x() + 100, point.y() + 130));
    EXPECT_EQ(QPointF(m.dict_marker_log_x, m.dict_marker_log_y), point);
    dispatcher._on_canvas_button_release(at(point.x() + 100, point.y() + 130));
    EXPECT_EQ(QPointF(m.dict_marker_log_x, m.dict_marker_log_y), point);
    EXPECT_EQ(canvas.bbox(m.dict_marker_shape_id)->center(), point);
    EXPECT_TRUE(m.dict_marker_is_fixated);
    EXPECT_EQ(options(m.dict_marker_ring_id).outline, QColor("#969696"));
}

}  // namespace
}  // namespace zv::testing
