/*
 * Shows the fields of each box type as rows of a scrolling grid, where the user names them, sets
 * sources and visibility, adds fields and drags rows. The state is in model_ and the widgets in
 * rows_, row for row in the same order. Edits wait in the widgets until sync_model_from_widgets
 * copies them by position, so it must run before the model is read, extended or sorted.
 * rebuild_content sorts the model and makes the widgets anew. A drag moves only widgets and a list
 * of positions; end_drag then applies the order to both sides. confirm checks the names and
 * accepts.
 */
#include "textfields/textfields_dialog.h"

#include "core/constants.h"
#include "textfields/screen_fit.h"
#include "textfields/text_limit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <numeric>

namespace zv {

namespace {

// The four rules in the order of their columns 6 to 9.
constexpr std::array<std::string_view, 4> RULES = {VISIBILITY_ALWAYS, VISIBILITY_IF_FILLED, VISIBILITY_EDIT,
                                                   VISIBILITY_SETUP};
constexpr int FIRST_RULE_COLUMN = 6;
// Also the end of the rule columns: the four rules start at 6 and fill 6 to 9, so a fifth rule
// would have to move this column.
constexpr int MOVE_COLUMN = 10;
constexpr int SWATCH_WIDTH = 24;
constexpr int SWATCH_HEIGHT = 14;
constexpr int SCROLL_UNIT = 20;  // pixels per wheel notch and autoscroll step
constexpr const char* READ_ONLY_BACKGROUND = "#e6e6e6";
constexpr const char* HANDLE_HIGHLIGHT = "#cce4ff";

// The index is the column. The constructor reads one key for each of the COLUMN_COUNT columns, so
// the two sizes have to agree.
constexpr std::array<std::string_view, 11> HEADING_KEYS = {
    "language_fieldsettings_col_boxtype",  "language_fieldsettings_col_color",
    "language_fieldsettings_col_field",    "language_fieldsettings_col_standard",
    "language_fieldsettings_col_user",     "language_fieldsettings_col_valuestream",
    "language_fieldsettings_always",       "language_fieldsettings_if_filled",
    "language_fieldsettings_edit",         "language_fieldsettings_setup",
    "language_fieldsettings_col_movement",
};

// False for OVERALL_RULE_INDIVIDUAL, which the overall choice can hold but a single row cannot.
bool is_rule(std::string_view rule) { return std::find(RULES.begin(), RULES.end(), rule) != RULES.end(); }

// Columns 0 and 2 sit left with 6 pixels on the right; the others are centred
// with 6 pixels on each side.
bool is_left_column(int column) { return column == 0 || column == 2; }
// What a column adds to its content: 6 pixels on the right only, or 6 on each side, which makes
// 12.
int side_space(int column) { return is_left_column(column) ? 6 : 12; }
Qt::Alignment column_alignment(int column) {
    return is_left_column(column) ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
}

// A font set in pixels reports a point size of -1; the size change is skipped then.
QLabel* italic_label(const QString& text, int point_size_delta = 0) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setItalic(true);
    if (point_size_delta != 0 && font.pointSize() > 0) font.setPointSize(font.pointSize() + point_size_delta);
    label->setFont(font);
    return label;
}

QLabel* bold_label(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

int entry_width(const QWidget& sample) {
    // 42 characters of the entry font plus the frame and inner margins of a line edit.
    return TextfieldsDialog::ENTRY_WIDTH_CHARS * QFontMetrics(sample.font()).horizontalAdvance(QLatin1Char('0')) + 8;
}

// Without an icon an arrow is drawn, so the handle has something to show. A given icon keeps its
// proportions and may fill only part of the square.
QPixmap move_pixmap(const QImage& icon, int side) {
    if (!icon.isNull())
        return QPixmap::fromImage(icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPixmap drawn(side, side);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.drawText(drawn.rect(), Qt::AlignCenter, QStringLiteral("↕"));
    return drawn;
}

}  // namespace

TextfieldsDialog::TextfieldsDialog(QWidget* parent, TextfieldDialogModel model, TextfieldsDialogLook look,
                                   QPoint pointer)
    : QDialog(parent), model_(std::move(model)), look_(std::move(look)) {
    // Without a translation function the key itself is shown.
    const auto tr = [this](std::string_view key) {
        return look_.translate ? look_.translate(key) : QString::fromUtf8(key.data(), qsizetype(key.size()));
    };
    setWindowTitle(tr("language_fieldsettings_dialog_title_setup"));
    setWindowModality(Qt::ApplicationModal);

    // Column widths: the larger of heading and content, plus the side spaces,
    // shared by the heading row and the rows so that they line up.
    std::array<int, COLUMN_COUNT> content{};
    {
        QLabel sample_bold;
        QFont bold = sample_bold.font();
        bold.setBold(true);
        const QFontMetrics bold_metrics(bold);
        // Types without rows get no section, so their names must not widen the first column.
        for (const auto& [box_type, rows] : model_)
            if (!rows.empty())
                content[0] = std::max(content[0], bold_metrics.horizontalAdvance(tr("language_button_" + box_type)));
        content[1] = SWATCH_WIDTH;
        content[MOVE_COLUMN] = SWATCH_WIDTH;
        QLineEdit sample_entry;
        content[2] = entry_width(sample_entry);
        for (int column = 0; column < COLUMN_COUNT; ++column) {
            const int heading = bold_metrics.horizontalAdvance(tr(HEADING_KEYS[column]));
            // A swatch of 24 pixels under a heading 10 wide gives 24 + 12 = 36; under a heading 50
            // wide the column gets 62.
            column_widths_[column] = std::max(heading, content[column]) + side_space(column);
        }
    }
    const int heading_width = std::accumulate(column_widths_.begin(), column_widths_.end(), 0);
    // The first 20 are the left and right margins of the outer layout, 10 each. The other 20 stay
    // free beside the rows for the vertical scroll bar.
    const int width = heading_width + 20 + 20;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    outer->setSpacing(0);

    QString hint = tr("language_fieldsettings_hint_text");
    hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto* hint_label = new QLabel(hint);
    hint_label->setWordWrap(true);
    // The dialog width less 40 is the width of the headings, so the text wraps in line with the
    // table below it.
    hint_label->setFixedWidth(width - 40);
    hint_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outer->addWidget(hint_label);
    outer->addSpacing(8);

    auto* headings = new QWidget;
    auto* heading_grid = new QGridLayout(headings);
    heading_grid->setContentsMargins(0, 0, 0, 0);
    heading_grid->setHorizontalSpacing(0);
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        heading_grid->setColumnMinimumWidth(column, column_widths_[column]);
        heading_grid->addWidget(bold_label(tr(HEADING_KEYS[column])), 0, column, column_alignment(column));
    }
    // Fixed to the sum of the columns: in a wider widget the grid would share out the rest, and
    // the headings would no longer stand above their columns.
    headings->setFixedWidth(heading_width);
    outer->addWidget(headings, 0, Qt::AlignLeft);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the room for the rows stays the same whether or not they fill the list.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->verticalScrollBar()->setSingleStep(SCROLL_UNIT);
    // The rows keep their natural size; the content is sized after each rebuild.
    scroll_->setWidgetResizable(false);
    rows_widget_ = new QWidget;
    grid_ = new QGridLayout(rows_widget_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(0);
    grid_->setVerticalSpacing(2);
    grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (int column = 0; column < COLUMN_COUNT; ++column) grid_->setColumnMinimumWidth(column, column_widths_[column]);
    // The layout is in place before this call, as QScrollArea asks for; the scroll area then owns
    // the widget.
    scroll_->setWidget(rows_widget_);
    // Lets eventFilter replace the wheel handling of the list with its own step.
    scroll_->viewport()->installEventFilter(this);
    outer->addWidget(scroll_, 1);

    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    outer->addSpacing(4);
    outer->addWidget(separator);

    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("textfields_dialog_message"));
    message_->setStyleSheet(QStringLiteral("color: #FF0000;"));
    message_->setWordWrap(true);
    // A hidden label takes no room. When it appears, the list gives up the height, being the one
    // part with a stretch in a dialog of fixed size.
    message_->hide();
    outer->addWidget(message_);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 6, 0, 0);
    bottom->setSpacing(6);
    ok_ = new QPushButton(tr("language_button_ok"));
    cancel_ = new QPushButton(tr("language_button_cancel"));
    for (QPushButton* button : {ok_, cancel_}) {
        button->setMinimumWidth(BUTTON_WIDTH_CHARS * QFontMetrics(button->font()).horizontalAdvance(QLatin1Char('0')));
        // The dialog binds no Return: a focused button must not take it either.
        button->setAutoDefault(false);
        button->setDefault(false);
        bottom->addWidget(button);
    }
    bottom->addSpacing(12);
    bottom->addWidget(bold_label(tr("language_fieldsettings_overall")));
    auto* overall_group = new QButtonGroup(this);
    const std::array<std::pair<std::string_view, std::string_view>, 5> overall = {{
        {OVERALL_RULE_INDIVIDUAL, "language_fieldsettings_individual"},
        {VISIBILITY_ALWAYS, "language_fieldsettings_always"},
        {VISIBILITY_IF_FILLED, "language_fieldsettings_if_filled"},
        {VISIBILITY_EDIT, "language_fieldsettings_edit"},
        {VISIBILITY_SETUP, "language_fieldsettings_setup"},
    }};
    for (const auto& [rule, key] : overall) {
        auto* button = new QRadioButton(tr(key));
        overall_group->addButton(button);
        bottom->addWidget(button);
        overall_buttons_.emplace_back(std::string(rule), button);
        // The others listen to clicked, which comes from the user only. setChecked, used to show
        // the computed rule, does not emit it and so cannot set all rows by accident.
        if (rule == OVERALL_RULE_INDIVIDUAL)
            button->setEnabled(false);  // shows a mixed state only
        else
            connect(button, &QRadioButton::clicked, this, [this, r = std::string(rule)] { choose_overall_rule(r); });
    }
    bottom->addStretch(1);
    outer->addLayout(bottom);

