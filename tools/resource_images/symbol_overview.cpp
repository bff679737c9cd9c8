/*
 * Lays out the catalogue's symbols in two ways: as tables in a text document and as one large
 * contact sheet image. For a table, the group's entries are picked first, then each one fills a
 * picture cell and a name cell, its image being stored in the document as a named resource. For
 * the sheet, each entry gets a grid cell in which its carrier shape is drawn at single and double
 * scale with the symbol centred on top. Both paths take their pictures from render_symbol and
 * scale them down to the size shown.
 */
#include "tools/resource_images/symbol_overview.h"

#include "tools/resource_images/pdf_document.h"
#include "tools/resource_images/symbol_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace zv::resources {
namespace {

// A pair is a picture column and a name column, so a row has eight columns. The name column gets
// 100 / 4 - 8 = 17 percent of the width; five pairs would leave it 12.
constexpr int PAIRS_PER_ROW = 4;
constexpr qreal PICTURE_SIZE = 36.0;

// Returns pointers into the catalogue, not copies, so they hold only as long as its vector does.
// An unknown group matches nothing and yields an empty list, which insert_symbol_table turns into
// false.
std::vector<const SymbolEntry*> group_entries(const QString& group) {
    static const std::map<QString, SymbolFamily> families{
        {"push_material", SymbolFamily::push_material}, {"pull_material", SymbolFamily::pull_material},
        {"push_info", SymbolFamily::push_info},         {"pull_info", SymbolFamily::pull_info},
        {"rhomb_material", SymbolFamily::rhomb_material}, {"rhomb_information", SymbolFamily::rhomb_information},
    };
    std::vector<const SymbolEntry*> entries;
    const auto family = families.find(group);
    for (const SymbolEntry& entry : symbol_catalogue()) {
        const bool numbered = entry.number >= 0;
        // The conditional binds weaker than &&, so everything after the colon is one test.
        // "general" goes by the missing number alone and never looks at the family; for other
        // groups the end() check must come before family is dereferenced.
        if (group == "general" ? !numbered : family != families.end() && entry.family == family->second) {
            entries.push_back(&entry);
        }
    }
    return entries;
}

void insert_picture(QTextCursor& cursor, const SymbolEntry& entry, const QString& language) {
    // The resource name joins language and key, so a symbol used again in the same document is
    // rendered only once, while another language gets its own picture. The image format below must
    // carry this same name, or the document cannot find the image.
    const QUrl name(QString("symbol:%1/%2").arg(language, entry.key));
    QTextDocument* document = cursor.document();
    if (!document->resource(QTextDocument::ImageResource, name).isValid()) {
        document->addResource(QTextDocument::ImageResource, name, render_symbol(entry, ColorMode::color, language));
    }
    QTextImageFormat picture;
    // The resource keeps the full rendered resolution; only the format shrinks it to PICTURE_SIZE,
    // which leaves detail for print and zoom.
    picture.setName(name.toString());
    picture.setWidth(PICTURE_SIZE);
    picture.setHeight(PICTURE_SIZE);
    cursor.insertImage(picture);
}

void insert_name(QTextCursor& cursor, const SymbolEntry& entry, const QString& language,
                 const TranslationTable& translations) {
    // The number leads, on the name's line: a name then wraps to two lines at
    // most and a row stays as high as its picture.
    if (entry.number >= 0) {
        QTextCharFormat number;
        number.setFontPointSize(7.5);
        number.setForeground(QColor("#6b7785"));
        // Pads to two digits: 7 is written as "07". Entries with a negative number get no prefix.
        cursor.insertText(QString("%1  ").arg(entry.number, 2, 10, QChar('0')), number);
    }
    QTextCharFormat name;
    name.setFontWeight(QFont::DemiBold);
    name.setFontPointSize(8.5);
    cursor.insertText(symbol_display_name(entry, language, translations), name);
}

// ---- the contact sheet ------------------------------------------------------

bool is_rhomb(const SymbolEntry& entry) {
    return entry.family == SymbolFamily::rhomb_material || entry.family == SymbolFamily::rhomb_information;
}

bool is_box_connector(const SymbolEntry& entry) {
    return entry.family == SymbolFamily::box_connector || entry.family == SymbolFamily::unclear_box;
}

// The fill of the element that carries the symbol.
QColor carrier_fill(const SymbolEntry& entry, ColorMode mode) {
    if (mode == ColorMode::white) return QColor("#ffffff");
    switch (entry.family) {
    case SymbolFamily::unclear_material:
    case SymbolFamily::push_material:
    case SymbolFamily::pull_material:
    case SymbolFamily::rhomb_material: return QColor("#cfe8ff");
    case SymbolFamily::unclear_information:
    case SymbolFamily::push_info:
    case SymbolFamily::pull_info:
    case SymbolFamily::rhomb_information: return QColor("#fff7c7");
    default: return QColor("#e6e6e6");
    }
}

// The carrier's half size at 100 %: circle radius or half diagonal.
qreal carrier_radius(const SymbolEntry& entry) {
    if (is_rhomb(entry)) return 40.0;
    return is_box_connector(entry) ? 15.0 : 25.0;
}

constexpr int SHEET_COLUMNS = 6;
// The cell has to hold both carriers side by side: the double-size rhomb starts at 110 and is 160
// across, so it ends at 270 of 290. Vertically it reaches from 10 to 170, and the two text lines
// below take 180 to 218 of 226.
constexpr int CELL_WIDTH = 290;
constexpr int CELL_HEIGHT = 226;
constexpr int PICTURE_TOP = 8;

void draw_carrier(QPainter& painter, const SymbolEntry& entry, ColorMode mode, QPointF centre, qreal scale,
                  const QImage& master) {
    const qreal radius = carrier_radius(entry) * scale;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor("#969696"), scale));
    painter.setBrush(carrier_fill(entry, mode));
    if (is_rhomb(entry)) {
        painter.drawPolygon(QPolygonF{centre + QPointF(-radius, 0), centre + QPointF(0, -radius),
                                      centre + QPointF(radius, 0), centre + QPointF(0, radius)});
    } else {
        painter.drawEllipse(centre, radius, radius);
    }
    // The scale is cut to an integer here but used as it is for the radius, so only whole scales
    // keep symbol and carrier in proportion. A flow symbol is 44 wide at scale 1 and 88 at scale
    // 2.
    const int width = shown_symbol_width(entry) * static_cast<int>(scale);
    const QImage symbol = symbol_at_width(master, width);
    // Rounding the corner to whole pixels keeps the image from being resampled a second time,
    // which would blur what symbol_at_width has just scaled.
    painter.drawImage(QPointF(std::round(centre.x() - width / 2.0), std::round(centre.y() - width / 2.0)), symbol);
}

