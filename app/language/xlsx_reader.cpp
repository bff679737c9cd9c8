/*
 * Turns the bytes of an XLSX package into rows of cell text. The path runs from the opened archive
 * through the package relationships to the workbook, from there to the active sheet and its
 * optional string table, and last through the sheet's rows. The string table has to be loaded
 * before the rows, because cells refer to its entries by index. Steps that can fail hand back a
 * message beside their result, an empty message meaning success, and the public functions place
 * that message in the returned sheet. No state is kept between calls.
 */
#include "app/language/xlsx_reader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace zv::language {
namespace {

using namespace Qt::StringLiterals;

// Limits that keep a hostile or broken file from exhausting memory.
constexpr qint64 MAX_FILE_BYTES = 256LL * 1024 * 1024;
// Applies to the unpacked size of one part, which can be far larger than the compressed file that
// passed the limit above.
constexpr qint64 MAX_PART_BYTES = 256LL * 1024 * 1024;
constexpr int MAX_COLUMNS = 16384;  // column XFD, the format's last column

QString file_too_large() { return QStringLiteral("Datei zu groß"); }

// Namespace of the id attribute that ties a sheet element to its relationship. Matching on the
// namespace works whatever prefix the file gives it.
const QString RELATIONSHIPS_NS = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

struct Part {
    QByteArray data;
    QString error;  // set when the part is missing or could not be read completely
};

// One open archive over bytes held in memory, so that paths with any
// characters work the same on every platform and a workbook that never was a
// file reads the same way.
class ZipArchive {
public:
    // Returns either an archive or a null pointer with a message, so callers test the pointer
    // before using it.
    static std::pair<std::unique_ptr<ZipArchive>, QString> open(const QByteArray& bytes) {
        if (bytes.size() > MAX_FILE_BYTES) return {nullptr, file_too_large()};
        auto archive = std::unique_ptr<ZipArchive>(new ZipArchive(bytes));

        zip_error_t error;
        zip_error_init(&error);
        // The source reads straight from bytes_, not from the caller's array. The 0 tells libzip
        // not to free that memory, which stays with the QByteArray.
        zip_source_t* source = zip_source_buffer_create(archive->bytes_.constData(),
                                                        static_cast<zip_uint64_t>(archive->bytes_.size()), 0, &error);
        if (source != nullptr) {
            archive->zip_ = zip_open_from_source(source, ZIP_RDONLY, &error);
            // A successful open takes over the source; after a failed one it still belongs to this
            // function and has to be freed here.
            if (archive->zip_ == nullptr) zip_source_free(source);
        }
        if (archive->zip_ == nullptr) {
            // The message is built before zip_error_fini, because the text from zip_error_strerror
            // belongs to the error object.
            QString message = QStringLiteral("keine gültige XLSX-Datei: %1")
                                  .arg(QString::fromUtf8(zip_error_strerror(&error)));
            zip_error_fini(&error);
            return {nullptr, message};
        }
        zip_error_fini(&error);
        return {std::move(archive), QString()};
    }

    ~ZipArchive() {
        // Discarding closes the archive without writing anything. It runs before the members are
        // destroyed, so bytes_ is still there while libzip lets go of it.
        if (zip_ != nullptr) zip_discard(zip_);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(const QString& name) const { return locate(name) >= 0; }

    // The part's bytes; on a read error the bytes before it come with the error.
    Part read(const QString& name) const {
        Part part;
        const zip_int64_t index = locate(name);
        if (index < 0) {
            part.error = QStringLiteral("Teil %1 fehlt").arg(name);
            return part;
        }
        zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
        if (file == nullptr) {
            part.error = QStringLiteral("Teil %1 nicht lesbar: %2")
                             .arg(name, QString::fromUtf8(zip_strerror(zip_)));
            return part;
        }
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t count = zip_fread(file, buffer, sizeof buffer);
            if (count == 0) break;
            if (count < 0) {
                part.error = QStringLiteral("Teil %1 beschädigt: %2")
                                 .arg(name, QString::fromUtf8(zip_file_strerror(file)));
                break;
            }
            // Checked before appending, so the collected data stays within the limit, and the
            // bytes gathered so far are returned with the error.
            if (part.data.size() + count > MAX_PART_BYTES) {
                part.error = QStringLiteral("Teil %1 zu groß").arg(name);
                break;
            }
            part.data.append(buffer, static_cast<qsizetype>(count));
        }
        zip_fclose(file);
        return part;
    }

private:
    explicit ZipArchive(const QByteArray& bytes) : bytes_(bytes) {}