    // OK goes through confirm, which can refuse; cancel closes at once.
    connect(ok_, &QPushButton::clicked, this, &TextfieldsDialog::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    autoscroll_ = new QTimer(this);
    autoscroll_->setInterval(AUTOSCROLL_INTERVAL_MS);
    connect(autoscroll_, &QTimer::timeout, this, &TextfieldsDialog::autoscroll_tick);

    // Needs the scroll area, the grid and the overall buttons to exist, because it ends by reading
    // the rows back and ticking the overall rule.
    rebuild_content();

    setFixedSize(width, DIALOG_HEIGHT);
    // The position asked for puts the right edge 80 pixels to the right of the pointer: with the
    // pointer at 900 and a width of 700 the left edge is at 280 and the right one at 980.
    move_onto_screen(*this, QPoint(pointer.x() - width + 80, pointer.y()));
}

// An unknown type, or one without fields, gives a shared empty list, so callers can loop without a
// check. The reference is good until the next rebuild.
const std::vector<TextfieldsDialog::RowWidgets>& TextfieldsDialog::row_widgets(std::string_view box_type) const {
    static const std::vector<RowWidgets> none;
    const auto it = rows_.find(box_type);
    return it == rows_.end() ? none : it->second;
}

// Null for a type without a section.
QPushButton* TextfieldsDialog::add_button(std::string_view box_type) const {
    const auto it = add_buttons_.find(box_type);
    return it == add_buttons_.end() ? nullptr : it->second;
}

QRadioButton* TextfieldsDialog::overall_button(std::string_view rule) const {
    for (const auto& [name, button] : overall_buttons_)
        if (name == rule) return button;
    return nullptr;
}

// ---- Content -------------------------------------------------------------------

void TextfieldsDialog::rebuild_content() {
    // Hiding a focused row widget would hand the focus on from widget to
    // widget, and the list would scroll after it to wherever it stops; with
    // the focus taken off first, the list keeps its place.
    if (QWidget* focused = QApplication::focusWidget(); focused && rows_widget_->isAncestorOf(focused))
        focused->clearFocus();
    // Kept across the rebuild and set again once the content has its new size.
    const int scrolled_to = scroll_->verticalScrollBar()->value();
    // Called from event handlers of the old widgets too: they go once control
    // has returned to the event loop.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        // The old widgets live on until the event loop deletes them; hidden, they do not show
        // through the new rows in the meantime.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt gives the item to the caller. Deleting it leaves the widget alone, which goes by
        // deleteLater.
        delete item;
    }
    // The lists hold plain pointers to the widgets just given up, so they are emptied before
    // anything can look a row up.
    rows_.clear();
    add_buttons_.clear();

