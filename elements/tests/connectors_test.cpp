/*
 * Tests how connectors are drawn and docked, using a real canvas. The tests create connectors, and
 * boxes where needed, then compare the logical coordinates in the records with the coordinates,
 * tags and options of the canvas items. Docking takes two steps: the end is registered at a port
 * item and then moved to it. When an element moves, its own canvas geometry is updated first, and
 * then its ports are handed to _update_all_connected_connectors, so that docked ends can be
 * compared with the ports as drawn.
 */
#include "elements/connectors.h"

#include "elements/boxes.h"
#include "elements/docking.h"
#include "elements/relayout.h"
#include "elements/tests/element_fixture.h"

#include <cmath>

namespace zv::testing {
namespace {

class ConnectorTest : public ElementFixture {
protected:
    // The id must be registered, because the result of find is dereferenced unchecked. The
    // reference leads to the live record, so tests also use it to change a coordinate before they
    // update the geometry.
    ConnectorRecord& connector(int id) { return *registries.connectors.find(id); }
    std::vector<double> ends(int id) {
        const ConnectorRecord& c = connector(id);
        return {c.dict_connector_log_x1, c.dict_connector_log_y1, c.dict_connector_log_x2, c.dict_connector_log_y2};
    }
    // Centre and radius of an oval item.
    std::tuple<double, double, double> circle(ItemId id) {
        // Oval coordinates are the bounding box as left, top, right, bottom. A box from 150 to 250
        // in x gives centre 200 and radius 50.
        const auto c = canvas.coords(id);
        return {(c[0] + c[2]) / 2, (c[1] + c[3]) / 2, (c[2] - c[0]) / 2};
    }
    // Takes an optional because label items depend on the connector type. The id must be set,
    // since it is dereferenced without a check.
    QPointF text_at(std::optional<ItemId> id) {
        const auto c = canvas.coords(*id);
        return {c[0], c[1]};
    }
    void expect_end_on_port(int id, ConnectorEnd end, ItemId port) {
        const QPointF centre = centre_of(port);
        const auto line = canvas.coords(connector(id).dict_connector_line_id);
        // Line coordinates are x1, y1, x2, y2, so the start point begins at index 0 and the end
        // point at index 2.
        const std::size_t i = end == ConnectorEnd::start ? 0 : 2;
        EXPECT_DOUBLE_EQ(line[i], centre.x());
        EXPECT_DOUBLE_EQ(line[i + 1], centre.y());
    }
    // Registering enters the end in the links of the port, and the move then places the line end
    // on the port. Tests that expect an end to follow later need both steps.
    void dock(int id, ConnectorEnd end, ItemId port) {
        register_docked_end(ctx, port, {id, end});
        _move_connector_end_to_port(ctx, id, end, port);
    }
};

TEST_F(ConnectorTest, EndsSnapToTheGridWithTiesToEven) {
    // The grid step is 20: 105 / 20 = 5.25 gives 100, 47 / 20 = 2.35 gives 40, and 333 / 20 =
    // 16.65 gives 340. 250 / 20 = 12.5 is a tie and goes to the even 12, which is 240.
    const int id = _create_connector(ctx, "push_material_connector", 105, 47, 333, 250);
    EXPECT_EQ(ends(id), (std::vector<double>{100, 40, 340, 240}));
    // All four values are ties: 0.5, 1.5, 2.5 and 3.5 steps go to 0, 2, 2 and 4. Rounding halves
    // up would give 20 and 60 for the first and third value instead of 0 and 40.
    const int tie = _create_connector(ctx, "pull_info_connector", 10, 30, 50, 70);
    EXPECT_EQ(ends(tie), (std::vector<double>{0, 40, 40, 80}));
    EXPECT_EQ(tags(connector(id).dict_connector_line_id),
              (std::vector<std::string>{"connector", "connector_1", "connector_line", "push_material_connector"}));
}

TEST_F(ConnectorTest, EveryItemCarriesItsTagsAndTheGroupsStackLineToLabels) {
    const int id = _create_connector(ctx, "push_material_connector", 0, 0, 400, 0);
    const ConnectorRecord& c = connector(id);
    using Tags = std::vector<std::string>;
    // Puts the two tags shared by all items of the connector in front of the role tags. The order
    // counts, because the vectors are compared element by element.
    const auto with = [](std::initializer_list<const char*> roles) {
        Tags t{"connector", "connector_1"};
        t.insert(t.end(), roles.begin(), roles.end());
        return t;
    };
    // The rank function below works with positions in this table, so moving or inserting a row
    // means adapting its limits too.
    const std::vector<std::pair<ItemId, Tags>> expected = {
        {c.dict_connector_line_id, with({"connector_line", "push_material_connector"})},
        {*c.dict_connector_arrow_id, with({"connector_arrow"})},
        {c.dict_connector_start_dot_id, with({"connector_dot", "connector_start"})},
        {c.dict_connector_end_dot_id, with({"connector_dot", "connector_end"})},
        {c.dict_connector_circle_id, with({"connector_mid", "connector_circle"})},
        {c.dict_connector_symbol_id, with({"connector_mid", "connector_symbol"})},
        {c.dict_connector_ports[0], with({"connector_port", "connector_port_top"})},
        {c.dict_connector_ports[1], with({"connector_port", "connector_port_bottom"})},
        {*c.dict_connector_text_top_id, with({"connector_label", "connector_label_top"})},
        {*c.dict_connector_text_fifo_id, with({"connector_label", "connector_label_fifo"})},
        {*c.dict_connector_text_quantity_id, with({"connector_label", "connector_label_quantity"})},
        {*c.dict_connector_text_frequency_id, with({"connector_label", "connector_label_frequency"})},
        {*c.dict_connector_id_label_text_id, with({"connector_label", "connector_label_id"})},
    };
    for (const auto& [item, tags_of_item] : expected) EXPECT_EQ(tags(item), tags_of_item) << item;
    // Bottom to top: line, arrowhead, dots, circle, symbol, ports, labels.
    std::vector<ItemId> order = canvas.find_withtag("connector_1");
    const auto rank = [&](ItemId item) {
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (expected[i].first == item) return i < 2 ? i : i < 4 ? 2 : i < 6 ? i - 1 : i < 8 ? 5 : 6;
        return expected.size();
    };
    // The order check alone would not notice a missing item, so the count is compared first.
    ASSERT_EQ(order.size(), expected.size());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [&](ItemId a, ItemId b) { return rank(a) < rank(b); }));
}

