/*
 * Checks how frames are created, laid out, stacked, tagged and coloured on the canvas. Each test
 * creates or registers a frame through the shared context, takes the item numbers from its record
 * and compares what the canvas holds for them. The record is the source and the canvas items are
 * derived from it, so tests that change the record, the zoom or the colour mode call the geometry
 * update before looking at the items again. The numbers assume an empty registry at the start of
 * each test, where the first frame gets 1.
 */
#include "elements/frames.h"

#include "elements/boxes.h"
#include "elements/tests/element_fixture.h"

#include <algorithm>

namespace zv::testing {
namespace {

using Coords = std::vector<double>;
using Tags = std::vector<std::string>;

class FrameTest : public ElementFixture {
protected:
    // Set before any frame exists, because a new frame takes its label from this translation and
    // the layout tests expect exactly this text.
    FrameTest() { translations["language_frame_default_text"] = "Rahmen-Text"; }

    FrameRecord& frame(int id) { return *registries.frames.find(id); }

    // A higher position lies further up in the stack. An item that is not on the canvas gets the
    // number of items as its position, which is above every real one.
    std::size_t stack_position(ItemId item) const {
        const std::vector<ItemId> order = canvas.find_all();
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), item) - order.begin());
    }
};

TEST_F(FrameTest, CreationSnapsTheCornerAndTakesTheDefaultSize) {
    // 95 / 20 = 4.75 -> 100; 205 / 20 = 10.25 -> 200.
    ASSERT_EQ(_create_frame(ctx, 95, 205), 1);
    const FrameRecord& f = frame(1);
    EXPECT_EQ(f.dict_frame_id, 1);
    EXPECT_EQ(f.dict_frame_log_x, 100);
    EXPECT_EQ(f.dict_frame_log_y, 200);
    EXPECT_EQ(f.dict_frame_log_width, 240);
    EXPECT_EQ(f.dict_frame_log_height, 140);
    // Ties go to the even grid step: 50 / 20 = 2.5 -> 40, 150 / 20 = 7.5 -> 160.
    ASSERT_EQ(_create_frame(ctx, 50, 150), 2);
    EXPECT_EQ(frame(2).dict_frame_log_x, 40);
    EXPECT_EQ(frame(2).dict_frame_log_y, 160);
}

// The frame spans (100, 200) to (340, 340). The label box starts 20 in from the left, is 200 wide
// and 22 high, and is centred on the bottom edge: 340 - 11 = 329 to 351. The text starts 10
// further in and sits 1 above that edge. The handles reach 4 to each side of their corners, in the
// order top left, top right, bottom left, bottom right.
TEST_F(FrameTest, LayoutAtFullZoom) {
    _create_frame(ctx, 100, 200);
    const FrameRecord& f = frame(1);
    EXPECT_EQ(canvas.coords(f.dict_frame_rect_id), (Coords{100, 200, 340, 340}));
    EXPECT_EQ(canvas.coords(f.dict_frame_textbox_id), (Coords{120, 329, 320, 351}));
    EXPECT_EQ(canvas.coords(f.dict_frame_text_id), (Coords{130, 339}));
    EXPECT_EQ(canvas.coords(f.dict_frame_handle_ids[0]), (Coords{96, 196, 104, 204}));
    EXPECT_EQ(canvas.coords(f.dict_frame_handle_ids[1]), (Coords{336, 196, 344, 204}));
    EXPECT_EQ(canvas.coords(f.dict_frame_handle_ids[2]), (Coords{96, 336, 104, 344}));
    EXPECT_EQ(canvas.coords(f.dict_frame_handle_ids[3]), (Coords{336, 336, 344, 344}));

    const canvas::ItemOptions& text = options(f.dict_frame_text_id);
    EXPECT_EQ(text.text, "Rahmen-Text");
    EXPECT_EQ(text.font, (canvas::Font{ctx.font_family, 10}));
    EXPECT_EQ(text.fill, QColor("#000000"));
    EXPECT_EQ(text.anchor, canvas::Anchor::W);

    const canvas::ItemOptions& rect = options(f.dict_frame_rect_id);
    // An invalid colour means no fill, so what lies beneath the frame stays visible through it.
    EXPECT_FALSE(rect.fill.isValid());
    EXPECT_EQ(rect.outline, QColor("#808080"));
    EXPECT_EQ(rect.width, 2);
    for (const ItemId boxed : {f.dict_frame_textbox_id, f.dict_frame_handle_ids[2]}) {
        EXPECT_EQ(options(boxed).fill, QColor("#E6E6E6"));
        EXPECT_EQ(options(boxed).outline, QColor("#808080"));
        EXPECT_EQ(options(boxed).width, 2);
    }
}

