// Checks the generated resource folder against the catalogue the generator
// draws from: every file present, of the size its name promises, readable
// the way the program reads it.

#include "elements/symbol_catalogue.h"
#include "tools/resource_images/resource_manifest.h"
#include "tools/resource_images/symbol_overview.h"
#include "tools/resource_images/translation_table.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

TEST(ResourceFolder, EverySymbolIsARoundBadgeOnTransparentCorners) {
    for (const QString& language : interface_languages()) {
        for (const ColorMode mode : {ColorMode::color, ColorMode::white}) {
            const QDir folder(resource_dir().filePath(QString("Symbole/%1/%2").arg(language, color_mode_folder(mode))));
            for (const SymbolEntry& entry : symbol_catalogue()) {
                const QString file = mode == ColorMode::color ? entry.color_file : entry.white_file;
                SCOPED_TRACE(folder.filePath(file).toStdString());
                const QImage image = load(folder.filePath(file));
                ASSERT_EQ(image.size(), QSize(256, 256));
                for (const QPoint corner : {QPoint(0, 0), QPoint(255, 0), QPoint(0, 255), QPoint(255, 255)}) {
                    EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
                }
                // Between its ring and its pictogram the badge shows the fill
                // of the element that carries it.
                EXPECT_EQ(QColor(image.pixel(128, 20)).name(), badge_color(entry.family, mode).name());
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

// ---- the pictures as the drawing surface shows them -------------------------

// A flow's circle of radius 25 shows its symbol 44 pixels wide (45 taken
// down to a multiple of four).
constexpr int SHOWN_WIDTH = 44;

QImage shown_symbol(const QString& language, const QString& key) {
    const SymbolEntry* entry = find_symbol_entry(key);
    if (!entry) return {};
    const QDir folder(resource_dir().filePath(QString("Symbole/%1/color").arg(language)));
    return symbol_at_width(load(folder.filePath(entry->color_file)), SHOWN_WIDTH);
}

// How different two pictures look at a glance: the mean difference in
// lightness (0 to 255) of the two taken down to half their size, where
// strokes a pixel apart merge and the shapes' masses remain. Pictures users
// mistook for each other differed by 3 to 19 there.
double glance_difference(const QImage& a, const QImage& b) {
    const int side = a.width() / 2;
    const QImage small_a = a.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage small_b = b.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) sum += std::abs(qGray(small_a.pixel(x, y)) - qGray(small_b.pixel(x, y)));
    return sum / (side * side);
}

// Symbols a user mistook for each other at the size they are shown. Push
// and pull share their pictograms, so the push family stands for both.
TEST(Pictograms, LookAlikePairsDifferAtTheSizeTheyAreShown) {
    const std::vector<std::pair<const char*, const char*>> pairs{
        {"push_info_13", "push_info_14"},          // production and withdrawal kanban
        {"push_info_11", "push_info_15"},          // kanban object and kanban box
        {"push_material_11", "push_material_12"},  // belt and roller conveyor
    };
    for (const QString& language : interface_languages()) {
        for (const auto& [first, second] : pairs) {
            const QImage a = shown_symbol(language, first), b = shown_symbol(language, second);
            ASSERT_FALSE(a.isNull() || b.isNull()) << first << " " << second;
            EXPECT_GT(glance_difference(a, b), 20.0) << language.toStdString() << ": " << first << " and " << second;
        }
    }
}

// The distance of two colours, summed over the channels.
int colour_distance(QRgb a, const QColor& b) {
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

// Seen from the element's circle inwards, the ring is the badge's edge: no
// band of the badge colour runs round outside it, which would show as a
// second edge inside the circle. Along each ray from the centre, the outermost opaque
// pixel belongs to the ring; only the gaps of a dashed or interrupted ring
// show the badge there.
TEST(Pictograms, NoPaleRimOutsideTheRing) {
    for (const ColorMode mode : {ColorMode::color, ColorMode::white}) {
        const QDir folder(resource_dir().filePath(QString("Symbole/EN/%1").arg(color_mode_folder(mode))));
        for (const SymbolEntry& entry : symbol_catalogue()) {
            const QString file = mode == ColorMode::color ? entry.color_file : entry.white_file;
            const QImage image = load(folder.filePath(file));
            ASSERT_EQ(image.size(), QSize(256, 256)) << file.toStdString();
            const QColor badge = badge_color(entry.family, mode);
            int rays = 0, pale = 0;
            for (int degree = 0; degree < 360; degree += 2) {
                const double angle = degree * M_PI / 180.0;
                for (double r = 127.5; r > 90; r -= 0.5) {
                    const int x = int(128 + r * std::cos(angle)), y = int(128 + r * std::sin(angle));
                    const QRgb pixel = image.pixel(x, y);
                    if (qAlpha(pixel) < 250) continue;
                    ++rays;
                    if (colour_distance(pixel, badge) < 40) ++pale;
                    break;
                }
            }
            ASSERT_EQ(rays, 180) << file.toStdString();
            EXPECT_LT(pale, rays * 0.45) << file.toStdString() << ": " << pale << " of " << rays << " rays end pale";
        }
    }
}

// The contact sheets of the symbols as the drawing surface shows them, at 1×
// and 2×, written beside the resource folder for looking at.
TEST(PictogramSheet, IsWrittenBesideTheResourceFolder) {
    QDir build = resource_dir();
    ASSERT_TRUE(build.cdUp());
    const std::vector<std::pair<QString, ColorMode>> sheets{
        {"EN", ColorMode::color}, {"DE", ColorMode::color}, {"ES", ColorMode::color}, {"EN", ColorMode::white}};
    for (const auto& [language, mode] : sheets) {
        const QString suffix = language == "EN" && mode == ColorMode::color ? QString()
                               : mode == ColorMode::white               ? QString("_white")
                                                                        : "_" + language;
        const QString path = build.filePath("pictogram_sheet" + suffix + ".png");
        const QImage sheet = render_symbol_sheet(language, mode);
        ASSERT_TRUE(sheet.save(path, "PNG")) << path.toStdString();
        EXPECT_EQ(QImage(path).size(), sheet.size());
    }
}

}  // namespace
}  // namespace zv::resources
