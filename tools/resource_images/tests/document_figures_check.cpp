// The figures of the operating instructions: every image line of the sources
// names a drawn figure of its language, and each PDF embeds exactly those
// pictures at their full resolution. A figure that is missing fails the
// document instead of leaving a gap.

#include "elements/symbol_catalogue.h"
#include "tools/resource_images/pdf_document.h"
#include "tools/resource_images/resource_manifest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace zv::resources {
namespace {

// Each folder comes from the environment if the variable is set, otherwise from the path compiled
// in.
QDir resource_dir() { return QDir(qEnvironmentVariable("ZV_RESOURCE_DIR", ZV_DEFAULT_RESOURCE_DIR)); }
QDir figures_dir() { return QDir(qEnvironmentVariable("ZV_FIGURES_DIR", ZV_DEFAULT_FIGURES_DIR)); }
QDir docs_dir() { return QDir(qEnvironmentVariable("ZV_DOCS_DIR", ZV_DEFAULT_DOCS_DIR)); }

// A file that cannot be opened reads as empty, so callers see it as a source without figures or as
// an empty PDF.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files named by "![caption](file)" lines.
QStringList figure_references(const QString& markdown) {
    // The image has to stand alone on its line, and its file name may hold neither spaces nor
    // closing parentheses; pictures within running text are not counted.
    static const QRegularExpression line(R"(^!\[[^\]]*\]\(([^)\s]+)\)\s*$)", QRegularExpression::MultilineOption);
    QStringList files;
    for (auto it = line.globalMatch(markdown); it.hasNext();) files << it.next().captured(1);
    return files;
}

using Size = std::pair<int, int>;

// Width and height of every image object the PDF holds, sorted.
std::vector<Size> embedded_image_sizes(const QByteArray& pdf) {
    // Finds only dictionaries that stand uncompressed in the file, with subtype, width and height
    // in this order. Latin-1 gives every byte a character of its own, so the binary parts between
    // them do no harm to the search.
    static const QRegularExpression image(R"(/Subtype\s*/Image\s*/Width\s+(\d+)\s*/Height\s+(\d+))");
    std::vector<Size> sizes;
    for (auto it = image.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sizes.emplace_back(match.captured(1).toInt(), match.captured(2).toInt());
    }
    // Sorted because the order of the objects in the PDF need not be that of the figures in the
    // text. Equal sizes stay in the list, so the number of pictures counts too.
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Follows the figures from the Markdown source through the drawn PNG files to the finished PDF,
// one language after the other. The PDF is compared by picture sizes alone, not by pixels.
TEST(OperatingInstructions, EachLanguageShowsTheFiveFiguresAtFullResolution) {
    const QSet<QString> expected{"main-window.png", "docking.png", "lead-time.png", "textfields-dialog.png",
                                 "table-window.png"};
    const QString topic = "Operating Instructions";
    for (const QString& language : interface_languages()) {
        SCOPED_TRACE(language.toStdString());
        const QStringList files =
            figure_references(QString::fromUtf8(read(docs_dir().filePath(document_source_file(topic, language)))));
        EXPECT_EQ(QSet<QString>(files.begin(), files.end()), expected);
        // The set above drops duplicates, so a repeated figure only shows in the length of the
        // list.
        EXPECT_EQ(files.size(), expected.size()) << "a figure is shown twice";

        std::vector<Size> drawn;
        for (const QString& file : files) {
            const QImage figure(figures_dir().filePath(language.toLower() + "/" + file));
            // Ends the whole test, as the sizes collected for the PDF would be incomplete without
            // this figure.
            ASSERT_FALSE(figure.isNull()) << file.toStdString() << " was not drawn";
            // Drawn at twice the screen's 96 dots per inch, and large enough to show a window part.
            EXPECT_NEAR(figure.dotsPerMeterX() * 0.0254, 192, 1) << file.toStdString();
            // At twice the screen's resolution, 600 × 200 pixels show an area of 300 × 100.
            EXPECT_GE(figure.width(), 600) << file.toStdString();
            EXPECT_GE(figure.height(), 200) << file.toStdString();
            drawn.emplace_back(figure.width(), figure.height());
        }
        std::sort(drawn.begin(), drawn.end());

        const QByteArray pdf = read(resource_dir().filePath("Beschreibungen/" + document_file(topic, language)));
        ASSERT_FALSE(pdf.isEmpty());
        // Fails for a picture that was scaled down, left out or embedded twice, and for a further
        // image of any other origin.
        EXPECT_EQ(embedded_image_sizes(pdf), drawn);
        EXPECT_FALSE(pdf.contains("/DCTDecode")) << "figures are stored lossless, not as JPEG";
    }
}

// The figures are drawn in the document's own language.
TEST(OperatingInstructions, TheFiguresDifferBetweenTheLanguages) {
    for (const QString file : {"main-window.png", "table-window.png"}) {
        const QImage german(figures_dir().filePath("de/" + file));
        const QImage english(figures_dir().filePath("en/" + file));
        const QImage spanish(figures_dir().filePath("es/" + file));
        ASSERT_FALSE(german.isNull() || english.isNull() || spanish.isNull()) << file.toStdString();
        // Images of different size count as different too. German and Spanish are not compared
        // directly.
        EXPECT_NE(german, english) << file.toStdString();
        EXPECT_NE(english, spanish) << file.toStdString();
    }
}

// Gives each test a temporary folder of its own, which holds the figures as well as the PDF and is
// removed with the fixture.
class PdfFigureTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The folder's path goes into the source so that the bare file names in the Markdown are found
    // there. A second call in the same test writes to the same "out.pdf".
    bool write(const QString& markdown, QString* error) {
        PdfDocumentSource source{markdown, "EN", {}, folder.path()};
        return write_pdf_document(source, folder.filePath("out.pdf"), error);
    }

    QTemporaryDir folder;
};

TEST_F(PdfFigureTest, AMissingFigureFailsTheDocumentAndNamesTheFile) {
    QString error;
    EXPECT_FALSE(write("# Title\n\nText.\n\n![The main window](absent.png)\n\nMore text.\n", &error));
    EXPECT_TRUE(error.contains("absent.png")) << error.toStdString();
}

TEST_F(PdfFigureTest, AFigureIsEmbeddedOnceWithItsOwnPixels) {
    // A format without alpha, so the picture needs no transparency mask, which a PDF stores as an
    // image of its own.
    QImage picture(800, 300, QImage::Format_RGB32);
    picture.fill(QColor("#3366cc"));
    // Qt keeps whole dots per metre: 192 / 0.0254 = 7559.06 becomes 7559.
    picture.setDotsPerMeterX(qRound(192 / 0.0254));
    picture.setDotsPerMeterY(qRound(192 / 0.0254));
    ASSERT_TRUE(picture.save(folder.filePath("sample.png")));

    QString error;
    ASSERT_TRUE(write("# Title\n\nText before.\n\n![A caption](sample.png)\n\nText after.\n", &error))
        << error.toStdString();
    const QByteArray pdf = read(folder.filePath("out.pdf"));
    // At 192 dots per inch the picture is 400 × 150 screen pixels large; finding 800 × 300 shows
    // that it was not scaled down to that. The single entry shows that it was embedded once.
    EXPECT_EQ(embedded_image_sizes(pdf), (std::vector<Size>{{800, 300}}));
}

}  // namespace
}  // namespace zv::resources