TEST_F(FrameTest, GeometryUpdateFollowsZoomAndRecord) {
    _create_frame(ctx, 100, 200);
    zoom = 0.5;
    _update_frame_canvas_geometry(ctx, 1);
    const FrameRecord& f = frame(1);
    // Everything scales with the zoom, including the handles and the font: the bottom right corner
    // lands at (170, 170) with a handle reaching 2 to each side, and the 10 point font becomes 5.
    EXPECT_EQ(canvas.coords(f.dict_frame_rect_id), (Coords{50, 100, 170, 170}));
    EXPECT_EQ(canvas.coords(f.dict_frame_textbox_id), (Coords{60, 164.5, 160, 175.5}));
    EXPECT_EQ(canvas.coords(f.dict_frame_text_id), (Coords{65, 169.5}));
    EXPECT_EQ(canvas.coords(f.dict_frame_handle_ids[3]), (Coords{168, 168, 172, 172}));
    EXPECT_EQ(options(f.dict_frame_text_id).font.size_pt, 5);
    EXPECT_EQ(options(f.dict_frame_text_id).text, "Rahmen-Text");

    // A resize and move written into the record, as the drag does.
    zoom = 1.0;
    frame(1).dict_frame_log_x = 20;
    frame(1).dict_frame_log_width = 400;
    frame(1).dict_frame_log_height = 300;
    _update_frame_canvas_geometry(ctx, 1);
    EXPECT_EQ(canvas.coords(f.dict_frame_rect_id), (Coords{20, 200, 420, 500}));
    // The label box follows the left and bottom edges but keeps its width of 200 when the frame
    // gets wider: 20 + 20 = 40 to 240, centred on the new bottom edge at 500.
    EXPECT_EQ(canvas.coords(f.dict_frame_textbox_id), (Coords{40, 489, 240, 511}));
    EXPECT_EQ(canvas.coords(f.dict_frame_handle_ids[1]), (Coords{416, 196, 424, 204}));
}

// Whole tag lists are compared, so their order counts as well: kind, numbered element tag, part,
// and for handles the corner. The corner tags follow the same order as dict_frame_handle_ids.
TEST_F(FrameTest, ItemsCarryTheTagScheme) {
    _create_frame(ctx, 0, 0);
    const FrameRecord& f = frame(1);
    EXPECT_EQ(tags(f.dict_frame_rect_id), (Tags{"frame", "frame_1", "frame_square"}));
    EXPECT_EQ(tags(f.dict_frame_textbox_id), (Tags{"frame", "frame_1", "frame_box"}));
    EXPECT_EQ(tags(f.dict_frame_text_id), (Tags{"frame", "frame_1", "frame_text"}));
    EXPECT_EQ(tags(f.dict_frame_handle_ids[0]), (Tags{"frame", "frame_1", "frame_handle", "handle_tl"}));
    EXPECT_EQ(tags(f.dict_frame_handle_ids[1]), (Tags{"frame", "frame_1", "frame_handle", "handle_tr"}));
    EXPECT_EQ(tags(f.dict_frame_handle_ids[2]), (Tags{"frame", "frame_1", "frame_handle", "handle_bl"}));
    EXPECT_EQ(tags(f.dict_frame_handle_ids[3]), (Tags{"frame", "frame_1", "frame_handle", "handle_br"}));
}

