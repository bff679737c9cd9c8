// Save, save as, open and new through the main window, with the dialogs'
// answers given by the test.

#include "app/value_stream_tool.h"
#include "app/main_menu.h"
#include "app/settings_dialog.h"
#include "app/tests/window_fixture.h"
#include "documents/user_data_file.h"
#include "core/constants.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "textfields/field_definitions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

namespace zv {
namespace {

// One call of show_message as the fixture records it. The tests check the icon, the title and the
// text apart, because the same failure may share a title with others and differ in the text.
struct Message {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Runs the real main window with its dialogs replaced by callbacks. The callbacks capture the
// fixture and read answer_, save_path_, open_path_ and export_path_ at the moment they are called,
// so a test sets these members before the command and inspects questions_, messages_ and the
// recorded proposals afterwards.
class DocumentCommandsTest : public ::testing::Test {
protected:
    // APPDATA has to point to the temporary folder before start() builds a window, because the
    // user data file the tests read and write lies below it. Each test gets its own folder, so no
    // list of recent files or preferred language leaks from one test into the next.
    void SetUp() override {
        ASSERT_TRUE(appdata_.isValid());
        ASSERT_TRUE(files_.isValid());
        qputenv("APPDATA", appdata_.path().toUtf8());
    }
    // Also called by start() between two runs, and then again by GoogleTest at the end, so it must
    // work with no window present. The prompt is set to No first, because a test may have left one
    // that answers Yes, with which a failing save would refuse the close.
    void TearDown() override {
        if (tool_) {
            tool_->set_close_prompt_for_tests([] { return CloseAnswer::No; });
            tool_->close();
        }
        tool_.reset();
    }

    // A fresh program run; every dialog answers as the test says.
    ValueStreamTool& start() {
        // Ends the earlier run before the next is built, so every reference taken from the earlier
        // tool dangles from here on. The folders and the fixture's answers, counters and messages
        // carry over: a second run sees the files of the first, and questions_ goes on counting.
        if (tool_) TearDown();
        tool_ = std::make_unique<ValueStreamTool>();
        tool_->set_close_prompt_for_tests([] { return CloseAnswer::No; });
        DocumentDialogs& d = tool_->document_dialogs();
        // Counts the question even when the answer is Cancel, so questions_ tells whether a
        // command asked at all, apart from what it did with the answer.
        d.ask_save_before_open = [this] {
            ++questions_;
            return answer_;
        };
        // The copy captures the same fixture, so open and new share one counter and one answer:
        // one of each gives questions_ == 2.
        d.ask_save_before_new = d.ask_save_before_open;
        // An empty save_path_ plays the cancelled dialog. The proposed folder and name are
        // recorded before the answer is given, so a test can check the proposal of a dialog that
        // was cancelled.
        d.choose_save_path = [this](const QString& folder, const QString& name) -> std::optional<QString> {
            save_dialog_ = {folder, name};
            return save_path_;
        };
        d.choose_open_path = [this]() -> std::optional<QString> { return open_path_; };
        // Fills export_dialog_ with title, proposed path and suffix at the indexes 0, 1 and 2; the
        // third argument is not recorded. The vector is empty until the first call, which lets a
        // test prove that no path was asked for.
        d.choose_export_path = [this](const QString& title, const QString& proposed, const QString&,
                                      const QString& suffix) -> std::optional<QString> {
            export_dialog_ = {title, proposed, suffix};
            return export_path_;
        };
        d.show_message = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            // Messages add up over the whole test, so one that checks messages_[0] after an
            // earlier message has to clear the vector first.
            messages_.push_back({icon, title, text});
        };
        // The reference holds until the next start() or TearDown().
        return *tool_;
    }

    // Builds a path in the test's folder and creates nothing, so it also serves for files that are
    // meant to be missing.
    QString file(const QString& name) const { return files_.filePath(name); }
    // Replaces the whole content of an existing file. The ASSERT leaves just this helper: on
    // failure the test is marked as failed but goes on with its next line.
    void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives the same empty array as an empty file, so a comparison
    // with expected content fails for a missing file too.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString file_label() const { return tool_->findChild<QLabel*>("header_file_name")->text(); }

