// The table window over hand-made table sets: headings, columns, rows,
// wrapping, scrolling and the refill after an edit.

#include "app/table_window.h"

#include "elements/tests/element_fixture.h"
#include "export/tests/table_texts_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace zv::testing {
namespace {

// Collects the widths in column order, so one vector comparison checks a whole table and a failure
// prints all its widths.
std::vector<int> column_widths(const QTableWidget* table) {
    std::vector<int> widths;
    for (int c = 0; c < table->columnCount(); ++c) widths.push_back(table->columnWidth(c));
    return widths;
}

// Supplies the translated texts, sample tables and the context a TableWindow needs. The tests pass
// a build function to open() and then look at the widgets that come out of it.
class TableWindowTest : public ElementFixture {
protected:
    TableWindowTest() {
        // The two section patterns become the headings the tests expect: with sheet name "Bestände
        // Material", one row and unit "Bestände", "{name}: {count} {unit}" reads "Bestände
        // Material: 1 Bestände".
        translations = {
            {"language_fieldsettings_window_title_overview", "Textfeld-Tabellen"},
            {"language_table_hint_doubleclick", "Doppelklick auf eine Zeile öffnet die Texte des Elements."},
            {"language_table_section_elements", "{name}: {count} {unit}"},
            {"language_table_section_box_type", "Boxtyp {typ}: {count} Boxen"},
            {"language_elementcolumn_section_rhombs", "Bestände"},
            {"language_elementcolumn_section_connectors", "Verbinder"},
            {"language_elementcolumn_section_markers", "Marker"},
            {"language_button_production", "Produktion"},
            {"language_sheetname_rhomb_material", "Bestände Material"},
            {"language_sheetname_marker", "Marker"},
            {"language_table_col_connected_process_boxes", "Verbundene Prozessboxen"},
            {"language_table_col_connected_problem_id", "Verbundene Probleme"},
            {"language_table_col_connected_hint_id", "Verbundene Hinweise"},
            {"language_table_col_fixed_to", "Fixiert an"},
            {"language_formula_error", "#FEHLER!"},
        };
    }

    // A row is its element id followed by its texts, and the id fills column 0. So {7,
    // {"Produktion", "Fräsen"}} puts "7" under ID, "Produktion" under Typ and "Fräsen" under the
    // process name. Rows may hold fewer texts than there are columns.
    static TextfieldTable production(std::vector<TableRow> rows) {
        return {"production",
                {"ID", "Typ", "Prozessname Produktion", "Ziel (Was/Wozu)", "Mitarbeiteranzahl", "Sonstiges",
                 "Verbundene Probleme", "Verbundene Hinweise", "Fixierte Marker"},
                std::move(rows)};
    }
    static TextfieldTable rhombs() {
        return {"rhomb_material",
                {"Rauten-ID", "Symbol", "Name/Menge", "Verbundene Prozessboxen", "Verbundene Probleme",
                 "Verbundene Hinweise", "Fixierte Marker"},
                {{2, {"Kanban", "Puffer 1,5 Tage", "ID = 7: Fräsen"}}}};
    }
    // Unlike the other two sample tables, this one has a key for which a double click opens no
    // editor.
    static TextfieldTable markers() {
        return {"marker_uebersicht",
                {"Marker-ID", "Markertyp", "Fixiert an", "Verbundene Probleme", "Verbundene Hinweise"},
                {{3, {"Schrittmacher", "ID = 7: Fräsen"}}}};
    }