TEST_F(ConnectorTest, PushIsDashedPullSolidAndWidthsFollowTheZoom) {
    // Set before the connectors are created, so the first checks cover creation at a zoom other
    // than 1. The change to 0.3 further down covers the relayout of existing lines.
    zoom = 0.5;
    const int push = _create_connector(ctx, "push_material_connector", 0, 0, 100, 0);
    const int pull = _create_connector(ctx, "pull_material_connector", 0, 50, 100, 50);
    const int info = _create_connector(ctx, "push_info_connector", 0, 100, 100, 100);
    EXPECT_EQ(options(connector(push).dict_connector_line_id).dash, (std::vector<double>{2, 2}));
    EXPECT_EQ(options(connector(push).dict_connector_line_id).width, 2);
    EXPECT_TRUE(options(connector(pull).dict_connector_line_id).dash.empty());
    EXPECT_EQ(options(connector(info).dict_connector_line_id).width, 1);
    zoom = 0.3;
    relayout_all_elements(ctx);
    EXPECT_EQ(options(connector(info).dict_connector_line_id).width, 1);  // never thinner than 1
    EXPECT_EQ(options(connector(push).dict_connector_line_id).dash, (std::vector<double>{1, 1}));
}

TEST_F(ConnectorTest, TheCircleSizeMovesCirclesLabelsAndPortsOfFlowConnectorsOnly) {
    // Doubles the radius of flow connectors from 25 to 50, while the circle of the box connector
    // stays at 15. The setting is changed before creation because the radius is stored in the
    // record.
    settings.CONNECTOR_CIRCLE_SIZE = 200;
    const int flow = _create_connector(ctx, "pull_material_connector", 0, 200, 400, 200);
    const int box = _create_connector(ctx, "box_connector", 0, 600, 400, 600);
    EXPECT_EQ(connector(flow).dict_connector_log_circle_radius, 50);
    EXPECT_EQ(std::get<2>(circle(connector(flow).dict_connector_circle_id)), 50);
    EXPECT_EQ(std::get<2>(circle(connector(box).dict_connector_circle_id)), 15);
    // T = 10, L = 14: top label at 200 - 60, ID at 200 + 60, top port 20 above the circle.
    EXPECT_EQ(text_at(connector(flow).dict_connector_text_top_id), QPointF(200, 140));
    EXPECT_EQ(text_at(connector(flow).dict_connector_id_label_text_id), QPointF(200, 260));
    // The lines below the ID follow at a distance of 14: 260, 274, 288 and 302. The bottom port
    // comes another 12 lower, at 314.
    EXPECT_EQ(text_at(connector(flow).dict_connector_text_fifo_id), QPointF(200, 274));
    EXPECT_EQ(text_at(connector(flow).dict_connector_text_quantity_id), QPointF(200, 288));
    EXPECT_EQ(text_at(connector(flow).dict_connector_text_frequency_id), QPointF(200, 302));
    EXPECT_EQ(centre_of(connector(flow).dict_connector_ports[0]), QPointF(200, 130));
    EXPECT_EQ(centre_of(connector(flow).dict_connector_ports[1]), QPointF(200, 314));
}

