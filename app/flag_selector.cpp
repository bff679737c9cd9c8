/*
 * Shows the current language as a clickable flag and, on a left press, opens a separate window
 * below it with one row per language. show_list() creates and places that window, then gives it
 * the mouse and keyboard grab, so the list has to work out for itself which row a press hits. A
 * hit goes back to the selector through choose(), which closes the list, changes the flag and
 * queues the caller's handler. Choosing, Escape and a press outside all end in close_list(), where
 * the grabs are returned. The selector watches the list through a QPointer, while the list holds a
 * bare reference to the selector.
 */
#include "app/flag_selector.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr const char* ARROW_FONT = "Segoe MDL2 Assets";
constexpr char16_t ARROW_GLYPH = 0xE70D;
constexpr int ARROW_POINT_SIZE = 7;
constexpr const char* ARROW_COLOR = "#333333";

// Changes one role in a copy of the widget's palette, so its other colours stay. Both steps are
// needed: Qt does not paint a child's Window colour by itself unless autoFillBackground is set.
void fill_background(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

// The drop-down arrow: the icon font's chevron where that font exists, else
// a small drawn triangle of the same size, so the selector reads the same.
class DropDownArrow : public QWidget {
public:
    explicit DropDownArrow(QWidget* parent) : QWidget(parent) {
        // Decides once which form is used; sizeHint() and paintEvent() both follow this flag.
        // Without the icon font, the application's font at the same point size still sets the
        // triangle's measure.
        has_icon_font_ = QFontDatabase::families().contains(QString::fromLatin1(ARROW_FONT));
        QFont font(has_icon_font_ ? QString::fromLatin1(ARROW_FONT) : QApplication::font().family());
        font.setPointSize(ARROW_POINT_SIZE);
        setFont(font);
        // Lets a press on the arrow fall through to the selector underneath, which opens the list.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        const int glyph = has_icon_font_ ? metrics.horizontalAdvance(QChar(ARROW_GLYPH)) : triangle_width();
        return {glyph, metrics.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color(ARROW_COLOR);
        if (has_icon_font_) {
            painter.setPen(color);
            painter.drawText(rect(), Qt::AlignCenter, QString(QChar(ARROW_GLYPH)));
            return;
        }
        // With a font height of 12 the triangle is 8 wide and 4 high. In a widget of 8 × 20 it
        // starts at (0, 8) and its tip points down at (4, 12).
        const double w = triangle_width();
        const double h = w / 2.0;
        const double x = (width() - w) / 2.0;
        const double y = (height() - h) / 2.0;
        QPainterPath path;
        path.moveTo(x, y);
        path.lineTo(x + w, y);
        path.lineTo(x + w / 2.0, y + h);
        path.closeSubpath();
        painter.fillPath(path, color);
    }

private:
    // Multiplies before dividing, so the integer division loses less: a height of 12 gives 24 / 3
    // = 8. A height of 9 gives 6, which is raised to the minimum of 7.
    int triangle_width() const { return std::max(7, QFontMetrics(font()).height() * 2 / 3); }
    bool has_icon_font_ = false;
};

}  // namespace

// ---------------------------------------------------------------- the list

FlagList::FlagList(FlagSelector& selector, QWidget* window)
    : QFrame(window, Qt::Tool | Qt::FramelessWindowHint), selector_(selector) {
    setObjectName("flag_list");
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the hover colour
    // would not follow the pointer.
    setMouseTracking(true);
    // The list's own background is the border colour; a white frame one
    // pixel inside it leaves a one-pixel border.
    fill_background(this, QColor(FLAG_SELECTOR_BORDER));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto* inner = new QWidget(this);
    inner->setAttribute(Qt::WA_TransparentForMouseEvents);
    fill_background(inner, Qt::white);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The index in rows_ must stay the index in FLAG_LANGUAGES, because mousePressEvent() uses the
    // row number to pick the language code.
    for (const char* code : FLAG_LANGUAGES) {
        auto* row = new QLabel(inner);
        row->setObjectName(QStringLiteral("flag_row_") + code);
        row->setPixmap(QPixmap::fromImage(selector.flag_of(code)));
        row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->setContentsMargins(4, 3, 4, 3);
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        fill_background(row, Qt::white);
        column->addWidget(row);
        rows_.push_back(row);
    }
    outer->addWidget(inner);

    // Has to be read before show_list() grabs the input; afterwards these calls would answer the
    // list itself.
    previous_mouse_grabber_ = QWidget::mouseGrabber();
    previous_keyboard_grabber_ = QWidget::keyboardGrabber();
    previous_modal_ = QApplication::activeModalWidget();
}

// Covers a list destroyed without close_list(), for example together with its parent window. After
// close_list() the grabs are already given up and may belong to someone else.
FlagList::~FlagList() {
    if (!closed_) {
        releaseMouse();
        releaseKeyboard();
    }
}

// Works once; the flag is set first, so a further call returns at once. Deletion is deferred
// because the call often comes from the list's own event handlers, which must still finish on a
// live object.
void FlagList::close_list() {
    if (closed_) return;
    closed_ = true;
    releaseMouse();
    releaseKeyboard();
    hide();
    deleteLater();
    // The QPointer would become null only when the deferred deletion runs. Clearing it now lets
    // show_list() open a new list straight away.
    if (selector_.list_ == this) selector_.list_ = nullptr;
    // Hand the input back to whoever had it, if it is still there.
    if (previous_mouse_grabber_ && previous_mouse_grabber_->isVisible()) previous_mouse_grabber_->grabMouse();
    if (previous_keyboard_grabber_ && previous_keyboard_grabber_->isVisible())
        previous_keyboard_grabber_->grabKeyboard();
    if (previous_modal_ && previous_modal_->isVisible()) {
        previous_modal_->raise();
        previous_modal_->activateWindow();
    }
}

// Compares in each row's own coordinates, since a grabbed mouse can report positions anywhere on
// the screen. Returns -1 when no row is hit.
int FlagList::row_at(QPoint global) const {
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const QLabel* row = rows_[static_cast<size_t>(i)];
        if (row->rect().contains(row->mapFromGlobal(global))) return i;
    }
    return -1;
}

