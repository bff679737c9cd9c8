/*
 * Turns text tables into an xlsx workbook with one sheet per table, and returns it as bytes or
 * hands it to a caller's replace function. The library writes into a private temporary folder, and
 * the file is read back in full before the target is touched. SheetWriter fills one sheet, keeps
 * its first library error and records shortened cells, which travel up with the result into the
 * success message. The entry functions for building and writing turn exceptions into a failed
 * result, so callers must check `ok`. The remaining functions derive sheet names, cell references,
 * formulas, file names and message texts without needing a workbook.
 */
#include "export/workbook_export.h"

#include "elements/box_types.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>
#include <exception>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zv {

namespace {

constexpr std::string_view MARKER_TABLE_KEY = "marker_uebersicht";
// Excel's own limit for the name of a sheet.
constexpr int MAX_SHEET_NAME_LENGTH = 31;
// Library colours are numbers of the form 0xRRGGBB. The fallbacks further down are texts because
// they pass through QColor like the colours from the tables.
constexpr lxw_color_t DATA_BAR_COLOR = 0xD9C3A5;
constexpr lxw_color_t MARKER_HEADING_COLOR = 0x808080;
constexpr lxw_color_t MARKER_HEADING_TEXT = 0xFFFFFF;
constexpr const char* PROBLEM_HEADING_FALLBACK = "#FFD6E8";
constexpr const char* NOTE_HEADING_FALLBACK = "#FFFFFF";
constexpr const char* TABLE_COLOR_FALLBACK = "#D3D3D3";

// The mask drops the alpha byte that rgb() puts in front: "#FFD6E8" is read as 0xFFFFD6E8 and
// leaves as 0xFFD6E8. The fallback must itself be a valid colour, as it is not checked again.
lxw_color_t to_lxw_color(const QString& color, const char* fallback) {
    QColor parsed(color.trimmed());
    if (!parsed.isValid()) parsed = QColor(fallback);
    return static_cast<lxw_color_t>(parsed.rgb() & 0xFFFFFF);
}

// An entry with an empty text counts as missing. An unreadable colour text is passed on as it is,
// and to_lxw_color then takes the fallback.
QString fill_of_box_type(const TableContext& ctx, std::string_view type, const char* fallback) {
    const auto it = ctx.box_type_colors.find(type);
    return it != ctx.box_type_colors.end() && !it->second.isEmpty() ? it->second : QString::fromLatin1(fallback);
}

// The first field column of a box table: after the swimlane column for
// administration boxes.
int first_field_column(std::string_view table_key) { return table_key == "administration" ? 3 : 2; }

// Text of a cell by its position counted from 0 (column 0 is the number).
const QString& cell_text(const TableRow& row, int column) {
    // The function returns a reference, so the text for a missing cell has to outlive the call.
    static const QString empty;
    // Column 1 is cells[0]. For column 0 this index wraps to a huge number, which is why the
    // column is tested first below. A row shorter than the headings yields empty texts.
    const auto index = static_cast<std::size_t>(column - 1);
    return column >= 1 && index < row.cells.size() ? row.cells[index] : empty;
}

// The library opens files through UTF-8 names on Windows and through the
// file system encoding elsewhere.
QByteArray native_path(const QString& path) {
#ifdef _WIN32
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

QString library_reason(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

// Why the file cannot be put in place, in words the user can act on; empty
// when nothing about the target explains it (then the writer's own reason
// stands, a full disk for instance).
QString target_problem(const QString& path) {
    // Asked only after a write has failed. The tests run from the folder to the file, so the first
    // answer names the most basic obstacle; absolutePath also resolves a bare file name against
    // the working folder.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QStringLiteral("Der Ordner existiert nicht: %1").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("Der Ordner ist eine Datei: %1").arg(QDir::toNativeSeparators(folder.filePath()));
    if (file.isDir())
        return QStringLiteral("An dieser Stelle liegt ein Ordner: %1").arg(QDir::toNativeSeparators(path));
    if (file.exists() && !file.isWritable())
        return QStringLiteral("Die Datei ist schreibgeschützt oder in einem anderen Programm geöffnet: %1")
            .arg(QDir::toNativeSeparators(path));
    if (!folder.isWritable())
        return QStringLiteral("Der Ordner ist schreibgeschützt: %1")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    return {};
}

// Excel compares sheet names without regard to case and rejects names that
// begin or end with an apostrophe; checking first keeps a bad set from
// replacing the file with a partial workbook.
QString sheet_name_problem(const std::vector<QString>& names) {
    QSet<QString> seen;
    for (const QString& name : names) {
        if (name.startsWith('\'') || name.endsWith('\''))
            return QStringLiteral("Der Blattname „%1“ darf nicht mit einem Apostroph beginnen oder enden.").arg(name);
        // Names arrive already shortened, so two long titles that differ only after the 31st
        // character meet here as duplicates, as do names that differ only in case.
        const QString folded = name.toCaseFolded();
        if (seen.contains(folded))
            return QStringLiteral("Zwei Tabellen ergäben denselben Blattnamen „%1“.").arg(name);
        seen.insert(folded);
    }
    return {};
}

// The formats belong to the workbook and are freed when it is closed, so these pointers must not
// be freed here or used afterwards. `table_heading` is replaced before each sheet; the others
// serve all sheets.
struct SheetFormats {
    lxw_format* table_heading = nullptr;
    lxw_format* problem_heading = nullptr;
    lxw_format* note_heading = nullptr;
    lxw_format* marker_heading = nullptr;
    lxw_format* data = nullptr;
};

lxw_format* new_heading_format(lxw_workbook* workbook, lxw_color_t background) {
    lxw_format* format = workbook_add_format(workbook);
    format_set_bold(format);
    format_set_bg_color(format, background);
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_top(format, LXW_BORDER_THIN);
    format_set_left(format, LXW_BORDER_THIN);
    format_set_right(format, LXW_BORDER_THIN);
    format_set_bottom(format, LXW_BORDER_MEDIUM);
    // The library stores horizontal and vertical alignment separately, so the second call does not
    // undo the first.
    format_set_align(format, LXW_ALIGN_LEFT);
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(format);
    return format;
}

// Writes one sheet and is then thrown away. It holds references to the formats, the context and
// the list of cut cells, which must outlive it. The list is shared by all sheets of a workbook,
// while the error belongs to this sheet alone.
class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, QString sheet_name, const SheetFormats& formats, const TableContext& ctx,
                std::vector<CutCell>& cut_cells)
        : sheet_(sheet), sheet_name_(std::move(sheet_name)), formats_(formats), ctx_(ctx), cut_cells_(cut_cells),
          translate_([&ctx](std::string_view key) { return ctx.texts.translate(key); }) {}

    // The first failure of the sheet, or LXW_NO_ERROR.
    lxw_error write(const TextfieldTable& table, const QString& color, const std::set<QString>& wide_titles) {
        const bool markers = table.key == MARKER_TABLE_KEY;
        const int columns = static_cast<int>(table.column_titles.size());
        const int rows = static_cast<int>(table.rows.size());

        worksheet_set_tab_color(sheet_, to_lxw_color(color, TABLE_COLOR_FALLBACK));
        write_headings(table, markers);
        // The heading row stays in view while scrolling. Except in the marker overview, the first
        // three columns stay too.
        worksheet_freeze_panes(sheet_, 1, markers ? 0 : 3);

        // One flag per column, so the cell loop needs no search. Positions outside the headings
        // are ignored, as they would write past the end of the flags.
        std::vector<bool> text_field(static_cast<std::size_t>(columns), false);
        for (const int column : _get_text_field_column_indices(ctx_, table.key))
            if (column >= 0 && column < columns) text_field[static_cast<std::size_t>(column)] = true;

        for (int r = 0; r < rows; ++r) {
            const TableRow& row = table.rows[static_cast<std::size_t>(r)];
            // Sheet row 0 holds the headings, so table row 0 lands in sheet row 1.
            const auto sheet_row = static_cast<lxw_row_t>(r + 1);
            keep(worksheet_write_number(sheet_, sheet_row, 0, row.element_id, formats_.data));
            // The headings set the number of columns, not the row: missing cells become empty
            // cells with a border, and surplus ones are left out.
            for (int c = 1; c < columns; ++c)
                write_cell(sheet_row, static_cast<lxw_col_t>(c), cell_text(row, c),
                           text_field[static_cast<std::size_t>(c)]);
        }

        // Without rows the range of a data bar would run backwards, from sheet row 1 to sheet row
        // 0.
        if (rows > 0) {
            for (int c = 0; c < columns; ++c)
                if (text_field[static_cast<std::size_t>(c)]) add_data_bar(static_cast<lxw_col_t>(c), rows);
        }
        set_column_widths(table, wide_titles, markers);
        // The filter covers the headings and all rows: three table rows give sheet rows 0 to 3.
        // Without columns, the last column would be -1 and wrap around in the unsigned column
        // type.
        if (columns > 0)
            keep(worksheet_autofilter(sheet_, 0, 0, static_cast<lxw_row_t>(rows),
                                      static_cast<lxw_col_t>(columns - 1)));
        return error_;
    }

private:
    // Keeps only the first failure, so the reported reason is the original one and not a
    // consequence of it. Writing goes on after a failure; the caller learns of it when write()
    // returns.
    void keep(lxw_error error) {
        if (error != LXW_NO_ERROR && error_ == LXW_NO_ERROR) error_ = error;
    }

    // Headings reach this point already translated, so they are compared with the translations of
    // their keys. The problem and note colours come first and therefore hold in the marker
    // overview too, where every other heading takes the marker format.
    void write_headings(const TextfieldTable& table, bool markers) {
        const QString problem = translate_("language_table_col_connected_problem_id");
        const QString note = translate_("language_table_col_connected_hint_id");
        const QString fixed = translate_("language_table_col_fixed_markers");
        for (std::size_t c = 0; c < table.column_titles.size(); ++c) {
            const QString& title = table.column_titles[c];
            lxw_format* format = formats_.table_heading;
            if (title == problem)
                format = formats_.problem_heading;
            else if (title == note)
                format = formats_.note_heading;
            else if (title == fixed || markers)
                format = formats_.marker_heading;
            write_string(0, static_cast<lxw_col_t>(c), title, format);
        }
    }

    // Every text goes through here, so none is longer than a cell holds.
    void write_string(lxw_row_t row, lxw_col_t col, const QString& value, lxw_format* format) {
        const QString fitted = _fit_text_to_cell(value);
        // Comparing lengths is enough, because a shortened text is always shorter than its
        // original, ellipsis included.
        if (fitted.size() != value.size())
            cut_cells_.push_back({sheet_name_, _get_cell_reference(static_cast<int>(row), static_cast<int>(col))});
        keep(worksheet_write_string(sheet_, row, col, fitted.toUtf8().constData(), format));
    }

    void write_text(lxw_row_t row, lxw_col_t col, const QString& value) {
        // A blank cell still carries the format, so the borders of the table have no gaps.
        if (value.isEmpty())
            keep(worksheet_write_blank(sheet_, row, col, formats_.data));
        else
            write_string(row, col, value, formats_.data);
    }

    // Only columns of text fields are read as formulas or numbers; elsewhere "12" stays text. The
    // order matters: a leading "=" decides for a formula, then a number is tried, and whatever is
    // left is written as text.
    void write_cell(lxw_row_t row, lxw_col_t col, const QString& value, bool text_field) {
        if (!text_field) return write_text(row, col, value);
        if (value.startsWith('=')) {
            // The library calculates nothing itself, so the result is worked out here and stored
            // beside the formula. Programs that show stored results without recalculating then
            // display the right value.
            const FormulaResult result = _evaluate_formula(value, translate_);
            const QByteArray formula = _get_workbook_formula(value).toUtf8();
            if (result.number) {
                const double number = to_double(*result.number);
                if (std::isfinite(number)) {
                    keep(worksheet_write_formula_num(sheet_, row, col, formula.constData(), formats_.data, number));
                } else {
                    // Beyond the range of a workbook number: the exact digits as the result.
                    const QString digits = _get_formula_display_text(value, QStringLiteral("en"), translate_);
                    keep(worksheet_write_formula_str(sheet_, row, col, formula.constData(), formats_.data,
                                                     digits.toUtf8().constData()));
                }
                return;
            }
            // The formula is kept, with the error text as its stored result, so it can still be
            // corrected in the workbook.
            if (result.division_by_zero) {
                const QByteArray cached = QString::fromUtf16(DIVISION_BY_ZERO_TEXT).toUtf8();
                keep(worksheet_write_formula_str(sheet_, row, col, formula.constData(), formats_.data,
                                                 cached.constData()));
                return;
            }
            return write_text(row, col, value);  // a malformed formula stays the text typed
        }
        if (const std::optional<Number> number = _parse_number(value)) {
            // A number too large for a double becomes infinite here and falls through to the text
            // below, which keeps the digits as typed.
            const double plain = to_double(*number);
            if (std::isfinite(plain)) {
                keep(worksheet_write_number(sheet_, row, col, plain, formats_.data));
                return;
            }
        }
        write_text(row, col, value);
    }

    void add_data_bar(lxw_col_t col, int rows) {
        lxw_conditional_format bar{};
        // Fields left at zero mean the library's defaults. The bar starts at sheet row 1, below
        // the heading.
        bar.type = LXW_CONDITIONAL_DATA_BAR;
        bar.bar_color = DATA_BAR_COLOR;
        bar.bar_solid = LXW_TRUE;
        keep(worksheet_conditional_format_range(sheet_, 1, col, static_cast<lxw_row_t>(rows), col, &bar));
    }

    void set_column_widths(const TextfieldTable& table, const std::set<QString>& wide_titles, bool markers) {
        const bool box_table = is_box_type(table.key);
        // The position follows from the table key: 3 for administration boxes, whose swimlane
        // column comes first, and 2 for the others.
        const int first_field = first_field_column(table.key);
        for (std::size_t i = 0; i < table.column_titles.size(); ++i) {
            const int c = static_cast<int>(i);
            // Widths are in the library's character units, and the first matching case wins. The
            // number column stays at 10 even if its title were among the wide ones.
            double width = 20;
            if (c == 0)
                width = 10;
            else if (wide_titles.count(table.column_titles[i]) != 0)
                width = 40;
            else if (box_table && c == first_field)
                width = 40;
            else if (markers && c == 1)
                width = 28;
            keep(worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr));
        }
    }

