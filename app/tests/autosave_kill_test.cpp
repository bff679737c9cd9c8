// A program killed (SIGKILL) at a random moment while it edits and
// autosaves leaves a copy that the next start finds whole, holding the
// diagram of the last autosave that completed or of the one after it.

#include "documents/recovery_copies.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>

namespace zv {
namespace {

struct KillRun {
    double last_written = -1;  // the box's x in the last copy reported complete
    double last_writing = -1;  // ... and in the last one begun
    int copies_reported = 0;
    void take(const QByteArray& line) {
        if (line.startsWith("writing ")) last_writing = line.mid(8).toDouble();
        if (line.startsWith("written ")) {
            last_written = line.mid(8).toDouble();
            ++copies_reported;
        }
    }
};

// Starts the loop, lets it report `copies` complete copies (and run on a
// random moment more), then kills it.
KillRun run_and_kill(const QString& appdata, int copies, int extra_ms) {
    QProcess loop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("APPDATA", appdata);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    loop.setProcessEnvironment(environment);
    loop.start(ZV_AUTOSAVE_KILL_LOOP, {});
    KillRun run;
    EXPECT_TRUE(loop.waitForStarted(10000));
    QByteArray pending;
    while (run.copies_reported < copies && loop.state() == QProcess::Running) {
        if (!loop.waitForReadyRead(20000)) break;
        pending += loop.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            run.take(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    if (extra_ms > 0) loop.waitForFinished(extra_ms);
    ::kill(pid_t(loop.processId()), SIGKILL);
    loop.waitForFinished(10000);
    pending += loop.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n')) run.take(line);
    return run;
}

TEST(AutosaveKillTest, EveryKillLeavesTheLastCompletedCopyWhole) {
    QRandomGenerator random(20270101);
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir appdata;
        ASSERT_TRUE(appdata.isValid());
        const KillRun run = run_and_kill(appdata.path(), 1 + int(random.bounded(6)), int(random.bounded(400)));
        ASSERT_GE(run.copies_reported, 1) << "round " << round << ": the loop wrote no copy";

        qputenv("APPDATA", appdata.path().toUtf8());
        std::vector<OrphanedCopy> found = find_orphaned_copies(recovery_folder());
        ASSERT_EQ(found.size(), 1u) << "round " << round << ": the killed instance's copy is an orphan now";
        const RecoveryCopyContent content = read_recovery_copy(found[0].path);
        ASSERT_TRUE(content.error.empty()) << "round " << round << ": " << content.error;
        const auto document = nlohmann::ordered_json::parse(content.bytes.toStdString());
        ASSERT_EQ(document["boxes"].size(), 1u) << "round " << round;
        const double x = document["boxes"][0]["dict_box_log_x"].get<double>();
        // Killed after the copy reported last, or after the one begun was
        // complete but before it was reported.
        EXPECT_TRUE(x == run.last_written || x == run.last_writing)
            << "round " << round << ": copy holds x = " << x << ", last written " << run.last_written
            << ", last begun " << run.last_writing;
        found.clear();
        qunsetenv("APPDATA");
    }
}

}  // namespace
}  // namespace zv
