#pragma once
// The box text editor: a modal dialog with one auto-growing text field per
// editable field of a box, and a visibility choice for the fields below the
// top one that applies to every box of the type. It works on plain values;
// writing them into the box and re-laying the boxes is the caller's part.

#include "textfields/field_dialog_model.h"
#include "textfields/formulas.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zv {

class AutoGrowingTextField;

// The bulk choice when the lower fields do not share one rule; it cannot be chosen.
inline constexpr std::string_view BULK_CHOICE_INDIVIDUAL = "individual";

// The working state of one open editor. Nothing of it reaches the box before OK.
struct BoxEditorState {
    std::string box_type;
    VisibilityRules rules;       // copy of the type's rules
    FieldValueMap field_values;  // copy of dict_box_field_values
    FieldValueMap data;          // copy of dict_box_data
    FieldDefinitionList shown_fields;  // rule "immer", "wenn_gefüllt" or "editieren", in order
    FieldIdList lower_field_ids;       // the shown fields after the first
    std::string bulk_choice;           // one of the three rules or "individual"
    bool bulk_choice_changed = false;  // the user chose a bulk rule
};

// The state for a box of the type with these value maps; nothing when the
// type has no fields or none is left once "einrichten" fields are taken out.
// Empty field values are built from the legacy data first.
std::optional<BoxEditorState> _build_box_editor_state(const FieldSetup& setup, std::string_view box_type,
                                                      const FieldValueMap& field_values, const FieldValueMap& data);

// The text a field opens with: the value by field id, else the legacy value
// by field name, else empty. A formula shows as typed.
QString box_editor_initial_text(const BoxEditorState& state, const FieldDefinition& field);

// Choosing a radio button: one of the three rules goes to every lower field
// and marks the choice as the user's; "individual" changes nothing.
void _choose_box_editor_bulk_rule(BoxEditorState& state, std::string_view rule);

// Confirming with the texts of the shown fields, in their order: each is
// stored under its id and, in the legacy map, under its name (an emptied
// field as the empty text), and a bulk rule the user chose is given once more.
void _confirm_box_editor(BoxEditorState& state, const std::vector<QString>& texts);

struct BoxEditorTexts {
    TranslateFunction translate;
    FieldLabelFunction field_label;
};

class BoxTextEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int LABEL_COLUMN_MIN_WIDTH = 220;
    static constexpr int FIELD_COLUMN_MIN_WIDTH = 250;
    static constexpr int BUTTON_WIDTH_CHARS = 14;

    BoxTextEditor(QWidget* parent, BoxEditorState state, const BoxEditorTexts& texts, QPoint screen_position);

    // The working state; after OK it holds the confirmed values.
    const BoxEditorState& state() const { return state_; }

    const std::vector<AutoGrowingTextField*>& text_fields() const { return fields_; }
    // The radio button of a rule or of "individual"; nullptr for anything else.
    QRadioButton* bulk_button(std::string_view choice) const;
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    // The red line shown when a text over MAX_TEXT_BYTES was refused.
    QLabel* too_long_line() const { return too_long_line_; }

private:
    // OK or Return: refused, the editor staying open, while a text is over the limit.
    void confirm();

    BoxEditorState state_;
    std::vector<AutoGrowingTextField*> fields_;
    std::vector<std::pair<std::string, QRadioButton*>> bulk_buttons_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* too_long_line_ = nullptr;
};

// Runs the editor modally; the confirmed state after OK, nothing after Cancel,
// Escape or closing the window.
std::optional<BoxEditorState> run_box_text_editor(QWidget* parent, BoxEditorState state, const BoxEditorTexts& texts,
                                                  QPoint screen_position);

}  // namespace zv