    // Part names are case-insensitive in the package format.
    zip_int64_t locate(const QString& name) const {
        return zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    QByteArray bytes_;  // must outlive the archive that reads from it
    zip_t* zip_ = nullptr;
};

QString xml_error(const QString& part_name, const QXmlStreamReader& xml) {
    return QStringLiteral("XML-Fehler in %1, Zeile %2: %3")
        .arg(part_name)
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

// Resolves a relationship target against the folder of the part that owns it.
QString resolve_target(const QString& source_part, const QString& target) {
    // Names inside the archive carry no leading slash, so an absolute target only loses its slash.
    // A relative one is joined to the owner's folder: "worksheets/sheet1.xml" seen from
    // "xl/workbook.xml" becomes "xl/worksheets/sheet1.xml". cleanPath also resolves ".." steps.
    if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
    const qsizetype slash = source_part.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : source_part.left(slash + 1);
    return QDir::cleanPath(folder + target);
}

// Name of the part that lists the relationships of another part: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". The empty name stands for the package itself and gives
// "_rels/.rels".
QString rels_part_of(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString id;
    QString type;
    QString target;  // resolved part name
};

std::pair<QList<Relationship>, QString> read_relationships(const ZipArchive& zip, const QString& source_part) {
    const QString rels_name = rels_part_of(source_part);
    QList<Relationship> relationships;
    // A part without relationships is normal, so a missing list counts as empty and not as an
    // error.
    if (!zip.contains(rels_name)) return {relationships, QString()};
    const Part part = zip.read(rels_name);
    if (!part.error.isEmpty()) return {relationships, part.error};

    QXmlStreamReader xml(part.data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
        const auto attributes = xml.attributes();
        // An external target lies outside the archive, so resolving it to a part name would make
        // no sense.
        if (attributes.value("TargetMode"_L1) == u"External") continue;
        relationships.append({attributes.value("Id"_L1).toString(), attributes.value("Type"_L1).toString(),
                              resolve_target(source_part, attributes.value("Target"_L1).toString())});
    }
    if (xml.hasError()) return {relationships, xml_error(rels_name, xml)};
    return {relationships, QString()};
}

// Compares only the end of the type, because the strict and the transitional variant of the format
// use different base addresses before the same last word. The first match wins.
std::optional<QString> target_of_type(const QList<Relationship>& relationships, QStringView type_suffix) {
    for (const auto& relationship : relationships)
        if (relationship.type.endsWith(type_suffix)) return relationship.target;
    return std::nullopt;
}

// Text escaped as _xHHHH_ (how the format stores control characters such as
// a carriage return) turned back into the character.
QString decode_escapes(const QString& text) {
    if (!text.contains(QStringLiteral("_x"))) return text;
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is seven characters long, so its closing underscore sits at i + 6. For
        // "_x000D_" the four digits start at i + 2 and give code 13, the carriage return.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                decoded.append(QChar(static_cast<char16_t>(code)));
                // Together with the loop's own increment this moves past all seven characters.
                // Text that only resembles an escape falls through and is copied character by
                // character.
                i += 6;
                continue;
            }
        }
        decoded.append(text[i]);
    }
    return decoded;
}

// Collects one text per <si> item, joining the <t> pieces of its rich-text runs. The position in
// the list is the index that cells store.
std::pair<QStringList, QString> read_shared_strings(const ZipArchive& zip, const QString& part_name) {
    QStringList strings;
    const Part part = zip.read(part_name);
    if (!part.error.isEmpty()) return {strings, part.error};

    QXmlStreamReader xml(part.data);
    int open_items = 0;
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"si") {
                ++open_items;
                current.clear();
            } else if (xml.name() == u"t" && open_items > 0) {
                current += xml.readElementText();
            } else if (xml.name() == u"rPh" || xml.name() == u"phoneticPr") {
                // Phonetic hints hold <t> elements of their own; skipping the whole element keeps
                // them out of the item's text.
                xml.skipCurrentElement();
            }
        } else if (xml.isEndElement() && xml.name() == u"si") {
            --open_items;
            // An item without text is appended too, since leaving it out would shift the index of
            // every later string. Decoding waits until here so that the joined text is handled as
            // a whole.
            strings.append(decode_escapes(current));
        }
    }
    if (xml.hasError()) return {strings, xml_error(part_name, xml)};
    return {strings, QString()};
}

struct SheetLocation {
    QString sheet_part;
    QString shared_strings_part;  // empty when the workbook has none
};

