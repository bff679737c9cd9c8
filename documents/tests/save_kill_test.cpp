// A save killed at any moment leaves the old document or the new one, whole,
// and the next completed save leaves nothing but the document beside it.

#include "documents/tests/save_loop/save_loop_contents.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <string>

namespace zv::testing {
namespace {

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Every name in the folder, hidden ones included, as one line.
std::string folder_entries(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .join(", ")
        .toStdString();
}

TEST(SaveKill, AKilledSaveLeavesTheOldOrTheNewFileWholeAndTheNextSaveNoTemporary) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Wertstrom.qelt");
    const QByteArray contents[2] = {QByteArray::fromStdString(large_document(0)),
                                    QByteArray::fromStdString(large_document(1))};
    QRandomGenerator random(20261221);
    int seen[2] = {0, 0};
    int kills_that_left_a_temporary = 0;
    for (int round = 0; round < 40; ++round) {
        QProcess saver;
        saver.start(ZV_SAVE_LOOP, {path});
        ASSERT_TRUE(saver.waitForStarted(10000));
        ASSERT_TRUE(saver.waitForReadyRead(30000)) << "the save loop never finished its first save";
        ASSERT_EQ(saver.readLine().trimmed(), "ready");
        QThread::usleep(random.bounded(60000));  // anywhere within the next saves
        saver.kill();  // SIGKILL: no clean-up runs
        ASSERT_TRUE(saver.waitForFinished(10000));

        const QByteArray left = file_bytes(path);
        const bool old_or_new = left == contents[0] || left == contents[1];
        ASSERT_TRUE(old_or_new) << "round " << round << ": a torn file of " << left.size() << " bytes";
        ++seen[left == contents[0] ? 0 : 1];
        if (folder_entries(dir.path()) != "Wertstrom.qelt") ++kills_that_left_a_temporary;

        QProcess completed;
        completed.start(ZV_SAVE_LOOP, {path, "--once"});
        ASSERT_TRUE(completed.waitForFinished(30000));
        ASSERT_EQ(completed.exitCode(), 0) << completed.readAllStandardError().toStdString();
        ASSERT_EQ(folder_entries(dir.path()), "Wertstrom.qelt") << "round " << round;
        ASSERT_TRUE(file_bytes(path) == contents[0]) << "round " << round;
    }
    // Kills landed at different moments: both contents were found whole, and
    // some kills came in the middle of a write, so the completed save had a
    // killed one's temporary file to remove.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(kills_that_left_a_temporary, 0);
}

}  // namespace
}  // namespace zv::testing
