// The PDF and SVG export commands of the main window, with the dialogs'
// answers given by the test, and the export dialog itself.

#include "app/export_dialog.h"
#include "app/value_stream_tool.h"
#include "elements/boxes.h"
#include "elements/rhombs.h"
#include "elements/swimlanes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

// One call of the show_message hook, kept so that a test can check how many messages appeared and
// with which icon, title and exact text.
struct Message {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Runs the real main window with its three dialog hooks replaced. The path and page answers come
// from fields a test sets beforehand, and what was asked or shown lands in lists it reads
// afterwards. An empty optional stands for a cancelled dialog.
class VectorExportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(appdata_.isValid());
        ASSERT_TRUE(files_.isValid());
        // APPDATA must point at the temporary folder before the window is constructed, because the
        // constructor already reads the stored user settings.
        qputenv("APPDATA", appdata_.path().toUtf8());
        tool_ = std::make_unique<ValueStreamTool>();
        // Closing the window asks whether to save. Without a ready answer the modal prompt would
        // open and the test would wait for a user.
        tool_->set_close_prompt_for_tests([] { return CloseAnswer::No; });
        DocumentDialogs& d = tool_->document_dialogs();
        d.choose_export_path = [this](const QString& title, const QString& proposed, const QString&,
                                      const QString& suffix) -> std::optional<QString> {
            // Each question overwrites the one before, so the list has three entries after a first
            // call and stays empty if no path was asked for.
            asked_ = {title, proposed, suffix};
            return export_path_;
        };
        d.choose_vector_export_options = [this](bool pdf) -> std::optional<VectorExportOptions> {
            // Recorded before the answer is given, so a page dialog that is cancelled still counts
            // as asked.
            asked_for_pdf_.push_back(pdf);
            return options_;
        };
        d.show_message = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            messages_.push_back({icon, title, text});
        };
    }
    void TearDown() override {
        tool_->set_close_prompt_for_tests([] { return CloseAnswer::No; });
        tool_->close();
        tool_.reset();
    }

    QString file(const QString& name) const { return files_.filePath(name); }
    // A file that cannot be opened yields "<missing>" rather than no bytes, so a check cannot
    // mistake it for an empty file.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir appdata_;
    QTemporaryDir files_;
    std::unique_ptr<ValueStreamTool> tool_;
    // Empty at first, which means a cancelled file dialog. A test that wants a file sets it before
    // the export.
    std::optional<QString> export_path_;
    std::optional<VectorExportOptions> options_ = VectorExportOptions{};
    std::vector<QString> asked_;
    std::vector<bool> asked_for_pdf_;
    std::vector<Message> messages_;
};

TEST_F(VectorExportCommand, BothFormatsAreSavedAndSaySo) {
    _create_box(tool_->element_context(), "production", 100, 100);
    struct Case {
        bool pdf;
        QString name, title, proposed, prefix;
        QByteArray start;
    };
    for (const Case& c : {Case{true, "Linie.pdf", "Als PDF exportieren", "Wertstrom.pdf", "PDF gespeichert:", "%PDF-"},
                          Case{false, "Linie.svg", "Als SVG exportieren", "Wertstrom.svg", "SVG gespeichert:", "<?xml"}}) {
        SCOPED_TRACE(c.name.toStdString());
        // Both lists are emptied in each round because the checks below expect exactly one entry.
        // The path question needs no reset, as it is overwritten.
        messages_.clear();
        asked_for_pdf_.clear();
        export_path_ = file(c.name);
        c.pdf ? tool_->_export_to_pdf() : tool_->_export_to_svg();
        ASSERT_EQ(asked_.size(), 3u);
        EXPECT_EQ(asked_[0], c.title);
        EXPECT_EQ(asked_[1], c.proposed);  // a diagram never saved: the default name
        EXPECT_EQ(asked_for_pdf_, std::vector<bool>{c.pdf});
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].icon, QMessageBox::Information);
        EXPECT_EQ(messages_[0].title, "Erfolgreich");
        EXPECT_EQ(messages_[0].text, c.prefix + "\n" + *export_path_);
        EXPECT_TRUE(read(*export_path_).startsWith(c.start));
    }
}

