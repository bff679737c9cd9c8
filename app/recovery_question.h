#pragma once
// The start-up question about a recovery copy: yes (Return) opens it, no
// removes it, and cancel, Escape or closing the question keeps it for the
// next start, so that a copy never goes without the user's word.

#include <QDateTime>
#include <QString>

#include <array>

class QWidget;

namespace zv {

enum class RecoveryAnswer { open, remove, keep };

// "12.03.2027 14:05" in the language's own way of writing a date and time.
QString recovery_time_text(const QDateTime& written, const QString& language);

// `buttons`: the texts of yes, no and cancel.
RecoveryAnswer ask_recovery_question(QWidget* parent, const QString& title, const QString& text,
                                     const std::array<QString, 3>& buttons);

}  // namespace zv
