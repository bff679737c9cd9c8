/*
 * Builds the scrollable column of palette buttons and passes presses on them to a handler. A
 * rebuild discards the old scroll area with its buttons and makes new ones from palette_types(),
 * taking texts, colours and font from the given look. Button pointers are therefore good only
 * until the next rebuild. Wheel events on the viewport are caught by an event filter, which moves
 * the scroll bar itself.
 */
#include "app/element_palette.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <map>

namespace zv {

// A size outside the table uses the row for 10, and an unknown language uses 240. So 11 with "es"
// gives 308 + 20 = 328, while 14 with "fr" gives 240 + 20 = 260.
int _get_element_column_width(int ui_font_size, std::string_view language) {
    static const std::map<int, std::map<std::string_view, int>> widths = {
        {9, {{"de", 216}, {"en", 216}, {"es", 252}}},
        {10, {{"de", 240}, {"en", 240}, {"es", 280}}},
        {11, {{"de", 264}, {"en", 264}, {"es", 308}}},
        {12, {{"de", 288}, {"en", 288}, {"es", 336}}},
    };
    constexpr int scroll_bar = 20;
    auto row = widths.find(ui_font_size);
    if (row == widths.end()) row = widths.find(10);
    const auto cell = row->second.find(language);
    return (cell == row->second.end() ? 240 : cell->second) + scroll_bar;
}

namespace {

// The palette colour alone is not painted on a plain child widget; auto-fill makes it visible.
// face_color() and border_color() read the same Window role back.
void fill_background(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

}  // namespace

PaletteButton::PaletteButton(const QString& text, const QString& color, std::string element_type,
                             const QString& font_family, int font_size, PressHandler on_press, QWidget* parent)
    : QFrame(parent), element_type_(std::move(element_type)), on_press_(std::move(on_press)) {
    setFrameShape(QFrame::NoFrame);
    // A press must not pull the keyboard focus away from where it is.
    setFocusPolicy(Qt::NoFocus);
    fill_background(this, QColor(COLOR_BUTTON_FRAME));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    label_ = new QLabel(text, this);
    QFont font(font_family);
    font.setPointSize(font_size);
    label_->setFont(font);
    label_->setAlignment(Qt::AlignCenter);
    label_->setContentsMargins(4, 3, 4, 3);
    label_->setWordWrap(true);
    fill_background(label_, QColor(color));
    layout->addWidget(label_);
    setCursor(Qt::OpenHandCursor);
}

QString PaletteButton::text() const { return label_->text(); }
QColor PaletteButton::face_color() const { return label_->palette().color(QPalette::Window); }
QColor PaletteButton::border_color() const { return palette().color(QPalette::Window); }
void PaletteButton::set_border_color(const QColor& color) { fill_background(this, color); }

void PaletteButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Passes screen coordinates, which stay meaningful once the pointer has left the button.
    if (on_press_) on_press_(this, event->globalPosition().toPoint());
    event->accept();
}

// Motion and release during a palette press belong to the palette tracking.
void PaletteButton::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void PaletteButton::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

ElementPalette::ElementPalette(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

// Returns null when no button carries the type, which is also the case before the first build.
PaletteButton* ElementPalette::button_for(std::string_view element_type) const {
    for (auto* b : buttons_)
        if (b->element_type() == element_type) return b;
    return nullptr;
}

void ElementPalette::_build_element_column(const PaletteLook& look, const PaletteButton::PressHandler& on_press) {
    if (scroll_) {
        // Taken off first, so that no event from the viewport being destroyed comes back to
        // eventFilter(), which uses scroll_.
        scroll_->viewport()->removeEventFilter(this);
        delete scroll_;
    }
    // The buttons were children inside the deleted scroll area, so these pointers are dead by now.
    buttons_.clear();

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, because _get_element_column_width() reserves room for it whatever the content.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->verticalScrollBar()->setSingleStep(20);
    // Wheel events arrive at the viewport, not at the scroll area, so the filter sits there.
    scroll_->viewport()->installEventFilter(this);
    layout()->addWidget(scroll_);

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QFont heading_font(look.font_family);
    heading_font.setPointSize(look.font_size);
    heading_font.setBold(true);

    std::string_view section;
    auto add_separator = [&] {
        column->addSpacing(8);
        auto* line = new QFrame(inner);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        column->addWidget(line);
        column->addSpacing(8);
    };
    for (const PaletteType& entry : palette_types()) {
        // A heading is made whenever the key changes, so palette_types() has to list the types of
        // one section together; a section split in two would get two headings.
        if (entry.section_key != section) {
            if (!section.empty()) add_separator();
            auto* heading = new QLabel(look.translate(entry.section_key), inner);
            heading->setFont(heading_font);
            // section still holds the previous key here. Empty means the first heading, which
            // needs its own 5 pixels on top; later ones have the separator's spacing.
            heading->setContentsMargins(5, section.empty() ? 5 : 0, 0, 2);
            column->addWidget(heading);
            section = entry.section_key;
        }
        const std::string key = "language_button_" + std::string(entry.type);
        auto* button = new PaletteButton(look.translate(key), look.button_color(entry.type, entry.button_color),
                                         std::string(entry.type), look.font_family, look.font_size,
                                         on_press, inner);
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(5, 2, 5, 2);
        holder->addWidget(button);
        column->addLayout(holder);
        buttons_.push_back(button);
    }
    add_separator();
    // Takes up spare height, so a short column stays at the top instead of spreading out.
    column->addStretch(1);
    // The scroll area takes ownership of inner, which is how the next rebuild frees all of it. The
    // layout has to be in place before this call.
    scroll_->setWidget(inner);
}

bool ElementPalette::eventFilter(QObject* watched, QEvent* event) {
    // The wheel scrolls the palette by whole notches: delta / 120 units.
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Turning down is negative in Qt but raises the scroll value, hence the minus: -240 gives
        // 2 units, and with a single step of 20 the column moves by 40 pixels.
        const int units = -(wheel->angleDelta().y() / 120);
        QScrollBar* bar = scroll_->verticalScrollBar();
        bar->setValue(bar->value() + units * bar->singleStep());
        // Stops the event here; passed on, the scroll area would scroll a second time.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace zv