    lxw_worksheet* sheet_;
    QString sheet_name_;
    const SheetFormats& formats_;
    const TableContext& ctx_;
    std::vector<CutCell>& cut_cells_;
    TranslateFunction translate_;
    lxw_error error_ = LXW_NO_ERROR;
};

// Writes the workbook file at `file` (in a private folder) and its library
// temporary files into `temp_folder`.
WorkbookBytes write_workbook(const QString& file, const QString& temp_folder, const TableSet& tables,
                             const TableContext& ctx) {
    // Names and colours run parallel to `tables`, index for index. They are settled before the
    // library creates anything, so a bad name can return at once with nothing to close.
    std::vector<QString> names;
    std::vector<QString> colors;
    for (const TextfieldTable& table : tables) {
        names.push_back(_get_sheet_name(_get_table_title(ctx, table.key)));
        colors.push_back(_get_table_color(ctx, table.key));
    }
    if (const QString problem = sheet_name_problem(names); !problem.isEmpty()) return {false, problem, {}, {}};

    // The library's own temporary files go to the private folder too: its
    // default on Windows is the drive root, which is often not writable.
    const QByteArray library_temp = native_path(temp_folder);
    lxw_workbook_options options{};
    // The field takes a plain char pointer into `library_temp`, so that array has to stay alive
    // and unchanged while the library may read it.
    options.tmpdir = const_cast<char*>(library_temp.constData());
    const QByteArray file_name = native_path(file);
    // Once this succeeds, the workbook has to reach workbook_close. Errors in the sheets are
    // therefore noted in `failure` instead of returning at once.
    lxw_workbook* workbook = workbook_new_opt(file_name.constData(), &options);
    if (workbook == nullptr)
        return {false, QStringLiteral("Die Arbeitsmappe konnte nicht angelegt werden: %1").arg(file), {}, {}};

    WorkbookBytes result;
    QString failure;
    SheetFormats formats;
    formats.problem_heading =
        new_heading_format(workbook, to_lxw_color(fill_of_box_type(ctx, "problem", PROBLEM_HEADING_FALLBACK),
                                                  PROBLEM_HEADING_FALLBACK));
    formats.note_heading = new_heading_format(
        workbook, to_lxw_color(fill_of_box_type(ctx, "note", NOTE_HEADING_FALLBACK), NOTE_HEADING_FALLBACK));
    formats.marker_heading = new_heading_format(workbook, MARKER_HEADING_COLOR);
    format_set_font_color(formats.marker_heading, MARKER_HEADING_TEXT);
    formats.data = workbook_add_format(workbook);
    format_set_border(formats.data, LXW_BORDER_THIN);
    format_set_align(formats.data, LXW_ALIGN_LEFT);
    format_set_align(formats.data, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(formats.data);

    // An exception that left the function here would skip the closing below and leak the workbook,
    // so it is turned into a failure text.
    try {
        const std::set<QString> wide_titles = _get_wide_column_titles(ctx);
        for (std::size_t i = 0; i < tables.size() && failure.isEmpty(); ++i) {
            const QByteArray name = names[i].toUtf8();
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.constData());
            if (sheet == nullptr) {
                failure = QStringLiteral("Das Blatt „%1“ konnte nicht angelegt werden.").arg(names[i]);
                break;
            }
            // Each table has its own colour and so needs its own format. Cells of earlier sheets
            // keep pointing to theirs, which the workbook still holds.
            formats.table_heading = new_heading_format(workbook, to_lxw_color(colors[i], TABLE_COLOR_FALLBACK));
            const lxw_error error =
                SheetWriter(sheet, names[i], formats, ctx, result.cut_cells).write(tables[i], colors[i], wide_titles);
            if (error != LXW_NO_ERROR)
                failure = QStringLiteral("Fehler im Blatt „%1“: %2").arg(names[i], library_reason(error));
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }

    // Closed in every case: this writes the file and frees the workbook.
    const lxw_error closed = workbook_close(workbook);
    // A sheet's failure came before the closing and outranks its error. The cut cells gathered so
    // far are dropped with it.
    if (!failure.isEmpty()) return {false, failure, {}, {}};
    if (closed != LXW_NO_ERROR) return {false, library_reason(closed), {}, {}};
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly)) return {false, written.errorString(), {}, {}};
    result.bytes = written.readAll();
    // readAll returns what it got even when reading breaks off, so the error state has to be
    // checked before the bytes count as complete.
    if (written.error() != QFileDevice::NoError) return {false, written.errorString(), {}, {}};
    result.ok = true;
    return result;
}

