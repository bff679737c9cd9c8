/*
 * Drives the dialog with simulated clicks, keys and drags and checks both its widgets and the
 * model it leaves behind; the last tests call the row-sorting and duplicate-name functions
 * directly. The fixture shows a dialog built from the built-in fields plus one user stock field,
 * and keeps its own model_ as the state before any edit. Adding a field replaces the row widgets,
 * so tests look rows up again by field id afterwards. Focus and scrolling settle only when the
 * event queue has run, which is why processEvents stands between an action and its checks.
 */
#include "textfields/field_definitions.h"
#include "textfields/textfields_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace zv {
namespace {

using nlohmann::ordered_json;

// The built-in table and one field the user keeps in stock for production.
FieldSetup setup_with_user_stock() {
    // The outer object is keyed by box type and holds a list of field records, here a single one
    // for production.
    const ordered_json user = {{"production", {{{"field_id", "lagerort"}, {"field_name", "Lagerort"}}}}};
    return _create_initial_field_setup(_normalize_box_field_definitions_by_box_type(user, SOURCE_USER));
}

FieldIdList ids_of(const TextfieldDialogRows& rows) {
    FieldIdList ids;
    for (const TextfieldDialogRow& row : rows) ids.push_back(row.field_id);
    return ids;
}

class TextfieldsDialogTest : public ::testing::Test {
protected:
    // The translation hands back the key itself and the label function the stored name, so tests
    // can compare shown texts with keys and field names directly. The dialog gets copies of model_
    // and look_: changing look_ later has no effect on a dialog that already exists.
    TextfieldsDialogTest() {
        look_.translate = [](std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); };
        look_.field_label = [](std::string_view, std::string_view, const QString& name) { return name; };
        look_.type_colors = {{"production", "#d8f5d0"}};
        FieldSetup setup = setup_with_user_stock();
        model_ = _build_textfield_dialog_model(setup);
        dialog_ = std::make_unique<TextfieldsDialog>(nullptr, model_, look_, QPoint(900, 100));
        dialog_->show();
        // Focus and widget positions mean something only in a window that is really on screen, so
        // no test starts before that.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        QApplication::processEvents();
    }

    // Refers to the dialog's own list, which a rebuild clears. Neither this reference nor one from
    // row() may be kept across a click on a "+" button.
    const std::vector<TextfieldsDialog::RowWidgets>& production() const { return dialog_->row_widgets("production"); }

    // An unknown id throws, so the test ends there with a message and no caller has to check for
    // null.
    const TextfieldsDialog::RowWidgets& row(std::string_view field_id) const {
        for (const auto& w : production())
            if (w.field_id == field_id) return w;
        throw std::runtime_error("no such row");
    }

    // The click itself adds the row and rebuilds the grid; the focus comes from a zero timer,
    // which needs the event loop to turn once.
    void add_production_field() {
        QTest::mouseClick(dialog_->add_button("production"), Qt::LeftButton);
        QApplication::processEvents();  // the old widgets go, the focus arrives
    }

    // Centre of a row's field cell in the coordinates of a handle.
    QPoint field_middle_in(const QWidget* handle, const TextfieldsDialog::RowWidgets& w) const {
        // QTest takes positions relative to the widget it sends the event to, and in a drag that
        // is the handle. The result fits the layout of this moment only, because the handle moves
        // along with its row.
        return handle->mapFromGlobal(w.entry->mapToGlobal(w.entry->rect().center()));
    }

    TextfieldsDialogLook look_;
    // The state before any edit. The dialog works on its copy, so this one still gives the old
    // order after OK.
    TextfieldDialogModel model_;
    std::unique_ptr<TextfieldsDialog> dialog_;
};

