#pragma once
// The independent readers the export tests check written files with
// (pdftotext, pdfinfo, rsvg-convert): a missing one fails the test.

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace zv::export_test {

// Runs a tool to its end; its standard output, or a failure naming it.
inline QByteArray run_tool(const QString& program, const QStringList& arguments) {
    const QString found = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(found.isEmpty()) << program.toStdString() << " is not installed";
    if (found.isEmpty()) return {};
    QProcess process;
    process.start(found, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Readers may give ligatures as one character ("ﬁ"): compared in their
// compatibility form, without white space.
inline QString without_spaces(QString text) {
    return text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression("\\s"));
}

}  // namespace zv::export_test
