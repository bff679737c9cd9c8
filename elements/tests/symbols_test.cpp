/*
 * Checks the symbol catalogue, the loading of symbol pictures from a folder tree and the cache of
 * scaled pictures. The folder tests write small one-coloured PNGs into a temporary tree, load them
 * into images_ and read masters, caches and the console text back, so a colour tells which file a
 * picture came from. Scaled pictures are made from the masters on request, which is why a load
 * must come first and why a new load has to empty the caches. The remaining tests cover which keys
 * an element type offers and how push and pull keys are exchanged.
 */
#include "elements/symbols.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

namespace zv {
namespace {

// Symbol keys number with two digits: 7 becomes "07", 17 stays "17".
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A symbol root of our own: Symbole/<LANG>/<mode> with solid square PNGs.
class SymbolFolder : public testing::Test {
protected:
    QString root() const { return dir_.path(); }
    // The language is the folder name in capitals, such as DE; load takes the small form "de" and
    // must end up in the same folder.
    QString folder(const QString& language, const QString& mode) const {
        return QDir(root()).filePath(language + "/" + mode);
    }
    QString file_path(const QString& language, const QString& mode, const QString& file) const {
        return QDir(folder(language, mode)).filePath(file);
    }
    // Every file of the folder, all of one colour; small, as only sizes up to
    // 64 are asked for.
    void write_folder(const QString& language, ColorMode mode, const QColor& colour, QSize size = {64, 64}) {
        QDir().mkpath(folder(language, color_mode_folder(mode)));
        QImage image(size, QImage::Format_RGBA8888);
        image.fill(colour);
        for (const QString& file : symbol_files(mode)) {
            // A failed ASSERT leaves only this helper, not the calling test, which would go on
            // with an incomplete folder.
            ASSERT_TRUE(image.save(file_path(language, color_mode_folder(mode), file)));
        }
    }
    // QImage::save makes no folders, so write_folder must have run for this language and mode. A
    // file of the same name is replaced.
    void write_file(const QString& language, const QString& mode, const QString& file, const QImage& image) {
        ASSERT_TRUE(image.save(file_path(language, mode, file)));
    }
    // Answers what the loader wrote to the console; an empty string means that no file was
    // reported. The masters and caches of an earlier load in images_ are replaced.
    std::string load(const QString& language, ColorMode mode) {
        std::ostringstream console;
        _load_connector_symbols(images_, root(), language, mode, console);
        return console.str();
    }
    // The key must have a master, as at() throws otherwise. One pixel is enough because the test
    // pictures have a single colour.
    QColor master_colour(const std::string& key) const {
        const QImage& master = images_.connector_symbol_master.at(key);
        return master.pixelColor(master.width() / 2, master.height() / 2);
    }

