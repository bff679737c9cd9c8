/*
 * Checks how Translator fills its table from a workbook, what it reports, and how lookups fall
 * back when a text is missing. Many tests go through the fixture's load, which writes rows into a
 * workbook in a temporary folder, reads it into translator_ and hands back the console text; the
 * test then looks up keys. Tests of missing or damaged files prepare their own file and call the
 * loader directly. Lookups depend on the language in force, which starts as German, so a test for
 * another language switches before it looks anything up.
 */
#include "app/language/language_table.h"

#include "app/language/tests/workbook_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace zv::language {
namespace {

using namespace testing;

// The common end of both failure messages. It includes the line break, so comparing against it
// also checks that the message ends its line.
const std::string FALLBACK_NOTE = " – Programm zeigt nur die intern hinterlegten (deutschen) Texte.\n";

class LanguageTableTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Loads `rows` (sheet row 1 is the header) and returns the console output.
    std::string load(const TextRows& rows) {
        // The file name is the same on each call, so a second load in one test overwrites the
        // first workbook and reads into the same translator_.
        const QString file = path("QELT-Sprachen.xlsx");
        write_text_workbook(file, rows);
        std::ostringstream console;
        // The result goes into loaded_ because the return value is already taken by the console
        // text.
        loaded_ = translator_._load_language_table(file, console);
        return console.str();
    }

    QTemporaryDir dir_;
    Translator translator_;
    bool loaded_ = false;
};

// With no table at all, a lookup answers with the key itself and a field label with the field's
// own name, so the interface still has something to show.
TEST_F(LanguageTableTest, WithoutWorkbookKeysAndFieldNamesShow) {
    const QString missing = path("QELT-Sprachen.xlsx");
    std::ostringstream console;
    EXPECT_FALSE(translator_._load_language_table(missing, console));
    EXPECT_EQ(console.str(), "⚠️ Sprachtabelle nicht gefunden: " + missing.toStdString() + FALLBACK_NOTE);

    EXPECT_EQ(translator_._translate("language_menu_save"), "language_menu_save");
    EXPECT_EQ(translator_._translate_field_label("production", "mitarbeiteranzahl", "Mitarbeiteranzahl"),
              "Mitarbeiteranzahl");
    // The three language maps exist even after a failed load, so callers can index them without
    // checking.
    EXPECT_EQ(translator_.translations().size(), 3);
}

// Four rows give a count of 2: the header row is skipped whatever it holds, the row without a key
// is dropped, and the row with a German text alone still counts. Keys and texts lose their outer
// spaces.
TEST_F(LanguageTableTest, LoadsRowsBelowTheHeaderTrimmedAndReportsTheGermanKeyCount) {
    const std::string console = load({
        {"language_header_row", "Deutsch", "English", "Español"},
        {" language_menu_save ", " Speichern ", "Save", "Guardar"},
        {"", "ohne Schlüssel", "no key", "sin clave"},
        {"language_menu_open_file", "Datei öffnen"},
    });
    EXPECT_TRUE(loaded_);
    EXPECT_EQ(console, "✅ Sprachtabelle geladen: 2 Keys aus " + path("QELT-Sprachen.xlsx").toStdString() + "\n");

    EXPECT_EQ(translator_._translate("language_menu_save"), "Speichern");
    EXPECT_EQ(translator_._translate("language_header_row"), "language_header_row");
    // The row ends after its German cell; the absent English cell reads as an empty text.
    EXPECT_EQ(translator_.translations()["en"].value("language_menu_open_file"), "");
}

// With Spanish in force, the first key has no Spanish text and gives "Save", the second has
// neither Spanish nor English and gives "Nur Deutsch", and the third is empty in each column and
// gives its key, just like a key that has no row.
TEST_F(LanguageTableTest, LookupFallsBackFromTheLanguageInForceToEnglishToGermanToTheKey) {
    load({
        {"Key", "de", "en", "es"},
        {"language_menu_save", "Speichern", "Save", ""},
        {"language_only_german", "Nur Deutsch", "", ""},
        {"language_empty", "", "", ""},
    });
    ASSERT_TRUE(translator_._set_current_language("es"));
    EXPECT_EQ(translator_._translate("language_menu_save"), "Save");
    EXPECT_EQ(translator_._translate("language_only_german"), "Nur Deutsch");
    EXPECT_EQ(translator_._translate("language_empty"), "language_empty");
    EXPECT_EQ(translator_._translate("language_unknown"), "language_unknown");
    // Starting from German finds "Speichern" at once, although the language in force is still
    // Spanish and would give "Save".
    EXPECT_EQ(translator_._translate_in("de", "language_menu_save"), "Speichern");
}

// A later row replaces the earlier one completely, empty cells included. "Guardar" and "Save" are
// therefore gone, and the Spanish lookup runs through two empty texts down to the German
// "Sichern".
TEST_F(LanguageTableTest, TheLowerOfTwoRowsWithTheSameKeyWinsInAllThreeColumns) {
    load({
        {"Key", "de", "en", "es"},
        {"language_menu_save", "Speichern", "Save", "Guardar"},
        {"language_menu_save", "Sichern", "", ""},
    });
    EXPECT_EQ(translator_.translations()["de"].size(), 1);
    EXPECT_EQ(translator_.translations()["es"].value("language_menu_save"), "");
    ASSERT_TRUE(translator_._set_current_language("es"));
    EXPECT_EQ(translator_._translate("language_menu_save"), "Sichern");
}

