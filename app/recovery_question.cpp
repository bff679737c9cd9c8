#include "app/recovery_question.h"

#include "app/close_prompt.h"

#include <QLocale>

namespace zv {

QString recovery_time_text(const QDateTime& written, const QString& language) {
    // The locale's short form, with the year written whole: a copy may be
    // older than this year.
    const QLocale locale(language);
    QString date_format = locale.dateFormat(QLocale::ShortFormat);
    if (!date_format.contains(QStringLiteral("yyyy"))) date_format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(written, date_format + u' ' + locale.timeFormat(QLocale::ShortFormat));
}

RecoveryAnswer ask_recovery_question(QWidget* parent, const QString& title, const QString& text,
                                     const std::array<QString, 3>& buttons) {
    // The save question's dialog: Return answers yes; Escape and the window's
    // close button answer cancel.
    switch (run_close_prompt(parent, title, text, buttons)) {
        case CloseAnswer::Yes: return RecoveryAnswer::open;
        case CloseAnswer::No: return RecoveryAnswer::remove;
        case CloseAnswer::Cancel: return RecoveryAnswer::keep;
    }
    return RecoveryAnswer::keep;
}

}  // namespace zv
