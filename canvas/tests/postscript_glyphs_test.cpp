// Texts on the PostScript page are the canvas' own glyphs: rendered by
// Ghostscript, every character the canvas shows is where the canvas paints
// it, whatever script it belongs to, and the page asks Ghostscript for no
// font.

#include "canvas/postscript_writer.h"
#include "canvas/tests/postscript_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace zv::canvas {
namespace {


// Ink: darker than mid grey, on the white ground.
bool ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

QRect ink_box(const QImage& image, const QRect& within) {
    QRect box;
    const QRect r = within.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ink(image, x, y)) box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Pixels inked in one image and not in the other, within `r`, and the ink of `a` there.
struct InkDifference {
    int differing = 0;
    int inked = 0;
};
InkDifference ink_difference(const QImage& a, const QImage& b, const QRect& r) {
    InkDifference d;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            d.inked += ink(a, x, y);
            d.differing += ink(a, x, y) != ink(b, x, y);
        }
    return d;
}

// Edges differ by up to two device pixels: the canvas smooths its glyphs,
// Ghostscript inks every pixel an outline touches.
bool near_ink(const QImage& image, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.rect().contains(x + dx, y + dy) && ink(image, x + dx, y + dy)) return true;
    return false;
}
// Ink of `a` with no ink of `b` at or beside it, both ways.
int ink_apart(const QImage& a, const QImage& b, const QRect& r) {
    int apart = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (ink(a, x, y) && !near_ink(b, x, y)) ++apart;
            if (ink(b, x, y) && !near_ink(a, x, y)) ++apart;
        }
    return apart;
}

constexpr double kScale = 300.0 / 96.0;
// A few canvas pixels, in device pixels.
constexpr int kFewPixels = 6;

class PostScriptGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("gs").isEmpty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
        ASSERT_TRUE(dir.isValid());
    }

    // As the PNG export runs Ghostscript, at 300 dpi: kScale device pixels
    // a canvas pixel.
    QImage printed(const ItemCanvas& canvas, const QRectF& area, int dpi = 300) {
        const QString eps = dir.filePath("page.eps"), png = dir.filePath("page.png");
        QFile file(eps);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(eps_of(canvas, area));
        file.close();
        QProcess gs;
        gs.start("gs", {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-dEPSCrop", "-sDEVICE=png16m", "-r" + QString::number(dpi),
                        "-sOutputFile=" + png, eps});
        EXPECT_TRUE(gs.waitForFinished(60000));
        EXPECT_EQ(gs.exitCode(), 0) << gs.readAllStandardError().toStdString();
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }

    // The canvas painting the area at the same resolution.
    static QImage painted(const ItemCanvas& canvas, const QRectF& area, double scale = kScale) {
        QImage screen((area.size() * scale).toSize(), QImage::Format_RGB32);
        screen.fill(Qt::white);
        QPainter painter(&screen);
        painter.scale(scale, scale);
        painter.translate(-area.topLeft());
        canvas.paint(painter, area);
        painter.end();
        return screen;
    }

    QTemporaryDir dir;
};

ItemOptions text_options(const QString& text, int size_pt, bool bold = false) {
    ItemOptions o;
    o.text = text;
    o.anchor = Anchor::NW;
    o.font = Font{"Open Sans", size_pt, bold};
    return o;
}