    // Both folders are declared before tool_ and so are destroyed after it; the window never
    // outlives the directories it may write to. QTemporaryDir removes them with their content.
    QTemporaryDir appdata_;
    QTemporaryDir files_;
    std::unique_ptr<ValueStreamTool> tool_;
    CloseAnswer answer_ = CloseAnswer::No;
    int questions_ = 0;
    // Without a value the path dialogs count as cancelled, which is also the state each test
    // starts in.
    std::optional<QString> save_path_;
    std::optional<QString> open_path_;
    std::pair<QString, QString> save_dialog_;
    std::vector<Message> messages_;
    std::optional<QString> export_path_;
    std::vector<QString> export_dialog_;
};

// Walks through the refusals first and the successful save last. With the answer Yes, open and new
// depend on the save, and the save depends on its dialog, so a cancel there must travel back and
// leave the box in place.
TEST_F(DocumentCommandsTest, ANeverSavedDiagramGoesThroughSaveAsAndACancelStopsNewAndOpen) {
    ValueStreamTool& tool = start();
    _create_box(tool.element_context(), "production", 100, 100);
    save_path_.reset();  // the save-as dialog is cancelled
    EXPECT_FALSE(tool._save_state());
    EXPECT_EQ(save_dialog_.second, "Neuer Wertstrom");  // the default name without its extension

    answer_ = CloseAnswer::Yes;  // "save first", which is cancelled in its dialog
    // This file does not exist and need not, since the cancelled save stops the command before it
    // is opened.
    open_path_ = file("anything.qelt");
    tool._open_file();
    tool._new_valuestream();
    EXPECT_EQ(questions_, 2);
    EXPECT_EQ(tool.registries().boxes.size(), 1u);

    save_path_ = file("Linie 1.qelt");
    EXPECT_TRUE(tool._save_state());
    EXPECT_TRUE(QFile::exists(*save_path_));
    EXPECT_EQ(tool.document().current_filename, *save_path_);
    EXPECT_EQ(file_label(), "Linie 1.qelt");  // the base name only
    // From here a save dialog would count as cancelled and the save would return false, so the
    // success below proves that the known file name was used.
    save_path_.reset();
    EXPECT_TRUE(tool._save_state());  // a named diagram saves without asking
}

// The first run writes a file with one frame, the second opens it three times: over an empty
// canvas, then with Cancel, then with No. The count of frames stays at 1 at the end because
// opening replaces the diagram; adding to it would give 2.
TEST_F(DocumentCommandsTest, OpeningOverAnEmptyCanvasAsksNothingOverAFrameItAsks) {
    ValueStreamTool& tool = start();
    save_path_ = file("a.qelt");
    _create_frame(tool.element_context(), 100, 100);
    ASSERT_TRUE(tool._save_state());

    ValueStreamTool& fresh = start();
    open_path_ = file("a.qelt");
    fresh._open_file();
    EXPECT_EQ(questions_, 0);
    EXPECT_EQ(fresh.registries().frames.size(), 1u);

    answer_ = CloseAnswer::Cancel;
    fresh._open_file();
    EXPECT_EQ(questions_, 1);
    answer_ = CloseAnswer::No;  // opens without saving
    fresh._open_file();
    EXPECT_EQ(questions_, 2);
    EXPECT_EQ(fresh.registries().frames.size(), 1u);
}

// Sets up a named document with one box, English and a zoom of 1.1, so that each of these values
// differs from what a partly applied file or a reset would leave behind.
TEST_F(DocumentCommandsTest, UnreadableOrRefusedFilesChangeNothing) {
    ValueStreamTool& tool = start();
    save_path_ = file("kept.qelt");
    _create_box(tool.element_context(), "production", 100, 100);
    ASSERT_TRUE(tool._save_state());
    tool._set_language("en");
    tool._zoom(ZOOM_STEP);

    // Three ways to be refused: JSON that breaks off, a version number that is too high, and the
    // version 12 given as text instead of a number. The last two are well-formed and carry another
    // language, which would show if settings were applied before the version is checked.
    write(file("broken.qelt"), "{ \"version\": 12, \"boxes\": [");
    write(file("v13.qelt"), R"({"version": 13, "meta_language": "es", "zoom_level": 0.5, "boxes": []})");
    write(file("text12.qelt"), R"({"version": "12", "meta_language": "es", "boxes": []})");
    for (const char* name : {"broken.qelt", "v13.qelt", "text12.qelt"}) {
        // Cleared for each file, so the size check below means exactly one message per refused
        // file.
        messages_.clear();
        EXPECT_FALSE(tool.open_document(file(name))) << name;
        ASSERT_EQ(messages_.size(), 1u) << name;
        EXPECT_EQ(tool.registries().boxes.size(), 1u) << name;
        EXPECT_EQ(tool.current_language(), "en") << name;
        EXPECT_DOUBLE_EQ(tool.world().zoom_level, 1.1) << name;
        EXPECT_EQ(tool.document().current_filename, file("kept.qelt")) << name;
        EXPECT_EQ(file_label(), "kept.qelt") << name;
    }
    // After the loop messages_ holds just the message for text12.qelt, so these checks show that a
    // version of the wrong type is reported as an unknown version.
    EXPECT_EQ(messages_.back().title, "Fehler");
    EXPECT_TRUE(messages_.back().text.startsWith("Unbekannte JSON-Speicher-Version: ")) << messages_.back().text.toStdString();
}

// Polls every 20 ms through QTest::qWait, which keeps the event loop running; a plain sleep would
// hold back the events that a background export needs to finish. The condition is evaluated once
// more on return, so one that becomes true just at the deadline still counts, and it must be free
// of side effects.
static bool wait_for(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QTest::qWait(20);
    return done();
}

TEST_F(DocumentCommandsTest, ADocumentWithATextOverOneMebibyteIsRefusedWholeWithTheReasonOfTheLanguageTable) {
    ValueStreamTool& tool = start();
    save_path_ = file("kept.qelt");
    _create_box(tool.element_context(), "production", 100, 100);
    ASSERT_TRUE(tool._save_state());
    // Starting from a file the program saved itself keeps everything else valid, so the refusal
    // can come from the long text alone. The ordered type keeps the keys in the order of the file.
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(read(file("kept.qelt")).toStdString());
    // One byte over the limit, the smallest length that must be refused. An 'x' takes one byte in
    // UTF-8, so the count of characters equals the count of bytes.
    document["boxes"][0]["dict_box_field_values"]["Name/Menge"] = std::string(MAX_TEXT_BYTES + 1, 'x');
    write(file("huge.qelt"), QByteArray::fromStdString(document.dump()));

    EXPECT_FALSE(tool.open_document(file("huge.qelt")));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text,
              "Die Datei ist kein gültiges Wertstrom-Dokument und wurde nicht geöffnet:\nein Text ist länger als 1 MiB");
    EXPECT_EQ(tool.document().current_filename, file("kept.qelt"));
    EXPECT_EQ(tool.registries().boxes.size(), 1u);
}

// Runs the export against a program that outlasts its time limit, once per language. The target
// file exists beforehand with known content, so the test can tell an untouched file from one that
// was truncated or removed.
TEST_F(DocumentCommandsTest, ThePngExportStoppedByItsTimeLimitLeavesTheExistingFileAndSaysSoInTheLanguage) {
    ValueStreamTool& tool = start();
    _create_box(tool.element_context(), "production", 100, 100);
    export_path_ = file("Bild.png");
    write(*export_path_, "the picture of last week");
    // A Ghostscript that never finishes.
    const QString slow = file("gs-slow");
    // With exec the shell turns into the sleep instead of starting it as a child, so stopping the
    // process stops the sleep as well and leaves nothing running for the rest of the 30 seconds.
    write(slow, "#!/bin/sh\nexec sleep 30\n");
    // The script is started as a program, so it needs the right to execute; a newly written file
    // does not have it.
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PngExportOptions options;
    options.ghostscript_program = slow;
    // 300 ms against 30 s of sleep: the limit is certain to strike first, and the message gives it
    // as 0.3 s.
    options.timeout_ms = 300;
    tool.set_png_export_options_for_tests(options);
    const std::pair<const char*, QString> languages[] = {
        {"de", "Ghostscript wurde nach 0,3 s ohne Ergebnis abgebrochen; es wurde kein PNG geschrieben."},
        {"en", "Ghostscript did not finish within 0.3 s and was stopped; no PNG was written."},
    };
    for (const auto& [language, text] : languages) {
        tool._set_language(language);
        // Without this the second pass would find the message of the first one, and wait_for would
        // return at once.
        messages_.clear();
        tool._export_to_png();
        ASSERT_TRUE(wait_for([&] { return !messages_.empty(); })) << language;
        EXPECT_EQ(messages_[0].icon, QMessageBox::Critical) << language;
        // Compares the first 20 characters, which end at "Ghostscript wurde na" and "Ghostscript
        // did not " and so are enough to tell the two languages apart.
        EXPECT_TRUE(messages_[0].text.startsWith(text.left(20))) << messages_[0].text.toStdString();
        EXPECT_EQ(read(*export_path_), "the picture of last week") << language;
        // The complete list of files shows that the stopped export leaves no partial picture or
        // intermediate file beside the target. QDir sorts by name, which fixes the order of the
        // expected list.
        EXPECT_EQ(QDir(files_.path()).entryList(QDir::Files), (QStringList{"Bild.png", "gs-slow"})) << language;
    }
}

// Every value is moved away from its start-up value before the save, so a fresh window can show
// them only if they came from the file.
TEST_F(DocumentCommandsTest, TheZoomAndTheDisplaySettingsComeBackWithTheDocument) {
    ValueStreamTool& tool = start();
    // Two steps down from 1.0 lead to the 0.8 expected after loading, as one step up leads to 1.1
    // in other tests.
    for (int i = 0; i < 2; ++i) tool._zoom(-ZOOM_STEP);
    tool._set_language("en");
    tool._set_element_color_mode("white");
    tool._set_connector_circle_size(140);
    _create_connector(tool.element_context(), "push_material_connector", 100, 100, 300, 100);
    save_path_ = file("zoom.qelt");
    ASSERT_TRUE(tool._save_state());

    ValueStreamTool& fresh = start();
    ASSERT_TRUE(fresh.open_document(file("zoom.qelt")));
    EXPECT_DOUBLE_EQ(fresh.world().zoom_level, 0.8);
    EXPECT_EQ(fresh.zoom_label()->text(), "80 %");
    EXPECT_EQ(fresh.current_language(), "en");
    EXPECT_EQ(fresh.settings().ELEMENT_COLOR_MODE, "white");
    EXPECT_EQ(fresh.settings().CONNECTOR_CIRCLE_SIZE, 140);
    // The connector record follows the loaded setting too: a circle size of 140 goes with a radius
    // of 35, a quarter of it. The first connector of a diagram has the id 1.
    EXPECT_DOUBLE_EQ(fresh.registries().connectors.find(1)->dict_connector_log_circle_radius, 35);
}

TEST_F(DocumentCommandsTest, NewAlwaysAsksAndBringsBackTheStartUpValues) {
    ValueStreamTool& tool = start();
    tool._zoom(ZOOM_STEP);
    tool._set_language("es");
    answer_ = CloseAnswer::Cancel;
    tool._new_valuestream();  // asks even on an empty canvas
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(tool.current_language(), "es");

    _create_box(tool.element_context(), "production", 100, 100);
    answer_ = CloseAnswer::No;
    tool._new_valuestream();
    EXPECT_TRUE(tool.registries().boxes.empty());
    EXPECT_EQ(tool.current_language(), "de");  // no user data file: the default
    // New keeps the zoom in force, here one step above 1.0, while the language goes back to its
    // start-up value.
    EXPECT_DOUBLE_EQ(tool.world().zoom_level, 1.1);
    EXPECT_EQ(tool.document().current_filename, "Neuer Wertstrom.qelt");
    // The box that New removed had already used the number 1, so getting box_1 again shows that
    // the numbering starts over with the new diagram.
    EXPECT_EQ(_create_box(tool.element_context(), "production", 100, 100).element_tag, "box_1");
}

TEST_F(DocumentCommandsTest, AFailedSaveSaysSoAndKeepsTheDiagramUnsaved) {
    ValueStreamTool& tool = start();
    _create_box(tool.element_context(), "production", 100, 100);
    // The folder is missing and the save does not create it, which makes the write fail without
    // any change of access rights.
    save_path_ = file("no such folder/x.qelt");
    EXPECT_FALSE(tool._save_state());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages_[0].title, "Fehler");
    EXPECT_TRUE(messages_[0].text.startsWith("Das Dokument konnte nicht gespeichert werden:")) << messages_[0].text.toStdString();
    EXPECT_EQ(tool.registries().boxes.size(), 1u);
    // Closing with "yes" does not end the program when that save fails.
    tool.set_close_prompt_for_tests([] { return CloseAnswer::Yes; });
    // Yes leads to another save, and save_path_ still names the missing folder, so it fails again.
    // A close that went through would hide the window, so its visibility tells whether the close
    // was refused.
    tool.close();
    EXPECT_TRUE(tool.isVisible());
}

