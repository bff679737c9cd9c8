#pragma once
// Return confirms our dialogs wherever their focus is, on a focused Cancel
// button too: a push button in a dialog would otherwise take Return for
// itself while it has the focus.

#include <initializer_list>

class QPushButton;

namespace zv {

// `ok` becomes the dialog's default button; the `others` never take Return,
// so the dialog hands it to `ok`. Space still presses the focused button.
void make_return_confirm(QPushButton& ok, std::initializer_list<QPushButton*> others);

}  // namespace zv