void draw_sheet_cell(QPainter& painter, const SymbolEntry& entry, const QString& language, ColorMode mode,
                     QPoint origin) {
    // Rendered once at full size and scaled separately for both carriers, so the double-size
    // picture is not an enlargement of the small one.
    const QImage master = render_symbol(entry, mode, language);
    // room for a rhomb, the largest carrier: 80 across at 1×, 160 at 2×
    const qreal middle = PICTURE_TOP + 82.0;
    draw_carrier(painter, entry, mode, origin + QPointF(8 + 40, middle), 1.0, master);
    draw_carrier(painter, entry, mode, origin + QPointF(110 + 80, middle), 2.0, master);

    QFont font("Open Sans");
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor("#1f2b38"));
    const QString number = entry.number >= 0 ? QString("%1 ").arg(entry.number, 2, 10, QChar('0')) : QString();
    const QString name = entry.name.isEmpty() ? entry.key : entry.name;
    painter.drawText(QRect(origin.x() + 6, origin.y() + PICTURE_TOP + 190, CELL_WIDTH - 12, 20),
                     Qt::AlignLeft | Qt::AlignVCenter, entry.key);
    // The painter holds its own copy of the font, so the bold version has to be set again before
    // the name is drawn.
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(origin.x() + 6, origin.y() + PICTURE_TOP + 172, CELL_WIDTH - 12, 20),
                     Qt::AlignLeft | Qt::AlignVCenter, number + name);
}

}  // namespace

int shown_symbol_width(const SymbolEntry& entry) {
    // 1.8 × the circle radius, 0.75 × that for a rhomb; then the cache's
    // multiple of four.
    const qreal factor = is_rhomb(entry) ? 1.8 * 0.75 : 1.8;
    // The integer cast rounds down to a multiple of four: a box connector's 15 × 1.8 = 27 gives
    // 24, and a rhomb's 40 × 1.35 = 54 gives 52. The lower bound of 4 keeps a tiny radius from
    // producing an empty image.
    return std::max(4, 4 * static_cast<int>(carrier_radius(entry) * factor / 4));
}

