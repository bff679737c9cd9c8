#pragma once
// The question before the program ends: save, do not save, or stay.

#include <QDialog>
#include <QString>
#include <array>

namespace zv {

enum class CloseAnswer { Yes, No, Cancel };

// The modal dialog: centred text, three buttons side by side. Return answers
// yes; Escape and the window's own close button answer cancel.
class ClosePromptDialog : public QDialog {
    Q_OBJECT
public:
    ClosePromptDialog(QWidget* parent, const QString& title, const QString& text,
                      const std::array<QString, 3>& button_texts);
    CloseAnswer answer() const { return answer_; }

    // Centred on the parent horizontally, 50 pixels above its centre.
    static QPoint placement(const QRect& parent_geometry, const QSize& dialog_size);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(CloseAnswer answer);
    CloseAnswer answer_ = CloseAnswer::Cancel;
};

CloseAnswer run_close_prompt(QWidget* parent, const QString& title, const QString& text,
                             const std::array<QString, 3>& button_texts);

}  // namespace zv
