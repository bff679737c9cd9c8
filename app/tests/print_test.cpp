// Printing: the poster's page layout and crop marks, our dialog, and the
// print command of the real window printing into PDF files that poppler's
// readers check (pdfinfo, pdftotext; the tests fail when they are missing).

#include "app/print_dialog.h"
#include "app/tests/window_fixture.h"
#include "app/value_stream_tool.h"
#include "elements/boxes.h"
#include "elements/rhombs.h"
#include "elements/swimlanes.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zv {
namespace {

// Checks printing from the page arithmetic up to finished PDF files. The first tests call the
// layout functions with plain numbers and compare rectangles within this tolerance; the next ones
// drive the print dialog alone, with text keys in place of translations. The command tests build a
// diagram in a real window, answer its dialogs through hooks or through callbacks registered
// beforehand, print into a temporary folder and read the result back with external programs.
constexpr double EPS = 1e-6;

// Compares edges, not sizes, so a shifted rectangle of the right size fails too; what names the
// rectangle in the failure message.
void expect_rect(const QRectF& actual, const QRectF& expected, const char* what) {
    EXPECT_NEAR(actual.left(), expected.left(), EPS) << what;
    EXPECT_NEAR(actual.top(), expected.top(), EPS) << what;
    EXPECT_NEAR(actual.right(), expected.right(), EPS) << what;
    EXPECT_NEAR(actual.bottom(), expected.bottom(), EPS) << what;
}

// ---- Page layout -------------------------------------------------------------

TEST(PosterTiles, OnePageFitsTheAreaCentredOnThePage) {
    // The width decides the scale: 1000 / 400 = 2.5 is less than 1000 / 200 = 5, and the larger
    // factor would push the sides off the page.
    const std::vector<Tile> tiles = poster_tiles(QRectF(-20, 100, 400, 200), 1, 1, QSizeF(1000, 1000), 0);
    ASSERT_EQ(tiles.size(), 1u);
    expect_rect(tiles[0].source, QRectF(-20, 100, 400, 200), "source");
    // 2.5 times as large, the spare height shared above and below.
    expect_rect(tiles[0].target, QRectF(0, 250, 1000, 500), "target");
    expect_rect(tiles[0].trim, QRectF(0, 0, 1000, 1000), "trim");
}

TEST(PosterTiles, TwoByTwoPagesOverlapAndShareOneScale) {
    // Pages 100 × 150 with 10 in common: trims of 90 × 140, a poster of 180 × 280,
    // which the area 360 × 560 fills exactly at half its size.
    const std::vector<Tile> tiles = poster_tiles(QRectF(0, 0, 360, 560), 2, 2, QSizeF(100, 150), 10);
    ASSERT_EQ(tiles.size(), 4u);
    struct Expected {
        int column, row;
        QRectF source, target;
    };
    // Column 0 as an example: its trim starts at 5, so the drawing does too, and the 95 left up to
    // the page's edge show 95 / 0.5 = 190 of the area. Column 1 starts at 170, so both pages show
    // 170 to 190, which is 20 of the area or 10 on paper.
    const Expected expected[] = {
        {0, 0, QRectF(QPointF(0, 0), QPointF(190, 290)), QRectF(QPointF(5, 5), QPointF(100, 150))},
        {1, 0, QRectF(QPointF(170, 0), QPointF(360, 290)), QRectF(QPointF(0, 5), QPointF(95, 150))},
        {0, 1, QRectF(QPointF(0, 270), QPointF(190, 560)), QRectF(QPointF(5, 0), QPointF(100, 145))},
        {1, 1, QRectF(QPointF(170, 270), QPointF(360, 560)), QRectF(QPointF(0, 0), QPointF(95, 145))},
    };
    // The pages come row by row, so index 1 is the second column of the first row.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i].column, expected[i].column);
        EXPECT_EQ(tiles[i].row, expected[i].row);
        expect_rect(tiles[i].source, expected[i].source, "source");
        expect_rect(tiles[i].target, expected[i].target, "target");
        // Half the overlap is cut from each side, 10 / 2 = 5, which leaves 90 × 140 on each page,
        // the outer ones included.
        expect_rect(tiles[i].trim, QRectF(5, 5, 90, 140), "trim");
    }
}

// One shape for the parameterized test below; page and overlap share one unit, while the area has
// its own.
struct PosterCase {
    const char* name;
    QRectF area;
    int columns, rows;
    QSizeF page;
    double overlap;
};

