// Fixation points: where they lie on each kind, the registry's order, the
// nearest-point search, and fixed markers following their targets through
// moves, zoom, world growth and the rebuild after loading.

#include "elements/fixation_points.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/relayout.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/tests/element_fixture.h"

#include <cmath>
#include <map>

namespace zv::testing {
namespace {

using Points = std::map<std::string, QPointF>;

// Every test works on one set of registries, one canvas and one zoom from the base fixture. The
// helpers create elements by number, tie markers to points and read positions back in logical
// units, so expected values hold at any zoom unless a test asks the canvas itself.
class FixationPointsTest : public ElementFixture {
protected:
    // Collecting into a map sorted by key makes the comparisons independent of the order in which
    // the registry holds the entries. An unknown target simply gives an empty map.
    Points points_of(ElementKind kind, int id) const {
        Points out;
        registries.fixation_points.for_each([&](const FixationPointEntry& e) {
            if (e.target_type == kind && e.target_id == id) out[e.fixpoint_key] = {e.marker_log_x, e.marker_log_y};
        });
        return out;
    }
    // A missing point is reported as a failure, and an empty static entry is returned so that the
    // calling test can go on without dereferencing null. Tests call this again after each
    // re-layout rather than keeping the reference, because a rebuild takes a target's entries out
    // and adds them anew.
    const FixationPointEntry& entry(ElementKind kind, int id, const std::string& key) const {
        const FixationPointEntry* e = registries.fixation_points.find({kind, id, key});
        EXPECT_NE(e, nullptr) << kind_name(kind) << id << key;
        static const FixationPointEntry none;
        return e ? *e : none;
    }
    int box(double x, double y) {
        return _split_element_tag(_create_box(ctx, "production", x, y).element_tag)->id;
    }
    int marker(double x, double y) { return _split_element_tag(_create_marker(ctx, "pacemaker", x, y))->id; }
    // Gives the live record, so a reference kept by a test shows later changes such as a release.
    // The number must belong to an existing marker.
    MarkerRecord& marker_record(int id) { return *registries.markers.find(id); }
    QPointF centre(int marker_id) {
        const MarkerRecord& m = marker_record(marker_id);
        return {m.dict_marker_log_x, m.dict_marker_log_y};
    }
    // Fixes the marker and re-lays it, as the drag's release does.
    void fix(int marker_id, ElementKind kind, int id, const std::string& key) {
        // ASSERT_TRUE leaves only this helper when it fails: the re-layout is skipped, but the
        // calling test carries on and its own position checks then fail too.
        ASSERT_TRUE(_fix_marker_to_point(ctx, marker_id, {kind, id, key}));
        _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::marker, marker_id));
    }
    // A connector end docked at the marker's right port.
    int dock_at_marker(int marker_id) {
        const int c = _create_connector(ctx, "push_info_connector", 600, 600, 700, 700);
        const ItemId port = marker_record(marker_id).dict_marker_ports[1];
        // Docking takes two steps: the end is registered at the port, so that later moves of the
        // marker take it along, and then it is brought to where the port is now. Without the
        // second step nothing here would move it from its starting place at (700, 700).
        register_docked_end(ctx, port, {c, ConnectorEnd::end});
        _move_connector_end_to_port(ctx, c, ConnectorEnd::end, port);
        return c;
    }
    QPointF end_of(int connector_id) {
        const ConnectorRecord& c = *registries.connectors.find(connector_id);
        return {c.dict_connector_log_x2, c.dict_connector_log_y2};
    }
    // The port's centre, logical.
    QPointF port_log(ItemId port) { return centre_of(port) / zoom; }
};

// The box spans 100 to 300 across and 100 to 200 down, so the corners are 100 - 14 = 86, 300 + 14
// = 314 and 200 + 14 = 214. The record is filled by hand and never registered, which shows that
// the points come from the record alone and start out free.
TEST_F(FixationPointsTest, BoxCornersLieFourteenOutOnBothAxes) {
    BoxRecord b;
    b.dict_box_id = 1;
    b.dict_box_log_x = 100;
    b.dict_box_log_y = 100;
    b.dict_box_log_width = 200;
    b.dict_box_log_height = 100;
    Points got;
    for (const FixationPointEntry& e : box_fixation_points(b)) {
        got[e.fixpoint_key] = {e.marker_log_x, e.marker_log_y};
        EXPECT_FALSE(e.is_occupied);
    }
    EXPECT_EQ(got, (Points{{"NW", {86, 86}}, {"NE", {314, 86}}, {"SW", {86, 214}}, {"SE", {314, 214}}}));

    // A box on the canvas gets them from its laid-out size.
    const int id = box(100, 100);
    // The height is read back from the record because the layout decides it. The expected right
    // side, 314 = 100 + 200 + 14, takes the width to be 200.
    const BoxRecord& live = *registries.boxes.find(id);
    const double bottom = live.dict_box_log_y + live.dict_box_log_height;
    EXPECT_EQ(points_of(ElementKind::box, id),
              (Points{{"NW", {86, 86}}, {"NE", {314, 86}}, {"SW", {86, bottom + 14}}, {"SE", {314, bottom + 14}}}));
}

