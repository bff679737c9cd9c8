#pragma once
// The user data file: one JSON object per user with the settings that outlast
// a run (start-up language, colour mode, circle size, window font size) and
// the user's own box field definitions. Nothing is cached: every read reads
// the file anew, every write merges into the current file and replaces it by
// renaming a temporary file.

#include <QString>
#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

// A map from key to value in the order of the file.
using UserData = nlohmann::ordered_json;

// Called with the error text when a write fails, so that the window can show
// `language_popup_title_error` / `language_popup_text_userdata_save_failed`.
// The keys of this system in the user data file.
inline constexpr const char* KEY_LANGUAGE = "bevorzugte_sprache";
inline constexpr const char* KEY_COLOR_MODE = "elementfarbe_modus";
inline constexpr const char* KEY_CIRCLE_SIZE = "verbinder_kreisgroesse";
inline constexpr const char* KEY_UI_FONT_SIZE = "schriftgroesse_programmfenster";
inline constexpr const char* KEY_USER_EMAIL = "benutzer_email";
inline constexpr const char* KEY_USER_FIELDS = "user_box_field_definitions";
// Seconds between recovery copies of a diagram with unsaved changes; 0 is off.
inline constexpr const char* KEY_AUTOSAVE_SECONDS = "autospeichern_sekunden";
inline constexpr int AUTOSAVE_DEFAULT_SECONDS = 60;
inline constexpr int AUTOSAVE_MAX_SECONDS = 3600;
// What the settings dialog offers; any whole number up to the maximum is
// honoured.
inline constexpr std::array<int, 5> AUTOSAVE_SECONDS_CHOICES = {0, 30, 60, 120, 300};

using UserDataWriteFailureHandler = std::function<void(const std::string& error)>;

inline constexpr const char* USER_DATA_FILE_NAME = "QELT-Benutzerdaten.json";
inline constexpr const char* USER_DATA_BACKUP_FILE_NAME = "QELT-Benutzerdaten - Sicherung vor V031.json";

// Legacy German type names to the English ones in use now.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 21> TYPE_NAMES_GERMAN_TO_ENGLISH = {{
    {"ueberschrift", "heading"},
    {"kundelieferant", "customer_supplier"},
    {"produktion", "production"},
    {"logistik", "logistics"},
    {"steuerung", "control"},
    {"verwaltung", "administration"},
    {"hinweis", "note"},
    {"spezial", "special"},
    {"knotenpunkt", "node"},
    {"schrittmacher", "pacemaker"},
    {"zeitspreizung", "time_spread"},
    {"wartezeit", "waiting_time"},
    {"engpass", "bottleneck"},
    {"prioritaet", "priority"},
    {"raute_material", "rhomb_material"},
    {"raute_information", "rhomb_information"},
    {"pushmaterialconnector", "push_material_connector"},
    {"pullmaterialconnector", "pull_material_connector"},
    {"pushinfoconnector", "push_info_connector"},
    {"pullinfoconnector", "pull_info_connector"},
    {"boxconnector", "box_connector"},
}};

// The English name of a legacy German type name; any other name unchanged.
std::string_view english_type_name(std::string_view name);

// Full path of the user data file. Creates its folder (with parents) whenever
// it is missing; the file itself appears only with the first write.
QString _get_user_data_path();

// Every key of this system and only those: the file's value, whatever its
// type, or the default where the file lacks the key or cannot be read. The
// default font size is the window's font size at the moment of reading.
UserData _read_user_data_file(int current_ui_font_size);

// What a user data file's text holds: its top-level object (empty where the
// top level is not an object), or an error where the text cannot be read as
// JSON at all (bad syntax, numbers out of range, nesting deeper than ours).
struct UserDataContent {
    UserData object = UserData::object();
    std::string error;
};
UserDataContent user_data_content_from_text(std::string_view text);

// Every key of this system from a stored top-level object, defaults for the
// missing ones: what `_read_user_data_file` gives for a file holding `stored`.
UserData user_data_values_from(const UserData& stored, int current_ui_font_size);

// Merges `values` (an object) into the file's current content and replaces the
// file. On success `values` becomes the complete content now in the file. On
// failure the file is left as it was, a console line is printed, `on_failure`
// is called and the result is false.
bool _write_user_data_file(UserData& values, const UserDataWriteFailureHandler& on_failure = {});

// The `user_box_field_definitions` lists of the file for each of `box_types`
// (the types of the built-in field table), as raw records: an empty list where
// the file has none or holds something other than a list. Lists under other
// names are dropped. The records still have to pass the field definition
// normaliser with the source name "user".
UserData _load_user_box_field_definitions(const std::vector<std::string>& box_types);

// Writes `definitions` (box type -> list of records, already in the shape and
// order to be stored) as `user_box_field_definitions`, together with every
// other key of this system at its current value or default. A failure is
// reported through `on_failure` only.
void _save_user_box_field_definitions(const UserData& definitions, int current_ui_font_size,
                                      const UserDataWriteFailureHandler& on_failure = {});

// Start-up conversion of German box type names in `user_box_field_definitions`
// to English ones, after a one-time backup copy of the file.
void _migrate_user_data_types_to_english(const UserDataWriteFailureHandler& on_failure = {});

// The settings the program starts with, each validated against the values
// that take effect; an invalid or absent value leaves the built-in default.
struct StartupSettings {
    std::string language = "de";             // "de", "en" or "es"
    int ui_font_size = 10;                   // 9 to 12
    std::string element_color_mode = "color";  // "color" or "white"
    int connector_circle_size = 100;         // 100, 120, ..., 200
    std::string user_email;                  // written into the documents the user saves
};

// Each reads the file anew, as the start-up sequence does between its steps.
std::string read_startup_language();
int read_startup_ui_font_size();
std::string read_startup_element_color_mode();
int read_startup_connector_circle_size();
std::string read_user_email();

// The four reads above, in start-up order.
StartupSettings read_startup_settings();

// The same validation applied to values already read.
StartupSettings startup_settings_from(const UserData& values);

// What a new diagram applies of the file's start-up values, as read: an
// absent or empty language is "de", an absent or empty colour mode "color",
// an absent, empty or zero circle size 100. A value of the wrong type is
// none. The setters ignore what is not among their values, so an invalid
// stored value leaves the one in force.
struct NewDiagramSettings {
    std::optional<std::string> language;
    std::optional<std::string> element_color_mode;
    std::optional<int> connector_circle_size;
    std::string user_email;
};
NewDiagramSettings new_diagram_settings_from(const UserData& values);
// One read of the file.
NewDiagramSettings read_new_diagram_settings();

// The documents opened or saved last, newest first: full paths, at most
// RECENT_DOCUMENTS_MAX, each once. A value of any other shape, and entries
// that are not texts, are passed over: the list is a convenience, never an
// error.
inline constexpr const char* KEY_RECENT_DOCUMENTS = "zuletzt_geoeffnet";
inline constexpr std::size_t RECENT_DOCUMENTS_MAX = 5;
std::vector<QString> recent_documents_from(const UserData& value);
std::vector<QString> read_recent_documents();
// The list with `path` (made absolute) first, and with it removed. Both
// write only their own key; a failed write is a console line and false.
bool remember_recent_document(const QString& path);
bool forget_recent_document(const QString& path);

// The autosave interval a stored value stands for: a whole number from 0 to
// the maximum as it is, anything else (or nothing) the default.
int autosave_seconds_from(const UserData& value);
// The interval in the file now.
int read_autosave_seconds();

}  // namespace zv
