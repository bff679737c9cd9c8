/*
 * Fills a modal form with start-up and diagram values, reads the choice back and works out what it
 * changes. The opening values come from settings_dialog_initial_values and go into
 * run_settings_dialog; its answer and those same opening values then go into _settings_to_apply. A
 * plain SettingsValues carries the data between these steps, so the first and the last need no
 * widgets. Combo entries pair a shown text with a stored value, and reading back uses the stored
 * value, so translated texts never reach the result. No file is written here: that is left to
 * whoever receives the SettingsToApply.
 */
#include "app/settings_dialog.h"

#include "app/dialog_buttons.h"

#include "app/flag_selector.h"
#include "core/constants.h"
#include "textfields/screen_fit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace zv {
namespace {

constexpr int CONTENT_SPACE = 12;
constexpr int LABEL_RIGHT_SPACE = 12;
constexpr int ROW_SPACE = 6;  // above and below every label and control
constexpr int BUTTON_GAP = 5;
// Counted in characters, not pixels, so the minimum width follows the font.
constexpr int COMBO_CHARACTERS = 10;
constexpr int BUTTON_CHARACTERS = 14;

// The stored start-up circle size as the dialog shows it: a whole number as
// it is, also off the six steps, so that OK writes it back unchanged; 100 for
// an empty or 0 value and for anything that is no whole number.
int startup_circle_size_of(const UserData& value) {
    // Stays empty for null, a fraction or text that does not parse: " 120 " gives 120, while
    // "12.5" gives 100 in the end.
    std::optional<long long> number;
    if (value.is_number_integer()) {
        number = value.get<long long>();
    } else if (value.is_string()) {
        bool ok = false;
        const long long parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) number = parsed;
    }
    // The range is checked before the cast, which would otherwise change the number: 3000000000
    // does not fit an int and becomes 100. A negative number within the range is kept.
    if (!number || *number == 0 || *number < INT_MIN || *number > INT_MAX) return 100;
    return static_cast<int>(*number);
}

// Guards both directions: values read from the combos and values about to be stored pass through
// here, so an unknown or empty mode ends as "color".
std::string valid_color_mode(const std::string& mode) {
    return std::ranges::find(ELEMENT_COLOR_MODES, mode) != ELEMENT_COLOR_MODES.end() ? mode : "color";
}

std::string lower_case(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

QComboBox* read_only_combo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    // At least ten characters, wider where an entry in the language in force needs it.
    combo->setMinimumContentsLength(COMBO_CHARACTERS);
    // The width is worked out from the entries as they change, so the combo can be filled after
    // this call.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

// The item data holds the untranslated mode that mode_of reads back. The index set at the end
// relies on the order of the two addItem calls; a mode other than "white" shows the first entry.
QComboBox* color_combo(QWidget* parent, const SettingsDialogLook& look, const std::string& mode) {
    QComboBox* combo = read_only_combo(parent);
    combo->addItem(look.translate("language_settings_radio_color_standard"), QStringLiteral("color"));
    combo->addItem(look.translate("language_settings_radio_color_white"), QStringLiteral("white"));
    combo->setCurrentIndex(mode == "white" ? 1 : 0);
    return combo;
}

// The offered numbers, and the one in force where it is none of them, in
// ascending order.
template <std::size_t N>
QComboBox* number_combo(QWidget* parent, const std::array<int, N>& offered, int current,
                        const std::function<QString(int)>& text) {
    QComboBox* combo = read_only_combo(parent);
    std::vector<int> values(offered.begin(), offered.end());
    // The search avoids a double entry, and upper_bound needs the offered numbers in ascending
    // order. Were 50, 100 and 150 offered with 120 in force, 120 would go in before 150.
    if (std::ranges::find(values, current) == values.end()) values.insert(std::ranges::upper_bound(values, current), current);
    for (const int v : values) combo->addItem(text(v), v);
    // The lookup cannot fail, because the current number was inserted above if it was not offered.
    combo->setCurrentIndex(combo->findData(current));
    return combo;
}

// A combo without a selection has empty data, which valid_color_mode turns into "color".
std::string mode_of(const QComboBox* combo) { return valid_color_mode(combo->currentData().toString().toStdString()); }
int number_of(const QComboBox* combo) { return combo->currentData().toInt(); }

}  // namespace

