/*
 * Checks how a meander's record becomes canvas items, and how alignment guides are derived from
 * boxes and rhombs. A meander has two feet in logical units; its stroke, legs, corner arcs,
 * handles and text are placed from them at the current zoom. Changes to a record or to the zoom
 * are followed by a relayout before the canvas is read. Creation snaps to the grid and hands out
 * the number, while registration takes a finished record with its own number.
 */
#include "elements/meanders.h"

#include "elements/meander_sums.h"
#include "elements/tests/element_fixture.h"

#include <ostream>

// Readable failures for texts.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace zv::testing {
namespace {

using Coords = std::vector<double>;

class MeanderTest : public ElementFixture {
protected:
    // Set before any meander is created, since creation copies this text into the record.
    MeanderTest() { translations["language_meander_default_text"] = "Zeit"; }

    MeanderRecord& meander(int id) { return *registries.meanders.find(id); }

    // A meander with the given feet, laid out at the current zoom.
    int meander_with_feet(std::string_view type, double x1, double y1, double x2, double y2) {
        // Creation takes canvas coordinates, so logical ones are scaled by the zoom first. It also
        // snaps the start foot, so x1 and y1 should be multiples of 20 to be kept. The end foot is
        // then written straight into the record and not snapped.
        const int id = _create_meander(ctx, type, x1 * zoom, y1 * zoom);
        MeanderRecord& m = meander(id);
        m.dict_meander_log_x2 = x2;
        m.dict_meander_log_y2 = y2;
        _update_meander_canvas_geometry(ctx, id);
        return id;
    }

    // Adds just the record and draws nothing; the guides work from the registries.
    void add_box(double x, double y, double w, double h) {
        BoxRecord box;
        box.dict_box_id = registries.boxes.take_next_id();
        box.dict_box_log_x = x;
        box.dict_box_log_y = y;
        box.dict_box_log_width = w;
        box.dict_box_log_height = h;
        registries.boxes.insert_or_assign(box.dict_box_id, box);
    }

    // The size is the distance from the centre to a corner: centre 500 and size 40 put the side
    // corners at 460 and 540.
    void add_rhomb(double cx, double cy, double size) {
        RhombRecord rhomb;
        rhomb.dict_rhomb_id = registries.rhombs.take_next_id();
        rhomb.dict_rhomb_log_x = cx;
        rhomb.dict_rhomb_log_y = cy;
        rhomb.dict_rhomb_log_size = size;
        registries.rhombs.insert_or_assign(rhomb.dict_rhomb_id, rhomb);
    }

