/*
 * Builds a modal grid of image buttons from the scaled symbol images and records which one was
 * clicked. choose_symbol first filters the keys, then constructs the dialog, runs it and reads the
 * recorded key; a click stores the key and closes the dialog.
 */
#include "elements/symbol_dialog.h"

#include <QGridLayout>
#include <QPixmap>
#include <QToolButton>

namespace zv {

SymbolDialog::SymbolDialog(QWidget* parent, const QString& title, QPoint screen_position,
                           const std::vector<std::string>& keys, SymbolImages& images)
    : QDialog(parent) {
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    auto* grid = new QGridLayout(this);
    // 4 px around every button: 4 at the edge, 4 + 4 between neighbours.
    grid->setContentsMargins(SPACE_AROUND_BUTTON, SPACE_AROUND_BUTTON, SPACE_AROUND_BUTTON, SPACE_AROUND_BUTTON);
    grid->setSpacing(2 * SPACE_AROUND_BUTTON);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    for (const std::string& key : keys) {
        const QImage* preview = _get_scaled_symbol_image(images, key, PREVIEW_WIDTH);
        if (preview == nullptr) continue;
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromStdString(key));
        button->setIcon(QIcon(QPixmap::fromImage(*preview)));
        button->setIconSize(preview->size());
        button->setAutoRaise(true);
        const int index = int(buttons_.size());
        // The index counts buttons made, not keys offered, so skipped keys leave no hole. The
        // eighth button has index 7 and lands in row 1, column 2.
        grid->addWidget(button, index / BUTTONS_PER_ROW, index % BUTTONS_PER_ROW);
        // The key is captured by copy, because the loop variable refers into the caller's list.
        connect(button, &QToolButton::clicked, this, [this, key] {
            chosen_key_ = key;
            accept();
        });
        buttons_.push_back(button);
    }
    move(screen_position);
}

std::optional<std::string> choose_symbol(QWidget* parent, const QString& title, QPoint screen_position,
                                         const std::vector<std::string>& keys, SymbolImages& images) {
    const std::vector<std::string> offered = keys_with_master_image(images, keys);
    if (offered.empty()) return std::nullopt;
    SymbolDialog dialog(parent, title, screen_position, offered, images);
    // A key with a master image can still fail to scale, so the earlier check on the offered keys
    // is not enough.
    if (dialog.buttons().empty()) return std::nullopt;
    dialog.exec();
    // The result of exec is not needed: the key is set only by a click. It is copied out before
    // the dialog is destroyed.
    return dialog.chosen_key();
}

}  // namespace zv
