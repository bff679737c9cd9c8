// Writes workbooks from hand-made tables and reads them back as what they
// are: a zip of XML parts.

#include "export/workbook_export.h"

#include "elements/tests/element_fixture.h"
#include "export/tests/language_table_texts.h"
#include "export/tests/save_file_replace.h"
#include "export/tests/table_texts_fixture.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <map>
#include <tuple>
#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv::testing {
namespace {

// The parts of a written .xlsx file.
class XlsxFile {
public:
    // A file that is missing or is no zip leaves zip_ null; the error number is dropped, since
    // is_open() tells the tests enough. encodeName turns the path into the file system's own
    // bytes, which the C interface expects.
    explicit XlsxFile(const QString& path) {
        int error = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    }
    // The archive was opened read-only, so closing it just frees the handle and writes nothing
    // back.
    ~XlsxFile() {
        if (zip_ != nullptr) zip_close(zip_);
    }
    bool is_open() const { return zip_ != nullptr; }

    // Answers the unpacked bytes of one part, or none when the archive is not open or has no such
    // part. An empty document is a premature end to the XML reader, so a missing part then shows
    // as a failed expectation in elements_of().
    QByteArray part(const char* name) const {
        zip_stat_t stat;
        if (zip_ == nullptr || zip_stat(zip_, name, 0, &stat) != 0) return {};
        zip_file_t* file = zip_fopen(zip_, name, 0);
        if (file == nullptr) return {};
        // stat.size is the unpacked size, so one buffer and one read take the whole part.
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        return bytes;
    }

private:
    zip_t* zip_ = nullptr;
};

// Every element of an XML part in document order, with its parent.
struct XmlElement {
    QString name;  // qualified, e.g. "x14:dataBar"
    std::map<QString, QString> attributes;
    QString text;
    // Index of the enclosing element in the vector elements_of() returned, -1 for the root. A
    // parent starts before its children, so its index is the smaller one.
    int parent = -1;
    // A missing attribute reads as an empty string, and toInt() on that gives 0: a cell without an
    // "s" attribute has style 0, and a pane without "xSplit" compares equal to "".
    QString attr(const char* key) const {
        const auto it = attributes.find(QString::fromLatin1(key));
        return it != attributes.end() ? it->second : QString();
    }
};

// Flattens the tree into a vector. `open` is the stack of elements whose end tag is still to come;
// its top is the parent of the next start tag and the receiver of the next text. It holds indices
// because pushing into `elements` may move the elements.
std::vector<XmlElement> elements_of(const QByteArray& xml) {
    std::vector<XmlElement> elements;
    std::vector<int> open;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            XmlElement element;
            element.name = reader.qualifiedName().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                element.attributes[a.qualifiedName().toString()] = a.value().toString();
            // The parent has to be read before the element itself goes on the stack, or it would
            // be its own parent.
            element.parent = open.empty() ? -1 : open.back();
            open.push_back(static_cast<int>(elements.size()));
            elements.push_back(element);
        } else if (reader.isCharacters() && !open.empty()) {
            // The reader may hand over one text in several pieces, so they are appended. Text
            // between child elements goes to the innermost element still open.
            elements[static_cast<std::size_t>(open.back())].text += reader.text().toString();
        } else if (reader.isEndElement()) {
            open.pop_back();
        }
    }
    // An EXPECT, because an ASSERT cannot stand in a function that returns a value. After an error
    // the caller still gets the elements read up to there.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return elements;
}

// Answers copies, whose `parent` still counts in the full vector and not in the result. The name
// is the qualified one, so "dataBar" does not find "x14:dataBar".
std::vector<XmlElement> named(const std::vector<XmlElement>& elements, const QString& name) {
    std::vector<XmlElement> found;
    for (const XmlElement& e : elements)
        if (e.name == name) found.push_back(e);
    return found;
}

// One cell as the sheet stores it. A formula cell has both the formula, without its "=", and the
// stored result in `value`.
struct SheetCell {
    QString type;  // the t attribute: "", "s", "str", ...
    QString formula;
    QString value;  // shared strings resolved
    // Position in the cellXfs list of the styles part; Workbook::style() takes it.
    int style = 0;
    // Tells a cell that is there for its format alone from one whose stored value is an empty
    // text.
    bool has_value = false;
};

// Reads a written workbook back for the tests. The shared strings are loaded once; sheets and
// styles are unpacked and parsed anew on every call, so a test keeps the result in a variable when
// it needs it again.
class Workbook {
public:
    // A shared string's index is taken to be the position of its "t" element. That holds while a
    // string has a single "t"; one split into formatted runs would shift the strings after it.
    explicit Workbook(const QString& path) : file_(path) {
        for (const XmlElement& si : named(elements_of(file_.part("xl/sharedStrings.xml")), "t"))
            shared_strings_.push_back(si.text);
    }
    bool is_open() const { return file_.is_open(); }

    std::vector<QString> sheet_names() const {
        std::vector<QString> names;
        for (const XmlElement& sheet : named(elements_of(file_.part("xl/workbook.xml")), "sheet"))
            names.push_back(sheet.attr("name"));
        return names;
    }

