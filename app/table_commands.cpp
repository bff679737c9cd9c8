// The text-field commands of the main window: the table window and the Excel
// export. The tables and the workbook are written in export/; here are the
// dialogs, the messages and the editors a table row opens.

#include "app/value_stream_tool.h"

#include "app/table_window.h"
#include "documents/safe_file_replace.h"
#include "export/workbook_export.h"

#include <QDir>

namespace zv {

// Assembled anew on each call, so the window, its refresh and the export all start from the same
// members of the tool.
TableContext ValueStreamTool::table_context() const {
    return TableContext{diagram_, canvas_, texts_, box_type_colors_, settings_};
}

void ValueStreamTool::_show_textfields_in_window() {
    _reset_armed_element_insert();
    TableWindowLook look;
    look.translate = [this](std::string_view key) { return _translate(key); };
    look.language = QString::fromStdString(current_language());
    look.font_family = font_family_;
    look.font_size = settings_.UI_FONT_SIZE;
    // Each call opens another window, and no pointer to it is kept. Its build callback asks for a
    // fresh table_context every time, which lets a refresh show elements changed since the window
    // opened.
    auto* window = new TableWindow(
        table_context(), std::move(look), [this] { return _build_all_tables(table_context()); },
        [this](const std::string& table_key, int element_id, QPoint at) { open_table_row_editor(table_key, element_id, at); },
        this);
    // Closing the window deletes it; otherwise it would stay allocated, hidden, until its parent
    // goes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlag(Qt::Window);
    // show returns at once, so the main window stays usable beside the tables.
    window->show();
}

// A row opens the editor of its element: the box text editor, or the label
// dialog of a rhomb or connector; marker rows open nothing.
void ValueStreamTool::open_table_row_editor(const std::string& table_key, int element_id, QPoint at) {
    // The keys of rhomb, connector and marker tables are matched by name; every other key counts
    // as a box type. A new table that does not hold boxes needs its own branch here, or its rows
    // would open the box editor.
    if (table_key == "rhomb_material" || table_key == "rhomb_information")
        open_label_editor(make_element_tag(ElementKind::rhomb, element_id), at);
    else if (table_key == "material_connector" || table_key == "info_connector")
        open_label_editor(make_element_tag(ElementKind::connector, element_id), at);
    else if (table_key != "marker_uebersicht")
        open_box_editor(make_element_tag(ElementKind::box, element_id), at);
}

void ValueStreamTool::_export_textfields_to_excel() {
    _reset_armed_element_insert();
    const TranslateFunction translate = [this](std::string_view key) { return _translate(key); };
    const TableContext ctx = table_context();
    const TableSet tables = _build_all_tables(ctx);
    if (tables.empty()) {
        document_dialogs_.show_message(QMessageBox::Information, _translate("language_popup_title_excel_export"),
                                       _get_excel_export_no_data_text(translate));
        return;
    }
    const ProposedWorkbookFile proposed = _get_proposed_workbook_file(
        document_path(), _translate("language_default_filename_textfields_suffix"),
        _translate("language_default_filename_textfields_export"), QDir::currentPath());
    const auto chosen = document_dialogs_.choose_export_path(_translate("language_filedialog_title_excel_export"),
                                                            proposed.path(), _get_workbook_file_filter(translate),
                                                            "xlsx");
    if (!chosen) return;
    const QString path = _with_workbook_extension(*chosen);
    // Written as a save writes: the whole workbook first, then put in place.
    const WorkbookResult result = _write_tables_to_workbook(path, tables, ctx, replace_file_contents);
    if (result.ok)
        document_dialogs_.show_message(QMessageBox::Information, _translate("language_popup_title_excel_export"),
                                       _get_excel_export_success_text(translate, path, result.cut_cells));
    else
        document_dialogs_.show_message(QMessageBox::Critical, _translate("language_popup_title_error"),
                                       _get_excel_export_error_text(translate, result.error));
}

}  // namespace zv
