#include "app/value_stream_tool.h"

#include "app/close_prompt.h"
#include "app/element_palette.h"
#include "canvas/layering.h"
#include "documents/user_data_file.h"
#include "elements/box_types.h"
#include "elements/boxes.h"
#include "elements/relayout.h"
#include "interaction/palette_insert.h"
#include "interaction/pointer_dispatch.h"
#include "platform/platform.h"
#include "textfields/formulas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdio>
#include <iostream>

namespace zv {

QString ValueStreamTool::_resource_path(const QString& relative_path) {
    return QDir(QCoreApplication::applicationDirPath() + "/resources").filePath(relative_path);
}

QString ValueStreamTool::_translate(std::string_view key) const {
    return translator_._translate(QString::fromUtf8(key.data(), qsizetype(key.size())));
}

std::string ValueStreamTool::current_language() const { return translator_.current_language().toStdString(); }

ValueStreamTool::ValueStreamTool(QWidget* parent) : QMainWindow(parent) {
    // 1. Hidden until the last step.
    hide();
    font_family_ = platform::ui_font_family();
    read_startup_settings();       // 2., 4.-6. (the language before its table)
    load_language_table();         // 3.
    apply_ui_font_style();         // 4.
    set_window_icon();             // 7.
    set_document_identity_and_title();  // 8.-9.
    resize(MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);  // 10.
    world_ = WorldState{};         // 11.
    set_up_field_definitions();    // 12.
    _build_box_type_colors();      // 13.
    // 14.-15. Connector interaction and search state start at their defaults.
    build_services();
    build_header_bar();            // 16.-17.
    _build_main_area();            // 18.
    _build_element_column();       // 19.
    // 20.-21. Context menus and symbol images join with their features.
    _bind_canvas_events();         // 22.
    set_initial_interaction_state();  // 23.
    // 24. Show and draw at once.
    show();
    QCoreApplication::processEvents();
}

ValueStreamTool::~ValueStreamTool() {
    // The tracker filters application events; it must go before the state it uses.
    delete palette_tracker_;
    palette_tracker_ = nullptr;
}

void ValueStreamTool::read_startup_settings() {
    translator_._set_current_language(QString::fromStdString(read_startup_language()));
    settings_.UI_FONT_SIZE = read_startup_ui_font_size();
    settings_.ELEMENT_COLOR_MODE = read_startup_element_color_mode();
    settings_.CONNECTOR_CIRCLE_SIZE = read_startup_connector_circle_size();
}

void ValueStreamTool::load_language_table() {
    translator_._load_language_table(_resource_path("QELT-Sprachen.xlsx"));
}

void ValueStreamTool::apply_ui_font_style() {
    QFont font(font_family_);
    font.setPointSize(settings_.UI_FONT_SIZE);
    QApplication::setFont(font);
}

void ValueStreamTool::set_window_icon() {
    const QString path = _resource_path("Icons/QELT-Desktop-Icon_V05_256x256.ico");
    if (!QFileInfo::exists(path)) {
        std::cout << "Icon-Datei nicht gefunden: " << path.toStdString() << std::endl;
        return;
    }
    const QIcon icon(path);
    if (icon.isNull()) {
        std::cout << "Fehler beim Setzen des Icons: " << path.toStdString() << std::endl;
        return;
    }
    setWindowIcon(icon);
}

void ValueStreamTool::set_document_identity_and_title() {
    document_.software_version = SOFTWARE_VERSION;
    document_.current_filename = _translate("language_default_filename_qelt");
    update_window_title();
}

void ValueStreamTool::update_window_title() {
    setWindowTitle(_translate("language_app_name") + " (Version " + document_.software_version + ")");
}

void ValueStreamTool::set_up_field_definitions() {
    _migrate_user_data_types_to_english();
    std::vector<std::string> types(BOX_FIELD_TYPES.begin(), BOX_FIELD_TYPES.end());
    fields_ = _create_initial_field_setup(
        _normalize_box_field_definitions_by_box_type(_load_user_box_field_definitions(types), SOURCE_USER));
}

void ValueStreamTool::_build_box_type_colors() { box_type_colors_ = zv::_build_box_type_colors(settings_); }

void ValueStreamTool::build_services() {
    services_.translate = [this](std::string_view key) { return _translate(key); };
    services_.translate_field_label = [this](std::string_view type, std::string_view id, const QString& name) {
        return translator_._translate_field_label(QString::fromUtf8(type.data(), qsizetype(type.size())),
                                                  QString::fromUtf8(id.data(), qsizetype(id.size())), name);
    };
    services_.box_field_definitions = [this](std::string_view type) {
        std::vector<FieldDefinitionView> out;
        for (const auto& def : _get_box_field_definitions(fields_, type))
            out.push_back({def.field_id, QString::fromStdString(def.field_name)});
        return out;
    };
    services_.visibility_rule = [this](std::string_view type, std::string_view field_id) -> std::string {
        if (const auto* rules = fields_.field_visibility_rules.find(type))
            if (const auto* rule = rules->find(field_id)) return *rule;
        return "immer";
    };
    services_.formula_display_text = [this](const QString& value) {
        return _get_formula_display_text(value, translator_.current_language(),
                                         [this](std::string_view key) { return _translate(key); });
    };
    services_.is_selected = [](ItemId) { return false; };

    element_ctx_ = std::make_unique<ElementContext>(ElementContext{
        canvas_, world_.zoom_level, registries_, settings_, box_type_colors_, services_, font_family_});
}

void ValueStreamTool::build_header_bar() {
    // The full header (file name, save, zoom buttons, search, flags) and the
    // main menu arrive with their feature; this slim bar shows the zoom.
    header_ = new QFrame;
    header_->setObjectName("header_bar");
    header_->setFrameShape(QFrame::NoFrame);
    header_->setAutoFillBackground(true);
    QPalette pal = header_->palette();
    pal.setColor(QPalette::Window, QColor("#f4f4f4"));
    header_->setPalette(pal);
    auto* layout = new QHBoxLayout(header_);
    layout->setContentsMargins(10, 6, 10, 6);
    header_title_ = new QLabel(document_.current_filename);
    QFont bold = header_title_->font();
    bold.setBold(true);
    header_title_->setFont(bold);
    layout->addWidget(header_title_);
    layout->addStretch(1);
    world_.zoom_level = 1.0;
    zoom_label_ = new QLabel(zoom_label_text(world_.zoom_level));
    zoom_label_->setMinimumWidth(48);
    zoom_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(zoom_label_);
}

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

