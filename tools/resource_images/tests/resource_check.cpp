// Checks the generated resource folder against the catalogue the generator
// draws from: every file present, of the size its name promises, readable
// the way the program reads it.

#include "elements/symbol_catalogue.h"
#include "tools/resource_images/pictograms.h"
#include "tools/resource_images/resource_manifest.h"
#include "tools/resource_images/translation_table.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace zv::resources {
namespace {

// The build's own resource folder, unless the environment names another.
QDir resource_dir() { return QDir(qEnvironmentVariable("ZV_RESOURCE_DIR", ZV_DEFAULT_RESOURCE_DIR)); }

// Brings every file to one pixel format, so the tests can read alpha and colour alike. A file that
// cannot be read gives a null image, whose size is 0 × 0.
QImage load(const QString& path) {
    QImageReader reader(path);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// The expected colours are written out here a second time rather than taken from the painter, so a
// changed badge colour has to be changed in both places. White mode ignores the family, which
// suits the unclear symbols that share one white file.
QColor badge_color(SymbolFamily family, ColorMode mode) {
    if (mode == ColorMode::white) return QColor("#ffffff");
    switch (family) {
    case SymbolFamily::unclear_material:
    case SymbolFamily::push_material:
    case SymbolFamily::pull_material:
    case SymbolFamily::rhomb_material: return QColor("#cfe8ff");
    case SymbolFamily::unclear_information:
    case SymbolFamily::push_info:
    case SymbolFamily::pull_info:
    case SymbolFamily::rhomb_information: return QColor("#fff7c7");
    // Covers the unclear box symbol and the box connector.
    default: return QColor("#e6e6e6");
    }
}

// Probes five pixels of every symbol image. The corners lie about 180 pixels from the centre, far
// outside the badge's radius of 125. The fifth pixel, at (128, 5), is 122.5 from the centre: still
// on the badge, but outside the rings, of which the thin one reaches furthest here, to 121. Wider
// rings would cover it and fail the colour comparison.
TEST(ResourceFolder, EverySymbolIsARoundBadgeOnTransparentCorners) {
    for (const QString& language : interface_languages()) {
        for (const ColorMode mode : {ColorMode::color, ColorMode::white}) {
            // The folders are laid out as Symbole/<language>/<mode>, with the language code in the
            // form the interface list gives it.
            const QDir folder(resource_dir().filePath(QString("Symbole/%1/%2").arg(language, color_mode_folder(mode))));
            for (const SymbolEntry& entry : symbol_catalogue()) {
                const QString file = mode == ColorMode::color ? entry.color_file : entry.white_file;
                SCOPED_TRACE(folder.filePath(file).toStdString());
                const QImage image = load(folder.filePath(file));
                // Stops at an unreadable or wrongly sized file, so that the pixel reads below stay
                // within the image.
                ASSERT_EQ(image.size(), QSize(256, 256));
                for (const QPoint corner : {QPoint(0, 0), QPoint(255, 0), QPoint(0, 255), QPoint(255, 255)}) {
                    EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
                }
                // Just inside the rim the badge shows the fill of the element that carries it.
                EXPECT_EQ(QColor(image.pixel(128, 5)).name(), badge_color(entry.family, mode).name());
            }
        }
    }
}

// Nothing of a symbol, not even the pull ring's arrowhead, reaches past the
// round badge towards the image's edge, where a connector circle would cut it.
TEST(ResourceFolder, NothingOfASymbolReachesBeyondItsBadge) {
    for (const QString& language : interface_languages()) {
        for (const ColorMode mode : {ColorMode::color, ColorMode::white}) {
            const QDir folder(resource_dir().filePath(QString("Symbole/%1/%2").arg(language, color_mode_folder(mode))));
            for (const SymbolEntry& entry : symbol_catalogue()) {
                const QString file = mode == ColorMode::color ? entry.color_file : entry.white_file;
                const QImage image = load(folder.filePath(file));
                // Counted per image and checked once, so a symbol that sticks out gives one
                // failure with the number of its pixels instead of one for each of them.
                int outside = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        // Measures from the middle of the pixel to the centre at 128.
                        const double dx = x + 0.5 - 128, dy = y + 0.5 - 128;
                        // The limit is the badge's radius of 125 plus 1.5 pixels for its smoothed
                        // edge. Straight above the centre, the pixel in row 2 is 125.5 away and
                        // may be tinted; the one in row 1 is just over 126.5 away and must be
                        // fully transparent.
                        if (dx * dx + dy * dy > 126.5 * 126.5 && qAlpha(image.pixel(x, y)) > 0) ++outside;
                    }
                }
                EXPECT_EQ(outside, 0) << folder.filePath(file).toStdString();
            }
        }
    }
}