// Covers the three kinds of row: the fixed first one, a built-in one that can be dragged, and a
// stock row, which has check boxes but no place in the dragging order.
TEST_F(TextfieldsDialogTest, TheFirstRowIsThePrimaryFieldAndCannotMove) {
    const auto& first = production().front();
    EXPECT_EQ(first.field_id, "prozessname_produktion");
    EXPECT_EQ(first.handle, nullptr);
    // The first row shows dashes in place of radio buttons, so its four rule pointers stay null.
    for (QRadioButton* rule : first.rules) EXPECT_EQ(rule, nullptr);
    EXPECT_TRUE(first.entry->isReadOnly());
    EXPECT_NE(production()[1].handle, nullptr);
    // The user's stock field stands last, with check boxes and no handle.
    const auto& stock = production().back();
    EXPECT_EQ(stock.field_id, "lagerort");
    EXPECT_EQ(stock.handle, nullptr);
    ASSERT_NE(stock.user, nullptr);
    EXPECT_TRUE(stock.user->isChecked());
    EXPECT_FALSE(stock.state->isChecked());
    EXPECT_TRUE(dialog_->row_widgets("node").empty()) << "types without fields get no section";
    EXPECT_EQ(dialog_->height(), 620);
}

TEST_F(TextfieldsDialogTest, TwoAddedFieldsGetFreeIdsAndOnlyTheSecondIsMarked) {
    add_production_field();
    add_production_field();
    const FieldIdList ids = ids_of(*dialog_->model().find("production"));
    // The type starts with 18 rows in the diagram, at 0 to 17, and the stock row at 18. Two
    // additions make 21: the new ones take 18 and 19, and the stock row moves to 20.
    ASSERT_EQ(ids.size(), 21u);
    EXPECT_EQ(ids[18], "neues_textfeld");
    EXPECT_EQ(ids[19], "neues_textfeld_2");
    EXPECT_EQ(ids[20], "lagerort") << "both stand in front of the user's stock";

    // The red border goes with is_new_field, which the first added row has lost by the time the
    // second click rebuilds the grid.
    EXPECT_FALSE(row("neues_textfeld").entry->styleSheet().contains("#FF0000"));
    EXPECT_TRUE(row("neues_textfeld_2").entry->styleSheet().contains("#FF0000"));
    EXPECT_TRUE(row("neues_textfeld_2").entry->hasFocus());
    // The translated default name is the key itself here. It is selected as a whole, so that the
    // first key typed replaces it.
    EXPECT_EQ(row("neues_textfeld_2").entry->selectedText(), QStringLiteral("language_fieldsettings_new_field_default_name"));
}

// The whole widget lies inside the visible part of the list.
bool shown_in_list(const QScrollArea* area, const QWidget* widget) {
    // mapTo needs an ancestor of the widget; the viewport is one, as it holds the scrolled
    // content. The result already includes the scroll position.
    const QRect in_viewport(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
    return area->viewport()->rect().contains(in_viewport);
}

TEST_F(TextfieldsDialogTest, TheAddedFieldIsInViewAndFocusedWhereverItsTypeStands) {
    std::vector<std::string> types;
    for (const auto& [type, rows] : model_)
        if (!rows.empty()) types.push_back(type);
    // With three types the indices 0, 3 / 2 = 1 and 2 below name three different sections; with
    // fewer, two of them would be the same.
    ASSERT_GE(types.size(), 3u);
    QScrollArea* area = dialog_->scroll_area();
    // A type at the top, one in the middle and the last; each twice, once with
    // its "+" at the lower edge of the list, as when the user just scrolled to it.
    for (const std::string& type : {types.front(), types[types.size() / 2], types.back()}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            QPushButton* plus = dialog_->add_button(type);
            // The last argument is the vertical margin: 0 scrolls just far enough to show the
            // button, 200 also asks for 200 pixels of surroundings.
            area->ensureWidgetVisible(plus, 0, attempt == 0 ? 0 : 200);
            QApplication::processEvents();
            ASSERT_TRUE(shown_in_list(area, plus)) << type;
            QTest::mouseClick(plus, Qt::LeftButton);
            QApplication::processEvents();

            const auto& rows = dialog_->row_widgets(type);
            // The widgets do not carry the new-field flag, so the row is found through the model
            // by its id. On the second attempt the flag has passed to the newer row, which makes
            // the match unique.
            const auto added = std::find_if(rows.begin(), rows.end(), [&](const auto& w) {
                const TextfieldDialogRows& model_rows = *dialog_->model().find(type);
                const auto it = std::find_if(model_rows.begin(), model_rows.end(),
                                             [&](const auto& r) { return r.field_id == w.field_id; });
                return it != model_rows.end() && it->is_new_field;
            });
            ASSERT_NE(added, rows.end()) << type;
            EXPECT_TRUE(added->entry->hasFocus()) << type << " attempt " << attempt;
            EXPECT_TRUE(shown_in_list(area, added->entry))
                << type << " attempt " << attempt << ": scrolled to " << area->verticalScrollBar()->value() << " of "
                << area->verticalScrollBar()->maximum();
        }
    }
}

