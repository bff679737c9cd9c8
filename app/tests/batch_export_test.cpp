// The export from the command line, run as a user runs it: the real program
// without a display, with a user data folder of its own that every run must
// leave exactly as it was (a user data file an interactive start would
// migrate, a recovery copy an interactive start would offer), each output
// read back by a reader that is not ours.

#include "app/value_stream_tool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace zv {
namespace {

// An exit_code of -1 stands for a run that did not end by itself in the normal way: a timeout, a
// crash or a program that never started.
struct ProcessRun {
    int exit_code = -1;
    QString out;
    QString err;
};

// Every file and folder below `root` with its bytes and mode.
using FolderSnapshot = std::map<QString, std::pair<QByteArray, int>>;

// The keys are relative to `root` and the map is sorted, so two snapshots compare with a plain ==.
// Hidden and system entries are listed too, so a stray dot file counts as a change. Times are not
// recorded: a file rewritten with the same bytes and mode compares equal.
FolderSnapshot snapshot(const QString& root) {
    FolderSnapshot files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray bytes;
        // A folder, or a file that cannot be opened, is kept with empty bytes, so for these only
        // the name and the mode are compared.
        if (info.isFile()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        }
        files[QDir(root).relativeFilePath(path)] = {bytes, int(info.permissions())};
    }
    return files;
}

// A missing file and an empty one both give an empty array; callers that care must check for it.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this function, and
// the caller runs on with the test marked as failed. The file is closed on return, so a program
// started afterwards reads all the bytes.
void write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A document with every element kind, beside this test's sources.
QString full_diagram_source() {
    // The path is fixed when the test is compiled, so the source tree must still be in that place
    // when the test runs.
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../../fuzz/corpus/document/v12_full_diagram.qelt");
}

// The readers the set-up script installs for the system's Python.
QString python_with_openpyxl() {
    // The first interpreter that can import openpyxl wins: the fixed path, then whatever PATH
    // finds. One that does not exist makes waitForFinished return false, and the loop goes on.
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {"-c", "import openpyxl"});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return {};
}

// Blocks until the program ends or `timeout_ms` has passed. It asserts nothing itself: failures
// come back in the ProcessRun, so each caller decides which exit code it expects.
ProcessRun run_tool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
             const QString& folder, int timeout_ms = 60000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    ProcessRun run;
    // A program that cannot be started also takes this branch, so a tool that is not installed
    // shows up as exit code -1.
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        process.waitForFinished();
        run.err = "did not end in time";
        return run;
    }
    // After a crash exitCode() means nothing, so -1 replaces it and a crash can never pass for one
    // of the statuses 0, 1 or 2 the tests expect.
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Gives each test a temporary folder with a document, a user data folder and an environment
// pointing at it. Tests start the program through zuvudever(), and TearDown then compares the user
// data folder with the snapshot SetUp took, so every test here also checks that its runs changed
// nothing there.
class BatchExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work_.isValid());
        appdata_ = work_.filePath("appdata");
        const QString user_folder = appdata_ + "/QELT-Zuvudever-Tool";
        // German type names: an interactive start converts them and writes a backup.
        write_file(user_folder + "/QELT-Benutzerdaten.json",
                   R"({"bevorzugte_sprache": "es", "schriftgroesse_programmfenster": 12,
  "autospeichern_sekunden": 30,
  "user_box_field_definitions": {"produktion": [{"field_id": "eigenes_feld", "field_name": "Eigenes Feld"}]}})");
        const QByteArray full = read_file(full_diagram_source());
        // A fatal failure in SetUp skips the test body. Without this check a missing source would
        // show up later as a confusing refusal of an empty document.
        ASSERT_FALSE(full.isEmpty()) << full_diagram_source().toStdString();
        // A copy an instance that crashed left: an interactive start offers it.
        write_file(user_folder + "/QELT-Wiederherstellung/0badc0de.qelt", full);
        // The space and the umlaut make every run with this document also a check that file names
        // pass through the arguments unharmed.
        document_ = work_.filePath("Wertstrom Ä.qelt");
        write_file(document_, full);
        // Must come after the last write below appdata_ and before the first run. The document and
        // the outputs lie beside appdata_, not in it, so they do not count as changes.
        before_ = snapshot(appdata_);
        // The four are the user folder, the user data file, the recovery folder and the copy in
        // it. With an empty snapshot the comparison in TearDown would prove nothing.
        ASSERT_GE(before_.size(), 4u);

        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.remove("QT_QPA_PLATFORM");  // the program picks its platform itself
        environment_.remove("DISPLAY");
        environment_.remove("WAYLAND_DISPLAY");
        // Set in a copy of the environment that only the started programs get; the test process
        // keeps its own.
        environment_.insert("APPDATA", appdata_);
    }

    // Compares with == inside EXPECT_TRUE, so a failure prints this message and not the bytes of
    // every file.
    void TearDown() override {
        EXPECT_TRUE(snapshot(appdata_) == before_)
            << "the run changed the user data folder (user data file or recovery copies)";
    }

    // The working folder is work_, so a relative output such as "out.xlsx" would land there, where
    // the tests look for it.
    ProcessRun zuvudever(const QStringList& arguments) { return run_tool(ZV_PROGRAM, arguments, environment_, work_.path()); }

    // The document with some of its entries replaced.
    QString variant(const QString& name, const QByteArray& json) {
        const QString path = work_.filePath(name);
        write_file(path, json);
        return path;
    }

    // Deleted with everything in it when the fixture is destroyed. Each test gets a fixture of its
    // own, so no output carries over from one test to the next.
    QTemporaryDir work_;
    QString appdata_;
    QString document_;
    FolderSnapshot before_;
    QProcessEnvironment environment_;
};

