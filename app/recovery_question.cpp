#include "app/recovery_question.h"

#include "app/close_prompt.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

QString recovery_time_text(const QDateTime& written, const QString& language) {
    // The locale's short form, with the year written whole: a copy may be
    // older than this year.
    const QLocale locale(language);
    QString date_format = locale.dateFormat(QLocale::ShortFormat);
    if (!date_format.contains(QStringLiteral("yyyy"))) date_format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(written, date_format + u' ' + locale.timeFormat(QLocale::ShortFormat));
}

RecoveryQuestion::RecoveryQuestion(QWidget* parent, const QString& title, const QString& text,
                                   const std::array<QString, 2>& buttons)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) * 48);
    layout->addWidget(label);
    layout->addSpacing(15);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const int width = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) * 12 + 16;
    const std::array answers = {RecoveryAnswer::open, RecoveryAnswer::remove};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons[i], this);
        button->setObjectName(i == 0 ? "recovery_open" : "recovery_remove");
        button->setMinimumWidth(width);
        button->setAutoDefault(false);
        const RecoveryAnswer answer = answers[i];
        connect(button, &QPushButton::clicked, this, [this, answer] { finish(answer); });
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addLayout(row);
}

void RecoveryQuestion::keyPressEvent(QKeyEvent* event) {
    // Return opens the copy wherever the focus is; Escape keeps it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        finish(RecoveryAnswer::open);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        finish(RecoveryAnswer::keep);
        return;
    }
    QDialog::keyPressEvent(event);
}

void RecoveryQuestion::finish(RecoveryAnswer answer) {
    answer_ = answer;
    accept();
}

RecoveryAnswer run_recovery_question(QWidget* parent, const QString& title, const QString& text,
                                     const std::array<QString, 2>& buttons) {
    RecoveryQuestion question(parent, title, text, buttons);
    question.adjustSize();
    if (parent) question.move(ClosePromptDialog::placement(parent->frameGeometry(), question.frameGeometry().size()));
    question.exec();  // the window's close button leaves the answer at keep
    return question.answer();
}

}  // namespace zv