TEST_F(ConnectorTest, AnInformationConnectorHasItsFrequencyWhereTheFifoLabelWouldBe) {
    const int id = _create_connector(ctx, "push_info_connector", 0, 100, 200, 100);
    const ConnectorRecord& c = connector(id);
    EXPECT_FALSE(c.dict_connector_text_fifo_id);
    EXPECT_FALSE(c.dict_connector_text_quantity_id);
    EXPECT_TRUE(c.dict_connector_ports.empty());
    // With a radius of 25 the ID sits at 100 + 25 + 10 = 135. The frequency takes the next line,
    // 135 + 14 = 149, because there are no FIFO and quantity lines in between.
    EXPECT_EQ(text_at(c.dict_connector_id_label_text_id), QPointF(100, 135));
    EXPECT_EQ(text_at(c.dict_connector_text_frequency_id), QPointF(100, 149));
    EXPECT_EQ(options(*c.dict_connector_id_label_text_id).text, "ID = 1");
    // The expected text is the translation key itself, since the fixture's table has no entry for
    // it.
    EXPECT_EQ(options(*c.dict_connector_text_top_id).text, "language_connector_field_bedingung_info");
    EXPECT_EQ(options(*c.dict_connector_text_top_id).fill, QColor("#555555"));
    EXPECT_EQ(options(c.dict_connector_circle_id).fill, QColor("#fff7c7"));
}

// A box connector leaves the optional item ids for arrowhead and labels unset and has no ports, so
// code handling connectors in general must check them before use.
TEST_F(ConnectorTest, ABoxConnectorIsAPlainGreyLine) {
    const int id = _create_connector(ctx, "box_connector", 0, 0, 200, 0);
    const ConnectorRecord& c = connector(id);
    EXPECT_FALSE(c.dict_connector_arrow_id);
    EXPECT_FALSE(c.dict_connector_text_top_id);
    EXPECT_FALSE(c.dict_connector_text_frequency_id);
    EXPECT_FALSE(c.dict_connector_id_label_text_id);
    EXPECT_TRUE(c.dict_connector_ports.empty());
    EXPECT_EQ(options(c.dict_connector_line_id).fill, QColor("#aaaaaa"));
    EXPECT_EQ(c.dict_connector_symbol_key, "verbinder");
}

TEST_F(ConnectorTest, TheArrowheadSitsOnTheEndAndAZeroLengthLineKeepsIt) {
    const int id = _create_connector(ctx, "pull_material_connector", 0, 0, 200, 0);
    const ItemId arrow = *connector(id).dict_connector_arrow_id;
    // The tip lies on the line end at (200, 0). The two base corners are 14 back along the line
    // and 7 to either side.
    EXPECT_EQ(canvas.coords(arrow), (std::vector<double>{200, 0, 186, 7, 186, -7}));
    // Start and end now coincide, so the line has no direction from which an arrowhead could be
    // computed. The previous polygon is expected to stay as it was, still at x = 200.
    connector(id).dict_connector_log_x2 = 0;
    _update_connector_canvas_geometry(ctx, id);
    EXPECT_EQ(canvas.coords(arrow), (std::vector<double>{200, 0, 186, 7, 186, -7}));
}

TEST_F(ConnectorTest, DockedEndsStayOnTheirPortsThroughZoomAndMoves) {
    const std::string box_tag = _create_box(ctx, "production", 200, 200).element_tag;
    const BoxRecord& box = *registries.boxes.find(1);
    const int id = _create_connector(ctx, "push_material_connector", 0, 0, 100, 100);
    // Port 3 is the left one: boxes are placed by their top left corner, and the ports run
    // clockwise from the top. Docking also notes the box id and port index in the connector record
    // and colours the port.
    dock(id, ConnectorEnd::end, box.dict_box_ports[3]);
    EXPECT_EQ(connector(id).dict_connector_end_box_id, 1);
    EXPECT_EQ(connector(id).dict_connector_end_box_port_index, 3);
    EXPECT_EQ(options(box.dict_box_ports[3]).fill, QColor("#00aa00"));
    // Goes up and down through uneven factors, so that an end drifting away from its port by
    // rounding would show at one of the steps.
    for (const double z : {1.5, 0.7, 1.0, 0.3}) {
        zoom = z;
        relayout_all_elements(ctx);
        expect_end_on_port(id, ConnectorEnd::end, box.dict_box_ports[3]);
    }
    zoom = 1.0;
    relayout_all_elements(ctx);
    // The order matters: first the logical position, then the port items on the canvas, and last
    // the connectors that are docked at those ports.
    _set_all_4_port_elements_log_position(registries, box_tag, 400, 300);
    _update_all_4_port_elements_canvas_geometry(ctx, box_tag);
    _update_all_connected_connectors(ctx, _get_all_4_port_elements_ports(registries, box_tag));
    expect_end_on_port(id, ConnectorEnd::end, box.dict_box_ports[3]);
    // The left port lies at the box's x and halfway down its height of 160, so the box at (400,
    // 300) gives (400, 300 + 80).
    EXPECT_EQ(connector(id).dict_connector_log_x2, 400);
    EXPECT_EQ(connector(id).dict_connector_log_y2, 380);
}

