/*
 * Shows text-field tables stacked in one scrolling window and opens an editor for a double-clicked
 * row. The constructor calls the build callback and makes one section, a heading and a grid, for
 * each table; fill_rows then writes the cells and sizes the grid to hold all its rows. An event
 * filter on the viewports takes the wheel and double-click events: the wheel moves the outer
 * scroll area, and a double-click goes through the editor callback and then refresh_tables. The
 * set of sections stays as the constructor made it; a refresh only replaces rows and counts.
 */
#include "app/table_window.h"

#include "elements/box_types.h"
#include "textfields/formulas.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <exception>
#include <iostream>

namespace zv {

namespace {

constexpr int WINDOW_WIDTH = 1200;
constexpr int WINDOW_HEIGHT = 700;
constexpr int ROW_HEIGHT = 50;
// Qt gives wheel angles in eighths of a degree, and a usual notch is 15 degrees, hence 120.
constexpr int WHEEL_NOTCH = 120;
// One vertical notch moves by exactly one table row.
constexpr int VERTICAL_SCROLL_UNIT = ROW_HEIGHT;
constexpr int HORIZONTAL_SCROLL_UNIT = 40;
// Counted in characters, not pixels.
constexpr int WRAP_WIDTH = 35;
constexpr std::string_view MARKER_TABLE_KEY = "marker_uebersicht";

// A hyphen between two letters or digits ends a chunk, so a line may break
// after it.
bool breaks_after(const QString& text, qsizetype i) {
    // The two index tests come before the neighbours are read, since at() needs a valid index.
    // "Lead-Time" may break after its hyphen, "-5" and "a - b" may not.
    return text.at(i) == u'-' && i > 0 && i + 1 < text.size() && text.at(i - 1).isLetterOrNumber() &&
           text.at(i + 1).isLetterOrNumber();
}

// Runs of blanks and words, words cut after their inner hyphens.
std::vector<QString> wrap_chunks(const QString& text) {
    // The chunks put together give the text again: "Lead-Time in s" becomes "Lead-", "Time", " ",
    // "in", " ", "s". Only the plain space counts as blank, so the caller turns other white space
    // into spaces first.
    std::vector<QString> chunks;
    QString current;
    bool in_blanks = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool blank = text.at(i) == u' ';
        // The empty test keeps out empty chunks at the start of the text and right after a hyphen
        // cut.
        if (!current.isEmpty() && blank != in_blanks) {
            chunks.push_back(current);
            current.clear();
        }
        in_blanks = blank;
        current.append(text.at(i));
        if (!blank && breaks_after(text, i)) {
            chunks.push_back(current);
            current.clear();
        }
    }
    if (!current.isEmpty()) chunks.push_back(current);
    return chunks;
}

bool is_blank_chunk(const QString& chunk) { return !chunk.isEmpty() && chunk.at(0) == u' '; }

int first_field_column(std::string_view table_key) { return table_key == "administration" ? 3 : 2; }

// The order of the tests decides: the number column first, then wide titles, then the rules for
// box tables. Without wide titles, a box table gets 90, 90, 220 and then 160 for each further
// column; for "administration" the 220 moves to column 3 and column 2 gets 160.
int column_width(const TextfieldTable& table, int column, const std::set<QString>& wide_titles) {
    const bool box_table = is_box_type(table.key);
    if (column == 0) return 90;
    if (wide_titles.count(table.column_titles[static_cast<std::size_t>(column)]) != 0) return 260;
    if (box_table && column == first_field_column(table.key)) return 220;
    if (box_table && column == 1) return 90;
    return 160;
}

QString row_color(int row) { return row % 2 == 0 ? QStringLiteral("#f2f2f2") : QStringLiteral("#ffffff"); }

}  // namespace

