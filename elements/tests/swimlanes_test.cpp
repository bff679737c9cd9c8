/*
 * Checks swimlanes, whose top line stays fixed in the drawing while rectangle, name picture and
 * handle keep to the visible left edge. Tests create or register a lane, change zoom, world width
 * or visible edge, and then either lay the lane out again or only pin its label. Whether the name
 * picture was drawn anew is read from its cache key. The last tests cover stacking order, loaded
 * lanes and calls that must do nothing.
 */
#include "elements/swimlanes.h"

#include "elements/boxes.h"
#include "elements/tests/element_fixture.h"

#include <algorithm>

namespace zv::testing {
namespace {

using Coords = std::vector<double>;
using Tags = std::vector<std::string>;

class SwimlaneTest : public ElementFixture {
protected:
    SwimlaneTest() { translations["language_swimlane_default_text"] = "Swimlane Fachbereich ABC"; }

    // The number must be registered, and the reference holds only until the next lane is created,
    // which may move the records.
    SwimlaneRecord& lane(int id) { return *registries.swimlanes.find(id); }

    // A smaller position means further down in the stack. An item not on the canvas would get the
    // position after the last one.
    std::size_t stack_position(ItemId item) const {
        const std::vector<ItemId> order = canvas.find_all();
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), item) - order.begin());
    }

    // Copies of a QImage share their cache key until one is changed, so an equal key means the
    // same picture and a new key one drawn anew.
    qint64 shown_image_key(const SwimlaneRecord& l) const {
        return options(l.dict_swimlane_textimage_id).image.cacheKey();
    }
};

// y = 205 is 10.25 steps of 20 and snaps to 200. The lane's x is 20 for 1234 and 0 alike, so both
// lanes get the same rectangle.
TEST_F(SwimlaneTest, CreationSnapsTheTopAndIgnoresX) {
    ASSERT_EQ(_create_swimlane(ctx, 1234, 205), 1);
    const SwimlaneRecord& l = lane(1);
    EXPECT_EQ(l.dict_swimlane_id, 1);
    EXPECT_EQ(l.dict_swimlane_type, "swimlane");
    EXPECT_EQ(l.dict_swimlane_log_x, 20);
    EXPECT_EQ(l.dict_swimlane_log_y, 200);
    EXPECT_EQ(l.dict_swimlane_log_width, 60);
    EXPECT_EQ(l.dict_swimlane_log_height, 240);
    EXPECT_EQ(l.dict_swimlane_text, "Swimlane Fachbereich ABC");
    ASSERT_EQ(_create_swimlane(ctx, 0, 205), 2);  // may move the first record: look both up anew
    EXPECT_EQ(canvas.coords(lane(2).dict_swimlane_rect_id), canvas.coords(lane(1).dict_swimlane_rect_id));
}

TEST_F(SwimlaneTest, LayoutAtFullZoom) {
    _create_swimlane(ctx, 500, 200);
    const SwimlaneRecord& l = lane(1);
    EXPECT_EQ(canvas.coords(l.dict_swimlane_topline_id), (Coords{20, 200, 4380, 200}));
    EXPECT_EQ(canvas.coords(l.dict_swimlane_rect_id), (Coords{20, 200, 80, 440}));
    // The handle is centred on the lower edge, 4 to each side of (50, 440).
    EXPECT_EQ(canvas.coords(l.dict_swimlane_handle_id), (Coords{46, 436, 54, 444}));
    EXPECT_EQ(canvas.coords(l.dict_swimlane_textimage_id), (Coords{50, 320}));

    const QImage& shown = options(l.dict_swimlane_textimage_id).image;
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.cacheKey(), l.dict_swimlane_tkimage.cacheKey());
    EXPECT_EQ(options(l.dict_swimlane_textimage_id).anchor, canvas::Anchor::Center);
    // The label fits the rectangle: across it at most its width, along it the name wraps.
    EXPECT_LE(shown.width(), 60);
    EXPECT_LE(shown.height(), 240 + 4);
    EXPECT_GT(shown.height(), shown.width());
}

TEST_F(SwimlaneTest, LookAndTagsStayInWhiteMode) {
    // Lanes keep their greys in white mode, unlike rhombs, whose fill turns white.
    set_color_mode("white");
    _create_swimlane(ctx, 0, 0);
    const SwimlaneRecord& l = lane(1);
    const canvas::ItemOptions& rect = options(l.dict_swimlane_rect_id);
    EXPECT_EQ(rect.fill, QColor("#C4C4C4"));
    EXPECT_EQ(rect.outline, QColor("#C4C4C4"));
    EXPECT_EQ(rect.width, 2);
    EXPECT_EQ(options(l.dict_swimlane_topline_id).fill, QColor("#C4C4C4"));
    EXPECT_EQ(options(l.dict_swimlane_topline_id).width, 6);
    EXPECT_EQ(options(l.dict_swimlane_handle_id).fill, QColor("#E6E6E6"));
    EXPECT_EQ(options(l.dict_swimlane_handle_id).outline, QColor("#808080"));
    EXPECT_EQ(options(l.dict_swimlane_handle_id).width, 2);

    EXPECT_EQ(tags(l.dict_swimlane_rect_id), (Tags{"swimlane", "swimlane_1", "swimlane_rect"}));
    EXPECT_EQ(tags(l.dict_swimlane_topline_id), (Tags{"swimlane", "swimlane_1", "swimlane_topline"}));
    EXPECT_EQ(tags(l.dict_swimlane_textimage_id), (Tags{"swimlane", "swimlane_1", "swimlane_textimage"}));
    EXPECT_EQ(tags(l.dict_swimlane_handle_id), (Tags{"swimlane", "swimlane_1", "swimlane_handle"}));
}

