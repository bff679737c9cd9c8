#include "textfields/auto_growing_text_field.h"

#include "core/constants.h"
#include "textfields/text_limit.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Inner space between the border and the text.
constexpr int INNER_SPACE_X = 3;
constexpr int INNER_SPACE_Y = 2;

// The UTF-8 length of what `_get_autogrow_text_value` makes of the text,
// counted without building it: carriage returns go, line and paragraph
// separators become one blank each.
qsizetype value_length(QStringView text) {
    qsizetype bytes = utf8_length(text);
    for (const QChar c : text) {
        if (c == u'\r')
            bytes -= 1;
        else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            bytes -= 2;
    }
    return bytes;
}

// Characters of the longest run without white space in the document.
qsizetype longest_word(const QTextDocument& document) {
    qsizetype longest = 0;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        qsizetype run = 0;
        for (const QChar c : block.text()) {
            run = c.isSpace() ? 0 : run + 1;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

}  // namespace

AutoGrowingTextField::AutoGrowingTextField(const QString& initial_text, QWidget* parent, int width_chars,
                                           int max_lines)
    : QPlainTextEdit(parent), max_lines_(std::max(1, max_lines)) {
    setObjectName(QStringLiteral("autogrow_text_field"));
    // A one-pixel border that shows where the focus is.
    setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #7a7a7a; background: white; }"
                                 "QPlainTextEdit:focus { border: 1px solid #0078d7; }"));
    setViewportMargins(INNER_SPACE_X, INNER_SPACE_Y, INNER_SPACE_X, INNER_SPACE_Y);
    document()->setDocumentMargin(0);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Words wrap at their boundaries; a word longer than the line is broken.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The field grows instead of showing scroll bars; past its limit it
    // scrolls with the cursor.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setUndoRedoEnabled(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const QFontMetrics metrics(font());
    setMinimumWidth(width_chars * metrics.horizontalAdvance(QLatin1Char('0')) + 2 * INNER_SPACE_X + 2);

    // Told before the layout is, so the mode is right when the text is laid out.
    connect(document(), &QTextDocument::contentsChange, this, &AutoGrowingTextField::choose_wrap_mode);
    setPlainText(initial_text);
    moveCursor(QTextCursor::Start);
    shown_lines_ = 1;
    setFixedHeight(line_height() + 2 * INNER_SPACE_Y + 2);
    connect(this, &QPlainTextEdit::textChanged, this, &AutoGrowingTextField::adjust_height);
    // The wrapping is known only once the field has its width.
    QTimer::singleShot(0, this, &AutoGrowingTextField::adjust_height);
}

void AutoGrowingTextField::choose_wrap_mode() {
    const QTextOption::WrapMode mode = longest_word(*document()) > LONGEST_WORD_WRAPPED_AT_BOUNDARIES
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode) setWordWrapMode(mode);
}

QString AutoGrowingTextField::value() const { return _get_autogrow_text_value(*this); }

bool AutoGrowingTextField::value_fits_limit() const { return value_length(toPlainText()) <= MAX_TEXT_BYTES; }

bool AutoGrowingTextField::may_insert(const QString& inserted) {
    const QTextCursor cursor = textCursor();
    const qsizetype after =
        value_length(toPlainText()) - value_length(cursor.selectedText()) + value_length(inserted);
    if (after <= MAX_TEXT_BYTES) return true;
    emit text_refused();
    return false;
}

// Takes the height of the first line as laid out, rounded up so that no line is cut off; before
// any layout exists the font's line spacing stands in.
int AutoGrowingTextField::line_height() const {
    const QTextBlock first = document()->firstBlock();
    if (first.isValid() && first.layout() && first.layout()->lineCount() > 0)
        return static_cast<int>(std::ceil(first.layout()->lineAt(0).height()));
    return QFontMetrics(font()).lineSpacing();
}

int AutoGrowingTextField::display_line_count() const {
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    int lines = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block);  // lays the block out when it was not yet
        // An empty paragraph still takes a line: one paragraph wrapped into three lines and an
        // empty one make 3 + 1 = 4.
        lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    }
    return std::max(1, lines);
}

void AutoGrowingTextField::adjust_height() {
    shown_lines_ = std::clamp(display_line_count(), 1, max_lines_);
    // What border and margins take is measured from the live widget. With three lines of 15 pixels
    // and 6 pixels around them the field becomes 51 high. If the measure is not positive, the
    // constants are used.
    const int chrome = height() - viewport()->height();
    const int wanted = shown_lines_ * line_height() + (chrome > 0 ? chrome : 2 * INNER_SPACE_Y + 2);
    if (wanted != height()) setFixedHeight(wanted);
    ensureCursorVisible();
}

void AutoGrowingTextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit enter_pressed();
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.front().isPrint() && !isReadOnly() && !may_insert(typed)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AutoGrowingTextField::insertFromMimeData(const QMimeData* source) {
    // A paste or drop that would go over the limit is refused whole, not cut.
    if (source && source->hasText() && !may_insert(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void AutoGrowingTextField::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !may_insert(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void AutoGrowingTextField::keyReleaseEvent(QKeyEvent* event) {
    QPlainTextEdit::keyReleaseEvent(event);
    adjust_height();
}

// A new width can change the wrapping and with it the number of lines.
void AutoGrowingTextField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    adjust_height();
}

QString _get_autogrow_text_value(const AutoGrowingTextField& field) {
    QString text = field.toPlainText();
    // Carriage returns go first, so that "a\r\nb" becomes "a b" with one blank, not two.
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    text.replace(QChar::ParagraphSeparator, u' ');
    text.replace(QChar::LineSeparator, u' ');
    return text;
}

}  // namespace zv