TEST_F(DocumentCommandsTest, TheMenuAndTheKeysReachTheDocumentCommands) {
    ValueStreamTool& tool = start();
    // Qt matches shortcuts only for widgets that are visible, so the key sequences below need a
    // shown window.
    tool.show();
    _create_box(tool.element_context(), "production", 100, 100);
    save_path_ = file("keys.qelt");
    QTest::keySequence(&tool, QKeySequence::Save);
    EXPECT_TRUE(QFile::exists(file("keys.qelt")));

    const auto action = [&](const char* name) { return tool.main_menu().findChild<QAction*>(name); };
    ASSERT_NE(action("menu_save_as"), nullptr);
    // Qt menus show what follows a tab in the shortcut column. The expected text is built with
    // NativeText, because the spelling of the keys differs between platforms.
    EXPECT_TRUE(action("menu_save_as")->text().endsWith("\t" + QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S).toString(QKeySequence::NativeText)))
        << action("menu_save_as")->text().toStdString();
    EXPECT_TRUE(action("menu_open_settings")->isEnabled());
    answer_ = CloseAnswer::No;
    action("menu_close_new")->trigger();
    EXPECT_EQ(questions_, 1);
    EXPECT_TRUE(tool.registries().boxes.empty());

    QTest::keySequence(&tool, QKeySequence::ZoomIn);
    EXPECT_DOUBLE_EQ(tool.world().zoom_level, 1.1);
    tool._set_language("en");
    EXPECT_TRUE(action("menu_save")->text().startsWith("Save")) << action("menu_save")->text().toStdString();
    EXPECT_EQ(tool.zoom_label()->text(), "110%");
    // The name of a diagram without a file follows the language, so the label changes from the
    // German default name after the switch to English.
    EXPECT_EQ(file_label(), "New value stream.qelt");
}

