#pragma once
// The widget that shows an ItemCanvas: paints only the visible items, keeps the
// scroll region and both scroll bars, converts window to canvas coordinates,
// and offers scan-mark/scan-drag panning.

#include "canvas/display_dirty.h"
#include "canvas/item_canvas.h"

#include <QAbstractScrollArea>
#include <QRegion>
#include <functional>
#include <utility>

class QMouseEvent;
class QWheelEvent;
class QKeyEvent;

namespace zv::canvas {

// Handlers of the pointer, wheel and key events on the canvas. Positions in
// the events are window coordinates (relative to the visible part).
struct CanvasInput {
    std::function<void(QMouseEvent&)> press;
    std::function<void(QMouseEvent&)> motion;
    std::function<void(QMouseEvent&)> release;
    std::function<void(QMouseEvent&)> double_click;
    std::function<void(QWheelEvent&)> wheel;
    std::function<void(QKeyEvent&)> key_press;
    std::function<void(QKeyEvent&)> key_release;
    std::function<void()> xscrolled;  // the horizontal view changed by the scroll bar
};

class CanvasView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CanvasView(ItemCanvas& canvas, QWidget* parent = nullptr);

    ItemCanvas& canvas() { return canvas_; }

    void set_input(CanvasInput input);

    // Scroll region in canvas coordinates (x1, y1 = 0, 0 here).
    void set_scroll_region(const QRectF& region);
    QRectF scroll_region() const { return region_; }

    // Window to canvas coordinates: add the scroll offset.
    double canvasx(double window_x) const;
    double canvasy(double window_y) const;

    // Visible part as fractions of the scroll region (first, last).
    std::pair<double, double> xview() const;
    std::pair<double, double> yview() const;
    void xview_moveto(double fraction);
    void yview_moveto(double fraction);
    // Scroll by whole units (one unit is a tenth of the visible extent).
    void xview_scroll_units(int units);
    void yview_scroll_units(int units);

    void scan_mark(int window_x, int window_y);
    void scan_dragto(int window_x, int window_y, double gain = 1.0);

    // The canvas area currently shown, in canvas coordinates.
    QRectF visible_area() const;

    // Paints synchronously now (tests and benchmarks).
    void repaint_now();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void update_scroll_bars();
    QPoint offset() const;  // canvas coordinates of the window's top-left pixel
    void set_offset(QPoint offset);
    void on_canvas_changed(const QRectF& area);

    ItemCanvas& canvas_;
    CanvasInput input_;
    QRectF region_{0, 0, 0, 0};
    QPoint scan_mark_window_;
    QPoint scan_mark_offset_;
    bool in_scroll_update_ = false;
    bool painting_ = false;
    QRegion painted_region_;
    detail::DirtyRects dirty_;  // asked for since the last paint
};

}  // namespace zv::canvas
