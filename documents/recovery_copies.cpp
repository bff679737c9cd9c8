/*
 * Gives each running instance a copy name guarded by a lock file, and finds, reads, deletes or
 * sets aside the copies whose locks nobody holds any more. The lock alone decides ownership:
 * claiming takes it without creating the copy itself, and the search takes it for each copy it
 * returns. Whoever holds the returned struct therefore holds the copy, until removal or setting
 * aside releases the lock. Reading takes no lock and reports failures as a console text plus a
 * language key, which are worded for the user later.
 */
#include "documents/recovery_copies.h"

#include "documents/json_reader.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace zv {

QString recovery_folder() { return QDir(platform::user_data_folder()).filePath(RECOVERY_FOLDER_NAME); }

QString recovery_lock_path(const QString& copy_path) { return copy_path + RECOVERY_LOCK_SUFFIX; }

std::unique_ptr<QLockFile> recovery_lock(const QString& copy_path) {
    auto lock = std::make_unique<QLockFile>(recovery_lock_path(copy_path));
    // Only a dead owner makes a lock stale, never its age: an instance may
    // run for days.
    lock->setStaleLockTime(0);
    return lock;
}

std::optional<InstanceCopy> claim_instance_copy(const QString& folder, std::string& error) {
    if (!QDir().mkpath(folder)) {
        error = "cannot create the folder " + folder.toStdString();
        return std::nullopt;
    }
    // The copies are the user's diagrams, whatever mode their documents have:
    // nobody else may look into the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The time stamp stays the same over all attempts; only the random part changes. Process 4321
    // drawing 42 gets "<stamp>-4321-00042.qelt".
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral("%1-%2-%3%4")
                                 .arg(stamp)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->generate() % 100000, 5, 10, QChar(u'0'))
                                 .arg(RECOVERY_COPY_SUFFIX);
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path)) continue;
        auto lock = recovery_lock(path);
        // Does not wait: a name locked by someone else just costs one attempt. The lock moves into
        // the result, because destroying a held QLockFile would release it.
        if (lock->tryLock(0)) return InstanceCopy{path, std::move(lock)};
        // LockFailedError means another holder, so a new name may help. Other errors, such as
        // missing write permission, end the search at once.
        if (lock->error() != QLockFile::LockFailedError) {
            error = "cannot create the lock file " + recovery_lock_path(path).toStdString();
            return std::nullopt;
        }
    }
    error = "no free name for a recovery copy in " + folder.toStdString();
    return std::nullopt;
}

std::vector<OrphanedCopy> find_orphaned_copies(const QString& folder) {
    std::vector<OrphanedCopy> found;
    const QDir dir(folder);
    const QString copy_pattern = QStringLiteral("*") + RECOVERY_COPY_SUFFIX;
    // The pattern must match the whole name, so "a.qelt.lock" is not listed, and the files-only
    // filter leaves out the aside folder.
    for (const QFileInfo& info : dir.entryInfoList({copy_pattern}, QDir::Files | QDir::Hidden)) {
        auto lock = recovery_lock(info.absoluteFilePath());
        // A lock held by a running instance fails; a dead owner's lock is
        // taken over.
        if (!lock->tryLock(0)) continue;
        found.push_back({info.absoluteFilePath(), info.lastModified(), std::move(lock)});
    }
    const QString lock_pattern = copy_pattern + RECOVERY_LOCK_SUFFIX;
    // A running instance may hold a lock before its copy exists. Its lock refuses tryLock and
    // stays; a dead one is taken over, and unlocking deletes the file.
    for (const QFileInfo& info : dir.entryInfoList({lock_pattern}, QDir::Files | QDir::Hidden)) {
        // Cuts the five characters of the suffix: "a.qelt.lock" becomes "a.qelt".
        const QString copy = info.absoluteFilePath().chopped(int(qstrlen(RECOVERY_LOCK_SUFFIX)));
        if (QFileInfo::exists(copy)) continue;
        QLockFile lock(info.absoluteFilePath());
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) lock.unlock();  // a dead instance's lock without a copy
    }
    std::ranges::sort(found, [](const OrphanedCopy& a, const OrphanedCopy& b) { return a.written > b.written; });
    return found;
}

RecoveryCopyContent read_recovery_copy(const QString& path) {
    RecoveryCopyContent content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        content.error = file.errorString().toStdString();
        content.reason_key = "language_popup_text_document_reason_unopenable";
        content.reason_fill = {{"detail", content.error}};
        return content;
    }
    // Stays filled when parsing fails below, so the caller still has the raw content.
    content.bytes = file.readAll();
    const JsonReadResult json =
        read_json_text(std::string_view(content.bytes.constData(), std::size_t(content.bytes.size())));
    if (!json.value) {
        content.error = json.error;
        content.reason_key = json.reason_key;
        content.reason_fill = json.reason_fill;
        return content;
    }
    // Valid JSON such as `[]` or `3` ends here.
    if (!json.value->is_object()) {
        content.error = "kein Dokument: kein JSON-Objekt";
        content.reason_key = "language_popup_text_document_reason_no_object";
        return content;
    }
    // A missing or non-text name is no error; the file name just stays empty.
    const auto name = json.value->find("meta_file_name");
    if (name != json.value->end() && name->is_string())
        content.document_file_name = QString::fromStdString(name->get<std::string>());
    return content;
}

QString _recovery_copy_reason(const RecoveryCopyContent& content,
                              const std::function<QString(std::string_view key)>& translate) {
    if (content.reason_key.empty()) return {};
    return _reason_text(content.reason_key, content.reason_fill, translate);
}

void remove_recovery_copy(OrphanedCopy& copy) {
    QFile::remove(copy.path);
    if (copy.lock) copy.lock->unlock();
}

QString put_recovery_copy_aside(OrphanedCopy& copy) {
    const QDir aside(QDir(QFileInfo(copy.path).absolutePath()).filePath(RECOVERY_ASIDE_FOLDER_NAME));
    if (!QDir().mkpath(aside.path())) return {};
    const QString base = QFileInfo(copy.path).completeBaseName();
    QString target = aside.filePath(QFileInfo(copy.path).fileName());
    // If "a.qelt" is taken, tries "a (2).qelt", then "a (3).qelt", and so on.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = aside.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(RECOVERY_COPY_SUFFIX));
    // QFile::rename never overwrites an existing file. On failure the lock stays held, so no other
    // instance picks up the copy meanwhile.
    if (!QFile::rename(copy.path, target)) return {};
    if (copy.lock) copy.lock->unlock();
    return target;
}

}  // namespace zv
