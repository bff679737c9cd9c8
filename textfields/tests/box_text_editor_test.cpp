/*
 * Checks text entry for boxes on three levels: the growing text field in a real window, the
 * editor's state without widgets, and the dialog that joins them. The state tests build a state
 * from the built-in setup, change rules or values and read the result back. The dialog tests feed
 * such a state to the editor, send it keys and clicks and compare the state it holds afterwards.
 * Each test gets a fresh fixture, but focus and clipboard belong to the whole application, so the
 * window tests need a platform that grants focus.
 */
#include "textfields/auto_growing_text_field.h"
#include "textfields/box_text_editor.h"
#include "textfields/field_definitions.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

// ---- The auto-growing text field ---------------------------------------------

class AutoGrowingTextFieldTest : public ::testing::Test {
protected:
    // The fixed width makes the wrapping depend on the text alone. The order matters: the window
    // has to be exposed and the pending height adjustment done before a test measures the field or
    // types into it.
    AutoGrowingTextFieldTest() {
        window_.setFixedWidth(420);
        auto* layout = new QVBoxLayout(&window_);
        field_ = new AutoGrowingTextField(QString());
        layout->addWidget(field_);
        // The stretch takes the spare height, which would otherwise go to the field and spoil the
        // height comparisons.
        layout->addStretch(1);
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        QApplication::processEvents();  // the idle height adjustment
        field_->setFocus();
    }

    // Sends single key events, so the text passes through the field's own key handling.
    void type(const QString& text) { QTest::keyClicks(field_, text); }

    QWidget window_;
    // Owned by the window, which its layout makes the parent.
    AutoGrowingTextField* field_ = nullptr;
};

// Compares heights with each other and not with fixed pixel numbers, so that the test holds for
// whatever font is in use.
TEST_F(AutoGrowingTextFieldTest, GrowsWithItsLinesAndStopsAtSixLines) {
    EXPECT_EQ(field_->shown_line_count(), 1);
    // Adds five characters at a time until the text wraps far enough. Should it never wrap, the
    // 601st word brings the text to 3005 characters and ends the loop with false.
    const auto type_until_lines = [&](int lines) {
        while (field_->display_line_count() < lines) {
            type(QStringLiteral("wort "));
            if (field_->toPlainText().size() > 3000) return false;  // it never wrapped
        }
        return true;
    };
    const int h1 = field_->height();
    ASSERT_TRUE(type_until_lines(2));
    EXPECT_EQ(field_->shown_line_count(), 2);
    const int h2 = field_->height();
    EXPECT_GT(h2, h1);
    ASSERT_TRUE(type_until_lines(3));
    EXPECT_EQ(field_->height() - h2, h2 - h1) << "each line adds one line height";

    // Eight lines of text are wanted here while only six may be shown.
    ASSERT_TRUE(type_until_lines(8));
    EXPECT_EQ(field_->shown_line_count(), 6);
    const int h6 = field_->height();
    // The first line's height includes the field's borders, so the other five are added as
    // differences: with 30 for one line and 48 for two, six lines make 30 + 5 * 18 = 120.
    EXPECT_EQ(h6, h1 + 5 * (h2 - h1));
    type(QStringLiteral("noch mehr Worte noch mehr Worte noch mehr Worte "));
    EXPECT_EQ(field_->height(), h6) << "beyond six lines the field scrolls";
}

