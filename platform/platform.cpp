#include "platform/platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace zv::platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* USER_DATA_FOLDER_NAME = "QELT-Zuvudever-Tool";
// The program's own folder in the XDG configuration folder.
constexpr const char* XDG_FOLDER_NAME = "zuvudever";
constexpr const char* SEGOE_BOLD_FILE_NAME = "segoeuib.ttf";
constexpr const char* SEGOE_UI_FAMILY = "Segoe UI";
constexpr const char* FALLBACK_FAMILY = "Open Sans";
constexpr const char* FALLBACK_BOLD_FILE_NAME = "OpenSans-Bold.ttf";

// Outside Windows an unset WINDIR gives an empty string, which windows_fonts_folder takes as the
// sign to use Qt's font folders.
QString windows_directory() {
    const QString windir = qEnvironmentVariable("WINDIR");
#ifdef Q_OS_WIN
    return windir.isEmpty() ? QStringLiteral("C:\\Windows") : windir;
#else
    return windir;
#endif
}

// Searches the system's font folders (and their subfolders) once per run:
// installed fonts do not change while the program runs, and the walk is not
// free on a machine with many fonts.
QString fallback_bold_font_file() {
    // An empty result is kept too, so a font installed while the program runs is found only after
    // a restart.
    static const QString found = [] {
        for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
            QDirIterator it(folder, {FALLBACK_BOLD_FILE_NAME}, QDir::Files, QDirIterator::Subdirectories);
            // The first hit wins, in the order in which Qt lists the folders.
            if (it.hasNext()) return it.next();
        }
        return QString();
    }();
    return found;
}

bool uses_xdg_folder() {
#ifdef Q_OS_WIN
    return false;
#else
    return qEnvironmentVariable("APPDATA").isEmpty();
#endif
}

// The XDG base directory rule: a relative or empty $XDG_CONFIG_HOME is
// ignored.
QString xdg_config_home() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) return configured;
    return QDir(QDir::homePath()).filePath(".config");
}

fs::path fs_path(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

std::string shown(const fs::path& path) { return path.string(); }

// What a move did, for its console lines.
struct MoveReport {
    bool moved = false;
    std::vector<std::string> left;    // already at the new place
    std::vector<std::string> failed;  // with the reason
};

bool exists_or_is_link(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

void move_entry(const fs::path& from, const fs::path& to, MoveReport& report);

// A folder renamed whole takes its relative links along, which then point
// elsewhere; such a folder moves entry by entry.
bool holds_relative_link(const fs::path& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_symlink(ec)) continue;
        if (fs::read_symlink(it->path(), ec).is_relative()) return true;
    }
    return bool(ec);
}

// Everything in `from` into the folder `to` (made where missing); `from`
// goes once it is empty.
void move_contents(const fs::path& from, const fs::path& to, MoveReport& report) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        report.failed.push_back(shown(to) + ": " + ec.message());
        return;
    }
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) {
        report.failed.push_back(shown(from) + ": " + ec.message());
        return;
    }
    for (const fs::path& entry : entries) move_entry(entry, to / entry.filename(), report);
    if (fs::is_empty(from, ec) && !ec) fs::remove(from, ec);
}

// A link is made anew beside its new name, pointing where the old one did:
// renamed as it is, a relative link would point elsewhere.
void move_link(const fs::path& from, const fs::path& to, MoveReport& report) {
    std::error_code ec;
    fs::path target = fs::read_symlink(from, ec);
    if (!ec && target.is_relative()) target = (from.parent_path() / target).lexically_normal();
    if (!ec) fs::create_symlink(target, to, ec);
    if (!ec) fs::remove(from, ec);
    if (ec) {
        report.failed.push_back(shown(from) + ": " + ec.message());
        return;
    }
    report.moved = true;
}

void move_entry(const fs::path& from, const fs::path& to, MoveReport& report) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(from, ec);
    if (fs::is_symlink(status)) {
        if (exists_or_is_link(to))
            report.left.push_back(shown(from));
        else
            move_link(from, to, report);
        return;
    }
    if (fs::is_directory(status)) {
        // A folder both places have (the recovery copies) is merged.
        if (exists_or_is_link(to) && !(fs::is_directory(fs::symlink_status(to, ec)))) {
            report.left.push_back(shown(from));
            return;
        }
        if (!exists_or_is_link(to) && !holds_relative_link(from)) {
            fs::rename(from, to, ec);
            if (!ec) {
                report.moved = true;
                return;
            }
        }
        move_contents(from, to, report);  // also where the rename crossed file systems
        return;
    }
    if (exists_or_is_link(to)) {
        report.left.push_back(shown(from));
        return;
    }
    fs::rename(from, to, ec);
    if (ec) {
        // Another file system: a copy with its mode and time, then the old one goes.
        std::error_code copy_error;
        if (fs::copy_file(from, to, fs::copy_options::none, copy_error)) {
            fs::permissions(to, fs::status(from, ec).permissions(), ec);
            fs::last_write_time(to, fs::last_write_time(from, ec), ec);
            fs::remove(from, ec);
            report.moved = true;
            return;
        }
        report.failed.push_back(shown(from) + ": " + copy_error.message());
        return;
    }
    report.moved = true;
}

