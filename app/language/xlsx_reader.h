#pragma once
// A small read-only XLSX reader: the cell values of one worksheet as text.
// Formula cells give their stored result, never the formula.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zv::language {

struct XlsxRow {
    int number = 0;     // the sheet's row number, counted from 1
    QStringList cells;  // column A first; a missing cell is the empty text
};

struct XlsxSheet {
    QList<XlsxRow> rows;  // in sheet order
    QString error;        // empty when the whole sheet was read
};

// Reads the workbook's active sheet, which is the first sheet unless the
// workbook names another. On a damaged file the rows read before the damage
// are returned together with the error. The work is bounded whatever the file
// holds: a part that inflates too far, more rows, cells, column entries or
// text than a language table could need, or a document type declaration (the
// door to entity expansion) stops reading the same way, with the rows read
// before it.
XlsxSheet read_active_sheet(const QString& path);

// The same for a workbook held in memory, for example the bytes of a file
// read elsewhere.
XlsxSheet read_active_sheet_from_bytes(const QByteArray& bytes);

}  // namespace zv::language