    std::vector<Coords> guide_coords(const std::vector<ItemId>& guides) {
        std::vector<Coords> result;
        for (ItemId guide : guides) result.push_back(canvas.coords(guide));
        return result;
    }
};

// The stroke runs 20 above the feet, at 300 - 20 = 280. Corners with a radius of 10 take the rest:
// the stroke spans 110 to 290 and the legs end at 290, where the arcs take over. Handles reach 4
// to each side of a foot.
TEST_F(MeanderTest, UpMeanderStrokeLegsAndHandles) {
    const int id = _create_meander(ctx, "meander_up", 100, 300);
    ASSERT_EQ(id, 1);
    const MeanderRecord& m = meander(id);
    EXPECT_EQ((Coords{m.dict_meander_log_x1, m.dict_meander_log_y1, m.dict_meander_log_x2, m.dict_meander_log_y2}),
              (Coords{100, 300, 300, 300}));
    EXPECT_EQ(canvas.coords(m.dict_meander_horizontal_line_id), (Coords{110, 280, 290, 280}));
    EXPECT_EQ(canvas.coords(m.dict_meander_vertical_line_left_id), (Coords{100, 300, 100, 290}));
    EXPECT_EQ(canvas.coords(m.dict_meander_vertical_line_right_id), (Coords{300, 300, 300, 290}));
    EXPECT_EQ(canvas.coords(m.dict_meander_handle_start_id), (Coords{96, 296, 104, 304}));
    EXPECT_EQ(canvas.coords(m.dict_meander_handle_end_id), (Coords{296, 296, 304, 304}));

    for (ItemId line : {m.dict_meander_horizontal_line_id, m.dict_meander_vertical_line_left_id}) {
        EXPECT_EQ(options(line).fill, QColor("#333333"));
        EXPECT_EQ(options(line).width, 2);
    }
    EXPECT_EQ(options(m.dict_meander_arc_left_id).outline, QColor("#333333"));
    EXPECT_EQ(options(m.dict_meander_arc_left_id).width, 2);
    const canvas::ItemOptions& handle = options(m.dict_meander_handle_end_id);
    EXPECT_EQ(handle.fill, QColor("#E6E6E6"));
    EXPECT_EQ(handle.outline, QColor("#333333"));
    EXPECT_EQ(handle.width, 2);

    EXPECT_EQ(tags(m.dict_meander_horizontal_line_id),
              (std::vector<std::string>{"meander", "meander_1", "meander_horizontal_line"}));
    EXPECT_EQ(tags(m.dict_meander_handle_start_id),
              (std::vector<std::string>{"meander", "meander_1", "meander_handle_start"}));
    EXPECT_EQ(tags(m.dict_meander_text_id), (std::vector<std::string>{"meander", "meander_1", "meander_text"}));
}

// The mirror image of the up meander: the stroke lies 20 below the feet and the legs end 10 before
// it.
TEST_F(MeanderTest, DownMeanderHangsBelowItsFeet) {
    const MeanderRecord& m = meander(_create_meander(ctx, "meander_down", 100, 300));
    EXPECT_EQ(canvas.coords(m.dict_meander_horizontal_line_id), (Coords{110, 320, 290, 320}));
    EXPECT_EQ(canvas.coords(m.dict_meander_vertical_line_left_id), (Coords{100, 300, 100, 310}));
    EXPECT_EQ(canvas.coords(m.dict_meander_vertical_line_right_id), (Coords{300, 300, 300, 310}));
}

// Each box is the full circle of radius 10, of which a quarter is drawn. Angles run
// counterclockwise from three o'clock, and each arc starts at the stroke: for the up meander's
// left corner, 90 is the point (110, 280), and 90 further is (100, 290), where the leg ends.
TEST_F(MeanderTest, CornerArcsJoinLegsAndStroke) {
    const struct {
        const char* type;
        Coords left_box;
        double left_start, left_extent;
        Coords right_box;
        double right_start, right_extent;
    } cases[] = {
        {"meander_up", {100, 280, 120, 300}, 90, 90, {280, 280, 300, 300}, 90, -90},
        {"meander_down", {100, 300, 120, 320}, 270, -90, {280, 300, 300, 320}, 270, 90},
    };
    for (const auto& c : cases) {
        const MeanderRecord& m = meander(_create_meander(ctx, c.type, 100, 300));
        EXPECT_EQ(canvas.coords(m.dict_meander_arc_left_id), c.left_box) << c.type;
        EXPECT_EQ(options(m.dict_meander_arc_left_id).start, c.left_start) << c.type;
        EXPECT_EQ(options(m.dict_meander_arc_left_id).extent, c.left_extent) << c.type;
        EXPECT_EQ(canvas.coords(m.dict_meander_arc_right_id), c.right_box) << c.type;
        EXPECT_EQ(options(m.dict_meander_arc_right_id).start, c.right_start) << c.type;
        EXPECT_EQ(options(m.dict_meander_arc_right_id).extent, c.right_extent) << c.type;
    }
}

// The stroke keeps its 20 units from the outermost foot: the upper one for an up meander, min(300,
// 340) - 20 = 280, and the lower one for a down meander, max(300, 340) + 20 = 360. The leg on the
// other side grows to match, here from 300 to 350.
TEST_F(MeanderTest, FeetAtDifferentHeightsKeepTheStrokeOffTheOuterFoot) {
    const MeanderRecord& up = meander(meander_with_feet("meander_up", 100, 300, 300, 340));
    EXPECT_EQ(canvas.coords(up.dict_meander_horizontal_line_id), (Coords{110, 280, 290, 280}));
    EXPECT_EQ(canvas.coords(up.dict_meander_vertical_line_left_id), (Coords{100, 300, 100, 290}));
    EXPECT_EQ(canvas.coords(up.dict_meander_vertical_line_right_id), (Coords{300, 340, 300, 290}));

    const MeanderRecord& down = meander(meander_with_feet("meander_down", 100, 300, 300, 340));
    EXPECT_EQ(canvas.coords(down.dict_meander_horizontal_line_id), (Coords{110, 360, 290, 360}));
    EXPECT_EQ(canvas.coords(down.dict_meander_vertical_line_left_id), (Coords{100, 300, 100, 350}));
    EXPECT_EQ(canvas.coords(down.dict_meander_vertical_line_right_id), (Coords{300, 340, 300, 350}));
}

// The grid is 20 wide and ties go to the even multiple: 10 / 20 = 0.5 becomes 0, while 30 / 20 =
// 1.5 becomes 2, so 40.
TEST_F(MeanderTest, CreationSnapsAllFourCoordinatesWithTiesToEven) {
    // 10 → 0, 30 → 40, and the end foot 210 → 200.
    const MeanderRecord& tie = meander(_create_meander(ctx, "meander_up", 10, 30));
    EXPECT_EQ((Coords{tie.dict_meander_log_x1, tie.dict_meander_log_y1, tie.dict_meander_log_x2,
                      tie.dict_meander_log_y2}),
              (Coords{0, 40, 200, 40}));
    zoom = 0.5;
    // The zoom is divided out before snapping: 57 / 0.5 = 114 goes to 120, and 103 / 0.5 = 206
    // goes to 200. Snapping the canvas coordinates would give other places.
    const MeanderRecord& half = meander(_create_meander(ctx, "meander_down", 57, 103));  // logical 114, 206
    EXPECT_EQ((Coords{half.dict_meander_log_x1, half.dict_meander_log_y1, half.dict_meander_log_x2,
                      half.dict_meander_log_y2}),
              (Coords{120, 200, 320, 200}));
}

TEST_F(MeanderTest, TextStandsAboveTheStrokeAndFollowsTheZoom) {
    const int up_id = _create_meander(ctx, "meander_up", 100, 300);
    const int down_id = _create_meander(ctx, "meander_down", 100, 500);
    const MeanderRecord& up = meander(up_id);
    const MeanderRecord& down = meander(down_id);
    EXPECT_EQ(up.dict_meander_text, "Zeit");
    const canvas::ItemOptions& text = options(up.dict_meander_text_id);
    EXPECT_EQ(text.text, "Zeit");
    EXPECT_EQ(text.fill, QColor("#000000"));
    EXPECT_EQ(text.font.size_pt, 10);
    EXPECT_FALSE(text.font.bold);
    EXPECT_EQ(text.anchor, canvas::Anchor::Center);
    // Midway between the feet and 15 above the stroke: 280 - 15 = 265.
    EXPECT_EQ(canvas.coords(up.dict_meander_text_id), (Coords{200, 265}));
    EXPECT_EQ(canvas.coords(down.dict_meander_text_id), (Coords{200, 505}));  // 20 below, 15 above the stroke

    zoom = 0.5;
    _update_meander_canvas_geometry(ctx, up_id);
    EXPECT_EQ(canvas.coords(up.dict_meander_horizontal_line_id), (Coords{55, 140, 145, 140}));
    EXPECT_EQ(canvas.coords(up.dict_meander_text_id), (Coords{100, 132.5}));
    EXPECT_EQ(options(up.dict_meander_text_id).font.size_pt, 5);
    // The handles shrink with the zoom, from 4 to 2 on each side of the foot.
    EXPECT_EQ(canvas.coords(up.dict_meander_handle_start_id), (Coords{48, 148, 52, 152}));
    // Line widths, unlike lengths and text sizes, do not follow the zoom.
    EXPECT_EQ(options(up.dict_meander_horizontal_line_id).width, 2);
}

TEST_F(MeanderTest, AFormulaTextShowsItsResultAndEditsShowAfterARelayout) {
    const int id = _create_meander(ctx, "meander_up", 100, 300);
    meander(id).dict_meander_text = "=2*3";
    _update_meander_canvas_geometry(ctx, id);
    EXPECT_EQ(options(meander(id).dict_meander_text_id).text, "6");
    // The record keeps the formula and only the canvas item gets the result, so every relayout can
    // work it out again.
    EXPECT_EQ(meander(id).dict_meander_text, "=2*3");
    meander(id).dict_meander_text = "=1/3";  // no separator of its own: the German comma
    _update_meander_canvas_geometry(ctx, id);
    // Rounded to four decimals. Whole results such as 6 are shown without any.
    EXPECT_EQ(options(meander(id).dict_meander_text_id).text, "0,3333");

    MeanderRecord loaded;
    loaded.dict_meander_id = 7;
    loaded.dict_meander_type = "meander_down";
    loaded.dict_meander_log_x1 = 0;
    loaded.dict_meander_log_x2 = 200;
    loaded.dict_meander_text = "=2,5*2";
    ASSERT_EQ(_register_meander(ctx, loaded), 7);
    EXPECT_EQ(options(meander(7).dict_meander_text_id).text, "5");
    // Both heights were left at 0, so the stroke of this down meander lies at 20.
    EXPECT_EQ(canvas.coords(meander(7).dict_meander_horizontal_line_id), (Coords{10, 20, 190, 20}));
}

TEST_F(MeanderTest, HandlesAreWhiteInTheWhiteColourModeAfterARelayout) {
    const int id = _create_meander(ctx, "meander_up", 100, 300);
    set_color_mode("white");
    _update_meander_canvas_geometry(ctx, id);
    EXPECT_EQ(options(meander(id).dict_meander_handle_start_id).fill, QColor("#ffffff"));
    // A new meander takes the colour of the current mode at once, without a separate relayout.
    const int white = _create_meander(ctx, "meander_down", 100, 300);
    EXPECT_EQ(options(meander(white).dict_meander_handle_end_id).fill, QColor("#ffffff"));
}

// A refused creation or registration returns 0 and leaves no items behind. The item counts catch
// one that draws first and only then finds the number or type unusable.
TEST_F(MeanderTest, UnknownTypesNumbersAndTakenNumbersMakeNothing) {
    const std::size_t before = canvas.item_count();
    EXPECT_EQ(_create_meander(ctx, "meander_sideways", 100, 300), 0);
    EXPECT_TRUE(registries.meanders.empty());
    _update_meander_canvas_geometry(ctx, 42);
    EXPECT_EQ(canvas.item_count(), before);

    const int id = _create_meander(ctx, "meander_up", 100, 300);
    const std::size_t with_one = canvas.item_count();
    MeanderRecord clash;
    clash.dict_meander_id = id;
    EXPECT_EQ(_register_meander(ctx, clash), 0);
    EXPECT_EQ(_register_meander(ctx, MeanderRecord{}), 0);  // number 0
    EXPECT_EQ(canvas.item_count(), with_one);

    // With the next number past the limit, creation has to fail as well and not hand out a number
    // that is too large.
    registries.meanders.next_id = MAX_ELEMENT_ID + 1;
    EXPECT_EQ(_create_meander(ctx, "meander_up", 100, 300), 0);
    EXPECT_EQ(canvas.item_count(), with_one);
}

TEST_F(MeanderTest, AnItemLeadsToTheMeanderWhoseStrokeCarriesItsTag) {
    const int id = _create_meander(ctx, "meander_up", 100, 300);
    const MeanderRecord& m = meander(id);
    for (ItemId item : {m.dict_meander_text_id, m.dict_meander_arc_right_id, m.dict_meander_handle_end_id})
        EXPECT_EQ(meander_of_item(ctx, item), id);

    const int sum = _create_meander_sum(ctx, 0, 0);
    // The sum and the meander both have number 1, and "meander_sum_1" also begins with "meander_".
    // A loose match on that beginning could lead to the wrong element.
    EXPECT_EQ(meander_of_item(ctx, registries.meander_sums.find(sum)->dict_meander_sum_frame_id), std::nullopt);
    const ItemId stray = canvas.create_line({0, 0, 1, 1}, {}, {"meander", "meander_9"});
    EXPECT_EQ(meander_of_item(ctx, stray), std::nullopt);
    // The text item still carries its own tag, but the lookup also needs the stroke to carry it.
    canvas.remove_tag(m.dict_meander_horizontal_line_id, "meander_1");
    EXPECT_EQ(meander_of_item(ctx, m.dict_meander_text_id), std::nullopt);
    EXPECT_EQ(meander_of_item(ctx, 9999), std::nullopt);
}

// One guide per distinct corner: the boxes share (300, 200), which counts once, so three box
// corners and two rhomb corners make five. A corner level with the guides' end at 3080 gets none.
TEST_F(MeanderTest, GuidesDropFromBoxBottomCornersAndRhombSideCorners) {
    add_box(100, 100, 200, 100);  // bottom corners (100, 200), (300, 200)
    add_box(300, 120, 100, 80);   // (300, 200) again, (400, 200)
    add_rhomb(500, 300, 40);      // (460, 300), (540, 300)
    add_box(600, 3000, 100, 80);  // bottom at 3080: not above the guides' end
    std::vector<ItemId> guides;
    _show_meander_alignment_guides(ctx, guides);
    EXPECT_EQ(guide_coords(guides), (std::vector<Coords>{{100, 200, 100, 3080},
                                                         {300, 200, 300, 3080},
                                                         {400, 200, 400, 3080},
                                                         {460, 300, 460, 3080},
                                                         {540, 300, 540, 3080}}));
    const canvas::ItemOptions& o = options(guides.front());
    EXPECT_EQ(o.fill, QColor("#6699ff"));
    EXPECT_EQ(o.width, 1);
    EXPECT_EQ(o.dash, (std::vector<double>{1, 3}));
    EXPECT_EQ(tags(guides.front()), (std::vector<std::string>{"meander_alignment_guide"}));

    // Shown again on the next motion: the old ones go first.
    const std::vector<ItemId> first = guides;
    // The caller keeps the list and has to pass the same one again: the call deletes the items
    // named in it and then fills it with new ones.
    _show_meander_alignment_guides(ctx, guides);
    EXPECT_EQ(guides.size(), 5u);
    EXPECT_FALSE(canvas.exists(first.front()));
    EXPECT_EQ(canvas.find_withtag("meander_alignment_guide").size(), 5u);

    _hide_meander_alignment_guides(ctx, guides);
    EXPECT_TRUE(guides.empty());
    EXPECT_TRUE(canvas.find_withtag("meander_alignment_guide").empty());
}

TEST_F(MeanderTest, GuidesFollowTheZoomAndVanishWithoutRoomBelow) {
    add_rhomb(500, 300, 40);
    zoom = 0.5;
    std::vector<ItemId> guides;
    _show_meander_alignment_guides(ctx, guides);
    // Both ends are scaled: 460 * 0.5 = 230, 300 * 0.5 = 150 and 3080 * 0.5 = 1540.
    EXPECT_EQ(guide_coords(guides), (std::vector<Coords>{{230, 150, 230, 1540}, {270, 150, 270, 1540}}));

    world.canvas_height_log = 20;  // bottom at 0
    add_box(0, -100, 100, 20);             // even a corner above 0 gets none
    // The two guides from the first call are still in the list; they have to be removed even
    // though no new ones take their place.
    _show_meander_alignment_guides(ctx, guides);
    EXPECT_TRUE(guides.empty());
    EXPECT_TRUE(canvas.find_withtag("meander_alignment_guide").empty());
}

}  // namespace
}  // namespace zv::testing
