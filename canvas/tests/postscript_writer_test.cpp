// The PostScript of a canvas region, rendered back with Ghostscript: shapes
// where and in the colours the canvas draws them, texts exactly as typed.

#include "canvas/postscript_writer.h"
#include "canvas/tests/postscript_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv::canvas {
namespace {


// Checks written PostScript in two ways: plain tests look at the bytes, and tests on this fixture
// give them to Ghostscript and look at the pixels or text that come back. A fixture test fills an
// ItemCanvas, then calls render or text_of; both go through run_gs, which writes the region to
// page.eps in the test's own temporary directory and runs gs on it. The file names are fixed, so a
// second call in one test overwrites the first call's files. Without gs the fixture tests are
// skipped while the plain ones still run.
class PostScriptGhostscript : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("gs").isEmpty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
        ASSERT_TRUE(dir.isValid());
    }

    // Runs gs on the EPS of `area`; its standard output.
    QByteArray run_gs(const ItemCanvas& canvas, const QRectF& area, QStringList device_args) {
        const QString eps = dir.filePath("page.eps");
        QFile file(eps);
        // EXPECT rather than ASSERT here and below: a failing ASSERT returns without a value,
        // which a function returning QByteArray does not allow.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(eps_of(canvas, area));
        // Closing flushes the buffered bytes, so that gs, a separate process, reads the whole
        // page.
        file.close();
        QProcess gs;
        // -q keeps the banner out of the standard output, which text_of reads as the page's text.
        // -dNOPAUSE and -dBATCH make gs exit instead of waiting for a key, and -dEPSCrop makes the
        // page as large as the bounding box instead of a paper size. The device options must come
        // before the file, as gs handles its arguments in order.
        gs.start("gs", QStringList{"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-dEPSCrop"} + device_args + QStringList{eps});
        EXPECT_TRUE(gs.waitForFinished(30000));
        EXPECT_EQ(gs.exitCode(), 0) << gs.readAllStandardError().toStdString();
        return gs.readAllStandardOutput();
    }

    // At 96 dpi one device pixel is one canvas pixel.
    QImage render(const ItemCanvas& canvas, const QRectF& area) {
        const QString png = dir.filePath("page.png");
        // 96 dots for 72 points undo the writer's scaling: a 400 pixel wide region is 300 points
        // in the file and 300 × 96/72 = 400 pixels in the image. Tests can therefore probe with
        // canvas coordinates less the region's corner.
        run_gs(canvas, area, {"-sDEVICE=png16m", "-r96", "-sOutputFile=" + png});
        return QImage(png);
    }

    QString text_of(const ItemCanvas& canvas, const QRectF& area) {
        // The output file "-" sends the extracted text to standard output, as UTF-8.
        return QString::fromUtf8(run_gs(canvas, area, {"-sDEVICE=txtwrite", "-sOutputFile=-"}));
    }

    QTemporaryDir dir;
};

TEST(PostScriptWriter, HeaderGivesTheRegionInPointsAndKeepsLinesShort) {
    ItemCanvas canvas;
    ItemOptions o;
    // More than twice the 255 characters a line may have, so the string has to be broken for the
    // last check to hold.
    o.text = QString(600, QChar('x'));  // one long string
    canvas.create_text(50, 50, o, {});
    // 400 x 200 canvas pixels at 96 dpi are 300 x 150 points.
    const QByteArray eps = eps_of(canvas, QRectF(10, 20, 400, 200));
    const QList<QByteArray> lines = eps.split('\n');
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
    // Compares a whole line, so a stray carriage return or a fractional size would fail too.
    EXPECT_TRUE(lines.contains("%%BoundingBox: 0 0 300 150"));
    EXPECT_TRUE(eps.contains("showpage"));
    EXPECT_TRUE(eps.trimmed().endsWith("%%EOF"));
    for (const QByteArray& line : lines) EXPECT_LT(line.size(), 256);
}

