#pragma once
// The main window and application object. It owns all state of the running
// program, grouped in plain records, and wires the subsystems together: each
// subsystem's operations live in its own folder and get what they need passed
// in.

#include "app/autosave.h"
#include "app/close_prompt.h"
#include "app/header_bar.h"
#include "app/main_menu.h"
#include "app/recovery_question.h"
#include "app/language/language_table.h"
#include "canvas/canvas_view.h"
#include "canvas/item_canvas.h"
#include "core/constants.h"
#include "core/display_settings.h"
#include "elements/diagram.h"
#include "elements/element_context.h"
#include "elements/relayout.h"
#include "documents/document_capture.h"
#include "documents/document_history.h"
#include "documents/json_reader.h"
#include "elements/symbols.h"
#include "export/png_export.h"
#include "export/vector_export.h"
#include "export/textfield_tables.h"
#include "interaction/context_menus.h"
#include "interaction/interaction_context.h"
#include "interaction/selection_commands.h"
#include "interaction/pointer_event.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QFrame;
class QWheelEvent;
class QKeyEvent;
class QMouseEvent;
class QMimeData;

namespace zv {

class ElementPalette;
class PaletteButton;
class PaletteDragTracker;
class PointerDispatcher;

// What the document commands ask the user, as replaceable functions.
struct DocumentDialogs {
    std::function<CloseAnswer()> ask_save_before_open;
    std::function<CloseAnswer()> ask_save_before_new;
    // The save-as choice, starting in `folder` with `name`; none when cancelled.
    std::function<std::optional<QString>(const QString& folder, const QString& name)> choose_save_path;
    std::function<std::optional<QString>()> choose_open_path;
    // An export's file: dialog title, proposed path, filters, default suffix.
    std::function<std::optional<QString>(const QString& title, const QString& proposed, const QString& filters,
                                         const QString& suffix)>
        choose_export_path;
    std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)> show_message;
    // The start-up question about a recovery copy of an instance that is gone.
    std::function<RecoveryAnswer(const QString& document, const QDateTime& written)> ask_recover_copy;
    // The page, orientation and grid of a PDF or SVG export; none cancels.
    std::function<std::optional<VectorExportOptions>(bool pdf)> choose_vector_export_options;
};

// The commands with a key of their own.
enum class KeyCommand { save, save_as, open, new_diagram, zoom_in, zoom_out, zoom_reset, select_all, undo, redo, print };

// The language table in force, as the element layouts and the text-field
// tables read it.
class TranslatorTexts : public ElementTexts, public TableTexts {
public:
    explicit TranslatorTexts(const language::Translator& translator) : translator_(translator) {}
    QString translate(std::string_view key) const override;
    QString translate_in(std::string_view language, std::string_view key) const override;
    QString translate_field_label(std::string_view box_type, std::string_view field_id,
                                  const QString& field_name) const override;
    QString language() const override;

private:
    const language::Translator& translator_;
};

// The canvas view as the interactions see it.
class ViewportOfView : public CanvasViewport {
public:
    explicit ViewportOfView(canvas::CanvasView& view) : view_(view) {}
    void scan_mark(QPoint window_point) override;
    void scan_dragto(QPoint window_point) override;
    void take_focus() override;
    QRectF visible_area() const override;
    std::optional<QPointF> canvas_point_at_screen(QPoint screen_point) const override;

private:
    canvas::CanvasView& view_;
};

class ValueStreamTool : public QMainWindow, private InteractionHost {
    Q_OBJECT
public:
    // How the window starts: for the user, or for a run from the command line
    // that exports a document and ends. A batch window is never shown, writes
    // nothing to the user data file (no type-name migration; the setters ask
    // writes_user_data()) and keeps no recovery copy.
    enum class StartMode { interactive, batch };

    explicit ValueStreamTool(QWidget* parent = nullptr);
    explicit ValueStreamTool(StartMode mode, QWidget* parent = nullptr);
    ~ValueStreamTool() override;

    StartMode start_mode() const { return start_mode_; }
    // False in a batch run: the settings a user changes stay in this run.
    bool writes_user_data() const { return start_mode_ == StartMode::interactive; }

    // Resource files lie in the folder "resources" beside the program.
    static QString _resource_path(const QString& relative_path);

