/*
 * Fills the main menu from one constant table and finds its parts again by object names derived
 * from the table's keys. Building takes its texts, enabled states, shortcut texts and click
 * handler from callbacks, and leaves the recent-documents submenu empty and disabled. Filling that
 * submenu is a separate step that looks it up by name, so it has to follow a build and be repeated
 * after each rebuild. No state is kept here beyond the QMenu objects themselves.
 */
#include "app/main_menu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include <array>

namespace zv {

namespace {

// Table order is menu order, and an entry without a command becomes a separator. The array size
// must follow the number of entries: a larger one would add empty entries at the end, which show
// up as separators.
constexpr std::array<MenuEntry, 28> ENTRIES = {{
    {"language_menu_undo", MenuCommand::undo},
    {"language_menu_redo", MenuCommand::redo},
    {{}, std::nullopt},
    {"language_menu_open_file", MenuCommand::open_file},
    {"language_menu_open_recent", MenuCommand::open_recent},
    {"language_menu_open_example", MenuCommand::open_example},
    {"language_menu_save", MenuCommand::save},
    {"language_menu_save_as", MenuCommand::save_as},
    {"language_menu_export_png", MenuCommand::export_png},
    {"language_menu_export_pdf", MenuCommand::export_pdf},
    {"language_menu_export_svg", MenuCommand::export_svg},
    {"language_menu_print", MenuCommand::print},
    {"language_menu_close_new", MenuCommand::close_new},
    {{}, std::nullopt},
    {"language_menu_expand_left", MenuCommand::expand_left},
    {"language_menu_expand_right", MenuCommand::expand_right},
    {"language_menu_expand_top", MenuCommand::expand_top},
    {"language_menu_expand_bottom", MenuCommand::expand_bottom},
    {{}, std::nullopt},
    {"language_menu_textfields_setup", MenuCommand::textfields_setup},
    {"language_menu_textfields_tables", MenuCommand::textfields_tables},
    {"language_menu_textfields_excel", MenuCommand::textfields_excel},
    {{}, std::nullopt},
    {"language_menu_open_instructions", MenuCommand::open_instructions},
    {"language_menu_open_symbols", MenuCommand::open_symbols},
    {"language_menu_open_terms_of_use", MenuCommand::open_terms_of_use},
    {{}, std::nullopt},
    {"language_menu_open_settings", MenuCommand::open_settings},
}};

}  // namespace

std::span<const MenuEntry> main_menu_entries() { return ENTRIES; }

// Cuts "language_" off the label key, so "language_menu_save" gives "menu_save". The prefix is
// removed by length without a check, so every key with a command must start with it. A command
// absent from the table gives an empty name.
QString menu_action_name(MenuCommand command) {
    for (const MenuEntry& entry : ENTRIES)
        if (entry.command == command) {
            std::string_view key = entry.label_key;
            key.remove_prefix(std::string_view("language_").size());
            return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
        }
    return {};
}

void _build_main_menu(QMenu& menu, const std::function<QString(std::string_view)>& translate, const QFont& font,
                      const std::function<void(MenuCommand)>& run, const std::function<bool(MenuCommand)>& enabled,
                      const std::function<QKeySequence(MenuCommand)>& shortcut) {
    // The old submenu is the menu's child, not an action clear() deletes; it
    // may be the sender of the signal that led here.
    if (QMenu* old = recent_documents_menu(menu)) {
        // deleteLater() leaves the old submenu a child of the menu until the event loop runs.
        // Without its name, lookups find the new submenu instead of the old one.
        old->setObjectName(QString());
        old->menuAction()->setObjectName(QString());
        old->deleteLater();
    }
    menu.clear();
    menu.setTearOffEnabled(false);
    menu.setFont(font);
    for (const MenuEntry& entry : ENTRIES) {
        if (!entry.command) {
            menu.addSeparator();
            continue;
        }
        // Separators were skipped above, so the optional holds a value here.
        const MenuCommand command = *entry.command;
        // Table texts are plain: an "&" ("Schließen & neu") is no mnemonic.
        QString label = translate(entry.label_key).replace('&', QStringLiteral("&&"));
        if (command == MenuCommand::open_recent) {
            // Filled by the window from the user data file, which may change
            // between two openings of the menu.
            QMenu* recent = menu.addMenu(label);
            recent->setObjectName(menu_action_name(command));
            recent->menuAction()->setObjectName(menu_action_name(command));
            recent->setFont(font);
            // Stays disabled until _fill_recent_documents_menu supplies at least one path.
            recent->setEnabled(false);
            continue;
        }
        // The text after a tab is the menu's shortcut column; a real QAction
        // shortcut here would compete with the window's own binding.
        if (shortcut) {
            const QKeySequence keys = shortcut(command);
            if (!keys.isEmpty()) label += '\t' + keys.toString(QKeySequence::NativeText);
        }
        QAction* action = menu.addAction(label);
        action->setObjectName(menu_action_name(command));
        // Evaluated once per build, so a later change of state needs a rebuild. Without an
        // `enabled` callback every action is enabled.
        action->setEnabled(!enabled || enabled(command));
        // Captures copies, because the action can be triggered long after the caller's references
        // have ended.
        QObject::connect(action, &QAction::triggered, &menu, [run, command] {
            if (run) run(command);
        });
    }
}

// Null until the menu has been built once.
QMenu* recent_documents_menu(QMenu& menu) {
    return menu.findChild<QMenu*>(menu_action_name(MenuCommand::open_recent), Qt::FindDirectChildrenOnly);
}

void _fill_recent_documents_menu(QMenu& menu, const std::vector<QString>& paths,
                                 const std::function<void(const QString&)>& open) {
    QMenu* recent = recent_documents_menu(menu);
    if (!recent) return;
    recent->clear();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        const QFileInfo info(path);
        // The folder, shortened in its middle, where shortcuts stand elsewhere.
        const QString folder = recent->fontMetrics().elidedText(QDir::toNativeSeparators(info.path()),
                                                                Qt::ElideMiddle, 48 * recent->fontMetrics().averageCharWidth());
        // Numbers count from 1: a first path "/a/R&D.txt" is labelled "1  R&&D.txt", with "/a" in
        // the shortcut column.
        QString label = QString::number(i + 1) + "  " + info.fileName();
        label.replace('&', QStringLiteral("&&"));
        QAction* action = recent->addAction(label + '\t' + folder);
        action->setObjectName(QStringLiteral("recent_document_%1").arg(i + 1));
        action->setData(path);
        action->setToolTip(QDir::toNativeSeparators(path));
        QObject::connect(action, &QAction::triggered, recent, [open, path] {
            if (open) open(path);
        });
    }
    // QMenu hides the tooltips of its actions by default, and the full path set above is needed
    // where the folder was shortened.
    recent->setToolTipsVisible(true);
    recent->setEnabled(!paths.empty());
    recent->menuAction()->setEnabled(!paths.empty());
}

void _show_main_menu_popup(QMenu& menu, QWidget& menu_button) {
    // Opens at the button's lower left corner; popup() returns at once, without waiting for a
    // choice.
    menu.popup(menu_button.mapToGlobal(QPoint(0, menu_button.height())));
}

}  // namespace zv
