// The PNG export command of the window while an export runs.

#include "app/value_stream_tool.h"
#include "elements/boxes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zv {
namespace {

struct Shown {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

class PngExportCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(appdata_.isValid() && files_.isValid());
        // Set before the window is constructed, so that its constructor already sees the temporary
        // folder.
        qputenv("APPDATA", appdata_.path().toUtf8());
        tool_ = std::make_unique<ValueStreamTool>();
        tool_->set_close_prompt_for_tests([] { return CloseAnswer::No; });
        DocumentDialogs& d = tool_->document_dialogs();
        d.choose_export_path = [this](const QString&, const QString&, const QString&,
                                      const QString&) -> std::optional<QString> {
            ++export_dialogs_;
            return files_.filePath("Bild.png");
        };
        d.show_message = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            shown_.push_back({icon, title, text});
        };
    }
    void TearDown() override {
        tool_->close();
        tool_.reset();
    }

    // A Ghostscript that takes its time, stopped by the export's limit.
    void slow_ghostscript() {
        const QString slow = files_.filePath("gs-slow");
        QFile script(slow);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // With exec the sleep takes over the shell's process, so ending that process ends the
        // sleep too and leaves no child behind.
        script.write("#!/bin/sh\nexec sleep 30\n");
        script.close();
        QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        PngExportOptions options;
        options.ghostscript_program = slow;
        // The script would sleep for 30 s, so the export ends by this limit: 1.5 s is the time in
        // which the second export must be asked for.
        options.timeout_ms = 1500;
        tool_->set_png_export_options_for_tests(options);
    }

    // Processes events so that the export can come to its end; gives false if it still runs after
    // 10 s, far beyond the limit of 1.5 s.
    bool wait_until_done() {
        QElapsedTimer timer;
        timer.start();
        while (tool_->png_export_running() && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return !tool_->png_export_running();
    }

    QTemporaryDir appdata_;
    QTemporaryDir files_;
    std::unique_ptr<ValueStreamTool> tool_;
    std::vector<Shown> shown_;
    int export_dialogs_ = 0;
};

TEST_F(PngExportCommandTest, ASecondExportWhileOneRunsSaysSoAndAsksNothing) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "needs a shell script as Ghostscript";
#endif
    _create_box(tool_->element_context(), "production", 100, 100);
    slow_ghostscript();
    const std::pair<const char*, QString> languages[] = {
        {"de", "Ein PNG-Export läuft noch. Bitte warten Sie, bis er fertig ist, bevor Sie den nächsten beginnen."},
        {"en", "A PNG export is still running. Please wait until it has finished before you start the next one."},
    };
    for (const auto& [language, text] : languages) {
        tool_->_set_language(language);
        // Both records start afresh for each language, or the counts below would include the
        // previous round.
        shown_.clear();
        export_dialogs_ = 0;
        tool_->_export_to_png();
        ASSERT_TRUE(tool_->png_export_running());
        tool_->_export_to_png();
        ASSERT_EQ(shown_.size(), 1u) << language;
        EXPECT_EQ(shown_[0].icon, QMessageBox::Warning);
        // language is a plain char pointer; the std::string makes this compare the text, not the
        // addresses.
        EXPECT_EQ(shown_[0].title, language == std::string("de") ? "Warnung" : "Warning");
        EXPECT_EQ(shown_[0].text, text);
        EXPECT_EQ(export_dialogs_, 1) << "the second export asks for no file";
        EXPECT_TRUE(tool_->png_export_running()) << "the first export goes on";
        // The first one still reports its own outcome.
        ASSERT_TRUE(wait_until_done());
        ASSERT_EQ(shown_.size(), 2u);
        // The script never produces a picture, so the first export ends with an error, listed
        // after the warning.
        EXPECT_EQ(shown_[1].icon, QMessageBox::Critical);
    }
}

}  // namespace
}  // namespace zv
