/*
 * Splits a diagram area over one page or a poster of pages, paints it on a printer, and runs the
 * dialogs that ask for the layout and the printer. PrintDialog yields a PrintChoice; print_area
 * turns it into tiles through poster_tiles, paints each on its own page and adds the marks from
 * crop_marks. The geometry functions need no printer: they work in whatever unit the page size
 * has, and print_area feeds them device pixels. Hooks stored on a window can stand in for the
 * dialogs; this code only keeps them and hands them out, and the caller decides which to use.
 */
#include "app/print_dialog.h"

#include "app/dialog_buttons.h"

#include "export/vector_export.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {
namespace {

constexpr double MM_PER_INCH = 25.4;
// Print_area ends the marks at half the overlap, so with 10 mm in common each mark runs from 1 mm
// to 5 mm away from its corner.
constexpr double CROP_MARK_GAP_MM = 1.0;
constexpr double CROP_MARK_PEN_MM = 0.2;
constexpr int CONTENT_SPACE = 12;
constexpr int POSTER_INDENT = 20;
constexpr int BUTTON_GAP = 5;
constexpr int BUTTON_CHARACTERS = 12;

// The window's hooks live in a child object of it, so that they end with it.
class PrintHooksHolder : public QObject {
public:
    explicit PrintHooksHolder(QObject* window) : QObject(window) {}
    PrintHooks hooks;
};

// The holder declares no Q_OBJECT, so it is recognised by dynamic_cast; qobject_cast needs that
// macro. Only direct children are searched, which is where the constructor puts it.
PrintHooksHolder* holder_of(const QWidget& window) {
    for (QObject* child : window.children())
        if (auto* holder = dynamic_cast<PrintHooksHolder*>(child)) return holder;
    return nullptr;
}

// The part of [low, high] inside [from, to]; empty (low > high) when none.
std::pair<double, double> clipped(double low, double high, double from, double to) {
    return {std::max(low, from), std::min(high, to)};
}

// Where a dialog's frame of `size` goes: centred on the parent's window, but
// wholly on its screen even when the window hangs over the screen's edge.
// Before it is shown a dialog's own frame is unknown; the parent's stands in.
QPoint centred_on_screen(QSize size, QWidget* parent) {
    QWidget* window = parent ? parent->window() : nullptr;
    QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect available = screen->availableGeometry();
    // Frame size minus inner size is what the title bar and borders add; without it the dialog's
    // lower edge could end up off the screen.
    if (window) size += window->frameGeometry().size() - window->geometry().size();
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(window ? window->frameGeometry().center() : available.center());
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. On a screen from 0 to 1919 a 400 wide dialog may start at 0 to 1520; one wider
    // than the screen starts at its left edge.
    const int x = std::clamp(placed.left(), available.left(),
                             std::max(available.left(), available.right() + 1 - size.width()));
    const int y = std::clamp(placed.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

}  // namespace

std::vector<Tile> poster_tiles(const QRectF& area, int columns, int rows, const QSizeF& page_size, double overlap) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    const double w = page_size.width();
    const double h = page_size.height();
    // A trim needs room: at most half the shorter side goes to the overlap.
    const double o = std::clamp(overlap, 0.0, std::max(0.0, std::min(w, h) / 2));
    // Example for the steps below: a page of 200 × 280 with overlap 10 and 2 × 2 pages has trims
    // of 190 × 270 and a poster of 380 × 540. An area of 760 × 540 gets scale min(0.5, 1) = 0.5,
    // becomes 380 × 270 and starts at (0, 135) on the poster.
    const double trim_w = std::max(0.0, w - o);
    const double trim_h = std::max(0.0, h - o);
    const double poster_w = columns * trim_w;
    const double poster_h = rows * trim_h;
    // An empty area or a page without room would mean dividing by zero, both here and when a
    // target is mapped back to its source.
    const bool drawable = area.width() > 0 && area.height() > 0 && poster_w > 0 && poster_h > 0;
    const double scale = drawable ? std::min(poster_w / area.width(), poster_h / area.height()) : 0;
    // The area on the poster, whose origin is the first trim's top left.
    const double content_x = (poster_w - area.width() * scale) / 2;
    const double content_y = (poster_h - area.height() * scale) / 2;

    std::vector<Tile> tiles;
    // The factors are widened before multiplying, so the product is not formed in int.
    tiles.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            Tile tile{column, row, {}, {}, QRectF(o / 2, o / 2, trim_w, trim_h)};
            // Page coordinate = poster coordinate - shift.
            const double shift_x = column * trim_w - o / 2;
            const double shift_y = row * trim_h - o / 2;
            // A page shows the poster from shift to shift + its full size, not just its trim,
            // which is how neighbours come to share a strip. In the example the first column shows
            // poster x 0 to 195 and the second 185 to 380, so 10 units appear on both.
            const auto [x1, x2] = clipped(shift_x, shift_x + w, content_x, content_x + area.width() * scale);
            const auto [y1, y2] = clipped(shift_y, shift_y + h, content_y, content_y + area.height() * scale);
            // A page the area misses, or only touches along an edge, keeps its empty rectangles
            // but is still added, so the result has columns × rows tiles and the poster keeps its
            // grid.
            if (drawable && x1 < x2 && y1 < y2) {
                tile.target = QRectF(QPointF(x1 - shift_x, y1 - shift_y), QPointF(x2 - shift_x, y2 - shift_y));
                // Undoes scale and centring. In the example the second column's poster x 185 to
                // 380 becomes area x 370 to 760.
                tile.source = QRectF(QPointF(area.left() + (x1 - content_x) / scale,
                                             area.top() + (y1 - content_y) / scale),
                                     QPointF(area.left() + (x2 - content_x) / scale,
                                             area.top() + (y2 - content_y) / scale));
            }
            tiles.push_back(tile);
        }
    }
    return tiles;
}

