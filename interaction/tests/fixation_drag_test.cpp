// Marker fixation through whole gestures: snapping onto points while a
// marker is dragged, fixing at the release, letting go at a press, the
// overlay of all points, and fixed markers riding along with a dragged box.

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/round_elements.h"
#include "interaction/fixation.h"
#include "interaction/tests/interaction_fixture.h"

namespace zv::testing {
namespace {

// Drags markers near the fixation points of a flow and a box and checks both sides of the link:
// the marker's record names its point, and the point's entry names its marker. A motion within 60
// of a free point puts the marker on it and keeps that point as a preview in the drag state; the
// release turns the preview into a fixation. A press on a fixed marker undoes the link at once.
// The flow is created in the constructor after the circle size is set, because its points depend
// on that size.
class FixationDragTest : public InteractionFixture {
protected:
    FixationDragTest() {
        // Circle size 160: radius 40, so the flow's points W (40, 300) and
        // E (160, 300) lie on the grid.
        settings.CONNECTOR_CIRCLE_SIZE = 160;
        flow = _create_connector(elements, "push_material_connector", 0, 300, 200, 300);
    }

    // Creation returns a tag, so the id is taken out of it for lookups in the registry.
    int marker(double x, double y) { return _split_element_tag(_create_marker(elements, "pacemaker", x, y))->id; }
    MarkerRecord& rec(int id) { return *registries.markers.find(id); }
    std::string tag(int id) const { return make_element_tag(ElementKind::marker, id); }
    QPointF centre(int id) { return {rec(id).dict_marker_log_x, rec(id).dict_marker_log_y}; }
    QString ring(int id) { return options(rec(id).dict_marker_ring_id).outline.name(); }
    // The result is a pointer into the registry, so changes made by later gestures show through
    // it.
    const FixationPointEntry* point(ElementKind kind, int id, const char* key) {
        return registries.fixation_points.find({kind, id, key});
    }
    // Reads the preview out of the current drag mode. The result is empty both when no such drag
    // is running and when one is running with no point in reach.
    std::optional<FixationPointKey> preview() {
        const auto* drag = std::get_if<FourPortDrag>(&session.drag.drag_data.mode);
        return drag ? drag->preview_fixation_point : std::nullopt;
    }
    // The untagged dashed rings of the overlay.
    std::vector<ItemId> overlay_rings() {
        // The rings are recognised by their look on the canvas and not through the ids kept in the
        // session, so a ring left behind after its id was forgotten would still be counted.
        std::vector<ItemId> out;
        for (const ItemId id : canvas.find_withtag("all")) {
            const canvas::Item* item = canvas.item(id);
            if (item->type == canvas::ItemType::Oval && item->tags.empty() &&
                item->options.outline.name() == "#aaaaaa")
                out.push_back(id);
        }
        return out;
    }
    // Leaves the button held, so a test can look at the state in the middle of a drag.
    void press_move(double x0, double y0, double x1, double y1) {
        dispatcher._on_canvas_button_press(at(x0, y0));
        dispatcher._on_canvas_motion(at(x1, y1));
    }
    void drag(double x0, double y0, double x1, double y1) {
        press_move(x0, y0, x1, y1);
        dispatcher._on_canvas_button_release(at(x1, y1));
    }