    const auto tr = [this](std::string_view key) {
        return look_.translate ? look_.translate(key) : QString::fromUtf8(key.data(), qsizetype(key.size()));
    };
    // A 10 point font gives a handle of 18 pixels. QFontInfo also knows a point size for a font
    // that was set in pixels.
    const int handle_side = QFontInfo(font()).pointSize() + 8;
    int grid_row = 0;
    for (auto& [box_type, rows] : model_) {
        if (rows.empty()) continue;  // the round element types get no section
        // Sorted before the widgets are made, so that widget i belongs to row i; the copying back
        // relies on that.
        _sort_dialog_rows_for_display(rows);
        std::vector<RowWidgets>& widgets = rows_[box_type];
        const auto colour_it = look_.type_colors.find(box_type);
        const QString colour = colour_it == look_.type_colors.end() ? QStringLiteral("#ffffff") : colour_it->second;

        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TextfieldDialogRow& row = rows[i];
            RowWidgets w;
            w.box_type = box_type;
            w.field_id = row.field_id;
            w.grid_row = grid_row;
            // Notes each cell with its column. A drag moves a row by this list, so a widget put
            // into the grid without it would stay behind.
            const auto add = [&](QWidget* widget, int column) {
                grid_->addWidget(widget, grid_row, column, column_alignment(column));
                w.cells.emplace_back(widget, column);
            };

            // Only the first row carries the type's name. As that row cannot be dragged, the name
            // stays at the top of its section.
            add(i == 0 ? bold_label(tr("language_button_" + box_type)) : new QLabel, 0);

            auto* swatch = new QFrame;
            swatch->setFixedSize(SWATCH_WIDTH, SWATCH_HEIGHT);
            swatch->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid #888888; }").arg(colour));
            add(swatch, 1);

            const QString name = QString::fromStdString(row.field_name);
            // The text shown may differ from the stored name. For built-in fields that does no
            // harm, since read-only entries are not copied back.
            w.entry = new QLineEdit(look_.field_label ? look_.field_label(box_type, row.field_id, name) : name);
            w.entry->setFixedWidth(column_widths_[2] - side_space(2));
            limit_entry_text(w.entry, [this] { show_message("language_popup_text_text_too_long"); });
            // Being read-only is what the other methods go by later: such an entry is not copied
            // back, not checked for length and not offered for renaming.
            if (row.is_builtin) {
                w.entry->setReadOnly(true);
                w.entry->setStyleSheet(
                    QStringLiteral("QLineEdit { background: %1; color: black; }").arg(READ_ONLY_BACKGROUND));
            } else if (row.is_new_field) {
                w.entry->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #FF0000; }"));
            }
            add(w.entry, 2);

            // Built-in rows have signs in the source columns and no check boxes, so user and state
            // stay null and need a test before use.
            add(row.is_builtin ? italic_label(QStringLiteral("✓")) : italic_label(QStringLiteral("---")), 3);
            if (row.is_builtin) {
                add(new QLabel(QStringLiteral("---")), 4);
                add(new QLabel(QStringLiteral("✓")), 5);
            } else {
                w.user = new QCheckBox;
                w.user->setChecked(row.source_user);
                add(w.user, 4);
                w.state = new QCheckBox;
                w.state->setChecked(row.source_state);
                add(w.state, 5);
            }

            // The first row has no choice of rule, so its entries in rules stay null and it always
            // counts as VISIBILITY_ALWAYS.
            if (i == 0) {
                for (int column = FIRST_RULE_COLUMN; column < MOVE_COLUMN; ++column)
                    add(new QLabel(QStringLiteral("---")), column);
            } else {
                // All radio buttons share one parent; without a group for each row, a choice in
                // one row would clear the others. The entry owns the group, so it goes with the
                // row.
                w.rule_group = new QButtonGroup(w.entry);
                for (std::size_t r = 0; r < RULES.size(); ++r) {
                    auto* button = new QRadioButton;
                    w.rules[r] = button;
                    w.rule_group->addButton(button);
                    button->setChecked(row.visibility == RULES[r]);
                    add(button, FIRST_RULE_COLUMN + static_cast<int>(r));
                    // A click copies the rows back at once, so the overall choice follows. The
                    // check boxes have no such connection; their state is read at the next copy.
                    connect(button, &QRadioButton::clicked, this, [this] { sync_model_from_widgets(); });
                }
            }

            if (is_movable_dialog_row(row)) {
                w.handle = new QLabel;
                w.handle->setObjectName(QStringLiteral("move_handle"));
                w.handle->setPixmap(move_pixmap(look_.move_icon, handle_side));
                w.handle->setCursor(Qt::SizeVerCursor);
                // Mouse events on the handle arrive in eventFilter, which knows a handle by the
                // object name set above.
                w.handle->installEventFilter(this);
                add(w.handle, MOVE_COLUMN);
            } else {
                add(italic_label(QStringLiteral("---"), -1), MOVE_COLUMN);
            }

            if (pending_focus_ && pending_focus_->first == box_type && pending_focus_->second == row.field_id) {
                QLineEdit* entry = w.entry;
                // Put off until the event loop runs, when the new rows have been laid out and
                // shown. With the entry as context, the call is dropped if another rebuild deletes
                // the entry first.
                QTimer::singleShot(0, entry, [this, entry] {
                    // Focus given by code does not scroll the list by itself.
                    scroll_->ensureWidgetVisible(entry);
                    entry->setFocus();
                    entry->selectAll();
                });
            }
            widgets.push_back(std::move(w));
            ++grid_row;
        }

