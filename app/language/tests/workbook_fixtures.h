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

void write_file(const QString& path, const QByteArray& bytes);
QByteArray read_file(const QString& path);

}  // namespace zv::language::testing
