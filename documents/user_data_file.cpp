#include "documents/user_data_file.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace zv {

namespace {

constexpr const char* KEY_LANGUAGE = "bevorzugte_sprache";
constexpr const char* KEY_COLOR_MODE = "elementfarbe_modus";
constexpr const char* KEY_CIRCLE_SIZE = "verbinder_kreisgroesse";
constexpr const char* KEY_UI_FONT_SIZE = "schriftgroesse_programmfenster";
constexpr const char* KEY_USER_FIELDS = "user_box_field_definitions";

constexpr std::array<std::string_view, 3> STARTUP_LANGUAGES = {"de", "en", "es"};
constexpr std::array<std::string_view, 2> STARTUP_COLOR_MODES = {"color", "white"};
constexpr std::array<int, 4> STARTUP_UI_FONT_SIZES = {9, 10, 11, 12};
// The same steps as the connector circle sizes of the display settings.
constexpr std::array<int, 6> STARTUP_CIRCLE_SIZES = {100, 120, 140, 160, 180, 200};

UserData user_data_defaults(int current_ui_font_size) {
    UserData defaults = UserData::object();
    defaults[KEY_LANGUAGE] = "";
    defaults[KEY_COLOR_MODE] = "color";
    defaults[KEY_CIRCLE_SIZE] = 100;
    defaults[KEY_UI_FONT_SIZE] = current_ui_font_size;
    defaults[KEY_USER_FIELDS] = UserData::object();
    return defaults;
}

// What the file holds right now: its top-level object (empty where the file
// is missing or its top level is not an object), or an error where the file
// exists but cannot be opened, read or parsed.
struct FileContent {
    UserData object = UserData::object();
    std::string error;
};

FileContent read_file_content(const QString& path) {
    FileContent content;
    QFile file(path);
    if (!file.exists()) return content;
    if (!file.open(QIODevice::ReadOnly)) {
        content.error = file.errorString().toStdString();
        return content;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        content.error = file.errorString().toStdString();
        return content;
    }
    try {
        UserData parsed = UserData::parse(bytes.begin(), bytes.end());
        if (parsed.is_object()) content.object = std::move(parsed);
    } catch (const UserData::parse_error& e) {
        content.error = e.what();
    }
    return content;
}

UserData stored_user_field_definitions() {
    const UserData stored = read_file_content(_get_user_data_path()).object.value(KEY_USER_FIELDS, UserData::object());
    return stored.is_object() ? stored : UserData::object();
}

std::filesystem::path filesystem_path(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    return std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<std::size_t>(utf8.size()));
}

// Writes `bytes` to `path`, replacing what was there.
bool write_whole_file(const QString& path, const std::string& bytes, std::string& error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file.errorString().toStdString();
        return false;
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.flush()) {
        error = file.errorString().toStdString();
        return false;
    }
    file.close();
    return true;
}