TEST_F(TextfieldsDialogTest, AnAddedFieldWithAnEmptyNameIsRefusedAndTheDialogStaysOpen) {
    add_production_field();
    QLineEdit* entry = row("neues_textfeld").entry;
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Delete);
    // Three blanks are trimmed to nothing, so they count as an empty name just as a cleared entry
    // does.
    QTest::keyClicks(entry, QStringLiteral("   "));
    QTest::mouseClick(dialog_->ok_button(), Qt::LeftButton);

    EXPECT_TRUE(dialog_->isVisible());
    // A new QDialog already has the result 0, which is Rejected. Only a comparison with Accepted
    // tells something here.
    EXPECT_NE(dialog_->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog_->message_label()->isVisible());
    EXPECT_EQ(dialog_->message_label()->text(), QStringLiteral("language_fieldsettings_error_empty_name"));
    EXPECT_EQ(row("neues_textfeld").entry->text(), QStringLiteral("   ")) << "what was typed stays";

    // A refusal does not rebuild the grid, so the entry pointer is still good. The letters follow
    // the three blanks, and the model gets the trimmed "Ruestzeit".
    QTest::keyClicks(entry, QStringLiteral("Ruestzeit"));
    QTest::mouseClick(dialog_->ok_button(), Qt::LeftButton);
    ASSERT_EQ(dialog_->result(), QDialog::Accepted);
    const TextfieldDialogRows& rows = *dialog_->model().find("production");
    const auto added = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.field_id == "neues_textfeld"; });
    ASSERT_NE(added, rows.end());
    EXPECT_EQ(added->field_name, "Ruestzeit");
    EXPECT_TRUE(added->source_user);
    EXPECT_TRUE(added->source_state);
}

TEST_F(TextfieldsDialogTest, TwoFieldsOfATypeUnderOneNameAreRefusedWithALineNamingThem) {
    // The texts need placeholders and a readable type name here, so the dialogs in the loop are
    // built anew with this look.
    look_.translate = [](std::string_view key) {
        if (key == "language_fieldsettings_error_duplicate_name") return QStringLiteral("{type} twice: {name}");
        if (key == "language_button_production") return QStringLiteral("Production");
        return QString::fromUtf8(key.data(), qsizetype(key.size()));
    };
    // A built-in name, and the name of the user's stock field typed with blanks around.
    for (const QString& name : {QStringLiteral("max. Zykluszeit"), QStringLiteral(" Lagerort  ")}) {
        // Each round starts from the untouched model_, so the field of the round before is gone
        // and the new one gets the id "neues_textfeld" again.
        dialog_ = std::make_unique<TextfieldsDialog>(nullptr, model_, look_, QPoint(900, 100));
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        add_production_field();
        QLineEdit* entry = row("neues_textfeld").entry;
        entry->selectAll();
        QTest::keyClicks(entry, name);
        QTest::mouseClick(dialog_->ok_button(), Qt::LeftButton);
        EXPECT_TRUE(dialog_->isVisible()) << name.toStdString();
        EXPECT_NE(dialog_->result(), QDialog::Accepted);
        // The message names the field without its outer blanks: " Lagerort  " is reported as
        // "Lagerort".
        EXPECT_EQ(dialog_->message_label()->text(), "Production twice: " + name.trimmed());
        // The built-in entry is read-only, which leaves the new one as the only choice. With
        // "Lagerort" both entries can be edited, and the field added in this dialog is preferred.
        EXPECT_TRUE(entry->hasFocus()) << "the entry to rename: " << name.toStdString();

        entry->selectAll();
        QTest::keyClicks(entry, QStringLiteral("Ruestzeit"));
        QTest::mouseClick(dialog_->ok_button(), Qt::LeftButton);
        EXPECT_EQ(dialog_->result(), QDialog::Accepted) << name.toStdString();
    }
}