    int flow = 0;
};

// The limit of 60 is inclusive. At (60, 360) the distance to W is the root of 20² + 60², about
// 63.2, so the preview is dropped again and the marker goes back to the pointer's grid position.
// The release then has nothing to fix.
TEST_F(FixationDragTest, AMarkerSnapsOntoAPointWithinSixtyAndNotBeyond) {
    const int m = marker(400, 500);
    // Snapped to (40, 360): exactly 60 below W.
    press_move(400, 500, 40, 360);
    EXPECT_EQ(centre(m), QPointF(40, 300));
    EXPECT_EQ(preview(), (FixationPointKey{ElementKind::connector, flow, "W"}));
    // Snapped to (60, 360): 63.2 from W, and E is farther.
    dispatcher._on_canvas_motion(at(60, 360));
    EXPECT_EQ(centre(m), QPointF(60, 360));
    EXPECT_EQ(preview(), std::nullopt);
    dispatcher._on_canvas_button_release(at(60, 360));
    EXPECT_FALSE(rec(m).dict_marker_is_fixated);
    EXPECT_FALSE(point(ElementKind::connector, flow, "W")->is_occupied);
    EXPECT_EQ(ring(m), "#000000");
}

// (180, 320) is about 28.3 from E, well inside the range. Marker and point entry are both checked
// because either one alone could be updated without the other.
TEST_F(FixationDragTest, TheReleaseFixesTheMarkerWithItsGreyRing) {
    const int m = marker(400, 500);
    drag(400, 500, 180, 320);
    EXPECT_EQ(centre(m), QPointF(160, 300));
    EXPECT_TRUE(rec(m).dict_marker_is_fixated);
    EXPECT_EQ(rec(m).dict_marker_fix_target_type, "connector");
    EXPECT_EQ(rec(m).dict_marker_fix_target_id, flow);
    EXPECT_EQ(rec(m).dict_marker_fixpoint_key, "E");
    const FixationPointEntry* e = point(ElementKind::connector, flow, "E");
    EXPECT_TRUE(e->is_occupied);
    EXPECT_EQ(e->occupied_by_marker_tag, tag(m));
    EXPECT_EQ(ring(m), "#969696");
    EXPECT_EQ(options(rec(m).dict_marker_ring_id).width, 1);
    EXPECT_EQ(preview(), std::nullopt);  // the drag record is emptied
}

// The second marker stops 40 below W, which would be in reach if W were free. E is about 126 away
// and no substitute, so the marker stays where the grid puts it and W keeps its first holder.
TEST_F(FixationDragTest, APointHeldByAnotherMarkerIsNeverOffered) {
    const int holder = marker(400, 500);
    drag(400, 500, 40, 300);
    ASSERT_TRUE(rec(holder).dict_marker_is_fixated);
    const int m = marker(600, 500);
    drag(600, 500, 40, 340);
    EXPECT_EQ(centre(m), QPointF(40, 340));
    EXPECT_FALSE(rec(m).dict_marker_is_fixated);
    EXPECT_EQ(point(ElementKind::connector, flow, "W")->occupied_by_marker_tag, tag(holder));
}

// The corner points of a box lie 14 outside it, here at (400 - 14, 100 - 14). After the click the
// marker goes to the grid: 386 to 380 and 86 to 80. That is still only about 8.5 from the freed
// point, so a click without motion must not fix it again.
TEST_F(FixationDragTest, APlainClickOnAFixedMarkerReleasesItOnTheGrid) {
    const int box_id = _split_element_tag(_create_box(elements, "production", 400, 100).element_tag)->id;
    const int m = marker(700, 500);
    drag(700, 500, 400, 100);  // NW of the box is (386, 86)
    ASSERT_EQ(centre(m), QPointF(386, 86));
    ASSERT_TRUE(rec(m).dict_marker_is_fixated);

    dispatcher._on_canvas_button_press(at(386, 86));
    // Let go at the press already, before any motion.
    EXPECT_FALSE(rec(m).dict_marker_is_fixated);
    EXPECT_FALSE(point(ElementKind::box, box_id, "NW")->is_occupied);
    dispatcher._on_canvas_button_release(at(386, 86));
    EXPECT_EQ(centre(m), QPointF(380, 80));
    EXPECT_FALSE(rec(m).dict_marker_is_fixated);
    EXPECT_EQ(rec(m).dict_marker_fix_target_type, std::nullopt);
    EXPECT_EQ(rec(m).dict_marker_fix_target_id, std::nullopt);
    EXPECT_EQ(rec(m).dict_marker_fixpoint_key, std::nullopt);
    const FixationPointEntry* e = point(ElementKind::box, box_id, "NW");
    EXPECT_FALSE(e->is_occupied);
    EXPECT_EQ(e->occupied_by_marker_tag, std::nullopt);
    EXPECT_EQ(ring(m), "#000000");
}

// The move has to pass along a chain: the box shifts its point, the point its marker, and the
// marker the connector end docked at its port. The marker keeps its off-grid offset, (614 + 100,
// 86 + 40) = (714, 126), and the bottom port lies 20 below that.
TEST_F(FixationDragTest, DraggingABoxCarriesItsFixedMarkerAndTheConnectorDockedAtIt) {
    const int box_id = _split_element_tag(_create_box(elements, "production", 400, 100).element_tag)->id;
    const int m = marker(800, 500);
    drag(800, 500, 620, 80);  // NE of the box is (614, 86)
    ASSERT_TRUE(rec(m).dict_marker_is_fixated);
    const int docked = _create_connector(elements, "push_info_connector", 700, 400, 760, 460);
    const ItemId port = rec(m).dict_marker_ports[2];  // bottom
    register_docked_end(elements, port, {docked, ConnectorEnd::end});
    _move_connector_end_to_port(elements, docked, ConnectorEnd::end, port);

    drag(500, 160, 600, 200);  // the box by (100, 40)
    const BoxRecord& b = *registries.boxes.find(box_id);
    ASSERT_EQ(b.dict_box_log_x, 500);
    ASSERT_EQ(b.dict_box_log_y, 140);
    EXPECT_EQ(centre(m), QPointF(714, 126));
    EXPECT_EQ(point(ElementKind::box, box_id, "NE")->occupied_by_marker_tag, tag(m));
    const ConnectorRecord& c = *registries.connectors.find(docked);
    EXPECT_EQ(QPointF(c.dict_connector_log_x2, c.dict_connector_log_y2), QPointF(714, 146));
}

// Two points of the flow and four of the box make six rings. The count is repeated after a motion
// to catch a second set being drawn. After the release the canvas and the ids in the session are
// checked separately, since either could keep leftovers.
TEST_F(FixationDragTest, TheOverlayRingsEveryPointAtAMarkerPressAndGoesAtTheRelease) {
    _create_box(elements, "production", 400, 100);  // four more points
    marker(400, 500);
    dispatcher._on_canvas_button_press(at(400, 500));
    std::vector<ItemId> rings = overlay_rings();
    ASSERT_EQ(rings.size(), 6u);
    const canvas::ItemOptions& o = options(rings.front());
    EXPECT_EQ(o.width, 1);
    EXPECT_EQ(o.dash, (std::vector<double>{2, 2}));
    EXPECT_FALSE(o.fill.isValid());
    EXPECT_EQ(canvas.coords(rings.front()), (std::vector<double>{20, 280, 60, 320}));  // W, radius 20
    dispatcher._on_canvas_motion(at(500, 500));
    EXPECT_EQ(overlay_rings().size(), 6u);  // shown once per press
    dispatcher._on_canvas_button_release(at(500, 500));
    EXPECT_TRUE(overlay_rings().empty());
    EXPECT_TRUE(session.fixation.overlay_ids.empty());

    // A box press shows nothing.
    dispatcher._on_canvas_button_press(at(500, 160));
    EXPECT_TRUE(overlay_rings().empty());
    dispatcher._on_canvas_button_release(at(500, 160));
}

// The radius is 20 times the zoom, brought to a whole number and never below 4: 20 × 0.5 = 10, 20
// × 0.1 = 2 becomes 4, and 20 × 1.37 = 27.4 becomes 27. The overlay is shown three times with no
// hiding in between, so a count above two would mean that old rings had stayed.
TEST_F(FixationDragTest, OverlayRingsShrinkWithTheZoomDownToFour) {
    for (const auto& [z, radius] : {std::pair{0.5, 10.0}, std::pair{0.1, 4.0}, std::pair{1.37, 27.0}}) {
        zoom = z;
        _show_fixation_point_debug_overlay(ictx);
        const std::vector<double> c = canvas.coords(session.fixation.overlay_ids.front());
        EXPECT_DOUBLE_EQ(c[2] - c[0], 2 * radius) << z;
        EXPECT_DOUBLE_EQ((c[0] + c[2]) / 2, 40 * z) << z;  // around W
        EXPECT_EQ(overlay_rings().size(), 2u) << "the earlier overlay is removed first";
    }
    _hide_fixation_point_debug_overlay(ictx);
    EXPECT_TRUE(overlay_rings().empty());
}

}  // namespace
}  // namespace zv::testing
