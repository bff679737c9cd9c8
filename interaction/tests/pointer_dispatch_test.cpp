// The dispatcher's order of priority, driven with a fake host and viewport.

#include "interaction/pointer_dispatch.h"

#include "elements/boxes.h"
#include "interaction/tests/interaction_fixture.h"

#include <algorithm>

namespace zv::testing {
namespace {

// Most presses go to (200, 100), the middle of the box's top edge, where an unselected box is
// picked up for dragging.
class DispatchTest : public InteractionFixture {
protected:
    DispatchTest() {
        // A production box at (100, 100), 200 wide; its rectangle's inside at (200, 150).
        _create_box(elements, "production", 100, 100);
    }
    // Needs at least one box in the registry; the constructor creates the only one.
    const BoxRecord& box() const { return registries.boxes.begin()->second; }
    // Tells only that a four-port element is being dragged, not which one.
    bool dragging_a_box() const { return std::holds_alternative<FourPortDrag>(session.drag.drag_data.mode); }
    // Looks through all calls, since the one asked for need not be the last.
    bool host_was_asked(const std::string& call) const {
        return std::find(host.calls.begin(), host.calls.end(), call) != host.calls.end();
    }
    // Shift is set on the motion only, as that is where the axis lock is decided.
    void press_drag_release(double x0, double y0, double x1, double y1, bool shift = false) {
        dispatcher._on_canvas_button_press(at(x0, y0));
        dispatcher._on_canvas_motion(at(x1, y1, false, shift));
        dispatcher._on_canvas_button_release(at(x1, y1));
    }
};

TEST_F(DispatchTest, TheSpaceBarPansBeforeAnythingElse) {
    // Armed on purpose: the press below could insert a node or drag the box, and must do neither.
    palette.armed_element_type = "node";
    dispatcher._on_space_press();
    dispatcher._on_canvas_button_press(at(200, 100));
    EXPECT_TRUE(session.pan.canvas_pan_active);
    EXPECT_TRUE(registries.nodes.empty());  // the armed insert did not run
    EXPECT_FALSE(dragging_a_box());
    // The complete list, so the focus is taken first and the pan is marked at the window point of
    // the press.
    EXPECT_EQ(viewport.calls, (std::vector<std::string>{"focus", "scan_mark 200,100"}));

    dispatcher._on_canvas_motion(at(260, 130));
    EXPECT_EQ(viewport.calls.back(), "scan_dragto 260,130");
    EXPECT_TRUE(host_was_asked("view moved"));
    EXPECT_EQ(box().dict_box_log_x, 100);

    dispatcher._on_canvas_button_release(at(260, 130));
    EXPECT_FALSE(session.pan.canvas_pan_active);
    // The pan cursor comes with the space bar, before any press, and releasing the button brings
    // the normal one back.
    EXPECT_EQ(host.calls.front(), "pan cursor");
    EXPECT_EQ(host.calls.back(), "normal cursor");
}

TEST_F(DispatchTest, AnArmedTypeIsInsertedBeforeTheElementUnderThePointerIsDragged) {
    palette.armed_element_type = "node";
    // The point lies on the box, so without the armed type this press would drag it. The insert
    // uses the press up.
    dispatcher._on_canvas_button_press(at(200, 100));
    EXPECT_EQ(registries.nodes.size(), 1u);
    EXPECT_FALSE(dragging_a_box());
    EXPECT_TRUE(palette.armed_element_type.empty());
    EXPECT_EQ(host.marked, "");
}

TEST_F(DispatchTest, AnArmedTypeOutsideThePaletteLetsThePressThrough) {
    palette.armed_element_type = "no_such_type";
    // The insert fails and reports it, so the press goes on to the box and the type stays armed.
    dispatcher._on_canvas_button_press(at(200, 100));
    EXPECT_TRUE(dragging_a_box());
    EXPECT_EQ(palette.armed_element_type, "no_such_type");
}

TEST_F(DispatchTest, AnEmptySpotReturnsTheConnectorInteractionToIdleAndStartsNoDrag) {
    session.connector_ui.mode = ConnectorUiState::Mode::end_selected;
    // No connector with this id is needed, as only the interaction state is reset.
    session.connector_ui.connector_id = 3;
    dispatcher._on_canvas_button_press(at(700, 500));
    EXPECT_EQ(session.connector_ui.mode, ConnectorUiState::Mode::idle);
    EXPECT_FALSE(session.connector_ui.connector_id);
    EXPECT_FALSE(dragging_a_box());
}

TEST_F(DispatchTest, AControlPressNeverStartsADrag) {
    dispatcher._on_canvas_button_press(at(200, 100, /*control=*/true));
    EXPECT_FALSE(dragging_a_box());
    // 100 units are far beyond the drag threshold, so the box stays only because the press set up
    // no drag.
    dispatcher._on_canvas_motion(at(300, 100));
    dispatcher._on_canvas_button_release(at(300, 100));
    EXPECT_EQ(box().dict_box_log_x, 100);
}

TEST_F(DispatchTest, APressOnASelectedElementLeavesTheSelectionAndTheSingleDragAlone) {
    // Selected through the rectangle's item id, while the press below hits a text item of the same
    // box.
    selected_items.insert(box().dict_box_shape_id);
    // A press on a field text resolves to the box's core item, its rectangle.
    const ItemId field_value = box().dict_box_field_item_ids.front().second;
    const QRectF text = *canvas.bbox(field_value);
    dispatcher._on_canvas_button_press(at(text.center().x(), text.center().y()));
    EXPECT_FALSE(dragging_a_box());
    EXPECT_TRUE(selected_items.count(box().dict_box_shape_id));
}

TEST_F(DispatchTest, APressOnAnUnselectedElementClearsTheSelectionAndDragsIt) {
    // No item has this id; it stands for a selection that does not include the box.
    selected_items.insert(9999);
    dispatcher._on_canvas_button_press(at(200, 100));
    EXPECT_TRUE(selected_items.empty());
    EXPECT_TRUE(dragging_a_box());
}

TEST_F(DispatchTest, ADragActsOnlyFromTwentyCanvasUnitsAndSnapsOnTheGrid) {
    dispatcher._on_canvas_button_press(at(200, 100));
    // 19 units, one short of the threshold.
    dispatcher._on_canvas_motion(at(219, 100));
    EXPECT_EQ(box().dict_box_log_x, 100);
    EXPECT_FALSE(session.drag.dragging);
    // 100 + 33 = 133, and the nearest multiple of 20 is 140.
    dispatcher._on_canvas_motion(at(233, 100));  // 33 units: the box snaps to 140
    EXPECT_TRUE(session.drag.dragging);
    EXPECT_EQ(box().dict_box_log_x, 140);
    // Distances count from the press point, not from the last motion: 205 - 200 = 5, and 105 snaps
    // back to 100.
    dispatcher._on_canvas_motion(at(205, 100));  // once dragging, small steps count too
    EXPECT_EQ(box().dict_box_log_x, 100);
    // The release only ends the drag. Had its 55 units counted, the box would have landed on 160.
    dispatcher._on_canvas_button_release(at(255, 100));
    EXPECT_FALSE(session.drag.dragging);
    EXPECT_FALSE(dragging_a_box());
    EXPECT_EQ(canvas.coords(box().dict_box_shape_id)[0], 100);
}

TEST_F(DispatchTest, ShiftLocksTheDragToTheLargerAxis) {
    // The pointer moves 60 across and 40 down; the larger axis wins, so x becomes 160 and y keeps
    // its 100.
    press_drag_release(200, 100, 260, 140, /*shift=*/true);
    EXPECT_EQ(box().dict_box_log_x, 160);
    EXPECT_EQ(box().dict_box_log_y, 100);
}

TEST_F(DispatchTest, ADoubleClickOnABoxOpensItsEditorRightOfThePointer) {
    dispatcher._on_canvas_double_click(at(200, 100));
    // The screen point is (200 + 1000, 100 + 500), and the editor opens 25 further right.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"box editor box_1 at 1225,600"}));
    host.calls.clear();
    // An empty spot must ask the host for nothing, hence the cleared list.
    dispatcher._on_canvas_double_click(at(700, 500));
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace zv::testing
