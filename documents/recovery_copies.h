#pragma once
// Recovery copies: while a diagram has unsaved changes, each running instance
// keeps one complete document of it in the recovery folder of the user data
// folder. Every copy has a lock file its instance holds for as long as it
// runs, so that a starting instance offers only the copies of instances that
// are gone (after a crash or a kill) and never another running one's.
//
//   <user data folder>/QELT-Wiederherstellung/<instance>.qelt        the copy
//   <user data folder>/QELT-Wiederherstellung/<instance>.qelt.lock   its lock
//   <user data folder>/QELT-Wiederherstellung/beiseitegelegt/         unreadable copies

#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

inline constexpr const char* RECOVERY_FOLDER_NAME = "QELT-Wiederherstellung";
inline constexpr const char* RECOVERY_ASIDE_FOLDER_NAME = "beiseitegelegt";
inline constexpr const char* RECOVERY_COPY_SUFFIX = ".qelt";
inline constexpr const char* RECOVERY_LOCK_SUFFIX = ".lock";

// The folder of the recovery copies inside the user data folder.
QString recovery_folder();

// The lock of the copy at `copy_path`: "<copy>.lock".
QString recovery_lock_path(const QString& copy_path);

// A lock that counts as held only while the process that took it runs.
std::unique_ptr<QLockFile> recovery_lock(const QString& copy_path);

// This instance's copy: a new name in `folder` (created if missing) and its
// lock, taken. None when the folder cannot be made or the lock not taken;
// `error` says why.
struct InstanceCopy {
    QString path;
    std::unique_ptr<QLockFile> lock;
};
std::optional<InstanceCopy> claim_instance_copy(const QString& folder, std::string& error);

// A copy left behind by an instance that is gone. Its lock is held by this
// instance from the moment it is found, so that two starting instances never
// offer the same copy.
struct OrphanedCopy {
    QString path;
    QDateTime written;  // the file's modification time
    std::unique_ptr<QLockFile> lock;
};

// The copies in `folder` whose instance is gone, newest first. Lock files
// left without their copy are removed on the way.
std::vector<OrphanedCopy> find_orphaned_copies(const QString& folder);

// What a copy says about itself: the document's file name (empty when it had
// none) and the whole document text. `error` is set when the copy is not a
// document that can be read.
struct RecoveryCopyContent {
    QByteArray bytes;
    QString document_file_name;
    std::string error;  // for the console
    // Why, for the user (see _recovery_copy_reason).
    std::string reason_key;
    std::vector<std::pair<std::string, std::string>> reason_fill;
};
RecoveryCopyContent read_recovery_copy(const QString& path);

// Why a copy cannot be read, in the language of `translate`: the language
// table's sentence, a library's own words after it. Empty for a readable copy.
QString _recovery_copy_reason(const RecoveryCopyContent& content,
                              const std::function<QString(std::string_view key)>& translate);

// Removes a copy and its lock (the lock last, so that nobody takes the copy
// for an orphan in between).
void remove_recovery_copy(OrphanedCopy& copy);

// Moves an unreadable copy into the aside folder under a name that is not in
// use yet and releases its lock. Answers the new path; an empty one when it
// could not be moved (the copy then stays where it was).
QString put_recovery_copy_aside(OrphanedCopy& copy);

}  // namespace zv