TEST_F(PostScriptGlyphs, EveryWordOfAnyScriptIsInkedWhereTheCanvasPaintsIt) {
    const QStringList words = {"Grüße", "Привет", "Ωμέγα", "😀", "中文"};
    const QString text = words.join(' ');
    constexpr double kX = 10, kY = 10;
    ItemCanvas canvas;
    ItemOptions o = text_options(text, 20);
    o.fill = QColor(0, 0, 0);
    canvas.create_text(kX, kY, o, {});
    const QRectF area(0, 0, 420, 60);
    const QImage page = printed(canvas, area), screen = painted(canvas, area);
    ASSERT_EQ(page.size(), screen.size());

    // Each word's column as the canvas lays the line out.
    qsizetype at = 0;
    for (const QString& word : words) {
        SCOPED_TRACE(word.toStdString());
        const double left = kX + layout_text(text.left(at), o.font, 0).width;
        const double right = kX + layout_text(text.left(at + word.size()), o.font, 0).width;
        at += word.size() + 1;
        const QRect column(QPoint(int(left * kScale), 0), QPoint(int(right * kScale), page.height() - 1));
        const QRect on_screen = ink_box(screen, column), on_page = ink_box(page, column);
        // Every word shows on the canvas, if only as the box of a glyph
        // missing from every font.
        ASSERT_FALSE(on_screen.isEmpty());
        ASSERT_FALSE(on_page.isEmpty());
        EXPECT_LE(std::abs(on_page.left() - on_screen.left()), kFewPixels);
        EXPECT_LE(std::abs(on_page.right() - on_screen.right()), kFewPixels);
        EXPECT_LE(std::abs(on_page.top() - on_screen.top()), kFewPixels);
        EXPECT_LE(std::abs(on_page.bottom() - on_screen.bottom()), kFewPixels);
        const InkDifference d = ink_difference(screen, page, column);
        EXPECT_LE(ink_apart(page, screen, column), d.inked / 100 + 2);
    }
}

// A question mark in place of a letter: the page's "Ж" must look like the
// canvas' "Ж", not like its "?".
TEST_F(PostScriptGlyphs, ALetterOutsideLatin1IsNotAQuestionMark) {
    const QRectF area(0, 0, 60, 50);
    const auto canvas_of = [](const QString& text) {
        auto canvas = std::make_unique<ItemCanvas>();
        canvas->create_text(10, 10, text_options(text, 20), {});
        return canvas;
    };
    const QImage page = printed(*canvas_of("Ж"), area);
    const QImage letter = painted(*canvas_of("Ж"), area), mark = painted(*canvas_of("?"), area);
    ASSERT_GT(ink_difference(letter, mark, letter.rect()).differing, 100);
    EXPECT_LT(ink_apart(page, letter, page.rect()) * 4, ink_apart(page, mark, page.rect()));
}

// Latin-1 texts of every style, wrapped and aligned as on the canvas.
TEST_F(PostScriptGlyphs, Latin1TextsLookAsOnTheCanvas) {
    struct Case {
        const char* what;
        QString text;
        int size_pt;
        bool bold, italic;
        double wrap_width;
        TextJustify justify;
        Anchor anchor;
    };
    const Case cases[] = {
        {"plain", "Durchlaufzeit 25 °C, Größe ÄÖÜ äöü ß", 10, false, false, 0, TextJustify::Left, Anchor::NW},
        {"bold", "¿Qué tal? ¡Sí! ñ é á í ó ú (1/2) \\ 100 %", 12, true, false, 0, TextJustify::Left, Anchor::W},
        {"italic", "Bestand: 3 Tage » Lager «", 11, false, true, 0, TextJustify::Left, Anchor::NW},
        {"wrapped, centred", "eins zwei drei vier fünf sechs sieben", 10, false, false, 80, TextJustify::Center,
         Anchor::N},
        {"wrapped, right", "Rüstzeit Wechselzeit Taktzeit Verfügbarkeit", 9, true, false, 70, TextJustify::Right,
         Anchor::NE},
        {"small", "Zykluszeit 45 s", 5, false, false, 0, TextJustify::Left, Anchor::NW},
        {"large", "Kundentakt", 28, true, false, 0, TextJustify::Left, Anchor::Center},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemCanvas canvas;
        ItemOptions o = text_options(c.text, c.size_pt, c.bold);
        o.font.italic = c.italic;
        o.wrap_width = c.wrap_width;
        o.justify = c.justify;
        o.anchor = c.anchor;
        o.fill = QColor(20, 20, 120);
        canvas.create_text(150, 60, o, {});
        const QRectF area(0, 0, 300, 140);
        const QImage page = printed(canvas, area), screen = painted(canvas, area);
        const QRect on_screen = ink_box(screen, screen.rect()), on_page = ink_box(page, page.rect());
        ASSERT_FALSE(on_screen.isEmpty());
        EXPECT_LE((on_page.topLeft() - on_screen.topLeft()).manhattanLength(), kFewPixels);
        EXPECT_LE((on_page.bottomRight() - on_screen.bottomRight()).manhattanLength(), kFewPixels);
        const InkDifference d = ink_difference(screen, page, screen.rect());
        EXPECT_LE(ink_apart(page, screen, page.rect()), d.inked / 100 + 2);
        // The text's own colour.
        bool coloured = false;
        for (int y = on_page.top(); y <= on_page.bottom() && !coloured; ++y)
            for (int x = on_page.left(); x <= on_page.right(); ++x)
                if (page.pixelColor(x, y) == QColor(20, 20, 120)) coloured = true;
        EXPECT_TRUE(coloured);
    }
}

