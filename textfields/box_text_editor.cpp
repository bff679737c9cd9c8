/*
 * Lets a user edit the texts of one box and pick a shared visibility rule for its lower fields,
 * working on copies throughout. _build_box_editor_state gathers the values and rules into a
 * BoxEditorState, and run_box_text_editor moves that state into a modal dialog. Radio buttons
 * change the state as soon as they are clicked, while typed texts stay in the widgets until
 * confirm checks and stores them. The caller sees the result only after OK; any other ending drops
 * the state together with the dialog.
 */
#include "textfields/box_text_editor.h"

#include "textfields/auto_growing_text_field.h"
#include "textfields/field_definitions.h"
#include "textfields/return_confirms.h"
#include "textfields/screen_fit.h"
#include "textfields/text_limit.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zv {

namespace {

constexpr int VISIBILITY_LABEL_RIGHT_SPACE = 12;

// Serves two purposes: the rules a radio button can hand out, and the filter for which fields the
// editor shows. A field with a rule outside this list gets no text field.
constexpr std::array<std::string_view, 3> BULK_RULES = {VISIBILITY_ALWAYS, VISIBILITY_IF_FILLED, VISIBILITY_EDIT};

bool is_bulk_rule(std::string_view rule) {
    return std::find(BULK_RULES.begin(), BULK_RULES.end(), rule) != BULK_RULES.end();
}

// A field without a stored rule counts as always visible, so an incomplete or empty rule map still
// gives every field a rule.
std::string rule_of(const VisibilityRules& rules, const std::string& field_id) {
    const std::string* rule = rules.find(field_id);
    return rule ? *rule : std::string(VISIBILITY_ALWAYS);
}

// The top field is not in lower_field_ids, so it keeps its own rule whatever is chosen here.
void give_lower_fields(BoxEditorState& state, std::string_view rule) {
    for (const std::string& id : state.lower_field_ids) state.rules.insert_or_assign(id, std::string(rule));
}

// A widget inside a cell with space around it, as the grid has no per-cell padding.
QWidget* padded(QWidget* content, int left, int top, int right, int bottom, Qt::Alignment alignment = {}) {
    // Created without a parent: the layout makes the cell the parent of the content, and the grid
    // that takes the cell then owns both.
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(content, 0, alignment);
    return cell;
}

int chars_wide(const QWidget& widget, int chars) {
    return chars * QFontMetrics(widget.font()).horizontalAdvance(QLatin1Char('0'));
}

}  // namespace

std::optional<BoxEditorState> _build_box_editor_state(const FieldSetup& setup, std::string_view box_type,
                                                      const FieldValueMap& field_values, const FieldValueMap& data) {
    const FieldDefinitionList& definitions = _get_box_field_definitions(setup, box_type);
    if (definitions.empty()) return std::nullopt;

    BoxEditorState state;
    state.box_type = std::string(box_type);
    // A type without an entry leaves the rules empty, and rule_of then treats its fields as always
    // visible, so all of them are shown.
    if (const VisibilityRules* rules = setup.field_visibility_rules.find(box_type)) state.rules = *rules;
    for (const FieldDefinition& definition : definitions)
        if (is_bulk_rule(rule_of(state.rules, definition.field_id))) state.shown_fields.push_back(definition);
    if (state.shown_fields.empty()) return std::nullopt;

    state.field_values = field_values;
    state.data = data;
    if (state.field_values.empty())
        state.field_values = _build_field_values_from_legacy_data(setup, box_type, state.data);

    // Starts at 1 because index 0 is the top field. With a single shown field the list stays empty
    // and the choice below remains "individual".
    for (std::size_t i = 1; i < state.shown_fields.size(); ++i)
        state.lower_field_ids.push_back(state.shown_fields[i].field_id);

    state.bulk_choice = std::string(BULK_CHOICE_INDIVIDUAL);
    if (!state.lower_field_ids.empty()) {
        // The first lower rule is the yardstick for the rest: two lower fields that are both
        // always visible preselect that rule, while one always visible and one shown only if
        // filled give "individual".
        const std::string first = rule_of(state.rules, state.lower_field_ids.front());
        const bool shared = std::all_of(state.lower_field_ids.begin(), state.lower_field_ids.end(),
                                        [&](const std::string& id) { return rule_of(state.rules, id) == first; });
        if (shared && is_bulk_rule(first)) state.bulk_choice = first;
    }
    return state;
}