// Works out both ends of each mark from the corner and lets `add` shorten or drop it. With a
// corner at (5, 5), gap 1 and length 5, the horizontal mark runs from (4, 5) to (0, 5).
std::vector<QLineF> crop_marks(const QRectF& trim, const QSizeF& page_size, double length, double gap) {
    std::vector<QLineF> marks;
    if (length <= gap) return marks;
    const QRectF page(QPointF(0, 0), page_size);
    const auto add = [&](QPointF from, QPointF to) {
        // Marks run along an axis: clipping them to the page is clamping.
        const QPointF a(std::clamp(from.x(), 0.0, page.width()), std::clamp(from.y(), 0.0, page.height()));
        const QPointF b(std::clamp(to.x(), 0.0, page.width()), std::clamp(to.y(), 0.0, page.height()));
        // Only the start nearest the corner is tested. A mark that starts off the page is dropped,
        // as clamping would move it to the wrong place; one that merely ends outside is shortened.
        const bool on_page = from.x() >= 0 && from.x() <= page.width() && from.y() >= 0 && from.y() <= page.height();
        // A mark lying on the page's own edge would not print.
        const bool on_edge = (a.x() == b.x() && (a.x() == 0 || a.x() == page.width())) ||
                             (a.y() == b.y() && (a.y() == 0 || a.y() == page.height()));
        if (on_page && a != b && !on_edge) marks.emplace_back(a, b);
    };
    for (const QPointF corner : {trim.topLeft(), trim.topRight(), trim.bottomLeft(), trim.bottomRight()}) {
        // The sign points away from the trim, so that the marks stay outside the part that is kept
        // after cutting. The exact comparison works because the corners are taken from the same
        // rectangle.
        const double dx = corner.x() == trim.left() ? -1 : 1;
        const double dy = corner.y() == trim.top() ? -1 : 1;
        add(corner + QPointF(dx * gap, 0), corner + QPointF(dx * length, 0));
        add(corner + QPointF(0, dy * gap), corner + QPointF(0, dy * length));
    }
    return marks;
}