// Follows the relationships from the package to the workbook, picks the active tab, and maps that
// tab's relationship id to a part name. The workbook's own relationships are read last, once the
// wanted id is known.
std::pair<SheetLocation, QString> locate_active_sheet(const ZipArchive& zip) {
    SheetLocation location;
    auto [package_rels, package_error] = read_relationships(zip, QString());
    if (!package_error.isEmpty()) return {location, package_error};
    const QString workbook_part =
        target_of_type(package_rels, u"/officeDocument").value_or(QStringLiteral("xl/workbook.xml"));

    const Part workbook = zip.read(workbook_part);
    if (!workbook.error.isEmpty()) return {location, workbook.error};

    QStringList sheet_ids;  // relationship ids of the sheets, in tab order
    int active_tab = 0;
    bool seen_view = false;
    QXmlStreamReader xml(workbook.data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto attributes = xml.attributes();
        // A workbook can hold several views; the first one decides. Its activeTab counts from 0,
        // and a missing, unreadable or negative value leaves the first sheet chosen.
        if (xml.name() == u"workbookView" && !seen_view) {
            seen_view = true;
            bool ok = false;
            const int tab = attributes.value("activeTab"_L1).toInt(&ok);
            if (ok && tab >= 0) active_tab = tab;
        } else if (xml.name() == u"sheet") {
            sheet_ids.append(attributes.value(RELATIONSHIPS_NS, "id"_L1).toString());
        }
    }
    if (xml.hasError()) return {location, xml_error(workbook_part, xml)};
    if (sheet_ids.isEmpty()) return {location, QStringLiteral("die Arbeitsmappe enthält kein Tabellenblatt")};
    // A tab number past the last sheet falls back to the first sheet, which also keeps the
    // indexing below in range.
    if (active_tab >= sheet_ids.size()) active_tab = 0;

    auto [workbook_rels, rels_error] = read_relationships(zip, workbook_part);
    if (!rels_error.isEmpty()) return {location, rels_error};
    for (const auto& relationship : workbook_rels) {
        if (relationship.id == sheet_ids[active_tab]) location.sheet_part = relationship.target;
    }
    if (location.sheet_part.isEmpty())
        return {location, QStringLiteral("Tabellenblatt %1 nicht gefunden").arg(sheet_ids[active_tab])};
    location.shared_strings_part = target_of_type(workbook_rels, u"/sharedStrings").value_or(QString());
    return {location, QString()};
}