    // `number` counts from 1 and picks the part by its file name, not by the sheet's title.
    std::vector<XmlElement> sheet(int number) const {
        return elements_of(file_.part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(number).toUtf8().constData()));
    }

    // Maps references such as "C2" to their cells. A cell the file does not hold is missing from
    // the map, so the tests look it up with find(), count() or at().
    std::map<QString, SheetCell> cells(int number) const {
        const std::vector<XmlElement> all = sheet(number);
        std::map<QString, SheetCell> cells;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].name != "c") continue;
            SheetCell& cell = cells[all[i].attr("r")];
            cell.type = all[i].attr("t");
            cell.style = all[i].attr("s").toInt();
            // The children of a cell follow it directly in document order, so the loop ends at the
            // first element with another parent. It relies on "f" and "v" having no children: a
            // nested element would end the loop early.
            for (std::size_t j = i + 1; j < all.size() && all[j].parent == static_cast<int>(i); ++j) {
                if (all[j].name == "f") cell.formula = all[j].text;
                if (all[j].name == "v") {
                    cell.has_value = true;
                    cell.value = all[j].text;
                }
            }
            // For type "s" the value is an index into the shared strings. at() throws on an index
            // out of range, which fails the test instead of reading past the list.
            if (cell.type == "s") cell.value = shared_strings_.at(static_cast<std::size_t>(cell.value.toInt()));
        }
        return cells;
    }

    // The look of a cell style: fill, font and borders resolved.
    struct Style {
        QString fill;  // "FFrrggbb" of a solid fill, "" without
        QString font_color;
        bool bold = false;
        std::map<QString, QString> borders;  // side → style
        QString horizontal, vertical;
        bool wrap = false;
    };
    // Follows a cell's style index to its "xf" entry and from there the fontId, fillId and
    // borderId to the entries at those positions. An index outside its list throws from at().
    Style style(int index) const {
        const std::vector<XmlElement> all = elements_of(file_.part("xl/styles.xml"));
        // Positions in `all` of the items directly below the named list, in file order, so that
        // entry n is the one with id n. The parent check matters: "xf" also occurs below
        // cellStyleXfs, and differential formats carry fonts and fills of their own, which would
        // shift the ids.
        const auto children = [&](const char* list, const char* item) {
            std::vector<int> found;
            int list_index = -1;
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i].name == list) list_index = static_cast<int>(i);
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i].name == item && all[i].parent == list_index) found.push_back(static_cast<int>(i));
            return found;
        };
        const auto first_child = [&](int parent, const char* name) -> const XmlElement* {
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i].parent == parent && all[i].name == name) return &all[i];
            return nullptr;
        };
        Style result;
        // A reference into `all`, not a copy: its position is worked out from its address further
        // down.
        const XmlElement& xf = all[static_cast<std::size_t>(children("cellXfs", "xf").at(index))];
        const int font = children("fonts", "font").at(xf.attr("fontId").toInt());
        // The presence of the "b" element counts as bold; its attributes are not looked at.
        result.bold = first_child(font, "b") != nullptr;
        if (const XmlElement* color = first_child(font, "color")) result.font_color = color->attr("rgb");
        const int fill = children("fills", "fill").at(xf.attr("fillId").toInt());
        // The colour sits two levels below the fill, inside its pattern element, hence the parent
        // of the parent.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].name == "fgColor" && all[all[i].parent].parent == fill) result.fill = all[i].attr("rgb");
        const int border = children("borders", "border").at(xf.attr("borderId").toInt());
        // The children of a border are its sides, so their names become the keys. A side without a
        // line has no style attribute and maps to "".
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].parent == border) result.borders[all[i].name] = all[i].attr("style");
        // The alignment is a child of the "xf" entry, and first_child() wants the parent's index,
        // so the reference is turned back into one.
        const int xf_index = static_cast<int>(&xf - all.data());
        if (const XmlElement* alignment = first_child(xf_index, "alignment")) {
            result.horizontal = alignment->attr("horizontal");
            result.vertical = alignment->attr("vertical");
            result.wrap = alignment->attr("wrapText") == "1";
        }
        return result;
    }

private:
    XlsxFile file_;
    std::vector<QString> shared_strings_;
};

// TMPDIR set for one scope, then as it was.
class ScopedTmpdir {
public:
    // The old value and whether there was one are taken before the body changes the variable. An
    // empty `value` leaves TMPDIR alone, so a table of cases can use {} for the real temporary
    // folder.
    explicit ScopedTmpdir(const QByteArray& value) : old_(qgetenv("TMPDIR")), was_set_(qEnvironmentVariableIsSet("TMPDIR")) {
        if (!value.isEmpty()) qputenv("TMPDIR", value);
    }
    ~ScopedTmpdir() {
        // Unset and empty read the same through qgetenv, so the flag decides between putting the
        // value back and removing the variable.
        if (was_set_)
            qputenv("TMPDIR", old_);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray old_;
    bool was_set_;
};

// The first element of that qualified name, or null. The pointer leads into the caller's vector,
// so the vector must be held in a variable for as long as the pointer is used.
const XmlElement* first(const std::vector<XmlElement>& elements, const char* name) {
    for (const XmlElement& e : elements)
        if (e.name == name) return &e;
    return nullptr;
}

// Gives the tests German headings, two ready-made tables, a writer that counts its calls and a
// temporary folder. Tests that need other sheet titles change `translations` before they write.
class WorkbookExportTest : public ElementFixture {
protected:
    // The success text holds a backslash and an "n", not a line break; MessagesAndDialogTexts
    // expects a real line break in the finished message.
    WorkbookExportTest() {
        translations = {
            {"language_button_production", "Produktion"},
            {"language_button_note", "Hinweis"},
            {"language_sheetname_marker", "Marker"},
            {"language_table_col_box_id", "ID"},
            {"language_table_col_type", "Typ"},
            {"language_table_col_connected_problem_id", "Verbundene Probleme"},
            {"language_table_col_connected_hint_id", "Verbundene Hinweise"},
            {"language_table_col_fixed_markers", "Fixierte Marker"},
            {"language_table_col_fixed_to", "Fixiert an"},
            {"language_table_col_marker_id", "Marker-ID"},
            {"language_table_col_marker_type", "Markertyp"},
            {"language_formula_error", "#FEHLER!"},
            {"language_popup_text_excel_export_success", "Die Textfelder wurden exportiert nach:\\n{path}"},
            {"language_popup_text_excel_export_no_data", "Es gibt keine Textfelder zum Exportieren."},
            {"language_filedialog_filter_excel", "Excel-Arbeitsmappe"},
            {"language_filedialog_filter_all", "Alle Dateien"},
        };
        EXPECT_TRUE(dir.isValid());
    }

