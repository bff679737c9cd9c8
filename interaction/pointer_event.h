#pragma once
// A pointer event as the interactions see it: converted once from the
// toolkit's event by the window, so that no interaction handles toolkit events.

#include <QPoint>
#include <QPointF>

namespace zv {

struct PointerEvent {
    QPointF canvas;  // canvas coordinates (scroll offset added)
    QPoint window;   // position in the canvas widget, for panning
    QPoint screen;   // global screen position, for dialogs opened at the pointer
    bool control = false;
    bool shift = false;
};

}  // namespace zv
