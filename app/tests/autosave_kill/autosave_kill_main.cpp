// The program the autosave kill test kills: the real window, a box dragged
// step by step by pointer events, and after each drag one autosave through
// the window's own path. Prints "writing <x>" before and "written <x>" after
// the copy holding the box at x, so that the test knows what the last copy
// may hold.

#include "app/element_palette.h"
#include "app/value_stream_tool.h"
#include "elements/records.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>

namespace {

void send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zv::ValueStreamTool tool;
    tool.autosave().set_interval_seconds(0);  // one copy after each drag, written below
    QWidget* canvas = tool.view().viewport();
    QTest::mouseClick(tool.palette().button_for("production"), Qt::LeftButton);
    send(canvas, QEvent::MouseButtonPress, {160, 60}, Qt::LeftButton);
    send(canvas, QEvent::MouseButtonRelease, {160, 60}, Qt::NoButton);
    if (tool.registries().boxes.size() != 1) return 2;
    const int id = tool.registries().boxes.keys().front();
    QPoint at(160, 60);
    for (int step = 0;; ++step) {
        const QPoint to(160 + (step % 20 + 1) * 20, 60);
        send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(canvas, QEvent::MouseMove, (at + to) / 2, Qt::LeftButton);
        send(canvas, QEvent::MouseMove, to, Qt::LeftButton);
        send(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
        at = to;
        const double x = tool.registries().boxes.find(id)->dict_box_log_x;
        std::printf("writing %g\n", x);
        std::fflush(stdout);
        tool.autosave().autosave_now();
        tool.autosave().wait_for_worker();
        std::printf("written %g\n", x);
        std::fflush(stdout);
    }
}
