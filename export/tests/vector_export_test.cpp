// The PDF and SVG export of real elements, read back by independent readers:
// pdftotext and pdfinfo for the PDF, an XML parser and rsvg-convert for the
// SVG. The tools are part of the build machine; a missing one fails.

#include "export/vector_export.h"
#include "export/tests/external_tools.h"
#include "export/png_export.h"
#include "export/tests/save_file_replace.h"

#include "canvas/world.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/element_text_edits.h"
#include "elements/meander_sums.h"
#include "elements/rhombs.h"
#include "elements/swimlanes.h"
#include "elements/tests/element_fixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cmath>
#include <functional>
#include <set>

namespace zv {
namespace {

using export_test::run_tool;

using export_test::without_spaces;

// Whether any font on this machine draws `c`; without one the canvas shows
// no glyph either, and a PDF has no text for it.
bool some_font_has(char32_t c) {
    QProcess fc;
    fc.start("fc-list", {QString(":charset=%1").arg(uint(c), 0, 16)});
    fc.waitForFinished(20000);
    return !fc.readAllStandardOutput().trimmed().isEmpty();
}

// The production box's fill in the colour mode the fixture starts in.
const QColor kProductionFill("#d8f5d0");

class VectorExport : public testing::ElementFixture {
protected:
    // A grid, a production box with umlauts, Cyrillic, Greek and an emoji in
    // its fields, a flow from it with a label, a rhomb and a meander sum.
    void diagram_with_texts() {
        _draw_grid(canvas, world);
        const std::string box_tag = _create_box(ctx, "production", 60, 60).element_tag;
        BoxRecord& box = *registries.boxes.find(1);
        box.dict_box_field_values.insert_or_assign("prozessname_produktion", "Fräsen Größe");
        box.dict_box_field_values.insert_or_assign("mitarbeiteranzahl", "Сборка");
        box.dict_box_field_values.insert_or_assign("sonstiges", "Δρόμος 🚚");
        _update_all_4_port_elements_canvas_geometry(ctx, box_tag);
        connector = _create_connector(ctx, "push_material_connector", 300, 200, 600, 200);
        _set_connector_labels(ctx, connector, {"Lieferung Übermorgen"}, false);
        rhomb = _create_rhomb(ctx, "rhomb_material", 450, 330);
        _set_rhomb_label(ctx, rhomb, "Lager Ä");
        _create_meander_sum(ctx, 60, 500);
        canvas.apply_layering_now();
        const PngExportArea exported = png_export_area(canvas);
        ASSERT_TRUE(exported.area);
        area = *exported.area;
    }

    // Every line of every text the canvas shows in the area, as laid out.
    std::vector<QString> shown_text_lines() const {
        std::vector<QString> lines;
        for (const canvas::Item* item : canvas.visible_items(area)) {
            if (item->type != canvas::ItemType::Text || item->options.hidden) continue;
            const canvas::ItemOptions& o = item->options;
            for (const QString& line : canvas::layout_text(o.text, o.font, o.wrap_width).lines)
                if (!without_spaces(line).isEmpty()) lines.push_back(line);
        }
        return lines;
    }

    QString write(bool pdf, VectorExportOptions options = {}, const QString& name = {}) {
        const QString path = dir.filePath(name.isEmpty() ? (pdf ? "map.pdf" : "map.svg") : name);
        QString error;
        const bool written = pdf ? write_pdf(canvas, area, path, options, replace, error)
                                 : write_svg(canvas, area, path, options, replace, error);
        EXPECT_TRUE(written) << error.toStdString();
        return path;
    }

    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The SVG drawn by rsvg-convert at its own size.
    QImage rendered_svg(const QString& svg) {
        const QString png = svg + ".png";
        run_tool("rsvg-convert", {"--background-color=white", "-o", png, svg});
        return QImage(png);
    }

    static int count_of(const QByteArray& svg, const QByteArray& element) { return int(svg.count("<" + element)); }

