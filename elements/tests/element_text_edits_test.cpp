/*
 * Tests how edited texts and rules reach the records and the canvas. Box edits go from
 * box_editor_state_of through a confirmed state, made either by helper calls or by the real
 * dialog, to _apply_box_editor_result. Labels of other elements go from label_edit_of to
 * _apply_label_edit, and changed field definitions go through the text fields dialog model. After
 * applying, the tests look at the stored values, the displayed texts and the elements that depend
 * on them, such as docked connectors and meander sums.
 */
#include "elements/element_text_edits.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/swimlanes.h"
#include "elements/tests/element_fixture.h"
#include "textfields/auto_growing_text_field.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <ostream>

// googletest finds this by argument-dependent lookup, so it has to stand in the namespace of
// QString, the global one, and not in the test namespace below. It makes failed comparisons print
// readable text.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace zv::testing {
namespace {

class ElementTextEditsTest : public ElementFixture {
protected:
    ElementTextEditsTest() {
        // Gives the formula error a text of its own, so a test can tell the translated message
        // from the bare key.
        translations["language_formula_error"] = "Formelfehler";
        editor_texts.translate = [this](std::string_view key) { return texts.translate(key); };
        editor_texts.field_label = [](std::string_view, std::string_view, const QString& name) { return name; };
    }

    std::string new_box(const char* type, double x, double y) { return _create_box(ctx, type, x, y).element_tag; }
    // Looks the record up anew at each call. The tag must be well formed and its box registered,
    // as neither result is checked.
    BoxRecord& box(const std::string& tag) { return *registries.boxes.find(_split_element_tag(tag)->id); }

    // The texts the box shows, label and value by field, top to bottom.
    std::vector<QString> shown_values(const std::string& tag) {
        std::vector<QString> values;
        // Label and value are separate canvas items, and only the value's text is collected.
        // Hidden fields have no entry here, so the length also tells how many fields are visible.
        for (const auto& [label, value] : box(tag).dict_box_field_item_ids) values.push_back(options(value).text);
        return values;
    }

    // Confirms the editor state of a box with these texts and an optional bulk rule.
    BoxEditorState confirmed(const std::string& tag, std::vector<QString> texts, std::string_view bulk = {}) {
        BoxEditorState state = *box_editor_state_of(ctx, tag);
        if (!bulk.empty()) _choose_box_editor_bulk_rule(state, bulk);
        texts.resize(state.shown_fields.size(), QStringLiteral("???"));
        _confirm_box_editor(state, texts);
        return state;
    }

    // The connector is created away from the boxes at y = 600, so its end can meet the port only
    // through the docking.
    int docked_connector_at(const std::string& tag, int port_index) {
        const int c = _create_connector(ctx, "push_material_connector", 0, 600, 100, 600);
        const ItemId port = box(tag).dict_box_ports[port_index];
        register_docked_end(ctx, port, {c, ConnectorEnd::end});
        _move_connector_end_to_port(ctx, c, ConnectorEnd::end, port);
        return c;
    }

    QPointF connector_tip(int connector_id) {
        const auto line = canvas.coords(registries.connectors.find(connector_id)->dict_connector_line_id);
        // The second point of the line is its end, the one docked_connector_at docks.
        return {line[2], line[3]};
    }

