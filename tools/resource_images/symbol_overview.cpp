/*
 * Builds the tables of symbol pictures and names inside a text document. insert_symbol_table asks
 * group_entries for the catalogue entries of a group, lays them out row by row as picture and name
 * pairs, and fills each pair through insert_picture and insert_name. Pictures are kept as
 * resources of the document, under an address made of language and key, and the text refers to
 * them by that address. Names come from the translation table, under a text key that
 * symbol_display_name derives from the symbol key.
 */
#include "tools/resource_images/symbol_overview.h"

#include "tools/resource_images/pdf_document.h"
#include "tools/resource_images/symbol_painter.h"

#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <map>
#include <vector>

namespace zv::resources {
namespace {

// A pair takes two columns, so the table is eight columns wide. The value also sets the width of a
// name column: 100 / 4 - 8 = 17 percent.
constexpr int PAIRS_PER_ROW = 4;
constexpr qreal PICTURE_SIZE = 36.0;

// The entries keep the catalogue's order. The result points into the catalogue and is valid only
// as long as that lives.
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
        // "general" goes by the missing number, not by a family. For an unknown group the lookup
        // ends at end(), which is tested before it is dereferenced, so nothing matches and the
        // result stays empty.
        if (group == "general" ? !numbered : family != families.end() && entry.family == family->second) {
            entries.push_back(&entry);
        }
    }
    return entries;
}

void insert_picture(QTextCursor& cursor, const SymbolEntry& entry, const QString& language) {
    const QUrl name(QString("symbol:%1/%2").arg(language, entry.key));
    QTextDocument* document = cursor.document();
    // A symbol is rendered once per document and language; a second use of the same key finds the
    // stored picture.
    if (!document->resource(QTextDocument::ImageResource, name).isValid()) {
        document->addResource(QTextDocument::ImageResource, name, render_symbol(entry, ColorMode::color, language));
    }
    QTextImageFormat picture;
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
        // Padded to two digits so the names line up: 7 becomes "07", 12 stays "12".
        cursor.insertText(QString("%1  ").arg(entry.number, 2, 10, QChar('0')), number);
    }
    QTextCharFormat name;
    name.setFontWeight(QFont::DemiBold);
    name.setFontPointSize(8.5);
    cursor.insertText(symbol_display_name(entry, language, translations), name);
}

}  // namespace

QString symbol_display_name(const SymbolEntry& entry, const QString& language, const TranslationTable& translations) {
    const QString lang = language.toLower();
    if (entry.key.startsWith("unklar")) return translations.translate("language_symbol_unclear", lang);
    if (entry.key == "verbinder") return translations.translate("language_button_box_connector", lang);
    // Push and pull symbols share their texts: "push_material_00" and "pull_material_00" both
    // become "language_symbol_material_00". The rhomb families keep their own prefix and so have
    // texts of their own.
    static const std::vector<std::pair<QString, QString>> prefixes{
        {"push_material_", "material_"}, {"pull_material_", "material_"}, {"push_info_", "info_"},
        {"pull_info_", "info_"},         {"rhomb_material_", "rhomb_material_"},
        {"rhomb_information_", "rhomb_information_"}};
    for (const auto& [prefix, replacement] : prefixes) {
        if (entry.key.startsWith(prefix)) {
            return translations.translate("language_symbol_" + replacement + entry.key.mid(prefix.size()), lang);
        }
    }
    // A key that fits no rule is shown as it is, untranslated.
    return entry.key;
}

bool insert_symbol_table(QTextCursor& cursor, const QString& group, const QString& language,
                         const TranslationTable& translations) {
    const std::vector<const SymbolEntry*> entries = group_entries(group);
    if (entries.empty()) return false;

    // Rounds up, so a last row may be partly filled: 9 entries give (9 + 3) / 4 = 3 rows.
    const int rows = static_cast<int>((entries.size() + PAIRS_PER_ROW - 1) / PAIRS_PER_ROW);
    QTextTableFormat format;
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
        // Entry 5, for example, lands in row 1, with its picture in column 2 and its name in
        // column 3.
        const int row = static_cast<int>(i) / PAIRS_PER_ROW;
        const int column = 2 * (static_cast<int>(i) % PAIRS_PER_ROW);
        QTextCursor picture = table->cellAt(row, column).firstCursorPosition();
        insert_picture(picture, *entries[i], language);

        QTextTableCell name_cell = table->cellAt(row, column + 1);
        QTextTableCellFormat name_format = name_cell.format().toTableCellFormat();
        name_format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        name_cell.setFormat(name_format);
        QTextCursor name = name_cell.firstCursorPosition();
        insert_name(name, *entries[i], language, translations);
    }
    // The caller's cursor moves to the end of the whole document, not just behind the table, so
    // text inserted next follows everything already there.
    cursor.movePosition(QTextCursor::End);
    return true;
}

}  // namespace zv::resources
