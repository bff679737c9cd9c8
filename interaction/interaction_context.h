#pragma once
// State and services of the pointer interactions. The main window owns the
// state records; the interaction code gets them passed in here.

#include "canvas/canvas_view.h"
#include "canvas/world.h"
#include "elements/element_context.h"

#include <functional>
#include <optional>
#include <string>

namespace zv {

// The drag record: what a press started and its start values.
struct DragData {
    std::string item;  // element tag (or number, by mode)
    std::string type;  // drag mode, empty when none
    std::optional<double> press_canvas_x;
    std::optional<double> press_canvas_y;
    // start values of the drag mode
    std::optional<int> box_id;
    double start_log_x = 0;
    double start_log_y = 0;
    double start_mouse_log_x = 0;
    double start_mouse_log_y = 0;
    bool has_start_values = false;
};

struct CanvasDragState {
    DragData drag_data;
    bool dragging = false;
    bool _suppress_connector_click_release = false;
};

// Palette insert: the armed type, the tracked palette press and its preview.
struct PaletteInsertState {
    std::string armed_element_type;
    QObject* armed_element_button = nullptr;
    std::string dragged_element_type;
    bool is_dragging_element = false;
    std::optional<int> element_drag_start_root_x;
    std::optional<int> element_drag_start_root_y;
    std::vector<ItemId> element_preview_ids;
    int element_drag_threshold = 20;
};

// Seams to the interactions that arrive with their own elements; each answers
// whether it consumed the event. Empty functions count as "not consumed".
struct InteractionHooks {
    std::function<bool(double x, double y)> connector_press;
    std::function<bool(double x, double y)> connector_motion;
    std::function<bool(double x, double y)> connector_release;
    std::function<void()> connector_reset_state;
    // Docked connector ends follow moved ports.
    std::function<void(const std::vector<ItemId>& ports)> update_all_connected_connectors;
    std::function<void()> refresh_search_after_geometry_update;
    // Marks a palette button as armed (nullptr: none).
    std::function<void(QObject* button)> set_armed_button_marking;
    // A new problem or note box gets a box connector docked at its top port.
    std::function<bool(const std::string& box_tag)> auto_create_box_connector;
    // Swimlane labels stay at the visible left edge after the view moved.
    std::function<void()> update_all_swimlanes;
    // Selection: rubber band, Control toggle, group drag.
    std::function<void(double x, double y)> start_rubber_band;
    std::function<bool()> rubber_band_active;
    std::function<void(double x, double y)> stretch_rubber_band;
    std::function<void(double x, double y)> finish_rubber_band;
    std::function<void(ItemId top_item)> toggle_selection;
    std::function<bool(ItemId core_item)> is_selected;
    std::function<bool()> has_selection;
    std::function<void()> clear_selection;
    std::function<void(double x, double y)> start_group_drag;
    std::function<bool()> group_drag_active;
    std::function<void(double x, double y)> move_group;
    std::function<void(double x, double y)> finish_group_drag;
    // Editors opened by a double click, at a screen position.
    std::function<void(const std::string& element_tag, int screen_x, int screen_y)> edit_box_fields;
    // Pointer shape: true for the four-way move cross of a pan.
    std::function<void(bool pan_cursor)> set_pan_cursor;
};

struct InteractionContext {
    ElementContext& elements;
    canvas::CanvasView& view;
    WorldState& world;
    CanvasDragState& drag;
    PaletteInsertState& palette;
    InteractionHooks& hooks;
};

}  // namespace zv