    BoxEditorTexts editor_texts;
};

// ---- Box texts -------------------------------------------------------------------

TEST_F(ElementTextEditsTest, AVisibilityChoiceGoesToEveryBoxOfTheTypeAndToNoOther) {
    const std::string edited = new_box("production", 0, 0);
    const std::string other = new_box("production", 300, 0);
    const std::string heading = new_box("heading", 0, 400);
    ASSERT_EQ(shown_values(other).size(), 4u);

    // The bulk rule is stored for the box type and not for the single box, so the second
    // production box must be laid out again as well.
    ASSERT_TRUE(_apply_box_editor_result(
        ctx, edited, confirmed(edited, {"Drehen", "Welle", "2", "laut"}, VISIBILITY_EDIT)));

    const VisibilityRules& rules = *diagram.fields.field_visibility_rules.find("production");
    // The bulk choice leaves the top field at "immer", so a box keeps at least one visible line.
    EXPECT_EQ(*rules.find("prozessname_produktion"), "immer");
    for (const char* id : {"ziel_was_wozu", "mitarbeiteranzahl", "sonstiges"}) EXPECT_EQ(*rules.find(id), "editieren");
    EXPECT_EQ(shown_values(edited), std::vector<QString>{"Drehen"});
    // The other box was never edited, so its top field still shows the placeholder.
    EXPECT_EQ(shown_values(other), std::vector<QString>{"???"}) << "the other production box follows the rule";
    EXPECT_EQ(shown_values(heading).size(), 2u) << "heading boxes keep their rules";
    EXPECT_EQ(*diagram.fields.field_visibility_rules.find("heading")->find("unternehmen_bereich"), "immer");

    // Hidden fields keep their values in both maps.
    EXPECT_EQ(*box(edited).dict_box_field_values.find("mitarbeiteranzahl"), "2");
    EXPECT_EQ(*box(edited).dict_box_data.find("Mitarbeiteranzahl"), "2");
    EXPECT_EQ(*box(other).dict_box_field_values.find("mitarbeiteranzahl"), "???");
}

TEST_F(ElementTextEditsTest, IfFilledHidesEmptyLowerFieldsButNeverTheTopField) {
    const std::string tag = new_box("production", 0, 0);
    _apply_box_editor_result(ctx, tag, confirmed(tag, {"", "Welle", "", "???"}, VISIBILITY_IF_FILLED));
    EXPECT_EQ(shown_values(tag), (std::vector<QString>{"", "Welle"}));
}

TEST_F(ElementTextEditsTest, FormulasAreKeptAsTypedAndABadOneShowsTheErrorText) {
    const std::string tag = new_box("production", 0, 0);
    // The second text lacks its closing bracket and shows the translated error, the third shows
    // its result 6, and the fourth divides by zero and shows #DIV/0! instead of the general error
    // text.
    ASSERT_TRUE(_apply_box_editor_result(ctx, tag, confirmed(tag, {"Drehen", "=2*(3", "=2*3", "=1/0"})));
    EXPECT_EQ(*box(tag).dict_box_field_values.find("ziel_was_wozu"), "=2*(3");
    EXPECT_EQ(*box(tag).dict_box_data.find("Ziel (Was/Wozu)"), "=2*(3");
    EXPECT_EQ(*box(tag).dict_box_field_values.find("mitarbeiteranzahl"), "=2*3");
    EXPECT_EQ(shown_values(tag), (std::vector<QString>{"Drehen", "Formelfehler", "6", "#DIV/0!"}));
    // The editor opens with the formula as typed.
    const BoxEditorState reopened = *box_editor_state_of(ctx, tag);
    // The editor has to start from the stored formula. Starting from the displayed text would
    // replace the formula with its result, or with the error text, at the next confirmation.
    EXPECT_EQ(box_editor_initial_text(reopened, reopened.shown_fields[1]), "=2*(3");
}

TEST_F(ElementTextEditsTest, ConnectorsDockedAtABoxThatGrewEndAtItsNewBottomPort) {
    const std::string tag = new_box("production", 0, 0);
    const int flow = docked_connector_at(tag, 2);
    const double height_before = box(tag).dict_box_log_height;
    // Three fields with 300 characters each are enough to make the box taller, which the assertion
    // below confirms before the port is compared.
    const QString long_text = QString("lang ").repeated(60);
    _apply_box_editor_result(ctx, tag, confirmed(tag, {"Drehen", long_text, long_text, long_text}));
    ASSERT_GT(box(tag).dict_box_log_height, height_before);
    // Port 2 is the bottom one and moves down as the box grows. Applying the edit therefore has to
    // update the docked connectors after the box.
    EXPECT_EQ(connector_tip(flow), centre_of(box(tag).dict_box_ports[2]));
}

TEST_F(ElementTextEditsTest, EscapeAndCancelInTheEditorLeaveEveryBoxUnchanged) {
    const std::string tag = new_box("production", 0, 0);
    const std::string other = new_box("production", 300, 0);
    const TextMap values_before = box(tag).dict_box_field_values;
    const VisibilityRulesByBoxType rules_before = diagram.fields.field_visibility_rules;
    const std::vector<QString> shown_before = shown_values(tag);

    // Both ways of leaving are tried after typing and after choosing a bulk rule. The editor works
    // on its own state, so a rejected dialog leaves nothing to undo in the diagram.
    for (const bool by_escape : {true, false}) {
        BoxTextEditor editor(nullptr, *box_editor_state_of(ctx, tag), editor_texts, QPoint(100, 100));
        editor.show();
        // Key and mouse events are sent only once the window is on screen, since focus and
        // selection depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        QTest::keyClicks(editor.text_fields()[0], "Fraesen");
        QTest::mouseClick(editor.bulk_button(VISIBILITY_EDIT), Qt::LeftButton);
        if (by_escape)
            QTest::keyClick(editor.text_fields()[1], Qt::Key_Escape);
        else
            QTest::mouseClick(editor.cancel_button(), Qt::LeftButton);
        ASSERT_EQ(editor.result(), QDialog::Rejected);
    }
    EXPECT_EQ(box(tag).dict_box_field_values, values_before);
    EXPECT_EQ(diagram.fields.field_visibility_rules, rules_before);
    EXPECT_EQ(shown_values(tag), shown_before);
    EXPECT_EQ(shown_values(other).size(), 4u);
}

TEST_F(ElementTextEditsTest, OkInTheEditorWritesTheTypedText) {
    const std::string tag = new_box("note", 0, 0);
    BoxTextEditor editor(nullptr, *box_editor_state_of(ctx, tag), editor_texts, QPoint(100, 100));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::keyClicks(editor.text_fields()[0], "Frage an Einkauf");  // replaces the selected "???"
    // Return in a text field confirms the dialog and does not insert a line break.
    QTest::keyClick(editor.text_fields()[0], Qt::Key_Return);
    ASSERT_EQ(editor.result(), QDialog::Accepted);
    // Accepting the dialog only completes its state. The box changes with this separate call.
    ASSERT_TRUE(_apply_box_editor_result(ctx, tag, editor.state()));
    EXPECT_EQ(shown_values(tag), std::vector<QString>{"Frage an Einkauf"});
}

TEST_F(ElementTextEditsTest, NothingOpensForMissingBoxesAndTypesWithoutFields) {
    EXPECT_FALSE(box_editor_state_of(ctx, "box_7"));
    // The box itself exists here; it is the empty field list of its type that keeps the editor
    // from opening.
    EXPECT_FALSE(box_editor_state_of(ctx, new_box("node", 0, 0))) << "nodes have no fields";
    const std::string tag = new_box("note", 0, 0);
    // The state is taken while the box still exists and applied after it is gone, as when a box
    // disappears while its editor is open. The result must be false.
    const BoxEditorState state = confirmed(tag, {"x"});
    registries.boxes.erase(box(tag).dict_box_id);
    EXPECT_FALSE(_apply_box_editor_result(ctx, tag, state));
}

// ---- Labels ----------------------------------------------------------------------

TEST_F(ElementTextEditsTest, AMeanderFormulaRecomputesTheSumsThatListIt) {
    const int meander = _create_meander(ctx, "meander_up", 100, 300);
    const int other = _create_meander(ctx, "meander_up", 400, 300);
    // Set directly in the record, so nothing recomputes the sums. If the edit below wrongly
    // recomputed the bystander, its value would no longer be empty.
    registries.meanders.find(other)->dict_meander_text = "1";
    const int listing = _create_meander_sum(ctx, 0, 0);
    const int bystander = _create_meander_sum(ctx, 400, 0);
    registries.meander_sums.find(listing)->dict_meander_sum_auto_top_meander_ids = {meander};
    registries.meander_sums.find(bystander)->dict_meander_sum_auto_top_meander_ids = {other};

    const LabelEdit edit = *label_edit_of(ctx, make_element_tag(ElementKind::meander, meander));
    ASSERT_EQ(edit.rows.size(), 1u);
    EXPECT_EQ(edit.rows[0].label_key, "language_meander_field_label");
    // The braces hold the new texts in the order of the rows, followed by the flag that clears the
    // labels. The result lists the ids of the sums that changed.
    const std::vector<int> changed = _apply_label_edit(ctx, edit, {{"=2*3,5"}, false});

    EXPECT_EQ(changed, std::vector<int>{listing});
    const MeanderSumRecord& sum = *registries.meander_sums.find(listing);
    // The comma is read as a decimal sign: 2 * 3,5 = 7. The sum shows it with one decimal as
    // "7,0", while the meander shows "7".
    EXPECT_EQ(sum.dict_meander_sum_auto_top_value, "7,0");
    EXPECT_EQ(options(sum.dict_meander_sum_field_items[0].text_id).text, "7,0");
    EXPECT_EQ(registries.meander_sums.find(bystander)->dict_meander_sum_auto_top_value, "");
    EXPECT_EQ(options(registries.meanders.find(meander)->dict_meander_text_id).text, "7");
    EXPECT_EQ(label_edit_of(ctx, make_element_tag(ElementKind::meander, meander))->rows[0].text, "=2*3,5")
        << "the dialog shows the formula again";
}

TEST_F(ElementTextEditsTest, ASwimlaneNameIsTrimmedAndOnlySpacesKeepTheOldOne) {
    const int lane = _create_swimlane(ctx, 0, 200);
    const std::string tag = make_element_tag(ElementKind::swimlane, lane);
    // A copy of the image is kept for comparison, because the name is drawn as a picture. Changing
    // the text alone would leave the old name on the canvas.
    const QImage before = registries.swimlanes.find(lane)->dict_swimlane_tkimage;

    _apply_label_edit(ctx, *label_edit_of(ctx, tag), {{"  Montage  "}, false});
    const SwimlaneRecord& record = *registries.swimlanes.find(lane);
    EXPECT_EQ(record.dict_swimlane_text, "Montage");
    EXPECT_NE(record.dict_swimlane_tkimage, before) << "the name image is rendered anew";
    EXPECT_EQ(options(record.dict_swimlane_textimage_id).image, record.dict_swimlane_tkimage);

    // Trimming leaves nothing of this input, and an empty name is not accepted, so "Montage"
    // stays.
    _apply_label_edit(ctx, *label_edit_of(ctx, tag), {{"   "}, false});
    EXPECT_EQ(registries.swimlanes.find(lane)->dict_swimlane_text, "Montage");
}

TEST_F(ElementTextEditsTest, ConnectorLabelsByTypeAndTheClearingBox) {
    const int material = _create_connector(ctx, "push_material_connector", 0, 0, 200, 0);
    const int info = _create_connector(ctx, "pull_info_connector", 0, 200, 200, 200);
    const int plain = _create_connector(ctx, "box_connector", 0, 400, 200, 400);

    const LabelEdit info_edit = *label_edit_of(ctx, make_element_tag(ElementKind::connector, info));
    std::vector<std::string_view> keys;
    for (const LabelDialogRow& row : info_edit.rows) keys.push_back(row.label_key);
    // Information connectors offer two rows, condition first and frequency second. The texts
    // passed to _apply_label_edit follow this order and not that of the four material labels.
    EXPECT_EQ(keys, (std::vector<std::string_view>{"language_connector_dialog_label_bedingung",
                                                   "language_connector_dialog_label_haeufigkeit"}));
    _apply_label_edit(ctx, info_edit, {{" wenn leer", "1x/Woche"}, false});
    const ConnectorRecord& i = *registries.connectors.find(info);
    // The leading space stays: connector labels are not trimmed, unlike swimlane names.
    EXPECT_EQ(options(*i.dict_connector_text_top_id).text, " wenn leer");
    EXPECT_EQ(options(*i.dict_connector_text_frequency_id).text, "1x/Woche");
    EXPECT_EQ(i.dict_connector_text_top, " wenn leer");
    EXPECT_EQ(i.dict_connector_text_frequency, "1x/Woche");
    EXPECT_EQ(i.dict_connector_text_fifo, "") << "information connectors have no FIFO label";
    // The dialog opens again with the record's texts.
    EXPECT_EQ(label_edit_of(ctx, make_element_tag(ElementKind::connector, info))->rows[1].text, "1x/Woche");

    const LabelEdit material_edit = *label_edit_of(ctx, make_element_tag(ElementKind::connector, material));
    ASSERT_EQ(material_edit.rows.size(), 4u);
    _apply_label_edit(ctx, material_edit, {{"a", "b", "c", "d"}, false});
    // The same four texts are passed again, this time with the flag set. The flag wins over the
    // texts, and both the canvas items and the record must end up empty.
    _apply_label_edit(ctx, material_edit, {{"a", "b", "c", "d"}, true});
    const ConnectorRecord& m = *registries.connectors.find(material);
    for (const auto& item : {m.dict_connector_text_top_id, m.dict_connector_text_fifo_id,
                             m.dict_connector_text_quantity_id, m.dict_connector_text_frequency_id})
        EXPECT_EQ(options(*item).text, "");
    for (const QString* text : {&m.dict_connector_text_top, &m.dict_connector_text_fifo,
                                &m.dict_connector_text_quantity, &m.dict_connector_text_frequency})
        EXPECT_EQ(*text, "");

    EXPECT_FALSE(label_edit_of(ctx, make_element_tag(ElementKind::connector, plain))) << "box connectors have none";
}

TEST_F(ElementTextEditsTest, RhombAndFrameLabelsShowTheTextAsTyped) {
    const int rhomb = _create_rhomb(ctx, "rhomb_material", 200, 200);
    const int frame = _create_frame(ctx, 400, 400);
    const LabelEdit rhomb_edit = *label_edit_of(ctx, make_element_tag(ElementKind::rhomb, rhomb));
    EXPECT_EQ(rhomb_edit.rows[0].label_key, "language_rhomb_field_label");
    // An empty text replaces the label here, whereas a swimlane would keep its old name.
    _apply_label_edit(ctx, rhomb_edit, {{""}, false});
    EXPECT_EQ(options(registries.rhombs.find(rhomb)->dict_rhomb_label_text_id).text, "") << "empty is allowed";
    EXPECT_EQ(registries.rhombs.find(rhomb)->dict_rhomb_label_text, "");

    _apply_label_edit(ctx, *label_edit_of(ctx, make_element_tag(ElementKind::frame, frame)), {{" Zelle 3"}, false});
    EXPECT_EQ(options(registries.frames.find(frame)->dict_frame_text_id).text, " Zelle 3");
    EXPECT_EQ(registries.frames.find(frame)->dict_frame_text, " Zelle 3");
    EXPECT_EQ(label_edit_of(ctx, make_element_tag(ElementKind::frame, frame))->rows[0].text, " Zelle 3");

    // No frame has the id 99 and no meander sum is created in this test, so neither tag yields an
    // edit.
    EXPECT_FALSE(label_edit_of(ctx, "frame_99"));
    EXPECT_FALSE(label_edit_of(ctx, "meander_sum_1"));
}

// ---- Text fields dialog ----------------------------------------------------------

TEST_F(ElementTextEditsTest, AFieldAddedInTheTextFieldsDialogReachesEveryBoxOfItsType) {
    // Replaces the fixture's small field set before any box is created, so that the boxes and the
    // dialog model start from the same definitions.
    diagram.fields = _create_initial_field_setup({});
    const std::string first = new_box("production", 0, 0);
    const std::string second = new_box("production", 300, 0);
    const std::string heading = new_box("heading", 0, 600);
    const int flow = docked_connector_at(first, 2);
    const std::size_t fields_before = shown_values(first).size();

    TextfieldDialogModel model = _build_textfield_dialog_model(diagram.fields);
    // The returned index is the position of the new field in the list of its type. The id
    // "neues_textfeld" is not derived from the given name "Rüstzeit".
    const std::size_t at = _add_dialog_field(model, "production", "Rüstzeit");
    ASSERT_EQ(model.find("production")->at(at).field_id, "neues_textfeld");
    // Stays empty unless the callback runs, so it shows both that saving happened and what was
    // saved.
    std::optional<FieldDefinitionsByBoxType> saved;
    _apply_textfield_dialog_result(ctx, model, [&](const FieldDefinitionsByBoxType& d) { saved = d; });

    ASSERT_TRUE(saved) << "the user source is saved";
    // Only the added field is handed over for saving; the fields from the initial setup are not
    // part of it.
    ASSERT_EQ(saved->find("production")->size(), 1u);
    EXPECT_EQ(saved->find("production")->front().field_id, "neues_textfeld");
    // Both boxes existed before the field did, so applying has to add the placeholder to their two
    // value maps and lay them out again.
    for (const std::string& tag : {first, second}) {
        EXPECT_EQ(*box(tag).dict_box_field_values.find("neues_textfeld"), "???");
        EXPECT_EQ(*box(tag).dict_box_data.find("Rüstzeit"), "???");
        EXPECT_EQ(shown_values(tag).size(), fields_before + 1) << tag;
    }
    EXPECT_EQ(shown_values(heading).size(), 2u);
    // The additional line changes the box layout, so the connector docked at the bottom port must
    // be brought along here too.
    EXPECT_EQ(connector_tip(flow), centre_of(box(first).dict_box_ports[2]));
}

}  // namespace
}  // namespace zv::testing