// Column index (0 for "A") of a cell reference such as "AB12"; -1 when the
// reference has no column letters or names a column beyond the last one.
int column_of_reference(QStringView reference) {
    int column = 0;
    qsizetype letters = 0;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') break;
        // Letters act as digits from 1 to 26 in base 26. For "AB12", A gives 1 and B gives 1 * 26
        // + 2 = 28; the digit 1 ends the loop and the result is 27.
        column = column * 26 + (u - u'A' + 1);
        // Tested after each letter, so a long run of letters is rejected before the number can
        // overflow. "XFD" reaches exactly 16384 and still passes as index 16383.
        if (column > MAX_COLUMNS) return -1;
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

// A number as Excel shows it in a text cell: whole numbers without a
// fraction, others in their shortest exact form.
QString number_text(const QString& stored) {
    bool ok = false;
    const double value = stored.trimmed().toDouble(&ok);
    // Text that is no finite number, the empty text of a cell without a value included, goes back
    // unchanged.
    if (!ok || !std::isfinite(value)) return stored;
    // The bound is 2 to the power of 53. Below it a double holds every whole number exactly and
    // the cast to qint64 fits, so "5.0" becomes "5". Larger values take the general format below.
    if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

struct CellValue {
    QString type;    // the cell's t attribute
    QString stored;  // the <v> text
    QString inline_text;
};

// Turns a raw cell into its final text according to its type. A cell without a type attribute is a
// number and reaches the last line.
QString cell_text(const CellValue& cell, const QStringList& shared_strings) {
    if (cell.type == u"s") {
        bool ok = false;
        const int index = cell.stored.trimmed().toInt(&ok);
        // The index counts from 0, so a stored "3" picks the fourth string. An unreadable or
        // out-of-range index gives an empty text and does not stop the sheet.
        return ok && index >= 0 && index < shared_strings.size() ? shared_strings[index] : QString();
    }
    if (cell.type == u"inlineStr") return decode_escapes(cell.inline_text);
    if (cell.type == u"b") return cell.stored.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (cell.type == u"str") return decode_escapes(cell.stored);
    if (cell.type == u"e" || cell.type == u"d") return cell.stored;
    return number_text(cell.stored);
}

// The text of an inline string (<is>): plain text or rich-text runs joined,
// phonetic hints left out. Reads up to the item's end element.
QString read_inline_text(QXmlStreamReader& xml) {
    QString text;
    // Starts at 1 for the <is> element the reader already stands on. In <is><r><t>ab</t></r></is>
    // the run raises depth to 2, its end lowers it to 1, and the end of <is> to 0. The calls for
    // <t> and <rPh> consume their own end elements and so leave depth alone.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"t") text += xml.readElementText();
            else if (xml.name() == u"rPh") xml.skipCurrentElement();
            else ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// Reads <c> up to its end element.
CellValue read_cell(QXmlStreamReader& xml) {
    CellValue cell;
    // Read before the loop moves on, because the reader offers attributes only while it stands on
    // the start element.
    cell.type = xml.attributes().value("t"_L1).toString();
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"v") cell.stored = xml.readElementText();
            else if (xml.name() == u"is") cell.inline_text = read_inline_text(xml);
            else xml.skipCurrentElement();  // the formula itself and extensions
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return cell;
}

// Fills the gap up to the column with empty texts, so a cell's list position equals its column
// index. A second cell for the same column replaces the first.
void place_cell(QStringList& cells, int column, QString text) {
    while (cells.size() <= column) cells.append(QString());
    cells[column] = std::move(text);
}

// Reads every <row> of the sheet. Only rows whose end was reached are kept,
// so a sheet cut off inside a row yields the complete rows before it.
QString read_sheet_rows(const ZipArchive& zip, const QString& sheet_part, const QStringList& shared_strings,
                        QList<XlsxRow>& rows) {
    // The part's error is held back until the end: the bytes before the damage are still parsed,
    // so complete rows among them reach the caller.
    const Part part = zip.read(sheet_part);
    QXmlStreamReader xml(part.data);
    int last_row_number = 0;
    std::optional<XlsxRow> row;
    int last_column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"row") {
                bool ok = false;
                const int number = xml.attributes().value("r"_L1).toInt(&ok);
                // A row without a usable number follows the previous one: after row 7 it becomes
                // row 8, and the first row of a sheet becomes 1.
                row = XlsxRow{ok && number > 0 ? number : last_row_number + 1, {}};
                last_row_number = row->number;
                last_column = -1;
            } else if (xml.name() == u"c" && row) {
                const auto reference = xml.attributes().value("r"_L1);
                // A cell without a reference takes the column after the previous cell, or column A
                // at the start of a row.
                int column = reference.isEmpty() ? last_column + 1 : column_of_reference(reference);
                // Catches the -1 of a bad reference as well as a cell without a reference that
                // follows the last column. place_cell relies on this range, since it indexes and
                // grows the list without checks. Rows finished earlier stay in the result.
                if (column < 0 || column >= MAX_COLUMNS) {
                    return QStringLiteral("ungültiger Zellbezug \"%1\" in %2").arg(reference.toString(), sheet_part);
                }
                const CellValue cell = read_cell(xml);
                // Damage inside a cell ends the loop before the cell is placed, and the unfinished
                // row is dropped.
                if (xml.hasError()) break;
                place_cell(row->cells, column, cell_text(cell, shared_strings));
                last_column = column;
            }
        } else if (xml.isEndElement() && xml.name() == u"row" && row) {
            rows.append(std::move(*row));
            // With no row open, a stray <c> or </row> outside a row is ignored by the checks
            // above.
            row.reset();
        }
    }
    // The read error comes first, because a part cut short usually causes an XML error too, and
    // that one would only describe the consequence.
    if (!part.error.isEmpty()) return part.error;
    if (xml.hasError()) return xml_error(sheet_part, xml);
    return QString();
}

}  // namespace

XlsxSheet read_active_sheet(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, QStringLiteral("Datei nicht lesbar: %1").arg(file.errorString())};
    // Checked before reading, so that a huge file is never loaded.
    if (file.size() > MAX_FILE_BYTES) return {{}, file_too_large()};
    return read_active_sheet_from_bytes(file.readAll());
}

XlsxSheet read_active_sheet_from_bytes(const QByteArray& bytes) {
    XlsxSheet sheet;
    auto [zip, open_error] = ZipArchive::open(bytes);
    if (!zip) {
        sheet.error = open_error;
        return sheet;
    }
    auto [location, locate_error] = locate_active_sheet(*zip);
    if (!locate_error.isEmpty()) {
        sheet.error = locate_error;
        return sheet;
    }
    QStringList shared_strings;
    // Workbooks without a string table are valid. If the table is named but absent from the
    // archive, reading goes on and cells that refer to it come out empty.
    if (!location.shared_strings_part.isEmpty() && zip->contains(location.shared_strings_part)) {
        auto [strings, strings_error] = read_shared_strings(*zip, location.shared_strings_part);
        // Gives up before any row is read, because with an incomplete table some cells would
        // silently turn into empty texts.
        if (!strings_error.isEmpty()) {
            sheet.error = strings_error;
            return sheet;
        }
        shared_strings = std::move(strings);
    }
    // Rows go directly into the result, so those read before a failure are returned beside the
    // message.
    sheet.error = read_sheet_rows(*zip, location.sheet_part, shared_strings, sheet.rows);
    return sheet;
}

}  // namespace zv::language