// Replaces `target` by `source` in one rename step. QFile::rename refuses an
// existing target, so the system call is used directly: rename(2) replaces
// atomically on POSIX; on Windows MoveFileEx needs the replace flag.
bool replace_file(const QString& source, const QString& target, std::string& error) {
#ifdef Q_OS_WIN
    const QString native_source = QDir::toNativeSeparators(source);
    const QString native_target = QDir::toNativeSeparators(target);
    if (MoveFileExW(reinterpret_cast<LPCWSTR>(native_source.utf16()), reinterpret_cast<LPCWSTR>(native_target.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = std::system_category().message(static_cast<int>(GetLastError()));
    return false;
#else
    std::error_code ec;
    std::filesystem::rename(filesystem_path(source), filesystem_path(target), ec);
    if (!ec) return true;
    error = ec.message();
    return false;
#endif
}

// Copies `source` to the new file `target` with its content and modification
// time. A half-made copy is removed, so that a later start tries again.
bool copy_keeping_modification_time(const QString& source, const QString& target, std::string& error) {
    const std::filesystem::path from = filesystem_path(source);
    const std::filesystem::path to = filesystem_path(target);
    std::error_code ec;
    if (std::filesystem::copy_file(from, to, ec)) {
        const auto modified = std::filesystem::last_write_time(from, ec);
        if (!ec) std::filesystem::last_write_time(to, modified, ec);
        if (!ec) return true;
        std::error_code ignored;
        std::filesystem::remove(to, ignored);
    }
    error = ec ? ec.message() : "copy failed";
    return false;
}

bool report_write_failure(const QString& tmp_path, const std::string& error,
                          const UserDataWriteFailureHandler& on_failure) {
    QFile::remove(tmp_path);  // a leftover that cannot be removed is harmless
    std::cout << "Fehler in _write_user_data_file: " << error << std::endl;
    if (on_failure) on_failure(error);
    return false;
}

template <std::size_t N>
bool is_text_among(const UserData& value, const std::array<std::string_view, N>& allowed) {
    return value.is_string() && std::ranges::find(allowed, value.get_ref<const std::string&>()) != allowed.end();
}

// Only JSON integers count as whole numbers: a text "120" is not one, and
// neither is 120.0, which the program never writes.
template <std::size_t N>
bool is_whole_number_among(const UserData& value, const std::array<int, N>& allowed) {
    return value.is_number_integer() && std::ranges::find(allowed, value.get<long long>()) != allowed.end();
}

bool has_german_type_name(const UserData& definitions) {
    for (const auto& entry : definitions.items()) {
        if (english_type_name(entry.key()) != entry.key()) return true;
    }
    return false;
}

UserData read_startup_value(const char* key) {
    return _read_user_data_file(StartupSettings{}.ui_font_size)[key];
}

}  // namespace

std::string_view english_type_name(std::string_view name) {
    const auto entry = std::ranges::find(TYPE_NAMES_GERMAN_TO_ENGLISH, name, [](const auto& pair) { return pair.first; });
    return entry == TYPE_NAMES_GERMAN_TO_ENGLISH.end() ? name : entry->second;
}

QString _get_user_data_path() {
    const QString folder = platform::user_data_folder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(USER_DATA_FILE_NAME);
}

UserData _read_user_data_file(int current_ui_font_size) {
    UserData values = user_data_defaults(current_ui_font_size);
    const UserData stored = read_file_content(_get_user_data_path()).object;
    for (auto entry = values.begin(); entry != values.end(); ++entry) {
        const auto found = stored.find(entry.key());
        if (found != stored.end()) entry.value() = *found;
    }
    if (!values[KEY_USER_FIELDS].is_object()) values[KEY_USER_FIELDS] = UserData::object();
    return values;
}

bool _write_user_data_file(UserData& values, const UserDataWriteFailureHandler& on_failure) {
    const QString path = _get_user_data_path();
    const QString tmp_path = path + ".tmp";

    // An unreadable file is never overwritten: it may still hold the user's data.
    FileContent current = read_file_content(path);
    if (!current.error.empty()) return report_write_failure(tmp_path, current.error, on_failure);

    UserData merged = std::move(current.object);
    if (values.is_object()) {
        for (const auto& [key, value] : values.items()) merged[key] = value;
    }
    if (!merged[KEY_USER_FIELDS].is_object()) merged[KEY_USER_FIELDS] = UserData::object();

    std::string error;
    try {
        const std::string text = merged.dump(2, ' ', false);
        if (!write_whole_file(tmp_path, text, error) || !replace_file(tmp_path, path, error))
            return report_write_failure(tmp_path, error, on_failure);
    } catch (const UserData::exception& e) {  // a text that is not valid UTF-8
        return report_write_failure(tmp_path, e.what(), on_failure);
    }
    values = std::move(merged);
    return true;
}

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
    UserData values = _read_user_data_file(current_ui_font_size);
    values[KEY_USER_FIELDS] = definitions;
    _write_user_data_file(values, on_failure);
}

void _migrate_user_data_types_to_english(const UserDataWriteFailureHandler& on_failure) {
    const QString path = _get_user_data_path();
    if (!QFileInfo::exists(path)) return;

    const UserData definitions = stored_user_field_definitions();
    if (!has_german_type_name(definitions)) return;

    const QString backup_path = QFileInfo(path).dir().filePath(USER_DATA_BACKUP_FILE_NAME);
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
    const std::size_t type_count = translated.size();

    UserData values = UserData::object();
    values[KEY_USER_FIELDS] = std::move(translated);
    if (_write_user_data_file(values, on_failure)) {
        std::cout << "✅ Benutzerdaten auf englische Typnamen umgestellt (" << type_count
                  << " Boxtypen). Sicherung: " << backup_path.toStdString() << std::endl;
    }
}

std::string read_startup_language() {
    const UserData value = read_startup_value(KEY_LANGUAGE);
    return is_text_among(value, STARTUP_LANGUAGES) ? value.get<std::string>() : StartupSettings{}.language;
}

int read_startup_ui_font_size() {
    const UserData value = read_startup_value(KEY_UI_FONT_SIZE);
    return is_whole_number_among(value, STARTUP_UI_FONT_SIZES) ? value.get<int>() : StartupSettings{}.ui_font_size;
}

std::string read_startup_element_color_mode() {
    const UserData value = read_startup_value(KEY_COLOR_MODE);
    return is_text_among(value, STARTUP_COLOR_MODES) ? value.get<std::string>() : StartupSettings{}.element_color_mode;
}

int read_startup_connector_circle_size() {
    const UserData value = read_startup_value(KEY_CIRCLE_SIZE);
    return is_whole_number_among(value, STARTUP_CIRCLE_SIZES) ? value.get<int>()
                                                              : StartupSettings{}.connector_circle_size;
}

StartupSettings read_startup_settings() {
    StartupSettings settings;
    settings.language = read_startup_language();
    settings.ui_font_size = read_startup_ui_font_size();
    settings.element_color_mode = read_startup_element_color_mode();
    settings.connector_circle_size = read_startup_connector_circle_size();
    return settings;
}

}  // namespace zv