    canvas_.set_layer_rule(layering_rule());
    _draw_grid(canvas_, world_);
    view_->set_scroll_region(world_scroll_region(world_));
    registries_.port_links.clear();
}

void ValueStreamTool::_bind_canvas_events() {
    hooks_.set_armed_button_marking = [this](QObject* button) { set_armed_button_marking(button); };
    hooks_.update_all_swimlanes = [this] { update_all_swimlanes(); };
    hooks_.set_pan_cursor = [this](bool pan) {
        if (pan)
            view_->viewport()->setCursor(Qt::SizeAllCursor);
        else
            view_->viewport()->unsetCursor();
    };
    interaction_ctx_ = std::make_unique<InteractionContext>(
        InteractionContext{*element_ctx_, *view_, world_, drag_, palette_state_, hooks_});
    dispatcher_ = std::make_unique<PointerDispatcher>(*interaction_ctx_);
    palette_tracker_ = new PaletteDragTracker(*interaction_ctx_);

    canvas::CanvasInput input;
    input.press = [this](QMouseEvent& e) {
        if (e.button() == Qt::LeftButton) dispatcher_->_on_canvas_button_press(e);
    };
    input.motion = [this](QMouseEvent& e) {
        if (e.buttons().testFlag(Qt::LeftButton)) dispatcher_->_on_canvas_motion(e);
    };
    input.release = [this](QMouseEvent& e) {
        if (e.button() == Qt::LeftButton) dispatcher_->_on_canvas_button_release(e);
    };
    input.double_click = [this](QMouseEvent& e) {
        if (e.button() == Qt::LeftButton) dispatcher_->_on_canvas_double_click(e);
    };
    input.wheel = [this](QWheelEvent& e) { on_wheel(e); };
    input.key_press = [this](QKeyEvent& e) {
        if (e.key() == Qt::Key_Space && !e.isAutoRepeat()) dispatcher_->_on_space_press();
    };
    input.key_release = [this](QKeyEvent& e) {
        if (e.key() == Qt::Key_Space && !e.isAutoRepeat()) {
            dispatcher_->_on_space_release();
            hooks_.set_pan_cursor(false);
        }
    };
    input.xscrolled = [this] { _on_canvas_xscroll(); };
    view_->set_input(std::move(input));
}