// The key is composed of box type and field id as they stand, so the space in "Summe
// durchlaufzeit" is part of the key. The first label has no Spanish text and falls back to
// English; the field without a row shows its own name.
TEST_F(LanguageTableTest, FieldLabelUsesTheComposedKeyThenTheFieldName) {
    load({
        {"Key", "de", "en", "es"},
        {"language_field_production_mitarbeiteranzahl", "Mitarbeiteranzahl", "Number of employees", ""},
        {"language_field_info_Summe durchlaufzeit", "Durchlaufzeit (DLZ)", "Lead time", "Tiempo de entrega"},
    });
    ASSERT_TRUE(translator_._set_current_language("es"));
    EXPECT_EQ(translator_._translate_field_label("production", "mitarbeiteranzahl", "Mitarbeiteranzahl"),
              "Number of employees");
    EXPECT_EQ(translator_._translate_field_label("info", "Summe durchlaufzeit", "Durchlaufzeit (DLZ)"),
              "Tiempo de entrega");
    EXPECT_EQ(translator_._translate_field_label("production", "neues_textfeld_2", "Rüstzeit"), "Rüstzeit");
}

TEST_F(LanguageTableTest, DamagedWorkbookKeepsTheRowsReadBeforeTheDamage) {
    const QString whole = path("whole.xlsx");
    write_text_workbook(whole, {{"Key", "de", "en", "es"},
                                {"language_menu_save", "Speichern", "Save", "Guardar"},
                                {"language_menu_open_file", "Datei öffnen", "Open file", "Abrir archivo"}});
    const QByteArray sheet_xml = read_part(whole, "xl/worksheets/sheet1.xml");
    const qsizetype third_row = sheet_xml.indexOf("<row r=\"3\"");
    // indexOf gives -1 when the row is not found; the test must stop then, or the cut below would
    // fall near the start of the file instead of inside row 3.
    ASSERT_GT(third_row, 0);
    const QString broken = path("broken.xlsx");
    // The cut comes 20 bytes after the start of row 3, so that row is begun but never finished.
    // Row 2 is complete and must survive; the key of row 3 must not appear.
    copy_with_part(whole, broken, "xl/worksheets/sheet1.xml", sheet_xml.left(third_row + 20));

    std::ostringstream console;
    EXPECT_FALSE(translator_._load_language_table(broken, console));
    const std::string line = console.str();
    // rfind with position 0 tests for a prefix. The reason in the brackets is left open, and just
    // the fixed text on both sides of it is compared.
    EXPECT_EQ(line.rfind("⚠️ Sprachtabelle konnte nicht gelesen werden (", 0), 0u) << line;
    EXPECT_TRUE(line.ends_with(")" + FALLBACK_NOTE)) << line;

    EXPECT_EQ(translator_._translate("language_menu_save"), "Speichern");
    EXPECT_EQ(translator_._translate("language_menu_open_file"), "language_menu_open_file");
}

TEST_F(LanguageTableTest, NotAWorkbookReportsTheFailureAndShowsKeys) {
    const QString text_file = path("QELT-Sprachen.xlsx");
    write_file(text_file, "language_menu_save\tSpeichern\n");
    std::ostringstream console;
    EXPECT_FALSE(translator_._load_language_table(text_file, console));
    EXPECT_EQ(console.str().rfind("⚠️ Sprachtabelle konnte nicht gelesen werden (", 0), 0u);
    EXPECT_EQ(translator_._translate("language_menu_save"), "language_menu_save");
}

// Had the second load merged into the first, "language_old" would still give "Alt"; it gives its
// key instead. A header row with a single cell is skipped like any other.
TEST_F(LanguageTableTest, ReloadingReplacesTheWholeTable) {
    load({{"Key"}, {"language_old", "Alt", "Old", "Viejo"}});
    load({{"Key"}, {"language_new", "Neu", "New", "Nuevo"}});
    EXPECT_EQ(translator_._translate("language_old"), "language_old");
    EXPECT_EQ(translator_._translate("language_new"), "Neu");
}

// Codes are compared exactly, so "EN" is refused although "en" is supported. A refused code leaves
// the language in force untouched, and choosing the current language again also answers false.
TEST(TranslatorLanguageTest, AcceptsOnlyASupportedLanguageOtherThanTheOneInForce) {
    Translator translator;
    EXPECT_EQ(translator.current_language(), "de");
    EXPECT_FALSE(translator._set_current_language("de"));
    EXPECT_FALSE(translator._set_current_language("fr"));
    EXPECT_FALSE(translator._set_current_language("EN"));
    EXPECT_FALSE(translator._set_current_language(""));
    EXPECT_EQ(translator.current_language(), "de");
    EXPECT_TRUE(translator._set_current_language("en"));
    EXPECT_EQ(translator.current_language(), "en");
}

TEST_F(LanguageTableTest, PlaceholderFileNameFollowsTheLanguage) {
    load({{"Key"},
          {"language_default_filename_qelt", "Neuer Wertstrom.qelt", "New value stream.qelt", ""}});
    ASSERT_TRUE(translator_._set_current_language("en"));
    // The whole string is compared with the placeholders, so a path that merely ends in the
    // placeholder name is a real file and stays as it is.
    EXPECT_EQ(translator_._placeholder_filename_after_switch("Neuer Wertstrom.qelt"), "New value stream.qelt");
    EXPECT_EQ(translator_._placeholder_filename_after_switch("/home/a/Neuer Wertstrom.qelt"),
              "/home/a/Neuer Wertstrom.qelt");
    ASSERT_TRUE(translator_._set_current_language("de"));
    // The Spanish placeholder is the English text, through the fallback.
    EXPECT_EQ(translator_._placeholder_filename_after_switch("New value stream.qelt"), "Neuer Wertstrom.qelt");
}

}  // namespace
}  // namespace zv::language