// Covers the three ends of the export in turn: nothing to export, a written file, and a path that
// cannot be written. messages_ is cleared between them, so each part sees just its own message.
TEST_F(DocumentCommandsTest, TheExcelExportWritesTheTablesOrSaysWhyNot) {
    ValueStreamTool& tool = start();
    tool._export_textfields_to_excel();  // nothing to export: no file is asked for
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Es gibt keine Textfelder zum Exportieren.");
    EXPECT_TRUE(export_dialog_.empty());

    const std::string tag = _create_box(tool.element_context(), "production", 100, 100).element_tag;
    // Sets the formula in the record directly, without the editor. The box is the first of the
    // diagram and so has the id 1.
    tool.registries().boxes.find(1)->dict_box_field_values.insert_or_assign("mitarbeiteranzahl", "=2*3,5");
    save_path_ = file("Linie 7.qelt");
    ASSERT_TRUE(tool._save_state());
    // Given without an extension on purpose: the message and the file checked below carry .xlsx,
    // so the export has to add it.
    export_path_ = file("Linie 7 Textfelder");
    messages_.clear();
    tool._export_textfields_to_excel();
    ASSERT_EQ(export_dialog_.size(), 3u);
    EXPECT_EQ(export_dialog_[1], file("Linie 7 Textfelder.xlsx"));  // beside the document, named after it
    EXPECT_EQ(export_dialog_[2], "xlsx");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Information);
    EXPECT_EQ(messages_[0].text, "Die Textfelder wurden exportiert nach:\n" + file("Linie 7 Textfelder.xlsx"));
    EXPECT_GT(QFile(file("Linie 7 Textfelder.xlsx")).size(), 0);

    export_path_ = file("no such folder/x.xlsx");
    messages_.clear();
    tool._export_textfields_to_excel();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(messages_[0].text.startsWith("Die Excel-Datei wurde nicht geschrieben:")) << messages_[0].text.toStdString();
    (void)tag;
}

// Waits for the messages of a running export, without blocking the window.