    // World, grid, zoom and scrolling.
    void _zoom(double delta);
    void _zoom_via_button(double delta);
    // Control+0: back to 100 %, as the zoom buttons zoom.
    void _zoom_reset_via_key();
    void _expand_world_bottom(double delta = WORLD_GROWTH_STEP);
    void _expand_world_right(double delta = WORLD_GROWTH_STEP);
    void _expand_world_top(double delta = WORLD_GROWTH_STEP);
    void _expand_world_left(double delta = WORLD_GROWTH_STEP);
    void _redraw_after_world_change();


    // The window icon from an icon file; a missing or unreadable file is
    // reported on the console and leaves the icon as it was.
    void _set_window_icon(const QString& path);

    // Symbols: the images of the language and colour mode in force, and the
    // symbol choice dialog of a connector at a screen position.
    void _load_connector_symbols();
    void _edit_connector_symbol(int connector_id, int dlg_x, int dlg_y);
    void _edit_rhomb_symbol(int rhomb_id, int dlg_x, int dlg_y);
    const SymbolImages& symbol_images() const { return symbol_images_; }

    // Control+A: every element but the swimlanes, as a rubber band over the
    // whole world would select them; the canvas takes the keys.
    void _select_all_elements();

    // Language.
    void _set_language(const std::string& language);
    void _relabel_all_elements();

    // Palette.
    void _build_element_column();
    void _reset_armed_element_insert();

    // Closing: the save prompt; true when the program may end. The test hook
    // replaces the modal dialog.
    bool _on_close();
    CloseAnswer ask_save_before_close();
    void set_close_prompt_for_tests(std::function<CloseAnswer()> ask) { close_prompt_override_ = std::move(ask); }

    // Documents: save, save as, open, new and loading. Each command answers
    // whether it went through; a cancelled dialog or a failed save is false.
    bool _save_state();
    bool _save_state_as();
    void _open_file();
    // Reads, checks and loads the document at `path` (the open command after
    // its dialog, and a path given on the command line).
    bool open_document(const QString& path);
    void _clear_canvas_and_state();
    void _new_valuestream();
    // A document chosen from the main menu's recent files or dropped onto
    // the window: asked about as Open asks, then opened. A recent file that
    // is gone leaves the list with a message.
    void open_recent_document(const QString& path);
    void open_dropped_document(const QString& path);
    // The one local ".qelt" file a drag carries; none for anything else.
    static std::optional<QString> dropped_document(const QMimeData* mime);
    // The example value stream in the language in force, opened as a new
    // diagram under the default name, so that a save asks for a file.
    void _open_example_value_stream();
    bool open_example_document(const QString& path);
    static QString example_document_path(const std::string& language);
    bool _load_state(const nlohmann::ordered_json& document);
    // The questions, file choices and messages of the document commands; the
    // window fills them with its dialogs, tests put their answers in.
    DocumentDialogs& document_dialogs() { return document_dialogs_; }

    // Undo and redo (app/edit_history.cpp). Every user action ends in
    // commit_edit, which records what it changed as one step (false when it
    // changed nothing or a gesture is still running).
    bool commit_edit(std::string_view name);
    void forget_record_writes();
    void _undo();
    void _redo();
    const DocumentHistory& history() const { return history_; }

    // Autosave and recovery. The copies of instances that are gone are
    // offered at start, before a document named on the command line opens.
    Autosave& autosave() { return *autosave_; }
    void offer_recovery_copies();

    // The PNG export through Ghostscript; it runs on while the window responds.
    void _export_to_png();
    bool png_export_running() const { return png_export_job_ != nullptr; }
    // Tests point the export at another Ghostscript or a shorter time limit.
    void set_png_export_options_for_tests(PngExportOptions options) { png_export_options_ = std::move(options); }

    // PDF and SVG of the area the PNG export shows, and printing (one page or
    // a poster of several).
    void _export_to_pdf();
    void _export_to_svg();
    void _print_diagram();

    // Text-field tables: the table window and the Excel export.
    void _show_textfields_in_window();
    // The text fields dialog of the main menu.
    void _open_textfields_dialog();
    void _export_textfields_to_excel();
    TableContext table_context() const;

    // The key of a command, as the menu shows it.
    static QKeySequence shortcut_of(KeyCommand command);

    // Display settings a document or a new diagram applies; an invalid value
    // or the one in force changes nothing.
    void _set_element_color_mode(const std::string& mode);
    void _set_connector_circle_size(int percent);
    // The window's font size (9 to 12): header, menus and palette are built
    // anew and the size is written to the user data file at once.
    void _set_font_size(int size);
    // The settings dialog of the main menu: start-up values into the user
    // data file, the diagram's values applied.
    void _open_settings_dialog();

