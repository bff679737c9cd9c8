#pragma once
// The real main window for the benchmarks that time what the user waits for:
// a document written as a save writes it, opened through the open command,
// driven through the window's commands and the events its view receives, and
// painted by the event loop as the toolkit paints it.

#include "app/value_stream_tool.h"
#include "bench/bench_main.h"
#include "bench/bench_value_stream_file.h"
#include "canvas/canvas_view.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

namespace zv::bench {

// The composition of the window benchmarks' document: of every ten elements
// four production boxes with every field filled, four material flows docked
// box to box, one node and one pacemaker marker.
struct DocumentSize {
    int boxes = 0;
    int rounds = 0;
    int elements() const { return 2 * boxes + 2 * rounds; }
};

inline DocumentSize document_of(int elements) {
    const int tenth = std::max(1, elements / 10);
    return {4 * tenth, tenth};
}

// Counts the paints of a widget, so that a step is known to have painted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Lets the event loop run until nothing is pending: the paint the last step
// asked for is done when this returns.
inline void paint_pending() { QApplication::processEvents(); }

// The window with a document open, its dialogs answered without asking: the
// open and save commands take `path`, an export takes `export_path`, a
// message is kept instead of shown.
struct WindowScene {
    QTemporaryDir appdata;
    QTemporaryDir files;
    QString path;
    QString export_path;
    std::unique_ptr<ValueStreamTool> tool;
    PaintCounter paints;
    QString last_message;
    DocumentSize size;

    explicit WindowScene(DocumentSize wanted, const QString& existing_file = {}) : size(wanted) {
        qputenv("APPDATA", appdata.path().toUtf8());
        path = existing_file.isEmpty() ? files.filePath("Wertstrom.qelt") : existing_file;
        export_path = files.filePath("Wertstrom.png");
        std::cout.setstate(std::ios::failbit);
        if (existing_file.isEmpty()) write_value_stream_file(path, size.boxes, size.rounds);
        tool = std::make_unique<ValueStreamTool>();
        tool->set_close_prompt_for_tests([] { return CloseAnswer::No; });
        DocumentDialogs& dialogs = tool->document_dialogs();
        dialogs.ask_save_before_open = [] { return CloseAnswer::No; };
        dialogs.ask_save_before_new = [] { return CloseAnswer::No; };
        dialogs.choose_open_path = [this] { return std::optional<QString>(path); };
        dialogs.choose_save_path = [this](const QString&, const QString&) { return std::optional<QString>(path); };
        dialogs.choose_export_path = [this](const QString&, const QString&, const QString&, const QString&) {
            return std::optional<QString>(export_path);
        };
        dialogs.show_message = [this](QMessageBox::Icon, const QString&, const QString& text) { last_message = text; };
        tool->view().viewport()->installEventFilter(&paints);
        grow_world_to_hold(size);
        tool->_open_file();
        paint_pending();
        std::cout.clear();
    }
    ~WindowScene() {
        if (tool) tool->close();
    }
    WindowScene(const WindowScene&) = delete;
    WindowScene& operator=(const WindowScene&) = delete;

    // The world is the session's, not the document's: as the user who drew
    // the map grew it, the world commands grow it to hold the document.
    void grow_world_to_hold(DocumentSize document) {
        const double width = 40 * 240 + 400;
        const double height = (document.boxes + 39) / 40 * 700 + 800;
        if (width > tool->world().canvas_width_log) tool->_expand_world_right(width - tool->world().canvas_width_log);
        if (height > tool->world().canvas_height_log)
            tool->_expand_world_bottom(height - tool->world().canvas_height_log);
    }

    canvas::CanvasView& view() { return tool->view(); }
    QWidget* viewport() { return tool->view().viewport(); }

    // Where a canvas point lies in the view's viewport.
    QPoint window_point(QPointF canvas_point) {
        return (canvas_point - QPointF(view().canvasx(0), view().canvasy(0))).toPoint();
    }

    // A mouse event as the toolkit delivers it to the viewport.
    void send_mouse(QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(local), QPointF(viewport()->mapToGlobal(local)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    void press(QPoint local) { send_mouse(QEvent::MouseButtonPress, local, Qt::LeftButton); }
    void move(QPoint local) { send_mouse(QEvent::MouseMove, local, Qt::LeftButton); }
    void release(QPoint local) { send_mouse(QEvent::MouseButtonRelease, local, Qt::NoButton); }

    // One notch of the wheel with Control held: a zoom step in or out.
    void control_wheel(bool in) {
        const QPoint p(400, 300);
        QWheelEvent event(QPointF(p), QPointF(viewport()->mapToGlobal(p)), QPoint(), QPoint(0, in ? 120 : -120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }

    // Shows the logical point near the view's top left corner.
    void scroll_to(QPointF logical) {
        const WorldState& world = tool->world();
        view().xview_moveto((logical.x() - 200) / world.canvas_width_log);
        view().yview_moveto((logical.y() - 150) / world.canvas_height_log);
        paint_pending();
    }
};

// The resident memory of this process in bytes (0 where it cannot be read).
inline long long resident_bytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    return 0;
}

// Milliseconds since `start`.
inline double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace zv::bench
