#pragma once
// What the program expects of its host system (written for Windows, kept
// runnable elsewhere): where the user data lives, where fonts are, the name of
// Ghostscript's console program, and opening files with the default viewer.

#include <QString>

namespace zv::platform {

// The folder of the user data file, its backup and the recovery copies:
// "QELT-Zuvudever-Tool" in the roaming application-data folder (APPDATA)
// where that is set (Windows, and the tests); otherwise on Windows the same
// folder in the home directory, and elsewhere the program's folder
// "zuvudever" in the XDG configuration folder ($XDG_CONFIG_HOME when it is
// an absolute path, else ~/.config). Creates nothing, except that where the
// XDG folder is in use, the folder of older versions in the home directory
// is moved over first (adopt_legacy_user_data_folder).
QString user_data_folder();

// Where user_data_folder() is, without moving anything.
QString user_data_folder_path();

// The folder older versions kept under the home directory where APPDATA was
// unset: "QELT-Zuvudever-Tool" there.
QString legacy_user_data_folder();

// Moves what `legacy` holds into `target`, once: the whole folder by one
// rename where `target` does not exist yet, otherwise entry by entry, never
// over an entry `target` already has (those stay in `legacy`). A symbolic
// link is moved as a link to the same file, also where it was relative.
// `legacy` goes once it is empty. Prints what was moved, and what was left,
// on the console (what was left once per run). Nothing happens where
// `legacy` does not exist.
void adopt_legacy_user_data_folder(const QString& legacy, const QString& target);

// The "Fonts" folder of the Windows directory (WINDIR, default "C:\Windows").
// Elsewhere the same where WINDIR is set, else the system-wide font folder.
QString windows_fonts_folder();

// "segoeuib.ttf" in the fonts folder where it exists, else the bold face of
// the fallback family found in the system's font folders. Where neither exists
// the Segoe path is returned, so that loading it fails and the caller falls
// back to its built-in font.
QString bold_font_file();

// "gswin64c" on Windows, "gs" elsewhere; looked up on the program search path.
QString ghostscript_program();

// The package of the system's software that brings ghostscript_program()
// ("ghostscript" on Debian and Ubuntu); empty where there is none to name.
QString ghostscript_package();

// "Segoe UI" where installed, else the fallback family "Open Sans", else the
// application's default family. Needs a QGuiApplication.
QString ui_font_family();

// Opens `path` with the system's default application; true when it started.
bool open_with_default_application(const QString& path);

// Why a file did not open with its default application.
enum class OpenFailure {
    none,
    missing,      // the file does not exist
    unreadable,   // it exists but cannot be read
    no_opener,    // the program that opens files by type is not installed (`opener` names it)
    not_started,  // the system started nothing for it
};
struct OpenResult {
    OpenFailure failure = OpenFailure::none;
    QString opener;  // the opening program, where the system has one ("xdg-open")
};
// Opens `path` as above and tells why not.
OpenResult open_file_with_default_application(const QString& path);

}  // namespace zv::platform
