/*
 * Checks how a type armed in the palette becomes an element on the canvas, from the insert point
 * and preview size to the whole drag from palette to canvas. The plain tests call pure functions;
 * the fixture tests share the palette state, where the armed type stays until an insert succeeds
 * and clears it. The fake host shows whether the button marking followed.
 */
#include "interaction/palette_insert.h"

#include "canvas/layering.h"
#include "elements/box_types.h"
#include "interaction/tests/interaction_fixture.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(PaletteInsert, InsertPointRoundsToTwentyAndStaysAwayFromTheCorner) {
    struct Case {
        double x, y, ex, ey;
    };
    // Rounds to the nearest multiple of 20, with halves going to the even multiple: 30 is 1.5
    // steps and becomes 40, 50 is 2.5 steps and becomes 40 too. Results below 20 are raised to 20,
    // as for 5, 10 and -80.
    for (const Case c : {Case{105, 47, 100, 40}, {10, 5, 20, 20}, {30, 50, 40, 40}, {-80, 0, 20, 20}}) {
        const auto [x, y] = armed_insert_point(c.x, c.y);
        EXPECT_EQ(x, c.ex) << c.x;
        EXPECT_EQ(y, c.ey) << c.y;
    }
}

TEST(PaletteInsert, PreviewSizesFollowTheElementDefaults) {
    struct Case {
        const char* type;
        double w, h;
    };
    // An unknown type falls back to 200 x 100 instead of failing.
    for (const Case c : {Case{"heading", 400, 100}, {"production", 200, 100}, {"note", 160, 100}, {"node", 40, 40},
                         {"priority", 40, 40}, {"rhomb_material", 80, 80}, {"box_connector", 160, 40},
                         {"rahmen", 240, 140}, {"swimlane", 60, 240}, {"meander_down", 200, 20},
                         {"meandersum", 200, 80}, {"unknown", 200, 100}}) {
        const auto [w, h] = _get_preview_size_log(c.type);
        EXPECT_EQ(w, c.w) << c.type;
        EXPECT_EQ(h, c.h) << c.type;
    }
}

using InsertFixture = testing::InteractionFixture;

TEST_F(InsertFixture, AtSeventyPerCentThePointIsRoundedTwice) {
    // Rounding only once would give another place: 75 / 0.7 is 107.1, which rounds to 100 and not
    // 120.
    zoom = 0.7;
    palette.armed_element_type = "node";
    ASSERT_TRUE(_create_armed_element_at_canvas(ictx, 75, 75));
    const NodeRecord& node = registries.nodes.begin()->second;
    EXPECT_EQ(node.dict_node_log_x, 120);  // 75 -> 80 canvas -> 114.3 logical -> 120
    EXPECT_EQ(node.dict_node_log_y, 120);
    EXPECT_TRUE(palette.armed_element_type.empty());
    // The marking is unset until the host is called, so an empty string proves that it was told to
    // remove it.
    EXPECT_EQ(host.marked, "");
}

TEST_F(InsertFixture, TypesOutsideThePaletteStayArmed) {
    palette.armed_element_type = "no_such_type";
    EXPECT_FALSE(_create_armed_element_at_canvas(ictx, 100, 100));
    EXPECT_EQ(palette.armed_element_type, "no_such_type");
    // With nothing armed the insert reports false as well, which lets the caller go on with the
    // press.
    palette.armed_element_type.clear();
    EXPECT_FALSE(_create_armed_element_at_canvas(ictx, 100, 100));
}

TEST_F(InsertFixture, PreviewShapesAreDashedRedOutlinesOnTop) {
    // Serves twice: the preview must lie above it, and removing the preview must leave it alone.
    const ItemId older = canvas.create_rectangle(0, 0, 500, 500, {}, {"marker", "marker_1"});
    _draw_element_preview_at_canvas(ictx, 100, 100, "meander_up");
    ASSERT_EQ(palette.element_preview_ids.size(), 3u);
    for (ItemId id : palette.element_preview_ids) {
        EXPECT_EQ(canvas.item(id)->options.fill, QColor("#FF0000"));
        EXPECT_EQ(canvas.item(id)->options.dash, (std::vector<double>{4, 2}));
    }
    // The second shape is the long stroke: 200 wide and 20 above the insert point, as the preview
    // size says.
    EXPECT_EQ(canvas.coords(palette.element_preview_ids[1]), (std::vector<double>{100, 80, 300, 80}));
    EXPECT_NE(canvas.find_all().back(), older);
    _draw_element_preview_at_canvas(ictx, 100, 100, "rahmen");
    EXPECT_EQ(palette.element_preview_ids.size(), 2u);  // the old preview went
    _reset_element_preview(ictx);
    EXPECT_EQ(canvas.find_all(), std::vector<ItemId>{older});
}

TEST_F(InsertFixture, ADraggedPressInsertsOnlyOverTheCanvas) {
    const QPoint start(100, 900);  // on the palette, left of the canvas
    ASSERT_TRUE(_on_element_drag_start(ictx, "production", start));
    EXPECT_EQ(host.marked, "production");
    // Moves are in screen points; 19 is still a press and not yet a drag.
    _on_global_drag_move(ictx, start + QPoint(19, 0));  // below the threshold
    EXPECT_FALSE(palette.is_dragging_element);
    _on_global_drag_move(ictx, QPoint(1300, 700));  // over the canvas at (300, 200)
    EXPECT_TRUE(palette.is_dragging_element);
    EXPECT_EQ(palette.element_preview_ids.size(), 1u);
    // 900 lies left of the canvas, which starts at 1000, so the viewport returns no canvas point.
    _on_global_drag_move(ictx, QPoint(900, 700));  // off the canvas: no preview
    EXPECT_TRUE(palette.element_preview_ids.empty());
    // The release point alone decides: it is over the canvas again, at (1300 - 1000, 700 - 500),
    // though no preview was showing.
    _on_global_drag_end(ictx, QPoint(1300, 700));
    ASSERT_EQ(registries.boxes.size(), 1u);
    EXPECT_EQ(registries.boxes.begin()->second.dict_box_log_x, 300);
    EXPECT_EQ(registries.boxes.begin()->second.dict_box_log_y, 200);
    EXPECT_TRUE(palette.armed_element_type.empty());
    EXPECT_EQ(host.marked, "");
}

}  // namespace
}  // namespace zv