// The lookups test whether an entry exists, not whether it has text, so a field emptied earlier
// opens empty instead of falling back to its legacy value.
QString box_editor_initial_text(const BoxEditorState& state, const FieldDefinition& field) {
    if (const QString* value = state.field_values.find(field.field_id)) return *value;
    if (const QString* legacy = state.data.find(field.field_name)) return *legacy;
    return {};
}

void _choose_box_editor_bulk_rule(BoxEditorState& state, std::string_view rule) {
    // Leaving before the flag is set matters: "individual" must neither overwrite the differing
    // rules nor count as a choice when the editor is confirmed.
    if (!is_bulk_rule(rule)) return;
    state.bulk_choice = std::string(rule);
    state.bulk_choice_changed = true;
    give_lower_fields(state, rule);
}

void _confirm_box_editor(BoxEditorState& state, const std::vector<QString>& texts) {
    // Texts and fields are matched by position alone, so the caller must keep the order of
    // shown_fields. The loop ends with the shorter list; fields without a text keep their old
    // values.
    for (std::size_t i = 0; i < state.shown_fields.size() && i < texts.size(); ++i) {
        const FieldDefinition& field = state.shown_fields[i];
        state.field_values.insert_or_assign(field.field_id, texts[i]);
        state.data.insert_or_assign(field.field_name, texts[i]);
    }
    // A preselected choice the user never clicked leaves the rules untouched.
    if (state.bulk_choice_changed && is_bulk_rule(state.bulk_choice)) give_lower_fields(state, state.bulk_choice);
}

