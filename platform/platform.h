#pragma once
// What the program expects of its host system (written for Windows, kept
// runnable elsewhere): where the user data lives, where fonts are, the name of
// Ghostscript's console program, and opening files with the default viewer.

#include <QString>

namespace zv::platform {

// The folder "QELT-Zuvudever-Tool" in the roaming application-data folder
// (APPDATA), or in the home directory where APPDATA is unset or empty.
// Only computes the path; creates nothing.
QString user_data_folder();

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

// "Segoe UI" where installed, else the fallback family "Open Sans", else the
// application's default family. Needs a QGuiApplication.
QString ui_font_family();

// Opens `path` with the system's default application; true when it started.
bool open_with_default_application(const QString& path);

}  // namespace zv::platform