TEST_F(BatchExportTest, TheWorkbookHoldsTheTablesInTheDocumentsLanguageOrTheOneAsked) {
    const QString python = python_with_openpyxl();
    ASSERT_FALSE(python.isEmpty()) << "python3-openpyxl is not installed";
    struct Case {
        QStringList language;
        QString sheets;
    };
    const Case cases[] = {
        // The document says "de"; the user data file's "es" is not what it brings.
        {{}, "Überschrift|Produktion|Problem|Materialbestände|Materialflüsse|Informationsflüsse|Marker-Übersicht"},
        {{"--language", "en"},
         "Heading|Production|Problem|Material stocks|Material flows|Information flows|Marker overview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.join(' ').toStdString());
        const QString out = work_.filePath("Tabellen.xlsx");
        // The language options stand between the output and the document; in the first case the
        // list is empty and adds nothing.
        const ProcessRun run = zuvudever(QStringList{"--export", out} + c.language + QStringList{document_});
        ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
        // Expected in both cases: the console line stays German even with "--language en".
        EXPECT_TRUE(run.out.contains(QStringLiteral("Dokument geladen"))) << "the console lines of today";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Python would otherwise choose the encoding of its output from the locale, while run_tool
        // decodes it as UTF-8; the umlauts must survive.
        env.insert("PYTHONIOENCODING", "utf-8");
        // With "-c", sys.argv[1] is the first argument after the script, here the workbook.
        // worksheets counts from 0, so [1] is the second sheet, the production table.
        const ProcessRun table = run_tool(python,
                                  {"-c",
                                   "import sys, openpyxl\n"
                                   "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                   "print('|'.join(wb.sheetnames))\n"
                                   "print(wb.worksheets[1]['C2'].value)\n",
                                   out},
                                  env, work_.path());
        ASSERT_EQ(table.exit_code, 0) << table.err.toStdString();
        const QStringList lines = table.out.split('\n');
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], c.sheets);
        EXPECT_EQ(lines[1], QStringLiteral("Fräsen")) << "the production box's process name";
        // Both cases write to the same path; without this the second could pass on the workbook
        // the first one left.
        QFile::remove(out);
    }
}