// The main Return and the keypad's Enter are different keys in Qt, so both are sent, and each has
// to emit the signal once.
TEST_F(AutoGrowingTextFieldTest, ReturnConfirmsWithoutBreakingTheLine) {
    QSignalSpy entered(field_, &AutoGrowingTextField::enter_pressed);
    type(QStringLiteral("Bohren"));
    QTest::keyClick(field_, Qt::Key_Return);
    QTest::keyClick(field_, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(entered.count(), 2);
    EXPECT_EQ(field_->toPlainText(), QStringLiteral("Bohren"));
}

// The line breaks may stay in the field's text; value() is where each becomes one space.
TEST_F(AutoGrowingTextFieldTest, APastedTextOfThreeLinesIsStoredAsOneLine) {
    // Mixes both kinds of line break: \r\n has to yield a single space, not two.
    QApplication::clipboard()->setText(QStringLiteral("Zeile eins\r\nZeile zwei\nZeile drei"));
    QTest::keyClick(field_, Qt::Key_V, Qt::ControlModifier);
    // Looks at the raw text first, so that a clipboard that does not work is not mistaken for a
    // wrong conversion.
    ASSERT_TRUE(field_->toPlainText().contains(QStringLiteral("Zeile drei"))) << "the paste did not arrive";
    EXPECT_EQ(field_->value(), QStringLiteral("Zeile eins Zeile zwei Zeile drei"));
    EXPECT_EQ(_get_autogrow_text_value(*field_), field_->value());
}

TEST_F(AutoGrowingTextFieldTest, TabMovesTheFocusInsteadOfInsertingATab) {
    // A second field gives Tab somewhere to go; without it the focus would have no other text
    // field to reach.
    auto* next = new AutoGrowingTextField(QString(), &window_);
    window_.layout()->addWidget(next);
    next->show();
    field_->setFocus();
    QApplication::processEvents();
    type(QStringLiteral("a"));
    QTest::keyClick(field_, Qt::Key_Tab);
    EXPECT_EQ(field_->toPlainText(), QStringLiteral("a"));
    EXPECT_TRUE(next->hasFocus());
}

// ---- The box text editor -----------------------------------------------------

FieldSetup builtin_setup() { return _create_initial_field_setup({}); }

// Gives every field of the type a value, so that none is looked up in the legacy data.
FieldValueMap unfilled_values(const FieldSetup& setup, std::string_view type) {
    FieldValueMap values;
    for (const FieldDefinition& d : _get_box_field_definitions(setup, type)) values.insert_or_assign(d.field_id, "???");
    return values;
}

// Overrides one field's rule; the type's other fields keep the built-in ones.
void set_rule(FieldSetup& setup, const std::string& type, const std::string& id, std::string_view rule) {
    setup.field_visibility_rules[type].insert_or_assign(id, std::string(rule));
}

TEST(BoxEditorState, ANoteBoxShowsOneFieldAndTheBulkChoiceIndividual) {
    FieldSetup setup = builtin_setup();
    auto state = _build_box_editor_state(setup, "note", unfilled_values(setup, "note"), {});
    // Building may yield no state at all, so this has to stop the test before the state is
    // dereferenced.
    ASSERT_TRUE(state);
    ASSERT_EQ(state->shown_fields.size(), 1u);
    EXPECT_EQ(state->shown_fields[0].field_id, "hinweis_frage");
    EXPECT_EQ(state->bulk_choice, "individual");

    // The state is changed in place, hence the copy. Choosing a bulk rule is only noted in the
    // state; the rules must still equal the copy.
    const VisibilityRules before = state->rules;
    _choose_box_editor_bulk_rule(*state, "immer");
    EXPECT_TRUE(state->bulk_choice_changed);
    EXPECT_EQ(state->rules, before);
}

TEST(BoxEditorState, EinrichtenFieldsStayOutAndMixedRulesShowIndividual) {
    FieldSetup setup = builtin_setup();
    set_rule(setup, "heading", "unternehmen_bereich", "einrichten");
    // No state means there is no editor to open.
    EXPECT_FALSE(_build_box_editor_state(setup, "node", {}, {})) << "a type without fields opens nothing";

    set_rule(setup, "production", "ziel_was_wozu", "einrichten");
    set_rule(setup, "production", "mitarbeiteranzahl", "editieren");
    auto state = _build_box_editor_state(setup, "production", unfilled_values(setup, "production"), {});
    ASSERT_TRUE(state);
    // The built-in production box has 18 fields, as the dialog test below counts; the one set to
    // einrichten drops out.
    EXPECT_EQ(state->shown_fields.size(), 17u);
    for (const FieldDefinition& d : state->shown_fields) EXPECT_NE(d.field_id, "ziel_was_wozu");
    // One shown field has editieren while max_zykluszeit has immer, so there is no common rule to
    // start with.
    EXPECT_EQ(state->bulk_choice, "individual");

    // Confirming without a bulk choice leaves the mixed rules as they were.
    _confirm_box_editor(*state, std::vector<QString>(17, QStringLiteral("x")));
    EXPECT_EQ(*state->rules.find("mitarbeiteranzahl"), "editieren");
    EXPECT_EQ(*state->rules.find("max_zykluszeit"), "immer");
    // A field that was not shown keeps its rule through the confirmation too.
    EXPECT_EQ(*state->rules.find("ziel_was_wozu"), "einrichten");
}

// The rule is given only to unternehmen_bereich, the heading's second field, and the bulk choice
// has to start with it.
TEST(BoxEditorState, AllLowerFieldsSharingARuleStartWithIt) {
    FieldSetup setup = builtin_setup();
    set_rule(setup, "heading", "unternehmen_bereich", "wenn_gefüllt");
    auto state = _build_box_editor_state(setup, "heading", unfilled_values(setup, "heading"), {});
    ASSERT_TRUE(state);
    EXPECT_EQ(state->bulk_choice, "wenn_gefüllt");

    // With both fields set to einrichten nothing is left to show, and the result is the same as
    // for a type without fields.
    set_rule(setup, "heading", "ueberschrift", "einrichten");
    set_rule(setup, "heading", "unternehmen_bereich", "einrichten");
    EXPECT_FALSE(_build_box_editor_state(setup, "heading", {}, {})) << "every field set to einrichten";
}

// The legacy data is keyed by the field's display name, "Überschrift", and not by its id,
// "ueberschrift". The second field is found in neither map and falls back to the question marks.
TEST(BoxEditorState, EmptyValuesComeFromTheLegacyDataByName) {
    FieldSetup setup = builtin_setup();
    FieldValueMap data;
    data.insert_or_assign("Überschrift", "Werk Nord");
    auto state = _build_box_editor_state(setup, "heading", {}, data);
    ASSERT_TRUE(state);
    EXPECT_EQ(box_editor_initial_text(*state, state->shown_fields[0]), QStringLiteral("Werk Nord"));
    EXPECT_EQ(box_editor_initial_text(*state, state->shown_fields[1]), QStringLiteral("???"));
}

class BoxTextEditorTest : public ::testing::Test {
protected:
    // Prepares a production box with a plain text, a formula and placeholders for the rest. The
    // translation returns the key itself, so that expected texts can be written as keys without a
    // language table.
    BoxTextEditorTest() {
        FieldValueMap values = unfilled_values(setup_, "production");
        values.insert_or_assign("prozessname_produktion", "Drehen");
        values.insert_or_assign("mitarbeiteranzahl", "=2*3");
        state_ = *_build_box_editor_state(setup_, "production", values, {});
        // A string_view need not end in a null character, so the length is passed along.
        texts_.translate = [](std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); };
        texts_.field_label = [](std::string_view, std::string_view, const QString& name) { return name; };
    }

    // Returns the editor only once it is exposed and its pending events are handled; focus and
    // selection are not settled before that. The caller owns it.
    std::unique_ptr<BoxTextEditor> open() {
        auto editor = std::make_unique<BoxTextEditor>(nullptr, state_, texts_, QPoint(300, 200));
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QApplication::processEvents();
        return editor;
    }

    // Initialised before the constructor's body runs, which builds the state from it.
    FieldSetup setup_ = builtin_setup();
    BoxEditorState state_;
    BoxEditorTexts texts_;
};