TEST_F(DocumentCommandsTest, ThePngExportRunsGhostscriptWhileTheWindowResponds) {
    // Goes from an empty canvas through a real export to a missing program. The real part needs
    // Ghostscript installed, since it expects a picture that can be read back.
    ValueStreamTool& tool = start();
    export_path_ = file("Bild.png");
    tool._export_to_png();  // nothing that spans an area
    ASSERT_TRUE(wait_for([&] { return !messages_.empty(); }));
    EXPECT_EQ(messages_[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages_[0].text, "Es gibt keine Elemente zum Exportieren.");

    _create_box(tool.element_context(), "production", 100, 100);
    _create_meander_sum(tool.element_context(), 900, 200);
    messages_.clear();
    tool._export_to_png();
    EXPECT_TRUE(tool.png_export_running());  // the command returned while Ghostscript works
    // The result arrives through the event loop, so it has to be waited for; checking messages_
    // right after the command would find it empty.
    ASSERT_TRUE(wait_for([&] { return !messages_.empty(); }));
    EXPECT_EQ(messages_[0].icon, QMessageBox::Information) << messages_[0].text.toStdString();
    EXPECT_EQ(messages_[0].text, "PNG gespeichert:" + QString("\n") + file("Bild.png")) << messages_[0].text.toStdString();
    const QImage png(file("Bild.png"));
    ASSERT_FALSE(png.isNull());
    // The area runs from x = 100 to x = 1100 with 40 units of margin in total: 1040 * 300 / 96 =
    // 3250 pixels. The tolerance of 30 pixels leaves room for line widths and rounding.
    EXPECT_NEAR(png.width(), (1100 - 100 + 40) * 300.0 / 96, 30);  // the area and its margins at 300 dpi
    EXPECT_EQ(export_dialog_[2], "png");

    // Without Ghostscript: its own message, and no temporary file stays.
    PngExportOptions missing;
    missing.ghostscript_program = "no-such-ghostscript-here";
    tool.set_png_export_options_for_tests(missing);
    messages_.clear();
    tool._export_to_png();
    ASSERT_TRUE(wait_for([&] { return !messages_.empty(); }));
    EXPECT_EQ(messages_[0].title, "Ghostscript fehlt");
}

// Every kind of element, every kind of docking, edited texts and formulas:
// saved, opened by a new program run, saved again: the same document.
TEST_F(DocumentCommandsTest, ARoundTripKeepsEveryElementAndGivesTheSameBytes) {
    // Builds the diagram mostly by writing to the records, saves it, loads it in a second window
    // and saves again. Equal output of both saves shows that loading loses nothing that is
    // written; the checks in between look at the links and values that equal bytes alone would not
    // explain.
    ValueStreamTool& tool = start();
    ElementContext& ctx = tool.element_context();
    Registries& r = tool.registries();
    const auto box = [&](const char* type, double x, double y) {
        const std::string tag = _create_box(ctx, type, x, y).element_tag;
        // The tag holds the type and the number, as in box_1; the registry is searched by the
        // number.
        BoxRecord& b = *r.boxes.find(_split_element_tag(tag)->id);
        int n = 0;
        // The first field of each box gets text with an ampersand and non-ASCII letters, the
        // others a formula, so both escaping and formulas pass through the file.
        for (auto& [id, value] : b.dict_box_field_values) value = n++ == 0 ? "Prüfen & Füllen ñ ß" : "=45*2";
        // As the box editor does: the values by name follow the values by id.
        b.dict_box_data = _build_legacy_data_from_field_values(tool.fields(), type, b.dict_box_field_values);
        _update_all_4_port_elements_canvas_geometry(ctx, tag);
        return b.dict_box_id;
    };
    const int heading = box("heading", 40, 40);
    const int production = box("production", 500, 200);
    const int logistics = box("logistics", 900, 200);
    const std::string node = _create_node(ctx, 400, 900);
    const std::string marker = _create_marker(ctx, "bottleneck", 700, 900);
    const int rhomb = _create_rhomb(ctx, "rhomb_material", 800, 700);
    r.rhombs.find(rhomb)->dict_rhomb_symbol_key = "rhomb_material_03";
    // Docks one end in two steps: it is entered at the port, then moved to the port's position.
    // The connectors are created with placeholder coordinates near the origin, so without the move
    // the link would exist while the line stayed where it was drawn.
    const auto dock = [&](int connector, ConnectorEnd end, ItemId port) {
        register_docked_end(ctx, port, {connector, end});
        _move_connector_end_to_port(ctx, connector, end, port);
    };
    const int material = _create_connector(ctx, "push_material_connector", 0, 0, 100, 0);
    dock(material, ConnectorEnd::start, r.boxes.find(production)->dict_box_ports[1]);
    dock(material, ConnectorEnd::end, r.boxes.find(logistics)->dict_box_ports[3]);
    const int info = _create_connector(ctx, "pull_info_connector", 0, 0, 100, 0);
    // This connector starts at a port of another connector and ends at a rhomb, so the file must
    // also carry a link between two connectors.
    dock(info, ConnectorEnd::start, r.connectors.find(material)->dict_connector_ports[0]);
    dock(info, ConnectorEnd::end, r.rhombs.find(rhomb)->dict_rhomb_ports[2]);
    const int link = _create_connector(ctx, "box_connector", 0, 0, 100, 0);
    dock(link, ConnectorEnd::start, _get_all_4_port_elements_ports(r, node)[1]);
    dock(link, ConnectorEnd::end, _get_all_4_port_elements_ports(r, marker)[3]);
    _create_frame(ctx, 460, 160);
    const int lane = _create_swimlane(ctx, 0, 1200);
    r.swimlanes.find(lane)->dict_swimlane_text = "Montage Süd";
    const int up = _create_meander(ctx, "meander_up", 100, 1500);
    const int down = _create_meander(ctx, "meander_down", 300, 1500);
    // The two meanders hold a formula worth 6 and a number with a decimal comma worth 1.5; the
    // sums checked after loading are built from them.
    r.meanders.find(up)->dict_meander_text = "=2*3";
    r.meanders.find(down)->dict_meander_text = "1,5";
    const int sum = _create_meander_sum(ctx, 600, 1500);
    MeanderSumRecord& s = *r.meander_sums.find(sum);
    // The id lists and the meander texts are written straight into the records, so nothing derived
    // from them is up to date yet. The calls that follow bring the geometry, then both automatic
    // sums, then the displayed fields in line before the save.
    s.dict_meander_sum_auto_top_meander_ids = {up};
    s.dict_meander_sum_auto_bottom_meander_ids = {down};
    for (const int m : {up, down}) _update_meander_canvas_geometry(ctx, m);
    _recalculate_meander_sum_auto_value(ctx, sum, MeanderSumTarget::auto_top);
    _recalculate_meander_sum_auto_value(ctx, sum, MeanderSumTarget::auto_bottom);
    _refresh_meander_sum_display_fields(ctx, sum);
    _update_meander_sum_fields(ctx, sum);
    (void)heading;

    save_path_ = file("Runde.qelt");
    ASSERT_TRUE(tool._save_state());
    const QByteArray first = read(file("Runde.qelt"));
    // Pins the start of the file to the byte: an indent of two spaces, with the version as the
    // first key and the features as the second.
    EXPECT_TRUE(first.startsWith("{\n  \"version\": 12,\n  \"meta_features\": [\n"));
    EXPECT_TRUE(first.contains("Prüfen & Füllen ñ ß"));  // unescaped UTF-8
    EXPECT_TRUE(first.contains("Montage Süd"));

    // Destroys the first window, so tool, ctx, r, s and the lambdas box and dock must not be used
    // from here on. The plain ids and the bytes in first stay usable, and the ids must still fit
    // after loading.
    ValueStreamTool& fresh = start();
    ASSERT_TRUE(fresh.open_document(file("Runde.qelt")));
    const Registries& again = fresh.registries();
    EXPECT_EQ(again.boxes.size(), 3u);
    const ConnectorRecord& reloaded_info = *again.connectors.find(info);
    // Both sides are looked up in the loaded registries, since canvas items belong to their own
    // window. The stored end has to lead to the very port item that the loaded connector now owns.
    EXPECT_EQ(_port_item(again, reloaded_info.dict_connector_start_port_id), again.connectors.find(material)->dict_connector_ports[0]);
    EXPECT_EQ(_port_item(again, reloaded_info.dict_connector_end_port_id), again.rhombs.find(rhomb)->dict_rhomb_ports[2]);
    EXPECT_EQ(again.rhombs.find(rhomb)->dict_rhomb_symbol_key, "rhomb_material_03");
    // Reads the text from the canvas item, so it checks what the user sees. An unknown field name
    // gives an empty string, which makes the comparison fail instead of passing unnoticed.
    const auto cell = [&](const MeanderSumRecord& record, std::string_view name) {
        for (const MeanderSumField& f : record.dict_meander_sum_field_items)
            if (f.name == name) return fresh.canvas().item(f.text_id)->options.text;
        return QString();
    };
    // The upper meander gives 2 * 3 = 6, shown as 6,0, and the middle field adds the lower one: 6
    // + 1.5 = 7.5.
    EXPECT_EQ(cell(*again.meander_sums.find(sum), "left_top"), "6,0");
    EXPECT_EQ(cell(*again.meander_sums.find(sum), "mid"), "7.5");

    // Saved again under its name: the same bytes, but for the capture time.
    save_path_.reset();
    ASSERT_TRUE(fresh._save_state());
    const auto without_capture_time = [](const QByteArray& bytes) {
        QStringList lines = QString::fromUtf8(bytes).split('\n');
        // The prefix includes the indent of two spaces, so it matches the key at the top level
        // alone and not a deeper one of the same name.
        lines.removeIf([](const QString& line) { return line.startsWith("  \"meta_created_at\": "); });
        return lines;
    };
    const QStringList a = without_capture_time(first);
    const QStringList b = without_capture_time(read(file("Runde.qelt")));
    ASSERT_EQ(a.size() + 1, QString::fromUtf8(first).split('\n').size());  // exactly one time line went
    // Comparing line by line names the first line that differs. The loop stops at the shorter list
    // to stay within both, and the size check after it catches lines missing at the end.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        ASSERT_EQ(a[i].toStdString(), b[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(a.size(), b.size());
}


// ---- Recent files, dropped files, the example --------------------------------

class DocumentShortcutsTest : public DocumentCommandsTest {
protected:
    // The paths the recent files submenu lists, in its order.
    std::vector<QString> menu_paths() {
        QCoreApplication::processEvents();  // the menu is refilled once the command is done
        std::vector<QString> paths;
        // A missing submenu gives an empty list, just as an empty submenu does. The full path is
        // kept in the data of each action, while its text shows the number and the file name.
        if (QMenu* recent = recent_documents_menu(tool_->main_menu()))
            for (QAction* action : recent->actions()) paths.push_back(action->data().toString());
        return paths;
    }
    // Counts from 1 in the current order of the list and gives null when there is no such entry.
    // It is looked up at every call because the menu is refilled after commands, which may replace
    // the actions and change their order.
    QAction* recent_entry(int n) {
        QMenu* recent = recent_documents_menu(tool_->main_menu());
        return recent ? recent->findChild<QAction*>(QStringLiteral("recent_document_%1").arg(n)) : nullptr;
    }
    UserData user_data_file() {
        // A missing or empty file gives a default value. The last argument of parse turns
        // exceptions off, so broken JSON gives a discarded value instead of ending the test by a
        // throw.
        const QByteArray bytes = read(appdata_.path() + "/QELT-Zuvudever-Tool/QELT-Benutzerdaten.json");
        return bytes.isEmpty() ? UserData() : UserData::parse(bytes.toStdString(), nullptr, false);
    }
    void write_user_data(const QByteArray& bytes) {
        // The folder may not exist yet when a test prepares the file before the first start().
        QDir().mkpath(appdata_.path() + "/QELT-Zuvudever-Tool");
        write(appdata_.path() + "/QELT-Zuvudever-Tool/QELT-Benutzerdaten.json", bytes);
    }
    // A document holding one frame.
    QString frame_document(const QString& name) {
        // Uses a window of its own in batch mode, apart from tool_, and destroys it on return. Its
        // save stays out of the recent files: the example test calls this first and still finds
        // the list empty.
        ValueStreamTool writer(ValueStreamTool::StartMode::batch);
        _create_frame(writer.element_context(), 100, 100);
        writer.document_dialogs().choose_save_path = [&](const QString&, const QString&) { return file(name); };
        EXPECT_TRUE(writer._save_state_as());
        return file(name);
    }
    // Sends the enter event straight to the widget and reports whether it was taken. The event
    // only points to the mime data, which stays with the caller and must outlive the call.
    static bool take_drag(QWidget* target, QMimeData& mime) {
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        return enter.isAccepted();
    }
    // The caller owns the result; the tests wrap it in a unique_ptr. Qt also offers URLs as text,
    // which is why a text field could take such a drag if nothing stopped it.
    static QMimeData* files(const QStringList& paths) {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        mime->setUrls(urls);
        return mime;
    }
};

TEST_F(DocumentShortcutsTest, TheMenuListsTheLastFiveFilesOpenedOrSavedNewestFirst) {
    ValueStreamTool& tool = start();
    EXPECT_TRUE(menu_paths().empty());
    EXPECT_FALSE(recent_documents_menu(tool.main_menu())->menuAction()->isEnabled());
    std::vector<QString> saved;
    // Six saves against a limit of five push out "Linie 1". The list is then 6, 5, 4, 3, 2, and
    // opening "Linie 2" moves it to the front instead of listing it twice: 2, 6, 5, 4, 3.
    for (int i = 1; i <= 6; ++i) {
        save_path_ = file(QString("Linie %1.qelt").arg(i));
        ASSERT_TRUE(tool._save_state_as());
        saved.push_back(*save_path_);
    }
    ASSERT_TRUE(tool.open_document(saved[1]));
    const std::vector<QString> expected = {saved[1], saved[5], saved[4], saved[3], saved[2]};
    EXPECT_EQ(menu_paths(), expected);
    EXPECT_TRUE(recent_documents_menu(tool.main_menu())->menuAction()->isEnabled());
    EXPECT_TRUE(recent_entry(1)->text().startsWith("1  Linie 2.qelt\t")) << recent_entry(1)->text().toStdString();
    const UserData stored = user_data_file()["zuletzt_geoeffnet"];
    ASSERT_TRUE(stored.is_array());
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[0], saved[1].toStdString());

    // A new program run lists them too; in English the entry is English.
    ValueStreamTool& again = start();
    // The second window has done nothing yet, so its list can come only from the user data file in
    // the folder that both runs share.
    EXPECT_EQ(menu_paths(), expected);
    again._set_language("en");
    EXPECT_EQ(again.main_menu().findChild<QAction*>("menu_open_recent")->text(), "Recent files");
    EXPECT_EQ(menu_paths(), expected);
}

