#include "elements/symbol_dialog.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

namespace zv {
namespace {

// The dialog opens at the pointer's place but moves just enough to lie
// wholly in the available area of the screen there: near the right or
// bottom edge its last buttons were out of reach.
QPoint fitted_on_screen(QPoint at, QSize size) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return at;
    const QRect area = screen->availableGeometry();
    const int x = std::max(area.left(), std::min(at.x(), area.left() + area.width() - size.width()));
    const int y = std::max(area.top(), std::min(at.y(), area.top() + area.height() - size.height()));
    return {x, y};
}

}  // namespace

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
    // Drawn at the density of the screen the dialog opens on, so that the
    // pictures are sharp on a high-density one.
    const qreal ratio = devicePixelRatioF();
    for (const std::string& key : keys) {
        const QImage preview = _symbol_image_for_screen(images, key, PREVIEW_WIDTH, ratio);
        if (preview.isNull()) continue;
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromStdString(key));
        button->setIcon(QIcon(QPixmap::fromImage(preview)));
        button->setIconSize(preview.deviceIndependentSize().toSize());
        button->setAutoRaise(true);
        const int index = int(buttons_.size());
        grid->addWidget(button, index / BUTTONS_PER_ROW, index % BUTTONS_PER_ROW);
        connect(button, &QToolButton::clicked, this, [this, key] {
            chosen_key_ = key;
            accept();
        });
        buttons_.push_back(button);
    }
    // The title bar is not part of the size yet; the style's measure stands in.
    const QSize framed = sizeHint() + QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    move(fitted_on_screen(screen_position, framed));
}

void SymbolDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QRect frame = frameGeometry();
    const QPoint fitted = fitted_on_screen(frame.topLeft(), frame.size());
    if (fitted != frame.topLeft()) move(fitted);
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