TEST_F(BoxTextEditorTest, OpensWithEveryFieldTheTitleAndTheFirstTextSelected) {
    auto editor = open();
    // The title joins two translations, the edit prefix and the box type's name; as keys stand in
    // for texts, they appear here without a gap.
    EXPECT_EQ(editor->windowTitle(),
              QStringLiteral("language_fieldsettings_dialog_title_editlanguage_button_production"));
    ASSERT_EQ(editor->text_fields().size(), 18u);
    AutoGrowingTextField* first = editor->text_fields()[0];
    EXPECT_TRUE(first->hasFocus());
    // The selection matters to other tests as well: keys typed into the first field replace
    // "Drehen" instead of adding to it.
    EXPECT_EQ(first->textCursor().selectedText(), QStringLiteral("Drehen"));
    // A formula shows as typed, not as its result.
    EXPECT_EQ(editor->text_fields()[3]->toPlainText(), QStringLiteral("=2*3"));
    // The fields share one rule, so it is checked, and "individual" cannot be chosen.
    EXPECT_TRUE(editor->bulk_button("immer")->isChecked());
    EXPECT_FALSE(editor->bulk_button("individual")->isEnabled());
}

TEST_F(BoxTextEditorTest, ReturnInAFieldConfirmsWithTheTypedTextsAndTheChosenRule) {
    auto editor = open();
    QTest::mouseClick(editor->bulk_button("editieren"), Qt::LeftButton);
    // Index 3 is the field mitarbeiteranzahl, which the fixture filled with the formula.
    AutoGrowingTextField* staff = editor->text_fields()[3];
    staff->setFocus();
    staff->selectAll();
    // The bracket is left open on purpose: even a formula that cannot be calculated has to be
    // stored as typed.
    QTest::keyClicks(staff, QStringLiteral("=2*(3"));
    QTest::keyClick(staff, Qt::Key_Return);

    EXPECT_EQ(editor->result(), QDialog::Accepted);
    const BoxEditorState& confirmed = editor->state();
    // The text is stored twice, by field id in the values and by display name in the data.
    EXPECT_EQ(*confirmed.field_values.find("mitarbeiteranzahl"), QStringLiteral("=2*(3"));
    EXPECT_EQ(*confirmed.data.find("Mitarbeiteranzahl"), QStringLiteral("=2*(3"));
    EXPECT_EQ(*confirmed.field_values.find("prozessname_produktion"), QStringLiteral("Drehen"));
    // The bulk rule leaves the first field alone: it stays at immer while sonstiges takes
    // editieren.
    EXPECT_EQ(*confirmed.rules.find("prozessname_produktion"), "immer");
    EXPECT_EQ(*confirmed.rules.find("sonstiges"), "editieren");
}

