/*
 * Builds the main window in a fixed order and connects canvas, header, palette, menus and dialogs
 * with the code that edits the diagram. Canvas events, shortcuts, menu entries and header buttons
 * end in calls on two shared contexts, element_ctx_ for the elements and interaction_ctx_ for
 * gestures, selection and search. Where such a call may change the diagram, commit_edit follows
 * with a short label and records the step. The contexts are made only during start-up, so
 * callbacks that use them must not run earlier. A language change reloads texts and symbols and
 * then rebuilds or relabels what shows them.
 */
#include "app/value_stream_tool.h"

#include "app/close_prompt.h"
#include "app/element_palette.h"
#include "app/header_bar.h"
#include "app/header_icons.h"
#include "app/main_menu.h"
#include "app/pdf_manuals.h"
#include "app/toolkit_translations.h"
#include "canvas/layering.h"
#include "documents/user_data_file.h"
#include "elements/box_types.h"
#include "elements/resource_image.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/rhombs.h"
#include "elements/symbol_dialog.h"
#include "interaction/alignment.h"
#include "interaction/gesture_cancel.h"
#include "interaction/group_drag.h"
#include "interaction/selection.h"
#include "interaction/palette_insert.h"
#include "interaction/pointer_dispatch.h"
#include "platform/platform.h"
#include "textfields/field_definitions.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdio>
#include <iostream>

