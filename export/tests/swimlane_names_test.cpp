// Swimlane names in the PDF and SVG: written as turned text where the canvas
// shows an image of it, read back by pdftotext, an XML parser and
// rsvg-convert.

#include "export/swimlane_names.h"
#include "export/tests/external_tools.h"
#include "export/png_export.h"
#include "export/tests/save_file_replace.h"

#include "canvas/display_paint.h"
#include "elements/boxes.h"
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

#include <cmath>

namespace zv {
namespace {

const QString kName = QString::fromUtf8("Fertigung Привет");

using export_test::run_tool;

using export_test::without_spaces;

// The bounding box of the pixels `inked` accepts inside `within`.
template <class Inked>
QRect ink_box(const QImage& image, const QRect& within, Inked inked) {
    QRect box;
    const QRect r = within.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (inked(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

bool opaque(QRgb p) { return qAlpha(p) >= 128; }
bool dark(QRgb p) { return qGray(p) < 128; }

class SwimlaneNames : public testing::ElementFixture {
protected:
    // A lane named `name` and a box beside it; the area takes in the lane's
    // label, which the exported area of a real map would hold too.
    void lane_named(const QString& name) {
        _create_box(ctx, "production", 300, 60);
        const int id = _create_swimlane(ctx, 0, 20);
        lane = &*registries.swimlanes.find(id);
        lane->dict_swimlane_text = name;
        _update_swimlane_canvas_geometry(ctx, id);
        canvas.apply_layering_now();
        const PngExportArea exported = png_export_area(canvas);
        ASSERT_TRUE(exported.area);
        const canvas::Item& image = name_image();
        const QRectF label(canvas::detail::image_top_left(image), QSizeF(image.options.image.size()));
        area = exported.area->united(label.adjusted(-20, -20, 20, 20));
    }

    VectorExportOptions with_names() const {
        VectorExportOptions options;
        options.repaints = swimlane_name_repaints(registries.swimlanes, world.zoom_level);
        return options;
    }

    QString write(bool pdf, const VectorExportOptions& options) {
        const QString path = dir.filePath(pdf ? "map.pdf" : "map.svg");
        QString error;
        const bool written = pdf ? write_pdf(canvas, area, path, options, replace, error)
                                 : write_svg(canvas, area, path, options, replace, error);
        EXPECT_TRUE(written) << error.toStdString();
        return path;
    }

    void expect_svg_inks_like_the_image(const QString& name);

    const canvas::Item& name_image() const { return *canvas.item(lane->dict_swimlane_textimage_id); }

    SwimlaneRecord* lane = nullptr;
    QRectF area;
    QTemporaryDir dir;
    VectorFileReplace replace = export_test::replace_with_save_file;
};

TEST_F(SwimlaneNames, PdfTextHoldsTheName) {
    lane_named(kName);
    const QString pdf = write(true, with_names());
    EXPECT_TRUE(without_spaces(QString::fromUtf8(run_tool("pdftotext", {"-raw", pdf, "-"})))
                    .contains(without_spaces(kName)));
}

TEST_F(SwimlaneNames, WithoutTheRepaintsTheNameIsOnlyAPicture) {
    lane_named(kName);
    const QString pdf = write(true, VectorExportOptions{});
    EXPECT_FALSE(without_spaces(QString::fromUtf8(run_tool("pdftotext", {"-raw", pdf, "-"})))
                     .contains(without_spaces(kName)));
}

// Whether an SVG transform turns a quarter counter-clockwise:
// matrix(0, -k, k, 0, ...).
bool quarter_turn_left(const QString& transform) {
    const QRegularExpressionMatch m =
        QRegularExpression(R"(matrix\(([^,\s]+)[,\s]+([^,\s]+)[,\s]+([^,\s]+)[,\s]+([^,\s]+))").match(transform);
    if (!m.hasMatch()) return false;
    const double a = m.captured(1).toDouble(), b = m.captured(2).toDouble(), c = m.captured(3).toDouble(),
                 d = m.captured(4).toDouble();
    return std::abs(a) < 1e-6 && std::abs(d) < 1e-6 && b < 0 && std::abs(c + b) < 1e-6;
}

// The texts of the <text> elements whose nearest transform is a quarter turn
// to the left, in document order (the generator splits a text where the
// script changes).
QString turned_texts(const QString& svg_path) {
    QFile file(svg_path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::vector<QString> transforms;  // the nearest transform at each open element
    QString turned;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString own = xml.attributes().value("transform").toString();
            const QString nearest = !own.isEmpty() ? own : transforms.empty() ? QString() : transforms.back();
            if (xml.name() == QLatin1String("text")) {
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (quarter_turn_left(nearest)) turned += text;
                continue;
            }
            transforms.push_back(nearest);
        } else if (xml.isEndElement() && !transforms.empty()) {
            transforms.pop_back();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return turned;
}

TEST_F(SwimlaneNames, SvgHasTheNameAsTurnedText) {
    lane_named(kName);
    EXPECT_EQ(without_spaces(turned_texts(write(false, with_names()))), without_spaces(kName));
}

// The rendered SVG has its dark ink where the canvas image has its ink.
void SwimlaneNames::expect_svg_inks_like_the_image(const QString& name) {
    lane_named(name);
    const canvas::Item& image = name_image();
    const QPointF at = canvas::detail::image_top_left(image) - area.topLeft();
    const QRect shown = ink_box(image.options.image, image.options.image.rect(), opaque)
                            .translated(int(std::floor(at.x())), int(std::floor(at.y())));
    ASSERT_FALSE(shown.isEmpty());
    const QString svg = write(false, with_names());
    // The ink is the text's: no picture is left in the file.
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("<image"));
    const QString png = svg + ".png";
    run_tool("rsvg-convert", {"--background-color=white", "-o", png, svg});
    const QImage rendered(png);
    ASSERT_FALSE(rendered.isNull());
    const QRect drawn = ink_box(rendered, shown.adjusted(-6, -6, 6, 6), dark);
    EXPECT_LE(std::abs(drawn.left() - shown.left()), 2);
    EXPECT_LE(std::abs(drawn.right() - shown.right()), 2);
    EXPECT_LE(std::abs(drawn.top() - shown.top()), 2);
    EXPECT_LE(std::abs(drawn.bottom() - shown.bottom()), 2);
}

TEST_F(SwimlaneNames, RenderedSvgInksWhereTheImageDoes) { expect_svg_inks_like_the_image(kName); }

// Wrapped into several lines and cut at the label's height.
TEST_F(SwimlaneNames, RenderedSvgInksWhereTheImageDoesForAWrappedName) {
    expect_svg_inks_like_the_image("Fertigung Montage Endkontrolle Versand Lager Qualität Prüfung Verpackung");
}

// The turned text painted onto an empty image of the canvas image's size
// inks the same pixels as the image: layout and image cannot drift apart.
TEST_F(SwimlaneNames, TurnedTextCoversTheImagesInk) {
    struct Case {
        QString text;
        int font_size, max_height, max_width;
    };
    for (const Case& c : {Case{kName, 15, 60, 240}, Case{"eins zwei drei vier fünf", 22, 90, 120},
                          Case{"ii WWWWWWWWWWWW ii", 15, 200, 40}, Case{"eins zwei drei vier", 15, 30, 40}}) {
        SCOPED_TRACE(c.text.toStdString());
        const QImage image = _create_vertical_textimage(c.text, c.font_size, Qt::black, c.max_height, c.max_width);
        const VerticalTextLayout layout = _layout_vertical_text(c.text, c.font_size, c.max_height, c.max_width);
        ASSERT_EQ(image.size(), layout.unturned_size.transposed());
        QImage painted(image.size(), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            QPainter painter(&painted);
            painter.setRenderHint(QPainter::TextAntialiasing);
            paint_vertical_text(painter, layout, Qt::black, QPointF(0, 0));
        }
        const QRect expected = ink_box(image, image.rect(), opaque);
        const QRect got = ink_box(painted, painted.rect(), opaque);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_LE((expected.topLeft() - got.topLeft()).manhattanLength(), 1);
        EXPECT_LE((expected.bottomRight() - got.bottomRight()).manhattanLength(), 1);
    }
}

TEST(SwimlaneNameRepaints, ItemsWithoutAnEntryAreLeftToTheCanvas) {
    ItemRepaints repaints;
    int calls = 0;
    repaints.emplace(7, [&](QPainter&, const canvas::Item&) { ++calls; });
    QImage target(4, 4, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    canvas::Item item;
    item.id = 8;
    EXPECT_FALSE(paint_repainted_item(painter, item, repaints));
    item.id = 7;
    EXPECT_TRUE(paint_repainted_item(painter, item, repaints));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace zv