// Fills lines greedily with whole chunks. With width 10, "Lead-Time in s" takes "Lead-", "Time"
// and the blank, 10 characters; "in" no longer fits, the blank at the end is dropped, and the
// result is "Lead-Time" above "in s". Line breaks in the text count as blanks, so they are not
// kept. An empty or blank text gives an empty string.
QString _wrap_cell_text(const QString& text, int width) {
    // A width of zero or less would leave no room for a word; one character is the least.
    width = std::max(width, 1);
    QString flat = text;
    for (QChar& c : flat)
        if (c.isSpace()) c = u' ';
    std::vector<QString> chunks = wrap_chunks(flat);

    QStringList lines;
    std::size_t next = 0;
    while (next < chunks.size()) {
        if (is_blank_chunk(chunks[next])) {  // no line begins with blanks
            ++next;
            continue;
        }
        QString line;
        while (next < chunks.size() && line.size() + chunks[next].size() <= width) line += chunks[next++];
        if (next < chunks.size() && chunks[next].size() > width) {
            // A word longer than a line fills what is left of this one.
            const qsizetype space_left = std::max<qsizetype>(width - line.size(), 1);
            line += chunks[next].left(space_left);
            chunks[next] = chunks[next].mid(space_left);
            if (chunks[next].isEmpty()) ++next;
        }
        while (line.endsWith(u' ')) line.chop(1);
        if (!line.isEmpty()) lines << line;
    }
    return lines.join(u'\n');
}

TableWindow::TableWindow(const TableContext& ctx, TableWindowLook look, std::function<TableSet()> build_tables,
                         OpenEditor open_editor, QWidget* parent)
    : QWidget(parent, Qt::Window),
      look_(std::move(look)),
      build_tables_(std::move(build_tables)),
      open_editor_(std::move(open_editor)) {
    setWindowTitle(look_.translate("language_fieldsettings_window_title_overview"));
    resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    // The font must be set before the sections are built, because add_section derives its bold
    // font from it.
    QFont font(look_.font_family);
    font.setPointSize(look_.font_size);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    hint_ = new QLabel(look_.translate("language_table_hint_doubleclick"), this);
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hint_->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(hint_);

    scroll_ = new QScrollArea(this);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setWidgetResizable(true);
    scroll_->verticalScrollBar()->setSingleStep(VERTICAL_SCROLL_UNIT);
    scroll_->horizontalScrollBar()->setSingleStep(HORIZONTAL_SCROLL_UNIT);
    // Wheel events beside the tables arrive at this viewport, those over a table at the table's
    // own; both are filtered so that scrolling feels the same everywhere.
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_, 1);

    // Has no parent until setWidget below hands it to the scroll area.
    content_ = new QWidget;
    auto* content_layout = new QVBoxLayout(content_);
    content_layout->setContentsMargins(5, 0, 5, 10);
    content_layout->setSpacing(0);
    // Keeps the content from shrinking below the size of its tables; the scroll area scrolls
    // instead.
    content_layout->setSizeConstraint(QLayout::SetMinimumSize);

    TableSet tables;
    // An exception must not leave the constructor: the window still opens, with the sections added
    // up to then and a message on the console.
    try {
        if (build_tables_) tables = build_tables_();
        const std::set<QString> wide_titles = _get_wide_column_titles(ctx);
        for (const TextfieldTable& table : tables)
            add_section(table, _get_table_title(ctx, table.key), _get_table_color(ctx, table.key), wide_titles);
    } catch (const std::exception& e) {
        std::cout << "❌ Textfeld-Tabellen konnten nicht aufgebaut werden: " << e.what() << std::endl;
    }
    // Takes up spare height below the last table, so the sections stay at the top.
    content_layout->addStretch(1);
    scroll_->setWidget(content_);
}