WorkbookBytes build_workbook(const TableSet& tables, const TableContext& ctx) {
    // Never the target's folder: nothing of a half-built workbook may be
    // seen there, whatever stops the build. A TMPDIR that does not exist
    // gives an empty temporary path, which would mean the working folder.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty() || !QFileInfo(temp).isDir())
        return {false, QStringLiteral("Der temporäre Ordner ist nicht verfügbar."), {}, {}};
    // The X's are replaced by random characters, so exports running at the same time do not share
    // a folder. The folder and its contents are deleted when this object goes out of scope, by
    // which time the workbook is held in memory.
    const QTemporaryDir folder(QDir(temp).filePath(QStringLiteral("zuvudever-xlsx-XXXXXX")));
    if (!folder.isValid())
        return {false, QStringLiteral("Der temporäre Ordner ist nicht verfügbar: %1").arg(folder.errorString()), {}, {}};
    return write_workbook(folder.filePath(QStringLiteral("export.xlsx")), folder.path(), tables, ctx);
}

WorkbookResult write_tables_to_workbook(const QString& path, const TableSet& tables, const TableContext& ctx,
                                        const ReplaceFileContents& replace) {
    WorkbookBytes built = build_workbook(tables, ctx);
    if (!built.ok) return {false, built.error, {}};
    // Stands as the reason when `replace` is unset; otherwise `replace` can overwrite it with its
    // own.
    std::string error = "no file writer";
    // A view into `built.bytes`, so `built` must not be changed or moved from before `replace` has
    // returned.
    const std::string_view bytes(built.bytes.constData(), static_cast<std::size_t>(built.bytes.size()));
    if (!replace || !replace(path, bytes, error)) {
        // The target is examined only after the failure. What it shows takes precedence over the
        // writer's reason, which stands when nothing is found.
        const QString problem = target_problem(path);
        return {false, problem.isEmpty() ? QString::fromStdString(error) : problem, {}};
    }
    return {true, {}, std::move(built.cut_cells)};
}

