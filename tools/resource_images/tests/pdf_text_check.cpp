// Reads typeset PDFs back the way a reader's viewer and pdftotext do: words
// with a hyphen come out whole, and a table's heading row never stands at a
// page's foot without its rows.

#include "tools/resource_images/drawing_kit.h"
#include "tools/resource_images/pdf_document.h"
#include "tools/resource_images/resource_manifest.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv::resources {
namespace {

QString from_environment(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

// The text of every page, in order.
QStringList pdf_pages(const QString& pdf) {
    QProcess process;
    process.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QString flattened(const QString& text) { return QString(text).replace(QRegularExpression(R"(\s+)"), " "); }

class PdfText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty())
            << "pdftotext (poppler-utils) is needed to read the PDFs back";
        ASSERT_TRUE(folder_.isValid());
    }

    QStringList typeset(const QString& markdown) {
        const QString pdf = folder_.filePath(QString("document-%1.pdf").arg(++count_));
        QString error;
        EXPECT_TRUE(write_pdf_document({markdown, "EN", {}, folder_.path()}, pdf, &error)) << error.toStdString();
        return pdf_pages(pdf);
    }

    QTemporaryDir folder_;
    int count_ = 0;
};

// Paragraphs whose hyphenated words land, from one paragraph to the next, on
// every place of a line, among them its end.
TEST_F(PdfText, AWordWithAHyphenComesOutWholeWhereverTheLineBreaks) {
    const QStringList words{"QELT-Benutzerdaten.json", "Box-Verbindern", "Windows-Anwendungsdaten",
                            "Excel-Arbeitsmappen", "Material-"};
    QString markdown = "# Hyphens\n\n";
    for (int shift = 0; shift < 40; ++shift) {
        markdown += QString("x").repeated(shift + 1) + " Die Datei „QELT-Benutzerdaten.json“ der "
                    "Box-Verbindern in den Windows-Anwendungsdaten und Excel-Arbeitsmappen, Material- und "
                    "Informationsflüsse.\n\n";
    }
    const QString text = flattened(typeset(markdown).join(' '));
    ASSERT_FALSE(text.isEmpty());
    for (const QString& word : words) EXPECT_EQ(text.count(word), 40) << word.toStdString();
    for (const QString joined : {"QELTBenutzerdaten", "BoxVerbindern", "WindowsAnwendungsdaten",
                                  "ExcelArbeitsmappen", "Materialund"})
        EXPECT_FALSE(text.contains(joined)) << joined.toStdString();
}

// Filler lines of growing number move the table over a page's foot in small
// steps, so that some step leaves room for its heading row and one row only.
TEST_F(PdfText, ATableHeadingKeepsTwoOfItsRowsOrItsOnlyRowOnItsPage) {
    const struct {
        const char* table;
        QStringList kept;  // rows that must share the heading row's page
    } cases[] = {
        {"| Headword | Meaning |\n|---|---|\n| rowone | a |\n| rowtwo | b |\n| rowthree | c |\n"
         "| rowfour | d |\n",
         {"rowone", "rowtwo"}},
        {"| Headword | Meaning |\n|---|---|\n| rowone | a |\n", {"rowone"}},
    };
    for (const auto& c : cases) {
        for (int filler = 20; filler < 80; ++filler) {
            QString markdown = "# Tables\n\n";
            for (int line = 0; line < filler; ++line) markdown += QString("Filler line %1.\n\n").arg(line);
            markdown += QString(c.table);
            const QStringList pages = typeset(markdown);
            ASSERT_FALSE(pages.isEmpty());
            const auto heading = std::find_if(pages.begin(), pages.end(),
                                              [](const QString& page) { return page.contains("Headword"); });
            ASSERT_NE(heading, pages.end()) << filler;
            for (const QString& row : c.kept)
                EXPECT_TRUE(heading->contains(row)) << "filler " << filler << ": " << row.toStdString()
                                                    << " is not on the heading row's page";
        }
    }
}

// Every word with a hyphen of the manuals' sources is in the generated PDF's
// text as written.
TEST_F(PdfText, TheGeneratedDocumentsKeepEveryHyphenatedWordOfTheirSources) {
    const QDir sources(from_environment("ZV_DOCS_DIR", ZV_DEFAULT_DOCS_DIR));
    const QDir documents(QDir(from_environment("ZV_RESOURCE_DIR", ZV_DEFAULT_RESOURCE_DIR)).filePath("Beschreibungen"));
    static const QRegularExpression link(R"(\]\([^)]*\))");
    static const QRegularExpression hyphenated(R"(\w+(?:-\w+)+)");
    int checked = 0;
    for (const QString& topic : document_topics()) {
        for (const QString language : {"DE", "EN", "ES"}) {
            QFile source(sources.filePath(document_source_file(topic, language)));
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << source.fileName().toStdString();
            const QString markdown = QString::fromUtf8(source.readAll()).replace(link, "]");
            const QString text = flattened(pdf_pages(documents.filePath(document_file(topic, language))).join(' '));
            ASSERT_FALSE(text.isEmpty()) << document_file(topic, language).toStdString();
            QSet<QString> words;
            for (const auto& match : hyphenated.globalMatch(markdown)) words.insert(match.captured());
            for (const QString& word : words) {
                EXPECT_TRUE(text.contains(word)) << document_file(topic, language).toStdString() << ": "
                                                 << word.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace zv::resources

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QString error;
    if (!zv::resources::load_fonts(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
