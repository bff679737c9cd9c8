/*
 * Makes, reads and alters workbook archives for the tests, with libxlsxwriter for ordinary
 * workbooks and libzip for single parts. Problems are recorded as test failures, not returned. The
 * void helpers use ASSERT, which leaves only the helper itself, so the calling test runs on; the
 * helpers that return bytes use EXPECT, since ASSERT needs a void function.
 */
#include "app/language/tests/workbook_fixtures.h"

#include "testing/repeated_zip_source.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace zv::language::testing {

void write_text_workbook(const QString& path, const TextRows& rows) {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(workbook, nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    for (lxw_row_t row = 0; row < rows.size(); ++row) {
        for (lxw_col_t column = 0; column < rows[row].size(); ++column) {
            if (!rows[row][column].empty())
                worksheet_write_string(sheet, row, column, rows[row][column].c_str(), nullptr);
        }
    }
    // The file is written only here, and the workbook is freed with it.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

// A part that isn't in the archive gives an empty array without failing the test.
QByteArray read_part(const QString& archive, const QString& part) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr);
    if (zip == nullptr) return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(zip, part.toUtf8().constData(), 0, &stat) == 0) {
        bytes.resize(static_cast<qsizetype>(stat.size));
        zip_file_t* file = zip_fopen(zip, part.toUtf8().constData(), 0);
        EXPECT_NE(file, nullptr);
        if (file != nullptr) {
            // stat.size is the inflated size, so one read is expected to deliver the whole part.
            EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
            zip_fclose(file);
        }
    }
    // Closes the archive without writing anything back.
    zip_discard(zip);
    return bytes;
}

void copy_with_part(const QString& source, const QString& target, const QString& part, const QByteArray& content) {
    // The change is made on a full copy, so the source stays untouched and the other parts carry
    // over.
    write_file(target, read_file(source));
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(target).constData(), 0, &error);
    ASSERT_NE(zip, nullptr);
    // libzip reads the buffer when the archive is closed, so it must live until then.
    zip_source_t* replacement = zip_source_buffer(zip, content.constData(), static_cast<zip_uint64_t>(content.size()), 0);
    ASSERT_NE(replacement, nullptr);
    // With the overwrite flag an entry of the same name is replaced; otherwise the part is added
    // as a new one.
    ASSERT_GE(zip_file_add(zip, part.toUtf8().constData(), replacement, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);
}

void write_deflated_archive(const QString& path, const std::vector<RepeatedPart>& parts) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const RepeatedPart& part : parts) {
        // Head and tail go in once, the filler as often as asked. Parts that set only a name and a
        // head, as in one_sheet_package, keep 0 repeats and an empty tail, so the head is their
        // whole content.
        zip_source_t* source = zv::test_support::RepeatedZipSource::create(
            zip, {{part.head, 1}, {part.filler, part.repeats}, {part.tail, 1}});
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(zip, part.name.toUtf8().constData(), source, 0);
        ASSERT_GE(index, 0);
        // The tightest level: the tests make long runs of one pattern from a few bytes.
        ASSERT_EQ(zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

// The sheet's r:id must match the Id of its relationship, here rId1. The targets are relative to
// the folder xl/, so "worksheets/sheet1.xml" means xl/worksheets/sheet1.xml.
std::vector<RepeatedPart> one_sheet_package() {
    return {
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Texte\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
    };
}

// Replaces whatever the file held before; the file is closed when the QFile goes out of scope.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// If the file can't be opened, the test fails and the result is empty.
QByteArray read_file(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

}  // namespace zv::language::testing
