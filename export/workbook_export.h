#pragma once
// The text-field tables written into an Excel workbook, one worksheet per
// table: coloured headings, frozen panes, formulas with their cached results,
// numbers, data bars over the text-field columns, column widths and an
// autofilter. Also the proposed file and the texts of the export's messages.

#include "export/textfield_tables.h"
#include "textfields/formulas.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Puts `bytes` in place as the whole new content of `target`, or leaves the
// target as it was and says why. The window passes the documents' safe file
// replace, so an export writes the way a save does.
using ReplaceFileContents =
    std::function<bool(const QString& target, std::string_view bytes, std::string& error)>;

// The most a workbook cell holds, counted in UTF-16 code units as Excel does.
inline constexpr int WORKBOOK_CELL_MAX_LENGTH = 32767;

// A text that was cut to fit its cell: the worksheet's name and the cell's
// A1-style reference ("C7").
struct CutCell {
    QString sheet;
    QString cell;
};

// The outcome of writing a workbook. Never the success message when the file
// was not written completely: `error` then names the reason.
struct WorkbookResult {
    bool ok = false;
    QString error;
    std::vector<CutCell> cut_cells;  // in the order they were written
};

// The whole workbook file, built in a private temporary folder and read back.
struct WorkbookBytes {
    bool ok = false;
    QString error;
    QByteArray bytes;
    std::vector<CutCell> cut_cells;
};

// Builds the workbook of `tables` without touching any file of the user.
// Sheet names are checked first; a text longer than a cell holds is cut
// (see _fit_text_to_cell) and listed. Never throws.
WorkbookBytes _build_workbook(const TableSet& tables, const TableContext& ctx);

// Builds the workbook, then puts it at `path` with `replace`. A failure at
// any step leaves an existing file there untouched. Never throws.
WorkbookResult _write_tables_to_workbook(const QString& path, const TableSet& tables, const TableContext& ctx,
                                         const ReplaceFileContents& replace);

// `text` as a cell can hold it: unchanged when it fits, otherwise its first
// 32,766 code units and "…", one less where the cut would split a surrogate
// pair.
QString _fit_text_to_cell(const QString& text);

// The A1-style reference of a cell counted from 0 (row 6, column 2 is "C7").
QString _get_cell_reference(int row, int column);

// The worksheet name of a table title: [ ] : * ? / \ become "-", cut to 31
// characters; an empty title gives "Tabelle".
QString _get_sheet_name(const QString& table_title);

// A formula value as the workbook stores it: "=" and the expression with
// decimal commas as points and without blanks ("= 2 * 3,5" gives "=2*3.5").
QString _get_workbook_formula(const QString& value);

// The file the save dialog proposes. `folder` is empty when the dialog should
// open in its own default folder (the placeholder name of an unsaved diagram
// has no folder).
struct ProposedWorkbookFile {
    QString folder;
    QString file_name;
    // The folder joined with the file name, or the bare file name.
    QString path() const;
};

// With a current file name: its base name without extension, a blank and
// `suffix_text` (the translated suffix), in the file's folder; without one:
// `export_text` (the translated default name) in `working_folder`.
ProposedWorkbookFile _get_proposed_workbook_file(const QString& current_filename, const QString& suffix_text,
                                                 const QString& export_text, const QString& working_folder);

// "Excel-Arbeitsmappe (*.xlsx);;Alle Dateien (*.*)" in the language in force.
QString _get_workbook_file_filter(const TranslateFunction& translate);
// A chosen path without an extension gets ".xlsx".
QString _with_workbook_extension(const QString& path);

// The information box texts after an export, in the language in force. Cut
// texts add a line saying so and one line per cut cell, at most ten.
QString _get_excel_export_success_text(const TranslateFunction& translate, const QString& path,
                                       const std::vector<CutCell>& cut_cells = {});
inline constexpr std::size_t EXCEL_CUT_CELLS_SHOWN = 10;
QString _get_excel_export_no_data_text(const TranslateFunction& translate);
// The error box text for a failed export, with the reason.
QString _get_excel_export_error_text(const TranslateFunction& translate, const QString& reason);

}  // namespace zv
