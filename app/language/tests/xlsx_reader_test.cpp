/*
 * Checks read_active_sheet against workbooks written by libxlsxwriter and against files damaged on
 * purpose. The tests pin down how cell kinds become text, how rows and columns are placed, which
 * sheet is chosen, and what is left when reading fails. One mixed workbook is written in two
 * storage forms and compared by the same function, so both forms must give the same rows. Failure
 * shows in the sheet's error text, while rows completed before the failure may still be present.
 */
#include "app/language/xlsx_reader.h"

#include "app/language/tests/workbook_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace zv::language {
namespace {

using namespace testing;

class XlsxReaderTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Every kind of cell value the reader must turn into text, on the first
    // sheet; a decoy second sheet that must not be read.
    QString write_mixed_workbook(bool constant_memory, bool activate_second = false) {
        const QString file = path(constant_memory ? "inline.xlsx" : "shared.xlsx");
        lxw_workbook_options options = {};
        // In constant-memory mode libxlsxwriter stores strings in the sheet itself instead of the
        // shared string table, so this flag selects which form the reader meets. That mode also
        // writes rows out as it goes, so cells must be added in row order.
        options.constant_memory = constant_memory ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(file).constData(), &options);
        lxw_worksheet* first = workbook_add_worksheet(workbook, "Erste");
        lxw_worksheet* second = workbook_add_worksheet(workbook, "Zweite");
        lxw_format* bold = workbook_add_format(workbook);
        format_set_bold(bold);

        worksheet_write_string(first, 0, 0, "Key", nullptr);
        // The outer spaces must come back unchanged; trimming is left to the translation table.
        worksheet_write_string(first, 1, 0, "  Grüße  ", nullptr);
        worksheet_write_number(first, 1, 1, 42, nullptr);
        worksheet_write_number(first, 1, 2, 2.5, nullptr);
        // The library does not calculate formulas, so the result is passed along with each one.
        // The reader must return that stored result, 42 or "ab", and not the formula.
        worksheet_write_formula_num(first, 1, 3, "=40+2", nullptr, 42);
        worksheet_write_formula_str(first, 1, 4, "=\"a\"&\"b\"", nullptr, "ab");
        worksheet_write_boolean(first, 1, 5, 1, nullptr);
        // Row 3 (index 2) stays empty; row 4 has a gap before column C and a cell beyond Z.
        worksheet_write_string(first, 3, 2, "C4", nullptr);
        worksheet_write_string(first, 3, 27, "AB4", nullptr);
        // An XML parser turns a raw carriage return and line feed into a line feed alone, so this
        // text shows whether the carriage return survives the way through the file.
        worksheet_write_string(first, 4, 0, "Zeile\r\neins", nullptr);
        // Sheet row 6 exists in the shared form alone, which is why the expected count is 5 rows
        // there and 4 in the inline form.
        if (!constant_memory) {
            lxw_rich_string_tuple plain = {nullptr, const_cast<char*>("fett ")};
            lxw_rich_string_tuple strong = {bold, const_cast<char*>("und normal")};
            // The library finds the end of the runs by the closing null pointer.
            lxw_rich_string_tuple* runs[] = {&plain, &strong, nullptr};
            worksheet_write_rich_string(first, 5, 0, runs, nullptr);
        }
        worksheet_write_string(second, 0, 0, "nicht lesen", nullptr);
        // Without this call the first sheet is the active one.
        if (activate_second) worksheet_activate(second);
        EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
        return file;
    }

    QTemporaryDir dir_;
};

void expect_mixed_rows(const XlsxSheet& sheet, bool with_rich_text) {
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    // A fatal check, because the indexes below would otherwise run past the end of a shorter list.
    ASSERT_EQ(sheet.rows.size(), with_rich_text ? 5 : 4);
    EXPECT_EQ(sheet.rows[0].number, 1);
    EXPECT_EQ(sheet.rows[0].cells, QStringList{"Key"});

    EXPECT_EQ(sheet.rows[1].number, 2);
    // Numbers arrive as plain text, without a decimal part for whole ones, and a true value as
    // "TRUE".
    EXPECT_EQ(sheet.rows[1].cells, (QStringList{"  Grüße  ", "42", "2.5", "42", "ab", "TRUE"}));

    // Empty row 3 has no entry, so the third entry carries number 4: a row's place in the list
    // does not tell its number in the sheet.
    EXPECT_EQ(sheet.rows[2].number, 4);
    // Column AB is 26 + 2 = 28, so the row has 28 cells and "AB4" sits at index 27. Columns
    // without a cell are filled with empty texts.
    ASSERT_EQ(sheet.rows[2].cells.size(), 28);
    EXPECT_EQ(sheet.rows[2].cells[0], "");
    EXPECT_EQ(sheet.rows[2].cells[1], "");
    EXPECT_EQ(sheet.rows[2].cells[2], "C4");
    EXPECT_EQ(sheet.rows[2].cells[27], "AB4");

    EXPECT_EQ(sheet.rows[3].cells, QStringList{"Zeile\r\neins"});
    if (with_rich_text) {
        EXPECT_EQ(sheet.rows[4].cells, QStringList{"fett und normal"});
    }
}

TEST_F(XlsxReaderTest, ReadsSharedStringsNumbersFormulaResultsAndPlacesCellsByReference) {
    expect_mixed_rows(read_active_sheet(write_mixed_workbook(false)), true);
}

