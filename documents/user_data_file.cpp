/*
 * Reads, checks and rewrites the JSON file that holds a user's settings, own box fields and
 * recently opened documents. Reads pass through read_file_content, which tells a missing file
 * (empty, no error) from an unreadable one (error set). Most readers then fill in defaults and
 * ignore the error, while _write_user_data_file parses the file once more, stops on an error and
 * otherwise merges the caller's top-level keys into it. That is why callers may pass only the keys
 * they change. Startup settings accept only values from fixed lists; new diagrams get the stored
 * values nearly as they are.
 */
#include "documents/user_data_file.h"

#include "core/constants.h"
#include "documents/json_reader.h"
#include "documents/safe_file_replace.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <system_error>


namespace zv {

namespace {

// The keys set here decide which ones _read_user_data_file hands out, and their order is the order
// in which missing ones reach the file on a save. An empty language means that none was chosen.
// The font size comes from the caller, since it depends on what the program shows at the moment.
UserData user_data_defaults(int current_ui_font_size) {
    UserData defaults = UserData::object();
    defaults[KEY_LANGUAGE] = "";
    defaults[KEY_COLOR_MODE] = "color";
    defaults[KEY_CIRCLE_SIZE] = 100;
    defaults[KEY_UI_FONT_SIZE] = current_ui_font_size;
    defaults[KEY_USER_EMAIL] = "";
    defaults[KEY_AUTOSAVE_SECONDS] = AUTOSAVE_DEFAULT_SECONDS;
    defaults[KEY_USER_FIELDS] = UserData::object();
    return defaults;
}

// A missing file is no error, so that the first write can create it. Any failure to open, read or
// parse sets the error text, and a write relies on that text to leave the file alone.
UserDataContent read_file_content(const QString& path) {
    UserDataContent content;
    QFile file(path);
    if (!file.exists()) return content;
    if (!file.open(QIODevice::ReadOnly)) {
        content.error = file.errorString().toStdString();
        return content;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so only the error state shows that the bytes
    // may be incomplete.
    if (file.error() != QFileDevice::NoError) {
        content.error = file.errorString().toStdString();
        return content;
    }
    return user_data_content_from_text(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Gives an object in every case, so callers can search it and walk through it without checks. An
// unreadable file and a value of another type both give an empty one.
UserData stored_user_field_definitions() {
    const UserData stored = read_file_content(_get_user_data_path()).object.value(KEY_USER_FIELDS, UserData::object());
    return stored.is_object() ? stored : UserData::object();
}

// A char8_t string is UTF-8 by definition. A plain char string would be read in the local code
// page on Windows and spoil umlauts in the path.
std::filesystem::path filesystem_path(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    return std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<std::size_t>(utf8.size()));
}

// Copies `source` to the new file `target` with its content and modification
// time. A half-made copy is removed, so that a later start tries again.
bool copy_keeping_modification_time(const QString& source, const QString& target, std::string& error) {
    const std::filesystem::path from = filesystem_path(source);
    const std::filesystem::path to = filesystem_path(target);
    std::error_code ec;
    // Without an overwrite option copy_file fails if the target exists, so an older backup is
    // never replaced here.
    if (std::filesystem::copy_file(from, to, ec)) {
        const auto modified = std::filesystem::last_write_time(from, ec);
        if (!ec) std::filesystem::last_write_time(to, modified, ec);
        if (!ec) return true;
        // Removing the copy gets an error code of its own, so that ec keeps the first reason for
        // the message below.
        std::error_code ignored;
        std::filesystem::remove(to, ignored);
    }
    error = ec ? ec.message() : "copy failed";
    return false;
}

// Returns false so that a failing write can report and return in one statement. The console line
// is printed even when no handler was given.
bool report_write_failure(const std::string& error, const UserDataWriteFailureHandler& on_failure) {
    std::cout << "Fehler in _write_user_data_file: " << error << std::endl;
    if (on_failure) on_failure(error);
    return false;
}

// The type is checked first because get_ref throws on anything but a string. The comparison is
// exact: "EN" does not match "en".
template <std::size_t N>
bool is_text_among(const UserData& value, const std::array<std::string_view, N>& allowed) {
    return value.is_string() && std::ranges::find(allowed, value.get_ref<const std::string&>()) != allowed.end();
}

// Only JSON integers count as whole numbers: a text "120" is not one, and
// neither is 120.0, which the program never writes.
template <std::size_t N>
bool is_whole_number_among(const UserData& value, const std::array<int, N>& allowed) {
    // Compared as long long, since an int could wrap round to an allowed value: 4294967308 is 2^32
    // + 12 and would pass for 12.
    return value.is_number_integer() && std::ranges::find(allowed, value.get<long long>()) != allowed.end();
}

// One name that the table would change is enough. Without this check the migration would make a
// backup and rewrite the file on every start.
bool has_german_type_name(const UserData& definitions) {
    for (const auto& entry : definitions.items()) {
        if (english_type_name(entry.key()) != entry.key()) return true;
    }
    return false;
}

// Opens and parses the file on each call. The key must be one of those in user_data_defaults;
// another would come back as null.
UserData read_startup_value(const char* key) {
    return _read_user_data_file(StartupSettings{}.ui_font_size)[key];
}

// Like the three functions after it, takes any JSON value, null included, and falls back to the
// member default of StartupSettings. The empty language of a new file ends up there too.
std::string startup_language_from(const UserData& value) {
    return is_text_among(value, SUPPORTED_LANGUAGES) ? value.get<std::string>() : StartupSettings{}.language;
}

int startup_ui_font_size_from(const UserData& value) {
    return is_whole_number_among(value, UI_FONT_SIZES) ? value.get<int>() : StartupSettings{}.ui_font_size;
}

std::string startup_element_color_mode_from(const UserData& value) {
    return is_text_among(value, ELEMENT_COLOR_MODES) ? value.get<std::string>()
                                                     : StartupSettings{}.element_color_mode;
}

int startup_connector_circle_size_from(const UserData& value) {
    return is_whole_number_among(value, CONNECTOR_CIRCLE_SIZE_STEPS) ? value.get<int>()
                                                                     : StartupSettings{}.connector_circle_size;
}

}  // namespace

// Unknown names come back unchanged, so callers can pass any name through. The result may then
// point into the text passed in, which must live as long as the result is used.
std::string_view english_type_name(std::string_view name) {
    const auto entry = std::ranges::find(TYPE_NAMES_GERMAN_TO_ENGLISH, name, [](const auto& pair) { return pair.first; });
    return entry == TYPE_NAMES_GERMAN_TO_ENGLISH.end() ? name : entry->second;
}

// Creates the folder as a side effect, so even a plain read leaves it behind. A failure is not
// reported here; the write checks for the folder again to get the reason.
QString _get_user_data_path() {
    const QString folder = platform::user_data_folder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(USER_DATA_FILE_NAME);
}

// The range is checked on the long long before it is narrowed to int. 0 is a valid setting and is
// kept; -5 and 3601 both give the default.
int autosave_seconds_from(const UserData& value) {
    if (!value.is_number_integer()) return AUTOSAVE_DEFAULT_SECONDS;
    const long long seconds = value.get<long long>();
    return seconds >= 0 && seconds <= AUTOSAVE_MAX_SECONDS ? int(seconds) : AUTOSAVE_DEFAULT_SECONDS;
}

int read_autosave_seconds() { return autosave_seconds_from(read_startup_value(KEY_AUTOSAVE_SECONDS)); }

// Drops the error text, so a caller cannot tell an unreadable file from a missing one: both give
// the defaults.
UserData _read_user_data_file(int current_ui_font_size) {
    return user_data_values_from(read_file_content(_get_user_data_path()).object, current_ui_font_size);
}

UserDataContent user_data_content_from_text(std::string_view text) {
    UserDataContent content;
    JsonReadResult parsed = read_json_text(text);
    if (!parsed.value) {
        content.error = std::move(parsed.error);
        return content;
    }
    // A list or number at the top level leaves the object empty without an error, so a later write
    // replaces it. Only text that cannot be read as JSON blocks writing.
    if (parsed.value->is_object()) content.object = std::move(*parsed.value);
    return content;
}

// Goes through the default keys, not the stored ones, so foreign keys drop out. Stored values are
// taken whatever their type, except for the field definitions, which callers may count on to be an
// object.
UserData user_data_values_from(const UserData& stored, int current_ui_font_size) {
    UserData values = user_data_defaults(current_ui_font_size);
    for (auto entry = values.begin(); entry != values.end(); ++entry) {
        const auto found = stored.find(entry.key());
        if (found != stored.end()) entry.value() = *found;
    }
    if (!values[KEY_USER_FIELDS].is_object()) values[KEY_USER_FIELDS] = UserData::object();
    return values;
}

// Returns true once the file is replaced; values then holds the whole file, foreign keys included.
// On any failure values and file stay as they were, and the reason goes to report_write_failure.
bool _write_user_data_file(UserData& values, const UserDataWriteFailureHandler& on_failure) {
    const QString path = _get_user_data_path();
    // The folder is made on the way to the path; where that failed, the
    // reason is the folder's, not a missing file's.
    std::error_code folder_error;
    std::filesystem::create_directories(filesystem_path(QFileInfo(path).absolutePath()), folder_error);
    if (folder_error)
        return report_write_failure(QFileInfo(path).absolutePath().toStdString() + ": " + folder_error.message(),
                                    on_failure);

    // An unreadable file is never overwritten: it may still hold the user's data.
    UserDataContent current = read_file_content(path);
    if (!current.error.empty()) return report_write_failure(current.error, on_failure);

    UserData merged = std::move(current.object);
    if (values.is_object()) {
        // Replaces whole top-level values: a key already in the file keeps its place and a new one
        // goes to the end. Nested objects are not joined.
        for (const auto& [key, value] : values.items()) merged[key] = value;
    }
    // Looking up a missing key adds it as null, which is no object either, so the same line covers
    // a missing key and a wrong type.
    if (!merged[KEY_USER_FIELDS].is_object()) merged[KEY_USER_FIELDS] = UserData::object();

    std::string error;
    try {
        const std::string text = merged.dump(2, ' ', false);
        if (!replace_file_contents(path, text, error))
            return report_write_failure(error, on_failure);
    } catch (const UserData::exception& e) {  // a text that is not valid UTF-8
        return report_write_failure(e.what(), on_failure);
    }
    // Must stay behind the replacement, because callers and tests expect an unchanged map after a
    // failure.
    values = std::move(merged);
    return true;
}

// Gives one list per requested type, in the order requested. A missing type or a value that is no
// list becomes an empty list; the entries of a list are not checked.
UserData _load_user_box_field_definitions(const std::vector<std::string>& box_types) {
    const UserData stored = stored_user_field_definitions();
    UserData lists = UserData::object();
    for (const std::string& type : box_types) {
        const auto found = stored.find(type);
        lists[type] = (found != stored.end() && found->is_array()) ? *found : UserData::array();
    }
    return lists;
}

void _save_user_box_field_definitions(const UserData& definitions, int current_ui_font_size,
                                      const UserDataWriteFailureHandler& on_failure) {
    // Starting from all known keys writes the missing ones with their defaults. If the file is
    // unreadable, this gives plain defaults, but the write then refuses and they never reach the
    // disk.
    UserData values = _read_user_data_file(current_ui_font_size);
    // Replaces the definitions as a whole, so a type that is not in the map passed in disappears
    // from the file.
    values[KEY_USER_FIELDS] = definitions;
    _write_user_data_file(values, on_failure);
}

// Works in a fixed order: look for German names, secure a backup, then write. After a success no
// German name is left and the next start returns early; after a failure the names are still there
// and it tries again.
void _migrate_user_data_types_to_english(const UserDataWriteFailureHandler& on_failure) {
    const QString path = _get_user_data_path();
    if (!QFileInfo::exists(path)) return;

    // An unreadable file gives no definitions, so the function ends at the next line without a
    // backup.
    const UserData definitions = stored_user_field_definitions();
    if (!has_german_type_name(definitions)) return;

    const QString backup_path = QFileInfo(path).dir().filePath(USER_DATA_BACKUP_FILE_NAME);
    // An existing backup is kept as it is and does not stop the conversion, which matters when an
    // earlier start made the backup but failed to write.
    if (!QFileInfo::exists(backup_path)) {
        std::string error;
        if (!copy_keeping_modification_time(path, backup_path, error)) {
            // Without a backup the user's data are not touched; the next start tries again.
            std::cout << "⚠️ Sicherung der Benutzerdaten fehlgeschlagen, keine Umstellung: " << error << std::endl;
            return;
        }
    }

    // A German and an English name of one type: the later entry wins, in the
    // place of the first.
    UserData translated = UserData::object();
    for (const auto& [type, fields] : definitions.items()) translated[std::string(english_type_name(type))] = fields;
    // Counted before the object is moved away below. Two names of one type count once.
    const std::size_t type_count = translated.size();

    // Holds only the definitions; the merge in the write keeps the other keys and their places.
    UserData values = UserData::object();
    values[KEY_USER_FIELDS] = std::move(translated);
    if (_write_user_data_file(values, on_failure)) {
        std::cout << "✅ Benutzerdaten auf englische Typnamen umgestellt (" << type_count
                  << " Boxtypen). Sicherung: " << backup_path.toStdString() << std::endl;
    }
}

std::string read_startup_language() { return startup_language_from(read_startup_value(KEY_LANGUAGE)); }

int read_startup_ui_font_size() { return startup_ui_font_size_from(read_startup_value(KEY_UI_FONT_SIZE)); }

std::string read_startup_element_color_mode() {
    return startup_element_color_mode_from(read_startup_value(KEY_COLOR_MODE));
}

// Any text is an address; documents only carry it along.
std::string user_email_from(const UserData& value) { return value.is_string() ? value.get<std::string>() : ""; }

std::string read_user_email() { return user_email_from(read_startup_value(KEY_USER_EMAIL)); }

int read_startup_connector_circle_size() {
    return startup_connector_circle_size_from(read_startup_value(KEY_CIRCLE_SIZE));
}

// Works on values already read and touches no file. A missing key arrives as null, which each
// conversion turns into its default, so the object need not be filled up first.
StartupSettings startup_settings_from(const UserData& values) {
    StartupSettings settings;
    settings.language = startup_language_from(values.value(KEY_LANGUAGE, UserData()));
    settings.ui_font_size = startup_ui_font_size_from(values.value(KEY_UI_FONT_SIZE, UserData()));
    settings.element_color_mode = startup_element_color_mode_from(values.value(KEY_COLOR_MODE, UserData()));
    settings.connector_circle_size = startup_connector_circle_size_from(values.value(KEY_CIRCLE_SIZE, UserData()));
    settings.user_email = user_email_from(values.value(KEY_USER_EMAIL, UserData()));
    return settings;
}

NewDiagramSettings new_diagram_settings_from(const UserData& values) {
    NewDiagramSettings settings;
    // Separates three cases: null, a missing key or an empty text gives the default, another type
    // gives no value, and other text passes unchecked.
    const auto text_or = [](const UserData& value, const char* empty) -> std::optional<std::string> {
        if (value.is_null()) return empty;
        if (!value.is_string()) return std::nullopt;
        const std::string& text = value.get_ref<const std::string&>();
        return text.empty() ? std::string(empty) : text;
    };
    settings.language = text_or(values.value(KEY_LANGUAGE, UserData()), "de");
    settings.element_color_mode = text_or(values.value(KEY_COLOR_MODE, UserData()), "color");
    const UserData size = values.value(KEY_CIRCLE_SIZE, UserData());
    if (size.is_null() || (size.is_string() && size.get_ref<const std::string&>().empty()))
        settings.connector_circle_size = 100;
    else if (size.is_number_integer()) {
        // Read as long long so that a number too large for an int is noticed: 99999999999 lies
        // above 2147483647, so no size is set. Numbers such as 120.5 do not get here at all.
        const long long percent = size.get<long long>();
        // Out of an int's range it is no size at all.
        if (percent == 0)
            settings.connector_circle_size = 100;
        else if (percent >= std::numeric_limits<int>::min() && percent <= std::numeric_limits<int>::max())
            settings.connector_circle_size = int(percent);
    }
    settings.user_email = user_email_from(values.value(KEY_USER_EMAIL, UserData()));
    return settings;
}

NewDiagramSettings read_new_diagram_settings() {
    // The font size only fills its key; nothing in the new diagram settings is taken from it.
    return new_diagram_settings_from(_read_user_data_file(StartupSettings{}.ui_font_size));
}

namespace {

// Works on the text of the path: it need not exist, and symbolic links are not followed.
// "/x/../a.qelt" becomes "/a.qelt".
QString normal_path(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

std::vector<QString> stored_recent_documents() {
    // Reads the raw content, because _read_user_data_file does not hand out this key.
    return recent_documents_from(read_file_content(_get_user_data_path()).object.value(KEY_RECENT_DOCUMENTS, UserData()));
}

// Passes on a single key, so the merge leaves the rest of the file alone. No handler is given; a
// failure shows in the console line and the result.
bool write_recent_documents(const std::vector<QString>& paths) {
    UserData list = UserData::array();
    for (const QString& path : paths) list.push_back(path.toStdString());
    UserData values = UserData::object();
    values[KEY_RECENT_DOCUMENTS] = std::move(list);
    return _write_user_data_file(values);
}

}  // namespace

std::vector<QString> recent_documents_from(const UserData& value) {
    std::vector<QString> paths;
    if (!value.is_array()) return paths;
    for (const UserData& entry : value) {
        // Only accepted paths count towards the limit, so unusable entries take no place from
        // later ones.
        if (paths.size() == RECENT_DOCUMENTS_MAX) break;
        if (!entry.is_string()) continue;
        const QString path = QString::fromStdString(entry.get<std::string>());
        // A relative path would depend on the folder the program started in.
        if (path.isEmpty() || !QFileInfo(path).isAbsolute()) continue;
        // Cleaned before the comparison, so that two spellings of one path meet; the first one
        // keeps its place.
        const QString normal = normal_path(path);
        if (std::ranges::find(paths, normal) == paths.end()) paths.push_back(normal);
    }
    return paths;
}

std::vector<QString> read_recent_documents() { return stored_recent_documents(); }

bool remember_recent_document(const QString& path) {
    const QString normal = normal_path(path);
    std::vector<QString> paths = stored_recent_documents();
    // Erasing before inserting moves a known path to the front: b, a becomes a, b when a is opened
    // again. With a full list and a new path, the oldest entry falls off the end.
    std::erase(paths, normal);
    paths.insert(paths.begin(), normal);
    if (paths.size() > RECENT_DOCUMENTS_MAX) paths.resize(RECENT_DOCUMENTS_MAX);
    return write_recent_documents(paths);
}

bool forget_recent_document(const QString& path) {
    std::vector<QString> paths = stored_recent_documents();
    // A path that is not in the list counts as success and the file is not written.
    if (std::erase(paths, normal_path(path)) == 0) return true;
    return write_recent_documents(paths);
}

// Each of the calls below reads the file again on its own. Code that already holds the values can
// use startup_settings_from instead.
StartupSettings read_startup_settings() {
    StartupSettings settings;
    settings.language = read_startup_language();
    settings.ui_font_size = read_startup_ui_font_size();
    settings.element_color_mode = read_startup_element_color_mode();
    settings.connector_circle_size = read_startup_connector_circle_size();
    settings.user_email = read_user_email();
    return settings;
}

}  // namespace zv
