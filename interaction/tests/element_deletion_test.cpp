// Deleting elements: what goes with them (fixed markers, fixation points,
// port entries, every canvas item) and what stays, freed (connector ends
// docked at their ports, meander sums that listed a meander).

#include "interaction/element_deletion.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "interaction/connector_interaction.h"
#include "interaction/selection.h"
#include "interaction/selection_commands.h"
#include "interaction/tests/interaction_fixture.h"

#include <functional>

namespace zv::testing {
namespace {

// Builds small scenes with the element creators, docks connector ends or attaches markers, then
// deletes one element and compares the registries with the canvas. The creators hand back a number
// or a tag, and the helpers turn both into the number that keys the registries. Port ids and start
// positions are read before the deletion, because the record that held them is gone afterwards.
// The deletion functions share one interaction context, so the later tests can also see what a
// deletion does to the selection and to the connector interaction.
const QColor BLACK("#000000");
// The fill expected of a rhomb's port once the last end docked there is gone; a freed connector
// dot is compared with BLACK instead.
const QColor PORT_GREY("#555555");

// GoogleTest builds a new fixture for each test, so numbering starts afresh and the tests may name
// the first box "box_1" and the first marker "marker_1".
class ElementDeletionTest : public InteractionFixture {
protected:
    // The creator returns a result that carries the element tag; the number split from that tag is
    // the key into the box registry.
    int box(double x, double y, const char* type = "production") {
        return _split_element_tag(_create_box(elements, type, x, y).element_tag)->id;
    }
    // Unlike the box creator, this one returns the tag itself.
    int marker(double x, double y, const char* type = "pacemaker") {
        return _split_element_tag(_create_marker(elements, type, x, y))->id;
    }
    int flow(const char* type, double x1, double y1, double x2, double y2) {
        return _create_connector(elements, type, x1, y1, x2, y2);
    }
    // Dereferences the lookup without a check, so the id must still be registered. After a
    // deletion, ask contains() first.
    BoxRecord& box_rec(int id) { return *registries.boxes.find(id); }
    ConnectorRecord& con(int id) { return *registries.connectors.find(id); }
    // True as soon as one of the three docking fields is set, so a false result proves that port,
    // box and port index were cleared together.
    bool docked(int connector_id, ConnectorEnd end) {
        ConnectorRecord& c = con(connector_id);
        const ConnectorEndFields f = connector_end(c, end);
        return f.port_id || f.box_id || f.box_port_index;
    }
    // Gives an empty list both for an unregistered port and for a registered one without ends. A
    // test that must tell these apart checks port_links as well.
    std::vector<DockedEnd> ends_at(ItemId port) {
        const PortRecord* record = registries.port_links.find(port);
        return record ? record->connectors : std::vector<DockedEnd>{};
    }
    // Reads the colour from the canvas item, not from the record, so it shows whether the drawing
    // followed the change.
    QColor dot_fill(int connector_id, ConnectorEnd end) {
        return options(connector_end(con(connector_id), end).dot_id).fill;
    }
};

// Two flows run from the doomed box to another box. Deleting the first box must clear their start
// ends and leave their far ends docked.
TEST_F(ElementDeletionTest, ABoxTakesItsFixedMarkerAlongAndFreesTheEndsDockedAtItsPorts) {
    const int doomed = box(100, 100);
    const int other = box(600, 100);
    // The test takes port 1 as the right one, 3 as the left and 0 as the top. The index 3 comes
    // back below as the stored port index of a's end.
    const ItemId right = box_rec(doomed).dict_box_ports[1];
    const ItemId other_left = box_rec(other).dict_box_ports[3];
    const ItemId other_top = box_rec(other).dict_box_ports[0];
    const int a = flow("push_material_connector", 400, 400, 500, 400);
    const int b = flow("pull_info_connector", 400, 500, 500, 500);
    dock(a, ConnectorEnd::start, right);
    // Both flows start at the same port, so the deletion has to free more than one entry of a
    // single port's list.
    dock(b, ConnectorEnd::start, right);
    dock(a, ConnectorEnd::end, other_left);
    dock(b, ConnectorEnd::end, other_top);
    const int pacemaker = marker(800, 800);
    fix(pacemaker, ElementKind::box, doomed, "SE");
    // Copied by value, since box_rec() has no record to return for this box after the deletion.
    const PortItems doomed_ports = box_rec(doomed).dict_box_ports;
    const QPointF a_start(con(a).dict_connector_log_x1, con(a).dict_connector_log_y1);

    // This function takes the element tag, while the connector and rhomb deletions take the
    // number. The literal matches because the doomed box was created first.
    _all_4_port_elements_delete(ictx, "box_1");

    EXPECT_FALSE(registries.boxes.contains(doomed));
    EXPECT_FALSE(registries.markers.contains(pacemaker));
    EXPECT_TRUE(canvas.find_withtag("box_1").empty());
    // The marker was never named in the call; it goes because it was fixed to the box's "SE"
    // point.
    EXPECT_TRUE(canvas.find_withtag("marker_1").empty());
    for (const int c : {a, b}) {
        // An assertion, because docked() and dot_fill() dereference the record and must not run if
        // the flow went with the box.
        ASSERT_TRUE(registries.connectors.contains(c));
        EXPECT_FALSE(docked(c, ConnectorEnd::start));
        EXPECT_EQ(dot_fill(c, ConnectorEnd::start), BLACK);
        EXPECT_EQ(options(connector_end(con(c), ConnectorEnd::start).dot_id).outline, BLACK);
    }
    // The freed end stays where it was; the other ends keep their docking.
    EXPECT_EQ(QPointF(con(a).dict_connector_log_x1, con(a).dict_connector_log_y1), a_start);
    EXPECT_EQ(_port_item(registries, con(a).dict_connector_end_port_id), other_left);
    EXPECT_EQ(con(a).dict_connector_end_box_id, other);
    EXPECT_EQ(con(a).dict_connector_end_box_port_index, 3);
    EXPECT_EQ(_port_item(registries, con(b).dict_connector_end_port_id), other_top);
    // The surviving port still lists exactly one end, that of a; b ends at the top port and must
    // not appear here.
    EXPECT_EQ(ends_at(other_left), (std::vector<DockedEnd>{{a, ConnectorEnd::end}}));
    for (const ItemId port : doomed_ports) EXPECT_FALSE(registries.port_links.contains(port));
    // Fixation points are keyed by kind, number and corner. The four corners of the deleted box
    // vanish, and the same corners of the other box show that the number was respected.
    for (const char* key : {"NW", "NE", "SW", "SE"}) {
        EXPECT_EQ(registries.fixation_points.find({ElementKind::box, doomed, key}), nullptr) << key;
        EXPECT_NE(registries.fixation_points.find({ElementKind::box, other, key}), nullptr) << key;
    }
}

// The reverse case: the marker goes and its host stays, so the point must survive and become free.
TEST_F(ElementDeletionTest, ADeletedFixedMarkerFreesItsPointForTheNextMarker) {
    const int target = box(100, 100);
    const int first = marker(600, 600);
    const int second = marker(700, 600, "bottleneck");
    fix(first, ElementKind::box, target, "NE");

    // Markers are deleted through the same tag-based function as boxes.
    _all_4_port_elements_delete(ictx, make_element_tag(ElementKind::marker, first));

    // Looked up after the deletion. The point belongs to the box, so a null result would mean that
    // too much was removed.
    const FixationPointEntry* point = registries.fixation_points.find({ElementKind::box, target, "NE"});
    ASSERT_NE(point, nullptr);
    EXPECT_FALSE(point->is_occupied);
    EXPECT_FALSE(point->occupied_by_marker_tag);
    // Attaching a second marker shows that the point really accepts one, which the two cleared
    // fields alone would not prove.
    EXPECT_TRUE(_fix_marker_to_point(elements, second, {ElementKind::box, target, "NE"}));
}

// A material flow plays both roles: its own start is docked at a rhomb, and it has ports at which
// other connectors dock. Its deletion has to release both sides.
TEST_F(ElementDeletionTest, AMaterialFlowFreesTheEndsAtItsOwnPortsAndLeavesTheRhombItWasDockedAt) {
    const int rhomb = _create_rhomb(elements, "rhomb_material", 100, 300);
    // Rhomb ports are counted differently from box ports: here index 2 is the right corner and 1
    // the top, while on a box 1 is the right port.
    const ItemId rhomb_right = registries.rhombs.find(rhomb)->dict_rhomb_ports[2];
    const int material = flow("push_material_connector", 200, 300, 500, 300);
    dock(material, ConnectorEnd::start, rhomb_right);
    const std::vector<ItemId> own_ports = con(material).dict_connector_ports;
    // The next lines index ports 0 and 1, so a wrong count has to stop the test here.
    ASSERT_EQ(own_ports.size(), 2u);
    const int onto_top = flow("push_info_connector", 300, 100, 340, 100);
    const int onto_bottom = flow("box_connector", 300, 600, 340, 600);
    // One connector docks with its end and the other with its start, so the freeing is checked for
    // both values of ConnectorEnd.
    dock(onto_top, ConnectorEnd::end, own_ports[0]);
    dock(onto_bottom, ConnectorEnd::start, own_ports[1]);
    const int riding = marker(800, 800, "time_spread");
    fix(riding, ElementKind::connector, material, "W");

    _connector_delete(ictx, material);

    EXPECT_FALSE(registries.connectors.contains(material));
    EXPECT_FALSE(registries.markers.contains(riding));
    EXPECT_FALSE(docked(onto_top, ConnectorEnd::end));
    EXPECT_FALSE(docked(onto_bottom, ConnectorEnd::start));
    EXPECT_EQ(dot_fill(onto_top, ConnectorEnd::end), BLACK);
    EXPECT_EQ(dot_fill(onto_bottom, ConnectorEnd::start), BLACK);
    for (const ItemId port : own_ports) EXPECT_FALSE(registries.port_links.contains(port));
    // The rhomb's port stays registered, without the deleted end, grey again.
    ASSERT_TRUE(registries.port_links.contains(rhomb_right));
    // ends_at() is empty for an unregistered port too; the assertion above makes this mean a
    // registered port without ends.
    EXPECT_TRUE(ends_at(rhomb_right).empty());
    EXPECT_EQ(options(rhomb_right).fill, PORT_GREY);
    EXPECT_EQ(registries.fixation_points.find({ElementKind::connector, material, "W"}), nullptr);
    EXPECT_TRUE(canvas.find_withtag("connector_1").empty());
}

// The rhomb is the host here, so its port entry disappears, unlike in the test before, where the
// rhomb outlived the flow.
TEST_F(ElementDeletionTest, ARhombTakesItsFixedMarkerAlongAndFreesItsDockedEnd) {
    const int rhomb = _create_rhomb(elements, "rhomb_information", 300, 300);
    const ItemId top = registries.rhombs.find(rhomb)->dict_rhomb_ports[1];
    const int info = flow("pull_info_connector", 100, 100, 200, 100);
    dock(info, ConnectorEnd::end, top);
    const int riding = marker(800, 800);
    fix(riding, ElementKind::rhomb, rhomb, "NW");

    _rhomb_delete(ictx, rhomb);

    EXPECT_FALSE(registries.rhombs.contains(rhomb));
    EXPECT_FALSE(registries.markers.contains(riding));
    EXPECT_FALSE(docked(info, ConnectorEnd::end));
    EXPECT_FALSE(registries.port_links.contains(top));
    EXPECT_EQ(registries.fixation_points.find({ElementKind::rhomb, rhomb, "NW"}), nullptr);
}

// The deleted meander is listed in the top list of one sum and in the bottom list of another, so
// both lists and both sums have to be searched.
TEST_F(ElementDeletionTest, ADeletedMeanderLeavesBothSumsThatUsedItAtOnce) {
    // Writes the text straight into the record and then updates the canvas, so that record and
    // drawing agree before the sums are calculated.
    const auto meander = [&](double x, const char* text) {
        const int id = _create_meander(elements, "meander_up", x, 400);
        registries.meanders.find(id)->dict_meander_text = text;
        _update_meander_canvas_geometry(elements, id);
        return id;
    };
    const int ten = meander(100, "10");
    const int twenty = meander(400, "20");
    const int both = _create_meander_sum(elements, 100, 600);
    const int one = _create_meander_sum(elements, 400, 600);
    registries.meander_sums.find(both)->dict_meander_sum_auto_top_meander_ids = {ten, twenty};
    registries.meander_sums.find(one)->dict_meander_sum_auto_bottom_meander_ids = {ten};
    // The lists were filled by hand, so each written side is recalculated by hand too: 10 + 20
    // gives "30,0", with a decimal comma and one digit after it.
    _recalculate_meander_sum_auto_value(elements, both, MeanderSumTarget::auto_top);
    _recalculate_meander_sum_auto_value(elements, one, MeanderSumTarget::auto_bottom);
    ASSERT_EQ(registries.meander_sums.find(both)->dict_meander_sum_auto_top_value, "30,0");
    ASSERT_EQ(registries.meander_sums.find(one)->dict_meander_sum_auto_bottom_value, "10,0");

    _meander_delete(ictx, ten);

    const MeanderSumRecord& a = *registries.meander_sums.find(both);
    const MeanderSumRecord& b = *registries.meander_sums.find(one);
    EXPECT_EQ(a.dict_meander_sum_auto_top_meander_ids, std::vector<int>{twenty});
    // Only twenty is left in the list, so the value falls from "30,0" to "20,0" without a
    // recalculation by the test.
    EXPECT_EQ(a.dict_meander_sum_auto_top_value, "20,0");
    EXPECT_TRUE(b.dict_meander_sum_auto_bottom_meander_ids.empty());
    // An empty list gives an empty text, not "0,0".
    EXPECT_EQ(b.dict_meander_sum_auto_bottom_value, "");
    // What the sum shows follows at once.
    EXPECT_EQ(options(a.dict_meander_sum_field_items[0].text_id).text, "20,0");
}

// Every kind: each item it drew goes, its record goes, a second deletion
// and a deletion of a number never used do nothing.
TEST_F(ElementDeletionTest, EveryKindLeavesNoItemAndNoRecordBehind) {
    // Creation is wrapped in a function so that the loop can count items and ports before the
    // element exists.
    struct Case {
        ElementKind kind;
        std::function<int()> create;
    };
    // Three connector types stand for one kind, because a material flow brings ports of its own
    // that have to leave the port registry as well.
    const std::vector<Case> cases = {
        {ElementKind::box, [&] { return box(100, 100); }},
        {ElementKind::node, [&] { return _split_element_tag(_create_node(elements, 100, 100))->id; }},
        {ElementKind::marker, [&] { return marker(100, 100, "priority"); }},
        {ElementKind::connector, [&] { return flow("push_material_connector", 100, 100, 300, 100); }},
        {ElementKind::connector, [&] { return flow("pull_info_connector", 100, 100, 300, 100); }},
        {ElementKind::connector, [&] { return flow("box_connector", 100, 100, 300, 100); }},
        {ElementKind::rhomb, [&] { return _create_rhomb(elements, "rhomb_material", 200, 200); }},
        {ElementKind::frame, [&] { return _create_frame(elements, 100, 100); }},
        {ElementKind::swimlane, [&] { return _create_swimlane(elements, 0, 100); }},
        {ElementKind::meander, [&] { return _create_meander(elements, "meander_down", 100, 100); }},
        {ElementKind::meander_sum, [&] { return _create_meander_sum(elements, 100, 100); }},
    };
    for (const Case& c : cases) {
        // The count also catches items that lack the element's tag, which the search by tag would
        // miss.
        const std::size_t before = canvas.item_count();
        const std::size_t ports_before = registries.port_links.size();
        const int id = c.create();
        ASSERT_GT(id, 0);
        const std::string tag = make_element_tag(c.kind, id);
        delete_element(ictx, c.kind, id);
        EXPECT_FALSE(registries.contains(tag)) << tag;
        EXPECT_TRUE(canvas.find_withtag(tag).empty()) << tag;
        EXPECT_EQ(canvas.item_count(), before) << tag;
        EXPECT_EQ(registries.port_links.size(), ports_before) << tag;
        // The record is already gone at this point, so the call has to cope with an unknown
        // number. The one after it uses a number that was never given out.
        delete_element(ictx, c.kind, id);
        delete_element(ictx, c.kind, id + 100);
        EXPECT_EQ(canvas.item_count(), before) << tag;
    }
    // The elements of all cases are deleted by now, so a remaining point would belong to an
    // element that no longer exists.
    EXPECT_TRUE(registries.fixation_points.empty());
}

TEST_F(ElementDeletionTest, TheRestOfTheSelectionStaysAndTheDeleteKeyEmptiesIt) {
    const int first = box(100, 100);
    const int second = box(500, 100);
    const int rhomb = _create_rhomb(elements, "rhomb_material", 300, 500);
    const ItemId diamond = registries.rhombs.find(rhomb)->dict_rhomb_poly_id;
    // The selection holds canvas item ids, the shape of a box or the diamond of a rhomb, and not
    // element numbers.
    _set_selection(ictx, {box_rec(first).dict_box_shape_id, box_rec(second).dict_box_shape_id, diamond});
    const ItemId second_shape = box_rec(second).dict_box_shape_id;

    _all_4_port_elements_delete(ictx, make_element_tag(ElementKind::box, first));
    EXPECT_TRUE(selected_items.count(second_shape));
    EXPECT_TRUE(selected_items.count(diamond));
    // The red outline shows that the second box is still drawn as selected, not merely listed.
    EXPECT_EQ(options(second_shape).outline, QColor("#FF0000"));

    // One call has to delete different kinds: a box and a rhomb are still selected.
    delete_selected_elements(ictx);
    EXPECT_TRUE(selected_items.empty());
    EXPECT_TRUE(registries.boxes.empty());
    EXPECT_TRUE(registries.rhombs.empty());
}

TEST_F(ElementDeletionTest, TheConnectorInteractionLetsGoOfADeletedConnector) {
    const int active = flow("push_info_connector", 100, 100, 300, 100);
    // Selecting an end makes the interaction state remember the connector's number, which would
    // point at nothing after the deletion if it were kept.
    _connector_select_end(ictx, active, ConnectorEnd::end);
    ASSERT_EQ(session.connector_ui.connector_id, active);

    _connector_delete(ictx, active);

    EXPECT_EQ(session.connector_ui.mode, ConnectorUiState::Mode::idle);
    EXPECT_FALSE(session.connector_ui.connector_id);
    // A press where it was finds nothing to act on.
    dispatcher._on_canvas_button_press(at(300, 100));
    // Press and release look up what lies under the pointer afresh; a remembered number would show
    // in the check below.
    dispatcher._on_canvas_button_release(at(300, 100));
    EXPECT_FALSE(session.connector_ui.connector_id);
}

}  // namespace
}  // namespace zv::testing