    // The fixture's four production fields sit at positions 2 to 5.
    TextfieldTable production(std::vector<TableRow> rows) const {
        // Nine columns, A to I, with the text fields in C to F. The number of a TableRow goes to
        // column A and its cells start at B: {7, {"Produktion", "=2*3"}} fills A2, B2 and C2. A
        // row may have fewer cells than there are columns.
        return {"production",
                {"ID", "Typ", "Prozessname Produktion", "Ziel (Was/Wozu)", "Mitarbeiteranzahl", "Sonstiges",
                 "Verbundene Probleme", "Verbundene Hinweise", "Fixierte Marker"},
                std::move(rows)};
    }
    TextfieldTable markers() const {
        // One marker with number 3. It has no text-field column, so its sheet is expected without
        // data bars.
        return {"marker_uebersicht",
                {"Marker-ID", "Markertyp", "Fixiert an", "Verbundene Probleme", "Verbundene Hinweise"},
                {{3, {"Schrittmacher", "ID = 7: Fräsen", "", ""}}}};
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Writes for real through the save-file helper, but counts the call first.
    // AFailedExportLeavesTheExistingFileAndNoPartialFile uses the count to show that a failed
    // build never gets as far as replacing the file.
    ReplaceFileContents replace = [this](const QString& target, std::string_view bytes, std::string& error) {
        ++replacements;
        return export_test::replace_with_save_file(target, bytes, error);
    };
    int replacements = 0;

    FixtureTableTexts table_texts{texts};
    // Built from table_texts, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    TableContext table_ctx{diagram, canvas, table_texts, box_type_colors, settings};
    QTemporaryDir dir;
};

TEST_F(WorkbookExportTest, CellsAreFormulasNumbersOrTextAsTheFieldValuesRead) {
    // Sheet row 1 is the heading, so the box with number 7 is row 2 and the one with number 9 is
    // row 3. The second box stops at column F.
    const TableSet tables = {production({
        {7, {"Produktion", "=2*3,5", "=1/0", "=abc", "12,5", "=1+1", "", "A"}},
        {9, {"Produktion", "1.000", "= 2 * (1,5 + 1)", "-0,5", "007"}},
    })};
    const QString file = path("werte.xlsx");
    const WorkbookResult result = _write_tables_to_workbook(file, tables, table_ctx, replace);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const Workbook book(file);
    ASSERT_TRUE(book.is_open());
    const std::map<QString, SheetCell> cells = book.cells(1);

    struct Expected {
        const char* ref;
        const char* type;     // "" for a number
        const char* formula;  // "" for none
        const char* value;
    };
    // A formula is stored with decimal points and its result: "=2*3,5" becomes 2*3.5 with 7, "= 2
    // * (1,5 + 1)" becomes 2*(1.5+1) with 5. "=1/0" stays a formula whose result is an error text.
    // "=abc" is no formula and "007" would lose its zeros as a number, so both stay text.
    const std::vector<Expected> expected = {
        {"A2", "", "", "7"},
        {"B2", "s", "", "Produktion"},
        {"C2", "", "2*3.5", "7"},
        {"D2", "str", "1/0", "#DIV/0!"},
        {"E2", "s", "", "=abc"},
        {"F2", "", "", "12.5"},
        {"G2", "s", "", "=1+1"},  // not a text-field column: stays as typed
        {"I2", "s", "", "A"},
        {"A3", "", "", "9"},
        {"C3", "s", "", "1.000"},  // the point may separate thousands
        {"D3", "", "2*(1.5+1)", "5"},
        {"E3", "", "", "-0.5"},
        {"F3", "s", "", "007"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.ref);
        const auto it = cells.find(QString::fromLatin1(e.ref));
        // Asserted, because the iterator is dereferenced next.
        ASSERT_NE(it, cells.end());
        EXPECT_EQ(it->second.type.toStdString(), e.type);
        EXPECT_EQ(it->second.formula.toStdString(), e.formula);
        // Numbers are compared as numbers, since the file may spell them in more than one way.
        if (*e.type == '\0') {
            EXPECT_DOUBLE_EQ(it->second.value.toDouble(), QString::fromLatin1(e.value).toDouble());
        } else {
            EXPECT_EQ(it->second.value, QString::fromUtf8(e.value));
        }
    }
    // An empty text is a formatted cell without value; every data cell is
    // bordered, left- and top-aligned and wrapped.
    ASSERT_TRUE(cells.count("H2"));
    EXPECT_FALSE(cells.at("H2").has_value);
    // One cell of each kind: number, formula, formula with an error, text that looks like a
    // formula, decimal number, empty text and text that looks like a number.
    for (const char* ref : {"A2", "C2", "D2", "E2", "F2", "H2", "C3"}) {
        SCOPED_TRACE(ref);
        // Not const, because operator[] on the map of borders may insert. A missing side then
        // reads as "" and fails the comparison.
        Workbook::Style data = book.style(cells.at(ref).style);
        EXPECT_EQ(data.horizontal, "left");
        EXPECT_EQ(data.vertical, "top");
        EXPECT_TRUE(data.wrap);
        for (const char* side : {"left", "right", "top", "bottom"}) EXPECT_EQ(data.borders[side], "thin") << side;
    }
}

TEST_F(WorkbookExportTest, SheetsAreNamedColouredFrozenFilteredAndBarred) {
    // Cleaning puts "-" for "/", ":", "[" and "]", and the cut at 31 characters falls right after
    // the second bracket: "Produktion-Fertigung- -Linie 1-" is exactly 31 long.
    translations["language_button_production"] = "Produktion/Fertigung: [Linie 1] mit langem Titel";
    // An empty title makes the sheet fall back to "Tabelle".
    translations["language_button_note"] = "";
    // The second box has nothing but its type. The filter and the bars are still expected to reach
    // down to its row.
    const TableSet tables = {production({{7, {"Produktion", "=2*3", "", "", "4"}}, {8, {"Produktion"}}}),
                             {"note", {"ID", "Typ", "Hinweis/Frage"}, {{12, {"Hinweis", "Warum?"}}}}, markers()};
    const QString file = path("blaetter.xlsx");
    ASSERT_TRUE(_write_tables_to_workbook(file, tables, table_ctx, replace).ok);
    const Workbook book(file);

    const std::vector<QString> names = book.sheet_names();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Produktion-Fertigung- -Linie 1-");
    EXPECT_EQ(names[1], "Tabelle");
    EXPECT_EQ(names[2], "Marker");

    const std::vector<XmlElement> sheet = book.sheet(1);
    ASSERT_TRUE(first(sheet, "tabColor"));
    EXPECT_EQ(first(sheet, "tabColor")->attr("rgb").toUpper(), "FFD8F5D0");  // production fill
    const XmlElement* pane = first(sheet, "pane");
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->attr("state"), "frozen");
    // Three columns and the heading row stay in view: number, type and the first text field.
    EXPECT_EQ(pane->attr("xSplit"), "3");
    EXPECT_EQ(pane->attr("ySplit"), "1");
    ASSERT_TRUE(first(sheet, "autoFilter"));
    // Nine columns, and the heading plus two boxes make three rows.
    EXPECT_EQ(first(sheet, "autoFilter")->attr("ref"), "A1:I3");

