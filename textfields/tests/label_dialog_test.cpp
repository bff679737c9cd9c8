/*
 * Drives a real LabelDialog with simulated keys and clicks and checks its title, button layout,
 * focus, typed texts and the ways it ends. Most tests get a dialog from open(), which shows it
 * without blocking, then act on its entries and buttons and read result() and result_values()
 * afterwards. The last test goes through run_label_dialog() instead, which blocks, so its key
 * presses are queued on a timer before the call. Keys stand in for translated texts throughout,
 * which lets a title be compared with its language key.
 */
#include "textfields/label_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv {
namespace {

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
QString key_itself(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

// Waits until the window is exposed and then drains the event queue, because positions and focus
// are settled only after that. The dialog has no parent, so the returned pointer is its sole
// owner.
std::unique_ptr<LabelDialog> open(LabelDialogKind kind, const std::vector<LabelDialogRow>& rows) {
    auto dialog = std::make_unique<LabelDialog>(nullptr, kind, rows, key_itself, QPoint(200, 150));
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QApplication::processEvents();
    return dialog;
}

// The tests address these rows by index: 0 is "wenn leer", 1 "FIFO", 2 "12" and 3 "2x/Tag".
// Reordering them breaks the expectations below.
const std::vector<LabelDialogRow> MATERIAL_ROWS = {
    {"language_connector_dialog_label_bedingung", QStringLiteral("wenn leer")},
    {"language_connector_dialog_label_fifo", QStringLiteral("FIFO")},
    {"language_connector_dialog_label_menge", QStringLiteral("12")},
    {"language_connector_dialog_label_haeufigkeit", QStringLiteral("2x/Tag")},
};

TEST(LabelDialog, EachKindHasItsTitleAndOnlyConnectorsTheClearingBox) {
    struct Case {
        LabelDialogKind kind;
        const char* title;
        bool clear_box;
    };
    const Case cases[] = {
        {LabelDialogKind::rhomb, "language_rhomb_dialog_title_label", false},
        {LabelDialogKind::connector, "language_connector_dialog_title_labels", true},
        {LabelDialogKind::frame, "language_frame_dialog_title", false},
        {LabelDialogKind::swimlane, "language_swimlane_dialog_title", false},
        {LabelDialogKind::meander, "language_meander_dialog_title", false},
    };
    for (const Case& c : cases) {
        auto dialog = open(c.kind, {{"language_popup_label_text", QStringLiteral("Text")}});
        EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(c.title));
        // Compares presence with expectation in both directions, so a missing box and a
        // superfluous one both fail.
        EXPECT_EQ(dialog->clear_box() != nullptr, c.clear_box) << c.title;
        if (c.clear_box) {
            // The buttons stand at the left, the check box after them.
            EXPECT_LT(dialog->ok_button()->x(), dialog->cancel_button()->x());
            EXPECT_LT(dialog->cancel_button()->x(), dialog->clear_box()->x());
            EXPECT_FALSE(dialog->clear_box()->isChecked());
        } else {
            // Centred below the entry.
            const int left_space = dialog->ok_button()->x();
            // What remains right of Cancel: the dialog's width less Cancel's right edge.
            const int right_space = dialog->width() - (dialog->cancel_button()->x() + dialog->cancel_button()->width());
            // The tolerance absorbs rounding: 101 spare pixels, for example, split into 50 and 51.
            EXPECT_NEAR(left_space, right_space, 2) << c.title;
        }
    }
}

TEST(LabelDialog, FirstEntryHasTheFocusWithItsTextSelected) {
    auto dialog = open(LabelDialogKind::connector, MATERIAL_ROWS);
    // Stops the test here on a wrong count, as the lines below index up to entry 3.
    ASSERT_EQ(dialog->entries().size(), 4u);
    EXPECT_TRUE(dialog->entries()[0]->hasFocus());
    EXPECT_EQ(dialog->entries()[0]->selectedText(), QStringLiteral("wenn leer"));
    EXPECT_EQ(dialog->entries()[3]->text(), QStringLiteral("2x/Tag"));
}

TEST(LabelDialog, ReturnConfirmsTheTextsAsTyped) {
    auto dialog = open(LabelDialogKind::connector, MATERIAL_ROWS);
    // The first entry opens with its text selected, so typing replaces "wenn leer" instead of
    // adding to it.
    QTest::keyClicks(dialog->entries()[0], QStringLiteral("  =4/8 "));
    // End puts the cursor behind "12" and drops any selection, so the next keys append and give
    // "12 Stk".
    QTest::keyClick(dialog->entries()[2], Qt::Key_End);
    QTest::keyClicks(dialog->entries()[2], QStringLiteral(" Stk"));
    QTest::mouseClick(dialog->clear_box(), Qt::LeftButton);
    QTest::keyClick(dialog->entries()[2], Qt::Key_Return);

    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const LabelDialogResult values = dialog->result_values();
    // The blanks around "=4/8" must survive, so confirming may not trim. The two untouched rows
    // come back as they were given.
    EXPECT_EQ(values.texts, (std::vector<QString>{QStringLiteral("  =4/8 "), QStringLiteral("FIFO"),
                                                  QStringLiteral("12 Stk"), QStringLiteral("2x/Tag")}));
    EXPECT_TRUE(values.clear_all);
}

// In a Qt dialog a focused push button can take Return for itself, which on Cancel would reject.
// Each case puts the focus on another widget and still expects acceptance.
TEST(LabelDialog, ReturnIsOkWhereverTheFocusIsAFocusedCancelIncluded) {
    struct Case {
        const char* focus;
        std::function<QWidget*(LabelDialog&)> widget;
    };
    for (const Case& c : {
             Case{"Cancel", [](LabelDialog& d) -> QWidget* { return d.cancel_button(); }},
             Case{"OK", [](LabelDialog& d) -> QWidget* { return d.ok_button(); }},
             Case{"clearing box", [](LabelDialog& d) -> QWidget* { return d.clear_box(); }},
         }) {
        auto dialog = open(LabelDialogKind::connector, MATERIAL_ROWS);
        QTest::keyClicks(dialog->entries()[1], QStringLiteral(" 2"));
        QWidget* focused = c.widget(*dialog);
        focused->setFocus(Qt::TabFocusReason);
        // Without the focus on the chosen widget the case would prove nothing, so it ends here.
        ASSERT_TRUE(focused->hasFocus()) << c.focus;
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.focus;
        EXPECT_EQ(dialog->result_values().texts[1], QStringLiteral("FIFO 2")) << c.focus;
    }
}

TEST(LabelDialog, EscapeAndCancelCloseWithoutAnswer) {
    for (const bool by_escape : {true, false}) {
        auto dialog = open(LabelDialogKind::meander, {{"language_meander_field_label", QStringLiteral("5")}});
        QTest::keyClicks(dialog->entries()[0], QStringLiteral("7"));
        if (by_escape)
            QTest::keyClick(dialog->entries()[0], Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->cancel_button(), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        // Rejected is also the result a QDialog starts with, so it takes the hidden window to
        // prove that the key or click closed it.
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST(LabelDialog, RunAnswersNothingAfterEscapeAndTheValuesAfterOk) {
    const std::vector<LabelDialogRow> rows = {{"language_rhomb_field_label", QStringLiteral("Lager")}};
    // Queued before the call because run_label_dialog() does not return while the dialog is open.
    // The timer fires in the dialog's own event loop, when it is the active modal widget.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(run_label_dialog(nullptr, LabelDialogKind::rhomb, rows, key_itself, QPoint(10, 10)));

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<LabelDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->entries()[0]->clear();
        QTest::keyClick(dialog->entries()[0], Qt::Key_Return);
    });
    const auto values = run_label_dialog(nullptr, LabelDialogKind::rhomb, rows, key_itself, QPoint(10, 10));
    ASSERT_TRUE(values);
    // One empty text is an answer and differs from the missing answer after Escape.
    EXPECT_EQ(values->texts, std::vector<QString>{QString()}) << "an empty name label is allowed";
    EXPECT_FALSE(values->clear_all);

    // No key press is queued this time, so the call has to return by itself; an opened dialog
    // would block the test.
    EXPECT_FALSE(run_label_dialog(nullptr, LabelDialogKind::connector, {}, key_itself, QPoint(10, 10)))
        << "no rows, no dialog";
}

}  // namespace
}  // namespace zv