// Only "%1" is a place marker; the second percent sign has no digit after it and stays as text.
QString circle_size_text(int percent) { return QStringLiteral("%1 %").arg(percent); }

QString autosave_interval_text(int seconds, const std::function<QString(std::string_view key)>& translate) {
    if (seconds == 0) return translate("language_settings_autosave_off");
    // The replacement works on the string returned by translate; a translation without "{seconds}"
    // comes out unchanged.
    return translate("language_settings_autosave_seconds").replace("{seconds}", QString::number(seconds));
}

SettingsValues settings_dialog_initial_values(const UserData& user_data, const std::string& current_language,
                                              const DisplaySettings& settings) {
    const StartupSettings startup = startup_settings_from(user_data);
    SettingsValues v;
    v.startup_language = startup.language;
    v.startup_color_mode = startup.element_color_mode;
    // Read from the raw user data, not from the parsed start-up settings, to keep a size off the
    // steps. A missing key hands over an empty value, which becomes 100.
    v.startup_circle_size = startup_circle_size_of(user_data.value(KEY_CIRCLE_SIZE, UserData()));
    v.user_email = QString::fromStdString(startup.user_email);
    v.diagram_language = current_language;
    v.diagram_color_mode = settings.ELEMENT_COLOR_MODE;
    v.diagram_circle_size = settings.CONNECTOR_CIRCLE_SIZE;
    v.ui_font_size = settings.UI_FONT_SIZE;
    v.autosave_seconds = autosave_seconds_from(user_data.value(KEY_AUTOSAVE_SECONDS, UserData()));
    return v;
}

// The user data gets its five entries whether or not they changed, while an optional is set only
// on a difference. With a diagram circle size of 100 at opening and 120 chosen,
// connector_circle_size holds 120; an untouched font size leaves ui_font_size empty.
SettingsToApply _settings_to_apply(const SettingsValues& opened_with, const SettingsValues& chosen) {
    SettingsToApply a;
    a.user_data = UserData::object();
    a.user_data[KEY_LANGUAGE] = lower_case(chosen.startup_language);
    a.user_data[KEY_COLOR_MODE] = valid_color_mode(chosen.startup_color_mode);
    a.user_data[KEY_CIRCLE_SIZE] = chosen.startup_circle_size;
    a.user_data[KEY_USER_EMAIL] = chosen.user_email.trimmed().toStdString();
    a.user_data[KEY_AUTOSAVE_SECONDS] = chosen.autosave_seconds;
    // The setters ignore a value equal to the one in force; leaving those out
    // says the same and keeps the window's part short.
    if (chosen.diagram_language != opened_with.diagram_language) a.language = chosen.diagram_language;
    const std::string mode = valid_color_mode(chosen.diagram_color_mode);
    // The chosen mode is compared after validation, so an opening mode outside the known ones
    // counts as a change to "color".
    if (mode != opened_with.diagram_color_mode) a.element_color_mode = mode;
    if (chosen.diagram_circle_size != opened_with.diagram_circle_size)
        a.connector_circle_size = chosen.diagram_circle_size;
    if (chosen.ui_font_size != opened_with.ui_font_size) a.ui_font_size = chosen.ui_font_size;
    // The interval travels twice: in the user data above, and here for the running window when it
    // differs.
    if (chosen.autosave_seconds != opened_with.autosave_seconds) a.autosave_seconds = chosen.autosave_seconds;
    // Trimmed before comparing, so blanks typed around the same address are no change.
    if (chosen.user_email.trimmed() != opened_with.user_email) a.user_email = chosen.user_email.trimmed();
    return a;
}

