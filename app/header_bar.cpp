/*
 * Builds the header controls inside one throwaway widget, body_, and keeps what must outlive them
 * in plain members: file name, zoom text, search text and search state. The constructor and
 * rebuild() both go through build(), which saves the search text, deletes the old body and fills a
 * new one from look_, icons_ and those members. The setters change the member and the live widget
 * together, so the next build shows the same state. User actions leave through callbacks_.
 */
#include "app/header_bar.h"

#include "app/flag_selector.h"
#include "core/constants.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace zv {

// Takes what follows the last separator of either kind. For "C:\maps/line.json" the separators are
// at 2 and 7, so the name starts at 8. Without a separator both searches give -1 and the whole
// name is returned; a name ending in a separator gives an empty text.
QString file_base_name(const QString& file_name) {
    const qsizetype slash = std::max(file_name.lastIndexOf('/'), file_name.lastIndexOf('\\'));
    return file_name.mid(slash + 1);
}

namespace {

// Widths given in characters, as the width of "0" in the font.
int char_width(const QFont& font, int characters) {
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * characters;
}

}  // namespace

HeaderBar::HeaderBar(const HeaderLook& look, const HeaderIcons& icons, HeaderCallbacks callbacks, QWidget* parent)
    : QFrame(parent), look_(look), icons_(icons), callbacks_(std::move(callbacks)) {
    setObjectName("header_bar");
    setFrameShape(QFrame::NoFrame);
    // This outer layout stays for the life of the header. It has to exist before build(), which
    // puts body_ into layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
}

// Only the look is replaced; icons and callbacks stay those given to the constructor.
void HeaderBar::rebuild(const HeaderLook& look) {
    look_ = look;
    build();
}

// These getters are defined here because the header only forward-declares QToolButton, and the
// conversion to QAbstractButton needs the full type.
QAbstractButton* HeaderBar::search_toggle() const { return search_toggle_; }
QAbstractButton* HeaderBar::menu_button() const { return menu_button_; }
QAbstractButton* HeaderBar::save_button() const { return save_button_; }
QAbstractButton* HeaderBar::align_button() const { return align_button_; }
QAbstractButton* HeaderBar::zoom_in_button() const { return zoom_in_button_; }
QAbstractButton* HeaderBar::zoom_out_button() const { return zoom_out_button_; }

QToolButton* HeaderBar::icon_button(const QImage& icon, const char* object_name,
                                    const std::function<void()>& callback, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(object_name);
    // A click must not take the keyboard focus, so typing can go on in the search field after a
    // button is used.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QPixmap pixmap = QPixmap::fromImage(icon);
    button->setIcon(QIcon(pixmap));
    // Logical pixels: a double-density icon is shown at the size of its 1× one.
    button->setIconSize(pixmap.deviceIndependentSize().toSize());
    // At least three characters wide; a larger icon keeps its own size.
    button->setMinimumWidth(char_width(button->font(), 3) + 6);
    // The button holds its own copy of the callback, so a later change to callbacks_ would reach
    // it only after a rebuild. An empty callback makes the click do nothing.
    connect(button, &QToolButton::clicked, this, [callback] {
        if (callback) callback();
    });
    return button;
}