// The words on the badges are the words the tables use for those symbols.
TEST(ResourceFolder, BadgeWordsAreTheTablesWords) {
    const TranslationTable table = TranslationTable::read(ZV_TRANSLATION_TABLE);
    // Without any texts the comparisons below would only report one mismatch after another.
    ASSERT_FALSE(table.empty());
    for (const QString& language : interface_languages()) {
        const QString code = language.toLower();
        // The material text stands for the first symbol of the other families as well; only the
        // two badge words are checked, each in every language.
        for (const auto& [word, key] : {std::pair{BadgeWord::same, "language_symbol_material_00"},
                                        std::pair{BadgeWord::unclear, "language_symbol_unclear"}}) {
            const QString badge = badge_word(word, language);
            const QString text = table.translate(key, code);
            // The badge is in upper case and the table's text may hold more words around it, so
            // the badge only has to occur in it, whatever the case.
            EXPECT_TRUE(text.contains(badge, Qt::CaseInsensitive))
                << language.toStdString() << ": badge \"" << badge.toStdString() << "\", table \"" << text.toStdString() << "\"";
        }
    }
}

// Compares the folders with the catalogue in both directions: a symbol without its file fails, and
// so does a file left behind after a symbol was renamed or removed.
TEST(ResourceFolder, SymbolFoldersHoldTheCatalogueFiles) {
    for (const QString& language : interface_languages()) {
        for (const ColorMode mode : {ColorMode::color, ColorMode::white}) {
            const QDir folder(resource_dir().filePath(QString("Symbole/%1/%2").arg(language, color_mode_folder(mode))));
            // Only PNG files are listed; others in the folder go unnoticed. A folder that does not
            // exist gives an empty list, and all its files are then reported as lacking.
            const QStringList present = folder.entryList({"*.png"}, QDir::Files);
            const QStringList expected = symbol_files(mode);
            // Collected first, so that one failure names all the files concerned.
            QStringList missing, unexpected;
            for (const QString& file : expected) if (!present.contains(file)) missing << file;
            for (const QString& file : present) if (!expected.contains(file)) unexpected << file;
            EXPECT_TRUE(missing.isEmpty()) << folder.path().toStdString() << " lacks " << missing.join(", ").toStdString();
            EXPECT_TRUE(unexpected.isEmpty()) << folder.path().toStdString() << " holds " << unexpected.join(", ").toStdString();
        }
    }
}

