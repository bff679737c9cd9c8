/*
 * Builds a modeless dialog from plain values and turns clicks and edits in it into signals. The
 * widgets themselves hold the texts and modes, and values() reads them afresh whenever a signal
 * needs them; beside them the popup keeps just the active side and whether it has ended. The
 * entries, rings and mode groups are arrays in which top is 0 and bottom is 1. A click into an
 * automatic entry arrives through the event filter, Return through keyPressEvent, and both ways of
 * ending go through accept or reject. The constructor has to place the rows before it colours the
 * rings and aligns the title row, since both steps work on finished widgets.
 */
#include "textfields/meander_sum_popup.h"

#include "core/constants.h"
#include "textfields/screen_fit.h"
#include "textfields/text_limit.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace zv {

namespace {

// A minimum, counted in widths of the digit 0; a longer translation still widens the column.
constexpr int LABEL_WIDTH_CHARS = 20;
// The pointer stays visible to the left of the popup.
constexpr int OFFSET_RIGHT_OF_POINTER = 180;
constexpr int RING_WIDTH = 1;

// The ids have to stay non-negative: QButtonGroup uses -1 for "no button checked" and negative ids
// for those it assigns itself.
enum ModeId { AUTOMATIC_ID = 0, MANUAL_ID = 1 };

// A group with nothing checked answers -1 and so counts as automatic.
MeanderSumDisplayMode mode_of(const QButtonGroup* group) {
    return group->checkedId() == MANUAL_ID ? MeanderSumDisplayMode::manual : MeanderSumDisplayMode::automatic;
}

// The colour shows only on a frame that fills its background, as the constructor makes the rings
// do.
void set_ring(QFrame* ring, const char* color) {
    QPalette palette = ring->palette();
    palette.setColor(QPalette::Window, QColor(color));
    ring->setPalette(palette);
}

}  // namespace