    // One solid data bar per text-field column, over the data rows.
    std::vector<QString> barred;
    for (const XmlElement& e : named(sheet, "conditionalFormatting")) barred.push_back(e.attr("sqref"));
    // Columns C to F are the text fields. Row 1 is left out because it holds the heading.
    EXPECT_EQ(barred, (std::vector<QString>{"C2:C3", "D2:D3", "E2:E3", "F2:F3"}));
    for (const XmlElement& color : named(sheet, "color")) EXPECT_EQ(color.attr("rgb").toUpper(), "FFD9C3A5");
    EXPECT_EQ(named(sheet, "color").size(), 4u);
    // The solid look is an attribute of the extended bar element, which stands in the sheet in
    // addition to the plain one; gradient "0" turns the colour run off.
    const std::vector<XmlElement> bars_2010 = named(sheet, "x14:dataBar");
    ASSERT_EQ(bars_2010.size(), 4u);
    for (const XmlElement& bar : bars_2010) EXPECT_EQ(bar.attr("gradient"), "0");

    // Widths in characters (the file adds the cell padding).
    std::map<int, int> widths;
    // One "col" element may cover several neighbouring columns of the same width, so the span from
    // min to max is spread over the single columns. Rounding down drops the padding.
    for (const XmlElement& col : named(sheet, "col"))
        for (int c = col.attr("min").toInt(); c <= col.attr("max").toInt(); ++c)
            widths[c] = static_cast<int>(std::floor(col.attr("width").toDouble()));
    EXPECT_EQ(widths, (std::map<int, int>{{1, 10}, {2, 20}, {3, 40}, {4, 20}, {5, 20}, {6, 20}, {7, 40}, {8, 40},
                                          {9, 20}}));  // the connected problems and notes are wide

