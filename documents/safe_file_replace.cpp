#include "documents/safe_file_replace.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <system_error>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <QDir>
#include <QFileInfo>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#endif

namespace zv {

namespace {

constexpr int UNIQUE_LETTERS = 6;
constexpr int NAME_ATTEMPTS = 100;

QString random_letters() {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString letters;
    for (int i = 0; i < UNIQUE_LETTERS; ++i)
        letters += QLatin1Char(ALPHABET[QRandomGenerator::global()->bounded(int(sizeof ALPHABET) - 1)]);
    return letters;
}

}  // namespace

#ifdef Q_OS_WIN

// Windows replaces a link itself rather than writing through it, and keeps
// no Unix modes; what stays is the unique exclusive name and one rename.
namespace {

std::wstring native(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

std::string failure(const QString& path, DWORD code) {
    return QDir::toNativeSeparators(path).toStdString() + ": " + std::system_category().message(int(code));
}

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool replace_file_contents(const QString& target, std::string_view bytes, std::string& error) {
    const QFileInfo info(target);
    const QString real = info.isSymbolicLink() && info.exists() ? info.canonicalFilePath() : target;
    const DWORD attributes = GetFileAttributesW(native(real).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        error = failure(real, ERROR_ACCESS_DENIED);
        return false;
    }
    QString temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD code = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < NAME_ATTEMPTS && code == ERROR_FILE_EXISTS; ++attempt) {
        temporary = real + ".tmp-" + random_letters();
        file = CreateFileW(native(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        code = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = failure(QFileInfo(real).absolutePath(), code);
        return false;
    }
    bool ok = write_all(file, bytes) && FlushFileBuffers(file);
    if (!ok) code = GetLastError();
    CloseHandle(file);
    if (ok && !MoveFileExW(native(temporary).c_str(), native(real).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        code = GetLastError();
    }
    if (!ok) {
        DeleteFileW(native(temporary).c_str());
        error = failure(real, code);
    }
    return ok;
}

#else

namespace {

// Paths in the file system's own encoding.
using Path = std::string;

std::string failure(const Path& path, int code) {
    return QFile::decodeName(QByteArray::fromStdString(path)).toStdString() + ": " +
           std::generic_category().message(code);
}

Path folder_of(const Path& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == Path::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

Path name_of(const Path& path) {
    const std::size_t slash = path.rfind('/');
    return slash == Path::npos ? path : path.substr(slash + 1);
}

Path joined(const Path& folder, const Path& name) { return folder.back() == '/' ? folder + name : folder + "/" + name; }

bool read_link(const Path& link, Path& destination) {
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) return false;
        if (std::size_t(length) < buffer.size()) {
            buffer.resize(std::size_t(length));
            destination = std::move(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Follows the chain of links from `path` to the file that holds the content.
// A dangling link ends at the file it names, which the save then creates.
bool resolve_link_chain(Path& path, std::string& error) {
    constexpr int MAX_LINKS = 40;  // the kernel's own limit
    for (int link = 0; link <= MAX_LINKS; ++link) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) return true;
            error = failure(path, errno);
            return false;
        }
        if (!S_ISLNK(status.st_mode)) return true;
        Path destination;
        if (!read_link(path, destination)) {
            error = failure(path, errno);
            return false;
        }
        path = destination.front() == '/' ? destination : joined(folder_of(path), destination);
    }
    error = failure(path, ELOOP);
    return false;
}

struct Target {
    Path path;
    bool exists = false;
    struct stat status {};
};

// Refuses what the rename would otherwise replace although the user may not
// write it: a read-only file, a file in a read-only folder, a folder.
bool check_target(Target& target, std::string& error) {
    if (::stat(target.path.c_str(), &target.status) == 0) {
        target.exists = true;
        if (S_ISDIR(target.status.st_mode)) {
            error = failure(target.path, EISDIR);
            return false;
        }
        if (!S_ISREG(target.status.st_mode)) {
            error = failure(target.path, EINVAL);
            return false;
        }
        if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
            error = failure(target.path, errno);
            return false;
        }
    } else if (errno != ENOENT) {
        error = failure(target.path, errno);
        return false;
    }
    const Path folder = folder_of(target.path);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        error = failure(folder, errno);
        return false;
    }
    return true;
}

// "<name>.tmp-", shortened where a long name would not leave room for the
// unique letters (cut at a character, not inside one).
Path temporary_prefix(const Path& name) {
    const std::size_t room = NAME_MAX - (sizeof ".tmp-" - 1) - UNIQUE_LETTERS;
    std::size_t cut = std::min(name.size(), room);
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + ".tmp-";
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool still_named(int fd, const Path& path) {
    struct stat open_status {}, named_status {};
    return ::fstat(fd, &open_status) == 0 && ::lstat(path.c_str(), &named_status) == 0 &&
           same_file(open_status, named_status);
}

// A save holds a lock on its temporary file while it runs, so that the
// clean-up of another save tells a live temporary from a killed one's. The
// clean-up may have taken the name just before the lock: then the name no
// longer leads to this file and another name is tried.
bool lock_while_writing(int fd, const Path& path) {
    int locked;
    do locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) return true;  // no locks on this file system: no clean-up can take it either
    return still_named(fd, path);
}

struct Temporary {
    Path path;
    int fd = -1;
};

bool create_temporary(const Path& real_path, Temporary& temporary, std::string& error) {
    const Path folder = folder_of(real_path);
    const Path prefix = temporary_prefix(name_of(real_path));
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const Path path = joined(folder, prefix + random_letters().toStdString());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = failure(folder, errno);
            return false;
        }
        if (lock_while_writing(fd, path)) {
            temporary = {path, fd};
            return true;
        }
        ::close(fd);
    }
    error = failure(folder, EEXIST);
    return false;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 1u << 30));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// The umask cannot be read without setting it, which would race with other
// threads creating files; the kernel reports it in the process status.
mode_t current_umask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Owner and group first: changing them clears the set-id bits that the mode
// then restores. A process may not give a file away (EPERM): it keeps its
// own owner, and the target's group where it belongs to it. A file system
// without Unix modes refuses them (EPERM) and has the same fixed mode for
// both files.
bool give_target_attributes(int fd, const Target& target) {
    mode_t mode = 0666 & ~current_umask();
    if (target.exists) {
        if (::fchown(fd, target.status.st_uid, target.status.st_gid) != 0) {
            if (errno != EPERM) return false;
            if (::fchown(fd, uid_t(-1), target.status.st_gid) != 0 && errno != EPERM) return false;
        }
        mode = target.status.st_mode & 07777;
    }
    return ::fchmod(fd, mode) == 0 || errno == EPERM;
}

bool sync_file(int fd) {
    int synced;
    do synced = ::fsync(fd);
    while (synced != 0 && errno == EINTR);
    return synced == 0;
}

// The rename is on the disk only once the folder is. The new content is in
// place already: a folder that cannot be flushed (some file systems refuse)
// does not make the save a failure.
void sync_folder(const Path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    sync_file(fd);
    ::close(fd);
}

// Removes what killed saves of this file left behind: temporary files of
// its name that no running save holds locked.
void remove_stale_temporaries(const Path& real_path) {
    const Path folder = folder_of(real_path);
    const Path prefix = temporary_prefix(name_of(real_path));
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const Path name = entry->d_name;
        if (name.size() != prefix.size() + UNIQUE_LETTERS || name.compare(0, prefix.size(), prefix) != 0) continue;
        const Path path = joined(folder, name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            still_named(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(listing);
}

}  // namespace

bool replace_file_contents(const QString& target_path, std::string_view bytes, std::string& error) {
    if (target_path.isEmpty()) {
        error = failure("", ENOENT);
        return false;
    }
    Target target{QFile::encodeName(target_path).toStdString()};
    if (!resolve_link_chain(target.path, error) || !check_target(target, error)) return false;
    Temporary temporary;
    if (!create_temporary(target.path, temporary, error)) return false;

    bool written = give_target_attributes(temporary.fd, target);
    if (!written) {
        error = failure(temporary.path, errno);
    } else if (!write_all(temporary.fd, bytes) || !sync_file(temporary.fd) ||
               ::rename(temporary.path.c_str(), target.path.c_str()) != 0) {
        written = false;
        error = failure(target.path, errno);
    }
    if (!written) ::unlink(temporary.path.c_str());
    ::close(temporary.fd);  // after the rename: the lock marks the file as live until then
    if (!written) return false;
    sync_folder(folder_of(target.path));
    remove_stale_temporaries(target.path);
    return true;
}

#endif

}  // namespace zv