BoxTextEditor::BoxTextEditor(QWidget* parent, BoxEditorState state, const BoxEditorTexts& texts,
                             QPoint screen_position)
    : QDialog(parent), state_(std::move(state)) {
    // Without a translate function the key itself is shown. The length is passed along because a
    // string_view need not end in a null character.
    const auto translate = [&](std::string_view key) {
        return texts.translate ? texts.translate(key) : QString::fromUtf8(key.data(), qsizetype(key.size()));
    };
    // Reads state_, not the parameter, which has already been moved from.
    setWindowTitle(translate("language_fieldsettings_dialog_title_edit") +
                   translate("language_button_" + state_.box_type));
    setWindowModality(Qt::ApplicationModal);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(0, LABEL_COLUMN_MIN_WIDTH);
    grid->setColumnMinimumWidth(1, FIELD_COLUMN_MIN_WIDTH);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);

    // Created before the fields because their text_refused signals connect to it; it joins the
    // grid further down.
    too_long_line_ = new_text_too_long_line(translate("language_popup_text_text_too_long"));

    int row = 0;
    for (const FieldDefinition& field : state_.shown_fields) {
        const QString name = QString::fromStdString(field.field_name);
        const QString label_text =
            (texts.field_label ? texts.field_label(state_.box_type, field.field_id, name) : name) + QStringLiteral(":");
        auto* label = new QLabel(label_text);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(padded(label, 8, 4, 4, 4, Qt::AlignLeft | Qt::AlignTop), row, 0, Qt::AlignLeft | Qt::AlignTop);

        auto* text_field = new AutoGrowingTextField(box_editor_initial_text(state_, field));
        connect(text_field, &AutoGrowingTextField::enter_pressed, this, &BoxTextEditor::confirm);
        connect(text_field, &AutoGrowingTextField::text_refused, too_long_line_, &QWidget::show);
        // Filled in the order of shown_fields, which confirm relies on when it passes the texts on
        // by position.
        fields_.push_back(text_field);
        grid->addWidget(padded(text_field, 8, 4, 8, 4), row, 1);
        ++row;
    }

    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    grid->addWidget(padded(separator, 8, 10, 8, 6), row++, 0, 1, 2);

    // The visibility row: three rules in one line, the disabled "individual" below.
    auto* visibility_label = new QLabel(translate("language_fieldsettings_visibility_for_type"));
    visibility_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Space on its right keeps a long label off the first radio button.
    grid->addWidget(padded(visibility_label, 8, 0, VISIBILITY_LABEL_RIGHT_SPACE, 8, Qt::AlignLeft | Qt::AlignTop), row,
                    0, Qt::AlignLeft | Qt::AlignTop);
    auto* choices = new QWidget;
    auto* choice_lines = new QVBoxLayout(choices);
    choice_lines->setContentsMargins(0, 0, 0, 8);
    auto* first_line = new QHBoxLayout;
    first_line->setSpacing(6);
    auto* group = new QButtonGroup(this);
    const std::array<std::pair<std::string_view, std::string_view>, 3> rule_keys = {{
        {VISIBILITY_ALWAYS, "language_fieldsettings_always"},
        {VISIBILITY_IF_FILLED, "language_fieldsettings_only_if_filled"},
        {VISIBILITY_EDIT, "language_fieldsettings_edit"},
    }};
    for (const auto& [rule, key] : rule_keys) {
        auto* button = new QRadioButton(translate(key));
        group->addButton(button);
        first_line->addWidget(button);
        bulk_buttons_.emplace_back(std::string(rule), button);
        // The clicked signal comes from a user's click, not from setChecked, so preselecting a
        // button below does not mark the choice as changed. The lambda keeps its own copy of the
        // rule.
        connect(button, &QRadioButton::clicked, this,
                [this, rule_text = std::string(rule)] { _choose_box_editor_bulk_rule(state_, rule_text); });
    }
    first_line->addStretch(1);
    choice_lines->addLayout(first_line);
    auto* individual = new QRadioButton(translate("language_fieldsettings_individual"));
    individual->setEnabled(false);  // shows only that the lower fields differ
    group->addButton(individual);
    bulk_buttons_.emplace_back(std::string(BULK_CHOICE_INDIVIDUAL), individual);
    choice_lines->addWidget(individual, 0, Qt::AlignLeft);
    grid->addWidget(choices, row++, 1);

    if (QRadioButton* chosen = bulk_button(state_.bulk_choice)) chosen->setChecked(true);

    // Hidden, it takes no room.
    too_long_line_->setContentsMargins(8, 0, 8, 6);
    grid->addWidget(too_long_line_, row++, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 8);
    buttons->setSpacing(5);
    ok_ = new QPushButton(translate("language_button_ok"));
    cancel_ = new QPushButton(translate("language_button_cancel"));
    for (QPushButton* button : {ok_, cancel_}) button->setMinimumWidth(chars_wide(*button, BUTTON_WIDTH_CHARS));
    // Return anywhere in the editor is OK, on a focused Cancel too.
    make_return_confirm(*ok_, {cancel_});
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    grid->addLayout(buttons, row++, 0, 1, 2);
    connect(ok_, &QPushButton::clicked, this, &BoxTextEditor::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    move_onto_screen(*this, screen_position);
    if (!fields_.empty()) {
        fields_.front()->setFocus();
        // With the text selected, typing at once replaces it.
        fields_.front()->selectAll();
    }
}

QRadioButton* BoxTextEditor::bulk_button(std::string_view choice) const {
    for (const auto& [rule, button] : bulk_buttons_)
        if (rule == choice) return button;
    return nullptr;
}

void BoxTextEditor::confirm() {
    // All fields are checked before anything is stored, so a refusal leaves the state's texts as
    // they were. Typing and pasting are already limited in the field, but its opening text is set
    // without that check, so a stored value that is too long is caught here.
    for (AutoGrowingTextField* field : fields_) {
        if (field->value_fits_limit()) continue;
        too_long_line_->show();
        field->setFocus();
        return;
    }
    std::vector<QString> texts;
    texts.reserve(fields_.size());
    // value() joins lines, so a text opened as "a", line break, "b" is stored as "a b" even if the
    // user did not touch it.
    for (const AutoGrowingTextField* field : fields_) texts.push_back(field->value());
    // The state must be complete before accept ends the modal loop, since run_box_text_editor
    // reads it right afterwards.
    _confirm_box_editor(state_, texts);
    accept();
}

std::optional<BoxEditorState> run_box_text_editor(QWidget* parent, BoxEditorState state, const BoxEditorTexts& texts,
                                                  QPoint screen_position) {
    BoxTextEditor editor(parent, std::move(state), texts, screen_position);
    if (editor.exec() != QDialog::Accepted) return std::nullopt;
    // Returns a copy, as the editor and its state are destroyed when this function ends.
    return editor.state();
}

}  // namespace zv