TEST_F(FrameTest, StacksAboveBoxesWithHandlesOnTop) {
    _create_frame(ctx, 0, 0);
    // The box is created after the frame and must still end up below it, so the stacking cannot
    // simply follow the order of creation.
    _create_box(ctx, "production", 40, 40);
    const FrameRecord& f = frame(1);
    const ItemId box_rect = registries.boxes.find(1)->dict_box_shape_id;
    EXPECT_LT(stack_position(box_rect), stack_position(f.dict_frame_rect_id));
    EXPECT_LT(stack_position(f.dict_frame_rect_id), stack_position(f.dict_frame_textbox_id));
    EXPECT_LT(stack_position(f.dict_frame_textbox_id), stack_position(f.dict_frame_text_id));
    for (const ItemId handle : f.dict_frame_handle_ids)
        EXPECT_LT(stack_position(f.dict_frame_text_id), stack_position(handle));
    // Ports of the box stay reachable above the frame.
    EXPECT_LT(stack_position(f.dict_frame_handle_ids[3]), stack_position(registries.boxes.find(1)->dict_box_ports[0]));
}

TEST_F(FrameTest, WhiteModeWhitensLabelBoxAndHandlesOnly) {
    set_color_mode("white");
    _create_frame(ctx, 0, 0);
    const FrameRecord& f = frame(1);
    EXPECT_EQ(options(f.dict_frame_textbox_id).fill, QColor("#ffffff"));
    for (const ItemId handle : f.dict_frame_handle_ids) EXPECT_EQ(options(handle).fill, QColor("#ffffff"));
    EXPECT_EQ(options(f.dict_frame_textbox_id).outline, QColor("#808080"));
    EXPECT_EQ(options(f.dict_frame_rect_id).outline, QColor("#808080"));
    EXPECT_EQ(options(f.dict_frame_text_id).fill, QColor("#000000"));
}

// The frame is created before the switch, so its items start with the grey fill. The geometry
// update must therefore set colours as well as coordinates.
TEST_F(FrameTest, AReLayoutAfterAColourModeSwitchRepaintsTheFills) {
    _create_frame(ctx, 0, 0);
    const FrameRecord& f = frame(1);
    EXPECT_EQ(options(f.dict_frame_textbox_id).fill, QColor("#E6E6E6"));
    set_color_mode("white");
    _update_frame_canvas_geometry(ctx, 1);
    EXPECT_EQ(options(f.dict_frame_textbox_id).fill, QColor("#ffffff"));
    EXPECT_EQ(options(f.dict_frame_handle_ids[2]).fill, QColor("#ffffff"));
}

TEST_F(FrameTest, RegisteringACopyKeepsNumberGeometryAndLabel) {
    FrameRecord copy;
    copy.dict_frame_id = 7;
    copy.dict_frame_log_x = 60;
    copy.dict_frame_log_y = 80;
    copy.dict_frame_log_width = 300;
    copy.dict_frame_log_height = 200;
    copy.dict_frame_text = "Linie 2";
    // The number in the record is kept even though 1 would be free, and the label stays as copied
    // instead of being replaced by the default text. The size counts from the corner: 60 + 300 =
    // 360 and 80 + 200 = 280.
    ASSERT_EQ(_register_frame(ctx, copy), 7);
    const FrameRecord& f = frame(7);
    EXPECT_EQ(options(f.dict_frame_text_id).text, "Linie 2");
    EXPECT_EQ(f.dict_frame_text, "Linie 2");
    EXPECT_EQ(canvas.coords(f.dict_frame_rect_id), (Coords{60, 80, 360, 280}));
    EXPECT_EQ(tags(f.dict_frame_rect_id)[1], "frame_7");
}

TEST_F(FrameTest, NoNumberLeftOrUnknownNumberDoesNothing) {
    // With the counter past the highest number, creation returns 0, which stands for no frame, and
    // leaves neither a record nor canvas items behind.
    registries.frames.next_id = MAX_ELEMENT_ID + 1;
    EXPECT_EQ(_create_frame(ctx, 0, 0), 0);
    EXPECT_TRUE(registries.frames.empty());
    EXPECT_TRUE(canvas.find_all().empty());
    EXPECT_EQ(_register_frame(ctx, FrameRecord{}), 0);
    EXPECT_TRUE(canvas.find_all().empty());
    // Number 3 was never registered, so the update has to return without drawing anything.
    _update_frame_canvas_geometry(ctx, 3);
    EXPECT_TRUE(canvas.find_all().empty());
}

}  // namespace
}  // namespace zv::testing