TEST_F(SwimlaneTest, GeometryUpdateFollowsZoomWorldAndView) {
    _create_swimlane(ctx, 0, 200);
    zoom = 0.5;
    world.canvas_width_log = 4800;
    ctx.visible_left_edge = [] { return 300.0; };
    const qint64 before = shown_image_key(lane(1));
    _update_swimlane_canvas_geometry(ctx, 1);
    const SwimlaneRecord& l = lane(1);
    // The top line runs from 20 × 0.5 = 10 to (4800 - 20) × 0.5 = 2390 and ignores the view. The
    // rectangle starts at 300 + 10 = 310: the visible edge is already in canvas pixels and is not
    // scaled.
    EXPECT_EQ(canvas.coords(l.dict_swimlane_topline_id), (Coords{10, 100, 2390, 100}));
    EXPECT_EQ(canvas.coords(l.dict_swimlane_rect_id), (Coords{310, 100, 340, 220}));
    EXPECT_EQ(canvas.coords(l.dict_swimlane_handle_id), (Coords{323, 218, 327, 222}));
    EXPECT_EQ(canvas.coords(l.dict_swimlane_textimage_id), (Coords{325, 160}));
    EXPECT_NE(shown_image_key(l), before);
    EXPECT_LE(options(l.dict_swimlane_textimage_id).image.width(), 30);
}

TEST_F(SwimlaneTest, PinningMovesOnlyTheLabelAndKeepsTheImage) {
    _create_swimlane(ctx, 0, 200);
    _create_swimlane(ctx, 0, 600);
    const std::array<qint64, 2> keys = {shown_image_key(lane(1)), shown_image_key(lane(2))};
    ctx.visible_left_edge = [] { return 300.0; };
    // Rectangle, picture and handle of both lanes shift by the 300 pixels of the view, so the
    // rectangles start at 320. The pictures are reused, which the equal keys below show.
    _pin_swimlane_labels_to_view(ctx);
    EXPECT_EQ(canvas.coords(lane(1).dict_swimlane_rect_id), (Coords{320, 200, 380, 440}));
    EXPECT_EQ(canvas.coords(lane(1).dict_swimlane_textimage_id), (Coords{350, 320}));
    EXPECT_EQ(canvas.coords(lane(1).dict_swimlane_handle_id), (Coords{346, 436, 354, 444}));
    EXPECT_EQ(canvas.coords(lane(2).dict_swimlane_rect_id), (Coords{320, 600, 380, 840}));
    EXPECT_EQ(canvas.coords(lane(1).dict_swimlane_topline_id), (Coords{20, 200, 4380, 200}));
    EXPECT_EQ(shown_image_key(lane(1)), keys[0]);
    EXPECT_EQ(shown_image_key(lane(2)), keys[1]);
    EXPECT_EQ(lane(1).dict_swimlane_tkimage.cacheKey(), keys[0]);
}

TEST_F(SwimlaneTest, TopLineUnderElementsLabelOverEverything) {
    _create_swimlane(ctx, 0, 0);
    // The box comes second, so by order of creation alone it would lie over the label. Its place
    // between top line and rectangle shows that the stack is put in order.
    _create_box(ctx, "production", 0, 0);
    const BoxRecord& box = *registries.boxes.find(1);
    const SwimlaneRecord& l = lane(1);
    EXPECT_LT(stack_position(l.dict_swimlane_topline_id), stack_position(box.dict_box_shape_id));
    EXPECT_LT(stack_position(box.dict_box_ports[3]), stack_position(l.dict_swimlane_rect_id));
    EXPECT_LT(stack_position(l.dict_swimlane_rect_id), stack_position(l.dict_swimlane_textimage_id));
    EXPECT_LT(stack_position(l.dict_swimlane_textimage_id), stack_position(l.dict_swimlane_handle_id));
}

TEST_F(SwimlaneTest, RegisteringALoadedLaneKeepsItsNameAndHeight) {
    SwimlaneRecord loaded;
    loaded.dict_swimlane_id = 4;
    loaded.dict_swimlane_log_y = 400;
    loaded.dict_swimlane_log_height = 600;
    loaded.dict_swimlane_text = "Montage";
    // A record that brings its number keeps it. The rectangle spans 400 to 400 + 600 = 1000, and
    // the name picture, which was not set on the loaded record, is made on registering.
    ASSERT_EQ(_register_swimlane(ctx, loaded), 4);
    const SwimlaneRecord& l = lane(4);
    EXPECT_EQ(l.dict_swimlane_text, "Montage");
    EXPECT_EQ(canvas.coords(l.dict_swimlane_rect_id), (Coords{20, 400, 80, 1000}));
    EXPECT_FALSE(l.dict_swimlane_tkimage.isNull());
}

TEST_F(SwimlaneTest, NoNumberLeftOrUnknownNumberDoesNothing) {
    // Past the highest number, neither creating nor registering a default record gives a lane;
    // both answer 0. The two calls after them then meet an empty registry.
    registries.swimlanes.next_id = MAX_ELEMENT_ID + 1;
    EXPECT_EQ(_create_swimlane(ctx, 0, 0), 0);
    EXPECT_EQ(_register_swimlane(ctx, SwimlaneRecord{}), 0);
    _update_swimlane_canvas_geometry(ctx, 2);
    _pin_swimlane_labels_to_view(ctx);
    EXPECT_TRUE(registries.swimlanes.empty());
    EXPECT_TRUE(canvas.find_all().empty());
}

}  // namespace
}  // namespace zv::testing
