#pragma once
// The main menu: its entries as a table, and the popup built from it.

#include <QFont>
#include <QKeySequence>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QMenu;
class QWidget;

namespace zv {

enum class MenuCommand {
    undo, redo,
    open_file, open_recent, open_example, save, save_as, export_png, export_pdf, export_svg, print, close_new,
    expand_left, expand_right, expand_top, expand_bottom,
    textfields_setup, textfields_tables, textfields_excel,
    open_instructions, open_symbols, open_terms_of_use,
    open_settings,
};

// One row of the menu; a row without a command is a separator.
struct MenuEntry {
    std::string_view label_key;
    std::optional<MenuCommand> command;
};

// The entries from top to bottom.
std::span<const MenuEntry> main_menu_entries();

// Object name of a command's action ("menu_" + the label key's last part),
// so that tests and the window can find it.
QString menu_action_name(MenuCommand command);

// Replaces the content of `menu` by the table's entries: translated labels in
// `font`, each calling run(command). An entry whose enabled(command) is false
// is shown disabled; a non-empty shortcut(command) is shown beside the label
// (display only: the window owns the key bindings). Empty functions mean
// "all enabled" and "no shortcuts".
void _build_main_menu(QMenu& menu, const std::function<QString(std::string_view)>& translate, const QFont& font,
                      const std::function<void(MenuCommand)>& run,
                      const std::function<bool(MenuCommand)>& enabled = {},
                      const std::function<QKeySequence(MenuCommand)>& shortcut = {});

// The submenu of the recent documents (the entry of `open_recent`), refilled
// with one entry per path, newest first: the file name, and its folder in
// the column beside it. Choosing one calls open(path). Without paths the
// submenu is shown disabled.
QMenu* recent_documents_menu(QMenu& menu);
void _fill_recent_documents_menu(QMenu& menu, const std::vector<QString>& paths,
                                 const std::function<void(const QString&)>& open);

// Opens `menu` with its top-left corner at the bottom-left corner of
// `menu_button`, as an ordinary popup (it closes on a click elsewhere).
void _show_main_menu_popup(QMenu& menu, QWidget& menu_button);

}  // namespace zv