// Neither button may act on Return itself: Cancel would reject, and the text typed before must
// still reach the state.
TEST_F(BoxTextEditorTest, ReturnOnAFocusedCancelOrRadioButtonConfirms) {
    for (const bool on_cancel : {true, false}) {
        auto editor = open();
        QTest::keyClicks(editor->text_fields()[0], QStringLiteral("Fraesen"));
        // The two branches have different pointer types, which ?: accepts only after a cast to the
        // common base.
        QWidget* focused = on_cancel ? static_cast<QWidget*>(editor->cancel_button())
                                     : static_cast<QWidget*>(editor->bulk_button("editieren"));
        focused->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focused->hasFocus());
        QTest::keyClick(focused, Qt::Key_Return);
        EXPECT_EQ(editor->result(), QDialog::Accepted) << (on_cancel ? "Cancel" : "radio button");
        EXPECT_EQ(*editor->state().field_values.find("prozessname_produktion"), QStringLiteral("Fraesen"));
    }
}

TEST_F(BoxTextEditorTest, ALongVisibilityLabelStaysClearOfTheFirstRadioButton) {
    // A note box has one short field label; the label of the visibility row is wider than its column's 220 pixels.
    auto state = _build_box_editor_state(setup_, "note", {}, {});
    ASSERT_TRUE(state);
    BoxEditorTexts texts = texts_;
    const QString long_label = QStringLiteral("Visibilidad para este tipo de caja, en letra grande:");
    texts.translate = [&](std::string_view key) {
        // Only this one text is replaced; other keys come back unchanged as in the fixture.
        if (key == "language_fieldsettings_visibility_for_type") return long_label;
        return QString::fromUtf8(key.data(), qsizetype(key.size()));
    };
    for (const int points : {10, 12}) {
        BoxTextEditor editor(nullptr, *state, texts, QPoint(10, 10));
        QFont font = editor.font();
        font.setPointSize(points);
        editor.setFont(font);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        // The label is found by its text, which has to be unique in the dialog for this to work.
        const QLabel* label = nullptr;
        for (const QLabel* l : editor.findChildren<QLabel*>())
            if (l->text() == long_label) label = l;
        ASSERT_NE(label, nullptr);
        // Takes the end of the drawn text, not the label's right edge, because text can run past a
        // label that is too narrow. If it starts at 10 and is 300 wide, the radio button may begin
        // at 316 at the earliest.
        const int text_right =
            label->mapTo(&editor, QPoint(0, 0)).x() + label->fontMetrics().horizontalAdvance(long_label);
        const int radio_left = editor.bulk_button("immer")->mapTo(&editor, QPoint(0, 0)).x();
        EXPECT_GE(radio_left - text_right, 6) << points << " pt";
    }
}

// A text and a rule are changed first, so that both ways out are tried with something to discard.
TEST_F(BoxTextEditorTest, EscapeAndCancelCloseWithoutAnswer) {
    for (const bool by_escape : {true, false}) {
        auto editor = open();
        QTest::keyClicks(editor->text_fields()[0], QStringLiteral("Fraesen"));
        QTest::mouseClick(editor->bulk_button("wenn_gefüllt"), Qt::LeftButton);
        if (by_escape)
            QTest::keyClick(editor->text_fields()[0], Qt::Key_Escape);
        else
            QTest::mouseClick(editor->cancel_button(), Qt::LeftButton);
        EXPECT_EQ(editor->result(), QDialog::Rejected) << (by_escape ? "Escape" : "Cancel");
        EXPECT_FALSE(editor->isVisible());
    }
}

TEST_F(BoxTextEditorTest, AnEmptiedFieldIsStoredAsTheEmptyText) {
    auto editor = open();
    AutoGrowingTextField* first = editor->text_fields()[0];
    // One key press empties the field only because the editor opens with the first text selected.
    QTest::keyClick(first, Qt::Key_Delete);  // the whole text is selected
    QTest::mouseClick(editor->ok_button(), Qt::LeftButton);
    ASSERT_EQ(editor->result(), QDialog::Accepted);
    // The emptied field must still have an entry, holding the empty text and not the placeholder.
    EXPECT_EQ(*editor->state().field_values.find("prozessname_produktion"), QString());
}

}  // namespace
}  // namespace zv
