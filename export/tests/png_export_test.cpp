// The PNG export with real elements and a real Ghostscript, and with stand-in
// "Ghostscript" scripts for the ways it can fail.

#include "export/png_export.h"
#include "export/tests/save_file_replace.h"

#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/meander_sums.h"
#include "elements/relayout.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "elements/tests/element_fixture.h"
#include "export/tests/language_table_texts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace zv {
namespace {

// Builds an outcome by hand for the message tests. It has no parameter for the time limit or the
// standard output, so a test of the time-out text sets timeout_ms on the result itself.
PngExportOutcome outcome_of(PngExportStatus status, QString png_path = {}, QString detail = {}, int exit_code = 0,
                            QString std_err = {}) {
    PngExportOutcome o;
    o.status = status;
    o.png_path = std::move(png_path);
    o.detail = std::move(detail);
    o.exit_code = exit_code;
    o.std_err = std::move(std_err);
    return o;
}

class PngExport : public testing::ElementFixture {
protected:
    // Each test gets a temporary folder of its own, so that the count of
    // PostScript files left behind cannot see other tests running at once.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(own_temp.isValid());
        old_tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", own_temp.path().toLocal8Bit());
        // QDir::tempPath() gives a canonical path, so the expected one is made canonical too; a
        // symbolic link in the path would otherwise fail the comparison. If TMPDIR had no effect,
        // the checks for leftovers would look into the shared folder.
        ASSERT_EQ(QDir::tempPath(), QDir(own_temp.path()).canonicalPath());
    }
    void TearDown() override {
        // A null value means that TMPDIR was not set at all. Putting it back as an empty string
        // would leave a set variable behind for the tests that follow.
        if (old_tmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_tmpdir);
    }