TEST_F(FixationPointsTest, RhombPointsLieOutsideTheMiddlesOfItsEdges) {
    // The points lie symmetrically around the stored position, 34 away on both axes: 200 - 34 =
    // 166 and 200 + 34 = 234.
    const int id = _create_rhomb(ctx, "rhomb_material", 200, 200);
    EXPECT_EQ(points_of(ElementKind::rhomb, id),
              (Points{{"NW", {166, 166}}, {"NE", {234, 166}}, {"SW", {166, 234}}, {"SE", {234, 234}}}));
}

// The flow runs from x = 0 to 200, so its circle sits at 100. The points lie a quarter of the
// circle setting plus 20 from there: 25 + 20 = 45 gives 55 and 145, and at a setting of 200, 50 +
// 20 = 70 gives 30 and 170.
TEST_F(FixationPointsTest, ConnectorPointsFollowTheCircleSizeAndBoxConnectorsHaveNone) {
    settings.CONNECTOR_CIRCLE_SIZE = 100;
    const int id = _create_connector(ctx, "push_material_connector", 0, 0, 200, 0);
    EXPECT_EQ(points_of(ElementKind::connector, id), (Points{{"W", {55, 0}}, {"E", {145, 0}}}));
    settings.CONNECTOR_CIRCLE_SIZE = 200;
    _update_connector_canvas_geometry(ctx, id);
    EXPECT_EQ(points_of(ElementKind::connector, id), (Points{{"W", {30, 0}}, {"E", {170, 0}}}));

    const int plain = _create_connector(ctx, "box_connector", 0, 100, 200, 100);
    EXPECT_TRUE(points_of(ElementKind::connector, plain).empty());
    // Both entries belong to the flow: its second layout replaced the first pair instead of adding
    // to it, and the box connector contributed none.
    EXPECT_EQ(registries.fixation_points.size(), 2u);
}

TEST_F(FixationPointsTest, ARebuiltTargetMovesToTheEndAndLookupsSurviveManyRebuilds) {
    const int a = box(100, 100);
    const int b = box(500, 100);
    const int c = _create_rhomb(ctx, "rhomb_material", 300, 500);
    // Enough rebuilds that freed places are reused many times over.
    for (int i = 0; i < 300; ++i) _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::box, a));
    std::vector<std::pair<ElementKind, int>> order;
    // Only neighbouring keys of the same target are merged. A target whose points were scattered
    // through the registry would therefore show up twice in the list, so the comparison also
    // checks that each target's points stay together.
    for (const FixationPointKey& k : registries.fixation_points.keys())
        if (order.empty() || order.back() != std::pair{k.target_type, k.target_id})
            order.emplace_back(k.target_type, k.target_id);
    // Box a was created first but is listed last, since every rebuild removes its points and
    // appends them again. The order matters because the search settles ties by it.
    EXPECT_EQ(order, (std::vector<std::pair<ElementKind, int>>{
                         {ElementKind::box, b}, {ElementKind::rhomb, c}, {ElementKind::box, a}}));
    // Three targets with four points each. A rebuild that left old entries behind would push the
    // number far beyond 12.
    EXPECT_EQ(registries.fixation_points.size(), 12u);
    EXPECT_EQ(entry(ElementKind::box, b, "NW").marker_log_x, 486);
    EXPECT_EQ(entry(ElementKind::rhomb, c, "SE").marker_log_y, 534);
    EXPECT_EQ(entry(ElementKind::box, a, "NE").marker_log_x, 314);
}

