// The selection through the dispatcher: Control-clicks that toggle elements
// and their red highlight, the rubber band, and the core items behind them.

#include "interaction/selection.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "interaction/tests/interaction_fixture.h"

#include <algorithm>

namespace zv::testing {
namespace {

// Elements are built on a real canvas, pressed, dragged and released through the dispatcher, and
// checked by the set of selected item ids and by the outline, fill and width of the items. A click
// on any part of an element is expected to lead to the items that stand for it, and a second click
// has to restore the element's own colours. The band tests use the same set but go by geometry,
// and the last tests check the mapping to core items and the select-all command directly.
const QColor RED("#FF0000");

// The helpers turn items and rectangles into pointer events. They need items that exist, since
// bbox results and record pointers are dereferenced unchecked.
class SelectionTest : public InteractionFixture {
protected:
    // Control is held for the press and not for the release, so the toggle has to be decided by
    // the press.
    void ctrl_click(QPointF p) {
        dispatcher._on_canvas_button_press(at(p.x(), p.y(), /*control=*/true));
        dispatcher._on_canvas_button_release(at(p.x(), p.y()));
    }
    void ctrl_click(ItemId item) { ctrl_click(canvas.bbox(item)->center()); }
    // Goes through the midpoint before the far corner, so the band gets two motions as in a real
    // drag. The corners may come in any order, and control goes to the press alone.
    void band(double x1, double y1, double x2, double y2, bool control = false) {
        dispatcher._on_canvas_button_press(at(x1, y1, control));
        dispatcher._on_canvas_motion(at((x1 + x2) / 2, (y1 + y2) / 2));
        dispatcher._on_canvas_motion(at(x2, y2));
        dispatcher._on_canvas_button_release(at(x2, y2));
    }
    // Widens the rectangle on all four sides, as the band takes an element when it lies wholly
    // inside.
    void band_around(const QRectF& r, double margin = 5) {
        band(r.left() - margin, r.top() - margin, r.right() + margin, r.bottom() + margin);
    }
    // Asks for one canvas item and not for an element: a rhomb or a meander has several items in
    // the selection.
    bool is_selected(ItemId item) const { return selected_items.count(item) != 0; }
    // Boxes are addressed by their number. The first one a test creates is 1, the second 2.
    BoxRecord& box(int id) { return *registries.boxes.find(id); }
    QRectF bbox(ItemId item) const { return *canvas.bbox(item); }
};

// One click selects and the same click again deselects. The outline goes from grey and 1 wide to
// red and 2 wide and back, so the width has to be restored as well as the colour.
TEST_F(SelectionTest, ControlClickTogglesABoxBetweenRedAndItsGreyOutline) {
    _create_box(elements, "production", 100, 100);
    const ItemId rect = box(1).dict_box_shape_id;
    ctrl_click(QPointF(150, 110));
    EXPECT_EQ(selected_items, (std::unordered_set<ItemId>{rect}));
    EXPECT_EQ(options(rect).outline, RED);
    EXPECT_EQ(options(rect).width, 2);

    ctrl_click(QPointF(150, 110));
    EXPECT_TRUE(selected_items.empty());
    EXPECT_EQ(options(rect).outline, QColor("#969696"));
    EXPECT_EQ(options(rect).width, 1);
}

// The port and the title stand for the same box. The second click hits another item than the first
// and still removes the shape that the first one added.
TEST_F(SelectionTest, ControlClickOnAPortOrTheTitleTogglesTheBox) {
    _create_box(elements, "production", 100, 100);
    ctrl_click(box(1).dict_box_ports[0]);
    EXPECT_EQ(selected_items, (std::unordered_set<ItemId>{box(1).dict_box_shape_id}));
    ctrl_click(box(1).dict_box_title_id);
    EXPECT_TRUE(selected_items.empty());
}

// The Control press at (150, 110) toggles the already selected box 1 off, and the motion of 100
// units with the button held must not move it, so its x stays 100. Box 1 is then selected again
// for the second half.
TEST_F(SelectionTest, AControlPressNeverDragsAndAPlainPressElsewhereClearsTheSelection) {
    _create_box(elements, "production", 100, 100);
    _create_box(elements, "production", 500, 100);
    ctrl_click(box(1).dict_box_shape_id);
    dispatcher._on_canvas_button_press(at(150, 110, /*control=*/true));
    dispatcher._on_canvas_motion(at(250, 110));
    dispatcher._on_canvas_button_release(at(250, 110));
    EXPECT_EQ(box(1).dict_box_log_x, 100);

    // The Control press took box 1 out again; a press without Control on an
    // unselected box takes the whole selection away.
    EXPECT_TRUE(selected_items.empty());
    ctrl_click(box(1).dict_box_shape_id);
    ASSERT_TRUE(is_selected(box(1).dict_box_shape_id));
    // Lands on box 2, which is not selected. The selection is gone right after the press; no
    // release is needed for it.
    dispatcher._on_canvas_button_press(at(550, 110));
    EXPECT_TRUE(selected_items.empty());
    EXPECT_EQ(options(box(1).dict_box_shape_id).outline, QColor("#969696"));
}

// The selected item is the disc, while the red shows on the ring around it. The rings have
// different resting colours: black for a node and a free marker, grey for a fixated marker, so a
// single default would fail for one of them.
TEST_F(SelectionTest, RoundElementsShowTheSelectionOnTheirRingAndGetTheirOwnRingBack) {
    // Short letters: the stand-in language table would show the whole key.
    translations["language_marker_letter_pacemaker"] = "P";
    translations["language_marker_letter_priority"] = "F";
    const std::string node = _create_node(elements, 100, 100);
    const std::string fixed = _create_marker(elements, "pacemaker", 300, 100);
    const std::string free_marker = _create_marker(elements, "priority", 500, 100);
    // Marker 1 is the first one created, the pacemaker that the tag named fixed refers to.
    MarkerRecord& m = *registries.markers.find(1);
    // The fixation is written straight into the record, with no box behind it. The ring colour
    // that goes with it has to be set by hand below for the same reason.
    m.dict_marker_is_fixated = true;
    m.dict_marker_fix_target_type = "box";
    m.dict_marker_fix_target_id = 7;
    m.dict_marker_fixpoint_key = "NW";
    canvas.itemconfigure(m.dict_marker_ring_id, [](canvas::ItemOptions& o) { o.outline = QColor("#969696"); });

    struct Case {
        std::string tag;
        const char* normal_ring;
    };
    for (const Case& c : {Case{node, "#000000"}, Case{fixed, "#969696"}, Case{free_marker, "#000000"}}) {
        const ItemId disc = *_get_all_4_port_elements_shape_id(registries, c.tag);
        const ItemId ring = *_get_all_4_port_elements_ring_id(registries, c.tag);
        // Read before the click, because the fill differs from element to element. The selection
        // must leave it as it is.
        const QColor disc_fill = options(disc).fill;
        ctrl_click(disc);
        EXPECT_TRUE(is_selected(disc)) << c.tag;
        EXPECT_EQ(options(ring).outline, RED) << c.tag;
        EXPECT_EQ(options(ring).width, 2) << c.tag;
        EXPECT_EQ(options(disc).fill, disc_fill) << c.tag;
        ctrl_click(disc);
        EXPECT_FALSE(is_selected(disc)) << c.tag;
        EXPECT_EQ(options(ring).outline, QColor(c.normal_ring)) << c.tag;
        EXPECT_EQ(options(ring).width, 1) << c.tag;
    }
}

// A click on the label selects the whole rhomb, not just the label. The polygon shows it as a red
// outline 2 wide, the label by turning black.
TEST_F(SelectionTest, ARhombIsSelectedWithItsDiamondSymbolAndLabelsButNotItsCorners) {
    const int id = _create_rhomb(elements, "rhomb_material", 200, 200);
    const RhombRecord& r = *registries.rhombs.find(id);
    ctrl_click(r.dict_rhomb_label_text_id);
    EXPECT_TRUE(is_selected(r.dict_rhomb_poly_id));
    EXPECT_TRUE(is_selected(r.dict_rhomb_symbol_id));
    EXPECT_TRUE(is_selected(r.dict_rhomb_label_text_id));
    EXPECT_TRUE(is_selected(r.dict_rhomb_id_label_text_id));
    // The ports are clickable parts of the rhomb but don't enter the selection themselves.
    for (const ItemId port : r.dict_rhomb_ports) EXPECT_FALSE(is_selected(port));
    EXPECT_EQ(options(r.dict_rhomb_poly_id).outline, RED);
    EXPECT_EQ(options(r.dict_rhomb_poly_id).width, 2);
    EXPECT_EQ(options(r.dict_rhomb_label_text_id).fill, QColor("#000000"));

    // A click on a corner port toggles the rhomb off again.
    ctrl_click(r.dict_rhomb_ports[1]);
    EXPECT_TRUE(selected_items.empty());
    EXPECT_EQ(options(r.dict_rhomb_poly_id).outline, QColor("#969696"));
    EXPECT_EQ(options(r.dict_rhomb_poly_id).width, 1);
}

// Two different handles are used, one to select and one to deselect, and the set holds just the
// rectangle. The outline is 2 wide at rest, so going back to the width of 1 that a box has would
// be wrong here.
TEST_F(SelectionTest, AFrameIsToggledByItsHandleAndGetsItsGreyOutlineOfWidthTwoBack) {
    const int id = _create_frame(elements, 400, 100);
    const FrameRecord& f = *registries.frames.find(id);
    ctrl_click(f.dict_frame_handle_ids[3]);
    EXPECT_EQ(selected_items, (std::unordered_set<ItemId>{f.dict_frame_rect_id}));
    EXPECT_EQ(options(f.dict_frame_rect_id).outline, RED);
    ctrl_click(f.dict_frame_handle_ids[0]);
    EXPECT_TRUE(selected_items.empty());
    EXPECT_EQ(options(f.dict_frame_rect_id).outline, QColor("#808080"));
    EXPECT_EQ(options(f.dict_frame_rect_id).width, 2);
}

// The handles take the click but stay out of the selection, while the meander's lines, arcs and
// text go in. The end handle switches it on and the start handle switches it off again.
TEST_F(SelectionTest, AMeanderIsToggledByItsEndHandleWithoutTheHandles) {
    const int id = _create_meander(elements, "meander_up", 100, 400);
    const MeanderRecord& m = *registries.meanders.find(id);
    ctrl_click(m.dict_meander_handle_end_id);
    for (const ItemId item : {m.dict_meander_horizontal_line_id, m.dict_meander_vertical_line_left_id,
                              m.dict_meander_vertical_line_right_id, m.dict_meander_arc_left_id,
                              m.dict_meander_arc_right_id, m.dict_meander_text_id})
        EXPECT_TRUE(is_selected(item)) << item;
    EXPECT_FALSE(is_selected(m.dict_meander_handle_start_id));
    EXPECT_FALSE(is_selected(m.dict_meander_handle_end_id));
    // The highlight has to go into fill for a line and into outline for an arc. The checks after
    // the second click follow the same split.
    EXPECT_EQ(options(m.dict_meander_horizontal_line_id).fill, RED);
    EXPECT_EQ(options(m.dict_meander_arc_left_id).outline, RED);
    EXPECT_EQ(options(m.dict_meander_arc_left_id).width, 2);

    ctrl_click(m.dict_meander_handle_start_id);
    EXPECT_TRUE(selected_items.empty());
    EXPECT_EQ(options(m.dict_meander_horizontal_line_id).fill, QColor("#333333"));
    EXPECT_EQ(options(m.dict_meander_horizontal_line_id).width, 2);
    EXPECT_EQ(options(m.dict_meander_arc_right_id).outline, QColor("#333333"));
}

// Being selected and being marked are separate things here: the field borders are in the set, yet
// the red goes to the outer frame.
TEST_F(SelectionTest, AMeanderSumIsSelectedWholeButItsFieldBordersStayUnmarked) {
    const int id = _create_meander_sum(elements, 100, 100);
    const MeanderSumRecord& s = *registries.meander_sums.find(id);
    const ItemId border = s.dict_meander_sum_field_items.front().border_id;
    // Taken before the click as the value that the border must still have while the sum is
    // selected.
    const QColor border_outline = options(border).outline;
    ctrl_click(s.dict_meander_sum_title_id);
    EXPECT_TRUE(is_selected(s.dict_meander_sum_frame_id));
    EXPECT_TRUE(is_selected(s.dict_meander_sum_fill_id));
    EXPECT_TRUE(is_selected(border));
    // The first field's border and the last field's text together show that the selection runs
    // through the whole list of fields.
    EXPECT_TRUE(is_selected(s.dict_meander_sum_field_items.back().text_id));
    EXPECT_EQ(options(s.dict_meander_sum_frame_id).outline, RED);
    EXPECT_EQ(options(border).outline, border_outline);

    ctrl_click(s.dict_meander_sum_title_id);
    EXPECT_TRUE(selected_items.empty());
    EXPECT_EQ(options(s.dict_meander_sum_frame_id).outline, QColor("#333333"));
    EXPECT_EQ(options(s.dict_meander_sum_frame_id).width, 1);
}

// The selected line is red and 2 wide at each of the zooms, so the old width can't be read back
// from the canvas. It is derived again from the type and the zoom: a material push is 5 wide at
// zoom 1, and an info push, 2 wide, comes to 4 at zoom 2.
TEST_F(SelectionTest, AConnectorLineGetsItsColourAndTheWidthOfItsTypeAtTheZoomBack) {
    struct Case {
        const char* type;
        double zoom;
        const char* color;
        int width;
    };
    for (const Case& c : {Case{"push_material_connector", 1.0, "#969696", 5},
                          Case{"pull_material_connector", 0.5, "#969696", 2},  // 2.5 truncated
                          Case{"push_info_connector", 2.0, "#969696", 4},
                          Case{"box_connector", 0.3, "#aaaaaa", 1}}) {  // 0.6: at least 1
        zoom = c.zoom;
        // The registry grows by one connector per round, so the logical heights are 100, 250, 400
        // and 550. Coordinates passed to _create_connector are canvas units, hence the factor: the
        // second connector lies at 250 * 0.5 = 125.
        const double y = 100 + 150 * static_cast<double>(registries.connectors.size());  // logical
        const int id = _create_connector(elements, c.type, 100 * c.zoom, y * c.zoom, 400 * c.zoom, y * c.zoom);
        const ConnectorRecord& r = *registries.connectors.find(id);
        // The end dot stands for the connector: its line is selected.
        ctrl_click(r.dict_connector_start_dot_id);
        ASSERT_EQ(selected_items, (std::unordered_set<ItemId>{r.dict_connector_line_id})) << c.type;
        EXPECT_EQ(options(r.dict_connector_line_id).fill, RED) << c.type;
        EXPECT_EQ(options(r.dict_connector_line_id).width, 2) << c.type;
        ctrl_click(r.dict_connector_start_dot_id);
        EXPECT_TRUE(selected_items.empty()) << c.type;
        EXPECT_EQ(options(r.dict_connector_line_id).fill, QColor(c.color)) << c.type;
        EXPECT_EQ(options(r.dict_connector_line_id).width, c.width) << c.type;
    }
}

// The click is aimed at the middle of the lane's rectangle, so it does hit the swimlane and not
// empty canvas.
TEST_F(SelectionTest, AControlClickOnASwimlaneSelectsNothing) {
    const int id = _create_swimlane(elements, 0, 400);
    ctrl_click(registries.swimlanes.find(id)->dict_swimlane_rect_id);
    EXPECT_TRUE(selected_items.empty());
}

// Such items are turned away even when they are handed to _add_to_selection directly, without a
// click that could lead to their element. The box shape and the connector line at the end are the
// counterexamples that must get through.
TEST_F(SelectionTest, PortsDotsHandlesAndArrowsAreNeverSelected) {
    _create_box(elements, "production", 100, 100);
    const int c = _create_connector(elements, "push_material_connector", 100, 400, 400, 400);
    const ConnectorRecord& r = *registries.connectors.find(c);
    for (const ItemId item : {box(1).dict_box_ports[2], r.dict_connector_end_dot_id, *r.dict_connector_arrow_id}) {
        EXPECT_TRUE(_is_ignored_for_selection(canvas, item)) << item;
        _add_to_selection(ictx, item);
    }
    EXPECT_TRUE(selected_items.empty());
    EXPECT_FALSE(_is_ignored_for_selection(canvas, box(1).dict_box_shape_id));
    EXPECT_FALSE(_is_ignored_for_selection(canvas, r.dict_connector_line_id));
}

// A band of 2 by 2 units counts as a click on empty space: the old selection goes, its red is
// taken back, and no rectangle id stays in the session.
TEST_F(SelectionTest, ATinyBandClearsTheSelection) {
    _create_box(elements, "production", 100, 100);
    ctrl_click(box(1).dict_box_shape_id);
    band(700, 500, 702, 502);
    EXPECT_TRUE(selected_items.empty());
    EXPECT_EQ(options(box(1).dict_box_shape_id).outline, QColor("#969696"));
    EXPECT_FALSE(session.selection.selection_rect_id);
}

// The press alone creates the rectangle, before any motion.
TEST_F(SelectionTest, TheBandIsADashedRedRectangleThatFollowsThePointerAndGoes) {
    dispatcher._on_canvas_button_press(at(600, 400));
    ASSERT_TRUE(session.selection.selection_rect_id);
    const ItemId rect = *session.selection.selection_rect_id;
    EXPECT_EQ(options(rect).outline, RED);
    EXPECT_EQ(options(rect).dash, (std::vector<double>{4, 2}));
    // Without tags the band belongs to no element, so lookups that go by element tags don't come
    // across it.
    EXPECT_TRUE(tags(rect).empty());
    // Below the drag threshold the band already follows.
    dispatcher._on_canvas_motion(at(610, 405));
    EXPECT_EQ(canvas.coords(rect), (std::vector<double>{600, 400, 610, 405}));
    dispatcher._on_canvas_motion(at(500, 300));
    // The first pair stays at the press point and the second follows the pointer, even up and to
    // the left. The item's coordinates are therefore not sorted.
    EXPECT_EQ(canvas.coords(rect), (std::vector<double>{600, 400, 500, 300}));
    dispatcher._on_canvas_button_release(at(500, 300));
    EXPECT_FALSE(canvas.exists(rect));
}

// Box 2 is selected beforehand and lies outside the band, which starts at x 360 while the box
// begins at 400. It has to drop out and get its grey outline back.
TEST_F(SelectionTest, TheBandSelectsOnlyWhatLiesWhollyInsideAndReplacesTheSelection) {
    _create_box(elements, "production", 100, 100);
    _create_box(elements, "production", 400, 100);
    const int c = _create_connector(elements, "push_info_connector", 100, 500, 300, 500);
    const ItemId line = registries.connectors.find(c)->dict_connector_line_id;
    const QRectF first = bbox(box(1).dict_box_shape_id);

    ctrl_click(box(2).dict_box_shape_id);
    // Dragged from the lower right to the upper left: the corners are sorted.
    band(360, 620, first.left() - 10, first.top() - 10);
    EXPECT_EQ(selected_items, (std::unordered_set<ItemId>{box(1).dict_box_shape_id, line}));
    EXPECT_EQ(options(box(2).dict_box_shape_id).outline, QColor("#969696"));

    // A band that cuts through the box does not take it; Control does not add.
    band(first.left() - 10, first.top() - 10, first.center().x(), first.bottom() + 10, /*control=*/true);
    EXPECT_TRUE(selected_items.empty());
}

// The band is just 3 units higher and lower than the horizontal line, so the vertical lines stick
// out of it. They are selected all the same, as the line decides for the whole meander.
TEST_F(SelectionTest, TheBandTakesAMeanderByItsHorizontalLineWithAllItsCoreItems) {
    const int id = _create_meander(elements, "meander_up", 200, 500);
    const MeanderRecord& m = *registries.meanders.find(id);
    const QRectF stroke = bbox(m.dict_meander_horizontal_line_id);
    // Guards the premise of the test: if the legs fitted inside the band, the checks below would
    // hold for the wrong reason.
    ASSERT_GT(bbox(m.dict_meander_vertical_line_left_id).bottom(), stroke.bottom() + 5);  // the legs reach out
    band(stroke.left() - 60, stroke.top() - 3, stroke.right() + 60, stroke.bottom() + 3);
    EXPECT_TRUE(is_selected(m.dict_meander_horizontal_line_id));
    EXPECT_TRUE(is_selected(m.dict_meander_vertical_line_left_id));
    EXPECT_TRUE(is_selected(m.dict_meander_text_id));
    EXPECT_FALSE(is_selected(m.dict_meander_handle_start_id));
    EXPECT_EQ(options(m.dict_meander_vertical_line_right_id).fill, RED);
}

// The band encloses the lane completely with 10 units to spare, so it is the kind of element and
// not its position that keeps the lane out. The box inside the lane is still taken.
TEST_F(SelectionTest, TheBandNeverTakesASwimlane) {
    const int lane = _create_swimlane(elements, 0, 400);
    const QRectF whole = *canvas.bbox(make_element_tag(ElementKind::swimlane, lane));
    _create_box(elements, "production", 200, 460);
    band_around(whole, 10);
    EXPECT_EQ(selected_items, (std::unordered_set<ItemId>{box(1).dict_box_shape_id}));
}

// A band adds just the polygon of a rhomb and the frame of a meander sum, where a Control-click
// adds their other items as well. Code that works on the selection must cope with both forms.
TEST_F(SelectionTest, TheBandTakesOneRepresentativeItemPerElement) {
    const int rhomb = _create_rhomb(elements, "rhomb_material", 200, 200);
    const int sum = _create_meander_sum(elements, 400, 100);
    const int frame = _create_frame(elements, 100, 400);
    band(60, 60, 700, 600);
    EXPECT_EQ(selected_items, (std::unordered_set<ItemId>{registries.rhombs.find(rhomb)->dict_rhomb_poly_id,
                                                          registries.meander_sums.find(sum)->dict_meander_sum_frame_id,
                                                          registries.frames.find(frame)->dict_frame_rect_id}));
}

// The first entry of the result is the item that represents the element, so the order matters
// there. For boxes and connectors it is also the sole entry.
TEST_F(SelectionTest, CoreItemsLeadFromAnyItemToTheElementsRepresentativeFirst) {
    _create_box(elements, "production", 100, 100);
    const int c = _create_connector(elements, "push_material_connector", 100, 400, 400, 400);
    const int rhomb = _create_rhomb(elements, "rhomb_material", 600, 200);
    const int meander = _create_meander(elements, "meander_down", 100, 600);
    const ConnectorRecord& r = *registries.connectors.find(c);
    const RhombRecord& rh = *registries.rhombs.find(rhomb);
    const MeanderRecord& m = *registries.meanders.find(meander);

    EXPECT_EQ(_get_element_core_items(elements, box(1).dict_box_ports[1]),
              (std::vector<ItemId>{box(1).dict_box_shape_id}));
    // Dot, circle, symbol and text of a connector all lead to its line, although none of them is a
    // core item itself.
    for (const ItemId item : {r.dict_connector_end_dot_id, r.dict_connector_circle_id, r.dict_connector_symbol_id,
                              *r.dict_connector_text_fifo_id})
        EXPECT_EQ(_get_element_core_items(elements, item), (std::vector<ItemId>{r.dict_connector_line_id})) << item;

    const auto rhomb_core = _get_element_core_items(elements, rh.dict_rhomb_symbol_id);
    EXPECT_EQ(rhomb_core.front(), rh.dict_rhomb_poly_id);
    // The rhomb has as many core items as the canvas has items with its tag. The meander further
    // down has two fewer, as its two handles are left out.
    EXPECT_EQ(rhomb_core.size(), canvas.find_withtag(make_element_tag(ElementKind::rhomb, rhomb)).size());

    const auto meander_core = _get_element_core_items(elements, m.dict_meander_text_id);
    EXPECT_EQ(meander_core.front(), m.dict_meander_horizontal_line_id);
    EXPECT_EQ(meander_core.size(), canvas.find_withtag(make_element_tag(ElementKind::meander, meander)).size() - 2);

    // An id that is not on the canvas gives an empty list and no error, so callers have to check
    // before taking the first entry.
    EXPECT_TRUE(_get_element_core_items(elements, 99999).empty());
}

// The two ways must agree item by item, including the one-item-per-element form that a band gives.
// At zoom 0.5 the logical size of the world has to be scaled to get the band's far corner, and the
// second box lies close enough to that corner to be missed by a band that is too small.
TEST_F(SelectionTest, SelectAllTakesWhatABandOverTheWholeWorldTakesButNoSwimlane) {
    zoom = 0.5;
    _create_box(elements, "production", 50, 50);
    _create_box(elements, "production", 2000, 1450);  // logical (4000, 2900), near the world's far corner
    _create_node(elements, 400, 100);
    _create_marker(elements, "bottleneck", 450, 100);
    _create_rhomb(elements, "rhomb_material", 500, 300);
    _create_frame(elements, 100, 400);
    _create_meander(elements, "meander_up", 300, 500);
    _create_meander_sum(elements, 600, 500);
    _create_connector(elements, "push_info_connector", 100, 700, 300, 700);
    _create_swimlane(elements, 100, 800);

    band(0, 0, world.canvas_width_log * zoom, world.canvas_height_log * zoom);
    // A copy, since selected_items refers to the live set that the next line empties.
    const std::unordered_set<ItemId> by_band = selected_items;
    _clear_selection(ictx);
    _select_all_elements(ictx);
    EXPECT_EQ(selected_items, by_band);

    // The expected order goes by kind and not by creation: the connector was created after the
    // meander sum but is listed right after the marker. The swimlane does not appear.
    std::vector<ElementKind> kinds;
    for (const SelectedElement& e : _selected_elements(elements, session.selection)) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<ElementKind>{ElementKind::box, ElementKind::box, ElementKind::node,
                                               ElementKind::marker, ElementKind::connector, ElementKind::rhomb,
                                               ElementKind::frame, ElementKind::meander,
                                               ElementKind::meander_sum}));
    // Select-all has to paint the highlight too and not just fill the set.
    EXPECT_EQ(options(box(2).dict_box_shape_id).outline, RED);
    EXPECT_FALSE(session.selection.selection_rect_id.has_value());  // no band is left behind
}

}  // namespace
}  // namespace zv::testing