TEST_F(VectorExportCommand, AnEmptyDiagramWarnsAsThePngExportDoesAndWritesNothing) {
    // A rhomb alone sets no area.
    _create_rhomb(tool_->element_context(), "rhomb_material", 300, 300);
    // A path is ready, so only the missing area can stop the export.
    export_path_ = file("leer.pdf");
    tool_->_export_to_pdf();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages_[0].title, "Warnung");
    EXPECT_EQ(messages_[0].text, "Es gibt keine Elemente zum Exportieren.");
    EXPECT_FALSE(QFile::exists(*export_path_));
    EXPECT_TRUE(asked_for_pdf_.empty());  // nothing to choose a page for
}

TEST_F(VectorExportCommand, AFailedWriteSaysWhyAndLeavesTheOldFile) {
    _create_box(tool_->element_context(), "production", 100, 100);
    // A "folder" that is a file: no write can go below it.
    const QString blocker = file("kein-ordner");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alte Bytes");
    }
    export_path_ = blocker + "/karte.svg";
    tool_->_export_to_svg();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages_[0].title, "Fehler");
    EXPECT_TRUE(messages_[0].text.startsWith("Die Datei wurde nicht geschrieben:\n")) << messages_[0].text.toStdString();
    EXPECT_GT(messages_[0].text.size(), QString("Die Datei wurde nicht geschrieben:\n").size());  // the reason
    // A placeholder left in the text would mean that the message was shown without its reason
    // filled in.
    EXPECT_FALSE(messages_[0].text.contains("{reason}"));
    EXPECT_EQ(read(blocker), "alte Bytes");
}

// Two cancellations in one window: first no path, where the page question must not appear, then a
// path without page options, where exactly one question, for SVG, is recorded.
TEST_F(VectorExportCommand, CancellingThePathOrThePageWritesNothingAndSaysNothing) {
    _create_box(tool_->element_context(), "production", 100, 100);
    export_path_.reset();
    tool_->_export_to_pdf();
    EXPECT_TRUE(asked_for_pdf_.empty());
    export_path_ = file("x.svg");
    options_.reset();
    tool_->_export_to_svg();
    EXPECT_EQ(asked_for_pdf_, std::vector<bool>{false});
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(QFile::exists(*export_path_));
}

// Knows one key and returns every other key as its own text. The length is passed along because a
// string_view need not end with a zero byte.
QString german(std::string_view key) {
    if (key == "language_exportdialog_page_diagram") return "Diagrammgröße";
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

TEST(ExportDialog, OrientationOnlyForAPaperSizeAndReturnIsOk) {
    ExportDialog dialog(german, {});
    EXPECT_EQ(dialog.page_box()->currentText(), "Diagrammgröße");
    EXPECT_FALSE(dialog.portrait_button()->isEnabled());
    EXPECT_FALSE(dialog.landscape_button()->isEnabled());
    QStringList pages;
    for (int i = 0; i < dialog.page_box()->count(); ++i) pages << dialog.page_box()->itemText(i);
    EXPECT_EQ(pages, (QStringList{"Diagrammgröße", "A4", "A3", "A2", "A1", "A0", "Letter", "Tabloid"}));

    // Index 2 is A3 in the list checked above, after the diagram size at 0 and A4 at 1.
    dialog.page_box()->setCurrentIndex(2);
    EXPECT_TRUE(dialog.portrait_button()->isEnabled());
    dialog.portrait_button()->setChecked(true);
    dialog.grid_box()->setChecked(false);
    dialog.show();
    // exec() blocks, so the key press is queued first and runs inside the dialog's own event loop.
    // It goes to the focused widget, as a real key would, or to the dialog when nothing has the
    // focus.
    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Return); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    const VectorExportOptions chosen = dialog.options();
    EXPECT_EQ(chosen.page, ExportPage::a3);
    EXPECT_FALSE(chosen.landscape);
    EXPECT_FALSE(chosen.grid);
}

TEST(ExportDialog, EscapeCancels) {
    // The options passed in preselect the page and the orientation.
    ExportDialog dialog(german, {ExportPage::letter, true, true});
    EXPECT_EQ(dialog.page_box()->currentText(), "Letter");
    EXPECT_TRUE(dialog.landscape_button()->isChecked());
    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

}  // namespace
}  // namespace zv
