// The flag selector and its list: placement, closing, choosing, and handing
// the input back to whoever held it.

#include "app/flag_selector.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Three plain 24 × 16 flags, each in a colour of its own, so that reading one pixel tells which
// flag is shown. The map sorts its keys, which gives the order de, en, es that the tests use as
// list rows 0, 1 and 2.
std::map<std::string, QImage> test_flags() {
    std::map<std::string, QImage> flags;
    const std::pair<const char*, const char*> colours[] = {{"de", "#000000"}, {"en", "#000080"}, {"es", "#ffcc00"}};
    for (const auto& [code, colour] : colours) {
        QImage image(24, 16, QImage::Format_RGBA8888);
        image.fill(QColor(colour));
        flags[code] = image;
    }
    return flags;
}

// A click delivered through the window system, so the input grab routes it.
void click(QWidget* widget, QPoint local) {
    QWidget* top = widget->window();
    // The event goes to the top-level's window handle, so the point has to be in that window's
    // coordinates. The handle is null until the window has been shown, so a test must show it
    // first.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, local));
}
void click_centre(QWidget* widget) { click(widget, widget->rect().center()); }

QColor shown_flag(const FlagSelector& selector) {
    // Pixel (12, 8) is the middle of a 24 × 16 flag. The label is found by its object name and
    // holds its pixmap even when the selector was never shown.
    return selector.findChild<QLabel*>("flag_selector_flag")->pixmap().toImage().pixelColor(12, 8);
}

class FlagSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.setGeometry(100, 100, 400, 300);
        auto* layout = new QVBoxLayout(&window_);
        selector_ = _create_flag_selector(&window_, "de", [this](const std::string& l) { chosen_.push_back(l); },
                                          test_flags());
        // The alignment keeps the layout from stretching the selector over the window. The area to
        // the lower right stays empty, which the click outside the list needs.
        layout->addWidget(selector_, 0, Qt::AlignLeft | Qt::AlignTop);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    // Choosing a flag posts its callback to the event loop. Running what is still queued here lets
    // such a callback write to chosen_ while the fixture exists.
    void TearDown() override { QCoreApplication::processEvents(); }

    // Opens the list as a user does and returns null if it did not open, so callers assert on the
    // result before using it. EXPECT is used because an ASSERT cannot return from a function that
    // has a result.
    FlagList* open() {
        click_centre(selector_);
        FlagList* list = selector_->open_list();
        if (list) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(list));
        }
        return list;
    }

    QWidget window_;
    FlagSelector* selector_ = nullptr;
    std::vector<std::string> chosen_;
};

TEST_F(FlagSelectorTest, ListOpensBelowTheSelectorWithOneRowPerLanguage) {
    FlagList* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry().topLeft(), selector_->mapToGlobal(QPoint(0, selector_->height())));
    EXPECT_GE(list->width(), selector_->width());
    EXPECT_TRUE(list->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_EQ(list->rows().size(), 3u);
    const char* order[] = {"#000000", "#000080", "#ffcc00"};
    for (int i = 0; i < 3; ++i) {
        QLabel* row = list->rows()[static_cast<size_t>(i)];
        EXPECT_EQ(row->pixmap().toImage().pixelColor(12, 8), QColor(order[i])) << i;
        // Every row must start above the next one. The last row, i = 2, has no successor and is
        // compared with the height of the list instead.
        EXPECT_LT(row->mapTo(list, QPoint(0, 0)).y(), i < 2 ? list->rows()[i + 1]->mapTo(list, QPoint(0, 0)).y()
                                                            : list->height());
    }
    // The list needs both grabs: the mouse grab brings it clicks that land elsewhere, and the
    // keyboard grab brings it Escape while another window has the focus.
    EXPECT_EQ(QWidget::mouseGrabber(), list);
    EXPECT_EQ(QWidget::keyboardGrabber(), list);
    // The list's border: one pixel of the border colour around white rows.
    const QImage shot = list->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, shot.height() / 2), QColor("#7a7a7a"));
    // Column width - 1 and row 0 belong to the border, so (width - 2, 1) is the first pixel inside
    // it at the top right.
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, 1), QColor(Qt::white));
}

