#include "documents/safe_file_replace.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zv {

namespace {

// The data must be on the disk before the rename makes them the file.
bool sync_to_disk(QFile& file) {
    if (!file.flush()) return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool write_whole_file(const QString& path, std::string_view bytes, std::string& error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file.errorString().toStdString();
        return false;
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !sync_to_disk(file)) {
        error = file.errorString().toStdString();
        return false;
    }
    file.close();
    return true;
}

#ifndef Q_OS_WIN
std::filesystem::path filesystem_path(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    return std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<std::size_t>(utf8.size()));
}
#endif

// QFile::rename refuses an existing target, so the system call is used
// directly: rename(2) replaces atomically on POSIX; on Windows MoveFileEx
// needs the replace flag.
bool rename_over(const QString& source, const QString& target, std::string& error) {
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

}  // namespace

QString temporary_path_for(const QString& target) { return target + ".tmp"; }

bool replace_file_contents(const QString& target, std::string_view bytes, std::string& error) {
    const QString tmp = temporary_path_for(target);
    if (write_whole_file(tmp, bytes, error) && rename_over(tmp, target, error)) return true;
    QFile::remove(tmp);  // a leftover that cannot be removed is harmless
    return false;
}

}  // namespace zv