    QTemporaryDir dir_;
    SymbolImages images_;
};

TEST(SymbolCatalogue, KeysAndFileNames) {
    // The three unclear keys and verbinder make 4, the push and pull material families 18 each,
    // the info families 17 each, the rhomb families 8 and 4: 4 + 36 + 34 + 12 = 86.
    EXPECT_EQ(symbol_catalogue().size(), 86u);
    struct Case {
        QString key, color_file, white_file;
    };
    // File names are compared in full because their wording differs between families: number 00 is
    // SAME for push and GLEICH for pull, number 11 Objekt and Object. An empty third field means
    // that the white file has the same name as the colour file.
    const Case cases[] = {
        {"unklar_blau", "QELT-Symbol round UNCLEAR 256x256 blue.png", "QELT-Symbol round UNCLEAR 256x256 white.png"},
        {"unklar_gelb", "QELT-Symbol round UNCLEAR 256x256 yellow.png", "QELT-Symbol round UNCLEAR 256x256 white.png"},
        {"unklar_grau", "QELT-Symbol round UNCLEAR 256x256 grey.png", "QELT-Symbol round UNCLEAR 256x256 white.png"},
        {"verbinder", "QELT-Symbol round Connector simple 256x256.png",
         "QELT-Symbol round Connector simple 256x256.png"},
        {"pull_material_05", "QELT-Symbol round Pull-Material 05 E-Trolly 256x256.png",
         "QELT-Symbol round Pull-Material 05 E-Trolly 256x256.png"},
        {"rhomb_information_02", "QELT-Symbol round Information-Rhomb 02 Kanban Bundling 256x256.png",
         "QELT-Symbol round Information-Rhomb 02 Kanban Bundling 256x256.png"},
        {"push_material_00", "QELT-Symbol round Push-Material 00 SAME 256x256.png", {}},
        {"pull_material_00", "QELT-Symbol round Pull-Material 00 GLEICH 256x256.png", {}},
        {"push_info_11", "QELT-Symbol round Push-Info 11 Kanban Objekt 256x256.png", {}},
        {"pull_info_11", "QELT-Symbol round Pull-Info 11 Kanban Object 256x256.png", {}},
        {"pull_material_17", "QELT-Symbol round Pull-Material 17 Humanoid 256x256.png", {}},
        {"rhomb_material_07", "QELT-Symbol round Material-Rhomb 07 Packing 256x256.png", {}},
    };
    for (const Case& c : cases) {
        const SymbolEntry* entry = find_symbol_entry(c.key);
        ASSERT_NE(entry, nullptr) << c.key.toStdString();
        EXPECT_EQ(entry->color_file, c.color_file);
        EXPECT_EQ(entry->white_file, c.white_file.isEmpty() ? c.color_file : c.white_file);
    }
    // The first three lie one past the last number of their family; the fourth is only the
    // beginning of real keys.
    for (const char* unknown : {"push_material_18", "push_info_17", "rhomb_information_04", "unklar"}) {
        EXPECT_EQ(find_symbol_entry(QString(unknown)), nullptr) << unknown;
    }
}

TEST_F(SymbolFolder, ScaledImageComesInBucketsOfFour) {
    write_folder("DE", ColorMode::color, Qt::blue);
    // A master twice as wide as high checks the height in proportion too.
    write_file("DE", "color", "QELT-Symbol round Connector simple 256x256.png", [] {
        QImage wide(200, 100, QImage::Format_RGBA8888);
        wide.fill(Qt::red);
        return wide;
    }());
    EXPECT_EQ(load("de", ColorMode::color), "");
    struct Case {
        double target;
        int width;
    };
    // Widths are rounded down to a multiple of 4 and are at least 4: 54 is 13.5 steps and gives 13
    // × 4 = 52, 7.99 gives 4, and 0 and -7 are lifted to 4.
    const Case cases[] = {{54, 52}, {55, 52}, {56, 56}, {3, 4}, {0, 4}, {-7, 4}, {64.9, 64}, {7.99, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const QImage* square = _get_scaled_symbol_image(images_, "unklar_blau", c.target);
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->size(), QSize(c.width, c.width));
        EXPECT_EQ(square->pixelColor(c.width / 2, c.width / 2), QColor(Qt::blue));
        const QImage* wide = _get_scaled_symbol_image(images_, "verbinder", c.target);
        ASSERT_NE(wide, nullptr);
        // The height keeps the master's proportions of 200 to 100, so width 52 gives 26.
        EXPECT_EQ(wide->size(), QSize(c.width, c.width / 2));
    }
    EXPECT_EQ(symbol_bucket_width(54), 52);
    EXPECT_EQ(symbol_bucket_width(std::nan("")), 4);
}

TEST_F(SymbolFolder, SameKeyAndBucketAnswerTheSameImage) {
    write_folder("DE", ColorMode::color, Qt::blue);
    load("de", ColorMode::color);
    // 54 and 55 fall into bucket 52 and answer the same pointer; 56 opens a second bucket, which
    // makes the 2 entries counted below.
    const QImage* first = _get_scaled_symbol_image(images_, "push_info_07", 54);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(_get_scaled_symbol_image(images_, "push_info_07", 54), first);
    EXPECT_EQ(_get_scaled_symbol_image(images_, "push_info_07", 55), first);  // same bucket
    EXPECT_NE(_get_scaled_symbol_image(images_, "push_info_07", 56), first);
    EXPECT_NE(_get_scaled_symbol_image(images_, "push_info_08", 54), first);
    EXPECT_EQ(images_.connector_symbol_images.at("push_info_07").size(), 2u);
    // Loading again empties the caches.
    load("de", ColorMode::color);
    // From here on first must not be read, as the cache it came from has been emptied. The key
    // itself keeps an entry, so at() still finds it.
    EXPECT_TRUE(images_.connector_symbol_images.at("push_info_07").empty());
    EXPECT_EQ(images_.connector_symbol_master.size(), 86u);
}

TEST_F(SymbolFolder, WhiteModeShowsOneImageForTheThreeUnclearKeys) {
    write_folder("DE", ColorMode::color, Qt::blue);
    write_folder("DE", ColorMode::white, Qt::white);
    write_file("DE", "color", "QELT-Symbol round UNCLEAR 256x256 yellow.png", [] {
        QImage yellow(64, 64, QImage::Format_RGBA8888);
        yellow.fill(Qt::yellow);
        return yellow;
    }());
    load("de", ColorMode::color);
    EXPECT_EQ(master_colour("unklar_blau"), QColor(Qt::blue));
    EXPECT_EQ(master_colour("unklar_gelb"), QColor(Qt::yellow));

    EXPECT_EQ(load("de", ColorMode::white), "");
    EXPECT_EQ(images_.connector_symbol_master.size(), 86u);
    // Equal cache keys mean that the three masters share one picture's data instead of holding
    // three equal copies.
    const QImage& blue = images_.connector_symbol_master.at("unklar_blau");
    EXPECT_EQ(master_colour("unklar_blau"), QColor(Qt::white));
    EXPECT_EQ(images_.connector_symbol_master.at("unklar_gelb").cacheKey(), blue.cacheKey());
    EXPECT_EQ(images_.connector_symbol_master.at("unklar_grau").cacheKey(), blue.cacheKey());
    EXPECT_EQ(blue.format(), QImage::Format_RGBA8888);
}

TEST_F(SymbolFolder, MissingOrBrokenFileLeavesItsKeyWithoutImage) {
    write_folder("DE", ColorMode::color, Qt::blue);
    const QString missing = file_path("DE", "color", "QELT-Symbol round Push-Material 03 Train 256x256.png");
    const QString broken = file_path("DE", "color", "QELT-Symbol round Push-Material 04 Truck 256x256.png");
    ASSERT_TRUE(QFile::remove(missing));
    QFile text(broken);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
    text.write("not a picture\n");
    text.close();

    // One line per failed file, push_material_03 before 04; the remaining 84 symbols still load.
    EXPECT_EQ(load("de", ColorMode::color), "⚠️ Symbolbild nicht geladen: " + missing.toStdString() + "\n" +
                                                "⚠️ Symbolbild nicht geladen: " + broken.toStdString() + "\n");
    EXPECT_EQ(images_.connector_symbol_master.size(), 84u);
    for (const char* key : {"push_material_03", "push_material_04"}) {
        EXPECT_EQ(images_.connector_symbol_master.count(key), 0u) << key;
        EXPECT_EQ(_get_scaled_symbol_image(images_, key, 64), nullptr) << key;
    }
    const std::vector<std::string> offered =
        keys_with_master_image(images_, symbol_keys_for_element_type(ElementKind::connector, "push_material_connector"));
    // Two of the 19 keys drop out. Index 0 is unklar_blau, so push_material_02 stands at 3 and 05
    // moves up to 4.
    ASSERT_EQ(offered.size(), 17u);
    EXPECT_EQ(offered[3], "push_material_02");
    EXPECT_EQ(offered[4], "push_material_05");
    EXPECT_EQ(_get_scaled_symbol_image(images_, "no_such_key", 64), nullptr);

    // A master 0 pixels wide (never loaded from a file) yields no image either.
    images_.connector_symbol_master["unklar_blau"] = QImage();
    EXPECT_EQ(_get_scaled_symbol_image(images_, "unklar_blau", 64), nullptr);
}

// PNG bytes whose header states `stated` but whose pixels are those of a 4 × 4
// picture: decoded, they would fail; only a reader that trusts the header
// before decoding names the stated size.
QByteArray png_stating_size(QSize stated) {
    QImage small(4, 4, QImage::Format_RGBA8888);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // Signature (8), then the header chunk: length (4), "IHDR", width, height, ..., its CRC at 29.
    const auto put_u32 = [&png](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i) png[at + i] = char((value >> (24 - 8 * i)) & 0xff);
    };
    put_u32(16, quint32(stated.width()));
    put_u32(20, quint32(stated.height()));
    // The header's CRC-32 covers chunk name and data, bytes 12 to 28, but not the length before
    // them. It must match the changed size, or a reader would reject the header as damaged and the
    // size limit would not be what is tested.
    quint32 crc = 0xffffffffu;
    for (qsizetype i = 12; i < 29; ++i) {
        crc ^= quint8(png[i]);
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is applied just for a set bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put_u32(29, ~crc);
    return png;
}

TEST_F(SymbolFolder, PicturesOverTheSizeLimitAreRefusedBeforeDecodingAndCountAsMissing) {
    write_folder("DE", ColorMode::color, Qt::blue);
    const QString ship = file_path("DE", "color", "QELT-Symbol round Push-Material 01 Ship 256x256.png");
    const QString airplane = file_path("DE", "color", "QELT-Symbol round Push-Material 02 Airplane 256x256.png");
    const QString train = file_path("DE", "color", "QELT-Symbol round Push-Material 03 Train 256x256.png");
    const QString truck = file_path("DE", "color", "QELT-Symbol round Push-Material 04 Truck 256x256.png");
    const auto solid = [](int width, int height) {
        QImage image(width, height, QImage::Format_RGBA8888);
        image.fill(Qt::green);
        return image;
    };
    // The limit is 1024 for each side, with 1024 itself allowed: 1024 × 1024 loads, 1025 × 1025
    // does not, and 1025 × 16 fails on its width alone although it has few pixels.
    ASSERT_TRUE(solid(1025, 1025).save(ship));
    ASSERT_TRUE(solid(1024, 1024).save(airplane));
    QFile stated(train);
    ASSERT_TRUE(stated.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file holds the pixels of a 4 × 4 picture, so a message naming 5500 × 5500 shows that the
    // size came from the header.
    stated.write(png_stating_size({5500, 5500}));
    stated.close();
    ASSERT_TRUE(solid(1025, 16).save(truck));

    EXPECT_EQ(load("de", ColorMode::color),
              "⚠️ Symbolbild nicht geladen: " + ship.toStdString() + " (1025 × 1025 Pixel, größer als 1024 × 1024)\n" +
                  "⚠️ Symbolbild nicht geladen: " + train.toStdString() +
                  " (5500 × 5500 Pixel, größer als 1024 × 1024)\n" + "⚠️ Symbolbild nicht geladen: " +
                  truck.toStdString() + " (1025 × 16 Pixel, größer als 1024 × 1024)\n");
    for (const char* key : {"push_material_01", "push_material_03", "push_material_04"}) {
        EXPECT_EQ(images_.connector_symbol_master.count(key), 0u) << key;
        EXPECT_EQ(_get_scaled_symbol_image(images_, key, 64), nullptr) << key;
    }
    ASSERT_EQ(images_.connector_symbol_master.count("push_material_02"), 1u);
    EXPECT_EQ(images_.connector_symbol_master.at("push_material_02").size(), QSize(1024, 1024));
    EXPECT_EQ(master_colour("push_material_02"), QColor(Qt::green));
    const std::vector<std::string> offered =
        keys_with_master_image(images_, symbol_keys_for_element_type(ElementKind::connector, "push_material_connector"));
    EXPECT_EQ(offered.size(), 16u);
}

TEST_F(SymbolFolder, LanguageSwitchReadsTheEnglishFolder) {
    write_folder("DE", ColorMode::color, Qt::red);
    write_folder("EN", ColorMode::color, Qt::green);
    load("de", ColorMode::color);
    EXPECT_EQ(master_colour("rhomb_material_03"), QColor(Qt::red));
    // Puts a red picture of width 32 into the cache, so that the green one after the switch shows
    // the cache was emptied and not only the master replaced.
    EXPECT_EQ(_get_scaled_symbol_image(images_, "rhomb_material_03", 32)->pixelColor(16, 16), QColor(Qt::red));
    EXPECT_EQ(load("en", ColorMode::color), "");
    EXPECT_EQ(master_colour("rhomb_material_03"), QColor(Qt::green));
    EXPECT_EQ(_get_scaled_symbol_image(images_, "rhomb_material_03", 32)->pixelColor(16, 16), QColor(Qt::green));
    // No Spanish folder: every file is reported, nothing is kept.
    const std::string console = load("es", ColorMode::color);
    EXPECT_NE(console.find(file_path("ES", "color", "QELT-Symbol round UNCLEAR 256x256 blue.png").toStdString()),
              std::string::npos);
    // The English pictures must not linger: a load that finds no file still clears masters and
    // caches.
    EXPECT_TRUE(images_.connector_symbol_master.empty());
    EXPECT_TRUE(images_.connector_symbol_images.empty());
}

TEST(SymbolKeys, OfferedPerElementType) {
    // The last number is included: numbered("push_material", 17) gives 18 keys, from _00 to _17.
    auto numbered = [](const std::string& family, int last) {
        std::vector<std::string> keys;
        for (int n = 0; n <= last; ++n) keys.push_back(family + "_" + two_digits(n));
        return keys;
    };
    auto with = [](std::string first, std::vector<std::string> rest) {
        rest.insert(rest.begin(), std::move(first));
        return rest;
    };
    struct Case {
        ElementKind kind;
        std::string type;
        std::vector<std::string> keys;
    };
    // The kind decides before the type: rhomb_material asked for as a connector gets the
    // connectors' fallback pair, and push_material_connector asked for as a rhomb gets the rhombs'
    // pair. A box is offered nothing.
    const Case cases[] = {
        {ElementKind::connector, "push_material_connector", with("unklar_blau", numbered("push_material", 17))},
        {ElementKind::connector, "pull_material_connector", with("unklar_blau", numbered("pull_material", 17))},
        {ElementKind::connector, "push_info_connector", with("unklar_gelb", numbered("push_info", 16))},
        {ElementKind::connector, "pull_info_connector", with("unklar_gelb", numbered("pull_info", 16))},
        {ElementKind::connector, "box_connector", {"unklar_grau", "verbinder"}},
        {ElementKind::connector, "some_future_connector", {"unklar_grau", "verbinder"}},
        {ElementKind::connector, "rhomb_material", {"unklar_grau", "verbinder"}},
        {ElementKind::rhomb, "rhomb_material", with("unklar_blau", numbered("rhomb_material", 7))},
        {ElementKind::rhomb, "rhomb_information", with("unklar_gelb", numbered("rhomb_information", 3))},
        {ElementKind::rhomb, "rhomb_other", {"unklar_blau", "unklar_gelb"}},
        {ElementKind::rhomb, "push_material_connector", {"unklar_blau", "unklar_gelb"}},
        {ElementKind::box, "push_material_connector", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(symbol_keys_for_element_type(c.kind, c.type), c.keys) << c.type;
    }
    EXPECT_EQ(symbol_keys_for_element_type(ElementKind::connector, "push_material_connector").size(), 19u);
}

TEST(SymbolKeys, PushPullSwitchKeepsTheNumber) {
    // Push and pull trade places and the number stays. Keys without a counterpart come back
    // unchanged, and so do push_material_18 and push_info_17, which have the right form but lie
    // past the last number of their family.
    const std::pair<std::string, std::string> cases[] = {
        {"push_material_05", "pull_material_05"}, {"pull_material_17", "push_material_17"},
        {"push_info_11", "pull_info_11"},         {"pull_info_00", "push_info_00"},
        {"unklar_blau", "unklar_blau"},           {"verbinder", "verbinder"},
        {"rhomb_material_02", "rhomb_material_02"}, {"push_material_18", "push_material_18"},
        {"push_info_17", "push_info_17"},         {"", ""},
    };
    for (const auto& [key, switched] : cases) EXPECT_EQ(push_pull_switched_symbol_key(key), switched) << key;
}

}  // namespace
}  // namespace zv