bool print_area(QPrinter& printer, const canvas::ItemCanvas& canvas, const QRectF& area, const PrintChoice& choice,
                QString& error, const ItemRepaints& repaints) {
    // Converts paper measures to device pixels: at 600 dpi a millimetre is about 23.6 dots, so the
    // 10 mm overlap becomes about 236.
    const double dots_per_mm = printer.resolution() / MM_PER_INCH;
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const double overlap = choice.poster ? PRINT_POSTER_OVERLAP_MM * dots_per_mm : 0.0;
    const std::vector<Tile> tiles = choice.poster ? poster_tiles(area, choice.columns, choice.rows, page, overlap)
                                                  : poster_tiles(area, 1, 1, page, 0);
    // `error` receives the place that failed, the PDF's path or the printer's name, and not a
    // description of the cause.
    const auto failed = [&] {
        error = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
        return false;
    };
    QPainter painter;
    if (!painter.begin(&printer)) return failed();
    // The flat cap ends the line exactly at its end points; a square cap would extend it into the
    // gap.
    QPen mark_pen(Qt::black, CROP_MARK_PEN_MM * dots_per_mm, Qt::SolidLine, Qt::FlatCap);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Tile& tile = tiles[i];
        // Starting the painter already opens the first page, so a new one is requested only
        // between tiles: four tiles need three calls.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return failed();
        }
        // A poster page without content skips the painting but still gets its crop marks, as it is
        // part of the wall.
        if (!tile.target.isEmpty()) {
            painter.save();
            // Items reaching over the tile's edge belong to the next page.
            painter.setClipRect(tile.target);
            paint_export_area(painter, canvas, tile.source, tile.target, true, repaints);
            // Removes the clip again, otherwise marks outside the target would be cut off.
            painter.restore();
        }
        if (!choice.poster) continue;
        painter.setPen(mark_pen);
        for (const QLineF& mark : crop_marks(tile.trim, page, overlap / 2, CROP_MARK_GAP_MM * dots_per_mm))
            painter.drawLine(mark);
    }
    // Ending the painter can fail as well, so success is reported only after it.
    if (!painter.end()) return failed();
    return true;
}

// Only the last suffix is replaced and the folder is dropped: "plans/line.v2.abc" gives
// "line.v2.pdf".
QString proposed_pdf_name(const QString& current_file_name, const QString& default_name) {
    if (current_file_name.isEmpty()) return default_name;
    return QFileInfo(current_file_name).completeBaseName() + ".pdf";
}

