#pragma once
// A multi-line text field that is one line high and grows with its display
// lines (wrapped lines included) up to a limit, beyond which it scrolls.
// Return confirms instead of breaking the line, Tab moves the focus, and the
// value reads as one line, so a text pasted with line breaks is stored as one.
// Its value holds at most MAX_TEXT_BYTES of UTF-8: typing or pasting past that
// is refused whole, never cut.

#include <QPlainTextEdit>
#include <QString>

namespace zv {

class AutoGrowingTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int DEFAULT_WIDTH_CHARS = 40;
    static constexpr int DEFAULT_MAX_LINES = 6;
    // Longest word still wrapped at word boundaries; its wrapping costs about a millisecond.
    static constexpr int LONGEST_WORD_WRAPPED_AT_BOUNDARIES = 4096;

    explicit AutoGrowingTextField(const QString& initial_text, QWidget* parent = nullptr,
                                  int width_chars = DEFAULT_WIDTH_CHARS, int max_lines = DEFAULT_MAX_LINES);

    // The whole text as one line: carriage returns removed, line feeds as blanks.
    QString value() const;
    // The value is at most MAX_TEXT_BYTES long in UTF-8.
    bool value_fits_limit() const;

    // Display lines of the whole text, wrapped lines included (at least 1).
    int display_line_count() const;
    // Lines the field is high now: the display lines, at least 1, at most the limit.
    int shown_line_count() const { return shown_lines_; }
    int max_lines() const { return max_lines_; }

    // Sets the height from the display lines. Runs after every key release,
    // every resize and once when the event loop is next idle after creation.
    void adjust_height();

signals:
    // Return or the keypad's Enter.
    void enter_pressed();
    // An insertion was refused because the value would have gone over the limit.
    void text_refused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int line_height() const;
    // Qt's wrapping at word boundaries takes time quadratic in a word's
    // length (a minute for a 1 MiB word); a text with a word far longer than
    // any line is wrapped anywhere instead, which breaks that word the same.
    void choose_wrap_mode();
    // Whether replacing the selection by `inserted` keeps the value within the
    // limit; reports the refusal when it does not.
    bool may_insert(const QString& inserted);

    int max_lines_;
    int shown_lines_ = 1;
};

// The field's text as one line (`_get_autogrow_text_value`).
QString _get_autogrow_text_value(const AutoGrowingTextField& field);

}  // namespace zv
