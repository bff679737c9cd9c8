// The context menus: what a right click finds under the pointer, which menu
// it opens, the entries of the nine menus in the language in force, and the
// entries' actions.

#include "interaction/context_menus.h"

#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "interaction/connector_interaction.h"
#include "interaction/selection.h"
#include "interaction/tests/interaction_fixture.h"

#include <QAction>
#include <QMenu>

namespace zv::testing {
namespace {

// Replaces the opening of a menu with a recorder, so a test can read which menu was opened and at
// which screen point. The menus are built once in the constructor, and a test that changes
// translations or settings has to build them again before it sees the change.
class ContextMenuTest : public InteractionFixture {
protected:
    ContextMenuTest() {
        // The lambda writes to opened, which is declared after menus; both members exist by the
        // time the constructor body runs.
        menus.set_menu_opener([this](QMenu& menu, QPoint at) {
            opened.push_back(menu.objectName().toStdString() + " at " + FakeViewport::point(at));
        });
        // entry() and entries() dereference menu(kind) without a check, so the build has to come
        // before a test uses them.
        menus._build_context_menus();
    }

    // Returns the handler's own result, which the tests read as whether a menu was opened.
    bool right_click(QPointF p) { return menus._on_canvas_right_click(at(p.x(), p.y())); }
    // Clicks by position only: the item's id is not passed on, so something drawn above its centre
    // would be found instead. The item must be on the canvas, because its bounding box is
    // dereferenced unchecked.
    bool right_click(ItemId item) { return right_click(canvas.bbox(item)->center()); }
    // Builds the text the opener records for a click at p. The coordinates are cut to whole
    // numbers before the screen offset is added, so 300.5 becomes 300 + SCREEN_X.
    std::string where(QPointF p) const {
        return FakeViewport::point(QPoint(int(p.x()) + FakeViewport::SCREEN_X, int(p.y()) + FakeViewport::SCREEN_Y));
    }
    // Looks an entry up by object name rather than by its text, so the same key finds it in
    // whatever language the menu was built. The result is null for an unknown key, and the tests
    // trigger it unchecked.
    QAction* entry(ContextMenuKind kind, const char* key) {
        for (QAction* a : menus.menu(kind)->actions())
            if (a->objectName() == key) return a;
        return nullptr;
    }
    // Label of each entry, "---" for a separator.
    std::vector<std::string> entries(ContextMenuKind kind) {
        std::vector<std::string> out;
        for (QAction* a : menus.menu(kind)->actions()) out.push_back(a->isSeparator() ? "---" : a->text().toStdString());
        return out;
    }
    BoxRecord& box(int id) { return *registries.boxes.find(id); }