        auto* plus = new QPushButton(QStringLiteral("+"));
        plus->setAutoDefault(false);
        plus->setFixedWidth(4 * QFontMetrics(plus->font()).horizontalAdvance(QLatin1Char('0')) + 12);
        plus->setObjectName(QStringLiteral("add_field_") + QString::fromStdString(box_type));
        auto* plus_cell = new QWidget;
        auto* plus_layout = new QHBoxLayout(plus_cell);
        plus_layout->setContentsMargins(2, 0, 0, 8);
        plus_layout->addWidget(plus);
        plus_layout->addStretch(1);
        // The button has a grid row of its own below the fields. A type with 19 fields starting at
        // grid row 0 has it in row 19, and the next type starts at 20.
        grid_->addWidget(plus_cell, grid_row, 2, Qt::AlignLeft | Qt::AlignTop);
        add_buttons_[box_type] = plus;
        // The type is captured by value. The rebuild that add_field sets off gives up this very
        // button, but deletes it later, so the captured text lasts until the call is over.
        connect(plus, &QPushButton::clicked, this, [this, type = box_type] { add_field(type); });
        ++grid_row;
    }
    // New children of a shown widget appear only later; the size is wanted now.
    for (int i = 0; i < grid_->count(); ++i)
        if (QWidget* widget = grid_->itemAt(i)->widget()) widget->show();
    // Lays the grid out now and not at the next event, so that adjustSize works with the new rows.
    grid_->activate();
    rows_widget_->adjustSize();
    // A scroll bar cuts a value to its range, so this has to wait until the content is resized;
    // against a shorter range the old place would be lost.
    scroll_->verticalScrollBar()->setValue(scrolled_to);

    // Nothing was edited since the rows were made; this brings the overall rule up to date.
    sync_model_from_widgets();
    pending_focus_.reset();
}