    // The build function runs when the window opens and again after an edit, so a test can return
    // different tables on each call. Without an editor argument the callback stays empty.
    std::unique_ptr<TableWindow> open(std::function<TableSet()> build, TableWindow::OpenEditor editor = {}) {
        TableWindowLook look;
        look.translate = [this](std::string_view key) { return texts.translate(key); };
        look.language = "de";
        look.font_family = platform::ui_font_family();
        look.font_size = 10;
        auto window = std::make_unique<TableWindow>(table_ctx, look, std::move(build), std::move(editor));
        window->show();
        // Waits until the window is really on screen, since the tests read sizes, visibility and
        // pixels. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    FixtureTableTexts table_texts{texts};
    // Must stay below table_texts: members are initialised in order of declaration, and this one
    // is built from it.
    TableContext table_ctx{diagram, canvas, table_texts, box_type_colors, settings};
};

TEST_F(TableWindowTest, ShowsEveryTableWithItsHeadingColumnsAndRows) {
    // Row 7 holds a formula and a text too long for one line, row 9 an empty text and a fraction
    // to round, and row 11 stops after its second text, which leaves its last columns unfilled.
    const TableSet tables = {
        production({{7, {"Produktion", "=2*3,5", "Der Auftrag wird im Leitstand eingeplant und danach freigegeben"}},
                    {9, {"Produktion", "Montage", "", "=1/3"}},
                    {11, {"Produktion", "Prüfen"}}}),
        rhombs(), markers()};
    auto window = open([&] { return tables; });

    EXPECT_EQ(window->windowTitle(), "Textfeld-Tabellen");
    EXPECT_EQ(window->size(), QSize(1200, 700));
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->hint()->text(), "Doppelklick auf eine Zeile öffnet die Texte des Elements.");
    // Checks where the text area starts, however the 10 pixels are split between the label's
    // position and its margin.
    EXPECT_EQ(window->hint()->geometry().left() + window->hint()->contentsMargins().left(), 10);

    const auto& sections = window->sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].heading->text(), "Boxtyp Produktion: 3 Boxen");
    EXPECT_EQ(sections[1].heading->text(), "Bestände Material: 1 Bestände");
    EXPECT_EQ(sections[2].heading->text(), "Marker: 1 Marker");
    EXPECT_TRUE(sections[0].heading->font().bold());

    // The bar's colour inside its black border.
    const std::vector<std::pair<int, QColor>> bar_colors = {{0, QColor("#d8f5d0")}, {1, QColor("#cfe8ff")},
                                                           {2, QColor("#808080")}};
    // Samples three pixels in from the right edge at half height, which lies inside the border,
    // and the corner pixel, which lies on it.
    for (const auto& [index, color] : bar_colors) {
        QLabel* bar = sections[static_cast<std::size_t>(index)].heading;
        const QImage image = bar->grab().toImage();
        EXPECT_EQ(QColor(image.pixel(image.width() - 3, image.height() / 2)), color) << index;
        EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::black)) << index;
    }

    // Columns titled with one of the fixture's translated language_table_col texts are 260 wide,
    // for example "Fixiert an" in the marker table. The id column is 90 in each table, while "Typ"
    // is 90 and "Markertyp" 160.
    EXPECT_EQ(column_widths(sections[0].table), (std::vector<int>{90, 90, 220, 160, 160, 160, 260, 260, 160}));
    EXPECT_EQ(column_widths(sections[1].table), (std::vector<int>{90, 160, 160, 260, 260, 260, 160}));
    EXPECT_EQ(column_widths(sections[2].table), (std::vector<int>{90, 160, 260, 260, 260}));
    EXPECT_EQ(sections[0].table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_TRUE(sections[0].table->horizontalHeader()->font().bold());
    EXPECT_EQ(sections[0].table->horizontalHeaderItem(2)->text(), "Prozessname Produktion");

    QTableWidget* boxes = sections[0].table;
    ASSERT_EQ(boxes->rowCount(), 3);
    // The shading alternates by row position, not by element id, and starts with grey.
    const std::vector<QColor> row_colors = {QColor("#f2f2f2"), QColor("#ffffff"), QColor("#f2f2f2")};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(boxes->rowHeight(r), 50);
        for (int c = 0; c < boxes->columnCount(); ++c)
            EXPECT_EQ(boxes->item(r, c)->background().color(), row_colors[static_cast<std::size_t>(r)]) << r << c;
    }
    EXPECT_EQ(boxes->item(0, 0)->text(), "7");
    EXPECT_EQ(boxes->item(0, 2)->text(), "7");  // =2*3,5
    EXPECT_EQ(boxes->item(0, 3)->text(), "Der Auftrag wird im Leitstand\neingeplant und danach freigegeben");
    // One third is cut to four decimals and shown with a decimal comma, whereas the whole result 7
    // above has no decimals at all.
    EXPECT_EQ(boxes->item(1, 4)->text(), "0,3333");
    EXPECT_EQ(boxes->item(1, 3)->text(), "");
    EXPECT_EQ(sections[1].table->item(0, 2)->text(), "Puffer 1,5 Tage");

    // The whole table is shown; the window's scroll area scrolls.
    EXPECT_GE(boxes->height(), boxes->horizontalHeader()->height() + 3 * 50);
    EXPECT_FALSE(boxes->verticalScrollBar()->isVisible());

    // Setting this variable to a file path saves a picture of the window for a look by eye; unset
    // or empty, nothing is written.
    if (const QByteArray png = qgetenv("ZV_TABLE_WINDOW_PNG"); !png.isEmpty())
        window->grab().save(QString::fromLocal8Bit(png));
}