    // Runs a job to its end on the event loop.
    PngExportOutcome run(const QString& png, PngExportOptions options = {}) {
        // A writer given by the test stays, which is how the test of a refused write gets its own
        // one in.
        if (!options.replace_file) options.replace_file = replace;
        std::optional<PngExportOutcome> outcome;
        QEventLoop loop;
        // The callback may come while start() is still running, as for a canvas without elements.
        // quit() does nothing to a loop that has not begun, so the outcome is looked at before
        // exec(); otherwise such a job would wait out the whole minute.
        PngExportJob job(canvas, png, [&](const PngExportOutcome& o) {
            outcome = o;
            loop.quit();
        }, options);
        job.start();
        if (!outcome) {
            // Ends the wait if the job never reports. The outcome is then empty, the check below
            // fails the test, and the fallback value merely lets the caller carry on without
            // reading an empty optional.
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(outcome_of(PngExportStatus::ghostscript_error));
    }

    // A stand-in for Ghostscript: a shell script with `body`.
    QString fake_ghostscript(const QString& name, const QByteArray& body) {
        // The script lies in `dir` and not in the temporary folder, where it would count as a
        // leftover. Opening truncates, so a name used twice in one test replaces the earlier
        // script.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        // Without the execute bit the script could not be started, and the test would see a start
        // failure instead of the behaviour written in `body`.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    static QStringList temporary_postscript_files() {
        // The folder is asked for anew on each call, so the listing follows a test that changes
        // TMPDIR after SetUp.
        return QDir(QDir::tempPath()).entryList({"zuvudever-*.ps"}, QDir::Files);
    }
    // What the jobs left in the temporary folder: PostScript files and
    // Ghostscript's private output folders.
    static QStringList temporary_leftovers() {
        return QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static QStringList entries(const QString& folder) {
        // Hidden entries are listed as well, so a partial file with a leading dot is noticed.
        // Leaving out "." and ".." makes an empty folder an empty list.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        // The marker tells a file that cannot be opened from one that is there but empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static PngExportOptions real_ghostscript() {
        PngExportOptions options;
        options.ghostscript_program = "gs";
        return options;
    }

    // Puts the finished PNG in place for the jobs that run() starts, unless their options bring a
    // writer of their own.
    ReplaceFileContents replace = export_test::replace_with_save_file;

    // Grid, a production box with its fields filled, a node, a material flow
    // docked between them and a meander sum.
    void small_diagram() {
        // Needs a canvas without boxes, since the production box is looked up below as number 1.
        // The umlauts, the ampersand and the degree sign in its fields take text beyond ASCII
        // through the PostScript as well.
        _draw_grid(canvas, world);
        const std::string box_tag = _create_box(ctx, "production", 60, 60).element_tag;
        BoxRecord& box = *registries.boxes.find(1);
        box.dict_box_field_values.insert_or_assign("prozessname_produktion", "Drehen & Fräsen");
        box.dict_box_field_values.insert_or_assign("mitarbeiteranzahl", "3");
        box.dict_box_field_values.insert_or_assign("sonstiges", "Öl 25 °C (ß)");
        // The values above went straight into the record; this update comes after them so that it
        // works on the filled box.
        _update_all_4_port_elements_canvas_geometry(ctx, box_tag);
        _create_node(ctx, 460, 120);
        // The coordinates are provisional. Each end is first registered at its port and then moved
        // there, so the flow finally runs from the box's port 1 to the node's port 3.
        const int c = _create_connector(ctx, "push_material_connector", 0, 0, 100, 0);
        register_docked_end(ctx, box.dict_box_ports[1], {c, ConnectorEnd::start});
        _move_connector_end_to_port(ctx, c, ConnectorEnd::start, box.dict_box_ports[1]);
        const ItemId node_left_port = registries.nodes.begin()->second.dict_node_ports[3];
        register_docked_end(ctx, node_left_port, {c, ConnectorEnd::end});
        _move_connector_end_to_port(ctx, c, ConnectorEnd::end, node_left_port);
        _create_meander_sum(ctx, 60, 420);
        canvas.apply_layering_now();
    }

    void set_zoom(double z) {
        // The zoom is set before the grid and the elements are laid out again, since the relayout
        // is what gives them their new size. The margin of the export area does not scale with it.
        zoom = z;
        _draw_grid(canvas, world);
        relayout_all_elements(ctx);
        canvas.apply_layering_now();
    }

    QTemporaryDir dir;
    QTemporaryDir own_temp;
    // Null when TMPDIR was not set before the test.
    QByteArray old_tmpdir;
};

TEST(PngExportName, BaseNameOfTheCurrentFileOrTheDefault) {
    EXPECT_EQ(proposed_png_name("/home/anna/Linie 3.qelt", "Wertstrom.png"), "Linie 3.png");
    // Just the last suffix is replaced: "v1.2.qelt" loses ".qelt" and keeps the dot in "v1.2". The
    // default in the next check already carries its ending and is taken as it is.
    EXPECT_EQ(proposed_png_name("/home/anna/v1.2.qelt", "Wertstrom.png"), "v1.2.png");
    EXPECT_EQ(proposed_png_name("", "Value stream.png"), "Value stream.png");
}

TEST(PngExportArguments, ExactlyTheGhostscriptCall) {
    EXPECT_EQ(ghostscript_arguments("/out/Linie 3.png", "/tmp/zuvudever-ab.ps"),
              (QStringList{"-dSAFER", "-dNOPAUSE", "-dBATCH", "-dEPSCrop", "-sDEVICE=png16m", "-r300",
                           "-sOutputFile=/out/Linie 3.png", "/tmp/zuvudever-ab.ps"}));
    // Ghostscript reads "%d" as a page number; "%%" is a "%".
    EXPECT_EQ(ghostscript_arguments("/tmp/100%/a%d.png", "/tmp/100%/x.ps")[6], "-sOutputFile=/tmp/100%%/a%%d.png");
    // The doubling belongs to the output pattern alone. The input is an ordinary path, and a
    // doubled "%" there would name another file.
    EXPECT_EQ(ghostscript_arguments("/tmp/100%/a%d.png", "/tmp/100%/x.ps")[7], "/tmp/100%/x.ps");
}

TEST(PngExportMessages, EveryOutcomeHasItsBox) {
    // Returns the key in angle brackets, so an expected text shows which key was asked for. The
    // conversion text is spelled out because its placeholders are what is tested.
    const auto translate = [](std::string_view key) -> QString {
        if (key == "language_popup_text_png_conversion_failed")
            return "Die Umwandlung in PNG ist fehlgeschlagen (Exit-Code {code}):\n{stderr}";
        return "<" + QString::fromUtf8(key.data(), qsizetype(key.size())) + ">";
    };
    struct Case {
        PngExportOutcome outcome;
        QMessageBox::Icon icon;
        std::string title;
        QString text;
    };
    // The conversion case has "{stderr}" inside Ghostscript's own output. The template's
    // placeholder is filled once and the inserted text is not searched again, so the literal
    // "{stderr}" comes through to the box. Time-outs and a missing Ghostscript have tests of their
    // own below.
    const Case cases[] = {
        {outcome_of(PngExportStatus::saved, "/out/a.png"), QMessageBox::Information, "language_popup_title_success",
         "<language_popup_text_png_saved_prefix>\n/out/a.png"},
        {outcome_of(PngExportStatus::no_elements), QMessageBox::Warning, "language_popup_title_warning",
         "<language_popup_text_no_elements_export>"},
        {outcome_of(PngExportStatus::no_valid_elements), QMessageBox::Warning, "language_popup_title_warning",
         "<language_popup_text_no_valid_elements>"},
        {outcome_of(PngExportStatus::postscript_failed, "", "disk full"), QMessageBox::Critical, "language_popup_title_error",
         "<language_popup_text_ps_export_failed_prefix>\ndisk full"},
        {outcome_of(PngExportStatus::postscript_empty), QMessageBox::Critical, "language_popup_title_error",
         "<language_popup_text_ps_export_empty>"},
        {outcome_of(PngExportStatus::conversion_failed, "", "", 1, "Error: /undefined {stderr}"), QMessageBox::Critical,
         "language_popup_title_error",
         "Die Umwandlung in PNG ist fehlgeschlagen (Exit-Code 1):\nError: /undefined {stderr}"},
        {outcome_of(PngExportStatus::png_not_found), QMessageBox::Critical, "language_popup_title_error",
         "<language_popup_text_png_not_found>"},
        {outcome_of(PngExportStatus::ghostscript_error, "", "crashed"), QMessageBox::Critical, "language_popup_title_error",
         "<language_popup_text_ghostscript_error_prefix>\ncrashed"},
        {outcome_of(PngExportStatus::png_write_failed, "", "Permission denied"), QMessageBox::Critical,
         "language_popup_title_error", "<language_popup_text_png_write_failed>"},
    };
    for (const Case& c : cases) {
        const PngExportMessage m = png_export_message(c.outcome, translate);
        EXPECT_EQ(m.icon, c.icon) << c.text.toStdString();
        EXPECT_EQ(m.title_key, c.title) << c.text.toStdString();
        EXPECT_EQ(m.text, c.text);
    }
}

TEST_F(PngExport, AreaSpansBoxAtTheLeftAndMeanderSumAtTheRightPlusTheMargin) {
    _create_box(ctx, "production", 0, 300);
    _create_meander_sum(ctx, 2400, 100);
    // Neither widens the area.
    _create_rhomb(ctx, "rhomb_material", 3200, 900);
    // The rhomb lies to the right of the sum and the swimlane is created below the box, so
    // counting either one would move an edge of the area and fail a check below.
    _create_swimlane(ctx, 0, 1200);
    const QRectF box = *canvas.bbox("box");
    const QRectF sum = *canvas.bbox("meander_sum");
    const PngExportArea area = png_export_area(canvas);
    // The area is optional and is read through -> from here on, so the test has to stop if there
    // is none.
    ASSERT_TRUE(area.area);
    EXPECT_DOUBLE_EQ(area.area->left(), box.left() - 20);
    EXPECT_DOUBLE_EQ(area.area->right(), sum.right() + 20);
    EXPECT_DOUBLE_EQ(area.area->top(), std::min(box.top(), sum.top()) - 20);
    EXPECT_DOUBLE_EQ(area.area->bottom(), std::max(box.bottom(), sum.bottom()) + 20);
}

TEST_F(PngExport, OnlySwimlanesAndRhombsWarnAndAskGhostscriptForNothing) {
    _create_swimlane(ctx, 0, 20);
    _create_rhomb(ctx, "rhomb_information", 300, 300);
    EXPECT_EQ(png_export_area(canvas).status, PngExportStatus::no_elements);
    const QString called = dir.filePath("called");
    PngExportOptions options;
    // The script's sole effect is to create the file "called". That the file is absent after the
    // run shows that the job ended before it started any program.
    options.ghostscript_program = fake_ghostscript("gs-marker", "touch '" + called.toUtf8() + "'");
    EXPECT_EQ(run(dir.filePath("out.png"), options).status, PngExportStatus::no_elements);
    EXPECT_FALSE(QFile::exists(called));
}

TEST_F(PngExport, ElementsWithoutBoundingBoxWarn) {
    canvas::ItemOptions hidden;
    hidden.fill = Qt::red;
    hidden.hidden = true;
    // The item carries the tag "box", so an element is found, but a hidden item gives no bounding
    // box. This is what separates no_valid_elements from no_elements, where nothing with a fitting
    // tag exists.
    canvas.create_rectangle(0, 0, 10, 10, hidden, {"box", "box_1"});
    EXPECT_EQ(png_export_area(canvas).status, PngExportStatus::no_valid_elements);
}

TEST_F(PngExport, RealPngAt300DpiHalvesWithTheZoom) {
    if (QStandardPaths::findExecutable("gs").isEmpty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    small_diagram();
    const QStringList before = temporary_postscript_files();
    // Exports at the zoom in force and compares with the area at that same zoom, so set_zoom has
    // to come before the call.
    const auto export_size = [&](const QString& name) {
        const QRectF area = *png_export_area(canvas).area;
        const PngExportOutcome outcome = run(dir.filePath(name), real_ghostscript());
        EXPECT_EQ(outcome.status, PngExportStatus::saved) << outcome.std_err.toStdString();
        const QSize size = QImageReader(dir.filePath(name)).size();
        // 96 canvas pixels make an inch, printed at 300 dpi.
        EXPECT_NEAR(size.width(), area.width() * 300 / 96, 4);
        // An area 480 pixels high gives 480 * 300 / 96 = 1500 image pixels. The tolerance of 4
        // leaves room for rounding at the edges.
        EXPECT_NEAR(size.height(), area.height() * 300 / 96, 4);
        return size;
    };
    const QSize full = export_size("full.png");
    set_zoom(0.5);
    // With content 960 pixels wide and two margins of 20 the full area is 1000 wide; at half zoom
    // it is 480 + 40 = 520, a ratio of 0.52, well within the 0.1 allowed.
    const QSize half = export_size("half.png");
    // The margin stays 20 pixels at any zoom, so a little more than half.
    EXPECT_NEAR(double(half.width()) / full.width(), 0.5, 0.1);
    EXPECT_NEAR(double(half.height()) / full.height(), 0.5, 0.1);
    EXPECT_EQ(temporary_postscript_files(), before);

    // The box's fill shows in the image where the box lies, at 300/96
    // image pixels per canvas pixel.
    set_zoom(1.0);
    // "full.png" was written before the zoom was halved. The canvas is back at zoom 1.0 here, so
    // its coordinates fit that image again.
    const QImage image(dir.filePath("full.png"));
    ASSERT_FALSE(image.isNull());
    const QRectF area = *png_export_area(canvas).area;
    const canvas::Item* fill = nullptr;
    // Takes the first rectangle of the box that has a fill. The box has other items too, and an
    // item without a fill would give no colour to look for.
    for (ItemId id : canvas.find_withtag("box"))
        if (canvas.item(id)->type == canvas::ItemType::Rectangle && canvas.item(id)->options.fill.isValid() && !fill)
            fill = canvas.item(id);
    ASSERT_NE(fill, nullptr);
    const QRectF box = *canvas.bbox(fill->id);
    const double scale = 300.0 / 96;
    // The area's top left is the image's (0, 0). With the area starting at 40, a box edge at 60
    // lies at (60 - 40) * 3.125 = 62.5, cut to pixel 62.
    const QRect in_image(QPoint(int((box.left() - area.left()) * scale), int((box.top() - area.top()) * scale)),
                         QPoint(int((box.right() - area.left()) * scale), int((box.bottom() - area.top()) * scale)));
    int matching = 0;
    for (int y = in_image.top(); y <= in_image.bottom(); ++y)
        for (int x = in_image.left(); x <= in_image.right(); ++x)
            if (image.pixelColor(x, y).rgb() == fill->options.fill.rgb()) ++matching;
    // A quarter is enough, since texts and lines lie over the fill. A shifted or empty image would
    // fall short of it.
    EXPECT_GT(matching, in_image.width() * in_image.height() / 4);
}

TEST_F(PngExport, MissingGhostscriptSaysSoAndLeavesNoTemporaryFile) {
    small_diagram();
    // Taken before the run and compared after it, so the check is about what this job adds.
    const QStringList before = temporary_postscript_files();
    PngExportOptions options;
    options.ghostscript_program = "zv-no-such-ghostscript-program";
    const QString png = dir.filePath("out.png");
    const PngExportOutcome outcome = run(png, options);
    EXPECT_EQ(outcome.status, PngExportStatus::ghostscript_missing);
    const PngExportMessage message =
        png_export_message(outcome, [](std::string_view) { return QStringLiteral("missing: {program}"); });
    EXPECT_EQ(message.title_key, "language_popup_title_ghostscript_missing");
    // The stub gives the same text for any key, so this checks that {program} is filled with the
    // name from the options. The title is compared by its key.
    EXPECT_EQ(message.text, "missing: zv-no-such-ghostscript-program");
    EXPECT_EQ(temporary_postscript_files(), before);
    EXPECT_FALSE(QFile::exists(png));
}

TEST_F(PngExport, GhostscriptFailuresGiveTheirOutcomeAndRemoveTheTemporaryFile) {
    small_diagram();
    // In the scripts, "${7#-sOutputFile=}" cuts the option's name off and leaves the path to
    // write. An exit code other than 0 is a failed conversion, whereas "kill -9 $$" ends the shell
    // by a signal and so counts as a crash. The file made by touch is empty and still gives
    // `saved`: the job goes by the file being there, not by its content.
    struct Case {
        QByteArray script;
        PngExportStatus status;
    };
    // "$7" is the "-sOutputFile=..." argument.
    const Case cases[] = {
        {"echo 'Error: /undefined in foo' >&2; exit 3", PngExportStatus::conversion_failed},
        {"exit 0", PngExportStatus::png_not_found},
        {"kill -9 $$", PngExportStatus::ghostscript_error},
        {"echo seiten; touch \"${7#-sOutputFile=}\"; exit 0", PngExportStatus::saved},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QStringList before = temporary_postscript_files();
        PngExportOptions options;
        // `n` is raised here and used again for the target, so each case has a script and a PNG
        // name of its own and cannot find the output of the one before.
        options.ghostscript_program = fake_ghostscript(QString("gs-%1").arg(++n), c.script);
        const PngExportOutcome outcome = run(dir.filePath(QString("out-%1.png").arg(n)), options);
        EXPECT_EQ(outcome.status, c.status) << c.script.toStdString();
        EXPECT_EQ(temporary_postscript_files(), before) << c.script.toStdString();
        if (c.status == PngExportStatus::conversion_failed) {
            EXPECT_EQ(outcome.exit_code, 3);
            EXPECT_EQ(outcome.std_err.trimmed(), "Error: /undefined in foo");
        }
        if (c.status == PngExportStatus::saved) {
            // What the program prints is kept on success too.
            EXPECT_EQ(outcome.std_out.trimmed(), "seiten");
        }
    }
}

TEST_F(PngExport, HangingGhostscriptIsStoppedAfterTheLimitWhileTheLoopRuns) {
    small_diagram();
    PngExportOptions options;
    // exec puts sleep in the place of the shell, so stopping the process stops the sleep itself.
    // Without it a child could live on and hold the output pipes open.
    options.ghostscript_program = fake_ghostscript("gs-hangs", "exec sleep 30");
    options.timeout_ms = 300;
    std::optional<PngExportOutcome> outcome;
    QEventLoop loop;
    // The job is made here and not through run(), because the test looks at it between start() and
    // its end.
    PngExportJob job(canvas, dir.filePath("out.png"), [&](const PngExportOutcome& o) {
        outcome = o;
        loop.quit();
    }, options);
    QElapsedTimer clock;
    clock.start();
    job.start();
    // start() came back while Ghostscript runs, its PostScript in place.
    EXPECT_TRUE(job.running());
    // Read while the job runs, so that the same path can be checked again after the time-out.
    const QString temporary = job.temporary_file();
    EXPECT_TRUE(QFile::exists(temporary));
    EXPECT_GT(QFile(temporary).size(), 0);
    int ticks = 0;  // the event loop keeps serving the window meanwhile
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // A tick each 20 ms makes about 15 within the limit of 300 ms. More than 5 are asked for
    // below, which leaves room for a slow machine; a job that blocked the loop would give hardly
    // any.
    tick.start(20);
    // A guard in case the limit does not work; it ends the wait before the 30 seconds of sleep are
    // over.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(outcome.has_value());
    // Far above the limit of 300 ms, yet far below the 30 seconds of sleep, so the end cannot have
    // come from the program finishing by itself.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GT(ticks, 5);
    EXPECT_EQ(outcome->status, PngExportStatus::timed_out);
    EXPECT_EQ(outcome->timeout_ms, 300);
    EXPECT_FALSE(QFile::exists(temporary));
}


// The time-out box in the language table's own words, in each language.
TEST(PngExportMessages, TheTimeOutTextComesFromTheLanguageTable) {
    const testing::LanguageTableTexts table(__FILE__);
    // With an unreadable table text() would hand back the keys, and the comparisons below would
    // fail without showing why.
    ASSERT_TRUE(table.loaded());
    const std::vector<std::pair<const char*, QString>> cases = {
        {"de", "Ghostscript wurde nach 120 s ohne Ergebnis abgebrochen; es wurde kein PNG geschrieben."},
        {"en", "Ghostscript did not finish within 120 s and was stopped; no PNG was written."},
        {"es", "Ghostscript no terminó en 120 s y se detuvo; no se escribió ningún PNG."},
    };
    PngExportOutcome outcome = outcome_of(PngExportStatus::timed_out, "/out/a.png");
    // The outcome holds milliseconds and the text names seconds: 120000 becomes "120 s".
    outcome.timeout_ms = 120'000;
    // `language` is a structured binding, which a lambda cannot capture by name before C++20; the
    // lambda below therefore makes a copy of it under the same name.
    for (const auto& [language, text] : cases) {
        const PngExportMessage m =
            png_export_message(outcome, [&, language = language](std::string_view key) { return table.text(language, key); });
        EXPECT_EQ(m.icon, QMessageBox::Critical);
        EXPECT_EQ(m.title_key, "language_popup_title_error");
        EXPECT_EQ(m.text, text) << language;
    }
    // A PNG that could not be put in place names the reason.
    const PngExportMessage write_failed = png_export_message(
        outcome_of(PngExportStatus::png_write_failed, "/out/a.png", "Permission denied"),
        [&](std::string_view key) { return table.text("en", key); });
    // The reason appears because the table's text has a place for it. The bracketed key in
    // EveryOutcomeHasItsBox has none, so the same status shows no reason there.
    EXPECT_EQ(write_failed.text, "The PNG was not written:\nPermission denied");
}

TEST(PngExportMessages, GhostscriptMissingNamesTheProgramOfThePlatform) {
    const testing::LanguageTableTexts table(__FILE__);
    ASSERT_TRUE(table.loaded());
    const auto in = [&](const char* language) {
        // The table is held by reference and must outlive the returned function. The language
        // pointer is copied, since the parameter is gone once `in` returns.
        return [&table, language](std::string_view key) { return table.text(language, key); };
    };
    // For this status the detail carries the name of the program that was looked for.
    const PngExportOutcome looked_for_gs = outcome_of(PngExportStatus::ghostscript_missing, "/out/a.png", "gs");
#ifdef Q_OS_LINUX
    // The sentence about the package is expected on Linux alone, and there just for "gs"; the
    // check after the #endif holds on any platform.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"de", "Ghostscript wurde nicht gefunden. Für den PNG-Export muss Ghostscript installiert sein, mit seinem "
               "Programm gs. Unter Debian und Ubuntu bringt es das Paket „ghostscript“ mit."},
        {"en", "Ghostscript was not found. The PNG export needs Ghostscript to be installed, with its program gs. "
               "On Debian and Ubuntu it comes with the package “ghostscript”."},
        {"es", "No se encontró Ghostscript. Para exportar a PNG debe estar instalado Ghostscript, con su programa gs. "
               "En Debian y Ubuntu lo trae el paquete «ghostscript»."},
    };
    for (const auto& [language, text] : cases) {
        const PngExportMessage m = png_export_message(looked_for_gs, in(language));
        EXPECT_EQ(m.icon, QMessageBox::Critical);
        EXPECT_EQ(m.title_key, "language_popup_title_ghostscript_missing");
        EXPECT_EQ(m.text, text) << language;
    }
#endif
    // Another program looked for is named as it is, without the package of the platform's.
    EXPECT_EQ(png_export_message(outcome_of(PngExportStatus::ghostscript_missing, "", "gswin64c"), in("en")).text,
              "Ghostscript was not found. The PNG export needs Ghostscript to be installed, with its program gswin64c.");
}

// Whatever stops Ghostscript, and also when the PNG cannot be put in place,
// a file of the chosen name keeps its bytes and nothing partial appears
// beside it or stays in the temporary folder.
TEST_F(PngExport, AFailedOrStoppedExportLeavesTheExistingFileAsItWas) {
    small_diagram();
    // Writes four bytes to the output path before the script goes on to fail, so each case that
    // uses it leaves an unfinished PNG for the job to clear away.
    const QByteArray partial = "printf teil > \"${7#-sOutputFile=}\"; ";
    struct Case {
        QByteArray script;
        PngExportStatus status;
        bool writer_refuses = false;
    };
    // In the last case the program succeeds and the writer refuses, so the failure comes at the
    // very last step, when the finished bytes are to replace the old file.
    const Case cases[] = {
        {partial + "exit 3", PngExportStatus::conversion_failed},
        {partial + "kill -9 $$", PngExportStatus::ghostscript_error},
        {partial + "exec sleep 30", PngExportStatus::timed_out},
        {"exit 0", PngExportStatus::png_not_found},  // the old file is no output of this run
        {partial + "exit 0", PngExportStatus::png_write_failed, true},
    };
    const ReplaceFileContents refuse = [](const QString&, std::string_view, std::string& error) {
        // The text set here has to arrive in the outcome's detail, which is checked below.
        error = "No space left on device";
        return false;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        const QString folder = dir.filePath(QString("ziel-%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + "/bild.png";
        {
            // The inner scope closes the file, so its bytes are on disk before the job starts.
            QFile existing(target);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("alte Bytes");
        }
        PngExportOptions options;
        options.ghostscript_program = fake_ghostscript(QString("gs-fails-%1").arg(n), c.script);
        // The other cases keep the default limit, so a slow start of their scripts cannot turn
        // into a time-out.
        if (c.status == PngExportStatus::timed_out) options.timeout_ms = 300;
        if (c.writer_refuses) options.replace_file = refuse;
        const PngExportOutcome outcome = run(target, options);
        EXPECT_EQ(outcome.status, c.status);
        if (c.writer_refuses) {
            EXPECT_EQ(outcome.detail, "No space left on device");
        }
        EXPECT_EQ(contents(target), "alte Bytes");
        // The scripts wrote to the path they were given, yet the folder holds the old file alone:
        // the output goes elsewhere first and reaches the target through the writer.
        EXPECT_EQ(entries(folder), QStringList{"bild.png"});
        EXPECT_EQ(temporary_leftovers(), QStringList{});
    }
}

// A "%" in the chosen name or in the temporary folder is a "%" to
// Ghostscript, not a page pattern: the PNG lands in exactly that file.
TEST_F(PngExport, PercentSignsInTheNameGiveExactlyThatFile) {
    if (QStandardPaths::findExecutable("gs").isEmpty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    small_diagram();
    const QString temp = own_temp.filePath("tmp 100%d");
    ASSERT_TRUE(QDir().mkpath(temp));
    // Replaces the folder set in SetUp for the rest of this test; TearDown puts the original value
    // back. The new folder lies inside `own_temp` and is removed with it.
    qputenv("TMPDIR", QFile::encodeName(temp));
    int n = 0;
    // Taken as a pattern, "a%d.png" would become "a1.png" for the first page. The comparison of
    // the folder's entries would show that as well as a doubled "%" left in the name.
    for (const QString name : {"plan 100%.png", "a%d.png"}) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = dir.filePath(QString("prozent-%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const PngExportOutcome outcome = run(folder + "/" + name, real_ghostscript());
        EXPECT_EQ(outcome.status, PngExportStatus::saved) << outcome.std_err.toStdString();
        EXPECT_EQ(entries(folder), QStringList{name});
        QImageReader reader(folder + "/" + name);
        // The format and the size are read from the file itself, so a file with the right name but
        // without an image in it does not pass.
        EXPECT_EQ(reader.format(), "png");
        EXPECT_GT(reader.size().width(), 100);
        EXPECT_EQ(temporary_leftovers(), QStringList{});
    }
}

}  // namespace
}  // namespace zv