    const std::vector<XmlElement> marker_sheet = book.sheet(3);
    ASSERT_TRUE(first(marker_sheet, "pane"));
    EXPECT_EQ(first(marker_sheet, "pane")->attr("ySplit"), "1");
    // No xSplit attribute at all: the marker sheet freezes its heading row but no columns.
    EXPECT_EQ(first(marker_sheet, "pane")->attr("xSplit"), "");
    EXPECT_EQ(first(marker_sheet, "tabColor")->attr("rgb").toUpper(), "FF808080");
    EXPECT_EQ(first(marker_sheet, "conditionalFormatting"), nullptr);
    std::map<int, int> marker_widths;
    // Records just the first column of a span. That is enough here, because columns 1 to 3 have
    // three different widths and so each starts a span of its own.
    for (const XmlElement& col : named(marker_sheet, "col"))
        marker_widths[col.attr("min").toInt()] = static_cast<int>(std::floor(col.attr("width").toDouble()));
    EXPECT_EQ(marker_widths[1], 10);
    EXPECT_EQ(marker_widths[2], 28);
    EXPECT_EQ(marker_widths[3], 40);  // "fixed to" is a wide column
}

TEST_F(WorkbookExportTest, HeadingsTakeTheProblemNoteMarkerOrTableFormat) {
    const QString file = path("kopf.xlsx");
    ASSERT_TRUE(_write_tables_to_workbook(file, {production({{7, {"Produktion"}}}), markers()}, table_ctx, replace).ok);
    const Workbook book(file);
    const std::map<QString, SheetCell> box = book.cells(1);
    const std::map<QString, SheetCell> marker = book.cells(2);

    struct Expected {
        const std::map<QString, SheetCell>* sheet;
        const char* ref;
        const char* fill;
        const char* font_color;  // "" for the default
    };
    const std::vector<Expected> expected = {
        {&box, "A1", "FFD8F5D0", ""},      {&box, "C1", "FFD8F5D0", ""},       {&box, "G1", "FFFFD6E8", ""},
        {&box, "H1", "FFFFFFFF", ""},      {&box, "I1", "FF808080", "FFFFFFFF"}, {&marker, "A1", "FF808080", "FFFFFFFF"},
        {&marker, "C1", "FF808080", "FFFFFFFF"}, {&marker, "D1", "FFFFD6E8", ""}, {&marker, "E1", "FFFFFFFF", ""},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.ref);
        Workbook::Style heading = book.style(e.sheet->at(e.ref).style);
        EXPECT_EQ(heading.fill.toUpper(), e.fill);
        // An empty expectation means that the font colour is not checked, not that it must be
        // missing.
        if (*e.font_color) {
            EXPECT_EQ(heading.font_color.toUpper(), e.font_color);
        }
        EXPECT_TRUE(heading.bold);
        EXPECT_EQ(heading.borders["top"], "thin");
        EXPECT_EQ(heading.borders["left"], "thin");
        EXPECT_EQ(heading.borders["right"], "thin");
        EXPECT_EQ(heading.borders["bottom"], "medium");
        EXPECT_EQ(heading.horizontal, "left");
        EXPECT_EQ(heading.vertical, "center");
        EXPECT_TRUE(heading.wrap);
    }
    EXPECT_EQ(box.at("C1").value, "Prozessname Produktion");
}