TEST_F(FixationPointsTest, TheSearchTakesTheNearestUsablePointWithinTheLimit) {
    // Points of the rhomb: (166, 166), (234, 166), (166, 234), (234, 234).
    const int rhomb = _create_rhomb(ctx, "rhomb_material", 200, 200);
    // The holder takes SE out of the offer for other markers. From (220, 250), SE is about 21 away
    // and SW about 56, so a searcher that must skip SE still finds SW within the limit of 60.
    const int holder = marker(600, 600);
    fix(holder, ElementKind::rhomb, rhomb, "SE");
    struct Case {
        double x, y;
        std::string tag;
        double limit;
        std::optional<std::string> expected;
    };
    // In the tie, (200, 166) is 34 from both NW and NE, and NW wins because it comes earlier in
    // the registry. The tag only tells the search who is asking, so that a marker may be offered
    // the point it already holds.
    for (const Case& c : {
             Case{166, 106, "marker_9", 60, "NW"},           // exactly 60 still counts
             Case{166, 105, "marker_9", 60, std::nullopt},   // 61
             Case{166, 105, "marker_9", 61, "NW"},           // a larger limit reaches it
             Case{200, 166, "marker_9", 60, "NW"},           // a tie: the first met wins
             Case{220, 250, "marker_9", 60, "SW"},           // SE is held by another marker
             Case{220, 250, "marker_" + std::to_string(holder), 60, "SE"},  // but offered to its holder
         }) {
        const auto found = _find_nearest_fixation_point_for_marker(registries, c.x, c.y, c.tag, c.limit);
        EXPECT_EQ(found ? std::optional(found->fixpoint_key) : std::nullopt, c.expected) << c.x << "," << c.y;
    }
}

TEST_F(FixationPointsTest, FixingOccupiesThePointAndReleasingFreesIt) {
    const int b = box(100, 100);
    const int m = marker(600, 600);
    const int other = marker(700, 600);
    fix(m, ElementKind::box, b, "NE");
    // This refers to the live record, so the checks after the release below read the new state
    // through the same name.
    const MarkerRecord& rec = marker_record(m);
    EXPECT_TRUE(rec.dict_marker_is_fixated);
    EXPECT_EQ(rec.dict_marker_fix_target_type, "box");
    EXPECT_EQ(rec.dict_marker_fix_target_id, b);
    EXPECT_EQ(rec.dict_marker_fixpoint_key, "NE");
    EXPECT_EQ(centre(m), QPointF(314, 86));
    EXPECT_TRUE(entry(ElementKind::box, b, "NE").is_occupied);
    EXPECT_EQ(entry(ElementKind::box, b, "NE").occupied_by_marker_tag, "marker_" + std::to_string(m));
    EXPECT_EQ(options(rec.dict_marker_ring_id).outline.name(), "#969696");
    // Every point holds one marker.
    EXPECT_FALSE(_fix_marker_to_point(ctx, other, {ElementKind::box, b, "NE"}));
    EXPECT_FALSE(marker_record(other).dict_marker_is_fixated);

    // The release is handed only the registries and the record, so the marker is re-laid next,
    // before its ring is checked for having gone from grey back to black.
    _release_marker_fixation(registries, marker_record(m));
    _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::marker, m));
    EXPECT_FALSE(rec.dict_marker_is_fixated);
    EXPECT_EQ(rec.dict_marker_fix_target_type, std::nullopt);
    EXPECT_EQ(rec.dict_marker_fixpoint_key, std::nullopt);
    EXPECT_FALSE(entry(ElementKind::box, b, "NE").is_occupied);
    EXPECT_EQ(entry(ElementKind::box, b, "NE").occupied_by_marker_tag, std::nullopt);
    EXPECT_EQ(options(rec.dict_marker_ring_id).outline.name(), "#000000");
    // A released marker no longer follows the box.
    registries.boxes.find(b)->dict_box_log_x += 200;
    _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::box, b));
    // The box's NE corner is now at 514, so a marker still tied to it would have moved there from
    // 314.
    EXPECT_EQ(centre(m), QPointF(314, 86));
}

