// The connector interaction driven through the dispatcher with pointer events.

#include "interaction/connector_interaction.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "interaction/tests/interaction_fixture.h"

namespace zv::testing {
namespace {

using Mode = ConnectorUiState::Mode;

// Sends presses, moves and releases through the dispatcher and checks three things: the
// interaction state, the connector's end points and the docking lists of the ports.
class ConnectorInteractionTest : public InteractionFixture {
protected:
    ConnectorInteractionTest() {
        // A production box at (100, 100): ports top (200, 100), right (300, 180), left (100, 180).
        _create_box(elements, "production", 100, 100);
    }

    // The first box in the registry, which is the one the constructor creates.
    const BoxRecord& box() { return registries.boxes.begin()->second; }
    ConnectorRecord& connector(int id) { return *registries.connectors.find(id); }
    // Resets the interaction after creating the connector, so that the first click of a test does
    // not meet a state left over from before.
    int make(double x1, double y1, double x2, double y2, const char* type = "pull_material_connector") {
        const int id = _create_connector(elements, type, x1, y1, x2, y2);
        _connector_reset_state(ictx);
        return id;
    }
    // The end points as x1, y1, x2, y2: indices 0 and 1 are the start, 2 and 3 the end.
    std::vector<double> ends(int id) {
        const ConnectorRecord& c = connector(id);
        return {c.dict_connector_log_x1, c.dict_connector_log_y1, c.dict_connector_log_x2, c.dict_connector_log_y2};
    }
    void press(double x, double y) { dispatcher._on_canvas_button_press(at(x, y)); }
    void move(double x, double y) { dispatcher._on_canvas_motion(at(x, y)); }
    void release(double x, double y) { dispatcher._on_canvas_button_release(at(x, y)); }
    void click(double x, double y) {
        press(x, y);
        release(x, y);
    }
    // Two moves, the first to the halfway point, so that the drag is under way before the pointer
    // arrives. From (500, 400) to (533, 417) the first goes to (516.5, 408.5).
    void drag(double x0, double y0, double x1, double y1) {
        press(x0, y0);
        move((x0 + x1) / 2, (y0 + y1) / 2);
        move(x1, y1);
        release(x1, y1);
    }
    const ConnectorUiState& ui() const { return session.connector_ui; }
    // Returns a copy in docking order, and an empty list for a port that has no record.
    std::vector<DockedEnd> docked_at(ItemId port) {
        const PortRecord* record = registries.port_links.find(port);
        return record ? record->connectors : std::vector<DockedEnd>{};
    }
    // Clicks the connector's end dot, then the port: docks that end there.
    void dock_by_clicks(double dot_x, double dot_y, double port_x, double port_y) {
        click(dot_x, dot_y);
        click(port_x, port_y);
    }
};

TEST_F(ConnectorInteractionTest, AClickOnAFreeEndDotSelectsItWithoutMovingIt) {
    const int id = make(400, 400, 600, 400);
    click(600, 400);
    EXPECT_EQ(ui().mode, Mode::end_selected);
    EXPECT_EQ(ui().connector_id, id);
    EXPECT_EQ(ui().end, ConnectorEnd::end);
    EXPECT_EQ(ends(id), (std::vector<double>{400, 400, 600, 400}));
    EXPECT_EQ(options(connector(id).dict_connector_end_dot_id).fill, QColor("#FF0000"));
    EXPECT_EQ(options(connector(id).dict_connector_circle_id).outline, QColor("#FF0000"));
}

TEST_F(ConnectorInteractionTest, AnEndDroppedAwayFromAnyPortReturns) {
    const int id = make(400, 400, 600, 400);
    press(600, 400);
    move(604, 403);  // 5 from the press: nothing yet
    EXPECT_EQ(ends(id)[2], 600);
    move(650, 420);
    EXPECT_EQ(ends(id)[2], 650);  // the end follows the pointer, unsnapped
    EXPECT_EQ(ends(id)[3], 420);
    // The release point differs from the last move, yet neither counts: the end goes back to where
    // it was before the press.
    release(700, 450);
    EXPECT_EQ(ends(id), (std::vector<double>{400, 400, 600, 400}));
    EXPECT_EQ(ui().end, ConnectorEnd::end);
}

TEST_F(ConnectorInteractionTest, ADockedEndDroppedAwayReDocksAsTheLastEntryOfItsPort) {
    const int first = make(400, 400, 600, 400);
    const int second = make(400, 600, 600, 600);
    dock_by_clicks(600, 400, 300, 180);
    dock_by_clicks(600, 600, 300, 180);
    const ItemId right = box().dict_box_ports[1];
    ASSERT_EQ(docked_at(right), (std::vector<DockedEnd>{{first, ConnectorEnd::end}, {second, ConnectorEnd::end}}));
    // Docking leaves a connector's other end selected, and a click on a port would then try to
    // dock that end instead of selecting one.
    _connector_reset_state(ictx);
    // Select the first connector's end by cycling, then drag it away and drop it.
    click(300, 180);
    ASSERT_EQ(ui().connector_id, first);
    drag(300, 180, 500, 300);
    // The end leaves the list when it is dragged off and is appended when it returns, so the two
    // entries swap although the coordinates stay the same.
    EXPECT_EQ(docked_at(right), (std::vector<DockedEnd>{{second, ConnectorEnd::end}, {first, ConnectorEnd::end}}));
    EXPECT_EQ(ends(first)[2], 300);
    EXPECT_EQ(ends(first)[3], 180);
    EXPECT_EQ(_port_item(registries, connector(first).dict_connector_end_port_id), right);
}

TEST_F(ConnectorInteractionTest, DockingOneEndSelectsTheOtherAndPaintsGreen) {
    const int id = make(400, 400, 600, 400);
    dock_by_clicks(600, 400, 300, 180);
    const ItemId right = box().dict_box_ports[1];
    EXPECT_EQ(_port_item(registries, connector(id).dict_connector_end_port_id), right);
    // The docking is also recorded as box number and port index; index 1 is the right port, the
    // same one that was looked up above.
    EXPECT_EQ(connector(id).dict_connector_end_box_id, 1);
    EXPECT_EQ(connector(id).dict_connector_end_box_port_index, 1);
    EXPECT_EQ(ends(id)[2], 300);
    EXPECT_EQ(ends(id)[3], 180);
    EXPECT_EQ(options(right).fill, QColor("#00aa00"));
    EXPECT_EQ(options(connector(id).dict_connector_end_dot_id).fill, QColor("#00aa00"));
    EXPECT_EQ(ui().mode, Mode::end_selected);
    // The selection moves on to the end that is still free, so the next click on a port docks it
    // without a click on its dot.
    EXPECT_EQ(ui().end, ConnectorEnd::start);
    // Docking the second end too returns the interaction to idle.
    click(100, 180);
    EXPECT_EQ(_port_item(registries, connector(id).dict_connector_start_port_id), box().dict_box_ports[3]);
    EXPECT_EQ(ui().mode, Mode::idle);
}

TEST_F(ConnectorInteractionTest, OwnPortsAndThePortOfTheOtherEndAreRefused) {
    const int id = make(400, 400, 600, 400);
    dock_by_clicks(400, 400, 100, 180);  // start at the box's left port; the end is selected now
    ASSERT_EQ(ui().end, ConnectorEnd::end);
    // Read after the docking, because moving the start shifts the connector and its own ports with
    // it.
    const QPointF own_top = centre_of(connector(id).dict_connector_ports[0]);
    click(own_top.x(), own_top.y());
    EXPECT_FALSE(connector(id).dict_connector_end_port_id);
    click(100, 180);  // where the other end is docked
    EXPECT_FALSE(connector(id).dict_connector_end_port_id);
    // A refused end does not move either.
    EXPECT_EQ(ends(id)[2], 600);
}

TEST_F(ConnectorInteractionTest, EndsSharingAPortAreCycledInDockingOrderAndWrap) {
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(make(400, 300 + 100 * i, 600, 300 + 100 * i));
        // The three connectors lie at y = 300, 400 and 500, and their ends all go to the box's top
        // port at (200, 100).
        dock_by_clicks(600, 300 + 100 * i, 200, 100);
    }
    _connector_reset_state(ictx);
    std::vector<int> selected;
    // Four clicks on three ends, so that the last one shows the wrap to the first.
    for (int i = 0; i < 4; ++i) {
        click(200, 100);
        ASSERT_EQ(ui().mode, Mode::end_selected);
        selected.push_back(*ui().connector_id);
    }
    EXPECT_EQ(selected, (std::vector<int>{ids[0], ids[1], ids[2], ids[0]}));
}

TEST_F(ConnectorInteractionTest, ADockedConnectorIsNotDraggedByItsCircle) {
    const int id = make(400, 400, 600, 400);
    dock_by_clicks(400, 400, 100, 180);
    const std::vector<double> before = ends(id);
    drag(350, 290, 450, 390);  // on the middle circle, at the midpoint of (100, 180) and (600, 400)
    // One docked end is enough to hold the connector: its free end at (600, 400) stays put as
    // well.
    EXPECT_EQ(ends(id), before);
}

TEST_F(ConnectorInteractionTest, AFreeConnectorDraggedByItsCircleOrLineEndsOnTheGrid) {
    const int id = make(400, 400, 600, 400);
    drag(500, 400, 533, 417);  // by the middle circle: unsnapped while moving, snapped at the release
    // The drag shifts the ends by (33, 17) to (433, 417) and (633, 417), which snap to the grid of
    // 20 as (440, 420) and (640, 420).
    EXPECT_EQ(ends(id), (std::vector<double>{440, 420, 640, 420}));
    _connector_reset_state(ictx);
    drag(460, 420, 483, 451);  // by the line: the midpoint snaps while moving
    // The midpoint (540, 420) would go to (563, 451) and snaps to (560, 460), so both ends move by
    // (20, 40).
    EXPECT_EQ(ends(id), (std::vector<double>{460, 460, 660, 460}));
}

TEST_F(ConnectorInteractionTest, AClickOnALineActivatesItsConnectorAndASecondDeactivatesOnlyADockedOne) {
    const int id = make(400, 400, 600, 400);
    // On the line but away from the middle circle at (500, 400).
    click(450, 400);
    EXPECT_EQ(ui().mode, Mode::connector_selected);
    EXPECT_EQ(ui().connector_id, id);
    click(450, 400);  // a free connector: the press let it go, the click takes it again
    EXPECT_EQ(ui().mode, Mode::connector_selected);
    dock_by_clicks(600, 400, 300, 180);
    _connector_reset_state(ictx);
    click(320, 224);  // on the line from (400, 400) to the port at (300, 180), clear of its labels
    EXPECT_EQ(ui().mode, Mode::connector_selected);
    // The same point again: a docked connector cannot start a drag here, so the second click lets
    // it go.
    click(320, 224);
    EXPECT_EQ(ui().mode, Mode::idle);
    EXPECT_EQ(ends(id), (std::vector<double>{400, 400, 300, 180}));  // a docked connector is not dragged
}

TEST_F(ConnectorInteractionTest, ADoubleClickOnTheMiddleCircleOpensTheSymbolDialog) {
    make(400, 400, 600, 400);
    dispatcher._on_canvas_double_click(at(500, 400));
    // The fixture's host records the request as text, so no dialog has to open.
    EXPECT_EQ(host.calls.back(), "symbol editor connector_1 at 1525,900");
}

TEST_F(ConnectorInteractionTest, MovingABoxCarriesItsDockedEnds) {
    const int id = make(400, 400, 600, 400);
    dock_by_clicks(600, 400, 300, 180);
    _connector_reset_state(ictx);
    const QRectF field = *canvas.bbox(box().dict_box_field_item_ids.front().second);
    // Grabbed at the centre of a field, away from the ports. The shift of (100, 40) is a multiple
    // of the grid step, so snapping leaves it as it is and the right port goes from (300, 180) to
    // (400, 220).
    drag(field.center().x(), field.center().y(), field.center().x() + 100, field.center().y() + 40);
    EXPECT_EQ(box().dict_box_log_x, 200);
    EXPECT_EQ(ends(id)[2], 400);
    EXPECT_EQ(ends(id)[3], 220);
}

TEST_F(ConnectorInteractionTest, AConnectorFromThePaletteFollowsThePointerWithItsEnd) {
    palette.armed_element_type = "push_info_connector";
    press(400, 400);
    ASSERT_EQ(registries.connectors.size(), 1u);
    const int id = registries.connectors.begin()->first;
    // The press point becomes the start, and the end is placed 160 to the right and 40 below it.
    EXPECT_EQ(ends(id), (std::vector<double>{400, 400, 560, 440}));
    EXPECT_EQ(ui().end, ConnectorEnd::end);
    // The press was at the start point, yet the drag takes hold of the end, which the creation
    // left selected.
    move(580, 470);  // 36 from the end point: the end is dragged
    release(580, 470);
    EXPECT_EQ(ends(id), (std::vector<double>{400, 400, 560, 440}));  // dropped away from a port: back
}

TEST_F(ConnectorInteractionTest, AProblemBoxFromThePaletteHasItsFreeStartSelected) {
    palette.armed_element_type = "problem";
    press(600, 600);
    // The box brings its own connector, so one exists without having been drawn.
    ASSERT_EQ(registries.connectors.size(), 1u);
    const ConnectorRecord& c = registries.connectors.begin()->second;
    EXPECT_EQ(ui().mode, Mode::end_selected);
    EXPECT_EQ(ui().connector_id, c.dict_connector_id);
    EXPECT_EQ(ui().end, ConnectorEnd::start);
    // The end is already docked, which leaves the start as the one to place, the same state as
    // after docking an end by hand.
    EXPECT_TRUE(c.dict_connector_end_port_id);
}

}  // namespace
}  // namespace zv::testing