// Lines the text engine reorders or whose glyphs it places other than by
// their advances: right to left, and accents stacked on their letters.
TEST_F(PostScriptGlyphs, ReorderedAndStackedGlyphsLookAsOnTheCanvas) {
    const QString cases[] = {
        QString::fromUtf8("שלום עולם 12"),
        QString::fromUtf8("a\u0301e\u0308o\u0302\u0323 Ko\u0308nig"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        ItemCanvas canvas;
        canvas.create_text(10, 10, text_options(text, 20), {});
        const QRectF area(0, 0, 240, 60);
        const QImage page = printed(canvas, area), screen = painted(canvas, area);
        const InkDifference d = ink_difference(screen, page, screen.rect());
        ASSERT_GT(d.inked, 500);
        EXPECT_LE(ink_apart(page, screen, page.rect()), d.inked / 100);
    }
}

// More distinct glyphs than one font of the page holds, and a font change
// within the line: each glyph still lands where the canvas puts it.
TEST_F(PostScriptGlyphs, ATextOfManyDistinctGlyphsLooksAsOnTheCanvas) {
    QString text;
    for (char16_t c = 0x100; c < 0x17F; ++c) text += QChar(c);  // Latin Extended-A
    for (char16_t c = 0x410; c < 0x450; ++c) text += QChar(c);  // Cyrillic capitals and small letters
    for (char16_t c = 0x391; c < 0x3CA; ++c) text += QChar(c);  // Greek
    for (char16_t c = 0xC0; c < 0x100; ++c) text += QChar(c);   // Latin-1 letters
    ASSERT_GT(text.size(), 300);
    ItemCanvas canvas;
    ItemOptions o = text_options(text, 10);
    o.wrap_width = 380;
    canvas.create_text(10, 10, o, {});
    const QRectF area(0, 0, 400, 200);
    const QByteArray eps = eps_of(canvas, area);
    EXPECT_GE(eps.count(" ZF\n"), 2);  // the glyphs took more than one font of the page
    const QImage page = printed(canvas, area), screen = painted(canvas, area);
    const InkDifference d = ink_difference(screen, page, screen.rect());
    ASSERT_GT(d.inked, 1000);
    EXPECT_LE(ink_apart(page, screen, page.rect()), d.inked / 100);
}

// Whether the font the canvas falls back to for `text` draws pictures.
bool drawn_as_pictures(const QString& text, const Font& font) {
    QTextLayout layout(text, QFont(font.family));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        if (!run.rawFont().fontTable("CBDT").isEmpty() || !run.rawFont().fontTable("sbix").isEmpty()) return true;
    return false;
}

// A colour emoji font holds pictures, no outlines: the page shows the
// picture the canvas paints, in its colours, over what lies beneath. (Where
// another font has an emoji as an outline, as DejaVu Sans has 😀, the canvas
// falls back to that, and so does the page.)
TEST_F(PostScriptGlyphs, AColourEmojiIsThePictureTheCanvasPaints) {
    ItemOptions o = text_options("a🦁b", 20);
    if (!drawn_as_pictures(o.text, o.font)) GTEST_SKIP() << "no colour emoji font installed";
    ItemCanvas canvas;
    ItemOptions ground;
    ground.fill = QColor(0, 0, 255);
    canvas.create_rectangle(0, 0, 200, 25, ground, {});  // beneath the upper half of the text
    canvas.create_text(10, 10, o, {});
    // At the canvas' own resolution: Qt places colour glyphs of a scaled
    // painting wrongly.
    const QRectF area(0, 0, 120, 60);
    const QImage page = printed(canvas, area, 96), screen = painted(canvas, area, 1.0);
    // Yellow of the face where the canvas has it, blue around it above.
    int yellow_screen = 0, yellow_both = 0, differing = 0, pixels = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor p = page.pixelColor(x, y), s = screen.pixelColor(x, y);
            const auto yellow = [](const QColor& c) { return c.red() > 200 && c.green() > 150 && c.blue() < 100; };
            yellow_screen += yellow(s);
            yellow_both += yellow(s) && yellow(p);
            differing += std::abs(p.red() - s.red()) + std::abs(p.green() - s.green()) + std::abs(p.blue() - s.blue()) > 120;
            ++pixels;
        }
    ASSERT_GT(yellow_screen, 40);
    EXPECT_GT(yellow_both, yellow_screen * 8 / 10);
    EXPECT_LT(differing, pixels / 20);
}

