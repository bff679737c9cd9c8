/*
 * Builds a modal dialog from a list of rows and hands back what was typed. The entry point refuses
 * an empty row list, then constructs the dialog on the stack, runs it and reads the values before
 * it is destroyed. Row order is the shared contract: the constructor appends one entry per row,
 * and the result lists the texts in that same order. OK goes through a length check that can keep
 * the dialog open, while Cancel rejects directly.
 */
#include "textfields/label_dialog.h"

#include "textfields/return_confirms.h"
#include "textfields/screen_fit.h"
#include "textfields/text_limit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString key_text(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

// Pixel width of that many zeros in the widget's own font: with a zero 8 pixels wide, 40
// characters give 320.
int chars_wide(const QWidget& widget, int chars) {
    return chars * QFontMetrics(widget.font()).horizontalAdvance(QLatin1Char('0'));
}

}  // namespace

// The descriptions are static, so the returned reference stays valid after the call. The return
// after the switch covers a value outside the enumerators.
const LabelDialogDescription& label_dialog_description(LabelDialogKind kind) {
    static const LabelDialogDescription rhomb{"language_rhomb_dialog_title_label", false};
    static const LabelDialogDescription connector{"language_connector_dialog_title_labels", true};
    static const LabelDialogDescription frame{"language_frame_dialog_title", false};
    static const LabelDialogDescription swimlane{"language_swimlane_dialog_title", false};
    static const LabelDialogDescription meander{"language_meander_dialog_title", false};
    switch (kind) {
        case LabelDialogKind::rhomb: return rhomb;
        case LabelDialogKind::connector: return connector;
        case LabelDialogKind::frame: return frame;
        case LabelDialogKind::swimlane: return swimlane;
        case LabelDialogKind::meander: return meander;
    }
    return rhomb;
}

LabelDialog::LabelDialog(QWidget* parent, LabelDialogKind kind, const std::vector<LabelDialogRow>& rows,
                         const TranslateFunction& translate, QPoint screen_position)
    : QDialog(parent) {
    // An empty translate function is allowed; the key itself is then shown.
    const auto tr_key = [&](std::string_view key) { return translate ? translate(key) : key_text(key); };
    const LabelDialogDescription& description = label_dialog_description(kind);
    setWindowTitle(tr_key(description.title_key));
    setWindowModality(Qt::ApplicationModal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 4);
    auto* grid = new QGridLayout;
    // 8 pixels of horizontal and 4 of vertical space around each label and entry.
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const LabelDialogRow& dialog_row : rows) {
        auto* label = new QLabel(tr_key(dialog_row.label_key));
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        auto* entry = new QLineEdit(dialog_row.text);
        entry->setMinimumWidth(chars_wide(*entry, ENTRY_WIDTH_CHARS));
        // This callback is installed before too_long_line_ is created, which is why show_too_long
        // checks the pointer.
        limit_entry_text(entry, [this] { show_too_long(); });
        grid->addWidget(entry, row, 1);
        entries_.push_back(entry);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    // Adding the grid to the dialog's layout makes the dialog the parent of the labels and
    // entries, which then owns them.
    outer->addLayout(grid);

    too_long_line_ = new_text_too_long_line(tr_key("language_popup_text_text_too_long"));
    too_long_line_->setContentsMargins(8, 0, 8, 0);
    outer->addWidget(too_long_line_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 4);
    ok_ = new QPushButton(tr_key("language_button_ok"));
    cancel_ = new QPushButton(tr_key("language_button_cancel"));
    for (QPushButton* button : {ok_, cancel_}) button->setMinimumWidth(chars_wide(*button, BUTTON_WIDTH_CHARS));
    // Return anywhere in the dialog is OK, on a focused Cancel too.
    make_return_confirm(*ok_, {cancel_});
    // With this stretch and the one after the buttons, the row is centred; without it, the
    // trailing stretch pushes everything left.
    if (!description.buttons_left_with_clear_box) buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    if (description.buttons_left_with_clear_box) {
        clear_box_ = new QCheckBox(tr_key("language_connector_checkbox_clear"));
        buttons->addSpacing(8);
        buttons->addWidget(clear_box_);
    }
    buttons->addStretch(1);
    outer->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &LabelDialog::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    move_onto_screen(*this, screen_position);
    if (!entries_.empty()) {
        entries_.front()->setFocus();
        entries_.front()->selectAll();
    }
}

// Stops at the first entry over the limit and focuses it, so accept is reached only when every
// text fits or clearing is chosen.
void LabelDialog::confirm() {
    // The clearing check box takes over no entry text.
    const bool clearing = clear_box_ != nullptr && clear_box_->isChecked();
    for (QLineEdit* entry : entries_) {
        if (clearing || fits_text_limit(entry->text())) continue;
        show_too_long();
        entry->setFocus();
        return;
    }
    accept();
}

void LabelDialog::show_too_long() {
    if (too_long_line_) too_long_line_->show();
}

// The texts are filled in even when clear_all is set, and may then exceed the limit, so callers
// need to look at clear_all first.
LabelDialogResult LabelDialog::result_values() const {
    LabelDialogResult values;
    for (const QLineEdit* entry : entries_) values.texts.push_back(entry->text());
    values.clear_all = clear_box_ != nullptr && clear_box_->isChecked();
    return values;
}

std::optional<LabelDialogResult> run_label_dialog(QWidget* parent, LabelDialogKind kind,
                                                  const std::vector<LabelDialogRow>& rows,
                                                  const TranslateFunction& translate, QPoint screen_position) {
    // An empty optional means nothing was confirmed; OK with emptied entries still returns a
    // result, holding empty texts.
    if (rows.empty()) return std::nullopt;
    LabelDialog dialog(parent, kind, rows, translate, screen_position);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.result_values();
}

}  // namespace zv