TEST_F(TableWindowTest, AnEmptyTableSetShowsOnlyTheHint) {
    auto window = open([] { return TableSet{}; });
    EXPECT_TRUE(window->sections().empty());
    EXPECT_TRUE(window->hint()->isVisible());
}

TEST_F(TableWindowTest, DoubleClickOpensTheEditorAndRefillsEveryTable) {
    int builds = 0;
    // The first call fills the new window and each later one stands for the diagram after the
    // edit, so builds also tells how often the window asked for its tables.
    const auto build = [&] {
        ++builds;
        if (builds == 1)
            return TableSet{production({{7, {"Produktion", "Fräsen"}}, {9, {"Produktion", "Montage"}}}), rhombs(),
                            markers()};
        // After the edit: a changed field, the rhomb gone, a note table new.
        return TableSet{production({{7, {"Produktion", "Fräsen"}}, {9, {"Produktion", "=10-12"}},
                                    {12, {"Produktion", "Neu"}}}),
                        {"note", {"ID", "Typ", "Hinweis/Frage"}, {{20, {"Hinweis", "Warum?"}}}}, markers()};
    };
    struct Call {
        std::string key;
        int element_id;
        QPoint position;
    };
    // Declared before the window, so it outlives the editor callback that holds a reference to it.
    std::vector<Call> calls;
    auto window = open(build, [&](const std::string& key, int id, QPoint at) { calls.push_back({key, id, at}); });

    QTableWidget* boxes = window->sections()[0].table;
    // x = 100 lies past the 90 pixel id column and y is the middle of the 50 pixel row, so the
    // click shows that a column other than the id opens the editor too.
    const QPoint click(100, boxes->rowViewportPosition(1) + 25);
    QTest::mouseDClick(boxes->viewport(), Qt::LeftButton, Qt::NoModifier, click);

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].key, "production");
    EXPECT_EQ(calls[0].element_id, 9);
    // The editor gets a screen position 25 pixels to the right of the click.
    EXPECT_EQ(calls[0].position, boxes->viewport()->mapToGlobal(click) + QPoint(25, 0));
    EXPECT_EQ(builds, 2);

    const auto& sections = window->sections();
    ASSERT_EQ(sections.size(), 3u);  // the new note table is not added
    EXPECT_EQ(sections[0].key, "production");
    // The pointer was taken before the edit. Reading the new rows through it shows that the refill
    // keeps the table widget and changes only its contents.
    ASSERT_EQ(boxes->rowCount(), 3);
    EXPECT_EQ(boxes->item(1, 2)->text(), "-2");
    EXPECT_EQ(boxes->item(2, 0)->text(), "12");
    EXPECT_EQ(boxes->item(2, 0)->background().color(), QColor("#f2f2f2"));
    EXPECT_EQ(boxes->columnCount(), 9);
    EXPECT_EQ(sections[0].heading->text(), "Boxtyp Produktion: 3 Boxen");
    // A table missing from the new set keeps its section and heading, with no rows and a count of
    // 0.
    EXPECT_EQ(sections[1].table->rowCount(), 0);
    EXPECT_EQ(sections[1].heading->text(), "Bestände Material: 0 Bestände");

    // The marker overview has no editor.
    QTableWidget* marker_table = sections[2].table;
    QTest::mouseDClick(marker_table->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(40, marker_table->rowViewportPosition(0) + 25));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(builds, 2);
}