TEST_F(FlagSelectorTest, EscapeAndAClickOutsideCloseWithoutChoosing) {
    FlagList* list = open();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(window_.windowHandle(), Qt::Key_Escape);  // the keyboard grab routes it
    EXPECT_EQ(selector_->open_list(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    list = open();
    ASSERT_NE(list, nullptr);
    click(&window_, QPoint(390, 290));
    EXPECT_EQ(selector_->open_list(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    // A callback would arrive only through the event loop. Without this call an empty chosen_
    // would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(chosen_.empty());
    EXPECT_EQ(selector_->language(), "de");
}

TEST_F(FlagSelectorTest, ClickOnARowShowsTheFlagAndCallsBackOnceIdle) {
    // Also the flag already shown: the callback decides whether that matters.
    for (const auto& [row, code] : std::vector<std::pair<int, std::string>>{{1, "en"}, {1, "en"}, {0, "de"}}) {
        chosen_.clear();
        FlagList* list = open();
        ASSERT_NE(list, nullptr);
        QLabel* target = list->rows()[static_cast<size_t>(row)];
        QTest::mouseMove(list->windowHandle(), target->mapTo(list, target->rect().center()));
        EXPECT_EQ(target->palette().color(QPalette::Window), QColor("#cce8ff"));
        // Delivered straight to the list, so no event processing runs on the way.
        QTest::mouseClick(list, Qt::LeftButton, {}, target->mapTo(list, target->rect().center()));
        EXPECT_EQ(selector_->open_list(), nullptr);
        EXPECT_EQ(selector_->language(), code);
        EXPECT_TRUE(chosen_.empty());  // not before the event loop is idle
        QCoreApplication::processEvents();
        EXPECT_EQ(chosen_, std::vector<std::string>{code});
    }
    EXPECT_EQ(shown_flag(*selector_), QColor("#000000"));
}

TEST_F(FlagSelectorTest, UnknownLanguageShowsTheGermanFlag) {
    FlagSelector unknown(test_flags(), "fr", {}, true);
    EXPECT_EQ(shown_flag(unknown), QColor("#000000"));
    unknown.set_language("es");
    EXPECT_EQ(shown_flag(unknown), QColor("#ffcc00"));
}

TEST_F(FlagSelectorTest, ExplicitGrabIsGivenBack) {
    auto* holder = new QPushButton("holder", &window_);
    holder->show();
    holder->grabMouse();
    holder->grabKeyboard();
    // Called directly, because a click would be routed to the holder, which has the mouse at this
    // point.
    selector_->show_list();
    ASSERT_NE(selector_->open_list(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), selector_->open_list());
    QTest::keyClick(window_.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(QWidget::mouseGrabber(), holder);
    EXPECT_EQ(QWidget::keyboardGrabber(), holder);
    // A grab lasts until it is released, so it is given up here before the window and its button
    // are destroyed.
    holder->releaseMouse();
    holder->releaseKeyboard();
}

// The settings dialog holds the program's input while it is open; the list
// inside it must work, and afterwards the dialog must work again.
TEST(FlagSelectorDialog, ListInAModalDialogGivesTheInputBackToTheDialog) {
    QWidget main_window;
    main_window.setGeometry(50, 50, 600, 400);
    main_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_window));

    QDialog dialog(&main_window);
    dialog.setModal(true);
    dialog.setGeometry(100, 100, 300, 200);
    std::vector<std::string> chosen;
    auto* layout = new QVBoxLayout(&dialog);
    FlagSelector* selector =
        _create_flag_selector(&dialog, "de", [&](const std::string& l) { chosen.push_back(l); }, test_flags());
    layout->addWidget(selector, 0, Qt::AlignLeft);
    auto* ok = new QPushButton("OK", &dialog);
    layout->addWidget(ok);
    int ok_clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++ok_clicks; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    click_centre(selector);
    // The dialog is modal, yet the list is a window of its own. It has to receive clicks although
    // the application blocks input to other windows.
    FlagList* list = selector->open_list();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    EXPECT_EQ(QWidget::mouseGrabber(), list);
    click_centre(ok);  // outside the list: closes it, and is not the dialog's click
    EXPECT_EQ(selector->open_list(), nullptr);
    EXPECT_EQ(ok_clicks, 0);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);

    QTest::qWait(50);  // clear the double-click interval
    click_centre(ok);
    EXPECT_EQ(ok_clicks, 1);

    click_centre(selector);
    list = selector->open_list();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    click_centre(list->rows()[2]);
    QCoreApplication::processEvents();
    EXPECT_EQ(chosen, std::vector<std::string>{"es"});
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
}

}  // namespace
}  // namespace zv
