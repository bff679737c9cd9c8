/*
 * Asks a three-way question in a modal dialog and hands back the answer as a value. Button clicks
 * and the Return and Escape keys meet in finish(), which stores the answer and ends the exec()
 * loop. run_close_prompt() builds the dialog on the stack, sizes and places it, waits, and then
 * reads the stored answer.
 */
#include "app/close_prompt.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

ClosePromptDialog::ClosePromptDialog(QWidget* parent, const QString& title, const QString& text,
                                     const std::array<QString, 3>& button_texts)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addSpacing(15);

    auto* row = new QHBoxLayout;
    // Same order as button_texts: the caller passes the texts as yes, no, cancel.
    const CloseAnswer answers[3] = {CloseAnswer::Yes, CloseAnswer::No, CloseAnswer::Cancel};
    // Each button twelve characters wide.
    const int width = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) * 12 + 16;
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(button_texts[i], this);
        button->setObjectName(i == 0 ? "close_yes" : i == 1 ? "close_no" : "close_cancel");
        button->setMinimumWidth(width);
        // An auto-default button with the focus would take Return as its own click; without that,
        // Return is left to keyPressEvent(), which answers yes.
        button->setAutoDefault(false);
        const CloseAnswer answer = answers[i];
        connect(button, &QPushButton::clicked, this, [this, answer] { finish(answer); });
        row->addWidget(button);
    }
    layout->addLayout(row);
}

QPoint ClosePromptDialog::placement(const QRect& parent_geometry, const QSize& dialog_size) {
    // A parent at (100, 100) of 800 x 600 and a dialog of 300 x 120 give x = 100 + 400 - 150 = 350
    // and y = 100 + 300 - 60 - 50 = 290.
    const int x = parent_geometry.x() + parent_geometry.width() / 2 - dialog_size.width() / 2;
    const int y = parent_geometry.y() + parent_geometry.height() / 2 - dialog_size.height() / 2 - 50;
    return {x, y};
}

void ClosePromptDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        finish(CloseAnswer::Yes);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        finish(CloseAnswer::Cancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

void ClosePromptDialog::finish(CloseAnswer answer) {
    answer_ = answer;
    // Cancel is accepted too, so the result of exec() does not tell the answers apart; answer()
    // does.
    accept();
}

CloseAnswer run_close_prompt(QWidget* parent, const QString& title, const QString& text,
                             const std::array<QString, 3>& button_texts) {
    ClosePromptDialog dialog(parent, title, text, button_texts);
    // The size has to be settled first, because the placement is computed from it.
    dialog.adjustSize();
    if (parent) dialog.move(ClosePromptDialog::placement(parent->frameGeometry(), dialog.frameGeometry().size()));
    dialog.exec();  // closing by the window button leaves the answer at cancel
    return dialog.answer();
}

}  // namespace zv