void TableWindow::add_section(const TextfieldTable& table, const QString& title, const QString& color,
                              const std::set<QString>& wide_titles) {
    // Relies on the constructor having given content_ a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(content_->layout());
    Section section;
    section.key = table.key;
    section.title = title;

    section.heading = new QLabel(content_);
    QFont bold = font();
    bold.setBold(true);
    section.heading->setFont(bold);
    section.heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    section.heading->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: #000000; border: 1px solid #000000; padding: 4px 6px; }")
            .arg(color));
    layout->addSpacing(10);
    layout->addWidget(section.heading);

    // The titles include the number column at index 0, which the cells of a row do not.
    const int columns = static_cast<int>(table.column_titles.size());
    auto* grid = new QTableWidget(0, columns, content_);
    // Cells are never edited in place; a double-click belongs to the editor callback.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is made as large as its content in fill_rows, so it needs no scroll bars of its
    // own.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setWordWrap(true);
    grid->setTextElideMode(Qt::ElideNone);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setMinimumSectionSize(ROW_HEIGHT);
    grid->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    QHeaderView* header = grid->horizontalHeader();
    header->setFont(bold);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    for (int c = 0; c < columns; ++c) {
        auto* item = new QTableWidgetItem(table.column_titles[static_cast<std::size_t>(c)]);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->setHorizontalHeaderItem(c, item);
        header->resizeSection(c, column_width(table, c, wide_titles));
    }
    // Mouse and wheel events go to the viewport and not to the table itself, so the filter has to
    // sit there; without it a wheel over a table or its header would not reach scroll_by_wheel.
    grid->viewport()->installEventFilter(this);
    header->viewport()->installEventFilter(this);
    layout->addWidget(grid, 0, Qt::AlignLeft);
    section.table = grid;

    // Stored first, so that fill_rows works on the section the window keeps.
    sections_.push_back(section);
    fill_rows(sections_.back(), table.rows);
}

QString TableWindow::heading_text(const Section& section, int count) const {
    QString text;
    if (is_box_type(section.key)) {
        text = look_.translate("language_table_section_box_type");
        text.replace(QStringLiteral("{typ}"), section.title);
    } else {
        // Connectors are the default unit; the key "rhomb_material" matches the prefix and gives
        // rhombs, and the marker key gives markers.
        std::string_view unit_key = "language_elementcolumn_section_connectors";
        if (section.key.rfind("rhomb_", 0) == 0) unit_key = "language_elementcolumn_section_rhombs";
        if (section.key == MARKER_TABLE_KEY) unit_key = "language_elementcolumn_section_markers";
        text = look_.translate("language_table_section_elements");
        text.replace(QStringLiteral("{name}"), section.title);
        text.replace(QStringLiteral("{unit}"), look_.translate(unit_key));
    }
    text.replace(QStringLiteral("{count}"), QString::number(count));
    return text;
}

// Serves the first filling and every refresh: it sets the heading's count, replaces all items and
// fits the grid to the new number of rows.
void TableWindow::fill_rows(Section& section, const std::vector<TableRow>& rows) {
    QTableWidget* grid = section.table;
    const int columns = grid->columnCount();
    const int count = static_cast<int>(rows.size());
    section.heading->setText(heading_text(section, count));

    // Holds back repainting until all cells are set.
    grid->setUpdatesEnabled(false);
    grid->clearContents();
    grid->setRowCount(count);
    const auto translate = [this](std::string_view key) { return look_.translate(key); };
    for (int r = 0; r < count; ++r) {
        const TableRow& row = rows[static_cast<std::size_t>(r)];
        const QColor background(row_color(r));
        for (int c = 0; c < columns; ++c) {
            QString shown;
            // Column 0 shows the element number, so column c takes cell c - 1: column 3 shows
            // cells[2]. A row with fewer cells than columns leaves the rest empty.
            if (c == 0) {
                shown = QString::number(row.element_id);
            } else if (static_cast<std::size_t>(c - 1) < row.cells.size()) {
                const QString& value = row.cells[static_cast<std::size_t>(c - 1)];
                if (!value.isEmpty())
                    shown = _wrap_cell_text(_get_formula_display_text(value, look_.language, translate), WRAP_WIDTH);
            }
            auto* item = new QTableWidgetItem(shown);
            // A wrapped text may need more lines than a row shows.
            if (shown.contains(u'\n')) item->setToolTip(shown);
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            item->setBackground(background);
            // open_editor_for_row reads the number from here rather than from the shown text.
            if (c == 0) item->setData(Qt::UserRole, row.element_id);
            grid->setItem(r, c, item);
        }
        grid->setRowHeight(r, ROW_HEIGHT);
    }
    grid->setUpdatesEnabled(true);

    // The table shows all its rows; the window's scroll area does the scrolling.
    const int frame = 2 * grid->frameWidth();
    int width = frame;
    for (int c = 0; c < columns; ++c) width += grid->columnWidth(c);
    // Three rows add 150 to header and frame; with no rows only the titles remain visible.
    const int height = frame + grid->horizontalHeader()->sizeHint().height() + count * ROW_HEIGHT;
    grid->setFixedSize(width, height);
}