TEST_F(BatchExportTest, ThePictureShowsTheDiagramAtTheDocumentsZoom) {
    const QString out = work_.filePath("Bild.png");
    const ProcessRun run = zuvudever({"--export", out, document_});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    // At 300 dpi a map some 800 units wide at 80 % gives thousands of pixels.
    EXPECT_GT(image.width(), 1000);
    EXPECT_GT(image.height(), 1000);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << "the margin";
    // Looks at every eighth pixel both ways, about 1/64 of them, and asks that more than one in 50
    // of these is not white. A picture of 3200 x 1600 gives 80000 samples, so more than 1600 must
    // be drawn.
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8) drawn += image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(drawn, image.width() * image.height() / 64 / 50) << "more than a blank page";

    // The zoom stored in the document is the one exported: half of it, half the picture.
    QByteArray half = read_file(document_);
    // Matches the text of the document exactly, spacing included. If the stored zoom or its
    // formatting changes, the next assertion stops the test before it compares two equal pictures.
    half.replace("\"zoom_level\": 0.8", "\"zoom_level\": 0.4");
    ASSERT_TRUE(half.contains("\"zoom_level\": 0.4"));
    const QString half_out = work_.filePath("Halb.png");
    ASSERT_EQ(zuvudever({"--export", half_out, variant("Halb.qelt", half)}).exit_code, 0);
    const QImage half_image(half_out);
    // The tolerance is on the ratio: for a full picture 3200 wide, the half one may be between
    // 1440 and 1760.
    EXPECT_NEAR(double(half_image.width()) / image.width(), 0.5, 0.05);
    EXPECT_NEAR(double(half_image.height()) / image.height(), 0.5, 0.05);
}

TEST_F(BatchExportTest, ThePdfHoldsTheTextsOfTheBoxes) {
    const QString out = work_.filePath("Karte.pdf");
    const ProcessRun run = zuvudever({"--export", out, document_});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    // The "-" sends the text to standard output. The words are found only if the PDF holds them as
    // text; letters drawn as mere shapes would not be extracted.
    const ProcessRun text = run_tool("pdftotext", {out, "-"}, QProcessEnvironment::systemEnvironment(), work_.path());
    ASSERT_EQ(text.exit_code, 0) << "pdftotext (poppler-utils): " << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Fräsen"))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Wertstrom Halle 2"))) << text.out.toStdString();
}

TEST_F(BatchExportTest, TheSvgIsXmlWithTheTextsThatRsvgRenders) {
    const QString out = work_.filePath("Karte.svg");
    const ProcessRun run = zuvudever({"--export", out, document_});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    QXmlStreamReader xml(read_file(out));
    QString root;
    QString texts;
    // 0 outside any text element. The text element and each element nested in it add one, each end
    // takes one away. For <text><tspan>Fräsen</tspan></text> it runs 1, 2, 1, 0, and the line
    // break is added only at 0, so a text split over several spans is joined again.
    int text_depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (root.isEmpty()) root = xml.name().toString();
            if (xml.name() == QLatin1String("text") || text_depth > 0) ++text_depth;
        } else if (token == QXmlStreamReader::EndElement && text_depth > 0) {
            if (--text_depth == 0) texts += '\n';
        } else if (token == QXmlStreamReader::Characters && text_depth > 0) {
            texts += xml.text();
        }
    }
    // Malformed XML also ends the loop, since atEnd() is true after an error; only this check
    // tells the two endings apart.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(root, "svg");
    EXPECT_TRUE(texts.contains(QStringLiteral("Fräsen"))) << texts.toStdString();
    const QString picture = work_.filePath("Karte-rsvg.png");
    const ProcessRun render =
        run_tool("rsvg-convert", {"-o", picture, out}, QProcessEnvironment::systemEnvironment(), work_.path());
    ASSERT_EQ(render.exit_code, 0) << "rsvg-convert (librsvg2-bin): " << render.err.toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
}