TEST_F(XlsxReaderTest, ReadsInlineStrings) {
    expect_mixed_rows(read_active_sheet(write_mixed_workbook(true)), false);
}

// The same workbook as before, with the second sheet active: its single row is returned and
// nothing from the first.
TEST_F(XlsxReaderTest, ReadsTheSheetTheWorkbookMarksActive) {
    const XlsxSheet sheet = read_active_sheet(write_mixed_workbook(false, true));
    ASSERT_TRUE(sheet.error.isEmpty());
    ASSERT_EQ(sheet.rows.size(), 1);
    EXPECT_EQ(sheet.rows[0].cells, QStringList{"nicht lesen"});
}

// A sheet without cells is a valid result and must be told apart from a failure by the empty error
// text.
TEST_F(XlsxReaderTest, EmptyFirstSheetGivesNoRowsAndNoError) {
    const QString file = path("empty.xlsx");
    write_text_workbook(file, {});
    const XlsxSheet sheet = read_active_sheet(file);
    EXPECT_TRUE(sheet.error.isEmpty());
    EXPECT_TRUE(sheet.rows.isEmpty());
}

TEST_F(XlsxReaderTest, MissingFileAndNonZipFileReportAnError) {
    EXPECT_FALSE(read_active_sheet(path("absent.xlsx")).error.isEmpty());

    const QString text_file = path("text.xlsx");
    write_file(text_file, "key\tde\ten\tes\nlanguage_menu_save\tSpeichern\tSave\tGuardar\n");
    const XlsxSheet sheet = read_active_sheet(text_file);
    EXPECT_FALSE(sheet.error.isEmpty());
    EXPECT_TRUE(sheet.rows.isEmpty());
}

TEST_F(XlsxReaderTest, TruncatedArchiveReportsAnError) {
    const QString whole = path("whole.xlsx");
    write_text_workbook(whole, {{"Key", "de"}, {"language_a", "A"}});
    const QByteArray bytes = read_file(whole);
    // A ZIP archive ends with a record of at least 22 bytes that leads to its directory. Each of
    // these lengths cuts into that record or removes it, even the one that drops just the last 10
    // bytes.
    for (const qsizetype length : {qsizetype(0), qsizetype(30), bytes.size() / 2, bytes.size() - 10}) {
        const QString cut = path("cut.xlsx");
        write_file(cut, bytes.left(length));
        EXPECT_FALSE(read_active_sheet(cut).error.isEmpty()) << "length " << length;
    }
}

TEST_F(XlsxReaderTest, BrokenSheetXmlKeepsTheCompleteRowsBeforeTheBreak) {
    const QString whole = path("whole.xlsx");
    write_text_workbook(whole, {{"Key"}, {"first", "1"}, {"second", "2"}, {"third", "3"}});
    const QByteArray sheet_xml = read_part(whole, "xl/worksheets/sheet1.xml");
    // Cut inside the third row's cells.
    const qsizetype third_row = sheet_xml.indexOf("<row r=\"3\"");
    ASSERT_GT(third_row, 0);
    const QString broken = path("broken.xlsx");
    // Sheet row 3 holds "second". The cut leaves it unfinished, so it is dropped whole and the
    // header and "first" remain.
    copy_with_part(whole, broken, "xl/worksheets/sheet1.xml", sheet_xml.left(third_row + 30));

    const XlsxSheet sheet = read_active_sheet(broken);
    EXPECT_FALSE(sheet.error.isEmpty());
    ASSERT_EQ(sheet.rows.size(), 2);
    EXPECT_EQ(sheet.rows[1].cells, (QStringList{"first", "1"}));
}

TEST_F(XlsxReaderTest, BrokenSharedStringsReportAnError) {
    const QString whole = path("whole.xlsx");
    write_text_workbook(whole, {{"Key"}, {"first", "1"}});
    const QString broken = path("broken.xlsx");
    // The sheet is intact, but the string table breaks off inside its second entry. The reader
    // must report this instead of passing on "fir" as a text.
    copy_with_part(whole, broken, "xl/sharedStrings.xml", "<sst><si><t>Key</t></si><si><t>fir");
    EXPECT_FALSE(read_active_sheet(broken).error.isEmpty());
}

TEST_F(XlsxReaderTest, SharedStringsJoinRichTextRunsWithoutPhoneticHints) {
    const QString whole = path("whole.xlsx");
    write_text_workbook(whole, {{"Key"}});
    const QString edited = path("edited.xlsx");
    // Cell A1 still points to the first shared string, so replacing the table changes what the
    // cell shows. Its two runs join to one text, the reading inside rPh is left out, and _x000D_
    // stands for a carriage return, which gives "東京 a\rb".
    copy_with_part(whole, edited, "xl/sharedStrings.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                   "<si><r><t>東</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">京 a_x000D_b</t></r>"
                   "<rPh sb=\"0\" eb=\"1\"><t>とう</t></rPh><phoneticPr fontId=\"1\"/></si></sst>");
    const XlsxSheet sheet = read_active_sheet(edited);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    ASSERT_EQ(sheet.rows.size(), 1);
    EXPECT_EQ(sheet.rows[0].cells, QStringList{"東京 a\rb"});
}

}  // namespace
}  // namespace zv::language
