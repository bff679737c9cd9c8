/*
 * Makes one button the dialog's default and strips the rest of both default flags, skipping null
 * pointers.
 */
#include "textfields/return_confirms.h"

#include <QPushButton>

namespace zv {

void make_return_confirm(QPushButton& ok, std::initializer_list<QPushButton*> others) {
    ok.setDefault(true);
    for (QPushButton* button : others) {
        if (!button) continue;
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

}  // namespace zv
