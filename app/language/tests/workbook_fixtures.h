#pragma once
// Workbooks and damaged archives made by the tests themselves.

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace zv::language::testing {

using TextRows = std::vector<std::vector<std::string>>;

// A workbook whose first sheet holds `rows` from sheet row 1 on; an empty
// string leaves its cell out.
void write_text_workbook(const QString& path, const TextRows& rows);

// The bytes of one part of an archive.
QByteArray read_part(const QString& archive, const QString& part);

// A copy of `source` at `target` in which `part` holds `content`.
void copy_with_part(const QString& source, const QString& target, const QString& part, const QByteArray& content);

// One part of an archive: `head`, then `filler` `repeats` times, then `tail`.
// The bytes are made while the archive is written, so a part far larger than
// memory can be stored.
struct RepeatedPart {
    QString name;
    QByteArray head;
    QByteArray filler;
    qint64 repeats = 0;
    QByteArray tail;
};

// An archive of `parts`, each compressed with DEFLATE.
void write_deflated_archive(const QString& path, const std::vector<RepeatedPart>& parts);

// The relationship and workbook parts of a workbook with one sheet at
// xl/worksheets/sheet1.xml and shared strings at xl/sharedStrings.xml, the
// parts a test adds itself.
std::vector<RepeatedPart> one_sheet_package();

void write_file(const QString& path, const QByteArray& bytes);
QByteArray read_file(const QString& path);

}  // namespace zv::language::testing
