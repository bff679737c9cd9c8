/*
 * Builds the button row and wires it to the dialog's accept and reject; the dialog is the buttons'
 * parent and deletes them, so the returned pointers are valid no longer than it is.
 */
#include "app/dialog_buttons.h"

#include "textfields/return_confirms.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace zv {

OkCancelButtons add_ok_cancel_row(QDialog& dialog, QBoxLayout& outer, const QString& ok_text,
                                  const QString& cancel_text, int characters, int gap) {
    auto* row = new QHBoxLayout();
    row->setSpacing(gap);
    OkCancelButtons buttons{new QPushButton(ok_text, &dialog), new QPushButton(cancel_text, &dialog)};
    for (QPushButton* button : {buttons.ok, buttons.cancel})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0'))));
    make_return_confirm(*buttons.ok, {buttons.cancel});
    // This stretch and the equal one at the end keep the pair centred.
    row->addStretch(1);
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    row->addStretch(1);
    outer.addLayout(row);
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return buttons;
}

}  // namespace zv
