// A save killed at any moment leaves the old document or the new one, whole.

#include "documents/tests/save_loop/save_loop_contents.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace zv::testing {
namespace {

TEST(SaveKill, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Wertstrom.qelt");
    const QByteArray contents[2] = {QByteArray::fromStdString(large_document(0)),
                                    QByteArray::fromStdString(large_document(1))};
    QRandomGenerator random(20261221);
    int seen[2] = {0, 0};
    for (int round = 0; round < 40; ++round) {
        QProcess saver;
        saver.start(ZV_SAVE_LOOP, {path});
        ASSERT_TRUE(saver.waitForStarted(10000));
        ASSERT_TRUE(saver.waitForReadyRead(30000)) << "the save loop never finished its first save";
        ASSERT_EQ(saver.readLine().trimmed(), "ready");
        QThread::usleep(random.bounded(60000));  // anywhere within the next saves
        saver.kill();  // SIGKILL: no clean-up runs
        ASSERT_TRUE(saver.waitForFinished(10000));

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "round " << round;
        const QByteArray left = file.readAll();
        const bool old_or_new = left == contents[0] || left == contents[1];
        ASSERT_TRUE(old_or_new) << "round " << round << ": a torn file of " << left.size() << " bytes";
        ++seen[left == contents[0] ? 0 : 1];
    }
    // Kills landed at different moments: both contents were found whole.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

}  // namespace
}  // namespace zv::testing