// Language texts carry a line break as a backslash followed by "n"; this turns each pair into a
// real one.
QString filled(QString text) {
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

WorkbookBytes _build_workbook(const TableSet& tables, const TableContext& ctx) {
    try {
        return build_workbook(tables, ctx);
    } catch (const std::exception& e) {
        return {false, QString::fromUtf8(e.what()), {}, {}};
    } catch (...) {
        return {false, QStringLiteral("Unbekannter Fehler"), {}, {}};
    }
}

// Every outcome, exceptions included, ends in one result and one console line.
WorkbookResult _write_tables_to_workbook(const QString& path, const TableSet& tables, const TableContext& ctx,
                                         const ReplaceFileContents& replace) {
    WorkbookResult result;
    try {
        result = write_tables_to_workbook(path, tables, ctx, replace);
    } catch (const std::exception& e) {
        result = {false, QString::fromUtf8(e.what()), {}};
    } catch (...) {
        result = {false, QStringLiteral("Unbekannter Fehler"), {}};
    }
    if (result.ok)
        std::cout << "📊 Excel-Export gespeichert: " << path.toStdString() << std::endl;
    else
        std::cout << "❌ Excel-Export fehlgeschlagen: " << result.error.toStdString() << std::endl;
    return result;
}

// Excel forbids these seven characters in sheet names, so each becomes a hyphen: "A/B: C" turns
// into "A-B- C". Replacing comes before cutting and does not change the length.
QString _get_sheet_name(const QString& table_title) {
    QString name = table_title;
    for (QChar& c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c)) c = u'-';
    }
    if (name.size() > MAX_SHEET_NAME_LENGTH) {
        // If the 31st unit is the first half of a surrogate pair, the cut moves to 30, so the pair
        // is dropped whole.
        int cut = MAX_SHEET_NAME_LENGTH;
        if (name.at(cut - 1).isHighSurrogate()) --cut;  // never half a character
        name.truncate(cut);
    }
    // Several empty titles would all get this name; the duplicate check on the sheet names then
    // stops the export.
    return name.isEmpty() ? QStringLiteral("Tabelle") : name;
}