TEST_F(DocumentShortcutsTest, ARecentFileOpensAsOpenDoesAndAGoneOneLeavesTheListWithAMessage) {
    const QString a = frame_document("a.qelt");
    const QString b = frame_document("b.qelt");
    ValueStreamTool& tool = start();
    ASSERT_TRUE(tool.open_document(b));
    ASSERT_TRUE(tool.open_document(a));
    tool._new_valuestream();  // answered "no": the canvas is empty
    // New has counted a question of its own, which must not mix with the check that the entry asks
    // nothing.
    questions_ = 0;

    // Over an empty canvas: no question; the entry opens its file as Open does.
    ASSERT_EQ(menu_paths(), (std::vector<QString>{a, b}));
    // The list is a, b here, so the second entry is b; opening it moves it to the front.
    recent_entry(2)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(questions_, 0);
    EXPECT_EQ(tool.document().current_filename, b);
    EXPECT_EQ(tool.registries().frames.size(), 1u);
    EXPECT_EQ(menu_paths(), (std::vector<QString>{b, a}));

    // Over a diagram it asks; Cancel keeps it.
    answer_ = CloseAnswer::Cancel;
    tool.open_recent_document(a);
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(tool.document().current_filename, b);

    // A file that is gone: a message naming it, nothing asked, the list without it.
    ASSERT_TRUE(QFile::remove(a));
    // The canvas still holds a frame and the answer is Cancel, yet questions_ stays at 1: the file
    // is looked for before the question, so nobody is asked to save for a file that cannot be
    // opened.
    tool.open_recent_document(a);
    EXPECT_EQ(questions_, 1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages_[0].text, "Die Datei gibt es nicht mehr:\n" + a +
                                     "\nSie wurde aus der Liste der zuletzt geöffneten Dateien entfernt.");
    EXPECT_EQ(menu_paths(), (std::vector<QString>{b}));
    EXPECT_EQ(tool.document().current_filename, b);
}