TEST_F(TextfieldsDialogTest, AClearedNameOfAnOlderFieldKeepsItsPreviousName) {
    add_production_field();
    QLineEdit* entry = row("neues_textfeld").entry;
    entry->selectAll();
    QTest::keyClicks(entry, QStringLiteral("Ruestzeit"));
    QTest::mouseClick(dialog_->add_button("heading"), Qt::LeftButton);  // rebuilds: the name is read back
    QApplication::processEvents();
    // The click on another type's button replaced this row's widgets too. The text survives
    // because add_field copies the entries into the model before it rebuilds, and the row has to
    // be looked up again.
    EXPECT_EQ(row("neues_textfeld").entry->text(), QStringLiteral("Ruestzeit"));
}

TEST_F(TextfieldsDialogTest, AFieldMovedByDragKeepsItsPlaceAfterOk) {
    const FieldIdList before = ids_of(*model_.find("production"));
    // Position 17 is the last row that can be dragged; the stock row follows it.
    ASSERT_EQ(before[17], "kategoriebezeichnung");
    QLabel* handle = row("kategoriebezeichnung").handle;
    ASSERT_NE(handle, nullptr);
    dialog_->scroll_area()->ensureWidgetVisible(handle, 0, 200);
    QApplication::processEvents();

    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    EXPECT_TRUE(dialog_->drag_running());
    // Just above the middle of the field three rows higher, below that of the fourth.
    QPoint target = field_middle_in(handle, row(before[14]));
    target.ry() -= 3;
    // One single move passes the middles of rows 16, 15 and 14, so the row has to travel three
    // places at once and stop below 13.
    QTest::mouseMove(handle, target);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, target);
    EXPECT_FALSE(dialog_->drag_running());

    QTest::mouseClick(dialog_->ok_button(), Qt::LeftButton);
    ASSERT_EQ(dialog_->result(), QDialog::Accepted);
    FieldIdList expected = before;
    // Taking the row out at 17 and putting it in at 14 shifts the former rows 14 to 16 down by
    // one, as three swaps with a neighbour do.
    expected.erase(expected.begin() + 17);
    expected.insert(expected.begin() + 14, "kategoriebezeichnung");
    EXPECT_EQ(ids_of(*dialog_->model().find("production")), expected);
}

TEST_F(TextfieldsDialogTest, EscapeDuringADragPutsEveryRowBack) {
    const FieldIdList before = ids_of(*model_.find("production"));
    QLabel* handle = row(before[5]).handle;
    dialog_->scroll_area()->ensureWidgetVisible(handle, 0, 200);
    QApplication::processEvents();
    // The row's height in the list is compared as well as the order, because Escape has to put the
    // widgets back in their old grid rows.
    const int y_before = row(before[5]).entry->y();

    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    QTest::mouseMove(handle, field_middle_in(handle, row(before[2])) - QPoint(0, 3));
    EXPECT_LT(row(before[5]).entry->y(), y_before) << "the row moved while dragged";
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog_->drag_running());
    EXPECT_TRUE(dialog_->isVisible()) << "Escape ends the drag, not the dialog";
    QApplication::processEvents();
    EXPECT_EQ(row(before[5]).entry->y(), y_before);
    // The button is still down after Escape. Its release finds no drag running and must not bring
    // the dragged order back.
    QTest::mouseRelease(handle, Qt::LeftButton);

    QTest::mouseClick(dialog_->ok_button(), Qt::LeftButton);
    EXPECT_EQ(ids_of(*dialog_->model().find("production")), before);
}