QString _fit_text_to_cell(const QString& text) {
    if (text.size() <= WORKBOOK_CELL_MAX_LENGTH) return text;
    // With a limit of 10, a text of 12 units keeps 9 and gains the ellipsis, which makes exactly
    // 10.
    qsizetype kept = WORKBOOK_CELL_MAX_LENGTH - 1;  // room for the ellipsis
    if (text.at(kept - 1).isHighSurrogate()) --kept;  // never half a character
    return text.left(kept) + QChar(0x2026);
}

QString _get_cell_reference(int row, int column) {
    QString letters;
    // Column letters count in 26s without a zero, hence the n - 1 in both places. Column 27 starts
    // with n = 28: 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A", and n = 0 ends the loop.
    // With row 0 the result is "AB1".
    for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

// Formulas in the file use a decimal point whatever the user's language, so "=1,5 + 2" becomes
// "=1.5+2". Every comma is replaced, so none can act as an argument separator. Removing spaces
// also joins grouped digits: "1 000" becomes "1000".
QString _get_workbook_formula(const QString& value) {
    QString expression = value.trimmed();
    if (expression.startsWith('=')) expression.remove(0, 1);
    expression.replace(u',', u'.');
    QString compact;
    compact.reserve(expression.size());
    for (const QChar c : expression)
        if (!c.isSpace()) compact.append(c);
    return QStringLiteral("=") + compact;
}

QString ProposedWorkbookFile::path() const {
    return folder.isEmpty() ? file_name : QDir(folder).filePath(file_name);
}

ProposedWorkbookFile _get_proposed_workbook_file(const QString& current_filename, const QString& suffix_text,
                                                 const QString& export_text, const QString& working_folder) {
    // Without a current file, the general export text serves as the name in the working folder.
    if (current_filename.isEmpty()) return {working_folder, export_text};
    const QFileInfo current(current_filename);
    // The placeholder name of an unsaved diagram has no folder part.
    const bool has_folder = current_filename.contains(u'/') || current_filename.contains(u'\\');
    // "/maps/plan.json" with the suffix "Tabellen" gives the folder "/maps" and the name "plan
    // Tabellen". A bare name gets an empty folder, because absolutePath would otherwise supply the
    // working folder. No extension is added here.
    return {has_folder ? current.absolutePath() : QString(), current.completeBaseName() + u' ' + suffix_text};
}

QString _get_workbook_file_filter(const TranslateFunction& translate) {
    // Two semicolons separate the entries of a Qt file dialog filter.
    return translate("language_filedialog_filter_excel") + QStringLiteral(" (*.xlsx);;") +
           translate("language_filedialog_filter_all") + QStringLiteral(" (*.*)");
}

QString _with_workbook_extension(const QString& path) {
    // An empty path stays empty, so it cannot turn into a file named just ".xlsx". A suffix
    // already present is kept: "plan" becomes "plan.xlsx", "plan.xls" stays.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    return path + QStringLiteral(".xlsx");
}

QString _get_excel_export_success_text(const TranslateFunction& translate, const QString& path,
                                       const std::vector<CutCell>& cut_cells) {
    // Line breaks are resolved before the path goes in. The other way round, a Windows path such
    // as "C:\new" would be broken at its "\n".
    QString text = filled(translate("language_popup_text_excel_export_success"));
    const QString shown = QDir::toNativeSeparators(path);
    // A translation without the placeholder still shows the path, on a line of its own.
    if (text.contains(QStringLiteral("{path}")))
        text.replace(QStringLiteral("{path}"), shown);
    else
        text += u'\n' + shown;
    if (cut_cells.empty()) return text;
    text += u'\n' + filled(translate("language_popup_text_excel_cut_texts"));
    const QString line = filled(translate("language_popup_text_excel_cut_cell"));
    // The limit keeps the message short; cells beyond it are not listed.
    for (std::size_t i = 0; i < cut_cells.size() && i < EXCEL_CUT_CELLS_SHOWN; ++i) {
        // The reference first: a sheet may be named "{cell}", a reference
        // never holds a brace.
        QString cell_line = line;
        cell_line.replace(QStringLiteral("{cell}"), cut_cells[i].cell);
        cell_line.replace(QStringLiteral("{sheet}"), cut_cells[i].sheet);
        text += u'\n' + cell_line;
    }
    return text;
}

QString _get_excel_export_no_data_text(const TranslateFunction& translate) {
    return filled(translate("language_popup_text_excel_export_no_data"));
}

QString _get_excel_export_error_text(const TranslateFunction& translate, const QString& reason) {
    constexpr std::string_view key = "language_popup_text_excel_export_failed";
    QString text = filled(translate(key));
    // Until the language table has this text, a German sentence stands in.
    if (text.isEmpty() || text == QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())))
        text = QStringLiteral("Die Excel-Datei wurde nicht geschrieben:\n{reason}");
    // The reason goes in after the line breaks were resolved, so backslashes in it stay as they
    // are.
    if (text.contains(QStringLiteral("{reason}")))
        text.replace(QStringLiteral("{reason}"), reason);
    else
        text += u'\n' + reason;
    return text;
}

}  // namespace zv
