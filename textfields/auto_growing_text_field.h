#pragma once
// A multi-line text field that is one line high and grows with its display
// lines (wrapped lines included) up to a limit, beyond which it scrolls.
// Return confirms instead of breaking the line, Tab moves the focus, and the
// value reads as one line, so a text pasted with line breaks is stored as one.

#include <QPlainTextEdit>
#include <QString>

namespace zv {

class AutoGrowingTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int DEFAULT_WIDTH_CHARS = 40;
    static constexpr int DEFAULT_MAX_LINES = 6;

    explicit AutoGrowingTextField(const QString& initial_text, QWidget* parent = nullptr,
                                  int width_chars = DEFAULT_WIDTH_CHARS, int max_lines = DEFAULT_MAX_LINES);

    // The whole text as one line: carriage returns removed, line feeds as blanks.
    QString value() const;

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int line_height() const;

    int max_lines_;
    int shown_lines_ = 1;
};

// The field's text as one line (`_get_autogrow_text_value`).
QString _get_autogrow_text_value(const AutoGrowingTextField& field);

}  // namespace zv