TEST_F(WorkbookExportTest, AFileThatCannotBeWrittenIsAnErrorWithItsReason) {
    // Opening and closing leaves an empty file, whose name then serves as the folder part of a
    // target path.
    QFile blocker(path("eine-datei"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("ein-ordner"));
    struct Case {
        const char* name;
        QString target;
    };
    const std::vector<Case> cases = {
        {"folder missing", path("fehlt/export.xlsx")},
        {"parent is a file", path("eine-datei/export.xlsx")},
        {"target is a folder", path("ein-ordner")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkbookResult result =
            _write_tables_to_workbook(c.target, {production({{7, {"Produktion"}}})}, table_ctx, replace);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
    }
    // The message has to name the folder that is missing, in the platform's own spelling, and not
    // just say that writing failed.
    EXPECT_TRUE(_write_tables_to_workbook(path("fehlt/x.xlsx"), {production({})}, table_ctx, replace)
                    .error.contains(QDir::toNativeSeparators(path("fehlt"))));

}

// Runs `run` in a child process as the unprivileged user and answers what it
// reported: root may write anything, which would hide the case. A child that
// cannot drop its privileges reports that, and the test fails.
QString as_nobody(const std::function<QString()>& run) {
    constexpr uid_t NOBODY = 65534;
    // The pipe is the one way back: the child works on a copy of the memory, so neither variables
    // it sets nor expectations it fails reach the parent.
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    // The copy of the memory is also why `run` can use the fixture and the captured variables as
    // they are. If the fork fails, nobody writes to the pipe, the report stays empty and the
    // caller's check on the error text fails.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QString report;
        // The order counts: groups first, the user last, because a process that is no longer root
        // may not change its groups. Setting the real, effective and saved ids together leaves no
        // way back to root. A run that is not root skips all this and keeps its own user.
        if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
                                ::setresuid(NOBODY, NOBODY, NOBODY) != 0))
            report = "cannot drop to the unprivileged user";
        else
            report = run();
        // After the report the child leaves through _exit, so it neither goes on into the
        // remaining tests nor flushes output buffers it copied from the parent.
        const QByteArray bytes = report.toUtf8();
        (void)!::write(channel[1], bytes.constData(), std::size_t(bytes.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[512];
    // Ends when the child's end of the pipe closes. The parent closed its own copy of the writing
    // end before, or read() would wait forever. Reading comes before waitpid, so a report larger
    // than the pipe's buffer cannot leave both sides waiting.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, qsizetype(n));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(report);
}

TEST_F(WorkbookExportTest, AReadOnlyFolderIsAnError) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("nur-lesen"));
    // QTemporaryDir makes its folder for the owner alone. Opened for reading and passing through,
    // it lets the unprivileged user reach the subfolder, so that the refusal comes from the
    // subfolder's own permissions.
    const QFile::Permissions open_to_all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                           QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup;
    QFile::setPermissions(dir.path(), open_to_all);
    // The owner gets no write permission either, so the case also holds when the tests run as an
    // ordinary user.
    QFile::setPermissions(path("nur-lesen"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const QString error = as_nobody([&] {
        const WorkbookResult result = _write_tables_to_workbook(path("nur-lesen/export.xlsx"),
                                                                {production({{7, {"Produktion"}}})}, table_ctx, replace);
        // A write that succeeds against expectation answers "written", which does not contain the
        // word looked for below.
        return result.ok ? QString("written") : result.error;
    });
    // Given back before the checks, so that the temporary folder can be cleared away whatever they
    // say.
    QFile::setPermissions(path("nur-lesen"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(error.contains("schreibgeschützt")) << error.toStdString();
    EXPECT_TRUE(QDir(path("nur-lesen")).isEmpty());
}

TEST_F(WorkbookExportTest, TwoTablesWithOneSheetNameLeaveTheFileUntouched) {
    // Both titles are the same after cleaning and cutting to 31 characters.
    translations["language_button_production"] = "Ablauf: Schritt eins bis drei, Teil A";
    // The first 31 characters, "Ablauf- Schritt eins bis drei, " with the blank at the end, are
    // the same for both; "Teil A" and "Teil B" lie beyond the cut.
    translations["language_button_note"] = "Ablauf/ Schritt eins bis drei, Teil B";
    const QString file = path("vorhanden.xlsx");
    {
        // The block closes the file, so the old bytes are on the disk before the export starts.
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("alt");
    }
    const WorkbookResult result = _write_tables_to_workbook(
        file, {production({{7, {"Produktion"}}}), {"note", {"ID", "Typ"}, {{12, {"Hinweis"}}}}}, table_ctx, replace);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("Ablauf- Schritt eins bis drei,")) << result.error.toStdString();
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "alt");
}

TEST(WorkbookSheetName, IsCleanedCutAndNeverEmpty) {
    // Seven characters are replaced, one "-" for each, so the length stays the same. The 34 digits
    // are cut to 31.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Produktion", "Produktion"},
        {"a[b]c:d*e?f/g\\h", "a-b-c-d-e-f-g-h"},
        {"1234567890123456789012345678901234", "1234567890123456789012345678901"},
        {"", "Tabelle"},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(_get_sheet_name(title), name) << title.toStdString();
}

TEST(WorkbookProposedFile, FollowsTheCurrentFileName) {
    struct Case {
        QString current;
        QString folder;
        QString file_name;
    };
    // Just the last extension goes: "v1.2.qelt" keeps "v1.2". The given folder "/arbeit" and the
    // name "Textfelder-Export.xlsx" come in when there is no current file name at all.
    const std::vector<Case> cases = {
        {"/home/anna/plaene/Linie 3.qelt", "/home/anna/plaene", "Linie 3 Textfelder.xlsx"},
        {"/home/anna/v1.2.qelt", "/home/anna", "v1.2 Textfelder.xlsx"},
        {"Neuer Wertstrom.qelt", "", "Neuer Wertstrom Textfelder.xlsx"},  // unsaved: the dialog's own folder
        {"", "/arbeit", "Textfelder-Export.xlsx"},
    };
    for (const Case& c : cases) {
        const ProposedWorkbookFile proposed =
            _get_proposed_workbook_file(c.current, "Textfelder.xlsx", "Textfelder-Export.xlsx", "/arbeit");
        EXPECT_EQ(proposed.folder, c.folder) << c.current.toStdString();
        EXPECT_EQ(proposed.file_name, c.file_name) << c.current.toStdString();
    }
    // path() puts a "/" between folder and name, but none when the folder is empty, so the
    // proposal does not land in the root folder.
    EXPECT_EQ(_get_proposed_workbook_file("/a/X.qelt", "Textfelder.xlsx", "", "").path(), "/a/X Textfelder.xlsx");
    EXPECT_EQ(_get_proposed_workbook_file("X.qelt", "Textfelder.xlsx", "", "").path(), "X Textfelder.xlsx");
}

TEST_F(WorkbookExportTest, MessagesAndDialogTexts) {
    const TranslateFunction translate = [this](std::string_view key) { return texts.translate(key); };
    EXPECT_EQ(_get_excel_export_success_text(translate, "/a/b.xlsx"),
              "Die Textfelder wurden exportiert nach:\n/a/b.xlsx");
    EXPECT_EQ(_get_excel_export_no_data_text(translate), "Es gibt keine Textfelder zum Exportieren.");
    EXPECT_EQ(_get_workbook_file_filter(translate), "Excel-Arbeitsmappe (*.xlsx);;Alle Dateien (*.*)");
    // Only the end is compared: the reason has to stand on a line of its own after the
    // introduction.
    EXPECT_TRUE(_get_excel_export_error_text(translate, "Der Ordner existiert nicht: /x").endsWith(
        "\nDer Ordner existiert nicht: /x"));
    EXPECT_EQ(_with_workbook_extension("/a/b"), "/a/b.xlsx");
    EXPECT_EQ(_with_workbook_extension("/a/b.xlsx"), "/a/b.xlsx");
    // Blanks go and the decimal comma becomes a point. The "=" is still there at this stage, while
    // the formula in the sheet's XML is stored without it.
    EXPECT_EQ(_get_workbook_formula(" = 1,5 * ( 2 - 1 ) "), "=1.5*(2-1)");
}

// 2,000 filled production boxes of 18 fields each: the last rows keep their
// formulas and numbers (the time it takes is measured by bench_workbook).
TEST_F(WorkbookExportTest, ALargeSheetKeepsTheFormulasAndNumbersOfItsLastRows) {
    // Eighteen fields after number and type take the columns C to T; field f stands in column f +
    // 3, counted from 1.
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<QString> titles = {"ID", "Typ"};
    for (int f = 0; f < 18; ++f) {
        fields.emplace_back("feld_" + std::to_string(f), "Feld " + std::to_string(f));
        titles.push_back(QStringLiteral("Feld %1").arg(f));
    }
    // Makes the 18 names the text fields of the production type. In a column that is no text
    // field, "=1*2,5" would be kept as typed, as G2 shows in the first test.
    set_fields("production", fields);
    titles.insert(titles.end(), {"Verbundene Probleme", "Verbundene Hinweise", "Fixierte Marker"});
    TextfieldTable table{"production", titles, {}};
    for (int id = 1; id <= 2000; ++id) {
        TableRow row{id, {"Produktion"}};
        for (int f = 0; f < 18; ++f) {
            // Text, formula and decimal number take turns, so D (f = 1) holds formulas and E (f =
            // 2) numbers.
            switch (f % 3) {
                case 0: row.cells.push_back(QStringLiteral("Schritt %1 der Linie mit etwas Text").arg(id)); break;
                case 1: row.cells.push_back(QStringLiteral("=%1*2,5").arg(f)); break;
                default: row.cells.push_back(QStringLiteral("%1,5").arg(id)); break;
            }
        }
        row.cells.insert(row.cells.end(), {"ID = 4: Rüsten", "", "E"});
        table.rows.push_back(std::move(row));
    }
    const QString file = path("gross.xlsx");
    const WorkbookResult result = _write_tables_to_workbook(file, {table}, table_ctx, replace);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const std::map<QString, SheetCell> cells = Workbook(file).cells(1);
    // Box 2000 is in row 2001 because of the heading. Its field 1 was "=1*2,5" and its field 2
    // "2000,5".
    EXPECT_EQ(cells.at("D2001").formula, "1*2.5");
    EXPECT_DOUBLE_EQ(cells.at("E2001").value.toDouble(), 2000.5);
}


// Texts longer than a cell holds (32,767 UTF-16 code units) are cut to
// 32,766 and "…", never in the middle of a surrogate pair; the rest of the
// workbook is written as usual and the cut cells are listed.
TEST_F(WorkbookExportTest, TextsLongerThanACellAreCutAndListed) {
    // One character to the eye but two UTF-16 units, a surrogate pair, so it can lie across the
    // cut.
    const QString smile = QString::fromUtf8("😀");
    const QString ellipsis = QString::fromUtf8("…");
    struct Case {
        QString value;
        QString expected;
        bool cut;
    };
    // 40,000 units become 32,766 and the ellipsis, 32,767 in all; a text of exactly 32,767 is not
    // touched. With 32,765 letters before it, the pair would take units 32,766 and 32,767, so the
    // text ends at 32,765 and the ellipsis. With 32,764 letters the pair ends on unit 32,766 and
    // fits.
    const std::vector<Case> cases = {
        {QString(40000, u'x'), QString(32766, u'x') + ellipsis, true},
        {QString(32767, u'y'), QString(32767, u'y'), false},
        {QString(32768, u'z'), QString(32766, u'z') + ellipsis, true},
        // The pair would straddle the cut: it goes whole.
        {QString(32765, u'a') + smile + QString(100, u'b'), QString(32765, u'a') + ellipsis, true},
        // The pair ends right at the cut: it stays.
        {QString(32764, u'a') + smile + QString(100, u'b'), QString(32764, u'a') + smile + ellipsis, true},
    };
    std::vector<TableRow> rows;
    for (std::size_t i = 0; i < cases.size(); ++i)
        rows.push_back({int(i) + 1, {"Produktion", cases[i].value, "=2*3", "", "4"}});
    // A non-field column too: the marker column, last row.
    rows.back().cells.resize(8);
    // The cells start at column B, so index 7 is column I. This makes the last row one with two
    // cut cells.
    rows.back().cells[7] = QString(33000, u'M');

    // A temporary folder of this test's own, so that after the export anything left in it can only
    // come from the export.
    QTemporaryDir own_temp;
    ASSERT_TRUE(own_temp.isValid());
    const QString file = path("lang.xlsx");
    WorkbookResult result;
    {
        // Set for the export alone; the block puts the variable back before the checks run.
        const ScopedTmpdir tmpdir(QFile::encodeName(own_temp.path()));
        result = _write_tables_to_workbook(file, {production(rows)}, table_ctx, replace);
    }
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(QDir(own_temp.path()).isEmpty()) << "the private build folder is gone";

    const std::map<QString, SheetCell> cells = Workbook(file).cells(1);
    // Filled row by row and, within the last row, column C before I. The listing is compared in
    // this order: C2, C4, C5, C6, I6.
    std::vector<QString> expected_cut;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const QString ref = QStringLiteral("C%1").arg(i + 2);
        ASSERT_TRUE(cells.count(ref));
        EXPECT_EQ(cells.at(ref).value.size(), cases[i].expected.size());
        // Compared inside EXPECT_TRUE, so that a failure does not print two texts of 32,767
        // characters; the sizes above give a readable first hint.
        EXPECT_TRUE(cells.at(ref).value == cases[i].expected);
        EXPECT_EQ(cells.at(QStringLiteral("D%1").arg(i + 2)).formula, "2*3");  // the row goes on
        if (cases[i].cut) expected_cut.push_back(ref);
    }
    const QString marker_ref = QStringLiteral("I%1").arg(cases.size() + 1);
    EXPECT_TRUE(cells.at(marker_ref).value == QString(32766, u'M') + ellipsis);
    expected_cut.push_back(marker_ref);

    std::vector<QString> listed;
    for (const CutCell& cut : result.cut_cells) {
        EXPECT_EQ(cut.sheet, "Produktion");
        listed.push_back(cut.cell);
    }
    EXPECT_EQ(listed, expected_cut);
}

// The success box adds the cut texts' line and one line per cut cell, ten
// at most, in the table's own texts.
TEST_F(WorkbookExportTest, TheSuccessTextNamesTheSheetAndCellOfAtMostTenCutTexts) {
    const LanguageTableTexts table(__FILE__);
    ASSERT_TRUE(table.loaded());
    std::vector<TableRow> rows;
    // Eleven rows with one cut text each, one more than the message may name.
    for (int id = 1; id <= 11; ++id) rows.push_back({id, {"Produktion", QString(40000, u'x')}});
    const QString file = path("elf.xlsx");
    const WorkbookResult result = _write_tables_to_workbook(file, {production(rows)}, table_ctx, replace);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The result lists them all; the limit of ten belongs to the message.
    ASSERT_EQ(result.cut_cells.size(), 11u);

    struct Case {
        const char* language;
        QString first_lines;
        QString cell_line;  // with %1 for the row
    };
    const std::vector<Case> cases = {
        {"de",
         "Die Textfelder wurden exportiert nach:\n/a/elf.xlsx\nTexte, die länger sind, als eine Zelle fassen kann, "
         "wurden auf 32.766 Zeichen gekürzt:",
         "Blatt „Produktion“, Zelle C%1"},
        {"en", "The text fields were exported to:\n/a/elf.xlsx\nTexts longer than a cell can hold were cut to 32,766 characters:",
         "sheet “Produktion”, cell C%1"},
        {"es",
         "Los campos de texto se exportaron a:\n/a/elf.xlsx\nLos textos más largos de lo que cabe en una celda se "
         "recortaron a 32.766 caracteres:",
         "hoja «Produktion», celda C%1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const TranslateFunction translate = [&](std::string_view key) { return table.text(c.language, key); };
        QString expected = c.first_lines;
        // Rows 2 to 11 are the first ten cut cells. The eleventh, in row 12, must not appear,
        // which the comparison of the whole text checks.
        for (int row = 2; row <= 11; ++row) expected += "\n" + c.cell_line.arg(row);
        EXPECT_EQ(_get_excel_export_success_text(translate, "/a/elf.xlsx", result.cut_cells), expected);
    }
    // Nothing cut: the success text alone.
    const TranslateFunction german = [&](std::string_view key) { return table.text("de", key); };
    EXPECT_EQ(_get_excel_export_success_text(german, "/a/b.xlsx", {}), "Die Textfelder wurden exportiert nach:\n/a/b.xlsx");
}

// Whatever stops an export, a file of the chosen name keeps its bytes and no
// partial workbook appears beside it.
TEST_F(WorkbookExportTest, AFailedExportLeavesTheExistingFileAndNoPartialFile) {
    struct Case {
        const char* name;
        QByteArray tmpdir;  // empty: the real one
        bool writer_refuses;
        const char* reason;  // part of the error
    };
    // The first case fails while the workbook is being built, because TMPDIR names a folder that
    // does not exist. The second builds it and fails when the bytes are to be put in place.
    const std::vector<Case> cases = {
        {"no temporary folder", QFile::encodeName(path("kein-temp/ordner")), false, "temporäre Ordner"},
        {"the writer refuses (a full disk)", {}, true, "No space left on device"},
    };
    const ReplaceFileContents refuse = [](const QString&, std::string_view, std::string& error) {
        error = "No space left on device";
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before TMPDIR is changed, since QTemporaryDir would otherwise look for its place
        // in the missing folder too. A fresh folder for each case lets the listing below be
        // compared exactly.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString target = folder.filePath("vorhanden.xlsx");
        {
            QFile existing(target);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("alte Bytes");
        }
        WorkbookResult result;
        {
            const ScopedTmpdir tmpdir(c.tmpdir);
            result = _write_tables_to_workbook(target, {production({{7, {"Produktion", QString(40000, u'x')}}})},
                                               table_ctx, c.writer_refuses ? refuse : replace);
        }
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(c.reason)) << result.error.toStdString();
        QFile existing(target);
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), "alte Bytes");
        // Hidden entries are included, so a temporary file with a leading dot would be noticed as
        // well.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"vorhanden.xlsx"});
    }
    // `replace` is handed over only in the case without a temporary folder; the other case uses
    // `refuse`, which does not count.
    EXPECT_EQ(replacements, 0);  // a workbook that was not built is never put in place
}

TEST(WorkbookCellReference, CountsColumnsLikeTheSheet) {
    // Row and column count from 0, the reference from 1. The letters have no zero digit: 25 is Z,
    // 26 is AA, 701 (26 + 26 * 26 - 1) is the last pair, ZZ, and 702 starts the three-letter
    // columns.
    const std::vector<std::tuple<int, int, QString>> cases = {
        {0, 0, "A1"}, {6, 2, "C7"}, {0, 25, "Z1"}, {0, 26, "AA1"}, {9, 701, "ZZ10"}, {0, 702, "AAA1"},
    };
    for (const auto& [row, column, ref] : cases) EXPECT_EQ(_get_cell_reference(row, column), ref);
}

}  // namespace
}  // namespace zv::testing
