#pragma once
// The symbol choice dialog of connectors and rhombs: one image button per
// offered key, five to a row. It only answers the chosen key; setting it on
// the element and re-laying the element is the caller's business.

#include "elements/symbols.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QToolButton;

namespace zv {

class SymbolDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int BUTTONS_PER_ROW = 5;
    static constexpr int PREVIEW_WIDTH = 64;
    static constexpr int SPACE_AROUND_BUTTON = 4;

    // A child window of `parent` at the screen position (moved just enough to
    // lie in the screen's available area), titled `title`, with
    // a button (object name = key) for each key whose 64-wide preview can be
    // made, in the order given; keys without one leave no gap.
    SymbolDialog(QWidget* parent, const QString& title, QPoint screen_position, const std::vector<std::string>& keys,
                 SymbolImages& images);

    // The buttons in layout order.
    const std::vector<QToolButton*>& buttons() const { return buttons_; }
    // The key of the button pressed, none while none was (or when closed otherwise).
    const std::optional<std::string>& chosen_key() const { return chosen_key_; }

protected:
    // Once shown, the window's frame is known: fitted onto the screen again.
    void showEvent(QShowEvent* event) override;

private:
    std::vector<QToolButton*> buttons_;
    std::optional<std::string> chosen_key_;
};

// Runs the dialog modally (it takes all input until closed) and answers the
// chosen key, or none when it was closed otherwise. Keys without a master
// image are dropped first; when no button remains no dialog opens.
std::optional<std::string> choose_symbol(QWidget* parent, const QString& title, QPoint screen_position,
                                         const std::vector<std::string>& keys, SymbolImages& images);

}  // namespace zv