// Matches row i with widget i, so both lists must be in the same order. They are, even during a
// drag, because end_drag is what reorders them, and it does so together.
void TextfieldsDialog::sync_model_from_widgets() {
    for (auto& [box_type, rows] : model_) {
        const auto it = rows_.find(box_type);
        if (it == rows_.end()) continue;
        const std::vector<RowWidgets>& widgets = it->second;
        for (std::size_t i = 0; i < rows.size() && i < widgets.size(); ++i) {
            TextfieldDialogRow& row = rows[i];
            const RowWidgets& w = widgets[i];
            // Built-in names are not the dialog's to change; an emptied entry
            // keeps the previous name.
            if (!w.entry->isReadOnly()) {
                // Blanks at both ends are dropped: "   Ruestzeit" is stored as "Ruestzeit".
                const QString name = w.entry->text().trimmed();
                if (!name.isEmpty()) row.field_name = name.toStdString();
            }
            if (!row.is_first)
                for (std::size_t r = 0; r < RULES.size(); ++r)
                    if (w.rules[r] && w.rules[r]->isChecked()) row.visibility = std::string(RULES[r]);
            if (w.user) row.source_user = w.user->isChecked();
            if (w.state) row.source_state = w.state->isChecked();
            row.source_standard = row.is_builtin;
            // Also sets right a row that has just become the first and still has the rule it had
            // further down.
            if (row.is_first) row.visibility = std::string(VISIBILITY_ALWAYS);
        }
    }
    update_overall_choice();
}

// Works out the rule from the model, so the model has to be up to date. The result is kept for
// confirm as well as shown.
void TextfieldsDialog::update_overall_choice() {
    overall_rule_ = _compute_overall_rule(model_);
    if (QRadioButton* button = overall_button(overall_rule_)) button->setChecked(true);
}

// Copies the rows first, so that names and boxes edited since are not lost, then sets the rule in
// the model and on the buttons. If the buttons kept their old choice, the next copy would write it
// back.
void TextfieldsDialog::choose_overall_rule(std::string_view rule) {
    sync_model_from_widgets();
    _set_overall_rule(model_, rule);
    // An unknown rule gives the index 4, one past the end, and then no button is touched.
    const auto index = std::find(RULES.begin(), RULES.end(), rule) - RULES.begin();
    for (auto& [box_type, widgets] : rows_)
        for (RowWidgets& w : widgets)
            if (index < static_cast<std::ptrdiff_t>(RULES.size()) && w.rules[index]) w.rules[index]->setChecked(true);
    update_overall_choice();
}

void TextfieldsDialog::add_field(const std::string& box_type) {
    // Typed names are still in the entries only, and the rebuild below throws those away.
    sync_model_from_widgets();
    const auto tr = [this](std::string_view key) {
        return look_.translate ? look_.translate(key) : QString::fromUtf8(key.data(), qsizetype(key.size()));
    };
    const std::size_t position =
        _add_dialog_field(model_, box_type, tr("language_fieldsettings_new_field_default_name").toStdString());
    // Type and id are copied before the rebuild, as sorting can move the row this reference points
    // into. They still name the field after its widgets have been replaced.
    const std::string& id = model_[box_type][position].field_id;
    added_fields_.emplace_back(box_type, id);
    pending_focus_ = std::pair{box_type, id};
    rebuild_content();
}