    int connector = 0;
    int rhomb = 0;
    QRectF area;
    QTemporaryDir dir;
    VectorFileReplace replace = export_test::replace_with_save_file;
};

TEST_F(VectorExport, PdfHoldsEveryTextInOrder) {
    diagram_with_texts();
    const std::vector<QString> lines = shown_text_lines();
    ASSERT_GE(lines.size(), 6u);
    const QString pdf = write(true);
    const QString text = without_spaces(QString::fromUtf8(run_tool("pdftotext", {"-raw", pdf, "-"})));
    for (const QString& expected : {"FräsenGröße", "Сборка", "Δρόμος", "LieferungÜbermorgen", "LagerÄ"})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " not in " << text.toStdString();
    const bool emoji_font = some_font_has(U'🚚');
    if (emoji_font) EXPECT_TRUE(text.contains(u"Δρόμος🚚"));
    for (QString line : lines) {
        if (!emoji_font) line.remove(QString::fromUcs4(U"🚚"));
        EXPECT_TRUE(text.contains(without_spaces(line))) << line.toStdString() << " not in " << text.toStdString();
    }
}

TEST_F(VectorExport, PdfPageIsTheDiagramAtThePostScriptScaleOrTheChosenPaper) {
    diagram_with_texts();
    const auto page = [&](const VectorExportOptions& options) {
        const QString written = write(true, options);
        const QString info = QString::fromUtf8(run_tool("pdfinfo", {written}));
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
        const QRegularExpressionMatch m = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
        EXPECT_TRUE(m.hasMatch()) << info.toStdString();
        return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    };
    // 96 canvas pixels to the inch of 72 points.
    const QSizeF diagram = page({});
    EXPECT_NEAR(diagram.width(), area.width() * 72 / 96, 0.5);
    EXPECT_NEAR(diagram.height(), area.height() * 72 / 96, 0.5);

    struct Case {
        ExportPage page;
        bool landscape;
        double width, height;  // points
    };
    for (const Case& c : {Case{ExportPage::a4, true, 841.89, 595.28}, Case{ExportPage::a4, false, 595.28, 841.89},
                          Case{ExportPage::letter, false, 612, 792}, Case{ExportPage::a0, true, 3370.39, 2383.94}}) {
        SCOPED_TRACE(int(c.page));
        const QSizeF paper = page({c.page, c.landscape, true});
        EXPECT_NEAR(paper.width(), c.width, 0.5);
        EXPECT_NEAR(paper.height(), c.height, 0.5);
    }
}

TEST_F(VectorExport, SvgIsXmlWithTextElementsAndRendersTheBoxColour) {
    diagram_with_texts();
    const QString svg = write(false);
    const QByteArray bytes = contents(svg);
    QXmlStreamReader xml(bytes);
    QString texts;
    std::set<QString> families;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"text") continue;
        families.insert(xml.attributes().value("font-family").toString());
        texts += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_FALSE(families.empty());
    EXPECT_EQ(families.count(QString()), 0u) << "a text without its font named";
    const QString all = without_spaces(texts);
    for (const QString& expected : {"FräsenGröße", "Сборка", "Δρόμος🚚", "LieferungÜbermorgen", "LagerÄ"})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString() << " not in " << all.toStdString();