// If building fails, the old rows stay. A section whose table is gone is emptied but keeps its
// heading with the count 0, and a table with a new key is not shown until a window is opened anew.
void TableWindow::refresh_tables() {
    TableSet tables;
    try {
        if (build_tables_) tables = build_tables_();
    } catch (const std::exception& e) {
        std::cout << "❌ Textfeld-Tabellen konnten nicht neu aufgebaut werden: " << e.what() << std::endl;
        return;
    }
    static const std::vector<TableRow> no_rows;
    for (Section& section : sections_) {
        const auto it = std::find_if(tables.begin(), tables.end(),
                                     [&](const TextfieldTable& table) { return table.key == section.key; });
        fill_rows(section, it != tables.end() ? it->rows : no_rows);
    }
}

bool TableWindow::open_editor_for_row(QTableWidget* table, QPoint local, QPoint global) {
    // The point must be in viewport coordinates. Below the last row rowAt gives -1, and the click
    // opens nothing.
    const int row = table->rowAt(local.y());
    if (row < 0) return false;
    const auto section = std::find_if(sections_.begin(), sections_.end(),
                                      [&](const Section& s) { return s.table == table; });
    if (section == sections_.end() || section->key == MARKER_TABLE_KEY || !open_editor_) return false;
    const QTableWidgetItem* number = table->item(row, 0);
    if (number == nullptr) return false;
    const int element_id = number->data(Qt::UserRole).toInt();
    // A copy, because the callback may end the life of this window and its sections.
    const std::string key = section->key;

    // Becomes null when the window is deleted. After the callback no member may be touched before
    // this is checked.
    QPointer<TableWindow> alive(this);
    try {
        open_editor_(key, element_id, global + QPoint(25, 0));
    } catch (const std::exception& e) {
        std::cout << "❌ Editor konnte nicht geöffnet werden: " << e.what() << std::endl;
    }
    // The window may have been closed while the editor was open.
    if (alive) refresh_tables();
    // Also true after a failed editor: the double-click is used up either way.
    return true;
}

bool TableWindow::scroll_by_wheel(QObject* watched, QEvent* event) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint angle = wheel->angleDelta();
    // Some platforms report a wheel turned with Shift as a horizontal delta.
    const bool horizontal = (wheel->modifiers() & Qt::ShiftModifier) || (angle.y() == 0 && angle.x() != 0);
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // Each direction collects its own rest, so a turn in one does not count for the other.
    int& remainder = horizontal ? wheel_remainder_horizontal_ : wheel_remainder_vertical_;
    remainder += delta;
    // Fine-grained wheels and touchpads send small deltas that add up here. Three of 50 give 50,
    // 100 and 150: the third scrolls one notch and leaves 30. The division cuts towards zero, so
    // -150 gives -1 and leaves -30.
    const int notches = remainder / WHEEL_NOTCH;
    remainder -= notches * WHEEL_NOTCH;
    QScrollBar* bar = horizontal ? scroll_->horizontalScrollBar() : scroll_->verticalScrollBar();
    // A positive delta scrolls up (or left): towards smaller values.
    bar->setValue(bar->value() - notches * bar->singleStep());
    // Marks the event as handled, so neither the grid nor the scroll area scrolls a second time.
    return true;
}

bool TableWindow::eventFilter(QObject* watched, QEvent* event) {
    // Wheel events of all watched viewports end here, whichever table they were over.
    if (event->type() == QEvent::Wheel) return scroll_by_wheel(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left double-click on a grid's viewport opens an editor; one on a header or beside
        // the tables gets the default handling. The return leaves the loop at once, which matters
        // because the sections may be gone after the editor.
        for (const Section& section : sections_) {
            if (watched == section.table->viewport() && mouse->button() == Qt::LeftButton)
                return open_editor_for_row(section.table, mouse->position().toPoint(),
                                           mouse->globalPosition().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zv