void TextfieldsDialog::confirm() {
    // OK during a drag keeps the order reached so far, and the checks below then see model and
    // widgets in the same order.
    if (drag_) end_drag(true);
    // A field added here needs a name: refuse OK and keep everything typed.
    for (const auto& [box_type, field_id] : added_fields_) {
        for (const RowWidgets& w : row_widgets(box_type)) {
            if (w.field_id != field_id) continue;
            // A field with neither box ticked is not kept, so it may go without a name.
            const bool kept = (w.user && w.user->isChecked()) || (w.state && w.state->isChecked());
            // Reads the entry and not the model: the model keeps the previous name when an entry
            // is emptied, so it would never show the gap.
            if (!kept || !w.entry->text().trimmed().isEmpty()) continue;
            show_message("language_fieldsettings_error_empty_name");
            scroll_->ensureWidgetVisible(w.entry);
            w.entry->setFocus();
            return;
        }
    }
    // Covers older fields as well as added ones. The validator is attached after an entry has its
    // first text and judges edits only, so a long name that was there from the start is caught
    // here. Blanks at the ends do not count.
    for (const auto& [box_type, widgets] : rows_) {
        for (const RowWidgets& w : widgets) {
            if (w.entry->isReadOnly() || fits_text_limit(w.entry->text().trimmed())) continue;
            show_message("language_popup_text_text_too_long");
            scroll_->ensureWidgetVisible(w.entry);
            w.entry->setFocus();
            return;
        }
    }
    // Comes after the checks on the entries and before the search for duplicates, which looks at
    // the model.
    sync_model_from_widgets();
    if (refuse_duplicate_name()) return;
    // The copy above has just renewed overall_rule_. When the rows differ it is no rule, and each
    // row keeps its own.
    if (is_rule(overall_rule_)) _set_overall_rule(model_, overall_rule_);
    accept();
}

bool TextfieldsDialog::refuse_duplicate_name() {
    // With the label function given, a name also clashes with the text another field shows, not
    // only with its stored name.
    const std::optional<DuplicateFieldName> duplicate = _find_duplicate_field_name(model_, look_.field_label);
    if (!duplicate) return false;
    const auto tr = [this](std::string_view key) {
        return look_.translate ? look_.translate(key) : QString::fromUtf8(key.data(), qsizetype(key.size()));
    };
    QString text = tr("language_fieldsettings_error_duplicate_name");
    // The type is filled in before the name, so a field name that happens to contain "{type}" is
    // shown as typed.
    text.replace(QStringLiteral("{type}"), tr("language_button_" + duplicate->box_type))
        .replace(QStringLiteral("{name}"), QString::fromStdString(duplicate->field_name));
    message_->setText(text);
    message_->show();
    // The entry to rename: a field added here before an older one, the later
    // before the earlier, never a built-in one.
    const std::vector<RowWidgets>& widgets = row_widgets(duplicate->box_type);
    const auto added_here = [&](std::size_t position) {
        return std::find(added_fields_.begin(), added_fields_.end(),
                         std::pair{duplicate->box_type, widgets[position].field_id}) != added_fields_.end();
    };
    std::vector<std::size_t> candidates;
    for (const std::size_t position : {duplicate->second, duplicate->first})
        if (position < widgets.size() && !widgets[position].entry->isReadOnly()) candidates.push_back(position);
    // The partition keeps the order within each group. With an added field at 18 and an older one
    // at 19 the list is 19, 18 and becomes 18, 19, so the added field gets the focus.
    std::stable_partition(candidates.begin(), candidates.end(), added_here);
    // Empty when both entries are read-only; then the message stands alone.
    if (!candidates.empty()) {
        QLineEdit* entry = widgets[candidates.front()].entry;
        scroll_->ensureWidgetVisible(entry);
        entry->setFocus();
    }
    return true;
}

void TextfieldsDialog::show_message(std::string_view text_key) {
    message_->setText(look_.translate ? look_.translate(text_key)
                                      : QString::fromUtf8(text_key.data(), qsizetype(text_key.size())));
    message_->show();
}

// ---- Dragging a row ------------------------------------------------------------

const TextfieldsDialog::RowWidgets* TextfieldsDialog::row_of_handle(const QLabel* handle) const {
    // Rows that cannot move have a null handle, so the argument must not be null: it would match
    // the first such row. The result points into rows_ and is good until that changes.
    for (const auto& [box_type, widgets] : rows_)
        for (const RowWidgets& w : widgets)
            if (w.handle == handle) return &w;
    return nullptr;
}