// Creates the controls from the opening values first, then places them row by row; the order of
// the add_row calls is the order on screen. `look` is used only during construction and is not
// kept.
SettingsDialog::SettingsDialog(const SettingsValues& initial, const SettingsDialogLook& look, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(look.translate("language_settings_dialog_title"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Not resizable: the dialog keeps the size its content needs.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(CONTENT_SPACE, CONTENT_SPACE, CONTENT_SPACE, CONTENT_SPACE);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Puts a label and its control into the next grid row. The control sits in a cell widget that
    // supplies the space around it: with no grid spacing, 6 below one row and 6 above the next
    // leave 12 between controls. An unstretched control keeps its own width, as the trailing
    // stretch takes the rest.
    const auto add_row = [&](const char* label_key, QWidget* control, bool stretched) {
        auto* label = new QLabel(look.translate(label_key), content);
        label->setContentsMargins(0, ROW_SPACE, LABEL_RIGHT_SPACE, ROW_SPACE);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* cell = new QWidget(content);
        auto* cell_layout = new QHBoxLayout(cell);
        cell_layout->setContentsMargins(0, ROW_SPACE, 0, ROW_SPACE);
        cell_layout->addWidget(control, stretched ? 1 : 0);
        if (!stretched) cell_layout->addStretch(1);
        grid->addWidget(cell, row, 1);
        ++row;
    };

    // The selectors show the choice; nothing is applied before OK.
    startup_language_ = _create_flag_selector(content, initial.startup_language, {}, look.flags, true);
    diagram_language_ = _create_flag_selector(content, initial.diagram_language, {}, look.flags, true);
    startup_color_ = color_combo(content, look, initial.startup_color_mode);
    diagram_color_ = color_combo(content, look, initial.diagram_color_mode);
    startup_circle_ = number_combo(content, CONNECTOR_CIRCLE_SIZE_STEPS, initial.startup_circle_size, circle_size_text);
    diagram_circle_ = number_combo(content, CONNECTOR_CIRCLE_SIZE_STEPS, initial.diagram_circle_size, circle_size_text);
    font_size_ = number_combo(content, UI_FONT_SIZES, initial.ui_font_size, [](int v) { return QString::number(v); });
    user_email_ = new QLineEdit(initial.user_email, content);
    // The lambda may hold `look` by reference because number_combo calls it while filling the list
    // and does not store it.
    autosave_ = number_combo(content, AUTOSAVE_SECONDS_CHOICES, initial.autosave_seconds,
                             [&look](int v) { return autosave_interval_text(v, look.translate); });

    add_row("language_settings_label_startup_language", startup_language_, true);
    add_row("language_settings_label_diagram_language", diagram_language_, true);
    add_row("language_settings_label_startup_element_color", startup_color_, false);
    add_row("language_settings_label_diagram_element_color", diagram_color_, false);
    add_row("language_settings_label_startup_connector_circle", startup_circle_, false);
    add_row("language_settings_label_diagram_connector_circle", diagram_circle_, false);
    add_row("language_settings_label_font_size", font_size_, false);
    add_row("language_settings_label_user_email", user_email_, true);
    add_row("language_settings_label_autosave", autosave_, false);
    outer->addWidget(content);

    // Return confirms wherever the focus is; Escape and closing the window cancel.
    auto* button_space = new QVBoxLayout();
    // No top margin, since the content above already ends with the same space.
    button_space->setContentsMargins(CONTENT_SPACE, 0, CONTENT_SPACE, CONTENT_SPACE);
    outer->addLayout(button_space);
    const OkCancelButtons buttons = add_ok_cancel_row(*this, *button_space, look.translate("language_button_ok"),
                                                      look.translate("language_button_cancel"), BUTTON_CHARACTERS,
                                                      BUTTON_GAP);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
}

// Reads the controls as they stand, whether or not the dialog was confirmed. The address is
// returned as typed; _settings_to_apply trims it.
SettingsValues SettingsDialog::chosen() const {
    SettingsValues v;
    v.startup_language = startup_language_->language();
    v.diagram_language = diagram_language_->language();
    v.startup_color_mode = mode_of(startup_color_);
    v.diagram_color_mode = mode_of(diagram_color_);
    v.startup_circle_size = number_of(startup_circle_);
    v.diagram_circle_size = number_of(diagram_circle_);
    v.ui_font_size = number_of(font_size_);
    v.user_email = user_email_->text();
    v.autosave_seconds = number_of(autosave_);
    return v;
}

std::optional<SettingsValues> SettingsDialog::answer() const {
    // Cancel, Escape and closing the window leave a result other than Accepted, so edits made
    // before them are dropped.
    if (result() != QDialog::Accepted) return std::nullopt;
    return chosen();
}

// Blocks in exec until the dialog closes. The dialog lives on the stack, so the answer is copied
// out as plain values before the widgets are destroyed.
std::optional<SettingsValues> run_settings_dialog(QWidget* parent, QPoint top_left, const SettingsValues& initial,
                                                  const SettingsDialogLook& look) {
    SettingsDialog dialog(initial, look, parent);
    move_onto_screen(dialog, top_left);
    dialog.exec();
    return dialog.answer();
}

}  // namespace zv
