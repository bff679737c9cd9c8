#pragma once
// The text-field tables written into an Excel workbook, one worksheet per
// table: coloured headings, frozen panes, formulas with their cached results,
// numbers, data bars over the text-field columns, column widths and an
// autofilter. Also the proposed file and the texts of the export's messages.

#include "export/textfield_tables.h"
#include "textfields/formulas.h"

#include <QString>

namespace zv {

// The outcome of writing a workbook. Never the success message when the file
// was not written completely: `error` then names the reason.
struct WorkbookResult {
    bool ok = false;
    QString error;
};

// Writes `tables` to a new workbook at `path`, replacing an existing file.
// Sheet names are checked before anything is written (a clash leaves the
// file untouched); once the workbook is open it is always closed, also after
// a failed sheet. Never throws.
WorkbookResult _write_tables_to_workbook(const QString& path, const TableSet& tables, const TableContext& ctx);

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

// The information box texts after an export, in the language in force.
QString _get_excel_export_success_text(const TranslateFunction& translate, const QString& path);
QString _get_excel_export_no_data_text(const TranslateFunction& translate);
// The error box text for a failed export, with the reason.
QString _get_excel_export_error_text(const TranslateFunction& translate, const QString& reason);

}  // namespace zv