// Returning true ends the handling of an event here; whatever is not meant for the list or a
// handle goes on to QDialog.
bool TextfieldsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        // One unit per notch.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // A notch is 120 units, positive when turned away from the user. Two notches towards the
        // user, -240, give 2 and so move the list down by 40 pixels.
        const int notches = -(wheel->angleDelta().y() / 120);
        QScrollBar* bar = scroll_->verticalScrollBar();
        bar->setValue(bar->value() + notches * bar->singleStep());
        return true;
    }
    auto* handle = qobject_cast<QLabel*>(watched);
    if (handle && handle->objectName() == QStringLiteral("move_handle")) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) begin_drag(handle, mouse->globalPosition().toPoint());
            return true;
        }
        // Qt sends moves to the widget that was pressed until the button is released, even outside
        // it, so the handle stays the watched object for the whole drag.
        if (event->type() == QEvent::MouseMove && drag_) {
            drag_to(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && drag_) {
            end_drag(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog would close on Escape and press a default button on Return. Both keys are taken here,
// also when they come up from an entry that did not use them.
void TextfieldsDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // Only a drag takes Escape; otherwise the dialog binds none.
            if (drag_) end_drag(false);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void TextfieldsDialog::begin_drag(QLabel* handle, QPoint global) {
    // A diagram box may have been cleared since the last rebuild. Only with the current boxes in
    // the model does the search for the movable block give the right answer.
    sync_model_from_widgets();
    const RowWidgets* pressed = row_of_handle(handle);
    if (!pressed) return;
    const std::string box_type = pressed->box_type;
    const std::vector<RowWidgets>& widgets = rows_[box_type];
    const TextfieldDialogRows& rows = model_[box_type];
    // Works because row_of_handle returns the address of an element of this same list.
    const std::size_t index = static_cast<std::size_t>(pressed - widgets.data());
    const auto block = _movable_dialog_block(rows, index);
    // The handle is from before a box was changed and the row may no longer move. The rebuild
    // sorts the row to its new place and gives it a dash there.
    if (!block) {
        rebuild_content();
        return;
    }
    DragState drag;
    drag.box_type = box_type;
    drag.handle = handle;
    drag.order.resize(widgets.size());
    // order[p] is the index, before the drag, of the row now at position p. It starts as 0, 1, 2
    // and so on, while grid_rows[p] stays fixed for the whole drag.
    std::iota(drag.order.begin(), drag.order.end(), std::size_t{0});
    drag.position = index;
    drag.low = block->first;
    drag.high = block->second;
    for (const RowWidgets& w : widgets) drag.grid_rows.push_back(w.grid_row);
    drag.last_global = global;
    // Four thin frames make the outline of the row. They are children of the scrolled widget and
    // so move with it, but are not in the grid, where they would take up cells.
    for (QFrame*& line : drag.lines) {
        line = new QFrame(rows_widget_);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(COLOR_SELECTION));
        line->show();
    }
    handle->setStyleSheet(QStringLiteral("background: %1;").arg(HANDLE_HIGHLIGHT));
    // Set before the outline is placed, since place_drag_frame does nothing without a running
    // drag.
    drag_ = std::move(drag);
    place_drag_frame();
    autoscroll_->start();
}

// A cell outside the grid gives an invalid rectangle; the entry's own position then serves
// instead.
int TextfieldsDialog::middle_of_field_cell(const RowWidgets& row) const {
    const QRect cell = grid_->cellRect(row.grid_row, 2);
    return cell.isValid() ? cell.center().y() : row.entry->geometry().center().y();
}

// Moves the cells in the layout only. The row's grid_row keeps its old value: end_drag renews it
// when the order is kept, and after Escape the old one is right again.
void TextfieldsDialog::put_row_at_grid_row(const RowWidgets& row, int grid_row) {
    for (const auto& [widget, column] : row.cells) {
        grid_->removeWidget(widget);
        grid_->addWidget(widget, grid_row, column, column_alignment(column));
    }
}

void TextfieldsDialog::drag_to(QPoint global) {
    if (!drag_) return;
    DragState& drag = *drag_;
    // Remembered for autoscroll_tick, which repeats the move while the mouse rests.
    drag.last_global = global;
    std::vector<RowWidgets>& widgets = rows_[drag.box_type];
    // Measured in the scrolled content, so the same point on screen gives another y once the list
    // has scrolled.
    const int y = rows_widget_->mapFromGlobal(global).y();
    // The middle of the field cell at a position is that of the grid row the
    // position had before the drag: rows keep their heights when they swap.
    const auto middle_at = [&](std::size_t position) {
        const QRect cell = grid_->cellRect(drag.grid_rows[position], 2);
        return cell.isValid() ? cell.center().y() : middle_of_field_cell(widgets[drag.order[position]]);
    };
    // Trades two rows between their grid rows. For a moment both stand in the same one, which does
    // not matter as the layout is renewed only after all swaps.
    const auto swap_with = [&](std::size_t other) {
        put_row_at_grid_row(widgets[drag.order[drag.position]], drag.grid_rows[other]);
        put_row_at_grid_row(widgets[drag.order[other]], drag.grid_rows[drag.position]);
        std::swap(drag.order[drag.position], drag.order[other]);
        drag.position = other;
    };
    bool moved = false;
    // A loop, because one fast move can pass several rows. With middles at 40, 64 and 88, the row
    // at 88 dragged to y 50 passes 64 and stops, as 50 is not above 40. At most one of the two
    // loops swaps anything.
    while (drag.position > drag.low && y < middle_at(drag.position - 1)) {
        swap_with(drag.position - 1);
        moved = true;
    }
    while (drag.position < drag.high && y > middle_at(drag.position + 1)) {
        swap_with(drag.position + 1);
        moved = true;
    }
    if (moved) {
        // Gives the cells their new places now, so that the outline is drawn around the right row.
        grid_->activate();
        place_drag_frame();
    }
}

void TextfieldsDialog::place_drag_frame() {
    if (!drag_) return;
    const int grid_row = drag_->grid_rows[drag_->position];
    const QRect first = grid_->cellRect(grid_row, 0);
    const QRect last = grid_->cellRect(grid_row, COLUMN_COUNT - 1);
    if (!first.isValid() || !last.isValid()) return;
    const QRect row = first.united(last);
    constexpr int thickness = 2;
    drag_->lines[0]->setGeometry(row.left(), row.top(), row.width(), thickness);
    // QRect's bottom is the last pixel inside. For a row from 100 with height 20 it is 119, so the
    // line starts at 118 and covers 118 and 119.
    drag_->lines[1]->setGeometry(row.left(), row.bottom() - thickness + 1, row.width(), thickness);
    drag_->lines[2]->setGeometry(row.left(), row.top(), thickness, row.height());
    drag_->lines[3]->setGeometry(row.right() - thickness + 1, row.top(), thickness, row.height());
    for (QFrame* line : drag_->lines) line->raise();
}

void TextfieldsDialog::autoscroll_tick() {
    if (!drag_) return;
    const DragState& drag = *drag_;
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int pointer_y = scroll_->viewport()->mapFromGlobal(drag.last_global).y();
    // The content starts at 0, so the scroll value is also the first content pixel in view and can
    // be compared with cell positions.
    const int visible_top = bar->value();
    const int visible_bottom = visible_top + scroll_->viewport()->height();
    // Stops the upward scroll: with the view at 100, a step of 20 and the block starting at 90,
    // the larger of 80 and 90 is taken.
    const int block_top = grid_->cellRect(drag.grid_rows[drag.low], 2).top();
    // Stops the downward scroll: with a view 400 high at 200 and the block ending at 610, the
    // smaller of 220 and 610 - 400 + 1 = 211 is taken, which shows 211 to 610.
    const int block_bottom = grid_->cellRect(drag.grid_rows[drag.high], 2).bottom();
    // Never further than needed to bring the block's first or last row into view.
    if (pointer_y < AUTOSCROLL_MARGIN && block_top < visible_top)
        bar->setValue(std::max(visible_top - bar->singleStep(), block_top));
    else if (pointer_y > scroll_->viewport()->height() - AUTOSCROLL_MARGIN && block_bottom > visible_bottom)
        bar->setValue(std::min(visible_top + bar->singleStep(), block_bottom - scroll_->viewport()->height() + 1));
    // The content may have moved under a resting pointer, so the row has to catch up without a
    // mouse event.
    drag_to(drag.last_global);
}

void TextfieldsDialog::end_drag(bool keep_order) {
    if (!drag_) return;
    // The state is taken out and cleared first, so anything called from here on sees that no drag
    // is running.
    DragState drag = std::move(*drag_);
    drag_.reset();
    autoscroll_->stop();
    for (QFrame* line : drag.lines) delete line;
    drag.handle->setStyleSheet(QString());

    std::vector<RowWidgets>& widgets = rows_[drag.box_type];
    if (keep_order) {
        // Model and widgets get the same order, which keeps row i and widget i together. Text
        // typed in an entry moves with its widget and is copied at the next sync.
        _reorder_dialog_rows(model_[drag.box_type], drag.order);
        _renumber_first_flags(model_[drag.box_type]);
        std::vector<RowWidgets> reordered;
        reordered.reserve(widgets.size());
        for (std::size_t p = 0; p < drag.order.size(); ++p) {
            // With the order 0, 2, 1 the widgets of former row 2 go to position 1 and take over
            // that position's grid row, where the drag has already put them.
            reordered.push_back(std::move(widgets[drag.order[p]]));
            reordered.back().grid_row = drag.grid_rows[p];
        }
        widgets = std::move(reordered);
    } else {
        // The list itself was never reordered, so widget k goes back to the grid row it had at the
        // start.
        for (std::size_t k = 0; k < widgets.size(); ++k) put_row_at_grid_row(widgets[k], drag.grid_rows[k]);
    }
    grid_->activate();
}

// Blocks until the dialog is closed. An empty result means cancelled, also by closing the window,
// and the caller then keeps its old setup.
std::optional<TextfieldDialogModel> run_textfields_dialog(QWidget* parent, TextfieldDialogModel model,
                                                          TextfieldsDialogLook look, QPoint pointer) {
    TextfieldsDialog dialog(parent, std::move(model), std::move(look), pointer);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.model();
}

}  // namespace zv
