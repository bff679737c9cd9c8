/*
 * Checks the helpers that turn positions, zoom levels and tags into what the canvas shows. Zoom
 * levels are reached by repeated steps from 1.0, each result feeding the next call, and the grid
 * spacing is derived from the level reached. The grid is drawn on a real canvas with the layering
 * rule set, to see its place in the stack and that it is replaced on redrawing. Element tags are
 * taken apart into kind and number, then picked out of an item's tag list.
 */
#include "canvas/element_tags.h"
#include "canvas/layering.h"
#include "canvas/world.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The grid is 20 wide and ties go to the even multiple: 30 / 20 = 1.5 becomes 2, so 40, while 50 /
// 20 = 2.5 also becomes 2, so 40 again.
TEST(Snap, RoundsHalvesToEven) {
    struct Case {
        double in, out;
    };
    for (const Case c : {Case{30, 40}, {50, 40}, {10, 0}, {70, 80}, {29, 20}, {31, 40}, {-10, 0}, {105, 100}, {47, 40}})
        EXPECT_EQ(snap_to_grid(c.in), c.out) << c.in;
}

TEST(Zoom, StepsDownToThirtyAndStops) {
    double z = 1.0;
    std::vector<QString> labels;
    // An empty result means the limit is reached and ends the loop; z then keeps the last valid
    // level.
    while (auto next = zoom_after_step(z, -0.1)) {
        z = *next;
        labels.push_back(zoom_label_text(z));
    }
    EXPECT_EQ(labels, (std::vector<QString>{"90%", "80%", "70%", "60%", "50%", "40%", "30%"}));
    EXPECT_FALSE(zoom_after_step(z, -0.1));
}

TEST(Zoom, StepsUpToOneHundredFifty) {
    double z = 1.0;
    int steps = 0;
    while (auto next = zoom_after_step(z, 0.1)) {
        z = *next;
        ++steps;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(zoom_label_text(z), "150%");
}

TEST(Grid, StepFollowsTheZoomLevelsReachedFromOne) {
    double z = 1.0;
    // Stepping instead of writing 0.7 lets grid_step() see the very values that zooming produces,
    // including any floating-point residue.
    for (int i = 0; i < 3; ++i) z = *zoom_after_step(z, -0.1);
    EXPECT_EQ(grid_step(z), 14);  // 70 %
    for (int i = 0; i < 4; ++i) z = *zoom_after_step(z, -0.1);
    EXPECT_EQ(grid_step(z), 6);  // 30 %
    EXPECT_EQ(grid_step(1.5), 30);
    // 20 × 0.1 would be 2, but the spacing does not go below 4 here.
    EXPECT_EQ(grid_step(0.1), 4);
}

TEST(Grid, DrawsLinesOverTheWorldBelowEverything) {
    canvas::ItemCanvas canvas;
    canvas.set_layer_rule(layering_rule());
    // Created before the grid, so by creation order alone the lines would lie above it.
    const auto box = canvas.create_rectangle(0, 0, 10, 10, {}, {"box", "box_1"});
    WorldState world;
    _draw_grid(canvas, world);
    const auto lines = canvas.find_withtag("grid");
    EXPECT_EQ(lines.size(), 221u + 156u);
    EXPECT_EQ(canvas.find_all().back(), box);  // the new grid sinks below the older box
    _draw_grid(canvas, world);
    EXPECT_EQ(canvas.find_withtag("grid").size(), lines.size());  // redrawn, not added
}

TEST(ElementTags, ParsesOnlyKindUnderscoreDigits) {
    struct Case {
        const char* tag;
        const char* kind;
        int id;
    };
    for (const Case c : {Case{"meander_sum_12", "meander_sum", 12}, {"meander_12", "meander", 12}, {"box_1", "box", 1}}) {
        const auto parts = _split_element_tag(c.tag);
        ASSERT_TRUE(parts) << c.tag;
        EXPECT_EQ(kind_name(parts->kind), c.kind);
        EXPECT_EQ(parts->id, c.id);
    }
    // Rejected are a missing number or kind, trailing letters, words in place of digits, and a
    // number too large for an int.
    for (const char* bad : {"", "box_", "_5", "frame_1a", "box_port", "box_id=3", "connector_port_top",
                            "field_name=x", "handle_tl", "grid", "box_99999999999999999999"})
        EXPECT_FALSE(_split_element_tag(bad)) << bad;
}

TEST(ElementTags, FindsTheFirstElementTagOfAllowedKinds) {
    const std::vector<std::string> tags = {"box", "box_3", "production", "box_port"};
    EXPECT_EQ(_get_element_tag_from_tags(tags), "box_3");
    // With only rhombs allowed, box_3 no longer counts, though it is well formed.
    const std::vector<ElementKind> rhombs = {ElementKind::rhomb};
    EXPECT_FALSE(_get_element_tag_from_tags(tags, rhombs));
    EXPECT_TRUE(_has_all_4_port_elements_tag(tags));
    EXPECT_FALSE(_has_all_4_port_elements_tag({"rhomb", "rhomb_1"}));
}

}  // namespace
}  // namespace zv