    // State, for the subsystems and for tests.
    const DisplaySettings& settings() const { return settings_; }
    const language::Translator& translator() const { return translator_; }
    const Diagram& diagram() const { return diagram_; }
    const WorldState& world() const { return world_; }
    Registries& registries() { return diagram_.registries; }
    const FieldSetup& fields() const { return diagram_.fields; }
    canvas::ItemCanvas& canvas() { return canvas_; }
    canvas::CanvasView& view() { return *view_; }
    ElementPalette& palette() { return *palette_; }
    const InteractionSession& session() const { return session_; }
    const PaletteInsertState& palette_insert_state() const { return session_.palette; }
    ElementContext& element_context() { return *element_ctx_; }
    InteractionContext& interaction_context() { return *interaction_ctx_; }
    ContextMenus& context_menus() { return *context_menus_; }
    const DocumentIdentity& document() const { return diagram_.document; }
    QLabel* zoom_label() const;
    HeaderBar& header() { return *header_; }
    QMenu& main_menu() { return *main_menu_; }
    QString _translate(std::string_view key) const;
    std::string current_language() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Start-up steps, in the order they run.
    void read_startup_settings();
    // The first, empty diagram: initial world at zoom 1.0, the initial field setup.
    void start_new_diagram();
    void load_language_table();
    void apply_ui_font_style();
    void set_up_field_definitions();
    void _build_box_type_colors();
    void build_header_bar();
    void _build_header();
    HeaderLook header_look() const;
    void run_menu_command(MenuCommand command);
    static bool menu_command_available(MenuCommand command);
    static QKeySequence menu_shortcut(MenuCommand command);
    void _build_main_area();
    void build_services();
    void _bind_canvas_events();
    void set_initial_interaction_state();
    // A new diagram's session: popup closed, search off with the field's
    // term kept, nothing selected, dragged or remembered by a context menu.
    void reset_session();

    void update_window_title();
    // The history starts anew at the diagram shown (start-up, New, Open).
    void reset_history();
    // Undo and redo are greyed while the meander sum popup is open.
    bool history_available() const;
    // A gesture interrupted (a right press, Escape, focus lost) ends, and the
    // document returns to its state at the gesture's press.
    void cancel_interrupted_gesture();
    void restore_document_state(const nlohmann::ordered_json& state);
    // The state the history moved to, shown: only what the step changed when
    // it can, else the whole diagram.
    void show_restored_state();
    bool restore_elements(const DocumentHistory::Moved& moved);
    void restore_fixations(const std::vector<ElementKey>& remade);
    // The elements whose records differ from the last step's, with those
    // whose document entries follow from them.
    std::vector<ElementKey> elements_changed_since_commit() const;
    std::vector<ElementState> element_states_of(const std::vector<ElementKey>& keys) const;
    void keep_committed_record(const ElementKey& key);
    // The diagram shown becomes the committed state without a step of its
    // own (a save's field setup, the world's growth, a restore's loading).
    void amend_history();
    void update_history_ui();
    void install_history_shortcuts();
    // Commits what an input outside the canvas changed (a palette drag, the
    // table window, the meander sum popup) and cancels a gesture when the
    // window loses the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // While the window handles a canvas input (and the dialogs it opens), a
    // gesture ends with its handler, never from outside.
    struct InputScope {
        explicit InputScope(int& depth) : depth_(depth) { ++depth_; }
        ~InputScope() { --depth_; }
        InputScope(const InputScope&) = delete;
        InputScope& operator=(const InputScope&) = delete;
        int& depth_;
    };
    void install_document_dialogs();
    // The keys of the canvas: Escape, the space bar, the arrows.
    void on_canvas_key_press(QKeyEvent& event);
    void on_arrow_key(QKeyEvent& event);
    void zoom_to(double level);
    // The recent files of the user data file into the main menu; a
    // document opened or saved joins them (not in a batch run).
    void update_recent_documents_menu();
    void note_recent_document(const QString& path);
    // A drag over any widget of the window that carries files is the
    // window's: one ".qelt" file is taken, anything else refused.
    bool handle_file_drag(QEvent* event);
    // The file as a JSON document; none, with the message shown, when it
    // cannot be read or parsed.
    std::optional<nlohmann::ordered_json> read_document_file(const QString& path);
    bool open_document_asking(const QString& path);
    // The window's font size without writing it, true when it changed.
    bool apply_font_size(int size);
    void install_keyboard_shortcuts();
    // Delete, Control+C and Control+V act on the canvas, not in the search field.
    void install_canvas_shortcuts();
    void show_error(std::string_view text_key, const std::string& reason);
    void show_unreadable_document(const JsonReadResult& json);
    void show_current_filename();
    // The header's search button and field show whether the search runs.
    void _update_search_ui_state();
    bool is_default_filename(const QString& name) const;
    // The file the diagram is saved in; empty without one (no name, or the
    // placeholder name of a diagram never saved).
    QString document_path() const;
    // "<translated filter> (pattern);;<all files> (*.*)" for the file dialogs.
    QString file_filters(std::string_view filter_key, const QString& pattern) const;
    // The user's own field definitions from the user data file, normalised.
    FieldDefinitionsByBoxType user_box_field_definitions() const;
    bool write_document(const QString& path);
    void settle_for_capture();
    CaptureMetadata save_metadata(const QString& path) const;
    void build_autosave();
    AutosaveMoment autosave_moment() const;
    void offer_recovery_copy(OrphanedCopy copy);
    bool open_recovery_copy(OrphanedCopy& copy);
    bool may_replace_diagram(CloseAnswer answer);
    // After an editor's OK: the search follows the changed texts; an open
    // meander sum popup shows the sums recomputed.
    void after_text_edit();
    void after_meander_sums_changed(const std::vector<int>& meander_sum_ids);
    void open_table_row_editor(const std::string& table_key, int element_id, QPoint at);
    PointerEvent pointer_event(const QMouseEvent& event) const;
    void on_wheel(QWheelEvent& event);
    void _on_ctrl_mousewheel_zoom(QWheelEvent& event);
    void _on_mousewheel_vertical(QWheelEvent& event);
    void _on_mousewheel_horizontal(QWheelEvent& event);
    void _on_canvas_xscroll();
    void update_all_swimlanes();
    void on_palette_press(PaletteButton* button, QPoint screen_pos);
    void grow_world(WorldEdge edge, double delta);