TEST_F(TableWindowTest, AWindowClosedDuringTheEditIsNotRefilled) {
    int builds = 0;
    // Declared apart from the call to open(), because the editor callback refers to this variable
    // and destroys the window in the middle of its own double click.
    std::unique_ptr<TableWindow> window;
    window = open(
        [&] {
            ++builds;
            return TableSet{production({{7, {"Produktion"}}})};
        },
        [&](const std::string&, int, QPoint) { window.reset(); });
    // Points into the window and must not be used after the double click, which destroys it.
    QTableWidget* boxes = window->sections()[0].table;
    QTest::mouseDClick(boxes->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 25));
    EXPECT_EQ(window, nullptr);
    // The single build is the one from opening; a second would mean that the refill ran on a
    // destroyed window.
    EXPECT_EQ(builds, 1);
}

TEST_F(TableWindowTest, WheelScrollsVerticallyAndWithShiftHorizontally) {
    std::vector<TableRow> rows;
    // 40 rows of 50 pixels make 2000 against a window height of 700, and the nine standard columns
    // already add up to 1560 against 1200, so both scroll bars have room to move.
    for (int id = 1; id <= 40; ++id) rows.push_back({id, {"Produktion", QStringLiteral("Schritt %1").arg(id)}});
    TextfieldTable wide = production(rows);
    for (int c = 0; c < 6; ++c) wide.column_titles.push_back(QStringLiteral("Extra %1").arg(c));
    auto window = open([&] { return TableSet{wide}; });
    QScrollBar* vertical = window->scroll_area()->verticalScrollBar();
    QScrollBar* horizontal = window->scroll_area()->horizontalScrollBar();
    ASSERT_GT(vertical->maximum(), 0);
    ASSERT_GT(horizontal->maximum(), 0);

    // The events go to the table, not to the scroll area, so the test also covers the way from the
    // one to the other.
    QWidget* over_table = window->sections()[0].table->viewport();
    // Qt reports 120 for one notch of a usual wheel; negative values scroll down, or to the right
    // with Shift.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(50, 50), over_table->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over_table, &event);
    };
    wheel(-120, Qt::NoModifier);
    wheel(-120, Qt::NoModifier);
    // One notch is exactly one single step of the scroll bar, independent of the system's
    // lines-per-notch setting.
    EXPECT_EQ(vertical->value(), 2 * vertical->singleStep());
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(vertical->value(), vertical->singleStep());
    EXPECT_EQ(horizontal->value(), 0);

    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(horizontal->value(), horizontal->singleStep());
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(horizontal->value(), 0);
    EXPECT_EQ(vertical->value(), vertical->singleStep());
}

TEST(TableCellWrap, BreaksAtBlanksAndHyphensAndSplitsLongWords) {
    // A line holds 35 characters. "Der Auftrag wird im Leitstand" has 29, and a blank with
    // "eingeplant" would make 40, so the break comes before it. A hyphen stays on the upper line.
    // A word longer than a line starts in the space left: after "ab " 32 of the 40 letters fit and
    // 8 follow below. Newlines and tabs count as blanks, and outer blanks are dropped.
    const std::vector<std::pair<QString, QString>> cases = {
        {"", ""},
        {"Fräsen", "Fräsen"},
        {"Zeile eins\nZeile\tzwei", "Zeile eins Zeile zwei"},
        {"Der Auftrag wird im Leitstand eingeplant und danach freigegeben",
         "Der Auftrag wird im Leitstand\neingeplant und danach freigegeben"},
        {"Materialbereitstellungs-Verantwortlicher im Werk", "Materialbereitstellungs-\nVerantwortlicher im Werk"},
        {QString(40, u'x'), QString(35, u'x') + "\n" + QString(5, u'x')},
        {"ab " + QString(40, u'y'), "ab " + QString(32, u'y') + "\n" + QString(8, u'y')},
        {"   eingerückt   ", "eingerückt"},
    };
    for (const auto& [text, wrapped] : cases) EXPECT_EQ(_wrap_cell_text(text), wrapped) << text.toStdString();
}

}  // namespace
}  // namespace zv::testing