// Each failure ends with status 1 and the message the box would show on
// standard error; an output file that was there stays as it was.
TEST_F(BatchExportTest, ARefusedDocumentOrAFailedExportEndsWithItsMessage) {
    const QString kept = work_.filePath("vorher.xlsx");
    write_file(kept, "left alone");
    struct Case {
        const char* what;
        QString output;
        QString input;
        QString message;  // a part of standard error
    };
    // The whole table is built before the first run, so every variant file exists by then. The
    // "nothing to draw" row reuses leer.qelt, written by the row above it.
    const Case cases[] = {
        {"version 1", kept, variant("v1.qelt", R"({"version": 1, "boxes": []})"),
         QStringLiteral("Die JSON-Speicher-Version 1 wird nicht mehr unterstützt.")},
        {"a version above ours", kept, variant("v13.qelt", R"({"version": 13})"),
         QStringLiteral("Unbekannte JSON-Speicher-Version: 13")},
        // Unreadable: refused before the document's language applies, so in
        // the start-up language of the user data file.
        {"not JSON", kept, variant("kaputt.qelt", R"({"version": 12, "boxes": [)"),
         QStringLiteral("No se pudo leer el archivo:")},
        {"a folder", kept, work_.path(), QStringLiteral("No se pudo leer el archivo:")},
        {"no text fields", kept, variant("leer.qelt", R"({"version": 12, "meta_language": "de"})"),
         QStringLiteral("Es gibt keine Textfelder zum Exportieren.")},
        {"nothing to draw", work_.filePath("leer.png"), work_.filePath("leer.qelt"),
         QStringLiteral("Es gibt keine Elemente zum Exportieren.")},
        {"workbook into a missing folder", work_.filePath("fehlt/x.xlsx"), document_, work_.filePath("fehlt")},
        {"picture into a missing folder", work_.filePath("fehlt/x.png"), document_, work_.filePath("fehlt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessRun run = zuvudever({"--export", c.output, c.input});
        EXPECT_EQ(run.exit_code, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    // Five of the rows name this file as their output, so a run that opened it for writing before
    // refusing the document would show here.
    EXPECT_EQ(read_file(kept), "left alone");
    EXPECT_FALSE(QFileInfo::exists(work_.filePath("leer.png")));
    // The export must report the missing folder, not create it.
    EXPECT_FALSE(QFileInfo::exists(work_.filePath("fehlt")));
}

TEST_F(BatchExportTest, AWrongCallEndsWithStatusTwoOneLineAndTheUsage) {
    // The last case separates the two failing statuses: a document that does not exist is a wrong
    // call and ends with 2, while a folder given as the document, in the test above, ends with 1.
    const QStringList cases[] = {
        {"--bogus"},
        {"--export", "out.doc", document_},
        {"--export", "out.xlsx", "--language", "fr", document_},
        {"--export", "out.xlsx"},
        {"--export", "out.xlsx", work_.filePath("fehlt.qelt")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProcessRun run = zuvudever(arguments);
        EXPECT_EQ(run.exit_code, 2);
        const qsizetype usage = run.err.indexOf("Usage: zuvudever");
        // The position is -1 without a usage text and 0 when nothing stands before it; both fail,
        // because the error line must come first.
        ASSERT_GT(usage, 0) << run.err.toStdString();
        // One line of error; Qt may have warned before it.
        const QStringList before_usage = run.err.left(usage).trimmed().split('\n');
        EXPECT_TRUE(before_usage.last().startsWith("zuvudever: ")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(work_.filePath("out.xlsx")));
}

TEST_F(BatchExportTest, HelpAndVersionNeedNoDisplay) {
    const ProcessRun help = zuvudever({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: zuvudever")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--export OUT"));
    const ProcessRun version = zuvudever({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, "Zuvudever 2.43\n");
}

// In the process: the batch window stays hidden and keeps no recovery copy,
// where the same user data file gives the interactive window its interval.
TEST(BatchWindowTest, IsNeverShownAndAutosavesNothing) {
    QTemporaryDir appdata;
    ASSERT_TRUE(appdata.isValid());
    // Changes the environment of the test process itself, so it has to happen before either window
    // is built and be undone at the end.
    qputenv("APPDATA", appdata.path().toUtf8());
    write_file(appdata.path() + "/QELT-Zuvudever-Tool/QELT-Benutzerdaten.json", R"({"autospeichern_sekunden": 30})");
    {
        // The counterpart that gives the batch check its meaning: it shows that the user data file
        // is found and read, so the 0 below comes from the start mode and not from a missing file.
        ValueStreamTool interactive;
        // Answers the close prompt in code, so that close() does not wait for a person.
        interactive.set_close_prompt_for_tests([] { return CloseAnswer::No; });
        EXPECT_TRUE(interactive.isVisible());
        EXPECT_EQ(interactive.autosave().interval_seconds(), 30);
        interactive.close();
    }
    ValueStreamTool batch(ValueStreamTool::StartMode::batch);
    EXPECT_FALSE(batch.isVisible());
    EXPECT_EQ(batch.autosave().interval_seconds(), 0);
    // Later tests in this process must not be pointed at a folder that is deleted when this test
    // returns.
    qunsetenv("APPDATA");
}

}  // namespace
}  // namespace zv
