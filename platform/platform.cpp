/*
 * Answers questions about the host from environment variables, Qt's standard locations and the
 * font database. The lookups build on one another: the bold font file is sought in the fonts
 * folder, which is derived from the Windows directory. The walk through the font folders starts
 * only when the Segoe file is missing. That walk's result is the one thing kept between calls, so
 * a changed APPDATA or WINDIR counts at the next call.
 */
#include "platform/platform.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

namespace zv::platform {

namespace {

constexpr const char* USER_DATA_FOLDER_NAME = "QELT-Zuvudever-Tool";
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

}  // namespace

QString user_data_folder() {
    const QString appdata = qEnvironmentVariable("APPDATA");
    const QString base = appdata.isEmpty() ? QDir::homePath() : appdata;
    return QDir(base).filePath(USER_DATA_FOLDER_NAME);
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

}  // namespace zv::platform