TEST_F(DocumentShortcutsTest, ABadRecentListIsPassedOverAndAnUnwritableUserDataFileCostsOnlyTheList) {
    // The list is a string where an array is expected, so it counts as empty. The second key
    // checks that writing the new list keeps unrelated entries of the file.
    write_user_data(R"({"zuletzt_geoeffnet": "Linie 1.qelt", "andere": 1})");
    ValueStreamTool& tool = start();
    EXPECT_TRUE(menu_paths().empty());
    save_path_ = file("x.qelt");
    ASSERT_TRUE(tool._save_state_as());
    EXPECT_EQ(menu_paths(), (std::vector<QString>{file("x.qelt")}));
    EXPECT_EQ(user_data_file()["andere"], 1);
    EXPECT_TRUE(messages_.empty());

    // A user data file that cannot be parsed is never written: the save
    // still succeeds without a box, and the list stays as it was.
    write_user_data("{ not json");
    save_path_ = file("y.qelt");
    EXPECT_TRUE(tool._save_state_as());
    EXPECT_TRUE(messages_.empty());
    // The broken content must still be there to the byte, since writing a new file would destroy
    // whatever could be repaired by hand.
    EXPECT_EQ(read(appdata_.path() + "/QELT-Zuvudever-Tool/QELT-Benutzerdaten.json"), "{ not json");
}

TEST_F(DocumentShortcutsTest, ADocumentOpenedByARelativePathNamesItsFileInFull) {
    const QString a = frame_document("a.qelt");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files_.path()));
    ValueStreamTool& tool = start();
    // The result is kept in a variable so the working directory is restored before any ASSERT can
    // leave the test; otherwise the tests after it would run in a folder that is removed.
    const bool opened = tool.open_document("a.qelt");  // as "zuvudever a.qelt" passes it
    QDir::setCurrent(before);
    ASSERT_TRUE(opened);
    EXPECT_EQ(tool.document().current_filename, a);
    // The working directory is already back, so a name kept as "a.qelt" would now lead to another
    // place. That the file in the test's folder is rewritten with its full path shows the name was
    // resolved on opening.
    ASSERT_TRUE(tool._save_state());
    const auto saved = nlohmann::ordered_json::parse(read(a).toStdString());
    EXPECT_EQ(saved["meta_file_name"], a.toStdString());
    EXPECT_EQ(menu_paths(), (std::vector<QString>{a}));
}

TEST_F(DocumentShortcutsTest, ADroppedQeltFileOpensAfterTheQuestionAndOtherFilesAreRefused) {
    const QString a = frame_document("a.qelt");
    write(file("notes.txt"), "text");
    ValueStreamTool& tool = start();
    _create_box(tool.element_context(), "production", 100, 100);
    // The viewport is the widget of a scroll area that receives the drag events, so they are sent
    // there.
    QWidget* canvas = tool.view().viewport();
    auto* search = tool.findChild<QLineEdit*>("header_search");
    ASSERT_NE(search, nullptr);

    const std::unique_ptr<QMimeData> other(files({file("notes.txt")}));
    // Both URLs name a valid document, so the refusal comes from their number and not from the
    // file type.
    const std::unique_ptr<QMimeData> two(files({a, a}));
    EXPECT_FALSE(take_drag(canvas, *other));
    EXPECT_FALSE(take_drag(search, *other));  // not even as text into the search field
    EXPECT_FALSE(take_drag(canvas, *two));
    const std::unique_ptr<QMimeData> document(files({a}));
    EXPECT_TRUE(take_drag(canvas, *document));
    EXPECT_TRUE(take_drag(search, *document));

    answer_ = CloseAnswer::No;
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, document.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(questions_, 0);  // asked once the drop has ended
    // Runs what the drop has queued. Opening a dialog inside the drop event would hold up the
    // program the file was dragged from until the question is answered.
    QCoreApplication::processEvents();
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(tool.document().current_filename, a);
    EXPECT_TRUE(tool.registries().boxes.empty());
    EXPECT_EQ(tool.registries().frames.size(), 1u);
    EXPECT_TRUE(search->text().isEmpty());
}