class PosterTilesCases : public ::testing::TestWithParam<PosterCase> {};

// Whatever the shapes: the pages cover the area, at one scale, neighbours
// sharing exactly the overlap, nothing drawn off the page.
TEST_P(PosterTilesCases, PagesCoverTheAreaAtOneScale) {
    const PosterCase& c = GetParam();
    const std::vector<Tile> tiles = poster_tiles(c.area, c.columns, c.rows, c.page, c.overlap);
    ASSERT_EQ(tiles.size(), std::size_t(c.columns * c.rows));
    // Starts as a null rectangle, which united() ignores, so it grows from the first source to the
    // bounding rectangle of them all.
    QRectF covered;
    double scale = 0;
    for (const Tile& t : tiles) {
        // A blank page has no source size to divide by and says nothing about the scale.
        if (t.source.isEmpty()) continue;
        covered = covered.united(t.source);
        const double sx = t.target.width() / t.source.width();
        const double sy = t.target.height() / t.source.height();
        EXPECT_NEAR(sx, sy, 1e-9);
        // Zero stands for not yet known: the first page with content sets the scale that the
        // others must match.
        if (scale == 0) scale = sx;
        EXPECT_NEAR(sx, scale, 1e-9);
        EXPECT_GE(t.target.left(), -EPS);
        EXPECT_GE(t.target.top(), -EPS);
        EXPECT_LE(t.target.right(), c.page.width() + EPS);
        EXPECT_LE(t.target.bottom(), c.page.height() + EPS);
    }
    expect_rect(covered, c.area, "covered");
    // Goes through neighbours within a row; the inner loop stops one column early because the last
    // one has no right neighbour.
    for (int row = 0; row < c.rows; ++row)
        for (int column = 0; column + 1 < c.columns; ++column) {
            const Tile& left = tiles[std::size_t(row * c.columns + column)];
            const Tile& right = tiles[std::size_t(row * c.columns + column + 1)];
            if (left.source.isEmpty() || right.source.isEmpty()) continue;
            // The shared strip is measured in the area's units, and the scale turns it into page
            // units, as the overlap is given: 20 × 0.5 = 10 in the two by two poster above.
            EXPECT_NEAR((left.source.right() - right.source.left()) * scale, c.overlap, 1e-6);
        }
}