    ContextMenus menus{ictx};
    std::vector<std::string> opened;
};

// The first click meets a canvas without elements; the later ones come after the grid is drawn,
// whose items must not be taken for an element.
TEST_F(ContextMenuTest, EmptyCanvasAndTheGridOpenNoMenu) {
    EXPECT_FALSE(right_click(QPointF(300, 300)));
    _draw_grid(canvas, world);
    EXPECT_FALSE(right_click(QPointF(300, 300)));
    EXPECT_FALSE(right_click(QPointF(310, 300)));
    EXPECT_TRUE(opened.empty());
    // A click that finds no element must not store a target either.
    EXPECT_FALSE(menus.fields()._context_all_4_port_elements_tag);
}

// Clicks different parts of the elements, such as ports, texts and shapes, because the menu has to
// follow from the element an item belongs to and not from the item's own kind.
TEST_F(ContextMenuTest, EveryPartOfAnElementOpensItsKindsMenuAndNamesTheElement) {
    _create_box(elements, "production", 100, 100);                                   // box_1
    const std::string node = _create_node(elements, 800, 100);                      // node_1
    const std::string marker = _create_marker(elements, "bottleneck", 300, 100);    // marker_1 over box_1's corner
    const int flow = _create_connector(elements, "push_material_connector", 100, 500, 400, 500);
    const int rhomb = _create_rhomb(elements, "rhomb_material", 600, 500);
    const int frame = _create_frame(elements, 100, 800);
    const int lane = _create_swimlane(elements, 0, 1200);
    const int meander = _create_meander(elements, "meander_up", 300, 1700);
    const int sum = _create_meander_sum(elements, 700, 1700);
    // Both references are taken after the last element is created, so they are not held across an
    // insert into their registries.
    const ConnectorRecord& c = *registries.connectors.find(flow);
    const MeanderSumRecord& s = *registries.meander_sums.find(sum);

    struct Case {
        const char* what;
        ItemId item;
        const char* menu;
    };
    const Case cases[] = {
        {"box port", box(1).dict_box_ports[3], "box_menu"},
        {"box field text", box(1).dict_box_field_item_ids[1].second, "box_menu"},
        {"box rectangle", box(1).dict_box_shape_id, "box_menu"},
        {"marker over the box", registries.markers.find(1)->dict_marker_shape_id, "marker_menu"},
        {"node", registries.nodes.find(1)->dict_node_shape_id, "node_menu"},
        {"connector end dot", c.dict_connector_end_dot_id, "connector_menu"},
        {"connector label", *c.dict_connector_text_fifo_id, "connector_menu"},
        {"connector port", c.dict_connector_ports[0], "connector_menu"},
        {"rhomb label", registries.rhombs.find(rhomb)->dict_rhomb_label_text_id, "rhomb_menu"},
        {"frame label", registries.frames.find(frame)->dict_frame_text_id, "frame_menu"},
        {"swimlane label", registries.swimlanes.find(lane)->dict_swimlane_rect_id, "swimlane_menu"},
        {"meander line", registries.meanders.find(meander)->dict_meander_horizontal_line_id, "meander_menu"},
        {"meander sum field", s.dict_meander_sum_field_items[2].text_id, "meander_sum_menu"},
    };
    for (const Case& k : cases) {
        // Clearing first lets the comparison below also prove that each click opens exactly one
        // menu.
        opened.clear();
        // The point is kept because it is needed twice, for the click and for the expected screen
        // position.
        const QPointF p = canvas.bbox(k.item)->center();
        EXPECT_TRUE(right_click(p)) << k.what;
        EXPECT_EQ(opened, std::vector<std::string>{std::string(k.menu) + " at " + where(p)}) << k.what;
    }
    // Boxes, nodes and markers share one field holding a tag. Of the cases above the node is the
    // last of these three, so its tag remains. The other kinds each keep an id in a field of their
    // own, which clicks on other kinds leave as it was.
    const ContextMenuFields& f = menus.fields();
    EXPECT_EQ(f._context_all_4_port_elements_tag, node);  // the last box, node or marker clicked
    EXPECT_EQ(f._context_connector_id, flow);
    EXPECT_EQ(f._context_rhomb_id, rhomb);
    EXPECT_EQ(f._context_frame_id, frame);
    EXPECT_EQ(f._context_swimlane_id, lane);
    EXPECT_EQ(f._context_meander_id, meander);
    EXPECT_EQ(f._context_meander_sum_id, sum);

    // A further click on the marker shows that the shared field is overwritten and does not keep
    // its first target.
    right_click(registries.markers.find(1)->dict_marker_shape_id);
    EXPECT_EQ(f._context_all_4_port_elements_tag, marker);
}

// Puts the selection, the connector interaction and the drag data into a known state, right clicks
// both elements involved and compares that state afterwards.
TEST_F(ContextMenuTest, ARightClickLeavesSelectionConnectorInteractionAndDragAlone) {
    _create_box(elements, "production", 100, 100);
    const int flow = _create_connector(elements, "pull_info_connector", 100, 500, 400, 500);
    _set_selection(ictx, {box(1).dict_box_shape_id});
    _connector_select_end(ictx, flow, ConnectorEnd::start);
    // Set by hand, so a right click that stored its own press position would show up as a changed
    // value.
    session.drag.drag_data.press_canvas_x = 77;
    // Taken after the connector end is selected, so whatever that call does to the selection is
    // already part of the reference. The same holds for the dot's fill below.
    const auto selection_before = selected_items;
    const auto dot_fill = options(registries.connectors.find(flow)->dict_connector_start_dot_id).fill;

    ASSERT_TRUE(right_click(registries.connectors.find(flow)->dict_connector_line_id));
    ASSERT_TRUE(right_click(box(1).dict_box_shape_id));

    EXPECT_EQ(selected_items, selection_before);
    EXPECT_EQ(session.connector_ui.mode, ConnectorUiState::Mode::end_selected);
    EXPECT_EQ(session.connector_ui.connector_id, flow);
    EXPECT_EQ(session.connector_ui.end, ConnectorEnd::start);
    EXPECT_EQ(options(registries.connectors.find(flow)->dict_connector_start_dot_id).fill, dot_fill);
    EXPECT_EQ(session.drag.drag_data.press_canvas_x, 77);
    // monostate is the empty alternative: no drag mode was started.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(session.drag.drag_data.mode));
}

TEST_F(ContextMenuTest, TheNineMenusListTheirEntriesInOrder) {
    using K = ContextMenuKind;
    // This test sets no translations and expects each entry to show its key as its label.
    const std::vector<std::pair<K, std::vector<std::string>>> expected = {
        {K::box,
         {"language_contextmenu_box_copy", "language_contextmenu_box_cleartext", "---",
          "language_contextmenu_box_delete"}},
        {K::node, {"language_contextmenu_node_copy", "---", "language_contextmenu_node_delete"}},
        {K::marker, {"language_contextmenu_marker_copy", "---", "language_contextmenu_marker_delete"}},
        {K::rhomb, {"language_contextmenu_rhomb_copy", "---", "language_contextmenu_rhomb_delete"}},
        {K::connector,
         {"language_contextmenu_connector_copy", "language_contextmenu_connector_pushpull",
          "language_contextmenu_connector_detach", "---", "language_contextmenu_connector_delete"}},
        {K::frame, {"language_contextmenu_frame_copy", "---", "language_contextmenu_frame_delete"}},
        {K::swimlane, {"language_contextmenu_swimlane_copy", "---", "language_contextmenu_swimlane_delete"}},
        {K::meander, {"language_contextmenu_meander_copy", "---", "language_contextmenu_meander_delete"}},
        {K::meander_sum, {"language_contextmenu_meandersum_copy", "---", "language_contextmenu_meandersum_delete"}},
    };
    for (const auto& [kind, labels] : expected) {
        ASSERT_NE(menus.menu(kind), nullptr);
        EXPECT_EQ(entries(kind), labels) << menus.menu(kind)->objectName().toStdString();
        EXPECT_FALSE(menus.menu(kind)->isTearOffEnabled());
        EXPECT_EQ(menus.menu(kind)->font().pointSize(), settings.UI_FONT_SIZE);
    }
}

// Builds the menus in two languages one after the other, so texts kept from the earlier build
// would be noticed.
TEST_F(ContextMenuTest, RebuiltMenusShowTheNewLanguageAndFontSize) {
    translations["language_contextmenu_box_copy"] = "Box kopieren";
    translations["language_contextmenu_connector_detach"] = "Enden lösen";
    menus._build_context_menus();
    EXPECT_EQ(entries(ContextMenuKind::box)[0], "Box kopieren");

    translations["language_contextmenu_box_copy"] = "Copiar la caja";
    translations["language_contextmenu_connector_detach"] = "Soltar los extremos";
    settings.UI_FONT_SIZE = 12;
    menus._build_context_menus();
    EXPECT_EQ(entries(ContextMenuKind::box)[0], "Copiar la caja");
    // Index 2 is the detach entry, after copy and push/pull.
    EXPECT_EQ(entries(ContextMenuKind::connector)[2], "Soltar los extremos");
    EXPECT_EQ(menus.menu(ContextMenuKind::meander)->font().pointSize(), 12);

    // The rebuilt entries still act.
    _create_box(elements, "production", 100, 100);
    right_click(box(1).dict_box_shape_id);
    // Found by its key although the label now reads "Copiar la caja".
    entry(ContextMenuKind::box, "language_contextmenu_box_copy")->trigger();
    EXPECT_TRUE(registries.boxes.contains(2));
}

TEST_F(ContextMenuTest, EntriesActOnTheElementRightClickedAndNothingOnceItIsGone) {
    const int flow = _create_connector(elements, "push_material_connector", 100, 500, 400, 500);
    right_click(registries.connectors.find(flow)->dict_connector_circle_id);
    entry(ContextMenuKind::connector, "language_contextmenu_connector_pushpull")->trigger();
    EXPECT_EQ(registries.connectors.find(flow)->dict_connector_type, "pull_material_connector");
    entry(ContextMenuKind::connector, "language_contextmenu_connector_delete")->trigger();
    EXPECT_FALSE(registries.connectors.contains(flow));
    // Counted after the deletion, so the comparison below also notices items drawn by an entry
    // that should do nothing.
    const std::size_t items = canvas.item_count();
    // There is no new right click before these triggers: the entries still work with the id of the
    // deleted connector and have to cope with not finding it.
    for (const char* key : {"language_contextmenu_connector_copy", "language_contextmenu_connector_pushpull",
                            "language_contextmenu_connector_detach", "language_contextmenu_connector_delete"})
        entry(ContextMenuKind::connector, key)->trigger();
    EXPECT_TRUE(registries.connectors.empty());
    EXPECT_EQ(canvas.item_count(), items);

    // A box entry given a node does nothing; the node's own entry copies it.
    const std::string node = _create_node(elements, 600, 100);
    right_click(registries.nodes.find(1)->dict_node_shape_id);
    // The actions are run directly because the node's menu offers no box entries. The click has
    // stored a node's tag in the field that boxes share.
    menus.run(ContextAction::box_copy);
    menus.run(ContextAction::box_clear_text);
    EXPECT_TRUE(registries.boxes.empty());
    EXPECT_EQ(registries.nodes.size(), 1u);
    entry(ContextMenuKind::node, "language_contextmenu_node_copy")->trigger();
    EXPECT_EQ(registries.nodes.size(), 2u);
    // Copying does not move the target to the new node, so the delete removes node 1 and leaves
    // node 2.
    entry(ContextMenuKind::node, "language_contextmenu_node_delete")->trigger();
    EXPECT_FALSE(registries.nodes.contains(1));
    EXPECT_TRUE(registries.nodes.contains(2));
}

}  // namespace
}  // namespace zv::testing