TEST_F(DocumentShortcutsTest, TheExampleOpensAsANewDiagramThatASaveNeverWritesOver) {
    // The installed examples, one per language.
    for (const char* language : {"de", "en", "es"})
        EXPECT_TRUE(ValueStreamTool::example_document_path(language)
                        .endsWith(QString("/resources/Beispiele/Wertstrom-Beispiel_%1.qelt").arg(language)))
            << language;

    // A document made here takes the part of the example, so the test does not depend on the
    // installed files and can compare the bytes before and after.
    const QString example = frame_document("Beispiel.qelt");
    const QByteArray bytes = read(example);
    ValueStreamTool& tool = start();
    _create_box(tool.element_context(), "production", 100, 100);
    answer_ = CloseAnswer::Cancel;
    EXPECT_FALSE(tool.open_example_document(example));
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(tool.registries().boxes.size(), 1u);

    answer_ = CloseAnswer::No;
    ASSERT_TRUE(tool.open_example_document(example));
    EXPECT_EQ(tool.registries().frames.size(), 1u);
    // The diagram takes the default name instead of the example's path, and this is what sends the
    // next save to the dialog and away from the example.
    EXPECT_EQ(tool.document().current_filename, "Neuer Wertstrom.qelt");
    EXPECT_EQ(file_label(), "Neuer Wertstrom.qelt");
    EXPECT_TRUE(menu_paths().empty());  // an example is no recent file
    save_path_.reset();  // the save asks for a file; cancelled
    EXPECT_FALSE(tool._save_state());
    EXPECT_EQ(save_dialog_.second, "Neuer Wertstrom");
    EXPECT_EQ(read(example), bytes);

    // A missing example: a clear message naming the file, nothing asked.
    questions_ = 0;
    EXPECT_FALSE(tool.open_example_document(file("Beispiele/none.qelt")));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages_[0].text, "Der Beispiel-Wertstrom wurde nicht gefunden:\n" + file("Beispiele/none.qelt") +
                                     "\nDie Installation des Programms ist unvollständig.");
    EXPECT_EQ(questions_, 0);
    EXPECT_EQ(tool.registries().frames.size(), 1u);
}

// The menu entry opens the example of the language in force, or says which
// file is missing.
TEST_F(DocumentShortcutsTest, TheMenuEntryTakesTheExampleOfTheLanguageInForce) {
    ValueStreamTool& tool = start();
    tool._set_language("es");
    const QString path = ValueStreamTool::example_document_path("es");
    tool.main_menu().findChild<QAction*>("menu_open_example")->trigger();
    // Both outcomes are valid, since the examples may not be installed where the test runs. In the
    // first branch the name is the Spanish default, so it shows the language as well.
    if (QFile::exists(path)) {
        EXPECT_TRUE(messages_.empty());
        EXPECT_EQ(tool.document().current_filename, "Nuevo flujo de valor.qelt");
        EXPECT_FALSE(tool.registries().boxes.empty());
    } else {
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_TRUE(messages_[0].text.contains(path)) << messages_[0].text.toStdString();
        EXPECT_EQ(messages_[0].title, "Error");
    }
}

// New applies each start-up value through its setter, which ignores one
// that is not among its values.
TEST_F(DocumentShortcutsTest, NewLeavesASettingWhoseStartUpValueIsInvalid) {
    struct Case {
        const char* user_data;
        const char* language;
        const char* color_mode;
        int circle_size;
    };
    // A refused value leaves what the test has set: "fr", "purple" and 130 keep en, white and 140,
    // and so do "EN" and values of the wrong JSON type. A size of 0 gives the default of 100, and
    // a missing key gives its default as well, as the color mode does in the last row.
    const Case cases[] = {
        {R"({"bevorzugte_sprache": "fr", "elementfarbe_modus": "purple", "verbinder_kreisgroesse": 130})", "en", "white", 140},
        {R"({"bevorzugte_sprache": "EN", "elementfarbe_modus": 1, "verbinder_kreisgroesse": "120"})", "en", "white", 140},
        {R"({"bevorzugte_sprache": "", "elementfarbe_modus": "", "verbinder_kreisgroesse": 0})", "de", "color", 100},
        {R"({"bevorzugte_sprache": "es", "verbinder_kreisgroesse": 160})", "es", "color", 160},
    };
    for (const Case& c : cases) {
        // Written before start(), so the new window finds these values from its first moment on.
        write_user_data(c.user_data);
        ValueStreamTool& tool = start();
        // These three differ from the defaults de, color and 100, so the checks can tell a setting
        // that was left alone from one that was put back to its default.
        tool._set_language("en");
        tool._set_element_color_mode("white");
        tool._set_connector_circle_size(140);
        tool._new_valuestream();
        EXPECT_EQ(tool.current_language(), c.language) << c.user_data;
        EXPECT_EQ(tool.settings().ELEMENT_COLOR_MODE, c.color_mode) << c.user_data;
        EXPECT_EQ(tool.settings().CONNECTOR_CIRCLE_SIZE, c.circle_size) << c.user_data;
    }
}

TEST_F(DocumentShortcutsTest, OneOkInTheSettingsDialogOverAnUnparsableUserDataFileShowsOneMessage) {
    write_user_data("{ not json");
    ValueStreamTool& tool = start();
    // Registered before the menu entry is triggered, because the callback is what chooses the size
    // and presses OK once the dialog is open.
    window_test::when_dialog_opens<SettingsDialog>([](SettingsDialog& dialog) {
        dialog.font_size()->setCurrentText("12");
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
    });
    tool.main_menu().findChild<QAction*>("menu_open_settings")->trigger();
    // The one OK has to report the unusable file once, even though the dialog holds several values
    // that belong in it.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, "Fehler");
    EXPECT_EQ(tool.settings().UI_FONT_SIZE, 12);  // the diagram's values still apply
    EXPECT_EQ(read(appdata_.path() + "/QELT-Zuvudever-Tool/QELT-Benutzerdaten.json"), "{ not json");
}

}  // namespace
}  // namespace zv