TEST_F(TextfieldsDialogTest, NoRowMovesAboveTheFirst) {
    const FieldIdList before = ids_of(*model_.find("production"));
    QLabel* handle = row(before[2]).handle;
    dialog_->scroll_area()->ensureWidgetVisible(handle, 0, 200);
    QApplication::processEvents();
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    // The point lies above the middle of the first row too, so only the lower bound of the movable
    // block stops the row, at position 1.
    QTest::mouseMove(handle, field_middle_in(handle, row(before[0])) - QPoint(0, 40));
    // The release needs no position: the order is the one the last move left.
    QTest::mouseRelease(handle, Qt::LeftButton);
    QTest::mouseClick(dialog_->ok_button(), Qt::LeftButton);
    const FieldIdList after = ids_of(*dialog_->model().find("production"));
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[2]);
}

TEST_F(TextfieldsDialogTest, TheOverallRuleFollowsTheRowsAndSetsThemAll) {
    EXPECT_TRUE(dialog_->overall_button("immer")->isChecked());
    // The rules array follows the columns, so index 1 is the second rule and index 2, used below,
    // is "editieren".
    QTest::mouseClick(row("sonstiges").rules[1], Qt::LeftButton);
    EXPECT_TRUE(dialog_->overall_button("individual")->isChecked()) << "one differing row";

    QTest::mouseClick(dialog_->overall_button("editieren"), Qt::LeftButton);
    EXPECT_TRUE(row("sonstiges").rules[2]->isChecked());
    QTest::mouseClick(dialog_->ok_button(), Qt::LeftButton);
    ASSERT_EQ(dialog_->result(), QDialog::Accepted);
    // The first row of each type keeps "immer" whatever the overall rule is.
    for (const auto& [type, rows] : dialog_->model())
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].visibility, i == 0 ? "immer" : "editieren") << type << " " << rows[i].field_id;
}

TEST_F(TextfieldsDialogTest, AFieldLeavingTheDiagramMovesAmongTheUserStockByName) {
    add_production_field();
    QLineEdit* entry = row("neues_textfeld").entry;
    entry->selectAll();
    QTest::keyClicks(entry, QStringLiteral("Abfall"));
    // Only the diagram box is cleared. The user box stays ticked, so the field becomes stock and
    // is not dropped.
    QTest::mouseClick(row("neues_textfeld").state, Qt::LeftButton);
    add_production_field();  // the next rebuild sorts the rows

    const FieldIdList ids = ids_of(*dialog_->model().find("production"));
    ASSERT_EQ(ids.size(), 21u);
    // The newer field is still in the diagram and takes the place in front of the stock rows. The
    // older one now sorts among them by its typed name, not by its id.
    EXPECT_EQ(ids[18], "neues_textfeld_2");
    EXPECT_EQ(ids[19], "neues_textfeld") << "Abfall before Lagerort";
    EXPECT_EQ(ids[20], "lagerort");
    EXPECT_EQ(row("neues_textfeld").handle, nullptr);
}

TEST_F(TextfieldsDialogTest, CancelAnswersNothingAndReturnOrEscapeDoNotClose) {
    // QDialog by itself would press a default button on Return and close on Escape; keyPressEvent
    // swallows both.
    QTest::keyClick(dialog_.get(), Qt::Key_Return);
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog_->isVisible());
    QTest::mouseClick(dialog_->cancel_button(), Qt::LeftButton);
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog_->isVisible());
}

// ---- The model operations behind the dialog ------------------------------------

TextfieldDialogRow make_row(const std::string& id, const std::string& name, bool builtin, bool user, bool state) {
    TextfieldDialogRow row;
    row.field_id = id;
    row.field_name = name;
    row.visibility = "editieren";
    row.is_builtin = row.source_standard = builtin;
    row.source_user = user;
    row.source_state = state;
    return row;
}

TEST(TextfieldDialogRows, DisplayOrderIsFirstThenActiveThenUserStockByName) {
    TextfieldDialogRows rows = {
        make_row("zeta", "Zeta", false, true, false),   make_row("b", "B", true, false, false),
        make_row("alpha", "alpha", false, true, false), make_row("doc", "Doc", false, false, true),
    };
    _sort_dialog_rows_for_display(rows);
    // In plain byte order "Zeta" would stand before "alpha", so this order needs a comparison of
    // names that ignores case.
    EXPECT_EQ(ids_of(rows), (FieldIdList{"b", "doc", "alpha", "zeta"})) << "without a first row the first active one";
    EXPECT_TRUE(rows[0].is_first);
    EXPECT_EQ(rows[0].visibility, "immer");
    EXPECT_FALSE(rows[1].is_first);

    // Both bounds are inclusive. Row 0 is fixed and rows 2 and 3 are stock, which leaves a block
    // of one row, from 1 to 1.
    EXPECT_EQ(_movable_dialog_block(rows, 1), (std::pair<std::size_t, std::size_t>{1, 1}));
    EXPECT_FALSE(_movable_dialog_block(rows, 0));
    EXPECT_FALSE(_movable_dialog_block(rows, 2));
}