QImage symbol_at_width(const QImage& symbol, int width) {
    return symbol.scaled(width, width, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage render_symbol_sheet(const QString& language, ColorMode mode) {
    const std::vector<SymbolEntry>& entries = symbol_catalogue();
    // Rounds up so that a partly filled last row still gets its space: 13 entries need (13 + 5) /
    // 6 = 3 rows.
    const int rows = static_cast<int>((entries.size() + SHEET_COLUMNS - 1) / SHEET_COLUMNS);
    QImage sheet(SHEET_COLUMNS * CELL_WIDTH, rows * CELL_HEIGHT, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the fill is needed for the gaps between drawings and
    // for unused cells.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QPoint origin(static_cast<int>(i % SHEET_COLUMNS) * CELL_WIDTH,
                            static_cast<int>(i / SHEET_COLUMNS) * CELL_HEIGHT);
        draw_sheet_cell(painter, entries[i], language, mode, origin);
    }
    painter.end();
    return sheet;
}

// Builds a translation key from the symbol key. The unclear symbols share one text and "verbinder"
// has its own; both are settled before the prefixes are tried. A key that fits no rule is returned
// unchanged.
QString symbol_display_name(const SymbolEntry& entry, const QString& language, const TranslationTable& translations) {
    const QString lang = language.toLower();
    if (entry.key.startsWith("unklar")) return translations.translate("language_symbol_unclear", lang);
    if (entry.key == "verbinder") return translations.translate("language_button_box_connector", lang);
    // Push and pull variants drop their direction and so share one translation: "push_info_x" and
    // "pull_info_x" both look up "language_symbol_info_x". The rhomb prefixes map to themselves
    // and keep separate texts.
    static const std::vector<std::pair<QString, QString>> prefixes{
        {"push_material_", "material_"}, {"pull_material_", "material_"}, {"push_info_", "info_"},
        {"pull_info_", "info_"},         {"rhomb_material_", "rhomb_material_"},
        {"rhomb_information_", "rhomb_information_"}};
    for (const auto& [prefix, replacement] : prefixes) {
        if (entry.key.startsWith(prefix)) {
            return translations.translate("language_symbol_" + replacement + entry.key.mid(prefix.size()), lang);
        }
    }
    return entry.key;
}

bool insert_symbol_table(QTextCursor& cursor, const QString& group, const QString& language,
                         const TranslationTable& translations) {
    const std::vector<const SymbolEntry*> entries = group_entries(group);
    // Leaves before anything is inserted, so on false the document is unchanged.
    if (entries.empty()) return false;

    const int rows = static_cast<int>((entries.size() + PAIRS_PER_ROW - 1) / PAIRS_PER_ROW);
    QTextTableFormat format;
    // Marks the table as generated, so that code walking the document can tell it from tables
    // written in the text.
    format.setProperty(GENERATED_TABLE_PROPERTY, true);
    format.setBorder(0);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setTopMargin(4);
    format.setBottomMargin(10);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> widths;
    for (int pair = 0; pair < PAIRS_PER_ROW; ++pair) {
        widths << QTextLength(QTextLength::PercentageLength, 8.0)
               << QTextLength(QTextLength::PercentageLength, 100.0 / PAIRS_PER_ROW - 8.0);
    }
    format.setColumnWidthConstraints(widths);
    QTextTable* table = cursor.insertTable(rows, 2 * PAIRS_PER_ROW, format);

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int row = static_cast<int>(i) / PAIRS_PER_ROW;
        // Each entry takes two columns: entry 5 lands in row 1, with its picture in column 2 and
        // its name in column 3. Cells left over in the last row stay empty.
        const int column = 2 * (static_cast<int>(i) % PAIRS_PER_ROW);
        QTextCursor picture = table->cellAt(row, column).firstCursorPosition();
        insert_picture(picture, *entries[i], language);

        QTextTableCell name_cell = table->cellAt(row, column + 1);
        // Starts from the cell's present format, so that only the vertical alignment changes.
        QTextTableCellFormat name_format = name_cell.format().toTableCellFormat();
        name_format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        name_cell.setFormat(name_format);
        QTextCursor name = name_cell.firstCursorPosition();
        insert_name(name, *entries[i], language, translations);
    }
    // insertTable leaves the cursor in the first cell, so without this step the caller's next text
    // would land inside the table. It moves to the end of the whole document, which suits a
    // document built from front to back.
    cursor.movePosition(QTextCursor::End);
    return true;
}

}  // namespace zv::resources
