#pragma once
// One dispatcher for every button-1 gesture on the canvas. Each handler asks
// the interactions in a fixed order of priority; the first that takes the
// event ends it. A gesture lasts from its press to its release; once it has
// been cancelled (gesture_cancel.h), its motion and release do nothing. A
// press never cancels anything: the window decides what interrupts.

#include "interaction/interaction_context.h"
#include "interaction/pointer_event.h"

namespace zv {

class PointerDispatcher {
public:
    explicit PointerDispatcher(InteractionContext& ctx) : ctx_(ctx) {}

    void _on_canvas_button_press(const PointerEvent& event);
    void _on_canvas_motion(const PointerEvent& event);
    void _on_canvas_button_release(const PointerEvent& event);
    void _on_canvas_double_click(const PointerEvent& event);

    // Panning with the space bar held.
    void _on_space_press();
    void _on_space_release();

    // Drag threshold in canvas units along either axis.
    static constexpr double DRAG_THRESHOLD = 20;

private:
    void end_pan();
    // The editor of the element under a double click; true when one opened.
    bool open_editor_at(const PointerEvent& event);

    InteractionContext& ctx_;
};

}  // namespace zv
