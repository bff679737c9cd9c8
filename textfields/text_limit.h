#pragma once
// The one limit on a text the user enters (MAX_TEXT_BYTES of UTF-8): the
// editors take texts up to it and refuse longer input whole, with a red line
// in the dialog, instead of cutting it.

#include <QString>
#include <QStringView>

#include <functional>

class QLabel;
class QLineEdit;

namespace zv {

// The text's length in UTF-8 bytes, counted without converting it.
qsizetype utf8_length(QStringView text);

// At most MAX_TEXT_BYTES in UTF-8.
bool fits_text_limit(QStringView text);

// Makes an entry hold texts up to the limit (a QLineEdit cuts at 32,767
// characters by default) and refuse, whole, any edit that would take it over,
// typed, pasted or dropped; `on_refused` is told of each refusal.
void limit_entry_text(QLineEdit* entry, std::function<void()> on_refused);

// The line a dialog shows when it refuses a text: red, hidden until shown.
QLabel* new_text_too_long_line(const QString& text);

}  // namespace zv
