#pragma once
// The centred OK and Cancel row our own dialogs end with: OK is the default
// button, so Return confirms wherever the focus is; Cancel rejects.

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace zv {

struct OkCancelButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// Adds the row to `outer`; each button at least `characters` digits wide,
// `gap` pixels apart.
OkCancelButtons add_ok_cancel_row(QDialog& dialog, QBoxLayout& outer, const QString& ok_text,
                                  const QString& cancel_text, int characters, int gap);

}  // namespace zv
