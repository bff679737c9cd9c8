#include "textfields/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QObject>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace zv {

namespace {

// One axis: the start moved back by what sticks out past the end, then
// forward to the area's start, which wins for a window longer than the area.
int fit_start(int start, int length, int area_start, int area_length) {
    const int overshoot = start + length - (area_start + area_length);
    if (overshoot > 0) start -= overshoot;
    return std::max(start, area_start);
}

// How far `point` lies outside `area`, squared (0 inside).
long long distance_to(const QRect& area, QPoint point) {
    const long long dx = point.x() < area.left() ? area.left() - point.x()
                         : point.x() > area.right() ? point.x() - area.right()
                                                    : 0;
    const long long dy = point.y() < area.top() ? area.top() - point.y()
                         : point.y() > area.bottom() ? point.y() - area.bottom()
                                                     : 0;
    return dx * dx + dy * dy;
}

// The frame around a window's contents: its own once it is shown, else that
// of the window it belongs to, which the window manager draws alike.
QMargins frame_margins(const QWidget& window) {
    const QWidget* framed = &window;
    if (!window.isVisible() && window.parentWidget()) framed = window.parentWidget()->window();
    if (!framed->isVisible()) return {};
    const QRect frame = framed->frameGeometry();
    const QRect inner = framed->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

QRect frame_rect(const QWidget& window, QPoint top_left) {
    const QMargins margins = frame_margins(window);
    return {top_left, window.size().grownBy(margins)};
}

void fit_from(QWidget& window, QPoint top_left) {
    const QRect fitted = fit_into_area(frame_rect(window, top_left), available_area_at(top_left));
    if (fitted.topLeft() != window.pos()) window.move(fitted.topLeft());
}

// Fits the window again when it is shown (its frame is known then) and when
// it grows while shown.
class KeepOnScreen : public QObject {
public:
    static constexpr const char* NAME = "keep_on_screen";

    explicit KeepOnScreen(QWidget& window) : QObject(&window), window_(window) {
        setObjectName(QString::fromLatin1(NAME));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && !fitting_ &&
            (event->type() == QEvent::Show || (event->type() == QEvent::Resize && window_.isVisible()))) {
            fitting_ = true;
            fit_from(window_, window_.pos());
            fitting_ = false;
        }
        return false;
    }

private:
    QWidget& window_;
    bool fitting_ = false;
};

}  // namespace

QRect fit_into_area(const QRect& window, const QRect& available) {
    if (available.isEmpty()) return window;
    QRect fitted = window;
    fitted.moveTo(fit_start(window.x(), window.width(), available.x(), available.width()),
                  fit_start(window.y(), window.height(), available.y(), available.height()));
    return fitted;
}

QRect available_area_at(QPoint point) {
    if (QScreen* screen = QGuiApplication::screenAt(point)) return screen->availableGeometry();
    QRect nearest;
    long long best = LLONG_MAX;
    for (QScreen* screen : QGuiApplication::screens()) {
        const long long distance = distance_to(screen->geometry(), point);
        if (distance < best) {
            best = distance;
            nearest = screen->availableGeometry();
        }
    }
    return nearest;
}

void move_onto_screen(QWidget& window, QPoint top_left) {
    if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
    if (!window.findChild<QObject*>(QString::fromLatin1(KeepOnScreen::NAME), Qt::FindDirectChildrenOnly))
        new KeepOnScreen(window);
    window.move(top_left);
    fit_from(window, top_left);
}

}  // namespace zv
