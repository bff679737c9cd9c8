// Small workbooks built to exhaust memory: far columns, an entity expanded
// millions of times, a part that inflates to a gigabyte, one long text shown
// by every cell. Each is read within bounded memory and stops with an error;
// the rows before the stop stay, and the language table reports the broken
// table and keeps them.

#include "app/language/language_table.h"
#include "app/language/xlsx_reader.h"

#include "app/language/tests/workbook_fixtures.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <sstream>

namespace zv::language {
namespace {

using namespace testing;

const std::string FALLBACK_NOTE = " – Programm zeigt nur die intern hinterlegten (deutschen) Texte.\n";

const QByteArray MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The header row and one translated key, before whatever a case appends.
const QByteArray SHEET_HEAD = "<worksheet xmlns=\"" + MAIN_NS + "\"><sheetData>"
                              "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Key</t></is></c></row>"
                              "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>language_menu_save</t></is></c>"
                              "<c r=\"B2\" t=\"inlineStr\"><is><t>Speichern</t></is></c></row>";
const QByteArray SHEET_TAIL = "</sheetData></worksheet>";

RepeatedPart sheet(const QByteArray& filler, qint64 repeats, const QByteArray& tail = SHEET_TAIL) {
    return {"xl/worksheets/sheet1.xml", SHEET_HEAD, filler, repeats, tail};
}

RepeatedPart shared_strings(const QByteArray& head, const QByteArray& filler, qint64 repeats,
                            const QByteArray& tail) {
    return {"xl/sharedStrings.xml", head, filler, repeats, tail};
}

struct HostileCase {
    const char* name;
    std::vector<RepeatedPart> parts;  // beside the workbook part and its relationships
    const char* error_names;          // a word of the error
    bool keeps_first_rows;
    bool sheet_states_a_small_size = false;  // the archive's headers claim the sheet inflates to 100 bytes
};

void write_u32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

quint16 read_u16(const QByteArray& bytes, qsizetype at) {
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

// Makes the local and the central header of `part` state `size` as the part's inflated size.
void state_inflated_size(const QString& path, const QByteArray& part, quint32 size) {
    QByteArray bytes = read_file(path);
    int patched = 0;
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4)) {
        if (bytes.mid(at + 30, read_u16(bytes, at + 26)) != part) continue;
        write_u32(bytes, at + 22, size);
        ++patched;
    }
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        if (bytes.mid(at + 46, read_u16(bytes, at + 28)) != part) continue;
        write_u32(bytes, at + 24, size);
        ++patched;
    }
    ASSERT_EQ(patched, 2);
    write_file(path, bytes);
}

std::vector<HostileCase> hostile_cases() {
    const QByteArray kilobyte_of_zeros(1024, '0');
    return {
        // 100,000 rows with one cell each at the last column.
        {"far_columns", {sheet("<row><c r=\"XFD1\"><v>1</v></c></row>", 100'000)}, "Zelleinträge", true},
        // An entity of 1,000 characters used three million times: 3 G characters.
        {"entity_expansion",
         {shared_strings("<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY e \"" + QByteArray(1000, 'x') +
                             "\">]><sst xmlns=\"" + MAIN_NS + "\"><si><t>",
                         "&e;", 3'000'000, "</t></si></sst>"),
          sheet("<row><c t=\"s\"><v>0</v></c></row>", 1)},
         "DTD",
         false},
        // A cell value of one gigabyte of zeros, a megabyte or so compressed.
        {"part_inflating_to_a_gigabyte",
         {sheet(kilobyte_of_zeros, 1024 * 1024, "</v></c></row>" + SHEET_TAIL)},
         "zu groß",
         true},
        // The same, with headers that claim the part inflates to 100 bytes.
        {"part_inflating_to_a_gigabyte_stating_100_bytes",
         {sheet(kilobyte_of_zeros, 1024 * 1024, "</v></c></row>" + SHEET_TAIL)},
         "zu groß",
         true,
         true},
        // One megabyte of text shown by 200,000 cells (which the table trims one by one).
        {"long_shared_text_in_every_cell",
         {shared_strings("<sst xmlns=\"" + MAIN_NS + "\"><si><t xml:space=\"preserve\"> ", QByteArray(1024, 'x'),
                         1024, " </t></si></sst>"),
          sheet("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c>"
                "<c t=\"s\"><v>0</v></c></row>",
                50'000)},
         "Zeichen Text",
         true},
    };
}

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

constexpr long MEMORY_BOUND_KIB = 300L * 1024;

TEST(BoundedWorkbook, HostileWorkbooksStopWithinBoundedMemoryAndKeepTheRowsBefore) {
    for (HostileCase& hostile : hostile_cases()) {
        SCOPED_TRACE(hostile.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("QELT-Sprachen.xlsx");
        std::vector<RepeatedPart> parts = one_sheet_package();
        parts.insert(parts.end(), hostile.parts.begin(), hostile.parts.end());
        write_deflated_archive(path, parts);
        if (hostile.sheet_states_a_small_size) state_inflated_size(path, "xl/worksheets/sheet1.xml", 100);
        ASSERT_LT(QFileInfo(path).size(), 4 * 1024 * 1024);  // a small file

        const long before = peak_rss_kib();
        const XlsxSheet read = read_active_sheet(path);
        EXPECT_LT(peak_rss_kib() - before, MEMORY_BOUND_KIB);
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(hostile.error_names))) << read.error.toStdString();
        if (hostile.keeps_first_rows) {
            ASSERT_GE(read.rows.size(), 2);
            EXPECT_EQ(read.rows[1].cells, (QStringList{"language_menu_save", "Speichern"}));
        } else {
            EXPECT_TRUE(read.rows.isEmpty());
        }

        std::ostringstream console;
        Translator translator;
        EXPECT_FALSE(translator._load_language_table(path, console));
        EXPECT_LT(peak_rss_kib() - before, MEMORY_BOUND_KIB);
        const std::string line = console.str();
        EXPECT_EQ(line.rfind("⚠️ Sprachtabelle konnte nicht gelesen werden (", 0), 0u) << line;
        EXPECT_TRUE(line.ends_with(")" + FALLBACK_NOTE)) << line;
        EXPECT_EQ(translator._translate("language_menu_save"),
                  hostile.keeps_first_rows ? "Speichern" : "language_menu_save");
    }
}

}  // namespace
}  // namespace zv::language