    // What the interactions ask of the window.
    void set_pan_cursor(bool panning) override;
    void set_armed_button_marking(std::string_view palette_type) override;
    void view_moved() override;
    void open_box_editor(const std::string& element_tag, QPoint screen_position) override;
    void open_symbol_editor(const std::string& element_tag, QPoint screen_position) override;
    void open_label_editor(const std::string& element_tag, QPoint screen_position) override;
    void open_meander_sum_popup(int meander_sum_id) override;

    StartMode start_mode_ = StartMode::interactive;
    // State groups: the settings in force, the diagram, the session.
    DisplaySettings settings_;
    language::Translator translator_;
    TranslatorTexts texts_{translator_};
    Diagram diagram_;
    // The view of it: the world's extent and the zoom. Session state, not
    // the diagram's: undo keeps it, and a document brings only its zoom.
    WorldState world_;
    BoxTypeColors box_type_colors_;
    SymbolImages symbol_images_;
    InteractionSession session_;

    canvas::ItemCanvas canvas_;
    std::unique_ptr<ElementContext> element_ctx_;
    std::unique_ptr<ViewportOfView> viewport_;
    std::unique_ptr<InteractionContext> interaction_ctx_;
    std::unique_ptr<PointerDispatcher> dispatcher_;
    std::unique_ptr<ContextMenus> context_menus_;
    ElementClipboard clipboard_;
    PaletteDragTracker* palette_tracker_ = nullptr;

    // Widgets.
    HeaderIcons header_icons_;
    HeaderBar* header_ = nullptr;
    QMenu* main_menu_ = nullptr;
    ElementPalette* palette_ = nullptr;
    canvas::CanvasView* view_ = nullptr;
    QString font_family_;

    std::function<CloseAnswer()> close_prompt_override_;
    DocumentDialogs document_dialogs_;
    DocumentHistory history_;
    std::unique_ptr<Autosave> autosave_;
    // The records as the last step left them; the history takes the start's
    // element states from them (reset_history).
    Registries committed_records_;
    QAction* undo_action_ = nullptr;
    QAction* redo_action_ = nullptr;
    int input_depth_ = 0;
    PngExportJob* png_export_job_ = nullptr;
    PngExportOptions png_export_options_;
};

}  // namespace zv