// A row of -1 means no hover. Going from 0 to 2 turns row 0 white and colours row 2; going from 2
// to -1 only turns row 2 white.
void FlagList::set_hover(int row) {
    if (row == hover_) return;
    if (hover_ >= 0) fill_background(rows_[static_cast<size_t>(hover_)], Qt::white);
    hover_ = row;
    if (hover_ >= 0) fill_background(rows_[static_cast<size_t>(hover_)], QColor(FLAG_SELECTOR_HOVER));
}

// The list holds the grab, so every press of the program arrives here,
// inside the list or not.
void FlagList::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // The closed_ test drops presses that arrive between close_list() and the deferred deletion.
    if (closed_ || event->button() != Qt::LeftButton) return;
    const QPoint global = event->globalPosition().toPoint();
    const int row = row_at(global);
    if (row >= 0) {
        // choose() closes this list, so nothing more may be done with it here than return.
        selector_.choose(FLAG_LANGUAGES[row]);
        return;
    }
    // A press on the one-pixel border hits no row but lies inside rect(), so the list stays open.
    if (!rect().contains(mapFromGlobal(global))) close_list();
}

// The release of the press that opened the list lands here too; it means nothing.
void FlagList::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void FlagList::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!closed_) set_hover(row_at(event->globalPosition().toPoint()));
}

void FlagList::keyPressEvent(QKeyEvent* event) {
    // Accepts every key, so none is passed on to the parent while the list has the keyboard; only
    // Escape has an effect.
    event->accept();
    if (event->key() == Qt::Key_Escape) close_list();
}

// ------------------------------------------------------------ the selector