TEST_F(FixationPointsTest, MovingATargetCarriesItsFixedMarkersAndTheConnectorsDockedAtThem) {
    const int b = box(100, 100);
    const int rhomb = _create_rhomb(ctx, "rhomb_material", 600, 200);
    const int flow = _create_connector(ctx, "push_material_connector", 0, 600, 200, 600);
    const int on_box = marker(800, 800);
    const int on_rhomb = marker(900, 800);
    const int on_flow = marker(1000, 800);
    fix(on_box, ElementKind::box, b, "SE");
    fix(on_rhomb, ElementKind::rhomb, rhomb, "NW");
    fix(on_flow, ElementKind::connector, flow, "E");
    const int docked = dock_at_marker(on_box);

    BoxRecord& box_rec = *registries.boxes.find(b);
    // The record is changed first and the re-layout then carries the change onward: box, its
    // points, the marker at SE, and finally the connector docked at that marker. The new corner is
    // at 200 + 200 + 14 = 414 across.
    box_rec.dict_box_log_x += 100;
    box_rec.dict_box_log_y += 40;
    _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::box, b));
    EXPECT_EQ(centre(on_box), QPointF(200 + 200 + 14, 140 + box_rec.dict_box_log_height + 14));
    // The move rebuilt the box's points, so the occupied state has to be carried over to the new
    // entry. If it were lost, another marker could take the same point.
    EXPECT_TRUE(entry(ElementKind::box, b, "SE").is_occupied);
    EXPECT_EQ(end_of(docked), port_log(marker_record(on_box).dict_marker_ports[1]));
    // The right port lies 20 to the right of the marker's centre, which ties the connector's end
    // to the marker's new place and not just to wherever the port item happens to be.
    EXPECT_EQ(end_of(docked), centre(on_box) + QPointF(20, 0));

    RhombRecord& r = *registries.rhombs.find(rhomb);
    r.dict_rhomb_log_x = 400;
    _update_rhomb_canvas_geometry(ctx, rhomb);
    EXPECT_EQ(centre(on_rhomb), QPointF(366, 166));

    ConnectorRecord& c = *registries.connectors.find(flow);
    shift_log_position(c, 40, 20);
    _update_connector_canvas_geometry(ctx, flow);
    // Shifting the flow by (40, 20) puts its middle at (140, 620), and E lies 25 + 20 = 45 to the
    // right of that, at 185.
    EXPECT_EQ(centre(on_flow), QPointF(140 + 25 + 20, 620));
    EXPECT_TRUE(entry(ElementKind::connector, flow, "E").is_occupied);
}

TEST_F(FixationPointsTest, AFixedMarkerMovedOnItsOwnGoesBackOntoItsPoint) {
    const int b = box(100, 100);
    const int m = marker(600, 600);
    fix(m, ElementKind::box, b, "NW");
    // While a marker is fixed, its point decides where it lies. A position written into the record
    // alone is overwritten by the next re-layout, here from 400 back to 86.
    marker_record(m).dict_marker_log_x = 400;
    _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::marker, m));
    EXPECT_EQ(centre(m), QPointF(86, 86));
}

TEST_F(FixationPointsTest, ZoomAndGrowthAtTheLeftAndTopKeepFixedMarkersOnTheirPoints) {
    const int b = box(100, 100);
    const int flow = _create_connector(ctx, "pull_material_connector", 200, 600, 400, 600);
    const int on_box = marker(800, 800);
    const int on_flow = marker(900, 800);
    fix(on_box, ElementKind::box, b, "NW");
    fix(on_flow, ElementKind::connector, flow, "W");

    zoom = 1.5;
    relayout_all_elements(ctx);
    EXPECT_EQ(centre(on_box), QPointF(86, 86));
    const MarkerRecord& rec = marker_record(on_box);
    // The logical position is unchanged by zoom, but the ring is drawn scaled: its centre is at 86
    // * 1.5 = 129 and its radius is 20 * 1.5 = 30, giving 99 to 159.
    EXPECT_EQ(canvas.coords(rec.dict_marker_ring_id), (std::vector<double>{99, 99, 159, 159}));

    // Growth at the left and top shifts the logical positions, so the box corner goes from (86,
    // 86) to (286, 186). The flow's middle goes from (300, 600) to (500, 700), with W 45 to the
    // left of it.
    _expand_world(world, diagram, WorldEdge::left, 200);
    _expand_world(world, diagram, WorldEdge::top, 100);
    relayout_all_elements(ctx);
    EXPECT_EQ(centre(on_box), QPointF(286, 186));
    EXPECT_EQ(centre(on_flow), QPointF(500 - 25 - 20, 700));
    EXPECT_EQ(entry(ElementKind::connector, flow, "W").occupied_by_marker_tag,
              "marker_" + std::to_string(on_flow));
}

// Moving the end shifts the flow's circle, which shifts point E, the marker fixed there, its port,
// and so the end again. The call has to stop this chain and return with the fixation kept and the
// end on the port.
TEST_F(FixationPointsTest, AMarkerFixedToAConnectorDockedAtItsOwnPortDoesNotLoopForever) {
    const int flow = _create_connector(ctx, "push_material_connector", 100, 300, 300, 300);
    const int m = marker(800, 800);
    fix(m, ElementKind::connector, flow, "E");
    const ItemId port = marker_record(m).dict_marker_ports[1];
    register_docked_end(ctx, port, {flow, ConnectorEnd::end});
    _move_connector_end_to_port(ctx, flow, ConnectorEnd::end, port);  // returns: the circle is broken
    EXPECT_TRUE(marker_record(m).dict_marker_is_fixated);
    EXPECT_EQ(end_of(flow), port_log(port));
}

