#include "canvas/canvas_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zv::canvas {
namespace {

// Antialiased edges and glyph overhangs may reach a little past an item's
// extent; repaint that much more around every change.
constexpr int kRepaintMargin = 2;

std::pair<double, double> fractions(double origin, double extent, double first, double length) {
    if (length <= 0) return {0.0, 1.0};
    return {std::clamp((origin - first) / length, 0.0, 1.0), std::clamp((origin + extent - first) / length, 0.0, 1.0)};
}

}  // namespace

CanvasView::CanvasView(ItemCanvas& canvas, QWidget* parent) : QAbstractScrollArea(parent), canvas_(canvas) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // paintEvent fills its area white itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);

    // Only the user's own use of the horizontal bar counts as "scrolled by the
    // bar"; programmatic moves (moveto, scan-drag) leave the callback alone.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->sliderPosition());
        if (input_.xscrolled) input_.xscrolled();
    });

    QPointer<CanvasView> self(this);
    canvas_.set_change_listener([self](const QRectF& area) {
        if (self) self->on_canvas_changed(area);
    });
}

void CanvasView::set_input(CanvasInput input) { input_ = std::move(input); }

void CanvasView::set_scroll_region(const QRectF& region) {
    region_ = region.normalized();
    update_scroll_bars();
    viewport()->update();
}

QPoint CanvasView::offset() const {
    return {static_cast<int>(std::floor(region_.left())) + horizontalScrollBar()->value(),
            static_cast<int>(std::floor(region_.top())) + verticalScrollBar()->value()};
}

// The scroll bars clamp the values, which keeps the view inside the region.
void CanvasView::set_offset(QPoint offset) {
    horizontalScrollBar()->setValue(offset.x() - static_cast<int>(std::floor(region_.left())));
    verticalScrollBar()->setValue(offset.y() - static_cast<int>(std::floor(region_.top())));
}

double CanvasView::canvasx(double window_x) const { return window_x + offset().x(); }

double CanvasView::canvasy(double window_y) const { return window_y + offset().y(); }

std::pair<double, double> CanvasView::xview() const {
    return fractions(offset().x(), viewport()->width(), region_.left(), region_.width());
}

std::pair<double, double> CanvasView::yview() const {
    return fractions(offset().y(), viewport()->height(), region_.top(), region_.height());
}

void CanvasView::xview_moveto(double fraction) {
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(fraction * region_.width())));
}

void CanvasView::yview_moveto(double fraction) {
    verticalScrollBar()->setValue(static_cast<int>(std::lround(fraction * region_.height())));
}

void CanvasView::xview_scroll_units(int units) {
    const QPoint o = offset();
    set_offset({static_cast<int>(o.x() + units * 0.1 * viewport()->width()), o.y()});
}

void CanvasView::yview_scroll_units(int units) {
    const QPoint o = offset();
    set_offset({o.x(), static_cast<int>(o.y() + units * 0.1 * viewport()->height())});
}

void CanvasView::scan_mark(int window_x, int window_y) {
    scan_mark_window_ = {window_x, window_y};
    scan_mark_offset_ = offset();
}

void CanvasView::scan_dragto(int window_x, int window_y, double gain) {
    set_offset({static_cast<int>(scan_mark_offset_.x() - gain * (window_x - scan_mark_window_.x())),
                static_cast<int>(scan_mark_offset_.y() - gain * (window_y - scan_mark_window_.y()))});
}

QRectF CanvasView::visible_area() const { return QRectF(offset(), QSizeF(viewport()->size())); }

void CanvasView::repaint_now() { viewport()->repaint(); }

void CanvasView::update_scroll_bars() {
    in_scroll_update_ = true;
    const QSize window = viewport()->size();
    const auto fit = [](QScrollBar* bar, double length, int visible) {
        bar->setRange(0, std::max(0, static_cast<int>(std::ceil(length)) - visible));
        bar->setPageStep(std::max(1, visible));
        bar->setSingleStep(std::max(1, visible / 10));
    };
    fit(horizontalScrollBar(), region_.width(), window.width());
    fit(verticalScrollBar(), region_.height(), window.height());
    in_scroll_update_ = false;
}

void CanvasView::on_canvas_changed(const QRectF& area) {
    const QRect window_rect = area.translated(-QPointF(offset())).toAlignedRect().adjusted(
        -kRepaintMargin, -kRepaintMargin, kRepaintMargin, kRepaintMargin);
    const QRect visible = window_rect & viewport()->rect();
    if (visible.isEmpty()) return;
    // Areas already pending are not asked for again; what is pending is
    // forgotten whenever pixels move or are painted.
    if (painting_) {
        // A pass applied while painting reports areas this paint already covers.
        for (const QRect& rest : QRegion(visible) - painted_region_)
            if (const auto grown = dirty_.add(rest)) viewport()->update(*grown);
        return;
    }
    if (const auto grown = dirty_.add(visible)) viewport()->update(*grown);
}

void CanvasView::paintEvent(QPaintEvent* event) {
    painting_ = true;
    painted_region_ = event->region();
    dirty_.clear();  // Qt paints all it was asked for at once
    canvas_.apply_layering_now();

    // A region of a few rectangles is painted one rectangle at a time: each is
    // a plain clip, and nothing between them is drawn.
    constexpr int kMaxSeparateRects = 8;
    const QRegion& region = event->region();
    QPainter painter(viewport());
    const QPoint o = offset();
    painter.translate(-o);
    const auto paint_part = [&](const QRect& window_rect, bool clip) {
        const QRect area = window_rect.translated(o);
        if (clip) painter.setClipRect(area);
        painter.fillRect(area, Qt::white);
        canvas_.paint(painter, area);
    };
    if (region.rectCount() <= kMaxSeparateRects) {
        for (const QRect& r : region) paint_part(r, region.rectCount() > 1);
    } else {
        paint_part(event->rect(), false);
    }
    painting_ = false;
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    dirty_.clear();
    QAbstractScrollArea::resizeEvent(event);
    update_scroll_bars();
}

void CanvasView::scrollContentsBy(int dx, int dy) {
    // What is pending moves with the pixels; forgetting it only means asking
    // again for areas that change later.
    dirty_.clear();
    // Range changes repaint everything anyway; a plain scroll moves pixels.
    if (in_scroll_update_) viewport()->update();
    else viewport()->scroll(dx, dy);
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (input_.press) input_.press(*event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (input_.motion) input_.motion(*event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (input_.release) input_.release(*event);
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (input_.double_click) input_.double_click(*event);
}

// The wheel scrolls only through the handler (by units, as the program says),
// never by the scroll area's own default.
void CanvasView::wheelEvent(QWheelEvent* event) {
    if (input_.wheel) input_.wheel(*event);
    event->accept();
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
    if (input_.key_press) input_.key_press(*event);
    else event->ignore();
}

void CanvasView::keyReleaseEvent(QKeyEvent* event) {
    if (input_.key_release) input_.key_release(*event);
    else event->ignore();
}

// Tab stays on the canvas and reaches the key handler: the canvas keeps the
// focus that space-bar panning needs.
bool CanvasView::focusNextPrevChild(bool) { return false; }

}  // namespace zv::canvas
