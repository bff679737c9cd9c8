#pragma once
// The settings dialog of the main menu: the start-up values kept in the user
// data file beside the values in force for the diagram, the window font size
// and the user's e-mail address that documents store. The dialog only answers
// the chosen values; what OK changes is `_settings_to_apply`, which the window
// carries out.

#include "core/display_settings.h"
#include "documents/user_data_file.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zv {

class FlagSelector;

struct SettingsValues {
    std::string startup_language = "de";
    std::string diagram_language = "de";
    std::string startup_color_mode = "color";
    std::string diagram_color_mode = "color";
    // A stored start-up size off the six steps is kept as it is.
    int startup_circle_size = 100;
    int diagram_circle_size = 100;
    int ui_font_size = 10;
    QString user_email;
    // Seconds between recovery copies, 0 for none; a stored value off the
    // offered ones is kept as it is.
    int autosave_seconds = AUTOSAVE_DEFAULT_SECONDS;
    bool operator==(const SettingsValues&) const = default;
};

// What the dialog opens with: the start-up values from the user data as read
// from the file (`_read_user_data_file`), the diagram values in force.
SettingsValues settings_dialog_initial_values(const UserData& user_data, const std::string& current_language,
                                              const DisplaySettings& settings);

// What OK changes, from the values the dialog opened with and the chosen ones.
struct SettingsToApply {
    // Written to the user data file in one write: start-up language, colour
    // mode and circle size, and the e-mail address.
    UserData user_data;
    // The setters to call, in this order, for the diagram values that changed.
    std::optional<std::string> language;
    std::optional<std::string> element_color_mode;
    std::optional<int> connector_circle_size;
    std::optional<int> ui_font_size;
    std::optional<int> autosave_seconds;
    // The address the documents saved from now on carry, when it changed.
    std::optional<QString> user_email;
};
SettingsToApply _settings_to_apply(const SettingsValues& opened_with, const SettingsValues& chosen);

// "120 %": how the dialog writes a circle size.
QString circle_size_text(int percent);

// "every 60 s", or "off" for 0, in the language of `translate`.
QString autosave_interval_text(int seconds, const std::function<QString(std::string_view key)>& translate);

struct SettingsDialogLook {
    std::function<QString(std::string_view key)> translate;
    std::map<std::string, QImage> flags;  // "de", "en", "es"
};

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(const SettingsValues& initial, const SettingsDialogLook& look, QWidget* parent = nullptr);

    // The values shown now.
    SettingsValues chosen() const;
    // After the dialog closed: the chosen values on OK, none otherwise.
    std::optional<SettingsValues> answer() const;

    FlagSelector* startup_language() const { return startup_language_; }
    FlagSelector* diagram_language() const { return diagram_language_; }
    QComboBox* startup_color() const { return startup_color_; }
    QComboBox* diagram_color() const { return diagram_color_; }
    QComboBox* startup_circle() const { return startup_circle_; }
    QComboBox* diagram_circle() const { return diagram_circle_; }
    QComboBox* font_size() const { return font_size_; }
    QLineEdit* user_email() const { return user_email_; }
    QComboBox* autosave() const { return autosave_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    FlagSelector* startup_language_ = nullptr;
    FlagSelector* diagram_language_ = nullptr;
    QComboBox* startup_color_ = nullptr;
    QComboBox* diagram_color_ = nullptr;
    QComboBox* startup_circle_ = nullptr;
    QComboBox* diagram_circle_ = nullptr;
    QComboBox* font_size_ = nullptr;
    QLineEdit* user_email_ = nullptr;
    QComboBox* autosave_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Runs the dialog modally with its top-left corner at `top_left` (screen
// coordinates) and answers the chosen values, none when cancelled.
std::optional<SettingsValues> run_settings_dialog(QWidget* parent, QPoint top_left, const SettingsValues& initial,
                                                  const SettingsDialogLook& look);

}  // namespace zv