// A one-megabyte word, on one line or broken into thousands: the page holds
// the glyphs near it, not the word.
TEST(PostScriptGlyphPage, AOneMegabyteWordCostsWhatShowsOfIt) {
    const QString word(1 << 20, QChar(u'ж'));
    for (const double wrap_width : {0.0, 200.0}) {
        SCOPED_TRACE(wrap_width);
        ItemCanvas canvas;
        ItemOptions o = text_options(word, 10);
        o.wrap_width = wrap_width;
        canvas.create_text(10, 10, o, {});
        const QByteArray eps = eps_of(canvas, QRectF(0, 0, 300, 300));
        EXPECT_LT(eps.size(), 100'000);
        EXPECT_EQ(eps.count(" ZD\n"), 1);
        EXPECT_TRUE(eps.contains(" show\n"));
    }
}

TEST(PostScriptGlyphPage, NamesNoFontTheRendererMustFind) {
    ItemCanvas canvas;
    canvas.create_text(10, 10, text_options("Grüße Привет Ωμέγα 😀 中文", 10), {});
    canvas.create_text(10, 40, text_options("Fett", 12, true), {});
    const QByteArray eps = eps_of(canvas, QRectF(0, 0, 300, 80));
    for (const char* asks : {"findfont", "selectfont", "%%DocumentNeededResources", "%%IncludeResource", "/Helvetica"})
        EXPECT_FALSE(eps.contains(asks)) << asks;
}

// A glyph's outline is written once per font and size: a text of the same
// letters many times over grows by the letters' codes, not their outlines.
TEST(PostScriptGlyphPage, RepeatedGlyphsReuseTheirOutlines) {
    const auto eps_of_copies = [](int copies) {
        ItemCanvas canvas;
        ItemOptions o = text_options(QString("Привет ").repeated(copies), 10);
        o.wrap_width = 600;
        canvas.create_text(10, 10, o, {});
        return eps_of(canvas, QRectF(0, 0, 640, 2000));
    };
    const QByteArray once = eps_of_copies(1), many = eps_of_copies(100), more = eps_of_copies(200);
    // Six letters and the space, defined once however often they appear.
    EXPECT_EQ(once.count(" ZD\n"), 7);
    EXPECT_EQ(many.count(" ZD\n"), 7);
    EXPECT_EQ(more.count(" ZD\n"), 7);
    const double outlines_per_glyph = double(once.size() - eps_of(ItemCanvas(), QRectF(0, 0, 640, 2000)).size()) / 7;
    const double bytes_per_glyph = double(more.size() - many.size()) / (100 * 7);
    EXPECT_GT(outlines_per_glyph, 100);
    EXPECT_LT(bytes_per_glyph, 3);
}

}  // namespace
}  // namespace zv::canvas