TEST(ResourceFolder, IconsHaveTheSizesTheirNamesGive) {
    const QDir icons(resource_dir().filePath("Icons"));
    for (const IconEntry& icon : icon_catalogue()) {
        SCOPED_TRACE(icon.file.toStdString());
        const QImage image = load(icons.filePath(icon.file));
        // The expected size comes from the manifest, not from the digits in the file name. An
        // unreadable icon has the size 0 × 0 and fails here.
        EXPECT_EQ(image.size(), icon.size);
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

TEST(ResourceFolder, FlagsCropToThreeByTwo) {
    // The flag selector crops each flag to its opaque pixels and shows it at 24 × 16.
    const QDir icons(resource_dir().filePath("Icons"));
    for (const IconEntry& icon : icon_catalogue()) {
        // Flags are recognised by the start of their file name; one named differently would be
        // passed over.
        if (!icon.file.startsWith("Icon_Flag_")) continue;
        const QImage image = load(icons.filePath(icon.file));
        QRect opaque;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Widens the rectangle to take in this pixel; the first hit replaces the empty
                // rectangle. Even a faintly visible pixel counts, so a soft shadow round a flag
                // would change the crop.
                if (qAlpha(image.pixel(x, y)) > 0) opaque |= QRect(x, y, 1, 1);
            }
        }
        // The ratio of 3 to 2 multiplied out, which avoids rounding: a flag of 48 × 32 gives 96 on
        // both sides.
        EXPECT_EQ(opaque.width() * 2, opaque.height() * 3) << icon.file.toStdString();
    }
}

TEST(ResourceFolder, WindowIconIsAnIcoWithEverySize) {
    QImageReader reader(resource_dir().filePath("Icons/" + window_icon_file()));
    // The later steps depend on the format, since the file is read as a container of several
    // images.
    ASSERT_EQ(reader.format(), "ico");
    ASSERT_EQ(reader.imageCount(), static_cast<int>(window_icon_sizes().size()));
    QList<int> sides;
    for (int i = 0; i < reader.imageCount(); ++i) {
        // Selects the image that the following read returns; the sizes are thus met in the order
        // the file stores them.
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.width(), image.height());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        sides.append(image.width());
    }
    // The other sizes are checked by their number alone; 256 is asked for by name because it is
    // the size the file name promises.
    EXPECT_TRUE(sides.contains(256));
}

// Looks for each topic in each language and reads just the first five bytes, the signature of a
// PDF. The contents are left to other tests.
TEST(ResourceFolder, EveryDocumentIsAPdf) {
    const QDir documents(resource_dir().filePath("Beschreibungen"));
    for (const QString& topic : document_topics()) {
        for (const QString& language : interface_languages()) {
            QFile pdf(documents.filePath(document_file(topic, language)));
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdf.fileName().toStdString();
            EXPECT_TRUE(pdf.read(5) == "%PDF-") << pdf.fileName().toStdString();
        }
    }
}

// The text of the documents copies and searches as written: no ligature
// stands in for "fl" or "fi". Read back by Ghostscript's text extraction.
TEST(ResourceFolder, DocumentTextIsFoundAsWritten) {
    // Searched on the PATH. The test is skipped rather than failed on a machine without the tool.
    const QString gs = QStandardPaths::findExecutable("gs");
    if (gs.isEmpty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    const QDir documents(resource_dir().filePath("Beschreibungen"));
    // Runs Ghostscript on one document and returns its text. The output goes to the standard
    // output, and -q keeps the program's own messages out of it.
    auto text_of = [&](const QString& file) {
        QProcess process;
        process.start(gs, {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-sOutputFile=-", documents.filePath(file)});
        // Waits up to 60 seconds. If the program does not start, the text is empty, which the
        // checks below report as a failure.
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    // Both words contain "fl", the pair of letters that fonts like to join, so a ligature would
    // keep them from being found.
    EXPECT_TRUE(text_of(document_file("Operating Instructions", "DE")).contains("Materialfluss"));
    EXPECT_TRUE(text_of(document_file("Overview Symbols", "EN")).contains("flow"));
    for (const QString& topic : document_topics()) {
        for (const QString& language : interface_languages()) {
            const QString text = text_of(document_file(topic, language));
            EXPECT_FALSE(text.isEmpty()) << topic.toStdString() << " " << language.toStdString();
            for (const QChar c : text) {
                // The Unicode range of the Latin ligatures, from "ff" at FB00 to "st" at FB06.
                if (c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06) {
                    ADD_FAILURE() << topic.toStdString() << " " << language.toStdString() << " holds a ligature";
                    // One failure per document is enough; without this every further ligature
                    // would add its own.
                    break;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv::resources
