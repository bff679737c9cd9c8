#pragma once
// The label dialog of rhombs, connectors, frames, swimlanes and meanders: one
// row per edited text (a label and a single-line entry), OK and Cancel, and
// for connectors a check box that empties every label. The kinds differ only
// in a small description: title, rows, where the buttons stand. It answers
// the entered texts; writing them into the element is the caller's part.

#include "textfields/formulas.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

enum class LabelDialogKind { rhomb, connector, frame, swimlane, meander };

// What sets the dialogs of the kinds apart.
struct LabelDialogDescription {
    std::string_view title_key;
    // Buttons at the left with the clearing check box after them (connector
    // labels); otherwise the buttons are centred below the entries.
    bool buttons_left_with_clear_box = false;
};
const LabelDialogDescription& label_dialog_description(LabelDialogKind kind);

// One edited text: the translation key of its label and the current text.
struct LabelDialogRow {
    std::string_view label_key;
    QString text;
};

struct LabelDialogResult {
    std::vector<QString> texts;  // the entries as typed, in row order
    bool clear_all = false;      // the clearing check box was set
};

class LabelDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int ENTRY_WIDTH_CHARS = 40;
    static constexpr int BUTTON_WIDTH_CHARS = 14;

    LabelDialog(QWidget* parent, LabelDialogKind kind, const std::vector<LabelDialogRow>& rows,
                const TranslateFunction& translate, QPoint screen_position);

    const std::vector<QLineEdit*>& entries() const { return entries_; }
    QCheckBox* clear_box() const { return clear_box_; }  // nullptr where the kind has none
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    // The red line shown when a text over MAX_TEXT_BYTES was refused.
    QLabel* too_long_line() const { return too_long_line_; }
    LabelDialogResult result_values() const;

private:
    // OK: refused, the dialog staying open, while a text is over the limit.
    void confirm();
    void show_too_long();

    std::vector<QLineEdit*> entries_;
    QCheckBox* clear_box_ = nullptr;
    QLabel* too_long_line_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Runs the dialog modally; the entered values after OK (button or Return),
// nothing after Cancel, Escape or closing the window. No rows: no dialog.
std::optional<LabelDialogResult> run_label_dialog(QWidget* parent, LabelDialogKind kind,
                                                  const std::vector<LabelDialogRow>& rows,
                                                  const TranslateFunction& translate, QPoint screen_position);

}  // namespace zv