PrintDialog::PrintDialog(const PrintChoice& initial, const std::function<QString(std::string_view key)>& translate,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(translate("language_printdialog_title"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(CONTENT_SPACE, CONTENT_SPACE, CONTENT_SPACE, CONTENT_SPACE);

    // Both radio buttons have the same parent, which makes them exclusive without a button group.
    one_page_ = new QRadioButton(translate("language_printdialog_one_page"), this);
    poster_ = new QRadioButton(translate("language_printdialog_poster"), this);
    (initial.poster ? poster_ : one_page_)->setChecked(true);
    outer->addWidget(one_page_);
    outer->addWidget(poster_);

    const auto spin_box = [this](int value) {
        auto* box = new QSpinBox(this);
        box->setRange(PRINT_POSTER_MIN_PAGES, PRINT_POSTER_MAX_PAGES);
        // Initial values outside the permitted 1 to 10 pages are pulled to the nearest limit: 0
        // becomes 1 and 25 becomes 10.
        box->setValue(std::clamp(value, PRINT_POSTER_MIN_PAGES, PRINT_POSTER_MAX_PAGES));
        return box;
    };
    columns_ = spin_box(initial.columns);
    rows_ = spin_box(initial.rows);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(POSTER_INDENT, 0, 0, 0);
    auto* columns_label = new QLabel(translate("language_printdialog_label_columns"), this);
    auto* rows_label = new QLabel(translate("language_printdialog_label_rows"), this);
    columns_label->setBuddy(columns_);
    rows_label->setBuddy(rows_);
    grid->addWidget(columns_label, 0, 0);
    grid->addWidget(columns_, 0, 1);
    grid->addWidget(rows_label, 1, 0);
    grid->addWidget(rows_, 1, 1);
    // The empty third column takes up the spare width, so the spin boxes stay next to their
    // labels.
    grid->setColumnStretch(2, 1);
    outer->addLayout(grid);

    // Return confirms wherever the focus is, also in a spin box; Escape cancels.
    const OkCancelButtons buttons = add_ok_cancel_row(*this, *outer, translate("language_button_ok"),
                                                      translate("language_button_cancel"), BUTTON_CHARACTERS, BUTTON_GAP);
    ok_ = buttons.ok;
    cancel_ = buttons.cancel;
    // Listening to one button is enough, since choosing the other one toggles this one too. The
    // initial state was set before the connection existed, hence the direct call afterwards.
    connect(poster_, &QRadioButton::toggled, this, &PrintDialog::update_enabled);
    update_enabled();
}

// Greys the page counts while one page is chosen. The label search covers every QLabel in the
// dialog, so a label added for another purpose would be greyed along with them.
void PrintDialog::update_enabled() {
    const bool poster = poster_->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(columns_), static_cast<QWidget*>(rows_)}) widget->setEnabled(poster);
    // The labels grey with their spin boxes.
    for (QLabel* label : findChildren<QLabel*>()) label->setEnabled(poster);
}

// Columns and rows are returned even when one page is chosen, so callers have to look at `poster`
// before using them.
PrintChoice PrintDialog::chosen() const {
    // A value still being typed counts as it stands.
    columns_->interpretText();
    rows_->interpretText();
    return {poster_->isChecked(), columns_->value(), rows_->value()};
}

std::optional<PrintChoice> PrintDialog::answer() const {
    if (result() != QDialog::Accepted) return std::nullopt;
    return chosen();
}

std::optional<PrintChoice> run_print_dialog(QWidget* parent, const PrintChoice& initial,
                                            const std::function<QString(std::string_view key)>& translate) {
    PrintDialog dialog(initial, translate, parent);
    // The size has to be settled before the position is computed from it, and both before the
    // dialog is shown.
    dialog.adjustSize();
    dialog.move(centred_on_screen(dialog.size(), parent));
    dialog.exec();
    return dialog.answer();
}

// Replaces the whole set: a hook left empty in the new one is empty afterwards, even if it was set
// before. The holder is reused, so repeated calls do not pile up children.
void set_print_hooks(QWidget& window, PrintHooks hooks) {
    PrintHooksHolder* holder = holder_of(window);
    if (!holder) holder = new PrintHooksHolder(&window);
    holder->hooks = std::move(hooks);
}

// Hands out a copy, so the caller's hooks stay usable if the window gets others in the meantime.
PrintHooks print_hooks(const QWidget& window) {
    const PrintHooksHolder* holder = holder_of(window);
    return holder ? holder->hooks : PrintHooks{};
}

bool run_print_preview(QWidget* parent, QPrinter& printer, const PagePrinter& print) {
    QPrintPreviewDialog preview(&printer, parent);
    // Each paint request overwrites the flag, so it holds the result of the last one. Capturing
    // locals by reference works because exec() below blocks until the dialog has closed.
    bool printed = false;
    // The preview paints its own pages through the printer; its print button
    // asks for the printer in the toolkit's print dialog, then paints again.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { printed = print(*target); });
    // Painting the preview sets the flag too, so the dialog's result must be checked first;
    // otherwise closing the preview without printing would count as printed.
    if (preview.exec() != QDialog::Accepted) return false;
    return printed;
}

}  // namespace zv