FlagSelector::FlagSelector(const std::map<std::string, QImage>& flags, const std::string& initial_language,
                           OnSelect on_select, bool boxed, QWidget* parent)
    : QFrame(parent), flags_(flags), language_(initial_language), on_select_(std::move(on_select)), boxed_(boxed) {
    setObjectName("flag_selector");
    setCursor(Qt::PointingHandCursor);
    QPalette pal = palette();
    if (boxed_) {
        setFrameShape(QFrame::Box);
        setFrameShadow(QFrame::Plain);
        setLineWidth(1);
        // A plain QFrame box is drawn in the WindowText colour, so this role sets the border.
        pal.setColor(QPalette::WindowText, QColor(FLAG_SELECTOR_BORDER));
        pal.setColor(QPalette::Window, Qt::white);
    } else {
        setFrameShape(QFrame::NoFrame);
        const QColor themed = QApplication::palette().color(QPalette::Window);
        pal.setColor(QPalette::Window, themed.isValid() ? themed : QColor("#f0f0f0"));
    }
    setPalette(pal);
    setAutoFillBackground(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    flag_label_ = new QLabel(this);
    flag_label_->setObjectName("flag_selector_flag");
    flag_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    flag_label_->setContentsMargins(4, 0, 4, 0);
    flag_label_->setAlignment(Qt::AlignCenter);
    flag_label_->setPixmap(QPixmap::fromImage(flag_of(language_)));
    row->addWidget(flag_label_);
    row->addSpacing(5);
    row->addWidget(new DropDownArrow(this));
    row->addSpacing(5);
}

FlagSelector::~FlagSelector() {
    // The list refers to this selector; it must not outlive it.
    if (FlagList* list = list_.data()) {
        // close_list() returns the grabs but only schedules the deletion, so the list is also
        // deleted here, before the selector it refers to is gone. The local pointer is needed
        // because close_list() sets list_ to null.
        list->close_list();
        delete list;
    }
}

// Falls back to "de", then to a null image if that is absent too. With flags for "de" and "en",
// asking for "es" gives the German one, though language_ still says "es".
QImage FlagSelector::flag_of(const std::string& language) const {
    auto it = flags_.find(language);
    if (it == flags_.end()) it = flags_.find("de");
    return it == flags_.end() ? QImage() : it->second;
}

void FlagSelector::set_language(const std::string& language) {
    language_ = language;
    flag_label_->setPixmap(QPixmap::fromImage(flag_of(language_)));
}

void FlagSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    event->accept();
    show_list();
}

void FlagSelector::show_list() {
    // One list at a time: while one is open, a further call changes nothing.
    if (list_) return;
    list_ = new FlagList(*this, window());
    list_->adjustSize();
    // At least as wide as the selector: a selector of 60 and a list hint of 34 give 60, a hint of
    // 80 gives 80.
    list_->resize(std::max(width(), list_->sizeHint().width()), list_->sizeHint().height());
    list_->move(mapToGlobal(QPoint(0, height())));
    list_->show();
    list_->raise();
    list_->activateWindow();
    list_->setFocus(Qt::PopupFocusReason);
    // Qt lets only visible widgets grab the input, so this must follow show().
    list_->grabMouse();
    list_->grabKeyboard();
}

// Closes the list first, so the grabs are back with their former holders before the handler runs.
// The timer is tied to window() and the lambda holds copies of the handler and the code, so the
// call still happens if this selector is destroyed in the meantime.
void FlagSelector::choose(const std::string& language) {
    if (list_) list_->close_list();
    set_language(language);
    // Deferred: the handler may rebuild the header, and this selector with it.
    if (on_select_) QTimer::singleShot(0, window(), [on_select = on_select_, language] { on_select(language); });
}

FlagSelector* _create_flag_selector(QWidget* parent, const std::string& initial_language,
                                    FlagSelector::OnSelect on_select, const std::map<std::string, QImage>& flags,
                                    bool boxed) {
    return new FlagSelector(flags, initial_language, std::move(on_select), boxed, parent);
}

}  // namespace zv
