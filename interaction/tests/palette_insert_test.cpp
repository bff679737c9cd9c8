#include "interaction/palette_insert.h"

#include "canvas/layering.h"
#include "elements/box_types.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(PaletteInsert, InsertPointRoundsToTwentyAndStaysAwayFromTheCorner) {
    struct Case {
        double x, y, ex, ey;
    };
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
    for (const Case c : {Case{"heading", 400, 100}, {"production", 200, 100}, {"note", 160, 100}, {"node", 40, 40},
                         {"priority", 40, 40}, {"rhomb_material", 80, 80}, {"box_connector", 160, 40},
                         {"rahmen", 240, 140}, {"swimlane", 60, 240}, {"meander_down", 200, 20},
                         {"meandersum", 200, 80}, {"unknown", 200, 100}}) {
        const auto [w, h] = _get_preview_size_log(c.type);
        EXPECT_EQ(w, c.w) << c.type;
        EXPECT_EQ(h, c.h) << c.type;
    }
}

// A small world with a real view, as the main window wires it.
class InsertFixture : public ::testing::Test {
protected:
    InsertFixture() : view(canvas) {
        canvas.set_layer_rule(layering_rule());
        services.translate = [](std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); };
        services.translate_field_label = [](auto, auto, const QString& name) { return name; };
        services.box_field_definitions = [](std::string_view) {
            return std::vector<FieldDefinitionView>{{"name", "Name"}};
        };
        services.visibility_rule = [](auto, auto) { return std::string("immer"); };
        services.formula_display_text = [](const QString& v) { return v; };
        services.is_selected = [](ItemId) { return false; };
        hooks.set_armed_button_marking = [this](QObject* b) { marked = b; };
        view.resize(800, 600);
        view.set_scroll_region(QRectF(0, 0, 4400, 3100));
    }

    canvas::ItemCanvas canvas;
    canvas::CanvasView view;
    WorldState world;
    Registries registries;
    DisplaySettings settings;
    BoxTypeColors colors = _build_box_type_colors(settings);
    ElementServices services;
    ElementContext elements{canvas, world.zoom_level, registries, settings, colors, services, "Open Sans"};
    CanvasDragState drag;
    PaletteInsertState palette;
    InteractionHooks hooks;
    InteractionContext ctx{elements, view, world, drag, palette, hooks};
    QObject* marked = reinterpret_cast<QObject*>(1);
};

TEST_F(InsertFixture, AtSeventyPerCentThePointIsRoundedTwice) {
    world.zoom_level = 0.7;
    palette.armed_element_type = "node";
    ASSERT_TRUE(_create_armed_element_at_canvas(ctx, 75, 75));
    const NodeRecord& node = registries.nodes.begin()->second;
    EXPECT_EQ(node.dict_node_log_x, 120);  // 75 -> 80 canvas -> 114.3 logical -> 120
    EXPECT_EQ(node.dict_node_log_y, 120);
    EXPECT_TRUE(palette.armed_element_type.empty());
    EXPECT_EQ(marked, nullptr);
}

TEST_F(InsertFixture, TypesWithoutACreatorStayArmed) {
    palette.armed_element_type = "push_material_connector";
    EXPECT_FALSE(_create_armed_element_at_canvas(ctx, 100, 100));
    EXPECT_EQ(palette.armed_element_type, "push_material_connector");
    palette.armed_element_type.clear();
    EXPECT_FALSE(_create_armed_element_at_canvas(ctx, 100, 100));
}

TEST_F(InsertFixture, PreviewShapesAreDashedRedOutlinesOnTop) {
    const ItemId older = canvas.create_rectangle(0, 0, 500, 500, {}, {"marker", "marker_1"});
    _draw_element_preview_at_canvas(ctx, 100, 100, "meander_up");
    ASSERT_EQ(palette.element_preview_ids.size(), 3u);
    for (ItemId id : palette.element_preview_ids) {
        EXPECT_EQ(canvas.item(id)->options.fill, QColor(COLOR_SELECTION));
        EXPECT_EQ(canvas.item(id)->options.dash, (std::vector<double>{4, 2}));
    }
    EXPECT_EQ(canvas.coords(palette.element_preview_ids[1]), (std::vector<double>{100, 80, 300, 80}));
    EXPECT_NE(canvas.find_all().back(), older);
    _draw_element_preview_at_canvas(ctx, 100, 100, "rahmen");
    EXPECT_EQ(palette.element_preview_ids.size(), 2u);  // the old preview went
    _reset_element_preview(ctx);
    EXPECT_EQ(canvas.find_all(), std::vector<ItemId>{older});
}

}  // namespace
}  // namespace zv