void HeaderBar::build() {
    // The text is read before the old field is deleted below. In the first build there is no field
    // yet and search_text_ keeps its empty start value.
    if (search_entry_) search_text_ = search_entry_->text();
    if (body_) {
        layout()->removeWidget(body_);
        // Deletes all controls of the previous build at once, as they are children of body_. The
        // widget pointers dangle until they are assigned again further down, so no setter may run
        // in between.
        delete body_;
    }
    body_ = new QWidget(this);
    layout()->addWidget(body_);

    QFont ui_font(look_.font_family);
    ui_font.setPointSize(look_.ui_font_size);
    QFont bold_font = ui_font;
    bold_font.setBold(true);
    QFont title_font = bold_font;
    title_font.setPointSize(look_.ui_font_size + 4);
    // Set before the controls are made: the icon buttons get no font of their own and work out
    // their minimum width from the one inherited here.
    body_->setFont(ui_font);

    auto* grid = new QGridLayout(body_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Column 1 takes all spare width. The middle and the right part share that cell, one aligned
    // to its left and the other to its right edge.
    grid->setColumnStretch(1, 1);

    // Left: the application name in a frame as wide as the palette below it.
    auto* left = new QFrame(body_);
    left->setObjectName("header_left");
    // The holder around this frame adds 5 pixels on each side, so a palette width of 260 makes the
    // column 270 wide.
    left->setFixedWidth(look_.palette_width);
    auto* left_row = new QHBoxLayout(left);
    left_row->setContentsMargins(0, 0, 25, 0);
    title_ = new QLabel(look_.translate("language_app_name"), left);
    title_->setObjectName("header_title");
    title_->setFont(title_font);
    left_row->addWidget(title_);
    left_row->addStretch(1);
    auto* left_holder = new QWidget(body_);
    auto* left_holder_row = new QHBoxLayout(left_holder);
    left_holder_row->setContentsMargins(5, 5, 5, 5);
    left_holder_row->addWidget(left);
    grid->addWidget(left_holder, 0, 0);

    // Middle: search, then the file name.
    auto* middle = new QWidget(body_);
    middle->setObjectName("header_middle");
    auto* mid = new QHBoxLayout(middle);
    mid->setContentsMargins(0, 0, 0, 0);
    mid->setSpacing(0);
    search_label_ = new QLabel(look_.translate("language_header_search"), middle);
    search_label_->setObjectName("header_search_label");
    search_label_->setFont(bold_font);
    mid->addWidget(search_label_);
    mid->addSpacing(5);
    search_entry_ = new QLineEdit(middle);
    search_entry_->setObjectName("header_search");
    search_entry_->setFont(ui_font);
    // Room for 24 digits plus 8 pixels; with a "0" 7 pixels wide that is 176.
    search_entry_->setFixedWidth(char_width(ui_font, 24) + 8);
    search_entry_->setText(search_text_);
    // The filter sees key presses before the line edit does, which lets eventFilter() take Escape
    // for itself.
    search_entry_->installEventFilter(this);
    mid->addWidget(search_entry_);
    mid->addSpacing(8);
    search_toggle_ = icon_button(icons_.search_start, "header_search_toggle", callbacks_.search_toggle, middle);
    mid->addWidget(search_toggle_);
    mid->addSpacing(20 + 15);
    file_caption_ = new QLabel(look_.translate("language_header_file"), middle);
    file_caption_->setObjectName("header_file_caption");
    file_caption_->setFont(bold_font);
    mid->addWidget(file_caption_);
    mid->addSpacing(5);
    file_label_ = new QLabel(file_base_name(file_name_), middle);
    file_label_->setObjectName("header_file_name");
    file_label_->setFont(ui_font);
    // A fixed width keeps the layout still when the file changes; a name that needs more room is
    // cut off at the right.
    file_label_->setFixedWidth(char_width(ui_font, 60));
    file_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mid->addWidget(file_label_);
    mid->addSpacing(20);
    grid->addWidget(middle, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);

    // Right: the commands, reading menu, save, align, zoom out, zoom in,
    // zoom, language. The gaps are the sums of the neighbours' own spacing.
    auto* right = new QWidget(body_);
    right->setObjectName("header_right");
    auto* row = new QHBoxLayout(right);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(0);
    row->addSpacing(40);
    menu_button_ = icon_button(icons_.menu, "header_menu", callbacks_.menu, right);
    row->addWidget(menu_button_);
    row->addSpacing(5 + 25);
    save_button_ = icon_button(icons_.save, "header_save", callbacks_.save, right);
    row->addWidget(save_button_);
    row->addSpacing(5 + 25);
    align_button_ = icon_button(icons_.align, "header_align", callbacks_.align, right);
    row->addWidget(align_button_);
    row->addSpacing(25 + 5);
    zoom_out_button_ = icon_button(icons_.zoom_out, "header_zoom_out", callbacks_.zoom_out, right);
    row->addWidget(zoom_out_button_);
    row->addSpacing(5 + 5);
    zoom_in_button_ = icon_button(icons_.zoom_in, "header_zoom_in", callbacks_.zoom_in, right);
    row->addWidget(zoom_in_button_);
    row->addSpacing(5 + 5);
    zoom_label_ = new QLabel(zoom_text_, right);
    zoom_label_->setObjectName("header_zoom");
    zoom_label_->setFont(ui_font);
    zoom_label_->setFixedWidth(char_width(ui_font, 5));
    // Right-aligned in a fixed width, so the end of the text and the controls beside it stay put
    // when the number of digits changes.
    zoom_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(zoom_label_);
    row->addSpacing(10 + 5);
    language_selector_ = _create_flag_selector(right, look_.language, callbacks_.choose_language, icons_.flags,
                                               /*boxed=*/false);
    language_selector_->setObjectName("header_language");
    row->addWidget(language_selector_);
    row->addSpacing(10);
    // Added last, so it lies above the middle part where the two meet.
    grid->addWidget(right, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    right->raise();

    // Connected after the text is restored: a rebuild is no change of the text.
    connect(search_entry_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (callbacks_.search_text_changed) callbacks_.search_text_changed(text);
    });
    // Unlike the buttons, these two connections look the callback up in callbacks_ at the time of
    // the signal.
    connect(search_entry_, &QLineEdit::returnPressed, this, [this] {
        if (callbacks_.search_return) callbacks_.search_return();
    });
    // The new toggle was made with the start icon and the new field with its default text colour;
    // this puts the state of a running search back on both.
    set_search_running(search_running_);
}

// Returning true ends the handling of Escape here, so neither the line edit nor its parents get
// that key press. The type is tested before the cast, since only a key event may be read as
// QKeyEvent. Other events take the normal path.
bool HeaderBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_entry_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (callbacks_.search_escape) callbacks_.search_escape();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void HeaderBar::set_file_name(const QString& current_filename) {
    // The full name is kept, and build() derives the label from it again.
    file_name_ = current_filename;
    file_label_->setText(file_base_name(file_name_));
}

void HeaderBar::set_zoom_text(const QString& text) {
    zoom_text_ = text;
    zoom_label_->setText(text);
}

void HeaderBar::set_search_running(bool running) {
    search_running_ = running;
    const QPixmap pixmap = QPixmap::fromImage(running ? icons_.search_stop : icons_.search_start);
    search_toggle_->setIcon(QIcon(pixmap));
    // Starts from the field's current palette so that only the text colour changes. The icon size
    // is left alone and stays the one taken from the start icon.
    QPalette pal = search_entry_->palette();
    pal.setColor(QPalette::Text, running ? QColor(COLOR_SELECTION) : QColor(Qt::black));
    search_entry_->setPalette(pal);
}

void HeaderBar::set_language(const std::string& language) {
    // Keeps look_ in step with the flag shown. A rebuild replaces it with the language of the look
    // passed in, so the caller has to supply the current one there.
    look_.language = language;
    language_selector_->set_language(language);
}

}  // namespace zv