    const QImage image = rendered_svg(svg);
    ASSERT_FALSE(image.isNull());
    // Whole pixels, rounded up.
    EXPECT_EQ(image.size(), QSize(int(std::ceil(area.width())), int(std::ceil(area.height()))));
    // The box's middle, away from its texts: its fill as the canvas draws it.
    const QRectF box = *canvas.bbox(registries.boxes.find(1)->dict_box_shape_id);
    const QPoint inside = (QPointF(box.left() + 4, box.bottom() - 4) - area.topLeft()).toPoint();
    EXPECT_EQ(image.pixelColor(inside).name(), kProductionFill.name());
}

TEST_F(VectorExport, LeavingTheGridOutDrawsNoGridLine) {
    diagram_with_texts();
    const QByteArray with = contents(write(false, {}, "with.svg"));
    const QByteArray without = contents(write(false, {ExportPage::diagram, true, false}, "without.svg"));
    int grid_lines = 0;
    for (const canvas::Item* item : canvas.visible_items(area)) grid_lines += item->has_tag("grid") ? 1 : 0;
    ASSERT_GT(grid_lines, 10);
    // Grid lines go in many elements of their own.
    EXPECT_GE(count_of(with, "") - count_of(without, ""), grid_lines / 2)
        << count_of(with, "") << " elements with the grid, " << count_of(without, "") << " without";
    // Between the box and the rhomb, on a grid line: grey with the grid, white without.
    const QImage shown = rendered_svg(dir.filePath("with.svg"));
    const QImage left_out = rendered_svg(dir.filePath("without.svg"));
    ASSERT_FALSE(shown.isNull());
    ASSERT_FALSE(left_out.isNull());
    const canvas::Item* line = nullptr;
    for (canvas::ItemId id : canvas.find_withtag("grid")) {
        const canvas::Item* item = canvas.item(id);
        const std::vector<double> c = canvas.coords(id);
        if (c.size() == 4 && c[0] == c[2] && c[0] > area.left() + 2 && c[0] < area.right() - 2) {
            line = item;
            break;
        }
    }
    ASSERT_NE(line, nullptr);
    const std::vector<double> c = canvas.coords(line->id);
    int differing = 0;
    for (double y = area.top() + 2; y < area.bottom() - 2; y += 1) {
        const QPoint p = (QPointF(std::floor(c[0]), y) - area.topLeft()).toPoint();
        if (left_out.pixelColor(p) != shown.pixelColor(p)) ++differing;
        if (!canvas.find_overlapping(c[0] - 2, y - 2, c[0] + 2, y + 2).empty() &&
            canvas.find_overlapping(c[0] - 2, y - 2, c[0] + 2, y + 2).size() == 1)
            EXPECT_EQ(left_out.pixelColor(p), QColor(Qt::white)) << "at y " << y;
    }
    EXPECT_GT(differing, 0);
}

// A rhomb sets no part of the area; on a paper larger than the area what
// lies beyond it stays white, in the PDF as in the SVG.
TEST_F(VectorExport, NothingBeyondTheAreaShowsOnAPaperSize) {
    diagram_with_texts();
    _create_rhomb(ctx, "rhomb_information", 450, area.bottom());
    canvas.apply_layering_now();
    const VectorExportOptions a4_portrait{ExportPage::a4, false, false};
    const QImage svg = rendered_svg(write(false, a4_portrait));
    const QString pdf = write(true, a4_portrait);
    run_tool("pdftoppm", {"-r", "96", "-png", "-singlefile", pdf, pdf});
    const QImage from_pdf(pdf + ".png");
    for (const QImage& page : {svg, from_pdf}) {
        ASSERT_FALSE(page.isNull());
        const double scale = std::min(page.width() / area.width(), page.height() / area.height());
        const double top = (page.height() - area.height() * scale) / 2;
        const auto at = [&](double x, double y) {
            return page.pixelColor(QPointF((x - area.left()) * scale, top + (y - area.top()) * scale).toPoint());
        };
        EXPECT_NE(at(450, area.bottom() - 4), QColor(Qt::white));  // the rhomb within the area
        EXPECT_EQ(at(450, area.bottom() + 8), QColor(Qt::white));  // and beyond it
    }
}

TEST_F(VectorExport, AFailedWriteLeavesTheExistingFileAsItWas) {
    diagram_with_texts();
    const VectorFileReplace refuse = [](const QString&, std::string_view, std::string& error) {
        error = "No space left on device";
        return false;
    };
    for (bool pdf : {true, false}) {
        SCOPED_TRACE(pdf ? "pdf" : "svg");
        const QString target = dir.filePath(pdf ? "old.pdf" : "old.svg");
        {
            QFile existing(target);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("alte Bytes");
        }
        QString error;
        const bool written = pdf ? write_pdf(canvas, area, target, {}, refuse, error)
                                 : write_svg(canvas, area, target, {}, refuse, error);
        EXPECT_FALSE(written);
        EXPECT_EQ(error, "No space left on device");
        EXPECT_EQ(contents(target), "alte Bytes");
        // A folder that does not exist: the real safe write's refusal.
        const QString nowhere = dir.filePath(pdf ? "gone/x.pdf" : "gone/x.svg");
        EXPECT_FALSE(pdf ? write_pdf(canvas, area, nowhere, {}, replace, error)
                         : write_svg(canvas, area, nowhere, {}, replace, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(nowhere));
    }
}

// A dashed flow whose end a document put at the reader's limit: both files
// hold only the part that can show, with numbers a reader takes, and draw
// its dashes where the canvas has them.
TEST_F(VectorExport, APathToTheReadersLimitIsWrittenOnlyWhereItShows) {
    diagram_with_texts();
    const double y = std::floor(area.top() + 6) + 0.5;
    canvas::ItemOptions o;
    o.fill = Qt::black;
    o.width = 3;
    o.dash = {8, 4};
    canvas.create_line({area.left() + 10, y, 1e12, y}, o, {"far"});
    canvas.create_polygon({area.left() + 30, area.top() + 30, 1e12, area.top() + 30, 1e12, area.top() + 40}, o, {"far"});
    const QString svg = write(false);
    const QString pdf = write(true);
    const QByteArray bytes = contents(svg);
    for (const QRegularExpressionMatch& m : QRegularExpression(R"(-?\d+(\.\d+)?)").globalMatch(QString::fromLatin1(bytes)))
        ASSERT_LT(std::abs(m.captured(0).toDouble()), 1e7) << m.captured(0).toStdString();
    EXPECT_LT(QFileInfo(pdf).size(), 400000);
    run_tool("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, pdf});
    // 72 dpi of the page's points: three quarters of a canvas pixel each.
    const QImage from_pdf(pdf + ".png");
    const QImage from_svg = rendered_svg(svg);
    ASSERT_FALSE(from_pdf.isNull());
    ASSERT_FALSE(from_svg.isNull());
    // The first dash runs 8 pixels from the line's start, the gap 4 after it.
    const auto svg_at = [&](double x) { return from_svg.pixelColor(QPointF(x - area.left(), y - area.top()).toPoint()); };
    const auto pdf_at = [&](double x) {
        return from_pdf.pixelColor(QPointF((x - area.left()) * 0.75, (y - area.top()) * 0.75).toPoint());
    };
    for (const auto& at : {std::function<QColor(double)>(svg_at), std::function<QColor(double)>(pdf_at)}) {
        EXPECT_LT(at(area.left() + 14).lightness(), 80);
        EXPECT_GT(at(area.left() + 20).lightness(), 150);
        EXPECT_LT(at(area.right() - 4).lightness() + at(area.right() - 8).lightness() + at(area.right() - 12).lightness(), 400)
            << "the line reaches the area's far side";
    }
}

// The printing and the page fitting: the area keeps its proportions and
// sits in the middle of a target of another shape.
TEST_F(VectorExport, PaintingFitsTheAreaUniformlyAndCentred) {
    diagram_with_texts();
    // A target far taller than the diagram: it fills the width, centred in height.
    const int side = 400, tall = int(side * area.height() / area.width()) * 2 + 40;
    QImage image(side, tall, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        paint_export_area(painter, canvas, area, QRectF(0, 0, side, tall), true);
    }
    const double height = side * area.height() / area.width();
    const int top = int(std::ceil((tall - height) / 2)) + 1, bottom = int(std::floor((tall + height) / 2)) - 2;
    EXPECT_EQ(image.pixelColor(side / 2, top - 3), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(side / 2, bottom + 3), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(1, top + 1), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(side - 2, bottom - 1), QColor(Qt::black));
}

}  // namespace
}  // namespace zv
