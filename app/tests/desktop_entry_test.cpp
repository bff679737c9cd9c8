// The desktop entry as the freedesktop validator reads it.

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(DesktopEntry, PassesTheValidatorWithoutAHint) {
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    const QString entry = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + "/../../packaging/zuvudever.desktop";
    ASSERT_TRUE(QFileInfo::exists(entry)) << entry.toStdString();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {entry});
    ASSERT_TRUE(process.waitForFinished(30'000));
    const QString said = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << said.toStdString();
    // Hints (such as two main categories) come with exit code 0; none is wanted.
    EXPECT_TRUE(said.trimmed().isEmpty()) << said.toStdString();
}

}  // namespace