MeanderSumPopup::MeanderSumPopup(QWidget* parent, const Translate& translate, const MeanderSumPopupValues& values,
                                 const QString& font_family, int ui_font_size)
    : QDialog(parent) {
    setWindowTitle(translate("language_meandersum_dialog_title"));
    // The canvas keeps taking clicks while the popup is open.
    setModal(false);
    setWindowModality(Qt::NonModal);
    // Closing deletes the popup, so it must be created with new, and a pointer to it must not be
    // used after it has ended.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font(font_family);
    font.setPointSize(ui_font_size);
    setFont(font);
    // Measured with the font just set: a digit 8 pixels wide gives labels of at least 160 pixels.
    const int label_width = QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * LABEL_WIDTH_CHARS;

    std::vector<QLabel*> labels;
    // Adding label and field to the grid makes them children of the widget it lays out, so neither
    // needs a parent here. The label is also remembered for align_title_row.
    const auto add_row = [&](QGridLayout* grid, int row, std::string_view key, QWidget* field) {
        auto* label = new QLabel(translate(key));
        label->setMinimumWidth(label_width);
        labels.push_back(label);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    // Every entry sits in a one-pixel margin, the automatic ones' being their
    // ring, so that all entries line up.
    const auto in_margin = [](QWidget* entry) {
        auto* margin = new QFrame;
        auto* margin_layout = new QHBoxLayout(margin);
        margin_layout->setContentsMargins(RING_WIDTH, RING_WIDTH, RING_WIDTH, RING_WIDTH);
        margin_layout->addWidget(entry);
        return margin;
    };
    // Hands back the grid only; align_title_row finds the box again as the parent of a ring.
    const auto group = [&](std::string_view key, QVBoxLayout* into) {
        auto* box = new QGroupBox(translate(key));
        auto* grid = new QGridLayout(box);
        into->addWidget(box);
        return grid;
    };

    auto* layout = new QVBoxLayout(this);
    // The dialog follows its size hint, so it grows by itself when the line about a too long text
    // appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* title_grid = new QGridLayout;
    layout->addLayout(title_grid);
    title_ = new QLineEdit(values.title);
    add_row(title_grid, 0, "language_meandersum_label_title", in_margin(title_));

    QGridLayout* auto_grid = group("language_meandersum_frame_auto", layout);
    const std::array<std::string_view, 2> auto_keys{"language_meandersum_label_auto_top",
                                                    "language_meandersum_label_auto_bottom"};
    const std::array<QString, 2> auto_values{values.auto_top, values.auto_bottom};
    for (std::size_t i = 0; i < 2; ++i) {
        auto_[i] = new QLineEdit(auto_values[i]);
        // A mouse press goes to the entry and not to the dialog, hence the filter.
        auto_[i]->installEventFilter(this);
        rings_[i] = in_margin(auto_[i]);
        rings_[i]->setAutoFillBackground(true);
        add_row(auto_grid, int(i), auto_keys[i], rings_[i]);
    }

    QGridLayout* manual_grid = group("language_meandersum_frame_manual", layout);
    const std::array<std::string_view, 2> manual_keys{"language_meandersum_label_manual_top",
                                                      "language_meandersum_label_manual_bottom"};
    const std::array<QString, 2> manual_values{values.manual_top, values.manual_bottom};
    for (std::size_t i = 0; i < 2; ++i) {
        manual_[i] = new QLineEdit(manual_values[i]);
        add_row(manual_grid, int(i), manual_keys[i], in_margin(manual_[i]));
        // textEdited reports the user's typing but not setText. Both texts are sent whichever of
        // the two entries changed.
        connect(manual_[i], &QLineEdit::textEdited, this,
                [this] { emit manual_values_edited(manual_[0]->text(), manual_[1]->text()); });
    }

    QGridLayout* display_grid = group("language_meandersum_frame_display", layout);
    const std::array<std::string_view, 2> display_keys{"language_meandersum_label_display_top",
                                                       "language_meandersum_label_display_bottom"};
    const std::array<MeanderSumDisplayMode, 2> modes{values.top_mode, values.bottom_mode};
    for (std::size_t i = 0; i < 2; ++i) {
        auto* choices = new QWidget;
        auto* row = new QHBoxLayout(choices);
        row->setContentsMargins(0, 0, 0, 0);
        modes_[i] = new QButtonGroup(this);
        auto* automatic = new QRadioButton(translate("language_meandersum_radio_auto"));
        auto* manual = new QRadioButton(translate("language_meandersum_radio_manual"));
        modes_[i]->addButton(automatic, AUTOMATIC_ID);
        modes_[i]->addButton(manual, MANUAL_ID);
        (modes[i] == MeanderSumDisplayMode::manual ? manual : automatic)->setChecked(true);
        row->addWidget(automatic);
        row->addWidget(manual);
        row->addStretch();
        add_row(display_grid, int(i), display_keys[i], choices);
        // The constructor's parameter hides the method of the same name, so this-> is needed to
        // read the entries as they stand at the click. Checking the initial button above sends no
        // idClicked.
        connect(modes_[i], &QButtonGroup::idClicked, this, [this] { emit display_mode_chosen(this->values()); });
    }

    too_long_line_ = new_text_too_long_line(translate("language_popup_text_text_too_long"));
    layout->addWidget(too_long_line_);
    for (QLineEdit* entry : {title_, auto_[0], auto_[1], manual_[0], manual_[1]})
        limit_entry_text(entry, [this] { too_long_line_->show(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(translate("language_button_ok"));
    cancel_ = new QPushButton(translate("language_button_cancel"));
    // Return means OK wherever the focus is; no button takes it for itself.
    for (QPushButton* button : {ok_, cancel_}) {
        // Push buttons in a QDialog start as auto-default, and a focused one would then click
        // itself on Return.
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &MeanderSumPopup::accept);
    connect(cancel_, &QPushButton::clicked, this, &MeanderSumPopup::reject);

    // Colours both rings for the first time; it sends no side_chosen.
    set_active_side(MeanderSumSide::top);
    align_title_row(title_grid, labels);
}

void MeanderSumPopup::align_title_row(QGridLayout* title_grid, const std::vector<QLabel*>& labels) {
    // One label column for all rows, as wide as the widest label.
    int label_column = 0;
    // With minimum widths of 160 and one label needing 210, every label becomes 210 wide.
    for (const QLabel* label : labels)
        label_column = std::max({label_column, label->sizeHint().width(), label->minimumWidth()});
    for (QLabel* label : labels) label->setMinimumWidth(label_column);
    // The title row stands outside the groups: it takes the space a group
    // keeps inside its frame, so that its entry lines up with theirs.
    auto* group = qobject_cast<QGroupBox*>(rings_[0]->parentWidget());
    // Without a group box and its layout there is nothing to measure, and the title row keeps its
    // default margins.
    if (!group || !group->layout()) return;
    // The popup is not shown yet; polishing applies the style first, on which the margins depend.
    group->ensurePolished();
    const QMargins frame = group->contentsMargins();
    const QMargins inside = group->layout()->contentsMargins();
    // The two margins lie one inside the other, so they add up: a frame of 3 and a layout margin
    // of 9 indent the title row by 12.
    title_grid->setContentsMargins(frame.left() + inside.left(), 0, frame.right() + inside.right(), 0);
    if (auto* grid = qobject_cast<QGridLayout*>(group->layout()))
        title_grid->setHorizontalSpacing(grid->horizontalSpacing());
}

void MeanderSumPopup::show_by_pointer(QPoint pointer_screen_position) {
    adjustSize();
    // The size has to be settled before this call, which fits the frame to the screen. On a single
    // screen 1920 pixels wide, a pointer at 1800 asks for 1980; a popup 400 wide would stick out
    // by 460 and lands at 1520.
    move_onto_screen(*this, pointer_screen_position + QPoint(OFFSET_RIGHT_OF_POINTER, 0));
    show();
    raise();
    activateWindow();
    // Selecting the whole title lets the first typed character replace it.
    title_->setFocus(Qt::OtherFocusReason);
    title_->selectAll();
}

MeanderSumPopupValues MeanderSumPopup::values() const {
    MeanderSumPopupValues v;
    v.title = title_->text();
    v.auto_top = auto_[0]->text();
    v.auto_bottom = auto_[1]->text();
    v.manual_top = manual_[0]->text();
    v.manual_bottom = manual_[1]->text();
    v.top_mode = mode_of(modes_[0]);
    v.bottom_mode = mode_of(modes_[1]);
    return v;
}

// setText does not count as editing, so a recomputation sends none of the popup's signals.
void MeanderSumPopup::set_auto_values(const QString& top, const QString& bottom) {
    auto_[0]->setText(top);
    auto_[1]->setText(bottom);
}

// Recolours both rings, so that exactly one carries the selection colour. It emits nothing; the
// event filter reports a click itself.
void MeanderSumPopup::set_active_side(MeanderSumSide side) {
    active_side_ = side;
    for (const MeanderSumSide s : {MeanderSumSide::top, MeanderSumSide::bottom})
        set_ring(rings_[index(s)], s == side ? COLOR_SELECTION : COLOR_BUTTON_FRAME);
}

// Reads the colour back from the ring, not from the active side.
QColor MeanderSumPopup::ring_color(MeanderSumSide side) const {
    return rings_[index(side)]->palette().color(QPalette::Window);
}

// The cast holds because the constructor puts nothing but radio buttons into these groups.
QRadioButton* MeanderSumPopup::mode_choice(MeanderSumSide side, MeanderSumDisplayMode mode) const {
    return static_cast<QRadioButton*>(
        modes_[index(side)]->button(mode == MeanderSumDisplayMode::manual ? MANUAL_ID : AUTOMATIC_ID));
}

// Checks the entries from top to bottom and stops at the first one over the limit, which gets the
// focus. ended_ is still false then, so OK can be tried again after shortening the text.
void MeanderSumPopup::accept() {
    if (ended_) return;
    for (QLineEdit* entry : {title_, auto_[0], auto_[1], manual_[0], manual_[1]}) {
        if (fits_text_limit(entry->text())) continue;
        too_long_line_->show();
        entry->setFocus();
        return;
    }
    // Set before the signal, so that a slot which ends the popup again causes no second report.
    ended_ = true;
    emit accepted_values(values());
    QDialog::accept();
}

// QDialog brings Escape and the window's close button here as well. After a successful accept the
// flag makes this do nothing.
void MeanderSumPopup::reject() {
    if (ended_) return;
    ended_ = true;
    emit cancelled();
    QDialog::reject();
}

bool MeanderSumPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (const MeanderSumSide side : {MeanderSumSide::top, MeanderSumSide::bottom}) {
            if (watched != auto_[index(side)]) continue;
            // The side changes before the signal goes out, so a slot that asks for active_side()
            // gets the new one. A click into the side already active is reported again.
            set_active_side(side);
            emit side_chosen(side);
        }
    }
    // The entry still takes the click (focus, cursor).
    return QDialog::eventFilter(watched, event);
}

// Return and the keypad's Enter are taken before QDialog sees them, as it would look for a default
// button and find none. Other keys go on to it, among them Escape, which it turns into reject.
void MeanderSumPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace zv