// A line that the same folder's move was left unfinished is printed once per
// run: the folder is asked for at every read of the user data.
bool first_time(const std::string& line) {
    static std::mutex mutex;
    static std::set<std::string> printed;
    const std::lock_guard lock(mutex);
    return printed.insert(line).second;
}

}  // namespace

void adopt_legacy_user_data_folder(const QString& legacy, const QString& target) {
    const fs::path from = fs_path(legacy);
    const fs::path to = fs_path(target);
    if (!exists_or_is_link(from)) return;
    MoveReport report;
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (fs::is_symlink(fs::symlink_status(from, ec))) {
        // The user keeps the folder elsewhere: the link moves, the folder stays.
        if (exists_or_is_link(to))
            report.left.push_back(shown(from));
        else
            move_link(from, to, report);
    } else if (fs::is_directory(fs::symlink_status(from, ec))) {
        move_entry(from, to, report);
    } else {
        report.left.push_back(shown(from));
    }
    if (report.moved)
        std::cout << "📦 Benutzerdaten an den neuen Ort verschoben: " << shown(from) << " → " << shown(to) << std::endl;
    for (const std::string& path : report.left) {
        const std::string line = "⚠️ Benutzerdaten nicht verschoben, am neuen Ort liegt schon eine Datei dieses Namens: " +
                                 path + " (neuer Ort: " + shown(to) + ")";
        if (first_time(line)) std::cout << line << std::endl;
    }
    for (const std::string& failure : report.failed) {
        const std::string line = "❌ Benutzerdaten nicht verschoben: " + failure;
        if (first_time(line)) std::cout << line << std::endl;
    }
}

QString legacy_user_data_folder() { return QDir(QDir::homePath()).filePath(USER_DATA_FOLDER_NAME); }

QString user_data_folder_path() {
    if (!uses_xdg_folder()) {
        const QString appdata = qEnvironmentVariable("APPDATA");
        const QString base = appdata.isEmpty() ? QDir::homePath() : appdata;
        return QDir(base).filePath(USER_DATA_FOLDER_NAME);
    }
    return QDir(xdg_config_home()).filePath(XDG_FOLDER_NAME);
}

QString user_data_folder() {
    const QString folder = user_data_folder_path();
    if (uses_xdg_folder()) adopt_legacy_user_data_folder(legacy_user_data_folder(), folder);
    return folder;
}

QString windows_fonts_folder() {
    const QString windir = windows_directory();
    if (!windir.isEmpty()) return QDir(windir).filePath("Fonts");
    const QStringList system_folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    // The list runs from the user's own folders to the system-wide ones.
    return system_folders.isEmpty() ? QString() : system_folders.last();
}

QString bold_font_file() {
    const QString segoe = QDir(windows_fonts_folder()).filePath(SEGOE_BOLD_FILE_NAME);
    if (QFileInfo::exists(segoe)) return segoe;
    const QString fallback = fallback_bold_font_file();
    return fallback.isEmpty() ? segoe : fallback;
}

QString ghostscript_program() {
#ifdef Q_OS_WIN
    return QStringLiteral("gswin64c");
#else
    return QStringLiteral("gs");
#endif
}

QString ghostscript_package() {
#ifdef Q_OS_LINUX
    return QStringLiteral("ghostscript");
#else
    return {};
#endif
}

QString ui_font_family() {
    const QStringList families = QFontDatabase::families();
    if (families.contains(SEGOE_UI_FAMILY)) return SEGOE_UI_FAMILY;
    if (families.contains(FALLBACK_FAMILY)) return FALLBACK_FAMILY;
    return QGuiApplication::font().family();
}

bool open_with_default_application(const QString& path) {
    // fromLocalFile keeps characters such as # and % part of the file name; parsed as a URL they
    // would have a meaning of their own.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

OpenResult open_file_with_default_application(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {OpenFailure::missing, {}};
    if (!info.isReadable()) return {OpenFailure::unreadable, {}};
    if (open_with_default_application(path)) return {};
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The desktop services hand the file to xdg-open and tell no reason;
    // its absence is the one they leave to find out.
    const QString opener = QStringLiteral("xdg-open");
    if (QStandardPaths::findExecutable(opener).isEmpty()) return {OpenFailure::no_opener, opener};
    return {OpenFailure::not_started, opener};
#else
    return {OpenFailure::not_started, {}};
#endif
}

}  // namespace zv::platform
