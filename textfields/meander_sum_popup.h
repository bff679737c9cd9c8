#pragma once
// The popup in which the user edits a meander sum: its title, the automatic
// and manual top and bottom values and which of the two each side shows. It
// works on plain values and reports every change; it stays open, without
// taking the input away from the main window, while the user clicks
// meanders on the canvas into the list of the active side. Storing what it
// reports, picking and highlighting are its owner's business.

#include <QDialog>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <vector>
#include <string_view>

class QButtonGroup;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zv {

enum class MeanderSumSide { top, bottom };
enum class MeanderSumDisplayMode { automatic, manual };

// What the popup's entries and choices hold.
struct MeanderSumPopupValues {
    QString title;
    QString auto_top, auto_bottom;
    QString manual_top, manual_bottom;
    MeanderSumDisplayMode top_mode = MeanderSumDisplayMode::automatic;
    MeanderSumDisplayMode bottom_mode = MeanderSumDisplayMode::automatic;
    bool operator==(const MeanderSumPopupValues&) const = default;
};

class MeanderSumPopup : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(std::string_view key)>;

    // A window of `parent` filled with `values`, the top list active; its
    // texts are the translations of the language table's keys, its labels 20
    // characters of the interface font wide.
    MeanderSumPopup(QWidget* parent, const Translate& translate, const MeanderSumPopupValues& values,
                    const QString& font_family, int ui_font_size);

    // Shows it at its natural size, not resizable, with its top left corner
    // 180 pixels right of the pointer's screen position at the pointer's
    // height, the title entry focused and selected.
    void show_by_pointer(QPoint pointer_screen_position);

    // The entries and choices as they stand.
    MeanderSumPopupValues values() const;
    // Rewrites the two automatic entries (after a recomputation).
    void set_auto_values(const QString& top, const QString& bottom);
    // Makes a side's list the active one: its entry's ring turns red.
    void set_active_side(MeanderSumSide side);
    MeanderSumSide active_side() const { return active_side_; }
    QColor ring_color(MeanderSumSide side) const;

    QLineEdit* title_entry() const { return title_; }
    QLineEdit* auto_entry(MeanderSumSide side) const { return auto_[index(side)]; }
    QLineEdit* manual_entry(MeanderSumSide side) const { return manual_[index(side)]; }
    QRadioButton* mode_choice(MeanderSumSide side, MeanderSumDisplayMode mode) const;
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    // The red line shown when a text over MAX_TEXT_BYTES was refused.
    QLabel* too_long_line() const { return too_long_line_; }

    // OK (the button or Return) and Cancel (the button, Escape or the window's
    // close button) end the popup; each reports once, then it closes. OK is
    // refused, the popup staying open, while an entry holds a text over the
    // limit.
    void accept() override;
    void reject() override;

signals:
    // A click into an automatic entry chose its side's list.
    void side_chosen(MeanderSumSide side);
    // A display mode was chosen: all four values and both modes are to be stored.
    void display_mode_chosen(const MeanderSumPopupValues& values);
    // A manual entry was edited.
    void manual_values_edited(const QString& top, const QString& bottom);
    // OK with everything the popup holds.
    void accepted_values(const MeanderSumPopupValues& values);
    // Cancel: the values from before the popup are to be restored.
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static std::size_t index(MeanderSumSide side) { return side == MeanderSumSide::top ? 0 : 1; }
    // Lines the title row's label and entry up with the rows inside the groups.
    void align_title_row(QGridLayout* title_grid, const std::vector<QLabel*>& labels);

    QLineEdit* title_ = nullptr;
    std::array<QLineEdit*, 2> auto_{};
    std::array<QFrame*, 2> rings_{};
    std::array<QLineEdit*, 2> manual_{};
    std::array<QButtonGroup*, 2> modes_{};
    QLabel* too_long_line_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    MeanderSumSide active_side_ = MeanderSumSide::top;
    bool ended_ = false;
};

}  // namespace zv
