// Every dialog that takes a text takes it whole up to 1 MiB of UTF-8 and
// refuses longer input with a red line instead of cutting it.

#include "textfields/auto_growing_text_field.h"
#include "textfields/box_text_editor.h"
#include "textfields/field_definitions.h"
#include "textfields/label_dialog.h"
#include "textfields/meander_sum_popup.h"
#include "textfields/text_limit.h"
#include "textfields/textfields_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace zv {
namespace {

// The limit in bytes of UTF-8. QString counts UTF-16 units instead, so its size() differs from the
// byte count as soon as a text leaves ASCII.
constexpr qsizetype MIB = 1024 * 1024;

// The language in force is Spanish: its texts of the language table.
const QString SPANISH_TOO_LONG = QStringLiteral("El texto supera 1 MiB y no se acepta.");

// Translates the one message the tests compare and returns other keys unchanged, so a message with
// any other key would not match SPANISH_TOO_LONG.
QString spanish(std::string_view key) {
    if (key == "language_popup_text_text_too_long") return SPANISH_TOO_LONG;
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

QString repeated(qsizetype count, const QString& unit) { return unit.repeated(count); }

// One dialog as the table drives it: the entry the text goes into, OK, and
// the text the dialog hands on after OK (nothing while it is not accepted).
class DialogUnderTest {
public:
    // The dialogs are destroyed through a pointer to this base, so the destructor has to be
    // virtual.
    virtual ~DialogUnderTest() = default;
    virtual QWidget* window() = 0;
    virtual QWidget* entry() = 0;
    virtual QString entry_text() = 0;
    virtual void press_ok() = 0;
    // An empty optional means that the dialog was not accepted, which an accepted empty text must
    // not be confused with.
    virtual std::optional<QString> taken_over() = 0;
    // The label that reports a refused text. Tests read both its visibility and its text.
    virtual QLabel* line() = 0;

    void show() {
        window()->show();
        // A child counts as visible only while its window is shown, so the checks on the message
        // line depend on this step.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window()));
        QApplication::processEvents();
    }

    // Replaces the entry's whole text by a paste from the clipboard.
    void paste_into_entry(const QString& text) {
        entry()->setFocus();
        // Selecting everything first makes the paste a replacement. If the paste is refused, the
        // old text has to survive although it was selected.
        QTest::keyClick(entry(), Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(entry(), Qt::Key_V, Qt::ControlModifier);
    }

    // Sends one press and one release per UTF-16 unit, so it suits texts whose characters take a
    // single unit, such as "ä" and "b".
    void type_at_end(const QString& text) {
        entry()->setFocus();
        // Moves the cursor to the end without selecting. A text still selected from opening would
        // otherwise be replaced by the first key. Each of the two casts yields null for the other
        // kind of entry, so one branch applies.
        if (auto* line_edit = qobject_cast<QLineEdit*>(entry())) line_edit->end(false);
        if (auto* text_edit = qobject_cast<QPlainTextEdit*>(entry())) text_edit->moveCursor(QTextCursor::End);
        for (const QChar c : text) {
            // QTest::keyClicks takes ASCII only.
            const auto key = Qt::Key(c.toUpper().unicode());
            // The character travels as the event's text. The key code is taken from the capital
            // letter, because Qt names letter keys that way: "b" becomes 0x42, Qt::Key_B.
            QTest::sendKeyEvent(QTest::Press, entry(), key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, entry(), key, QString(c), Qt::NoModifier);
        }
    }
};

class LabelDialogUnderTest : public DialogUnderTest {
public:
    // One row is enough: its text is the one under test, so front() addresses it in the methods
    // below.
    explicit LabelDialogUnderTest(const QString& text)
        : dialog_(nullptr, LabelDialogKind::rhomb, {{"language_rhomb_field_label", text}}, spanish, QPoint(200, 150)) {}
    QWidget* window() override { return &dialog_; }
    QWidget* entry() override { return dialog_.entries().front(); }
    QString entry_text() override { return dialog_.entries().front()->text(); }
    void press_ok() override { QTest::mouseClick(dialog_.ok_button(), Qt::LeftButton); }
    // Reads the values only after acceptance. A dialog still open or rejected yields nothing.
    std::optional<QString> taken_over() override {
        if (dialog_.result() != QDialog::Accepted) return std::nullopt;
        return dialog_.result_values().texts.front();
    }
    QLabel* line() override { return dialog_.too_long_line(); }

private:
    LabelDialog dialog_;
};

// Builds the state of a "note" box from the field setup without user definitions, with the text
// stored under "hinweis_frage". The same id is used to read the text back after OK. The built
// state is dereferenced unchecked, so "note" must remain a box type the setup knows.
BoxEditorState note_box_with(const QString& text) {
    const FieldSetup setup = _create_initial_field_setup({});
    FieldValueMap values;
    values.insert_or_assign("hinweis_frage", text);
    return *_build_box_editor_state(setup, "note", values, {});
}

class BoxTextEditorUnderTest : public DialogUnderTest {
public:
    explicit BoxTextEditorUnderTest(const QString& text)
        : editor_(nullptr, note_box_with(text), BoxEditorTexts{spanish, {}}, QPoint(300, 200)) {}
    QWidget* window() override { return &editor_; }
    QWidget* entry() override { return editor_.text_fields().front(); }
    QString entry_text() override { return editor_.text_fields().front()->value(); }
    void press_ok() override { QTest::mouseClick(editor_.ok_button(), Qt::LeftButton); }
    // The text comes from the editor's state, not from its widget, so this checks what the editor
    // hands on.
    std::optional<QString> taken_over() override {
        if (editor_.result() != QDialog::Accepted) return std::nullopt;
        return *editor_.state().field_values.find("hinweis_frage");
    }
    QLabel* line() override { return editor_.too_long_line(); }

private:
    BoxTextEditor editor_;
};

// The name of a field the user keeps for production and the diagram uses.
TextfieldDialogModel model_with_user_field(const QString& name) {
    // A single user-defined field for "production". Its id "lagerort" is what the row searches
    // here and in the dialog's wrapper look for, so they have to change together.
    const nlohmann::ordered_json user = {
        {"production", {{{"field_id", "lagerort"}, {"field_name", name.toStdString()}}}}};
    FieldSetup setup = _create_initial_field_setup(_normalize_box_field_definitions_by_box_type(user, SOURCE_USER));
    TextfieldDialogModel model = _build_textfield_dialog_model(setup);
    // Finds the row by its id instead of its position and switches it on in the model before the
    // dialog is built from it.
    for (TextfieldDialogRow& row : *model.find("production"))
        if (row.field_id == "lagerort") row.source_state = true;
    return model;
}

class TextfieldsDialogUnderTest : public DialogUnderTest {
public:
    explicit TextfieldsDialogUnderTest(const QString& name)
        : dialog_(nullptr, model_with_user_field(name), look(), QPoint(900, 100)) {}
    QWidget* window() override { return &dialog_; }
    QWidget* entry() override { return field_entry(); }
    QString entry_text() override { return field_entry()->text(); }
    void press_ok() override { QTest::mouseClick(dialog_.ok_button(), Qt::LeftButton); }
    // Looks in the dialog's model for the row, since the entry widget would show the typed name
    // whether or not it was taken over. A missing row gives nothing, which fails the test that
    // asked.
    std::optional<QString> taken_over() override {
        if (dialog_.result() != QDialog::Accepted) return std::nullopt;
        for (const TextfieldDialogRow& row : *dialog_.model().find("production"))
            if (row.field_id == "lagerort") return QString::fromStdString(row.field_name);
        return std::nullopt;
    }
    // In this dialog the refusal appears in its message label, which takes the part of the
    // too_long_line() of the others.
    QLabel* line() override { return dialog_.message_label(); }

private:
    // The field label is the name itself, unchanged, so that the entry's text can be compared
    // directly with the text put in.
    static TextfieldsDialogLook look() {
        TextfieldsDialogLook look;
        look.translate = spanish;
        look.field_label = [](std::string_view, std::string_view, const QString& name) { return name; };
        return look;
    }
    // Searches the row widgets anew on every call, so no pointer to an entry is kept between
    // steps.
    QLineEdit* field_entry() const {
        for (const auto& w : dialog_.row_widgets("production"))
            if (w.field_id == "lagerort") return w.entry;
        return nullptr;
    }

    TextfieldsDialog dialog_;
};

class MeanderSumPopupUnderTest : public DialogUnderTest {
public:
    // Both spies attach to the popup, so popup_ has to be declared before them: members are
    // initialised in the order of their declaration.
    explicit MeanderSumPopupUnderTest(const QString& text)
        : popup_(new MeanderSumPopup(nullptr, spanish, values_with(text), QApplication::font().family(), 10)),
          accepted_(popup_.data(), &MeanderSumPopup::accepted_values),
          edited_(popup_.data(), &MeanderSumPopup::manual_values_edited) {}
    // After OK the popup deletes itself once its deferred deletion is processed. The QPointer is
    // null by then and this delete does nothing; without OK it frees the popup.
    ~MeanderSumPopupUnderTest() override { delete popup_.data(); }
    QWidget* window() override { return popup_; }
    QWidget* entry() override { return popup_->manual_entry(MeanderSumSide::top); }
    QString entry_text() override { return popup_->manual_entry(MeanderSumSide::top)->text(); }
    void press_ok() override { QTest::mouseClick(popup_->ok_button(), Qt::LeftButton); }
    // The popup has no dialog result to ask, so its accepted_values signal serves as the sign of
    // acceptance, and the text is read from the signal's argument.
    std::optional<QString> taken_over() override {
        if (accepted_.isEmpty()) return std::nullopt;
        return accepted_.front().front().value<MeanderSumPopupValues>().manual_top;
    }
    QLabel* line() override { return popup_->too_long_line(); }
    // What the popup reported while open: the owner stores each report.
    qsizetype reported_edits() const { return edited_.size(); }

private:
    static MeanderSumPopupValues values_with(const QString& text) {
        MeanderSumPopupValues values;
        values.manual_top = text;
        return values;
    }

    QPointer<MeanderSumPopup> popup_;
    QSignalSpy accepted_;
    QSignalSpy edited_;
};

// A name and a factory. Each call of open builds a fresh, shown dialog holding the given text, so
// no text case inherits the state of the one before.
struct DialogKind {
    const char* name;
    std::function<std::unique_ptr<DialogUnderTest>(const QString& text)> open;
};

void PrintTo(const DialogKind& kind, std::ostream* out) { *out << kind.name; }

// Makes the factory for one wrapper class. The conversion to the base pointer is written out
// because the lambda's return type is deduced from it.
template <class Dialog>
DialogKind kind(const char* name) {
    return {name, [](const QString& text) {
                auto dialog = std::make_unique<Dialog>(text);
                dialog->show();
                return std::unique_ptr<DialogUnderTest>(std::move(dialog));
            }};
}

// A text that fits or not, and what it is made of.
struct TextCase {
    const char* name;
    QString text;
    // Whether the text's UTF-8 form is at most 1,048,576 bytes long.
    bool fits;
};

// The multi-byte cases tell a limit in bytes from one in characters. 524,288 times "ä" is exactly
// 1,048,576 bytes and fits; one more makes 1,048,578 bytes and is refused, although the QString is
// barely half as long as the limit. 262,144 emoji also fill the limit exactly, so a single "a"
// behind them is one byte too many.
std::vector<TextCase> text_cases() {
    return {
        // QLineEdit used to cut here silently.
        {"40000Characters", repeated(40000, "x"), true},
        {"ExactlyTheLimitInAscii", repeated(MIB, "a"), true},
        {"ExactlyTheLimitInTwoByteCharacters", repeated(MIB / 2, QStringLiteral("ä")), true},
        {"ExactlyTheLimitInFourByteCharacters", repeated(MIB / 4, QStringLiteral("😀")), true},
        {"OneByteOver", repeated(MIB + 1, "a"), false},
        {"OneTwoByteCharacterOver", repeated(MIB / 2 + 1, QStringLiteral("ä")), false},
        {"FourByteCharactersOneByteOver", repeated(MIB / 4, QStringLiteral("😀")) + "a", false},
    };
}

class TextLimitTest : public ::testing::TestWithParam<DialogKind> {};

// The text a dialog holds before the paste, and so the one that must remain after a refusal.
const QString BEFORE = QStringLiteral("Lager Nord");

TEST_P(TextLimitTest, APasteIsTakenWholeUpToTheLimitAndRefusedWholeBeyondIt) {
    for (const TextCase& c : text_cases()) {
        SCOPED_TRACE(c.name);
        auto dialog = GetParam().open(BEFORE);
        dialog->paste_into_entry(c.text);

        // The line must show exactly when the paste is refused, so a false alarm fails as well.
        EXPECT_EQ(dialog->line()->isVisible(), !c.fits);
        const QString expected = c.fits ? c.text : BEFORE;
        // Compared by size first: a failed comparison of two 1 MiB texts prints them.
        ASSERT_EQ(dialog->entry_text().size(), expected.size()) << "cut instead of taken whole or refused";
        EXPECT_TRUE(dialog->entry_text() == expected);
        if (!c.fits) EXPECT_EQ(dialog->line()->text(), SPANISH_TOO_LONG);

        // After a refused paste OK still works, because the entry holds the old short text, and
        // that text is handed on.
        dialog->press_ok();
        const std::optional<QString> taken = dialog->taken_over();
        ASSERT_TRUE(taken);
        ASSERT_EQ(taken->size(), expected.size());
        EXPECT_TRUE(*taken == expected);
    }
}

TEST_P(TextLimitTest, TypingPastTheLimitIsRefusedAndUpToItTaken) {
    // One byte short of the limit: "ä" takes two and is refused, "b" fits.
    auto dialog = GetParam().open(repeated(MIB - 1, "a"));
    // 1,048,575 bytes plus two would make 1,048,577, one over the limit, so the whole character is
    // refused.
    dialog->type_at_end(QStringLiteral("ä"));
    EXPECT_TRUE(dialog->line()->isVisible());
    // 1,048,575 plus one is exactly the limit and is taken. The refusal before it must not have
    // blocked the entry or changed its text.
    dialog->type_at_end(QStringLiteral("b"));
    const QString expected = repeated(MIB - 1, "a") + "b";
    ASSERT_EQ(dialog->entry_text().size(), expected.size());
    EXPECT_TRUE(dialog->entry_text() == expected);
    dialog->press_ok();
    const std::optional<QString> taken = dialog->taken_over();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(*taken == expected);
}

TEST_P(TextLimitTest, OkWithATextOverTheLimitKeepsTheDialogOpenAndTakesNothing) {
    // However it got there (set by a program, say), a text over the limit is
    // not taken over: the dialog says so in the language in force.
    auto dialog = GetParam().open(repeated(MIB / 2 + 1, QStringLiteral("ä")));
    // Opening with an overlong text does not complain yet; the line appears when OK checks the
    // text.
    EXPECT_FALSE(dialog->line()->isVisible());
    dialog->press_ok();
    EXPECT_TRUE(dialog->window()->isVisible());
    EXPECT_FALSE(dialog->taken_over());
    EXPECT_TRUE(dialog->line()->isVisible());
    EXPECT_EQ(dialog->line()->text(), SPANISH_TOO_LONG);
}

// Runs each TextLimitTest for each of the four dialogs. A further dialog needs a wrapper class and
// one more line here.
INSTANTIATE_TEST_SUITE_P(Dialogs, TextLimitTest,
                         ::testing::Values(kind<LabelDialogUnderTest>("LabelDialog"),
                                           kind<BoxTextEditorUnderTest>("BoxTextEditor"),
                                           kind<TextfieldsDialogUnderTest>("TextfieldsDialogFieldName"),
                                           kind<MeanderSumPopupUnderTest>("MeanderSumPopup")),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextLimit, AWordLongerThanAnyLineIsBrokenAnywhereAndOtherTextsAtWordBoundaries) {
    // Qt's wrapping at word boundaries is quadratic in a word's length: a
    // 1 MiB word would keep the box text editor busy for a minute.
    AutoGrowingTextField field(repeated(MIB, "a"));
    EXPECT_EQ(field.wordWrapMode(), QTextOption::WrapAnywhere);
    // The paste has to replace the old text: appended to it, the result would be twice the limit.
    field.selectAll();
    // 131,072 times eight characters without a blank is again one word of 1 MiB, so the mode has
    // to stay.
    QApplication::clipboard()->setText(repeated(MIB / 8, QStringLiteral("Wort1234")));
    field.paste();
    EXPECT_EQ(field.wordWrapMode(), QTextOption::WrapAnywhere);
    field.selectAll();
    // The same length, but the blank after every seven characters makes the words short. The mode
    // must switch back, so it has to be worked out anew when the text changes.
    QApplication::clipboard()->setText(repeated(MIB / 8, QStringLiteral("Wort123 ")));
    field.paste();
    EXPECT_EQ(field.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST(TextLimit, ARefusedPasteInTheMeanderSumPopupReportsNothingToStore) {
    // The popup's owner stores every reported edit of a manual entry at once.
    MeanderSumPopupUnderTest popup(BEFORE);
    // This test builds the wrapper directly instead of through kind(), so it has to show the popup
    // itself.
    popup.show();
    popup.paste_into_entry(repeated(MIB + 1, "a"));
    // A report here would mean that the owner had stored a text the popup then refused.
    EXPECT_EQ(popup.reported_edits(), 0);
    EXPECT_EQ(popup.entry_text(), BEFORE);
    popup.paste_into_entry(QStringLiteral("12"));
    // Replacing the selected text by a paste counts as one edit, not as a removal followed by an
    // insertion. It also shows that reports still arrive after a refusal.
    EXPECT_EQ(popup.reported_edits(), 1);
}

}  // namespace
}  // namespace zv