TEST(PostScriptWriter, RefusesAnEmptyAreaAndADeviceThatCannotWrite) {
    ItemCanvas canvas;
    QString error;
    QBuffer buffer;
    // Open and writable, so that only the area of zero width can be the cause of the refusal.
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(write_postscript(canvas, QRectF(0, 0, 0, 10), buffer, error));
    EXPECT_FALSE(error.isEmpty());

    QBuffer read_only;
    read_only.open(QIODevice::ReadOnly);
    // Otherwise the message of the first refusal would satisfy the check on the second.
    error.clear();
    EXPECT_FALSE(write_postscript(canvas, QRectF(0, 0, 10, 10), read_only, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PostScriptWriter, StringsEscapeWhatCouldEndThemAndEveryByteBeyondAscii) {
    struct Case {
        QByteArray bytes;
        QByteArray literal;
    };
    // Bytes outside printable ASCII become three octal digits: 0xf6 is 246 = 3·64 + 6·8 + 6, hence
    // \366. The literal "Gr\xf6\xdf" stops before "e" because a hex escape would take that letter
    // as a further digit. The array with the zero byte needs its length, 5, as it would otherwise
    // end after "a".
    const Case cases[] = {
        {"a(b)c\\d", R"((a\(b\)c\\d))"},
        {") show quit (", R"((\) show quit \())"},
        {"50 %", "(50 %)"},
        {"Gr\xf6\xdf" "e", R"((Gr\366\337e))"},
        {QByteArray("a\0b\n\x7f", 5), R"((a\000b\012\177))"},
        {"\xff\x80", R"((\377\200))"},
    };
    for (const Case& c : cases) EXPECT_EQ(postscript_string(c.bytes), c.literal) << c.bytes.toStdString();
    // A long string goes on over lines, every line short.
    const QByteArray literal = postscript_string(QByteArray(1000, '\xe4'));
    for (const QByteArray& line : literal.split('\n')) EXPECT_LT(line.size(), 256);
}

TEST_F(PostScriptGhostscript, TextsPrintExactlyAsTyped) {
    // Unbalanced brackets and backslashes would end or change a string left unescaped, and ") show
    // quit (" would then run as code; the text after it shows that the page went on. The euro
    // sign, the dash, Cyrillic and Greek lie outside Latin-1, so one byte per character is not
    // enough.
    const QStringList texts = {
        "Klammern (auf) und zu)", "Rückstrich \\ und 100 %", "Größe ÄÖÜ äöü ß",  "25 °C … 3 € – fertig",
        "¿Qué tal? ¡Sí! ñ é á í ó ú", ") show quit (",      "danach noch da",   "Zeile 'a' -b- `c`",
        "Привет Ωμέγα",
    };
    ItemCanvas canvas;
    for (int i = 0; i < texts.size(); ++i) {
        ItemOptions o;
        o.text = texts[i];
        o.anchor = Anchor::NW;
        o.font = Font{"Open Sans", 10, i % 2 == 1};
        canvas.create_text(10, 10 + 30 * i, o, {});
    }
    const QString printed = text_of(canvas, QRectF(0, 0, 400, 290));
    for (const QString& text : texts) EXPECT_TRUE(printed.contains(text)) << text.toStdString() << "\nin:\n" << printed.toStdString();
}

TEST_F(PostScriptGhostscript, WrappedTextKeepsTheCanvasLines) {
    ItemCanvas canvas;
    ItemOptions o;
    o.text = "eins zwei drei vier fünf sechs";
    o.anchor = Anchor::NW;
    o.font = Font{"Open Sans", 10, false};
    o.wrap_width = 70;
    o.justify = TextJustify::Center;
    canvas.create_text(10, 10, o, {});
    // The expected lines come from the canvas's own layout, with the same text, font and width as
    // the item.
    const TextLayout layout = layout_text(o.text, o.font, o.wrap_width);
    // With a single line the comparison would say nothing about breaks.
    ASSERT_GT(layout.lines.size(), 1u);
    QStringList printed;
    // Centring can show up as leading blanks in the extracted text, so both sides are compared
    // trimmed and blank lines are left out. Order and number of lines still count.
    for (const QString& line : text_of(canvas, QRectF(0, 0, 200, 200)).split('\n'))
        if (!line.trimmed().isEmpty()) printed << line.trimmed();
    QStringList expected;
    for (const QString& line : layout.lines) expected << line.trimmed();
    EXPECT_EQ(printed, expected);
}

TEST_F(PostScriptGhostscript, TextKeepsItsSizeOnScreen) {
    // 30 pt are 40 canvas pixels; the capitals of Open Sans, which the canvas
    // draws, are 0.714 of that high.
    ItemCanvas canvas;
    ItemOptions o;
    o.text = "H";
    o.anchor = Anchor::NW;
    o.font = Font{"Open Sans", 30, true};
    canvas.create_text(10, 10, o, {});
    const QImage image = render(canvas, QRectF(0, 0, 100, 100));
    // Rows are scanned downwards, so the first dark pixel sets top once and each later one moves
    // bottom; -1 means no ink yet.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    // Expects 28.56 rows, so 27 to 31 pass. Taking the 30 points for 30 pixels would give about 21
    // and fail.
    EXPECT_NEAR(bottom - top + 1, 0.714 * 40, 2.5);
}

TEST_F(PostScriptGhostscript, EveryItemTypeIsDrawnWhereAndAsTheCanvasDrawsIt) {
    ItemCanvas canvas;
    ItemOptions o;
    o.fill = QColor(255, 0, 0);
    o.outline = QColor(0, 0, 0);
    canvas.create_rectangle(10, 10, 60, 40, o, {});
    // Starts each item from default options, so that no outline, dash or width carries over from
    // the one before.
    o = {};
    o.fill = QColor(0, 0, 255);
    canvas.create_oval(100, 10, 160, 70, o, {});
    o = {};
    o.fill = QColor(0, 255, 0);
    o.outline = QColor(0, 0, 0);
    canvas.create_polygon({200, 10, 260, 10, 230, 60}, o, {});
    o = {};
    o.fill = QColor(255, 0, 255);
    o.width = 5;
    canvas.create_line({10, 100, 150, 100}, o, {});
    o = {};
    o.fill = QColor(0, 128, 0);
    o.width = 3;
    // Dash lengths are pixels, not multiples of the line width: the first dash runs from x = 10 to
    // 20 and the gap to 30. Scaled by the width of 3 it would reach x = 40 and cover the probe at
    // 25.
    o.dash = {10, 10};
    canvas.create_line({10, 130, 150, 130}, o, {});
    o = {};
    o.outline = QColor(255, 128, 0);
    o.width = 4;
    o.start = 0;
    o.extent = 90;  // the upper right quarter
    // The full circle has its centre at (230, 130) and radius 30. Angles run counter-clockwise
    // from the right, so 45 degrees lies at 230 + 21.2 and 130 − 21.2, the probe (251, 109).
    canvas.create_arc(200, 100, 260, 160, o, {});
    o = {};
    o.fill = QColor(255, 255, 0);
    canvas.create_rectangle(300, 10, 340, 50, o, {});
    QImage picture(20, 20, QImage::Format_RGBA8888);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) picture.setPixelColor(x, y, QColor(0, 255, 255));
    o = {};
    o.image = picture;
    canvas.create_image(320, 30, o, {});  // centred: (310, 20) to (330, 40)
    o = {};
    o.fill = QColor(0, 0, 0);
    o.hidden = true;
    canvas.create_rectangle(300, 100, 380, 160, o, {});
    o = {};
    o.fill = QColor(128, 0, 128);
    o.text = "Text";
    o.font = Font{"Open Sans", 20, true};
    o.anchor = Anchor::SW;
    canvas.create_text(10, 200, o, {});

    const QImage image = render(canvas, QRectF(0, 0, 400, 220));
    ASSERT_EQ(image.size(), QSize(400, 220));  // 300 x 165 pt at 96 dpi
    struct Probe {
        int x, y;
        QColor colour;
        const char* what;
    };
    // The empty probes sit where a wrong shape would put ink: (102, 12) is inside the oval's
    // bounding box but about 40 pixels from its centre, with a radius of 30.
    const Probe probes[] = {
        {35, 25, QColor(255, 0, 0), "rectangle fill"},
        {10, 25, QColor(0, 0, 0), "rectangle outline"},
        {130, 40, QColor(0, 0, 255), "oval inside"},
        {102, 12, QColor(255, 255, 255), "oval corner stays empty"},
        {230, 25, QColor(0, 255, 0), "polygon inside"},
        {205, 50, QColor(255, 255, 255), "beside the polygon"},
        {80, 99, QColor(255, 0, 255), "wide line"},
        {80, 102, QColor(255, 0, 255), "wide line, other side"},
        {80, 95, QColor(255, 255, 255), "beside the wide line"},
        {15, 130, QColor(0, 128, 0), "first dash"},
        {25, 130, QColor(255, 255, 255), "first gap"},
        {251, 109, QColor(255, 128, 0), "arc at 45 degrees"},
        {209, 151, QColor(255, 255, 255), "no arc at 225 degrees"},
        {209, 109, QColor(255, 255, 255), "no arc at 135 degrees"},
        {320, 25, QColor(0, 255, 255), "opaque half of the image"},
        {320, 35, QColor(255, 255, 0), "transparent half shows what lies below"},
        {340, 130, QColor(255, 255, 255), "hidden item"},
    };
    for (const Probe& p : probes) {
        const QColor got = image.pixelColor(p.x, p.y);
        // The three channel differences together may reach 30, which leaves room for rounding; the
        // coloured probes are all at least 255 away from white, so a missing shape cannot pass.
        EXPECT_LE(std::abs(got.red() - p.colour.red()) + std::abs(got.green() - p.colour.green()) +
                      std::abs(got.blue() - p.colour.blue()),
                  30)
            << p.what << " at " << p.x << "," << p.y << ": " << got.name().toStdString();
    }
    // Anchored at its lower left corner (10, 200), the text lies above and to the right of that
    // point. One pixel in the exact colour is enough, as the glyph shapes are not at issue here.
    bool text_ink = false;
    for (int y = 170; y < 200; ++y)
        for (int x = 10; x < 70; ++x)
            if (image.pixelColor(x, y) == QColor(128, 0, 128)) text_ink = true;
    EXPECT_TRUE(text_ink);
}

TEST_F(PostScriptGhostscript, TranslucentImageShowsWhatTheCanvasPaintsBeneathIt) {
    ItemCanvas canvas;
    ItemOptions o;
    o.fill = QColor(90, 90, 90);
    o.width = 4;
    o.dash = {5, 5};
    // Passes beneath the picture at about y = 55.5, so the dashes seen there depend on a pattern
    // that began 3,000 pixels to the left.
    canvas.create_line({-3000, 40, 3000, 70}, o, {});  // far longer than the page
    o = {};
    o.fill = QColor(0, 0, 200);
    canvas.create_oval(90, 40, 130, 80, o, {});
    QImage picture(40, 40, QImage::Format_RGBA8888);
    picture.fill(QColor(255, 0, 0, 0));
    // Only row 20 of the picture, y = 60 on the page, has partial alpha; the rest is fully
    // transparent and must show the line and oval unchanged.
    for (int x = 0; x < 40; ++x) picture.setPixelColor(x, 20, QColor(255, 0, 0, 128));
    o = {};
    o.image = picture;
    canvas.create_image(100, 60, o, {});  // (80, 40) to (120, 80)

    const QRectF area(0, 0, 200, 120);
    const QImage printed = render(canvas, area);
    // The reference is the canvas's own painting on white, the colour of the paper.
    QImage screen(200, 120, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    canvas.paint(painter, area);
    painter.end();
    int differing = 0;
    for (int y = 40; y < 80; ++y)
        for (int x = 80; x < 120; ++x)
            if (printed.pixel(x, y) != screen.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    // The half-transparent row is red over white, not red alone.
    EXPECT_EQ(printed.pixelColor(82, 60).red(), 255);
    // At x = 82 neither line nor oval lies beneath, so alpha 128 over white leaves green at about
    // 127; opaque red would leave 0.
    EXPECT_GT(printed.pixelColor(82, 60).green(), 100);
}

TEST_F(PostScriptGhostscript, OnlyTheRegionIsDrawnWithItsCornerAtTheTopLeft) {
    ItemCanvas canvas;
    ItemOptions o;
    o.fill = QColor(255, 0, 0);
    canvas.create_rectangle(1000, 500, 1010, 510, o, {});
    // Were the region's corner ignored, this rectangle would colour the probes at (5, 5) and (25,
    // 25). The first rectangle belongs at (10, 10) to (20, 20) of the image.
    canvas.create_rectangle(0, 0, 50, 50, o, {});  // outside the region
    const QImage image = render(canvas, QRectF(990, 490, 40, 40));
    ASSERT_EQ(image.size(), QSize(40, 40));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(25, 25), QColor(255, 255, 255));
}

// Items reaching the document reader's limit of 1e9 are written only where
// they meet the page, so that neither the file nor Ghostscript's work grows
// with their length (a whole dashed rectangle of 1e9 took Ghostscript a
// minute and a gigabyte); the page shows what the same items of under 1,000
// pixels show, written whole onto a larger page. The rectangles' perimeters
// are alike modulo the dash period, so the dashes of the left side, which
// the outline passes last, fall alike too.
TEST_F(PostScriptGhostscript, FarPathsAreWrittenOnlyWhereTheyMeetThePage) {
    constexpr double kFar = 1e9;
    struct Case {
        const char* what;
        ItemType type;
        std::vector<double> far, near;
        std::vector<double> dash;
    };
    // The near coordinates keep the dash phase of the far ones. The polyline's first leg is
    // 1,000,000,150 long in one and 754 in the other, and both leave 4 when divided by the period
    // of 6; the rectangles' perimeters, 3,999,999,920 and 3,920, both leave 2. New coordinates or
    // dashes must keep this up.
    const Case cases[] = {
        {"dashed line", ItemType::Line, {0, 40, kFar, 40}, {0, 40, 1000, 40}, {5, 5}},
        {"dashed polyline", ItemType::Line, {-kFar, 120, 150, 120, 150, kFar}, {-604, 120, 150, 120, 150, 1000}, {4, 2}},
        {"dashed rectangle", ItemType::Rectangle, {20, 20, kFar, kFar}, {20, 20, 1000, 1000}, {4, 2}},
        {"filled polygon", ItemType::Polygon, {30, 30, kFar, 30, 30, kFar}, {30, 30, 1000, 30, 30, 1000}, {}},
    };
    constexpr int kPage = 240;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto make = [&](ItemCanvas& canvas, const std::vector<double>& coords) {
            ItemOptions o;
            o.width = 3;
            o.dash = c.dash;
            if (c.type == ItemType::Line) {
                o.fill = QColor("#969696");
                canvas.create_line(coords, o, {});
            } else if (c.type == ItemType::Rectangle) {
                o.outline = Qt::black;
                canvas.create_rectangle(coords[0], coords[1], coords[2], coords[3], o, {});
            } else {
                o.outline = Qt::black;
                o.fill = QColor("#4080c0");
                canvas.create_polygon(coords, o, {});
            }
        };
        ItemCanvas far, near;
        make(far, c.far);
        make(near, c.near);
        const QRectF page(0, 0, kPage, kPage);
        // Measured against an empty canvas, so that the fixed parts of the file do not count; the
        // item itself may add less than 1,000 bytes.
        EXPECT_LT(eps_of(far, page).size(), eps_of(ItemCanvas(), page).size() + 1000);
        const QImage printed = render(far, page);
        // The larger region spans −1024 to 1264 on both axes and so holds the near items whole.
        // Canvas (0, 0) falls on pixel (1024, 1024) there, which is where the copy begins.
        const QImage whole = render(near, QRectF(-1024, -1024, 2048 + kPage, 2048 + kPage)).copy(1024, 1024, kPage, kPage);
        ASSERT_EQ(printed.size(), whole.size());
        int inked = 0, differing = 0;
        for (int y = 0; y < kPage; ++y)
            for (int x = 0; x < kPage; ++x) {
                inked += whole.pixel(x, y) != qRgb(255, 255, 255);
                differing += printed.pixel(x, y) != whole.pixel(x, y);
            }
        // Guards against two blank pages agreeing.
        ASSERT_GT(inked, 100);
        // Allows one differing pixel per 200 inked ones, rounded down: 1,000 inked pixels allow 5,
        // fewer than 200 allow none.
        EXPECT_LE(differing, inked / 200);
    }
}

}  // namespace
}  // namespace zv::canvas
