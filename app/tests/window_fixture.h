/*
 * Drives a real main window in a temporary user folder by building mouse, wheel and menu events
 * and sending them straight to the widgets. The fixtures build on each other: raw events first,
 * then clicks on elements and ports, then right clicks and menu choices. They share the window in
 * tool_, which is empty until a test calls start(), so helpers that touch the canvas or palette
 * may run only after it. User data must be written before start(), because the window reads it
 * while it is being built.
 */
#pragma once
// The real main window driven by pointer and key events, for the window tests.

#include "app/element_palette.h"
#include "app/value_stream_tool.h"
#include "elements/records.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace zv::window_test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(appdata_.isValid());
        qputenv("APPDATA", appdata_.path().toUtf8());
    }

    // mkpath creates missing parent folders and accepts an existing one. The ASSERT leaves only
    // this helper, not the test that called it.
    void write_user_data(const QByteArray& json) {
        QDir().mkpath(appdata_.path() + "/QELT-Zuvudever-Tool");
        QFile file(appdata_.path() + "/QELT-Zuvudever-Tool/QELT-Benutzerdaten.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // On a second call the new window is built before the assignment destroys the first one, so
    // references from the earlier call must not be used any more.
    ValueStreamTool& start() {
        tool_ = std::make_unique<ValueStreamTool>();
        tool_->set_close_prompt_for_tests([] { return CloseAnswer::No; });
        return *tool_;
    }

    void TearDown() override {
        // A test that never called start() has no window to close.
        if (tool_) {
            tool_->set_close_prompt_for_tests([] { return CloseAnswer::No; });
            tool_->close();
        }
        tool_.reset();
    }

    QWidget* viewport() { return tool_->view().viewport(); }

    // A mouse event delivered as the toolkit delivers it to a grabbing widget.
    static void send_mouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A move has no button of its own, only held ones. Press, move and release thus carry
        // left/left, none/left and left/none as button and held buttons.
        const Qt::MouseButton button =
            (type == QEvent::MouseMove) ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, modifiers);
        // sendEvent returns after the handlers have run, so a test can check the result on its
        // next line.
        QApplication::sendEvent(target, &event);
    }

    void canvas_press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        send_mouse(viewport(), QEvent::MouseButtonPress, p, Qt::LeftButton, m);
    }
    void canvas_move(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        send_mouse(viewport(), QEvent::MouseMove, p, Qt::LeftButton, m);
    }
    void canvas_release(QPoint p) { send_mouse(viewport(), QEvent::MouseButtonRelease, p, Qt::NoButton); }

    // A move of the palette press, reported to the pressed button (which
    // holds the pointer grab) at a screen position.
    void palette_move_to_screen(PaletteButton* button, QPoint screen) {
        // The local point may lie outside the button or be negative, as is normal during a grab.
        // send_mouse maps it back to the same screen position.
        send_mouse(button, QEvent::MouseMove, button->mapFromGlobal(screen), Qt::LeftButton);
    }
    void palette_release_at_screen(PaletteButton* button, QPoint screen) {
        send_mouse(button, QEvent::MouseButtonRelease, button->mapFromGlobal(screen), Qt::NoButton);
    }

    PaletteButton* button(std::string_view type) { return tool_->palette().button_for(type); }

    // The delta is the vertical angle in eighths of a degree, so one notch of a common wheel is
    // 120, positive when turned away from the user.
    void send_wheel(int delta, Qt::KeyboardModifiers modifiers) {
        const QPoint p(200, 200);
        QWheelEvent event(QPointF(p), QPointF(viewport()->mapToGlobal(p)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }

    // Takes both axes, for sideways or diagonal scrolling. The pixel delta stays empty, as with a
    // plain mouse wheel.
    void send_wheel_angle(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint p(200, 200);
        QWheelEvent event(QPointF(p), QPointF(viewport()->mapToGlobal(p)), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }

    QTemporaryDir appdata_;
    std::unique_ptr<ValueStreamTool> tool_;
};

class ValueStreamTest : public MainWindowTest {
protected:
    // The click on the palette button arms the type, and the press and release on the canvas then
    // place it.
    void insert(std::string_view type, QPoint canvas_point) {
        QTest::mouseClick(button(type), Qt::LeftButton);
        canvas_press(canvas_point);
        canvas_release(canvas_point);
    }
    void click(QPoint canvas_point) {
        canvas_press(canvas_point);
        canvas_release(canvas_point);
    }
    // The lookup is dereferenced unchecked, so the id must belong to an existing box.
    const BoxRecord& box(int id) { return *tool_->registries().boxes.find(id); }
    // A box's port centre in view coordinates (the view shows the canvas from its origin).
    QPoint port(int box_id, int index) {
        const BoxRecord& b = box(box_id);
        // The coordinates are x, y pairs per corner, and the first and third corners lie opposite
        // each other. For (10,20), (18,20), (18,28), (10,28) the centre is (10+18)/2 = 14 and
        // (20+28)/2 = 24.
        const std::vector<double> c = tool_->canvas().coords(b.dict_box_ports[static_cast<std::size_t>(index)]);
        return {int((c[0] + c[4]) / 2), int((c[1] + c[5]) / 2)};
    }
    QPoint connector_port(int connector_id, int index) {
        const ConnectorRecord& c = *tool_->registries().connectors.find(connector_id);
        const std::vector<double> v = tool_->canvas().coords(c.dict_connector_ports[static_cast<std::size_t>(index)]);
        return {int((v[0] + v[4]) / 2), int((v[1] + v[5]) / 2)};
    }
    // Inserts a connector and docks its end, then its start, by clicking ports.
    int flow(std::string_view type, QPoint at, QPoint end_port, QPoint start_port) {
        insert(type, at);
        // Relies on the newest connector being the last key, so the id must be read before
        // anything else is inserted.
        const int id = tool_->registries().connectors.keys().back();
        click(end_port);
        click(start_port);
        return id;
    }
};

class ContextMenuWindowTest : public ValueStreamTest {
protected:
    // The window opens its menu on the press already, and the release completes the click.
    void right_click(QPoint local) {
        QWidget* target = viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(target->mapToGlobal(local)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(target->mapToGlobal(local)),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    // The menu the last right click opened, none when nothing opened.
    QMenu* open_menu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // Chooses an entry of the open menu by its label key, as a click on it would.
    void choose(const char* key) {
        QMenu* menu = open_menu();
        ASSERT_NE(menu, nullptr);
        // Entries are found by object name, which has to equal the label key, so the lookup works
        // in any interface language.
        QAction* entry = menu->findChild<QAction*>(key);
        ASSERT_NE(entry, nullptr) << key;
        if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
            menu->grab().save(dir + "/menu_" + QString(key) + ".png");
        // The menu closes before the action runs, so that a dialog opened by the action does not
        // start under an active popup.
        menu->close();
        entry->trigger();
    }
    // The bounding box is dereferenced unchecked, so the item must exist on the canvas.
    QPoint centre_of(ItemId item) { return tool_->canvas().bbox(item)->center().toPoint(); }
};

// A double click as the toolkit delivers it: press, release, double click.
inline void double_click(QWidget* target, QPoint local) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(target->mapToGlobal(local)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    // The second press arrives as this event instead of another MouseButtonPress, and no closing
    // release is sent.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(local), QPointF(target->mapToGlobal(local)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &twice);
}

// Runs `answer` on the modal dialog once it is up.
template <class Dialog, class Answer>
void when_dialog_opens(Answer answer) {
    // Has to be called before the code that opens the dialog: exec() blocks its caller, and the
    // queued function runs in the dialog's event loop.
    QTimer::singleShot(0, [answer] {
        // 100 tries with 20 ms between them allow about two seconds. A modal widget of another
        // class is passed over, and after the last try nothing is answered.
        for (int tries = 0; tries < 100; ++tries) {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                answer(*dialog);
                return;
            }
            QTest::qWait(20);
        }
    });
}

}  // namespace zv::window_test