TEST(TextfieldDialogRows, ADuplicateNameIsFoundAmongTheKeptRowsOfOneType) {
    const auto model_of = [](std::vector<std::pair<std::string, TextfieldDialogRows>> types) {
        TextfieldDialogModel model;
        for (auto& [type, rows] : types) model.insert_or_assign(type, std::move(rows));
        return model;
    };
    struct Case {
        const char* what;
        TextfieldDialogModel model;
        // The positions of the two rows within their type, the earlier one first; empty when the
        // model has no duplicate.
        std::optional<std::pair<std::size_t, std::size_t>> pair;
    };
    const TextfieldDialogRow takt = make_row("a", "Takt", true, false, false);
    using Pair = std::pair<std::size_t, std::size_t>;
    const Case cases[] = {
        {"a user field under a built-in name",
         model_of({{"production",
                    {takt, make_row("b", "Rüsten", true, false, false), make_row("c", "Takt", false, false, true)}}}),
         Pair{0, 2}},
        {"two user fields apart only by blanks",
         model_of({{"production",
                    {takt, make_row("b", "Lager", false, true, false), make_row("c", " Lager ", false, false, true)}}}),
         Pair{1, 2}},
        {"a field kept by no source is dropped on OK",
         model_of({{"production", {takt, make_row("b", "Takt", false, false, false)}}}), std::nullopt},
        {"one name in two types",
         model_of({{"production", {takt}}, {"logistics", {make_row("b", "Takt", false, true, true)}}}),
         std::nullopt},
        {"names apart by case are two names",
         model_of({{"production", {takt, make_row("b", "takt", false, true, false)}}}), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<DuplicateFieldName> found = _find_duplicate_field_name(c.model);
        // Asserted, not just expected, because the lines below read both optionals.
        ASSERT_EQ(found.has_value(), c.pair.has_value()) << c.what;
        if (!found) continue;
        EXPECT_EQ(found->box_type, "production") << c.what;
        EXPECT_EQ(std::pair(found->first, found->second), *c.pair) << c.what;
        // Both spellings, "Lager" and " Lager ", are reported as "Lager": the blanks are gone from
        // the name in the result.
        EXPECT_EQ(found->field_name, found->first == 0 ? "Takt" : "Lager") << c.what;
    }

    // On a Spanish interface the built-in "Sonstiges" shows as "Otros": a field
    // named either way would look like it or share its values.
    const FieldLabelFunction spanish = [](std::string_view, std::string_view id, const QString& name) {
        return id == "sonstiges" ? QStringLiteral("Otros") : name;
    };
    // One name equals the label shown, the other the stored name, and both have to be found. The
    // blank put in front must not hide the match.
    for (const char* name : {"Otros", "Sonstiges"}) {
        const TextfieldDialogModel model = model_of(
            {{"production", {takt, make_row("sonstiges", "Sonstiges", true, false, false),
                             make_row("neu", std::string(" ") + name, false, true, true)}}});
        const std::optional<DuplicateFieldName> found = _find_duplicate_field_name(model, spanish);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(std::pair(found->first, found->second), (Pair{1, 2})) << name;
        EXPECT_EQ(found->field_name, name);
    }
    const TextfieldDialogModel apart =
        model_of({{"production", {takt, make_row("sonstiges", "Sonstiges", true, false, false),
                                  make_row("neu", "Otros Datos", false, true, true)}}});
    // "Otros Datos" only begins with the label; names are compared as a whole.
    EXPECT_FALSE(_find_duplicate_field_name(apart, spanish));
}

}  // namespace
}  // namespace zv
