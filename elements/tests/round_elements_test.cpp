/*
 * Checks nodes and markers, the round elements, from creation to the passes that bring them up to
 * date. The creators take a canvas point, store a snapped logical centre and return the element's
 * tag; _create_box hands round types on to them. Tests then change the zoom, selection, colour
 * mode, fixation or translation and run the matching relayout, recolour or relabel pass. The
 * canvas items are read only after that pass.
 */
#include "elements/round_elements.h"

#include "elements/boxes.h"
#include "elements/relayout.h"
#include "elements/tests/element_fixture.h"

namespace zv::testing {
namespace {

class RoundElementTest : public ElementFixture {
protected:
    // Markers take their letter from the translations, so the entry must exist before one is
    // created.
    RoundElementTest() { translations["language_marker_letter_pacemaker"] = "P"; }

    NodeRecord& node(int id) { return *registries.nodes.find(id); }
    MarkerRecord& marker(int id) { return *registries.markers.find(id); }

    // Turns the two corner points of an oval into a rectangle, so expected values read as left,
    // top, width and height. The item must have four coordinates.
    QRectF oval_rect(ItemId id) const {
        const std::vector<double> c = canvas.coords(id);
        return QRectF(QPointF(c[0], c[1]), QPointF(c[2], c[3]));
    }
};

TEST_F(RoundElementTest, NodeIsCentredOnTheSnappedPoint) {
    const std::string tag = _create_node(ctx, 95, 205);
    ASSERT_EQ(tag, "node_1");
    const NodeRecord& n = node(1);
    // Positions snap to multiples of 20: 95 / 20 = 4.75 rounds to 5, giving 100, and 205 / 20 =
    // 10.25 rounds to 10, giving 200.
    EXPECT_EQ(n.dict_node_log_x, 100);
    EXPECT_EQ(n.dict_node_log_y, 200);
    EXPECT_EQ(n.dict_node_log_radius, 20);
    EXPECT_EQ(oval_rect(n.dict_node_shape_id), QRectF(80, 180, 40, 40));
    EXPECT_EQ(oval_rect(n.dict_node_ring_id), QRectF(80, 180, 40, 40));
    // Ports run clockwise from the top: top, right, bottom, left, each one radius of 20 from the
    // centre.
    EXPECT_EQ(centre_of(n.dict_node_ports[0]), QPointF(100, 180));
    EXPECT_EQ(centre_of(n.dict_node_ports[1]), QPointF(120, 200));
    EXPECT_EQ(centre_of(n.dict_node_ports[2]), QPointF(100, 220));
    EXPECT_EQ(centre_of(n.dict_node_ports[3]), QPointF(80, 200));
    EXPECT_EQ(options(n.dict_node_title_id).text, "");
    EXPECT_EQ(options(n.dict_node_shape_id).fill, QColor("#E6E6E6"));
    // An invalid colour means that part is not drawn. The disc has only a fill and the ring only
    // an outline, so the two can share one rectangle and the ring can change without touching the
    // disc.
    EXPECT_FALSE(options(n.dict_node_shape_id).outline.isValid());
    EXPECT_FALSE(options(n.dict_node_ring_id).fill.isValid());
}

TEST_F(RoundElementTest, BoxCreatorPassesRoundTypesOn) {
    const CreatedElement made_node = _create_box(ctx, "node", 95, 205);
    const CreatedElement made_marker = _create_box(ctx, "bottleneck", 0, 0);
    // Nodes and markers count their ids separately, so both get number 1, and no box record is
    // made on the way.
    EXPECT_EQ(made_node.element_tag, "node_1");
    EXPECT_EQ(made_marker.element_tag, "marker_1");
    EXPECT_FALSE(made_marker.needs_auto_box_connector);
    EXPECT_TRUE(registries.boxes.empty());
    // The type string passed in is kept on the marker and decides its fill.
    EXPECT_EQ(marker(1).dict_marker_type, "bottleneck");
    EXPECT_EQ(options(marker(1).dict_marker_shape_id).fill, QColor("#E59EDD"));
}

TEST_F(RoundElementTest, MarkerAtHalfZoom) {
    zoom = 0.5;
    _create_marker(ctx, "pacemaker", 50, 50);
    const MarkerRecord& m = marker(1);
    // The canvas point 50 at zoom 0.5 is 100 in logical units. The default radius of 20 shrinks to
    // 10, so the disc runs from 40 to 60.
    EXPECT_EQ(m.dict_marker_log_x, 100);
    EXPECT_EQ(oval_rect(m.dict_marker_shape_id), QRectF(40, 40, 20, 20));  // canvas radius 10
    const canvas::ItemOptions& letter = options(m.dict_marker_title_id);
    EXPECT_EQ(letter.text, "P");
    // The letter size equals the canvas radius, 10 here.
    EXPECT_EQ(letter.font, (canvas::Font{ctx.font_family, 10, true}));
    EXPECT_EQ(letter.anchor, canvas::Anchor::Center);
    EXPECT_EQ(canvas.coords(m.dict_marker_title_id), (std::vector<double>{50, 50}));
    EXPECT_EQ(centre_of(m.dict_marker_ports[1]), QPointF(60, 50));
    // A new marker starts out unfixated and without a target type.
    EXPECT_FALSE(m.dict_marker_is_fixated);
    EXPECT_FALSE(m.dict_marker_fix_target_type.has_value());
}

TEST_F(RoundElementTest, ItemsCarryTheTagSchemeAndPortsAreRegistered) {
    const std::string node_tag = _create_node(ctx, 0, 0);
    const std::string marker_tag = _create_marker(ctx, "priority", 0, 0);
    using Tags = std::vector<std::string>;
    const NodeRecord& n = node(1);
    // The node's type tag is its kind tag, which an item carries once.
    EXPECT_EQ(tags(n.dict_node_shape_id), (Tags{"node", node_tag, "node_rect"}));
    EXPECT_EQ(tags(n.dict_node_ring_id), (Tags{"node", node_tag, "node_ring"}));
    EXPECT_EQ(tags(n.dict_node_title_id), (Tags{"node", node_tag, "node_title"}));
    const MarkerRecord& m = marker(1);
    // The order is kind, element tag, type, role. A marker's type differs from its kind, so its
    // items have four tags where a node's have three.
    EXPECT_EQ(tags(m.dict_marker_shape_id), (Tags{"marker", marker_tag, "priority", "marker_rect"}));
    EXPECT_EQ(tags(m.dict_marker_ring_id), (Tags{"marker", marker_tag, "priority", "marker_ring"}));
    EXPECT_EQ(tags(m.dict_marker_title_id), (Tags{"marker", marker_tag, "priority", "marker_title"}));
    // Both tuples must have the same type for the braced list to compile, which works because
    // nodes and markers keep their ports in the same array type.
    for (const auto& [ports, owner, role] : {std::tuple{n.dict_node_ports, node_tag, "node_port"},
                                             std::tuple{m.dict_marker_ports, marker_tag, "marker_port"}}) {
        for (ItemId port : ports) {
            EXPECT_EQ(tags(port)[1], owner);
            // back() finds the role whether or not a type tag stands before it.
            EXPECT_EQ(tags(port).back(), role);
            const PortRecord* record = registries.port_links.find(port);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->all_4_port_elements_tag, owner);
        }
    }
}

TEST_F(RoundElementTest, RingShowsSelectionThenFixationState) {
    _create_marker(ctx, "pacemaker", 0, 0);
    _create_marker(ctx, "priority", 100, 0);
    marker(1).dict_marker_is_fixated = true;
    // The options are looked up on each call, so the lambda shows the state after the latest
    // relayout and not the one at its definition.
    const auto ring = [&](int id) { return options(marker(id).dict_marker_ring_id); };

    // The selection holds the disc items, yet it is the ring that turns red. Selection also
    // outranks fixation: marker 1 is fixated and still gets the same red outline of width 2 as
    // marker 2.
    selected = {marker(1).dict_marker_shape_id, marker(2).dict_marker_shape_id};
    relayout_all_elements(ctx);
    for (int id : {1, 2}) {
        EXPECT_EQ(ring(id).outline, QColor("#FF0000"));
        EXPECT_EQ(ring(id).width, 2);
    }

    selected.clear();
    relayout_all_elements(ctx);
    // With nothing selected the outline tells the state again, grey for the fixated marker and
    // black for the free one, and the width returns to 1.
    EXPECT_EQ(ring(1).outline, QColor("#969696"));
    EXPECT_EQ(ring(2).outline, QColor("#000000"));
    EXPECT_EQ(ring(1).width, 1);
    EXPECT_EQ(ring(2).width, 1);
}

TEST_F(RoundElementTest, WhiteModeDiscsAreWhiteAndLettersGrey) {
    set_color_mode("white");
    _create_node(ctx, 0, 0);
    _create_marker(ctx, "pacemaker", 0, 0);
    EXPECT_EQ(options(node(1).dict_node_shape_id).fill, QColor("#ffffff"));
    EXPECT_EQ(options(marker(1).dict_marker_shape_id).fill, QColor("#ffffff"));
    // On a white disc the letter is grey, whereas in colour mode it is black.
    EXPECT_EQ(options(marker(1).dict_marker_title_id).fill, QColor("#555555"));
}

TEST_F(RoundElementTest, RecolouringFollowsTheColourMode) {
    _create_box(ctx, "production", 0, 0);
    _create_marker(ctx, "pacemaker", 0, 0);
    set_color_mode("white");
    // One pass covers boxes and markers, letters included.
    recolor_all_four_port_elements(ctx);
    EXPECT_EQ(options(registries.boxes.find(1)->dict_box_shape_id).fill, QColor("#ffffff"));
    EXPECT_EQ(options(marker(1).dict_marker_shape_id).fill, QColor("#ffffff"));
    EXPECT_EQ(options(marker(1).dict_marker_title_id).fill, QColor("#555555"));

    set_color_mode("color");
    recolor_all_four_port_elements(ctx);
    // Switching back must restore each element's own colour, so the fill has to be derived from
    // the type again rather than from what the canvas shows.
    EXPECT_EQ(options(registries.boxes.find(1)->dict_box_shape_id).fill, QColor("#d8f5d0"));
    EXPECT_EQ(options(marker(1).dict_marker_shape_id).fill, QColor("#FFFF66"));
    EXPECT_EQ(options(marker(1).dict_marker_title_id).fill, QColor("#000000"));
}

TEST_F(RoundElementTest, RelabellingTakesTheLetterInForce) {
    _create_marker(ctx, "pacemaker", 0, 0);
    translations["language_marker_letter_pacemaker"] = "S";
    // The letter on the canvas is a copy taken at creation, so a changed translation shows only
    // after this pass.
    relabel_all_marker_letters(ctx);
    EXPECT_EQ(options(marker(1).dict_marker_title_id).text, "S");
}

TEST_F(RoundElementTest, ZoomRelayoutScalesEveryElementInRegistryOrder) {
    _create_box(ctx, "production", 100, 40);
    _create_node(ctx, 100, 200);
    _create_marker(ctx, "pacemaker", 300, 200);
    zoom = 1.5;
    relayout_all_elements(ctx);

    // At zoom 1.5 the box edge moves from 100 to 150. The node centre (100, 200) goes to (150,
    // 300) with a radius of 30, so its disc starts at (120, 270) and is 60 wide. The marker letter
    // grows from 20 to 30.
    EXPECT_EQ(canvas.coords(registries.boxes.find(1)->dict_box_shape_id)[0], 150);
    EXPECT_EQ(oval_rect(node(1).dict_node_shape_id), QRectF(120, 270, 60, 60));
    EXPECT_EQ(options(marker(1).dict_marker_title_id).font.size_pt, 30);
    // Stacking after the pass: box below node below marker, all ports on top.
    canvas.apply_layering_now();
    // The list runs from bottom to top, so a smaller position lies further below. It is read after
    // the layering has been applied, as it would otherwise not show the final order.
    const std::vector<ItemId> order = canvas.find_all();
    const auto position = [&](ItemId id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    EXPECT_LT(position(registries.boxes.find(1)->dict_box_shape_id), position(node(1).dict_node_shape_id));
    EXPECT_LT(position(node(1).dict_node_shape_id), position(marker(1).dict_marker_shape_id));
    EXPECT_LT(position(marker(1).dict_marker_title_id), position(registries.boxes.find(1)->dict_box_ports[0]));
}

}  // namespace
}  // namespace zv::testing
