// Vertical alignment of the selection: boxes by their top, rhombs by their
// centre 80 below it, meanders by their feet; x never changes.

#include "interaction/alignment.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "interaction/selection.h"
#include "interaction/tests/interaction_fixture.h"

namespace zv::testing {
namespace {

// The accessors dereference the registry lookup directly, so a test may ask only for the id of an
// element it has created.
class AlignmentTest : public InteractionFixture {
protected:
    BoxRecord& box(int id) { return *registries.boxes.find(id); }
    RhombRecord& rhomb(int id) { return *registries.rhombs.find(id); }
    MeanderRecord& meander(int id) { return *registries.meanders.find(id); }
    void select(const std::vector<ItemId>& items) { _set_selection(ictx, items); }
    // One item, the horizontal line, is enough to reach everything of the meander that a selection
    // takes in.
    std::vector<ItemId> meander_items(int id) {
        return _get_element_core_items(elements, meander(id).dict_meander_horizontal_line_id);
    }
};

TEST_F(AlignmentTest, BoxesGoToTheHighestTopAndRhombsEightyBelowIt) {
    _create_box(elements, "production", 100, 100);
    _create_box(elements, "production", 400, 200);
    const int r = _create_rhomb(elements, "rhomb_material", 700, 400);
    // A connector docked at the lower box follows it.
    const int c = _create_connector(elements, "push_material_connector", 300, 600, 400, 600);
    // Docking by hand takes two steps: the end is entered at the port, then moved onto it. The
    // alignment below then has a docked end to carry along.
    register_docked_end(elements, box(2).dict_box_ports[2], {c, ConnectorEnd::end});
    _move_connector_end_to_port(elements, c, ConnectorEnd::end, box(2).dict_box_ports[2]);
    select({box(1).dict_box_shape_id, box(2).dict_box_shape_id, rhomb(r).dict_rhomb_poly_id});

    _align_selected_elements(ictx);
    EXPECT_EQ(box(1).dict_box_log_y, 100);
    // The tops are 100 and 200 and y grows downwards, so the smaller value is the target: this box
    // rises by 100 and keeps its x of 400.
    EXPECT_EQ(box(2).dict_box_log_y, 100);
    EXPECT_EQ(box(2).dict_box_log_x, 400);
    // The canvas item is checked besides the record, since a changed record alone would leave the
    // drawing where it was.
    EXPECT_EQ(canvas.coords(box(2).dict_box_shape_id)[1], 100);
    // The common top of 100 plus 80 gives 180; the rhomb started at 400.
    EXPECT_EQ(rhomb(r).dict_rhomb_log_y, 180);
    EXPECT_EQ(rhomb(r).dict_rhomb_log_x, 700);
    const ConnectorRecord& line = *registries.connectors.find(c);
    // The port's centre is read after the alignment, so this holds only if the docked end followed
    // the port to its new place.
    EXPECT_EQ(QPointF(line.dict_connector_log_x2, line.dict_connector_log_y2),
              *port_centre(canvas, box(2).dict_box_ports[2]));
    // An alignment that moved something ends with an empty selection, and the box has its normal
    // outline back.
    EXPECT_TRUE(selected_items.empty());
    EXPECT_EQ(options(box(2).dict_box_shape_id).outline, QColor("#969696"));
}

TEST_F(AlignmentTest, TooLittleToAlignChangesNothingAndKeepsTheSelection) {
    _create_box(elements, "production", 100, 140);
    const std::string node = _create_node(elements, 400, 100);
    const std::string other = _create_node(elements, 600, 300);
    const std::vector<ItemId> alone = {box(1).dict_box_shape_id};
    const std::vector<ItemId> nodes = {*_get_all_4_port_elements_shape_id(registries, node),
                                       *_get_all_4_port_elements_shape_id(registries, other)};
    // One box alone, then two nodes without any box or rhomb. The unchanged selection size tells
    // this case from a real alignment, which would have emptied the selection.
    for (const auto& items : {alone, nodes}) {
        select(items);
        _align_selected_elements(ictx);
        EXPECT_EQ(selected_items.size(), items.size());
    }
    EXPECT_EQ(box(1).dict_box_log_y, 140);
    EXPECT_EQ(registries.nodes.find(1)->dict_node_log_y, 100);
    EXPECT_EQ(registries.nodes.find(2)->dict_node_log_y, 300);
}

TEST_F(AlignmentTest, NodesAmongBoxesStayWhereTheyAre) {
    _create_box(elements, "production", 100, 100);
    _create_box(elements, "production", 400, 260);
    const std::string node = _create_node(elements, 700, 300);
    select({box(1).dict_box_shape_id, box(2).dict_box_shape_id, *_get_all_4_port_elements_shape_id(registries, node)});
    _align_selected_elements(ictx);
    // The second box rises from 260 to the first one's 100, while the node keeps its 300 although
    // it was selected with them.
    EXPECT_EQ(box(2).dict_box_log_y, 100);
    EXPECT_EQ(registries.nodes.find(1)->dict_node_log_y, 300);
}

TEST_F(AlignmentTest, OneBoxWithARhombPutsTheRhombBelowTheBoxAndTwoRhombsMeetAtTheHighest) {
    _create_box(elements, "production", 100, 300);
    const int r1 = _create_rhomb(elements, "rhomb_material", 500, 200);
    select({box(1).dict_box_shape_id, rhomb(r1).dict_rhomb_poly_id});
    _align_selected_elements(ictx);
    EXPECT_EQ(box(1).dict_box_log_y, 300);
    // The box sets the height even though the rhomb at 200 lies above it: 300 + 80 = 380.
    EXPECT_EQ(rhomb(r1).dict_rhomb_log_y, 380);

    const int r2 = _create_rhomb(elements, "rhomb_information", 700, 260);
    // With no box selected the rhombs are compared with each other and the offset of 80 plays no
    // part: of 380 and 260 the smaller wins, so only the first one moves.
    select({rhomb(r1).dict_rhomb_poly_id, rhomb(r2).dict_rhomb_poly_id});
    _align_selected_elements(ictx);
    EXPECT_EQ(rhomb(r1).dict_rhomb_log_y, 260);
    EXPECT_EQ(rhomb(r2).dict_rhomb_log_y, 260);
}

TEST_F(AlignmentTest, UpMeandersMeetAtTheHighestUpperFootDownMeandersAtTheLowestLowerFoot) {
    const int up1 = _create_meander(elements, "meander_up", 100, 60);
    const int up2 = _create_meander(elements, "meander_up", 400, 100);
    meander(up2).dict_meander_log_y2 = 140;  // feet at 100 and 140: the higher at 100
    const int down1 = _create_meander(elements, "meander_down", 100, 600);
    const int down2 = _create_meander(elements, "meander_down", 400, 640);
    // Set in the record alone, giving this meander feet at 600 and 560; its lower foot is the one
    // at 600.
    meander(down1).dict_meander_log_y2 = 560;
    std::vector<ItemId> items;
    for (const int id : {up1, up2, down1, down2})
        for (const ItemId item : meander_items(id)) items.push_back(item);
    // All four are selected at once, yet the up and the down meanders are aligned as two groups,
    // each with a target of its own.
    select(items);

    _align_selected_elements(ictx);
    EXPECT_EQ(meander(up1).dict_meander_log_y1, 60);
    // The upper feet are at 60 and 100, so the target is 60. Both feet of the second meander shift
    // by the same 40, from 100 to 60 and from 140 to 100, which keeps its shape.
    EXPECT_EQ(meander(up2).dict_meander_log_y1, 60);  // raised by 40
    EXPECT_EQ(meander(up2).dict_meander_log_y2, 100);
    EXPECT_EQ(meander(up2).dict_meander_log_x1, 400);
    // The lower feet are at 600 and 640 and the larger y wins. Both feet of the first meander gain
    // 40, so the one at 560 ends at 600.
    EXPECT_EQ(meander(down1).dict_meander_log_y1, 640);  // lowered by 40
    EXPECT_EQ(meander(down1).dict_meander_log_y2, 600);
    EXPECT_EQ(meander(down2).dict_meander_log_y1, 640);
    EXPECT_EQ(canvas.coords(meander(up2).dict_meander_vertical_line_left_id)[1], 60);
    EXPECT_TRUE(selected_items.empty());
}

TEST_F(AlignmentTest, AlignedValuesAreNotSnapped) {
    _create_box(elements, "production", 100, 100);
    _create_box(elements, "production", 400, 200);
    // Written into the record after the creation and then redrawn, which gives the box a top that
    // is off the grid.
    box(1).dict_box_log_y = 93;
    _update_all_4_port_elements_canvas_geometry(elements, "box_1");
    select({box(1).dict_box_shape_id, box(2).dict_box_shape_id});
    _align_selected_elements(ictx);
    // Exactly 93 is expected: rounding the target to the grid would leave the two tops at
    // different heights.
    EXPECT_EQ(box(2).dict_box_log_y, 93);
}

}  // namespace
}  // namespace zv::testing
