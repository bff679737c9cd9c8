#pragma once
// The two narrow interfaces through which the interactions reach above
// themselves: the canvas view they work in and the window that owns them.
// The main window implements both; tests use fakes.

#include <QPoint>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <string>
#include <string_view>

namespace zv {

class CanvasViewport {
public:
    virtual ~CanvasViewport() = default;
    // Panning: remember a widget point, then move the view with the pointer.
    virtual void scan_mark(QPoint window_point) = 0;
    virtual void scan_dragto(QPoint window_point) = 0;
    // The canvas takes the keyboard focus (the space bar pans).
    virtual void take_focus() = 0;
    // The canvas area shown, in canvas coordinates.
    virtual QRectF visible_area() const = 0;
    // The canvas point under a screen point, when it lies over the canvas
    // widget (its edges count as inside).
    virtual std::optional<QPointF> canvas_point_at_screen(QPoint screen_point) const = 0;
};

class InteractionHost {
public:
    virtual ~InteractionHost() = default;
    // The four-way move cross while panning, the normal pointer otherwise.
    virtual void set_pan_cursor(bool panning) = 0;
    // Marks the palette button of the armed type (empty: none).
    virtual void set_armed_button_marking(std::string_view palette_type) = 0;
    // The view moved: swimlane labels keep to its left edge.
    virtual void view_moved() = 0;
    // The box text editor of a box, at a screen position.
    virtual void open_box_editor(const std::string& element_tag, QPoint screen_position) = 0;
    // The symbol choice dialog of a connector or rhomb, at a screen position.
    virtual void open_symbol_editor(const std::string& element_tag, QPoint screen_position) = 0;
    // The label dialog of a connector, rhomb, frame, swimlane or meander.
    virtual void open_label_editor(const std::string& element_tag, QPoint screen_position) = 0;
    // The value popup of a meander sum; it places itself by the pointer.
    virtual void open_meander_sum_popup(int meander_sum_id) = 0;
};

}  // namespace zv
