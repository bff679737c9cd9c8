// The language workbook the build generates, read back the way the program
// reads it.

#include "app/language/language_table.h"
#include "app/language/translation_keys.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <sstream>

namespace zv::language {
namespace {

// CTest names the resource folder; run by hand, the program falls back to the
// folder of the build it belongs to.
QString resource_folder() {
    // An unset variable and an empty one both read as an empty string here, so either case leads
    // to the folder compiled in through ZV_BUILD_RESOURCE_DIR.
    const QString folder = qEnvironmentVariable("ZV_RESOURCE_DIR");
    return folder.isEmpty() ? QStringLiteral(ZV_BUILD_RESOURCE_DIR) : folder;
}

class GeneratedWorkbookTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so the workbook is read again each time. A fatal
    // assertion in SetUp keeps the test body from running, so no test judges a table that was read
    // incompletely. The console text becomes the failure message.
    void SetUp() override {
        std::ostringstream console;
        const QString path = QDir(resource_folder()).filePath("QELT-Sprachen.xlsx");
        ASSERT_TRUE(translator_._load_language_table(path, console)) << console.str();
    }

    // Reads the stored table directly, because _translate would hide a gap by falling back to
    // English, German or the key. A missing key and an empty cell both come back as an empty text.
    QString text(const char* language, const QString& key) const {
        return translator_.translations().value(QString::fromLatin1(language)).value(key);
    }

    Translator translator_;
};

TEST_F(GeneratedWorkbookTest, EveryKeyTheProgramUsesHasATextInEveryLanguage) {
    for (const QString& key : all_translation_keys()) {
        for (const char* language : LANGUAGE_CODES)
            EXPECT_FALSE(text(language, key).isEmpty()) << key.toStdString() << " has no text in " << language;
    }
}

// The reverse of the test above: a row left in the workbook after its key was dropped from
// all_translation_keys fails here. Together the two tests keep the list and the workbook in step.
TEST_F(GeneratedWorkbookTest, HoldsNoKeyThatTheProgramNeverUses) {
    const QStringList used = all_translation_keys();
    const QSet<QString> known(used.begin(), used.end());
    for (const QString& key : translator_.translations().value("de").keys())
        EXPECT_TRUE(known.contains(key)) << key.toStdString() << " is not a key of the program";
}

TEST_F(GeneratedWorkbookTest, EveryLanguageKeepsThePlaceholdersOfTheGermanText) {
    // Matches lower-case ASCII letters and underscores in braces, so {file_name} counts as a
    // placeholder while {0} or {Name} does not.
    static const QRegularExpression placeholder(QStringLiteral("\\{[a-z_]+\\}"));
    auto placeholders = [](const QString& text) {
        QStringList found;
        for (const auto& match : placeholder.globalMatch(text)) found << match.captured();
        // Sorting lets a translation put its placeholders in another order: "{a} {b}" and "{b}
        // {a}" both give {a}, {b}. Repeats stay in the list, so a placeholder used twice in German
        // must appear twice in the other languages.
        found.sort();
        return found;
    };
    for (const QString& key : all_translation_keys()) {
        const QStringList german = placeholders(text("de", key));
        EXPECT_EQ(placeholders(text("en", key)), german) << key.toStdString();
        EXPECT_EQ(placeholders(text("es", key)), german) << key.toStdString();
    }
}

// These German texts stand in for missing values when documents are loaded or
// elements copied, so the table must agree with them.
TEST_F(GeneratedWorkbookTest, GermanDefaultTextsMatchTheBuiltInFallbacks) {
    const std::pair<const char*, const char*> defaults[] = {
        {"language_connector_field_bedingung_material", "Bedingung"},
        {"language_connector_field_bedingung_info", "Bedingung"},
        {"language_connector_field_fifo_material", "mit/ohne FIFO"},
        {"language_connector_field_menge_material", "T&B-Mengen"},
        {"language_connector_field_haeufigkeit_material", "Häufigkeit"},
        {"language_connector_field_haeufigkeit_info", "Häufigkeit"},
        {"language_rhomb_default_label", "Name/Menge"},
        {"language_meander_default_text", "Durchlaufzeit"},
        {"language_meandersum_default_title", "DLZ-Mäander Summen"},
        {"language_swimlane_default_text", "Swimlane Fachbereich ABC"},
        {"language_frame_default_text", "Rahmen-Beschriftung"},
        {"language_button_node", "Knotenpunkt"},
    };
    // The keys are plain ASCII, but the texts hold umlauts and must be decoded as UTF-8 to compare
    // equal.
    for (const auto& [key, german] : defaults)
        EXPECT_EQ(text("de", QString::fromLatin1(key)), QString::fromUtf8(german)) << key;
}

// Table titles become worksheet names in the Excel export, which allows at
// most 31 characters and none of : \ ? * [ ] (a "/" is replaced there).
TEST_F(GeneratedWorkbookTest, TableTitlesAreValidWorksheetNames) {
    QStringList title_keys = {"language_sheetname_rhomb_material", "language_sheetname_rhomb_information",
                              "language_sheetname_material_connector", "language_sheetname_info_connector",
                              "language_sheetname_marker"};
    // For these box types the palette button text also serves as the table title, so the limits
    // for worksheet names apply to the button texts as well.
    for (const char* box_type : {"heading", "customer_supplier", "production", "logistics", "control",
                                 "administration", "problem", "note", "info"})
        title_keys << palette_button_key(QString::fromLatin1(box_type));
    static const QRegularExpression forbidden(QStringLiteral("[:\\\\?*\\[\\]]"));
    for (const QString& key : title_keys) {
        for (const char* language : LANGUAGE_CODES) {
            const QString title = text(language, key);
            // A title of 31 characters passes and one of 32 fails; each language is checked
            // because a translation can be longer than the German text.
            EXPECT_LE(title.size(), 31) << key.toStdString() << " " << language;
            EXPECT_FALSE(title.contains(forbidden)) << key.toStdString() << " " << language;
        }
    }
}

}  // namespace
}  // namespace zv::language
