#pragma once
// Tests of what a high-density screen shows: QT_SCALE_FACTOR is read once,
// when the application starts, so such a test runs itself again in a child
// process of the same test program with the factor set.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace zv::testing {

// True in the child, on the double-density screen: the test goes on there.
// False in the parent, after the child ran `test_name` ("Suite.Test"); the
// parent's result is the child's.
inline bool on_double_density_screen(const char* test_name) {
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2")) return true;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", "2");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test_name});
    EXPECT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    return false;
}

}  // namespace zv::testing
