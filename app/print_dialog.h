#pragma once
// Printing: our small dialog chooses one page or a poster of columns × rows
// pages; the toolkit's preview and print dialog then choose printer, paper
// and orientation. A poster's pages share one scale and overlap, with crop
// marks, so that they can be cut and taped together on a wall.

#include "app/print_hooks.h"
#include "canvas/item_canvas.h"
#include "export/vector_export.h"

#include <QDialog>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zv {

inline constexpr int PRINT_POSTER_MIN_PAGES = 1;
inline constexpr int PRINT_POSTER_MAX_PAGES = 10;
// What neighbouring poster pages have in common, on the paper.
inline constexpr double PRINT_POSTER_OVERLAP_MM = 10.0;


// One page of a print. `source` is the part of the area it shows (canvas
// coordinates, empty on a page the area does not reach), `target` where that
// part lies on the page and `trim` the page's own share of the poster, where
// the page is cut (page coordinates: the printable rectangle from (0, 0)).
struct Tile {
    int column = 0;
    int row = 0;
    QRectF source;
    QRectF target;
    QRectF trim;
};

// Splits `area` over columns × rows pages of `page_size`, row by row from the
// top left. Each page's trim lies half the overlap inside its edges, so that
// neighbouring pages show `overlap` in common and the trims cover the poster
// once; the strips outside the poster stay blank for the crop marks. The area
// is scaled uniformly to fill the trims as far as it can and centred on them;
// a page it does not reach stays blank. With one column, one row and no
// overlap the area fills the page, centred. Columns and rows below 1 count as
// 1; an overlap that would leave no trim is reduced.
std::vector<Tile> poster_tiles(const QRectF& area, int columns, int rows, const QSizeF& page_size, double overlap);

// The crop marks of a poster page: at each corner of `trim`, two short lines
// continuing its edges outwards, `gap` away from the corner and ending at
// `length` from it; only what lies on the page.
std::vector<QLineF> crop_marks(const QRectF& trim, const QSizeF& page_size, double length, double gap);

// Prints the pages of `choice` (one page, or the poster with its overlap and
// crop marks) on `printer`; false with `error` when the printer would not
// start (a PDF file that cannot be written, a printer gone).
bool print_area(QPrinter& printer, const canvas::ItemCanvas& canvas, const QRectF& area, const PrintChoice& choice,
                QString& error, const ItemRepaints& repaints = {});

// "Value stream.pdf" or the document's base name with ".pdf": the file the
// print proposes when it goes to a PDF file.
QString proposed_pdf_name(const QString& current_file_name, const QString& default_name);

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(const PrintChoice& initial, const std::function<QString(std::string_view key)>& translate,
                QWidget* parent = nullptr);

    PrintChoice chosen() const;
    // After the dialog closed: the choice on OK, none otherwise.
    std::optional<PrintChoice> answer() const;

    QRadioButton* one_page() const { return one_page_; }
    QRadioButton* poster() const { return poster_; }
    QSpinBox* columns() const { return columns_; }
    QSpinBox* rows() const { return rows_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    void update_enabled();

    QRadioButton* one_page_ = nullptr;
    QRadioButton* poster_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QSpinBox* rows_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Runs the dialog modally, centred on `parent`; none when cancelled.
std::optional<PrintChoice> run_print_dialog(QWidget* parent, const PrintChoice& initial,
                                            const std::function<QString(std::string_view key)>& translate);

// The toolkit's print preview of `printer` (paper, orientation, the pages);
// its print button asks for the printer and prints. True when printed.
bool run_print_preview(QWidget* parent, QPrinter& printer, const PagePrinter& print);

}  // namespace zv