TEST_F(ConnectorTest, AnInformationConnectorDockedAtAMaterialConnectorFollowsIt) {
    _create_box(ctx, "production", 200, 200);
    const BoxRecord& box = *registries.boxes.find(1);
    const int material = _create_connector(ctx, "push_material_connector", 0, 0, 100, 0);
    const int info = _create_connector(ctx, "push_info_connector", 0, 400, 100, 400);
    dock(material, ConnectorEnd::start, box.dict_box_ports[1]);
    // Ports of a material connector accept ends just as box ports do. This makes a chain from the
    // box over the material connector to the information connector.
    dock(info, ConnectorEnd::end, connector(material).dict_connector_ports[0]);

    registries.boxes.find(1)->dict_box_log_y = 300;
    _update_all_4_port_elements_canvas_geometry(ctx, "box_1");
    // Only the box port is handed over. The information connector can reach its port only if the
    // update goes on from the material connector to whatever is docked there.
    _update_all_connected_connectors(ctx, {box.dict_box_ports[1]});
    expect_end_on_port(material, ConnectorEnd::start, box.dict_box_ports[1]);
    expect_end_on_port(info, ConnectorEnd::end, connector(material).dict_connector_ports[0]);
}

TEST_F(ConnectorTest, TwoConnectorsDockedAtEachOthersPortsAreMovedOnceEach) {
    const int a = _create_connector(ctx, "push_material_connector", 0, 0, 200, 0);
    const int b = _create_connector(ctx, "pull_material_connector", 400, 0, 600, 0);
    // The two docks form a ring: a ends at a port of b, and b starts at a port of a. Following
    // links without remembering which connectors were already moved would never finish.
    dock(a, ConnectorEnd::end, connector(b).dict_connector_ports[1]);
    dock(b, ConnectorEnd::start, connector(a).dict_connector_ports[1]);
    const std::vector<double> b_before = ends(b);

    // Moving a's start shifts its middle and with it its ports, which pulls b along, and b's
    // shifted port in turn pulls a's end.
    connector(a).dict_connector_log_x1 = -100;
    _update_connector_canvas_geometry(ctx, a);
    _update_all_connected_connectors(ctx, connector(a).dict_connector_ports);  // returns: the ring ends
    EXPECT_NE(ends(b), b_before);                                           // b followed a's port once
    // Just this end is checked against its port. For b the test asks only that it moved, because
    // a's last move can shift the port b is docked at and b is not moved a second time.
    expect_end_on_port(a, ConnectorEnd::end, connector(b).dict_connector_ports[1]);  // and a followed b's
}

TEST_F(ConnectorTest, ANewProblemBoxGetsABoxConnectorDockedAtItsTopPort) {
    const std::string tag = _create_box(ctx, "problem", 200, 200).element_tag;
    const BoxRecord& box = *registries.boxes.find(1);
    ASSERT_EQ(registries.connectors.size(), 1u);
    const ConnectorRecord& c = registries.connectors.begin()->second;
    EXPECT_EQ(c.dict_connector_type, "box_connector");
    // The end is the top port, the middle of the upper edge of a box 160 wide: (200 + 80, 200).
    // The start lies 80 to the left of it and 80 above.
    EXPECT_EQ(ends(c.dict_connector_id), (std::vector<double>{200, 120, 280, 200}));
    EXPECT_EQ(_port_item(registries, c.dict_connector_end_port_id), box.dict_box_ports[0]);
    // The link has to exist in both directions: the connector names its port, and the port lists
    // the docked end.
    EXPECT_EQ(registries.port_links.find(box.dict_box_ports[0])->connectors,
              (std::vector<DockedEnd>{{c.dict_connector_id, ConnectorEnd::end}}));
    // Registered boxes (copies, loading) get none.
    BoxRecord copy = box;
    // The new id keeps the copy apart from box 1. It is still a problem box, so an unchanged
    // connector count shows that the extra connector comes from _create_box and not from
    // registering.
    copy.dict_box_id = 5;
    _register_box(ctx, copy);
    EXPECT_EQ(registries.connectors.size(), 1u);
}

}  // namespace
}  // namespace zv::testing