// The tall area shows why blank pages must be skipped: its poster is 4 × 750 = 3000 by 550, the
// scale 550 / 3000, and the drawing about 55 wide in the middle. It touches the second and third
// page and leaves the outer two blank. The last argument names each test after its case, so the
// names must differ.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PosterTilesCases,
    ::testing::Values(PosterCase{"A4_3x2", QRectF(-40, -40, 5000, 2400), 3, 2, QSizeF(3366, 4729), 472},
                      PosterCase{"tall_area_wide_poster", QRectF(10, 10, 300, 3000), 4, 1, QSizeF(800, 600), 50},
                      PosterCase{"ten_by_ten", QRectF(0, 0, 37531, 20000), 10, 10, QSizeF(4677, 3307), 472},
                      PosterCase{"poster_one_by_one", QRectF(5, 5, 100, 100), 1, 1, QSizeF(200, 300), 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PosterTiles, PagesTheAreaDoesNotReachStayBlankButCount) {
    // A very wide area on a column of three pages fills the middle one only.
    const std::vector<Tile> tiles = poster_tiles(QRectF(0, 0, 900, 90), 1, 3, QSizeF(100, 100), 10);
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_TRUE(tiles[0].source.isEmpty());
    EXPECT_TRUE(tiles[2].source.isEmpty());
    // The trims are 90 × 90, so the width gives the scale 90 / 900 = 0.1 and the drawing is 9
    // high. Centred in 270 it starts at 130.5; the middle page begins at 90 - 5 = 85 on the
    // poster, hence 45.5 on that page.
    expect_rect(tiles[1].source, QRectF(0, 0, 900, 90), "middle source");
    // 90 wide at a tenth of its size, in the middle of the poster's 270 height.
    expect_rect(tiles[1].target, QRectF(5, 45.5, 90, 9), "middle target");
}

TEST(PosterTiles, DegenerateInputsGiveBlankPagesNotNonsense) {
    // No columns count as one; an overlap larger than the page leaves a trim.
    const std::vector<Tile> clamped = poster_tiles(QRectF(0, 0, 100, 100), 0, 2, QSizeF(10, 10), 30);
    // One column by two rows. Taken as it is, the overlap of 30 would make the trim 10 - 30 = -20
    // wide.
    ASSERT_EQ(clamped.size(), 2u);
    for (const Tile& t : clamped) {
        EXPECT_GT(t.trim.width(), 0);
        EXPECT_GT(t.trim.height(), 0);
        EXPECT_FALSE(t.source.isEmpty());
    }
    // An empty area has no size to derive a scale from; the pages must come back without a target.
    for (const Tile& t : poster_tiles(QRectF(), 2, 2, QSizeF(100, 100), 10)) EXPECT_TRUE(t.target.isEmpty());
}

TEST(CropMarks, EachTrimCornerGetsTwoMarksOutwards) {
    // A mark starts 1 away from its corner, so as not to touch the trimmed sheet, and ends at the
    // page's edge: with a margin of 5 it runs from 4 to 0 at the top left.
    const std::vector<QLineF> marks = crop_marks(QRectF(5, 5, 90, 140), QSizeF(100, 150), 5, 1);
    const std::vector<QLineF> expected = {
        {QPointF(4, 5), QPointF(0, 5)},       {QPointF(5, 4), QPointF(5, 0)},       // top left
        {QPointF(96, 5), QPointF(100, 5)},    {QPointF(95, 4), QPointF(95, 0)},     // top right
        {QPointF(4, 145), QPointF(0, 145)},   {QPointF(5, 146), QPointF(5, 150)},   // bottom left
        {QPointF(96, 145), QPointF(100, 145)}, {QPointF(95, 146), QPointF(95, 150)},  // bottom right
    };
    // Comparing whole vectors fixes the order and each line's direction too: corner by corner, the
    // horizontal mark first, drawn from the trim outwards.
    EXPECT_EQ(marks, expected);
    // A trim that is the whole page leaves no room for marks.
    EXPECT_TRUE(crop_marks(QRectF(0, 0, 100, 150), QSizeF(100, 150), 5, 1).empty());
}

TEST(ProposedPdfName, DocumentBaseNameOrTheDefault) {
    // The folder and the last suffix go, while an earlier dot stays part of the name.
    EXPECT_EQ(proposed_pdf_name("/tmp/plant.map.qelt", "Value stream.pdf"), "plant.map.pdf");
    EXPECT_EQ(proposed_pdf_name("", "Value stream.pdf"), "Value stream.pdf");
}

// ---- The dialog ----------------------------------------------------------------

QString key_itself(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

TEST(PrintDialogWidget, ShowsItsTextsAndGreysThePosterSizeForOnePage) {
    // With key_itself as the translation the dialog shows the keys, so the test depends on no
    // language's wording. The default choice is one page.
    PrintDialog dialog(PrintChoice{}, key_itself);
    EXPECT_EQ(dialog.windowTitle(), "language_printdialog_title");
    EXPECT_EQ(dialog.one_page()->text(), "language_printdialog_one_page");
    EXPECT_EQ(dialog.poster()->text(), "language_printdialog_poster");
    EXPECT_EQ(dialog.ok_button()->text(), "language_button_ok");
    EXPECT_EQ(dialog.cancel_button()->text(), "language_button_cancel");
    QStringList labels;
    // The labels have no accessor of their own, so they are looked up among the dialog's children,
    // in whatever order those come.
    for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains("language_printdialog_label_columns"));
    EXPECT_TRUE(labels.contains("language_printdialog_label_rows"));

    EXPECT_TRUE(dialog.one_page()->isChecked());
    EXPECT_FALSE(dialog.columns()->isEnabled());
    EXPECT_FALSE(dialog.rows()->isEnabled());
    // The size fields must follow the choice while the dialog is open, in both directions: the
    // click on one page further down disables them again.
    dialog.poster()->click();
    EXPECT_TRUE(dialog.columns()->isEnabled());
    EXPECT_TRUE(dialog.rows()->isEnabled());
    EXPECT_EQ(dialog.columns()->minimum(), 1);
    EXPECT_EQ(dialog.columns()->maximum(), 10);
    EXPECT_EQ(dialog.rows()->minimum(), 1);
    EXPECT_EQ(dialog.rows()->maximum(), 10);
    dialog.one_page()->click();
    EXPECT_FALSE(dialog.columns()->isEnabled());
}

TEST(PrintDialogWidget, ReturnInASpinBoxConfirmsWhatWasTyped) {
    PrintDialog dialog(PrintChoice{true, 2, 2}, key_itself);
    dialog.show();
    dialog.columns()->setFocus();
    // With the old 2 selected, the typed 4 replaces it instead of being added to it.
    dialog.columns()->selectAll();
    QTest::keyClicks(dialog.columns(), "4");
    // One key press has to do two things: take over the typed text as the value and accept the
    // dialog.
    QTest::keyClick(dialog.columns(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.answer().has_value());
    // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(*dialog.answer(), (PrintChoice{true, 4, 2}));
}

TEST(PrintDialogWidget, EscapeCancelsAndOutOfRangeStaysInRange) {
    // Starting values outside 1 to 10 are moved to the nearest end: 25 columns become 10, 0 rows
    // become 1.
    PrintDialog dialog(PrintChoice{true, 25, 0}, key_itself);
    EXPECT_EQ(dialog.chosen(), (PrintChoice{true, 10, 1}));
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // chosen() reads the fields at any time, as above, but answer() must stay empty after a
    // cancel, so that a caller can tell the two apart.
    EXPECT_FALSE(dialog.answer().has_value());
}

// ---- The command ----------------------------------------------------------------

struct Message {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Runs a poppler reader; its absence is a failure, never a skip.
QString run_reader(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Without this check a missing program would show up merely as empty output. The failure is
    // recorded and an empty text returned, because GoogleTest's fatal assertions need a function
    // that returns void.
    if (!process.waitForStarted(10'000)) {
        ADD_FAILURE() << program.toStdString() << " did not start: install poppler-utils";
        return {};
    }
    process.waitForFinished(30'000);
    // The reader's own error text goes into the message, since a damaged or missing PDF shows
    // itself here first.
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Builds the text that page_sizes() gives for equal pages, so the separator must be the same in
// both: two times "a" is "a | a".
std::string repeated(int times, const QString& size) { return QStringList(times, size).join(" | ").toStdString(); }

// A window whose messages are recorded, plus helpers to answer the print dialogs, place named
// boxes and read the printed PDF. A test places its boxes, calls answer(), prints, and then looks
// at the file and the records.
class PrintCommandTest : public window_test::ValueStreamTest {
protected:
    void SetUp() override {
        ValueStreamTest::SetUp();
        ASSERT_TRUE(files_.isValid());
        start();
        // The expected messages are compared word for word, so the language is fixed here.
        tool_->_set_language("en");
        tool_->document_dialogs().show_message = [this](QMessageBox::Icon icon, const QString& title,
                                                        const QString& text) {
            messages_.push_back({icon, title, text});
        };
    }
    // Some tests print nothing, hence the check that the file exists before it is copied.
    void TearDown() override {
        // To look at the pages: ZV_SCREENSHOT_DIR keeps a copy of each print.
        if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty() && QFile::exists(pdf_path_))
            QFile::copy(pdf_path_, dir + "/print_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf");
        ValueStreamTest::TearDown();
    }

    // Our dialog answers `choice`; the toolkit's dialogs choose a PDF file on
    // `paper` in `orientation` and print.
    void answer(std::optional<PrintChoice> choice, QPageSize::PageSizeId paper = QPageSize::A4,
                std::optional<QPageLayout::Orientation> orientation = std::nullopt) {
        PrintHooks hooks;
        // The choice is copied into the callback, which runs long after answer() has returned; no
        // value stands for a cancelled dialog.
        hooks.choose_layout = [this, choice] {
            ++layout_questions_;
            return choice;
        };
        hooks.run_printer_dialogs = [this, paper, orientation](QPrinter& printer, const PagePrinter& print) {
            // What the command proposed has to be noted first, because the lines below overwrite
            // the file name and may change the orientation.
            proposed_file_ = printer.outputFileName();
            proposed_orientation_ = printer.pageLayout().orientation();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf_path_);
            printer.setPageSize(QPageSize(paper));
            // Without an orientation the proposed one stays, which lets tests see whether the
            // command picks it to suit the diagram.
            if (orientation) printer.setPageOrientation(*orientation);
            // print draws the pages on the printer as set up here, and its result becomes the
            // result of the dialogs.
            return print(printer);
        };
        set_print_hooks(*tool_, hooks);
    }

    // A production box whose process name is `name`, at a canvas point.
    void box_named(const QString& name, double x, double y) {
        // The registry's key is the number that follows the tag's first four characters.
        const std::string tag = _create_box(tool_->element_context(), "production", x, y).element_tag;
        BoxRecord& record = *tool_->registries().boxes.find(std::stoi(tag.substr(4)));
        // Writes straight into the window's record, past its edit fields, which is why the box's
        // canvas geometry is updated afterwards.
        record.dict_box_field_values.insert_or_assign("prozessname_produktion", name);
        _update_all_4_port_elements_canvas_geometry(tool_->element_context(), tag);
    }

    // Pages count from 1. First and last page are the same, so the text is this page's alone, and
    // "-" sends it to standard output.
    QString page_text(int page) {
        return run_reader("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf_path_, "-"});
    }
    int page_count() {
        const QString info = run_reader("pdfinfo", {pdf_path_});
        const QRegularExpressionMatch m = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
        // No page count in the output gives -1, which equals no expected number.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The sizes pdfinfo gives for the pages ("595 x 842 pts (A4)"), joined by " | ".
    std::string page_sizes(int pages) {
        // Given a page range, pdfinfo prints one numbered size line for each page, and the pattern
        // below relies on that number. The dot matches no line break, so each capture ends with
        // its line.
        const QString info = run_reader("pdfinfo", {"-f", "1", "-l", QString::number(pages), pdf_path_});
        QStringList sizes;
        for (const QRegularExpressionMatch& m :
             QRegularExpression(R"(Page\s+\d+ size:\s+(.*))").globalMatch(info))
            sizes << m.captured(1).trimmed();
        return sizes.join(" | ").toStdString();
    }

    QTemporaryDir files_;
    // Built from files_, which must therefore be declared before it: members are initialized in
    // the order of their declaration.
    QString pdf_path_ = files_.filePath("print.pdf");
    std::vector<Message> messages_;
    int layout_questions_ = 0;
    // Both proposals stay empty until the printer dialogs' callback has run, so an empty value
    // shows that the command never got that far.
    QString proposed_file_;
    std::optional<QPageLayout::Orientation> proposed_orientation_;
};

TEST_F(PrintCommandTest, NothingToPrintGivesThePngExportsWarning) {
    answer(PrintChoice{});
    tool_->_print_diagram();
    // Swimlanes and rhombs alone set no area either.
    _create_swimlane(tool_->element_context(), 0, 300);
    _create_rhomb(tool_->element_context(), "rhomb_material", 400, 400);
    tool_->_print_diagram();
    // One warning for the empty canvas and one for the canvas with a swimlane and a rhomb.
    ASSERT_EQ(messages_.size(), 2u);
    for (const Message& m : messages_) {
        EXPECT_EQ(m.icon, QMessageBox::Warning);
        EXPECT_EQ(m.title, "Warning");
        EXPECT_EQ(m.text, "There are no elements to export.");
    }
    // The warning has to come before the first question, not after the user has chosen a layout.
    EXPECT_EQ(layout_questions_, 0);
    EXPECT_FALSE(QFile::exists(pdf_path_));
}

TEST_F(PrintCommandTest, OnePageHoldsEveryBoxOnTheChosenPaper) {
    box_named("Westhalle", 0, 0);
    box_named("Osthalle", 2400, 600);
    // The 3 × 3 must have no effect, because the first field says one page.
    answer(PrintChoice{false, 3, 3}, QPageSize::A3);
    tool_->_print_diagram();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(page_count(), 1);
    // A wide diagram is proposed across the paper; A3 across is 420 × 297 mm.
    EXPECT_EQ(proposed_orientation_, QPageLayout::Landscape);
    // In points of 1/72 inch: 420 / 25.4 × 72 = 1190.6 and 297 / 25.4 × 72 = 841.9, rounded by
    // pdfinfo.
    EXPECT_EQ(page_sizes(1), "1191 x 842 pts (A3)");
    const QString text = page_text(1);
    EXPECT_TRUE(text.contains("Westhalle")) << text.toStdString();
    EXPECT_TRUE(text.contains("Osthalle")) << text.toStdString();
}

TEST_F(PrintCommandTest, PosterPutsEachBoxOnThePageHoldingIt) {
    // Two by two: each box in the middle of one quarter of the area.
    box_named("Nordwest", 0, 0);
    box_named("Nordost", 2000, 0);
    box_named("Suedwest", 0, 1400);
    box_named("Suedost", 2000, 1400);
    // Portrait is set explicitly, so the sizes below do not depend on the proposed orientation.
    answer(PrintChoice{true, 2, 2}, QPageSize::A4, QPageLayout::Portrait);
    tool_->_print_diagram();
    EXPECT_TRUE(messages_.empty());
    ASSERT_EQ(page_count(), 4);
    EXPECT_EQ(page_sizes(4), repeated(4, "595 x 842 pts (A4)"));
    const char* names[] = {"Nordwest", "Nordost", "Suedwest", "Suedost"};
    for (int page = 1; page <= 4; ++page) {
        const QString text = page_text(page);
        // Looks for all four names on each page: the page's own must be there and the other three
        // must not, which also fixes the row by row order of the pages.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(text.contains(names[i]), i == page - 1) << "page " << page << ": " << text.toStdString();
    }
}

// A colour emoji is a picture in its font; the printer's painter would leave
// it out. The page shows it as the canvas does, in its colours.
TEST_F(PrintCommandTest, AColourEmojiIsPrintedAsThePictureTheCanvasShows) {
    // The truck's body: warm colours, which nothing else on the page has.
    const auto warm = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The condition adds 1 or 0. White paper has red 255 but also blue 255, so it does
                // not count, and black text fails on its red.
                count += c.red() > 200 && c.blue() < 90;
            }
        return count;
    };
    const auto printed_page = [&](const QString& name) {
        box_named(name, 100, 100);
        answer(PrintChoice{});
        tool_->_print_diagram();
        // pdftoppm appends ".png" to the output name, which gives print.pdf.png; with -singlefile
        // it adds no page number.
        run_reader("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf_path_, pdf_path_});
        QImage page(pdf_path_ + ".png");
        // Empties the canvas for the next call, which would otherwise print this box as well. The
        // picture is already loaded, so the files may be overwritten.
        tool_->_clear_canvas_and_state();
        return page;
    };
    const QImage plain = printed_page("Lager");
    const QImage truck = printed_page(QString::fromUtf8("Lager \xF0\x9F\x9A\x9A"));  // U+1F69A delivery truck
    // A picture that failed to load has no pixels and would pass the check for zero warm ones.
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(truck.isNull());
    // Shows that box and text alone have no such colours, so what the second page has must come
    // from the emoji.
    EXPECT_EQ(warm(plain), 0);
    EXPECT_GT(warm(truck), 100);
}

TEST_F(PrintCommandTest, PosterOfOneRowPrintsColumnsPages) {
    box_named("Anfang", 0, 0);
    box_named("Ende", 3000, 0);
    // No orientation is given, so the pages lie across because the command proposes it for this
    // wide diagram: 11 × 72 = 792 by 8.5 × 72 = 612 points.
    answer(PrintChoice{true, 3, 1}, QPageSize::Letter);
    tool_->_print_diagram();
    EXPECT_EQ(page_count(), 3);
    // Letter across, 11 × 8.5 inches.
    EXPECT_EQ(page_sizes(3), repeated(3, "792 x 612 pts (letter)"));
    EXPECT_TRUE(page_text(1).contains("Anfang"));
    EXPECT_TRUE(page_text(3).contains("Ende"));
    EXPECT_FALSE(page_text(2).contains("Ende"));
}

TEST_F(PrintCommandTest, WithoutPrinterAPdfBesideTheDocumentIsProposed) {
    box_named("Halle", 100, 100);
    answer(PrintChoice{});
    tool_->_print_diagram();
    // The proposed name is checked just where no printer is installed. The document was never
    // saved, so the default name is expected.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        EXPECT_EQ(QFileInfo(proposed_file_).fileName(), "Value stream.pdf");
    }
    EXPECT_EQ(page_count(), 1);
}

TEST_F(PrintCommandTest, CancelledDialogsPrintNothing) {
    box_named("Halle", 100, 100);
    // No value means that our dialog was cancelled, and the command must stop there.
    answer(std::nullopt);
    tool_->_print_diagram();
    EXPECT_EQ(layout_questions_, 1);
    EXPECT_TRUE(proposed_file_.isEmpty());  // the printer dialogs never came
    // The toolkit's dialog cancelled: no page, no message.
    PrintHooks hooks;
    hooks.choose_layout = [] { return PrintChoice{}; };
    // False without a call of the page printer is how a cancelled dialog looks to the command.
    hooks.run_printer_dialogs = [](QPrinter&, const PagePrinter&) { return false; };
    set_print_hooks(*tool_, hooks);
    tool_->_print_diagram();
    EXPECT_FALSE(QFile::exists(pdf_path_));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(PrintCommandTest, APdfThatCannotBeWrittenIsReported) {
    box_named("Halle", 100, 100);
    // The folder does not exist, so the file cannot be created. The callback reads pdf_path_ when
    // it runs and so gets this path.
    pdf_path_ = files_.filePath("missing-folder/print.pdf");
    answer(PrintChoice{true, 2, 1});
    tool_->_print_diagram();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages_[0].title, "Error");
    // The message must name the file, so that the user knows which one failed.
    EXPECT_TRUE(messages_[0].text.contains(pdf_path_)) << messages_[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(pdf_path_));
}

TEST_F(PrintCommandTest, ControlPDuringADragCancelsTheDragBeforePrinting) {
    box_named("Halle", 100, 100);
    tool_->commit_edit("box");
    // A copy, not a reference, because the drag changes the record itself.
    const BoxRecord before = box(1);
    const QPoint inside(int(before.dict_box_log_x + 30), int(before.dict_box_log_y + 10));
    canvas_press(inside);
    canvas_move(inside + QPoint(200, 200));
    // Without this check the test would prove nothing: a box that never moved also stands at its
    // old place at the end.
    ASSERT_NE(box(1).dict_box_log_x, before.dict_box_log_x) << "the drag did not start";
    answer(PrintChoice{});
    // Control+P, as the window's key binding runs it.
    QAction* print = nullptr;
    for (QAction* action : tool_->actions())
        if (action->shortcut() == QKeySequence(QKeySequence::Print)) print = action;
    ASSERT_NE(print, nullptr);
    print->trigger();
    EXPECT_EQ(layout_questions_, 1);
    EXPECT_EQ(box(1).dict_box_log_x, before.dict_box_log_x);
    EXPECT_EQ(box(1).dict_box_log_y, before.dict_box_log_y);
    // The button is still down when printing ends. Its release must not finish the cancelled drag
    // and move the box after all.
    canvas_release(inside + QPoint(200, 200));
    EXPECT_EQ(box(1).dict_box_log_x, before.dict_box_log_x);
}

TEST_F(PrintCommandTest, ThePreviewShowsThePosterPages) {
    box_named("Halle", 100, 100);
    box_named("Lager", 1500, 900);
    PrintHooks hooks;
    // The printer dialogs' hook stays unset, so the command opens Qt's real preview.
    hooks.choose_layout = [] { return PrintChoice{true, 3, 2}; };
    set_print_hooks(*tool_, hooks);
    int pages = -1;
    // Registered before the command is called, because the preview is open while the command runs
    // and there is no later chance to reach it.
    window_test::when_dialog_opens<QPrintPreviewDialog>([&pages](QPrintPreviewDialog& preview) {
        if (auto* widget = preview.findChild<QPrintPreviewWidget*>()) pages = widget->pageCount();
        // Closes the preview so that the command can return; 3 columns by 2 rows must have given 6
        // pages.
        preview.reject();
    });
    tool_->_print_diagram();
    EXPECT_EQ(pages, 6);
    EXPECT_TRUE(messages_.empty());
}

// The real dialogs, as a user without a printer goes through them: the
// preview's print button opens the toolkit's print dialog, which prints into
// the PDF file proposed beside the document.
TEST_F(PrintCommandTest, ThePreviewsPrintButtonPrintsIntoTheProposedPdf) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed: it would print";
    box_named("Halle", 100, 100);
    box_named("Lager", 1500, 900);
    const QString document = files_.filePath("Werk.qelt");
    tool_->document_dialogs().choose_save_path = [&](const QString&, const QString&) { return document; };
    // Saving gives the document its path, from which the PDF's name is derived: Werk.qelt leads to
    // Werk.pdf in the same folder.
    ASSERT_TRUE(tool_->_save_state_as());
    pdf_path_ = files_.filePath("Werk.pdf");
    PrintHooks hooks;
    hooks.choose_layout = [] { return PrintChoice{true, 2, 1}; };
    set_print_hooks(*tool_, hooks);
    bool print_dialog_came = false;
    window_test::when_dialog_opens<QPrintPreviewDialog>([&](QPrintPreviewDialog& preview) {
        QAction* print = nullptr;
        // The button is found by its text, without the "&" that marks the keyboard shortcut.
        for (QAction* action : preview.findChildren<QAction*>())
            if (action->text().remove('&') == "Print") print = action;
        if (!print) {
            ADD_FAILURE() << "no print button in the preview";
            // The preview has to be closed on this path too, or the command would go on waiting
            // for it.
            preview.reject();
            return;
        }
        // Registered before the trigger, which opens the print dialog and comes back when it is
        // closed. Qt's preview then closes by itself, since its print dialog was accepted.
        window_test::when_dialog_opens<QPrintDialog>([&](QPrintDialog& dialog) {
            print_dialog_came = true;
            dialog.accept();
        });
        print->trigger();
    });
    tool_->_print_diagram();
    EXPECT_TRUE(print_dialog_came);
    ASSERT_TRUE(QFile::exists(pdf_path_));
    // Two columns by one row; the left box belongs on the first page and the right one on the
    // second.
    EXPECT_EQ(page_count(), 2);
    EXPECT_TRUE(page_text(1).contains("Halle"));
    EXPECT_TRUE(page_text(2).contains("Lager"));
    EXPECT_TRUE(messages_.empty());
}

// The answers belong to the window they were given to: another window asks
// through the real dialogs, and the first is asked nothing by its print.
TEST_F(PrintCommandTest, TheHooksBelongToTheWindowTheyWereGivenTo) {
    answer(PrintChoice{});
    ValueStreamTool other;
    // This window is not the fixture's, so it needs its own answer to the question that may come
    // on closing with an unsaved box.
    other.set_close_prompt_for_tests([] { return CloseAnswer::No; });
    _create_box(other.element_context(), "production", 100, 100);
    bool real_dialog = false;
    window_test::when_dialog_opens<PrintDialog>([&](PrintDialog& dialog) {
        real_dialog = true;
        dialog.cancel_button()->click();
    });
    other._print_diagram();
    EXPECT_TRUE(real_dialog);
    // The count belongs to the first window's hooks; a hook shared between windows would have
    // raised it and kept the real dialog away.
    EXPECT_EQ(layout_questions_, 0);
    other.close();
}

TEST_F(PrintCommandTest, OurDialogIsCentredOnTheWindowAndStaysOnTheScreen) {
    box_named("Halle", 100, 100);
    PrintHooks hooks;
    // Here it is the layout hook that stays unset, so our own dialog opens, while the printer
    // dialogs count as cancelled and nothing is printed.
    hooks.run_printer_dialogs = [](QPrinter&, const PagePrinter&) { return false; };
    set_print_hooks(*tool_, hooks);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    tool_->show();
    // Runs the print command once, confirms the dialog as a poster with three rows, and returns
    // the frame it opened with. The answer goes out through seen, read after the click on OK
    // because it is empty before.
    const auto open_dialog = [this](std::optional<PrintChoice>& seen) {
        QRect shown;
        window_test::when_dialog_opens<PrintDialog>([&](PrintDialog& dialog) {
            shown = dialog.frameGeometry();
            dialog.poster()->click();
            if (const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
                dialog.grab().save(dir + "/print_dialog.png");
            dialog.rows()->setValue(3);
            dialog.ok_button()->click();
            seen = dialog.answer();
        });
        tool_->_print_diagram();
        return shown;
    };
    std::optional<PrintChoice> seen;
    tool_->setGeometry(100, 100, 600, 500);
    const QRect middle = open_dialog(seen);
    // A few pixels are allowed, as centring halves odd sizes and rounds.
    EXPECT_LE((middle.center() - tool_->frameGeometry().center()).manhattanLength(), 4);
    EXPECT_EQ(seen, (PrintChoice{true, 2, 3}));

    // The window hangs over the bottom right corner of the screen.
    tool_->move(screen.right() - 150, screen.bottom() - 100);
    // Emptied so that the last check cannot pass on the answer of the first round.
    seen.reset();
    // At 600 × 500 the window's centre now lies 300 - 150 = 150 beyond the right edge and 250 -
    // 100 = 150 below the bottom, so a dialog merely centred on it would leave the screen.
    const QRect corner = open_dialog(seen);
    EXPECT_TRUE(screen.contains(corner)) << "dialog at " << corner.x() << "," << corner.y() << " " << corner.width()
                                         << "x" << corner.height() << " on a screen of " << screen.width() << "x"
                                         << screen.height();
    EXPECT_EQ(seen, (PrintChoice{true, 2, 3}));
}

}  // namespace
}  // namespace zv
