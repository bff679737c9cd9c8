#pragma once
// The start-up question about a recovery copy: yes opens it, no removes it,
// and closing the question (or Escape) keeps it for the next start, so that
// a copy never goes without the user's word.

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <array>

namespace zv {

enum class RecoveryAnswer { open, remove, keep };

// "12.03.2027 14:05" in the language's own way of writing a date and time.
QString recovery_time_text(const QDateTime& written, const QString& language);

class RecoveryQuestion : public QDialog {
    Q_OBJECT
public:
    // `buttons`: the texts of yes and no.
    RecoveryQuestion(QWidget* parent, const QString& title, const QString& text, const std::array<QString, 2>& buttons);
    RecoveryAnswer answer() const { return answer_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(RecoveryAnswer answer);
    RecoveryAnswer answer_ = RecoveryAnswer::keep;
};

RecoveryAnswer run_recovery_question(QWidget* parent, const QString& title, const QString& text,
                                     const std::array<QString, 2>& buttons);

}  // namespace zv