TEST_F(FixationPointsTest, RebuildingAllPutsFixedMarkersOnTheirPointsAndLeavesTheRestWhereStored) {
    const int b = box(100, 100);
    const int flow = _create_connector(ctx, "push_info_connector", 0, 600, 200, 600);
    // Writes only the marker's own fields, as they stand after loading: no point is marked as
    // occupied and no marker is moved. The rebuild has to work out both from these fields.
    const auto fixed_to = [&](int marker_id, const char* type, std::optional<int> id, const char* key) {
        MarkerRecord& m = marker_record(marker_id);
        m.dict_marker_is_fixated = true;
        m.dict_marker_fix_target_type = type;
        m.dict_marker_fix_target_id = id;
        m.dict_marker_fixpoint_key = key;
    };
    const int on_box = marker(800, 800);
    const int on_flow = marker(900, 800);
    const int lost = marker(1000, 800);
    const int second = marker(1100, 800);
    fixed_to(on_box, "box", b, "SW");
    fixed_to(on_flow, "connector", std::nullopt, "W");
    // For a connector target the general number is left empty and only this field is filled. The
    // rebuild must copy it across, as the check on dict_marker_fix_target_id below shows.
    marker_record(on_flow).dict_marker_fix_target_connector_id = flow;  // the number the document holds
    // No box 77 exists, so this marker has no point to go to and must stay where it was stored.
    fixed_to(lost, "box", 77, "NE");
    fixed_to(second, "box", b, "SW");  // a point holds one marker only

    _rebuild_all_fixation_points(ctx);
    EXPECT_EQ(registries.fixation_points.size(), 6u);
    EXPECT_EQ(centre(on_box), QPointF(86, 100 + registries.boxes.find(b)->dict_box_log_height + 14));
    // Both on_box and second name SW. The first keeps the point, while the other stays at its
    // stored place and does not follow the box when it moves later.
    EXPECT_EQ(entry(ElementKind::box, b, "SW").occupied_by_marker_tag, "marker_" + std::to_string(on_box));
    EXPECT_EQ(centre(on_flow), QPointF(100 - 25 - 20, 600));
    EXPECT_EQ(marker_record(on_flow).dict_marker_fix_target_id, flow);
    EXPECT_EQ(centre(lost), QPointF(1000, 800));
    EXPECT_EQ(centre(second), QPointF(1100, 800));

    // The markers put back follow their targets from now on.
    registries.boxes.find(b)->dict_box_log_x = 300;
    _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::box, b));
    EXPECT_EQ(centre(on_box).x(), 286);
    EXPECT_EQ(centre(second), QPointF(1100, 800));
}

}  // namespace
}  // namespace zv::testing

namespace zv::testing {
namespace {

// Found by the undo property test: a marker fixed to a flow whose end is
// docked at the marker itself moved that flow's point with every step it
// followed, and the two never settled. Such a flow offers the marker no point.
TEST_F(FixationPointsTest, AFlowDockedAtTheMarkerOffersItNoPoint) {
    const int m = marker(300, 300);
    const int flow = dock_at_marker(m);
    _rebuild_connector_fixation_points(ctx, flow);
    const auto points = points_of(ElementKind::connector, flow);
    // Checked first because at() throws on a missing key. It also shows that the flow still has
    // its points in the registry, so it is the search that holds them back from this marker.
    ASSERT_FALSE(points.empty());
    const QPointF east = points.at("E");
    // The search starts exactly on the point, at distance 0, so only the docking can be the reason
    // for passing it over. The check below allows no result or another target, but not this flow.
    const auto found = _find_nearest_fixation_point_for_marker(registries, east.x(), east.y(),
                                                               make_element_tag(ElementKind::marker, m));
    EXPECT_FALSE(found && found->target_type == ElementKind::connector && found->target_id == flow);
    // Another marker may still be fixed to it.
    const int other = marker(900, 900);
    // The same place is searched with a different tag. The flow is found this time, so the
    // exclusion depends on who is asking and not on the flow.
    const auto for_other = _find_nearest_fixation_point_for_marker(registries, east.x(), east.y(),
                                                                   make_element_tag(ElementKind::marker, other));
    ASSERT_TRUE(for_other.has_value());
    EXPECT_EQ(for_other->target_id, flow);
}

}  // namespace
}  // namespace zv::testing