namespace zv {

namespace {

// The length is passed along because a string_view need not end with a zero byte. The bytes are
// read as UTF-8.
QString qstring(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

// These methods convert between the UTF-8 views the element code asks with and the QString the
// translator works with.
QString TranslatorTexts::translate(std::string_view key) const { return translator_._translate(qstring(key)); }

QString TranslatorTexts::translate_in(std::string_view language, std::string_view key) const {
    return translator_._translate_in(qstring(language), qstring(key));
}

QString TranslatorTexts::translate_field_label(std::string_view box_type, std::string_view field_id,
                                               const QString& field_name) const {
    return translator_._translate_field_label(qstring(box_type), qstring(field_id), field_name);
}

QString TranslatorTexts::language() const { return translator_.current_language(); }

void ViewportOfView::scan_mark(QPoint window_point) { view_.scan_mark(window_point.x(), window_point.y()); }

void ViewportOfView::scan_dragto(QPoint window_point) { view_.scan_dragto(window_point.x(), window_point.y(), 1.0); }

void ViewportOfView::take_focus() { view_.setFocus(Qt::MouseFocusReason); }

QRectF ViewportOfView::visible_area() const { return view_.visible_area(); }

// Gives the canvas point under a screen position, scrolling included, or nothing outside the
// viewport. In a viewport 800 pixels wide, local x 0 and 800 are accepted, while -1 and 801 are
// not.
std::optional<QPointF> ViewportOfView::canvas_point_at_screen(QPoint screen_point) const {
    const QWidget* canvas = view_.viewport();
    const QPoint local = canvas->mapFromGlobal(screen_point);
    // The edges count as inside.
    if (local.x() < 0 || local.y() < 0 || local.x() > canvas->width() || local.y() > canvas->height())
        return std::nullopt;
    return QPointF(view_.canvasx(local.x()), view_.canvasy(local.y()));
}

// Resources are looked up beside the executable, not in the working directory, so they are found
// from wherever the program is started.
QString ValueStreamTool::_resource_path(const QString& relative_path) {
    return QDir(QCoreApplication::applicationDirPath() + "/resources").filePath(relative_path);
}

QString ValueStreamTool::_translate(std::string_view key) const {
    return translator_._translate(qstring(key));
}

std::string ValueStreamTool::current_language() const { return translator_.current_language().toStdString(); }

ValueStreamTool::ValueStreamTool(QWidget* parent) : ValueStreamTool(StartMode::interactive, parent) {}

// The order of the steps matters. The language is known before the title and the new diagram's
// file name are made, the diagram exists before the services that work on it, and the canvas view
// exists before its events are bound. A batch run returns before show(), so its window stays
// hidden.
ValueStreamTool::ValueStreamTool(StartMode mode, QWidget* parent) : QMainWindow(parent), start_mode_(mode) {
    // 1. Hidden until the last step (for good in a batch run).
    hide();
    install_document_dialogs();  // what the steps below may have to ask or say
    setAcceptDrops(true);        // a ".qelt" file dropped onto the window opens
    font_family_ = platform::ui_font_family();
    read_startup_settings();       // 2., 4.-6. (the language before its table)
    load_language_table();         // 3.
    apply_ui_font_style();         // 4.
    _set_window_icon(_resource_path("Icons/QELT-Desktop-Icon_V05_256x256.ico"));  // 7.
    update_window_title();         // 8.-9. (the file name comes with the new diagram)
    resize(MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);  // 10.
    // Runs before start_new_diagram, which reads the user's field definitions, so that these are
    // read after the conversion. A failure is reported and start-up goes on.
    if (writes_user_data())
        _migrate_user_data_types_to_english([this](const std::string& error) {
            show_error("language_popup_text_userdata_save_failed", error);
        });
    start_new_diagram();           // 11.-12. world and field definitions
    _build_box_type_colors();      // 13.
    // 14.-15. Connector interaction and search state start at their defaults.
    build_services();
    build_autosave();
    if (start_mode_ == StartMode::batch) autosave_->set_interval_seconds(0);  // a batch run edits nothing
    install_keyboard_shortcuts();
    install_history_shortcuts();
    build_header_bar();            // 16.-17.
    _build_main_area();            // 18.
    _build_element_column();       // 19.
    // 20. Context menus join with their feature.
    _load_connector_symbols();     // 21.
    _bind_canvas_events();         // 22.
    set_initial_interaction_state();  // 23.
    // 24. Show and draw at once.
    reset_history();
    if (start_mode_ == StartMode::batch) return;
    show();
    // Draws the window before the constructor returns instead of waiting for the main event loop.
    // Other pending events run here too, so everything they reach must be set up by now.
    QCoreApplication::processEvents();
}

ValueStreamTool::~ValueStreamTool() {
    // The filter has to go while this object is still whole, or an application event could reach a
    // half-destroyed window.
    qApp->removeEventFilter(this);
    // The tracker filters application events; it must go before the state it uses.
    delete palette_tracker_;
    palette_tracker_ = nullptr;
}

void ValueStreamTool::read_startup_settings() {
    translator_._set_current_language(QString::fromStdString(read_startup_language()));
    // The result is not checked: without a translation Qt's texts stay English and the program
    // starts all the same.
    apply_toolkit_language(translator_.current_language());
    settings_.UI_FONT_SIZE = read_startup_ui_font_size();
    settings_.ELEMENT_COLOR_MODE = read_startup_element_color_mode();
    settings_.CONNECTOR_CIRCLE_SIZE = read_startup_connector_circle_size();
    diagram_.document.user_email = QString::fromStdString(read_user_email());
}

void ValueStreamTool::load_language_table() {
    translator_._load_language_table(_resource_path("QELT-Sprachen.xlsx"));
}

void ValueStreamTool::apply_ui_font_style() {
    // The font applies to the whole application, so widgets without a font of their own follow the
    // setting. QFont accepts only point sizes above zero.
    QFont font(font_family_);
    font.setPointSize(settings_.UI_FONT_SIZE);
    QApplication::setFont(font);
}

void ValueStreamTool::_set_window_icon(const QString& path) {
    // A missing or unreadable icon costs only a line on the console. The window then keeps the
    // icon it has.
    if (!QFileInfo::exists(path)) {
        std::cout << "Icon-Datei nicht gefunden: " << path.toStdString() << std::endl;
        return;
    }
    // QIcon accepts any path and fails only when painted; reading the image
    // tells a broken (or a huge) file at once.
    const ResourceImage read = read_resource_image(path);
    if (read.image.isNull()) {
        std::cout << "Fehler beim Setzen des Icons: " << read.problem.toStdString() << std::endl;
        return;
    }
    setWindowIcon(QIcon(QPixmap::fromImage(read.image)));
}

void ValueStreamTool::update_window_title() {
    // "[*]" shows the modified mark ("*") while the diagram has unsaved changes.
    setWindowTitle(_translate("language_app_name") + " (Version " + diagram_.document.software_version + ")[*]");
}

// Start-up only: the services, the canvas and the widgets come after it.
// New and Open replace the diagram through _clear_canvas_and_state.
void ValueStreamTool::start_new_diagram() {
    // The zv:: prefix picks the free function. Without it the name would find this method, which
    // takes no arguments.
    zv::start_new_diagram(diagram_, _create_initial_field_setup(user_box_field_definitions()),
                          _translate("language_default_filename_qelt"));
}

// The window's shortcuts and the keys shown in the menu both come from here, so they cannot drift
// apart. Standard keys such as QKeySequence::Save follow the platform, while those composed with
// Qt::CTRL are fixed combinations.
QKeySequence ValueStreamTool::shortcut_of(KeyCommand command) {
    switch (command) {
        case KeyCommand::save: return QKeySequence::Save;
        case KeyCommand::save_as: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
        case KeyCommand::open: return QKeySequence::Open;
        case KeyCommand::new_diagram: return QKeySequence::New;
        case KeyCommand::zoom_in: return QKeySequence::ZoomIn;
        case KeyCommand::zoom_out: return QKeySequence::ZoomOut;
        case KeyCommand::zoom_reset: return QKeySequence(Qt::CTRL | Qt::Key_0);
        case KeyCommand::select_all: return QKeySequence::SelectAll;
        case KeyCommand::undo: return QKeySequence(Qt::CTRL | Qt::Key_Z);
        case KeyCommand::redo: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        case KeyCommand::print: return QKeySequence::Print;
    }
    // Reached when no case fits. An empty sequence binds no key.
    return {};
}

// The usual keys of a desktop editor; the menu shows them beside its entries.
void ValueStreamTool::install_canvas_shortcuts() {
    const auto bind = [this](QKeySequence keys, std::function<void()> run) {
        auto* action = new QAction(view_);
        action->setShortcut(keys);
        // Limits these keys to the canvas view and its children, so Delete, copy and paste in the
        // search field stay ordinary text editing.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, std::move(run));
        view_->addAction(action);
    };
    bind(QKeySequence::Delete, [this] {
        // A running drag is ended first, so it cannot go on with elements that are about to
        // disappear.
        cancel_interrupted_gesture();
        delete_selected_elements(*interaction_ctx_);
        commit_edit("delete");
    });
    // Copying fills the clipboard and leaves the diagram alone, so it needs no history step.
    bind(QKeySequence::Copy, [this] { copy_selected_elements(*interaction_ctx_, clipboard_); });
    bind(QKeySequence::Paste, [this] {
        // Ends an open gesture before the pasted elements arrive, so that the paste becomes a step
        // of its own.
        cancel_interrupted_gesture();
        paste_elements(*interaction_ctx_, clipboard_);
        commit_edit("paste");
    });
}

void ValueStreamTool::install_keyboard_shortcuts() {
    const auto bind = [this](KeyCommand command, std::function<void()> run) {
        auto* action = new QAction(this);
        action->setShortcut(shortcut_of(command));
        // Unlike the canvas keys, these work wherever the focus is inside this window.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, std::move(run));
        addAction(action);
    };
    bind(KeyCommand::save, [this] { _save_state(); });
    bind(KeyCommand::save_as, [this] { _save_state_as(); });
    bind(KeyCommand::open, [this] { _open_file(); });
    bind(KeyCommand::new_diagram, [this] { _new_valuestream(); });
    bind(KeyCommand::print, [this] { _print_diagram(); });
    bind(KeyCommand::zoom_in, [this] { _zoom_via_button(ZOOM_STEP); });
    bind(KeyCommand::zoom_out, [this] { _zoom_via_button(-ZOOM_STEP); });
    bind(KeyCommand::zoom_reset, [this] { _zoom_reset_via_key(); });
    // Where "+" needs Shift, Control+= is the key that zooms in.
    auto* zoom_in_unshifted = new QAction(this);
    // shortcut_of gives one key per command, so this second key for the same zoom step is bound
    // separately.
    zoom_in_unshifted->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    zoom_in_unshifted->setShortcutContext(Qt::WindowShortcut);
    connect(zoom_in_unshifted, &QAction::triggered, this, [this] { _zoom_via_button(ZOOM_STEP); });
    addAction(zoom_in_unshifted);
    // A text entry keeps its own Control+A (it overrides the window's key).
    bind(KeyCommand::select_all, [this] { _select_all_elements(); });
}

void ValueStreamTool::_select_all_elements() {
    // An armed palette type would claim the next canvas click and an open gesture works on the old
    // selection, so both end before everything is selected.
    _reset_armed_element_insert();
    cancel_interrupted_gesture();
    zv::_select_all_elements(*interaction_ctx_);
    // The arrows, Delete and Escape that follow go to the canvas.
    view_->setFocus(Qt::ShortcutFocusReason);
}

void ValueStreamTool::_build_box_type_colors() { box_type_colors_ = zv::_build_box_type_colors(settings_); }

void ValueStreamTool::build_services() {
    element_ctx_ = std::make_unique<ElementContext>(canvas_, diagram_, world_, settings_, box_type_colors_,
                                                    texts_, session_.selection.selected_items, font_family_);
    // Only the address is handed over here. _load_connector_symbols fills the cache later in
    // start-up, before the user can insert the first element that needs it.
    element_ctx_->symbols = &symbol_images_;
    // Computed at each call, because scrolling moves the left edge. The view is created later, in
    // _build_main_area, so this function must not be called before that.
    element_ctx_->visible_left_edge = [this] { return view_->canvasx(0); };
}

// Collects what the header needs to draw itself. Font, size, width and language are a snapshot, so
// a change of these reaches the header only through a rebuild with a new look; translate asks the
// translator each time.
HeaderLook ValueStreamTool::header_look() const {
    HeaderLook look;
    look.translate = [this](std::string_view key) { return _translate(key); };
    look.font_family = font_family_;
    look.ui_font_size = settings_.UI_FONT_SIZE;
    look.palette_width = _get_element_column_width(settings_.UI_FONT_SIZE, current_language());
    look.language = current_language();
    return look;
}

void ValueStreamTool::build_header_bar() {
    header_icons_ = _load_header_icons(_resource_path("Icons"));
    HeaderCallbacks callbacks;
    callbacks.menu = [this] {
        // Using the header drops an armed palette type, so that the next click on the canvas does
        // not insert an element.
        _reset_armed_element_insert();
        // The history entries and the recent files may have changed since the menu was last open,
        // so both are refreshed just before it is shown.
        update_history_ui();
        update_recent_documents_menu();
        _show_main_menu_popup(*main_menu_, *header_->menu_button());
    };
    callbacks.save = [this] { _save_state(); };
    callbacks.align = [this] {
        _reset_armed_element_insert();
        _align_selected_elements(*interaction_ctx_);
        commit_edit("align");
    };
    callbacks.zoom_out = [this] { _zoom_via_button(-ZOOM_STEP); };
    callbacks.zoom_in = [this] { _zoom_via_button(ZOOM_STEP); };
    // The search runs here once it exists; its widgets keep their state already.
    callbacks.search_toggle = [this] {
        _reset_armed_element_insert();
        _toggle_text_search(*interaction_ctx_);
        // Comes last so that the header shows the state the search really has after the call, not
        // the one the click asked for.
        _update_search_ui_state();
    };
    callbacks.search_return = [this] {
        _reset_armed_element_insert();
        _start_text_search(*interaction_ctx_);
        _update_search_ui_state();
    };
    callbacks.search_escape = [this] {
        _reset_armed_element_insert();
        _stop_text_search(*interaction_ctx_);
        _update_search_ui_state();
    };
    // Typing leaves an armed palette type alone, unlike the other search actions.
    callbacks.search_text_changed = [this](const QString& text) {
        _on_search_text_changed(*interaction_ctx_, text);
        _update_search_ui_state();
    };
    callbacks.choose_language = [this](const std::string& language) { _set_language(language); };
    // The callbacks use main_menu_ and interaction_ctx_, which are set only after this line, so
    // none of them may fire until start-up has bound the canvas events.
    header_ = new HeaderBar(header_look(), header_icons_, std::move(callbacks));
    main_menu_ = new QMenu(this);
    _build_header();
}

// After start-up and every change of language or font size.
void ValueStreamTool::_build_header() {
    update_window_title();
    header_->rebuild(header_look());
    // The look passed to rebuild contains neither zoom, file name, history nor search state, so
    // these are set again after it.
    header_->set_zoom_text(zoom_label_text(world_.zoom_level));
    show_current_filename();
    QFont font(font_family_);
    font.setPointSize(settings_.UI_FONT_SIZE);
    _build_main_menu(
        *main_menu_, [this](std::string_view key) { return _translate(key); }, font,
        [this](MenuCommand command) { run_menu_command(command); },
        [](MenuCommand command) { return menu_command_available(command); },
        [](MenuCommand command) { return menu_shortcut(command); });
    update_recent_documents_menu();
    update_history_ui();
    _update_search_ui_state();
}

void ValueStreamTool::_update_search_ui_state() {
    // Does nothing while there is no header, so it can be called at any point of start-up.
    if (header_) header_->set_search_running(_search_ui_running(session_.search));
}

bool ValueStreamTool::menu_command_available(MenuCommand command) {
    switch (command) {
        default:
            return true;
    }
}

// Only commands with a case here show a key in the menu. The others, such as the exports, return
// an empty sequence.
QKeySequence ValueStreamTool::menu_shortcut(MenuCommand command) {
    switch (command) {
        case MenuCommand::undo: return shortcut_of(KeyCommand::undo);
        case MenuCommand::redo: return shortcut_of(KeyCommand::redo);
        case MenuCommand::open_file: return shortcut_of(KeyCommand::open);
        case MenuCommand::save: return shortcut_of(KeyCommand::save);
        case MenuCommand::save_as: return shortcut_of(KeyCommand::save_as);
        case MenuCommand::close_new: return shortcut_of(KeyCommand::new_diagram);
        case MenuCommand::print: return shortcut_of(KeyCommand::print);
        default: return {};
    }
}

void ValueStreamTool::run_menu_command(MenuCommand command) {
    const QString manuals = _resource_path("Beschreibungen");
    const QString language = QString::fromStdString(current_language());
    const auto translate = [this](std::string_view key) { return _translate(key); };
    switch (command) {
        case MenuCommand::undo: _undo(); break;
        case MenuCommand::redo: _redo(); break;
        case MenuCommand::open_file: _open_file(); break;
        case MenuCommand::open_recent: break;  // a submenu; its entries open their files
        case MenuCommand::open_example: _open_example_value_stream(); break;
        case MenuCommand::save: _save_state(); break;
        case MenuCommand::save_as: _save_state_as(); break;
        case MenuCommand::close_new: _new_valuestream(); break;
        case MenuCommand::expand_left: _expand_world_left(); break;
        case MenuCommand::expand_right: _expand_world_right(); break;
        case MenuCommand::expand_top: _expand_world_top(); break;
        case MenuCommand::expand_bottom: _expand_world_bottom(); break;
        case MenuCommand::open_instructions: _open_pdf(this, manuals, language, PDF_TOPIC_INSTRUCTIONS, translate); break;
        case MenuCommand::open_symbols: _open_pdf(this, manuals, language, PDF_TOPIC_SYMBOLS, translate); break;
        case MenuCommand::open_terms_of_use:
            _open_pdf(this, manuals, language, PDF_TOPIC_TERMS_OF_USE, translate);
            break;
        case MenuCommand::textfields_tables: _show_textfields_in_window(); break;
        case MenuCommand::textfields_excel: _export_textfields_to_excel(); break;
        case MenuCommand::export_png: _export_to_png(); break;
        case MenuCommand::export_pdf: _export_to_pdf(); break;
        case MenuCommand::export_svg: _export_to_svg(); break;
        case MenuCommand::print: _print_diagram(); break;
        case MenuCommand::textfields_setup:
            _open_textfields_dialog();
            break;
        case MenuCommand::open_settings:
            _open_settings_dialog();
            break;
    }
    // Undo and redo move within the history, and a step recorded after them would sit on top of
    // the state just restored. All other commands pass through here, even an export that changes
    // nothing in the diagram.
    if (command != MenuCommand::undo && command != MenuCommand::redo) commit_edit("menu");
}

QLabel* ValueStreamTool::zoom_label() const { return header_->zoom_label(); }

// Puts the header on top and, below it, the palette with a fixed width beside the canvas, which
// takes the remaining space through its stretch of 1. setCentralWidget makes the window the owner
// of all these widgets.
void ValueStreamTool::_build_main_area() {
    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(header_);

    auto* main_frame = new QWidget;
    auto* row = new QHBoxLayout(main_frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    palette_ = new ElementPalette;
    palette_->setFixedWidth(_get_element_column_width(settings_.UI_FONT_SIZE, current_language()));
    row->addWidget(palette_);

    view_ = new canvas::CanvasView(canvas_);
    view_->setObjectName("canvas");
    row->addWidget(view_, 1);
    outer->addWidget(main_frame, 1);
    setCentralWidget(central);

    // The layer rule is set before the first items are drawn, so it is already in force for the
    // grid.
    canvas_.set_layer_rule(layering_rule());
    _draw_grid(canvas_, world_);
    // The scroll region is computed from the world once here, so code that changes the world's
    // size has to set it again.
    view_->set_scroll_region(world_scroll_region(world_));
}

// Carries one position in three systems: the canvas point takes scrolling into account, the window
// point counts pixels in the viewport, and the screen point suits dialogs and drags that leave the
// canvas.
PointerEvent ValueStreamTool::pointer_event(const QMouseEvent& event) const {
    PointerEvent pointer;
    const QPointF at = event.position();
    pointer.canvas = {view_->canvasx(at.x()), view_->canvasy(at.y())};
    pointer.window = at.toPoint();
    pointer.screen = event.globalPosition().toPoint();
    pointer.control = event.modifiers().testFlag(Qt::ControlModifier);
    pointer.shift = event.modifiers().testFlag(Qt::ShiftModifier);
    return pointer;
}

void ValueStreamTool::_bind_canvas_events() {
    // Built in order of dependence: the viewport adapter, then the context that uses it, then the
    // dispatcher, the drag tracker and the context menus, which all work on that context. The
    // input handlers are installed at the end, when everything they call exists.
    viewport_ = std::make_unique<ViewportOfView>(*view_);
    interaction_ctx_ = std::make_unique<InteractionContext>(
        InteractionContext{*element_ctx_, *viewport_, *this, session_});
    dispatcher_ = std::make_unique<PointerDispatcher>(*interaction_ctx_);
    palette_tracker_ = new PaletteDragTracker(*interaction_ctx_);

    canvas::CanvasInput input;
    context_menus_ = std::make_unique<ContextMenus>(*interaction_ctx_);
    context_menus_->_build_context_menus();
    // The chosen entry runs after the right-click handler has returned and its commit_edit is
    // over, so the action's change is recorded separately.
    context_menus_->set_after_action([this] { commit_edit("context menu"); });
    install_canvas_shortcuts();

    input.press = [this](QMouseEvent& e) {
        if (e.button() == Qt::LeftButton) {
            // The scope object lives to the end of the block, so input_depth_ still covers the
            // input while commit_edit runs.
            const InputScope scope(input_depth_);
            dispatcher_->_on_canvas_button_press(pointer_event(e));
            commit_edit("press");
        } else if (e.button() == Qt::RightButton) {
            // A right press while the left button drags ends the drag and
            // opens no menu.
            if (e.buttons().testFlag(Qt::LeftButton) || gesture_in_progress(session_)) {
                cancel_interrupted_gesture();
                return;
            }
            const InputScope scope(input_depth_);
            context_menus_->_on_canvas_right_click(pointer_event(e));
            commit_edit("context menu");
        }
    };
    // Moves without the left button are not passed on. A drag is not recorded here but once at its
    // release, otherwise every mouse move would become a step.
    input.motion = [this](QMouseEvent& e) {
        if (e.buttons().testFlag(Qt::LeftButton)) dispatcher_->_on_canvas_motion(pointer_event(e));
    };
    input.release = [this](QMouseEvent& e) {
        // The release of another button must not end a gesture of the left one.
        if (e.button() != Qt::LeftButton) return;
        const InputScope scope(input_depth_);
        dispatcher_->_on_canvas_button_release(pointer_event(e));
        commit_edit("release");
    };
    input.double_click = [this](QMouseEvent& e) {
        if (e.button() != Qt::LeftButton) return;
        const InputScope scope(input_depth_);
        dispatcher_->_on_canvas_double_click(pointer_event(e));
        commit_edit("edit");
    };
    input.wheel = [this](QWheelEvent& e) { on_wheel(e); };
    input.key_press = [this](QKeyEvent& e) { on_canvas_key_press(e); };
    input.key_release = [this](QKeyEvent& e) {
        // A held key sends repeated press and release pairs. Skipping the repeats keeps panning
        // active until the key is really let go.
        if (e.key() == Qt::Key_Space && !e.isAutoRepeat()) {
            dispatcher_->_on_space_release();
            set_pan_cursor(false);
        }
    };
    input.xscrolled = [this] { _on_canvas_xscroll(); };
    view_->set_input(std::move(input));
}

void ValueStreamTool::on_canvas_key_press(QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Escape:
            // A running gesture is cancelled (which also empties the
            // selection); else Escape only lets go of the selection.
            if (gesture_in_progress(session_))
                cancel_interrupted_gesture();
            else
                _clear_selection(*interaction_ctx_);
            return;
        case Qt::Key_Space:
            // Repeats of a held space bar are swallowed, so panning is started once per press.
            if (!event.isAutoRepeat()) dispatcher_->_on_space_press();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            on_arrow_key(event);
            return;
        default:
            return;
    }
}

// With a selection an arrow moves it by one grid step (five with Shift), as
// a group drag by that much would, one step of the history each; without
// one it scrolls the view by one unit.
void ValueStreamTool::on_arrow_key(QKeyEvent& event) {
    // Arrows on the number pad carry the keypad modifier, which is removed so that they count like
    // the others. With any modifier besides Shift the key does nothing.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) return;
    // The pointer's gesture owns the selection until its release.
    if (gesture_in_progress(session_)) return;
    // One key changes one axis: Up gives dx 0 and dy -1, since y grows downwards, and Right gives
    // dx 1 and dy 0.
    const int dx = event.key() == Qt::Key_Left ? -1 : event.key() == Qt::Key_Right ? 1 : 0;
    const int dy = event.key() == Qt::Key_Up ? -1 : event.key() == Qt::Key_Down ? 1 : 0;
    if (!_has_selection(session_.selection)) {
        if (dx != 0) {
            view_->xview_scroll_units(dx);
            // The swimlanes are brought in line with the view's horizontal position, so a vertical
            // scroll does not need this call.
            update_all_swimlanes();
        }
        if (dy != 0) view_->yview_scroll_units(dy);
        return;
    }
    // While the meander sum popup picks, canvas input belongs to it and no
    // step could be recorded.
    if (_meander_sum_pick_active(session_.meander_sum_pick)) return;
    // With a grid of 20 units, for example, Shift and Left give a step of 100 and a move by (-100,
    // 0).
    const double step = GRID_SIZE * (modifiers == Qt::ShiftModifier ? 5 : 1);
    _reset_armed_element_insert();
    _move_selection_by(*interaction_ctx_, dx * step, dy * step);
    commit_edit("move");
}

void ValueStreamTool::reset_session() {
    // Popup and search are closed through the context while the session still holds their state.
    // Once session_ is overwritten below, nothing would be left to find them by.
    _close_meander_sum_popup(*interaction_ctx_);
    _reset_text_search(*interaction_ctx_);
    // The search field keeps its term; the search itself is off.
    const QString search_term = session_.search.search_text;
    // The object is overwritten in place, so the contexts that were given session_ go on working
    // with the fresh state.
    session_ = InteractionSession{};
    session_.search.search_text = search_term;
    context_menus_->fields() = ContextMenuFields{};
    _update_search_ui_state();
}

void ValueStreamTool::set_initial_interaction_state() {
    // The registries started empty with the new diagram; the session starts here.
    session_ = InteractionSession{};
}

void ValueStreamTool::set_pan_cursor(bool panning) {
    if (panning)
        view_->viewport()->setCursor(Qt::SizeAllCursor);
    else
        view_->viewport()->unsetCursor();
}

// Marks the button of the given type and resets the frames of the others in the same pass. An
// empty type matches no button and so clears the marking.
void ValueStreamTool::set_armed_button_marking(std::string_view palette_type) {
    for (PaletteButton* b : palette_->buttons())
        b->set_border_color(QColor(!palette_type.empty() && b->element_type() == palette_type ? COLOR_SELECTION
                                                                                              : COLOR_BUTTON_FRAME));
}

void ValueStreamTool::view_moved() { update_all_swimlanes(); }

// A tag that cannot be split, or one of a kind other than connector or rhomb, opens nothing.
void ValueStreamTool::open_symbol_editor(const std::string& element_tag, QPoint screen_position) {
    const auto parts = _split_element_tag(element_tag);
    if (!parts) return;
    if (parts->kind == ElementKind::connector)
        _edit_connector_symbol(parts->id, screen_position.x(), screen_position.y());
    else if (parts->kind == ElementKind::rhomb)
        _edit_rhomb_symbol(parts->id, screen_position.x(), screen_position.y());
}

// Opens the popup at the mouse pointer and returns while it is still open. Other input has to
// check the pick state meanwhile, as on_arrow_key does.
void ValueStreamTool::open_meander_sum_popup(int meander_sum_id) {
    MeanderSumPopupLook look;
    look.translate = [this](std::string_view key) { return _translate(key); };
    look.font_family = font_family_;
    look.ui_font_size = settings_.UI_FONT_SIZE;
    // The pick state holds the popup and connects it to the sum.
    _edit_text_field_meander_sum(*interaction_ctx_, meander_sum_id, this, look, QCursor::pos());
    update_history_ui();  // greyed while the popup is open
}

void ValueStreamTool::_load_connector_symbols() {
    // Sharp symbols on a dense screen: the cache scales for its pixels.
    symbol_images_.device_pixel_ratio = interface_device_pixel_ratio();
    // The symbols depend on the language and the colour mode, so they have to be loaded again
    // after a change of either.
    zv::_load_connector_symbols(symbol_images_, _resource_path("Symbole"), translator_.current_language(),
                                symbol_color_mode(settings_.ELEMENT_COLOR_MODE));
}

void ValueStreamTool::_edit_connector_symbol(int connector_id, int dlg_x, int dlg_y) {
    const ConnectorRecord* connector = diagram_.registries.connectors.find(connector_id);
    if (!connector) return;
    const auto key = choose_symbol(this, _translate("language_connector_dialog_title_symbol"), {dlg_x, dlg_y},
                                   symbol_keys_for_element_type(ElementKind::connector, connector->dict_connector_type),
                                   symbol_images_);
    if (!key) return;
    diagram_.registries.connectors.find(connector_id)->dict_connector_symbol_key = *key;
    _update_connector_canvas_geometry(*element_ctx_, connector_id);
}

void ValueStreamTool::_edit_rhomb_symbol(int rhomb_id, int dlg_x, int dlg_y) {
    const RhombRecord* rhomb = diagram_.registries.rhombs.find(rhomb_id);
    if (!rhomb) return;
    const auto key = choose_symbol(this, _translate("language_rhomb_dialog_title_symbol"), {dlg_x, dlg_y},
                                   symbol_keys_for_element_type(ElementKind::rhomb, rhomb->dict_rhomb_type),
                                   symbol_images_);
    // Look the record up again: the modal dialog ran the event loop.
    RhombRecord* chosen_for = diagram_.registries.rhombs.find(rhomb_id);
    // A cancelled dialog gives no key, and the rhomb may have gone while the dialog was open. In
    // both cases nothing is changed.
    if (!key || !chosen_for) return;
    chosen_for->dict_rhomb_symbol_key = *key;
    // Storing the key does not alter the canvas by itself, so the rhomb's items are updated from
    // the record here.
    _update_rhomb_canvas_geometry(*element_ctx_, rhomb_id);
}

// ---- Closing ---------------------------------------------------------------

void ValueStreamTool::closeEvent(QCloseEvent* event) {
    // An ignored close event leaves the window open. close() and the window's own close button
    // both arrive here, so neither gets past the question.
    if (_on_close())
        event->accept();
    else
        event->ignore();
}

CloseAnswer ValueStreamTool::ask_save_before_close() {
    // A ready answer replaces the modal dialog, so that closing does not wait for a user.
    if (close_prompt_override_) return close_prompt_override_();
    return run_close_prompt(this, _translate("language_savedialog_title"),
                            _translate("language_savedialog_text_before_close"),
                            {_translate("language_button_yes"), _translate("language_button_no"),
                             _translate("language_button_cancel")});
}

bool ValueStreamTool::_on_close() {
    switch (ask_save_before_close()) {
        case CloseAnswer::Cancel:
            return false;
        case CloseAnswer::Yes:
            return _save_state();  // a failed or cancelled save keeps the program open
        case CloseAnswer::No:
            autosave_->discard();  // the user chose to let the changes go
            return true;
    }
    // Any other value keeps the window open, the outcome that loses no changes.
    return false;
}

// ---- Language --------------------------------------------------------------

void ValueStreamTool::_set_language(const std::string& language) {
    const QString code = QString::fromStdString(language);
    // An unknown code or the language already in use stops here, so choosing the same language
    // twice rebuilds nothing.
    if (!language::is_supported_language(code) || code == translator_.current_language()) return;
    // The translator switches before everything else, because the steps below fetch their texts
    // from it.
    translator_._set_current_language(code);
    apply_toolkit_language(code);
    // The new symbols are loaded before the elements are laid out again below, so that the layout
    // can already use them.
    _load_connector_symbols();
    // The file name is settled before _build_header, which displays it.
    diagram_.document.current_filename =
        translator_._placeholder_filename_after_switch(diagram_.document.current_filename);
    _reset_armed_element_insert();
    _build_header();
    // The same width function feeds the header's look, so header and palette agree on the
    // palette's width in the new language.
    palette_->setFixedWidth(_get_element_column_width(settings_.UI_FONT_SIZE, language));
    _build_element_column();
    _relabel_all_elements();
    // The menus are rebuilt to take the new texts. They exist only after the canvas events were
    // bound, hence the check.
    if (context_menus_) context_menus_->_build_context_menus();
    std::cout << "🌐 Sprache umgeschaltet auf: " << language << std::endl;
}

void ValueStreamTool::_relabel_all_elements() {
    // Box field labels are translated in the field layout, marker letters in
    // their own pass; the symbols, rhombs and connectors join with their kinds.
    relabel_all_marker_letters(*element_ctx_);
    relayout_all_elements(*element_ctx_);
    _refresh_search_after_geometry_update(*interaction_ctx_);
    _ensure_layering_order(canvas_);
}

// ---- Palette ---------------------------------------------------------------

void ValueStreamTool::_build_element_column() {
    PaletteLook look;
    look.translate = [this](std::string_view key) { return _translate(key); };
    look.button_color = [this](std::string_view type, const char* color) {
        // A null colour means that the button takes the fill of its box type. Either way the
        // result passes through the colour setting, so the palette matches the current mode.
        const QString base = color ? QString(color) : box_fill_color(box_type_colors_, type);
        return _resolve_fill_color(settings_, base);
    };
    look.font_family = font_family_;
    look.font_size = settings_.UI_FONT_SIZE;
    // The palette reports only the press. on_palette_press hands it to the drag tracker, which
    // follows the pointer from there.
    palette_->_build_element_column(look, [this](PaletteButton* b, QPoint p) { on_palette_press(b, p); });
}

// The position is in screen coordinates because the drag can leave the palette and end over the
// canvas, a different widget with its own origin.
void ValueStreamTool::on_palette_press(PaletteButton* button, QPoint screen_pos) {
    palette_tracker_->_on_element_drag_start(button->element_type(), screen_pos);
}

void ValueStreamTool::_reset_armed_element_insert() { zv::_reset_armed_element_insert(*interaction_ctx_); }

}  // namespace zv
