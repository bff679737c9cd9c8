#pragma once
// The main window and application object. It owns all state of the running
// program, grouped in plain records, and wires the subsystems together: each
// subsystem's operations live in its own folder and get what they need passed
// in.

#include "app/close_prompt.h"
#include "app/constants.h"
#include "app/language/language_table.h"
#include "canvas/canvas_view.h"
#include "canvas/item_canvas.h"
#include "canvas/world.h"
#include "elements/element_context.h"
#include "elements/registry.h"
#include "interaction/interaction_context.h"
#include "textfields/field_definitions.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QFrame;
class QWheelEvent;
class QKeyEvent;

namespace zv {

class ElementPalette;
class PaletteButton;
class PaletteDragTracker;
class PointerDispatcher;

struct DocumentIdentity {
    QString current_filename;
    QString software_version = SOFTWARE_VERSION;
    QString user_email;
};

struct SearchState {
    bool search_highlight_active = false;
    QString search_highlight_text;
    std::vector<std::pair<ItemId, QColor>> search_highlight_original_fills;
    QString search_text;
};

class ValueStreamTool : public QMainWindow {
    Q_OBJECT
public:
    explicit ValueStreamTool(QWidget* parent = nullptr);
    ~ValueStreamTool() override;

    // Resource files lie in the folder "resources" beside the program.
    static QString _resource_path(const QString& relative_path);

    // World, grid, zoom and scrolling.
    void _zoom(double delta);
    void _zoom_via_button(double delta);
    void _expand_world_bottom(double delta = WORLD_GROWTH_STEP);
    void _expand_world_right(double delta = WORLD_GROWTH_STEP);
    void _expand_world_top(double delta = WORLD_GROWTH_STEP);
    void _expand_world_left(double delta = WORLD_GROWTH_STEP);
    void _redraw_after_world_change();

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
    // The save command; false until documents can be saved, so "yes" never
    // closes the program without a successful save.
    std::function<bool()> save_command;

    // State, for the subsystems and for tests.
    const DisplaySettings& settings() const { return settings_; }
    const language::Translator& translator() const { return translator_; }
    const WorldState& world() const { return world_; }
    Registries& registries() { return registries_; }
    const FieldSetup& fields() const { return fields_; }
    canvas::ItemCanvas& canvas() { return canvas_; }
    canvas::CanvasView& view() { return *view_; }
    ElementPalette& palette() { return *palette_; }
    const PaletteInsertState& palette_insert_state() const { return palette_state_; }
    ElementContext& element_context() { return *element_ctx_; }
    const DocumentIdentity& document() const { return document_; }
    QLabel* zoom_label() const { return zoom_label_; }
    QString _translate(std::string_view key) const;
    std::string current_language() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Start-up steps, in the order they run.
    void read_startup_settings();
    void load_language_table();
    void apply_ui_font_style();
    void set_window_icon();
    void set_document_identity_and_title();
    void set_up_field_definitions();
    void _build_box_type_colors();
    void build_header_bar();
    void _build_main_area();
    void build_services();
    void _bind_canvas_events();
    void set_initial_interaction_state();

    void update_window_title();
    void on_wheel(QWheelEvent& event);
    void _on_ctrl_mousewheel_zoom(QWheelEvent& event);
    void _on_mousewheel_vertical(QWheelEvent& event);
    void _on_mousewheel_horizontal(QWheelEvent& event);
    void _on_canvas_xscroll();
    void update_all_swimlanes();
    void set_armed_button_marking(QObject* button);
    void on_palette_press(PaletteButton* button, QPoint screen_pos);
    void relayout_all_elements();

    // State groups.
    DisplaySettings settings_;
    language::Translator translator_;
    DocumentIdentity document_;
    WorldState world_;
    FieldSetup fields_;
    BoxTypeColors box_type_colors_;
    Registries registries_;
    SearchState search_;
    CanvasDragState drag_;
    PaletteInsertState palette_state_;
    InteractionHooks hooks_;
    ElementServices services_;

    canvas::ItemCanvas canvas_;
    std::unique_ptr<ElementContext> element_ctx_;
    std::unique_ptr<InteractionContext> interaction_ctx_;
    std::unique_ptr<PointerDispatcher> dispatcher_;
    PaletteDragTracker* palette_tracker_ = nullptr;

    // Widgets.
    QFrame* header_ = nullptr;
    QLabel* header_title_ = nullptr;
    QLabel* zoom_label_ = nullptr;
    ElementPalette* palette_ = nullptr;
    canvas::CanvasView* view_ = nullptr;
    QString font_family_;

    std::function<CloseAnswer()> close_prompt_override_;
};

}  // namespace zv