void ValueStreamTool::set_initial_interaction_state() {
    palette_state_ = PaletteInsertState{};
    drag_ = CanvasDragState{};
    world_.spacebar_pressed = false;
    world_.canvas_pan_active = false;
    registries_.clear();
    fields_.field_visibility_rules = _build_default_field_visibility_rules(fields_);
}

// ---- Closing ---------------------------------------------------------------

void ValueStreamTool::closeEvent(QCloseEvent* event) {
    if (_on_close())
        event->accept();
    else
        event->ignore();
}

CloseAnswer ValueStreamTool::ask_save_before_close() {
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
            return save_command && save_command();  // a failed save keeps the program open
        case CloseAnswer::No:
            return true;
    }
    return false;
}

// ---- Language --------------------------------------------------------------

void ValueStreamTool::_set_language(const std::string& language) {
    if (!language::is_supported_language(QString::fromStdString(language))) return;
    _reset_armed_element_insert();
    if (!translator_._set_current_language(QString::fromStdString(language))) return;
    document_.current_filename = translator_._placeholder_filename_after_switch(document_.current_filename);
    header_title_->setText(document_.current_filename);
    update_window_title();
    palette_->setFixedWidth(_get_element_column_width(settings_.UI_FONT_SIZE, language));
    _build_element_column();
    _relabel_all_elements();
}

void ValueStreamTool::_relabel_all_elements() {
    // Box field labels are translated in the field layout, marker letters in
    // their own pass; the symbols, rhombs and connectors join with their kinds.
    relabel_all_marker_letters(*element_ctx_);
    relayout_all_four_port_elements(*element_ctx_);
    _ensure_layering_order(canvas_);
}

// ---- Palette ---------------------------------------------------------------

void ValueStreamTool::_build_element_column() {
    PaletteLook look;
    look.translate = [this](std::string_view key) { return _translate(key); };
    look.button_color = [this](std::string_view type, const char* color) {
        const QString base = color ? QString(color) : box_fill_color(box_type_colors_, type);
        return _resolve_fill_color(settings_, base);
    };
    look.font_family = font_family_;
    look.font_size = settings_.UI_FONT_SIZE;
    palette_->_build_element_column(look, [this](PaletteButton* b, QPoint p) { on_palette_press(b, p); });
}

void ValueStreamTool::on_palette_press(PaletteButton* button, QPoint screen_pos) {
    palette_tracker_->_on_element_drag_start(button, button->element_type(), screen_pos);
}

void ValueStreamTool::set_armed_button_marking(QObject* button) {
    for (PaletteButton* b : palette_->buttons())
        b->set_border_color(QColor(b == button ? COLOR_SELECTION : COLOR_BUTTON_FRAME));
}

void ValueStreamTool::_reset_armed_element_insert() { zv::_reset_armed_element_insert(*interaction_ctx_); }

}  // namespace zv
