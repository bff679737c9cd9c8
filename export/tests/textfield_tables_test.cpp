/*
 * Checks the text field tables that _build_all_tables and its helpers make out of a map of boxes,
 * rhombs, connectors, markers and swimlanes. The fixture creates real elements through the element
 * functions, docks or fixes them to each other, and hands diagram, canvas and texts to the table
 * code in one TableContext. The tests then compare table keys, column titles and cell texts.
 * Titles start with the element number, while a row keeps that number apart from its cells, so the
 * two lists are shifted by one against each other. Element numbers come from the create calls, and
 * later lookups depend on them.
 */
#include "export/textfield_tables.h"

#include "canvas/element_tags.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/element_text_edits.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "elements/tests/element_fixture.h"

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zv::testing {
namespace {

// The language in force is the fixture's map (German); English and Spanish
// from their own maps, the key itself where a map has nothing.
class LanguageTexts : public TableTexts {
public:
    // Keeps a reference to the map it is given, so that map must outlive this object and entries
    // added to it later are seen at once.
    explicit LanguageTexts(const MapTexts& in_force) : in_force(in_force) {}
    QString translate(std::string_view key) const override { return in_force.translate(key); }
    // A language other than "de" and "en" reads the Spanish map. For language_rhomb_default_label
    // "en" gives "Name/quantity", while "es" has no entry and gives the key itself, which no label
    // in these tests equals.
    QString translate_in(std::string_view language, std::string_view key) const override {
        if (language == "de") return in_force.translate(key);
        const auto& map = language == "en" ? en : es;
        const auto it = map.find(std::string(key));
        return it != map.end() ? it->second : QString::fromStdString(std::string(key));
    }
    // Builds the title from the field's id alone and drops the display name. A column title such
    // as "label:abteilung" therefore shows that the table code passed on the id.
    QString translate_field_label(std::string_view, std::string_view field_id, const QString&) const override {
        return QStringLiteral("label:") + QString::fromStdString(std::string(field_id));
    }
    const MapTexts& in_force;
    std::map<std::string, QString> en, es;
};

class TextfieldTableTest : public ElementFixture {
protected:
    // Only part of the texts is filled in. A key without an entry comes back as the key, which is
    // why many expected titles and cells below are raw keys such as "language_table_col_box_id".
    TextfieldTableTest() {
        translations = {
            {"language_button_production", "Produktion"},
            {"language_button_problem", "Problem"},
            {"language_button_note", "Hinweis"},
            {"language_button_administration", "Verwaltung"},
            {"language_button_pacemaker", "Schrittmacher"},
            {"language_element_name_box", "Box"},
            {"language_element_name_rhomb", "Raute"},
            {"language_element_name_connector", "Verbinder"},
            {"language_element_name_marker", "Marker"},
            {"language_marker_letter_pacemaker", "S"},
            {"language_marker_letter_bottleneck", "E"},
            {"language_rhomb_default_label", "Name/Menge"},
            {"language_swimlane_default_text", "Swimlane Fachbereich ABC"},
            {"language_connector_field_bedingung_material", "Bedingung"},
            {"language_connector_field_fifo_material", "FIFO"},
            {"language_connector_field_menge_material", "T&B-Mengen"},
            {"language_connector_field_haeufigkeit_material", "Häufigkeit"},
            {"language_connector_field_bedingung_info", "Bedingung Info"},
            {"language_connector_field_haeufigkeit_info", "Häufigkeit Info"},
            {"language_symbol_unclear", "unklar"},
            {"language_symbol_material_03", "Kanban"},
            {"language_symbol_rhomb_material_00", "Lager"},
        };
        // These defaults differ from the German ones above, so a label holding one of them is
        // recognised only if the table code also asks for languages other than the one in force.
        tables.en = {{"language_rhomb_default_label", "Name/quantity"},
                     {"language_swimlane_default_text", "Swimlane department ABC"},
                     {"language_connector_field_menge_material", "Transport/bin qty"}};
        tables.es = {{"language_swimlane_default_text", "Swimlane departamento ABC"}};
        // Two fields are enough to tell the swimlane column, which comes ahead of them, from the
        // field columns.
        set_fields("administration", {{"abteilung", "Abteilung"}, {"aufgabe", "Aufgabe"}});
        // The top field of each type names its boxes, as in the built-in table.
        for (auto& [type, fields] : diagram.fields.box_field_definitions) fields.front().is_primary = true;
    }

    // Dereferences the split result unchecked, so it may only be given a well-formed element tag,
    // as the create functions return it.
    static int id_of(const std::string& tag) { return _split_element_tag(tag)->id; }
    int box(std::string_view type, double x, double y) { return id_of(_create_box(ctx, type, x, y).element_tag); }
    // A material rhomb showing the "Lager" symbol.
    int store(double x, double y) {
        // The symbol key goes straight into the record, because the cells are built from the
        // records. It reads as "Lager" through language_symbol_rhomb_material_00.
        const int id = _create_rhomb(ctx, "rhomb_material", x, y);
        registries.rhombs.find(id)->dict_rhomb_symbol_key = "rhomb_material_00";
        return id;
    }
    // Gives a reference into the registry, not a copy. The box must exist, and the reference must
    // not be used after the box has been erased.
    BoxRecord& record(int id) { return *registries.boxes.find(id); }
    void set_value(int box_id, const std::string& field_id, const QString& value) {
        record(box_id).dict_box_field_values.insert_or_assign(field_id, value);
    }
    ItemId port(int box_id, int index) { return record(box_id).dict_box_ports[index]; }
    // Docking has two sides and both are needed: the port has to know the connector and which of
    // its ends is there, and the connector's end has to be brought to the port.
    void dock(int connector, ConnectorEnd end, ItemId at) {
        register_docked_end(ctx, at, {connector, end});
        _move_connector_end_to_port(ctx, connector, end, at);
    }
    // A connector of the type from one port to another (either may be absent: a free end).
    int join(std::string_view type, std::optional<ItemId> from, std::optional<ItemId> to) {
        // An end without a port keeps the coordinates given here and is never registered anywhere,
        // which is how the tests get a free end.
        const int c = _create_connector(ctx, type, 1000, 1000, 1200, 1000);
        if (from) dock(c, ConnectorEnd::start, *from);
        if (to) dock(c, ConnectorEnd::end, *to);
        return c;
    }
    // Writes the three marker fields directly, without moving the marker. The flag matters as much
    // as the target: a marker with a target but no flag counts as free.
    void fix(int marker, std::string kind, int target) {
        MarkerRecord& m = *registries.markers.find(marker);
        m.dict_marker_is_fixated = true;
        m.dict_marker_fix_target_type = std::move(kind);
        m.dict_marker_fix_target_id = target;
    }
    // Returns nullptr when the set has no table with this key. The pointer leads into the set, so
    // the set has to be kept in a variable for as long as the table is used.
    const TextfieldTable* table(const TableSet& set, std::string_view key) {
        for (const TextfieldTable& t : set)
            if (t.key == key) return &t;
        return nullptr;
    }
    // Throws for an unknown number, since a reference has to refer to something. The exception
    // fails the test that asked for the row.
    const TableRow& row(const TextfieldTable& t, int element_id) {
        for (const TableRow& r : t.rows)
            if (r.element_id == element_id) return r;
        throw std::runtime_error("no row");
    }
    // The cell under a column title (the first cell is the element number).
    QString cell(const TextfieldTable& t, int element_id, const QString& title) {
        // The titles include the element number and the cells do not, hence the minus one: a title
        // at index 1 belongs to cells[0]. The first title is refused because its index would wrap
        // below zero, and at() catches a row with too few cells.
        const auto it = std::find(t.column_titles.begin(), t.column_titles.end(), title);
        if (it == t.column_titles.end() || it == t.column_titles.begin()) throw std::runtime_error("no column");
        return row(t, element_id).cells.at(static_cast<std::size_t>(it - t.column_titles.begin()) - 1);
    }

    // Must be declared before tctx, which is built from it. Members are initialised in the order
    // of their declaration, and the constructor body fills the English and Spanish maps only
    // afterwards.
    LanguageTexts tables{texts};
    TableContext tctx{diagram, canvas, tables, box_type_colors, settings};
};

TEST_F(TextfieldTableTest, OnlyProductionBoxesGiveOneProductionTableWithItsFields) {
    const int a = box("production", 0, 0);
    const int b = box("production", 400, 0);
    set_value(a, "prozessname_produktion", "Fräsen");
    // Box b: one value only under its name, one missing altogether.
    record(b).dict_box_field_values.clear();
    record(b).dict_box_data = {{"Prozessname Produktion", "Bohren"}, {"Mitarbeiteranzahl", "3"}};

    const TableSet set = _build_all_tables(tctx);
    ASSERT_EQ(set.size(), 1u);
    const TextfieldTable& t = set[0];
    EXPECT_EQ(t.key, "production");
    // Nine titles stand against eight cells in each row below, because the element number is a
    // title but not a cell.
    EXPECT_EQ(t.column_titles,
              (std::vector<QString>{"language_table_col_box_id", "language_table_col_type",
                                    "label:prozessname_produktion", "label:ziel_was_wozu", "label:mitarbeiteranzahl",
                                    "label:sonstiges", "language_table_col_connected_problem_id",
                                    "language_table_col_connected_hint_id", "language_table_col_fixed_markers"}));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].element_id, a);
    EXPECT_EQ(t.rows[0].cells, (std::vector<QString>{"Produktion", "Fräsen", "???", "???", "???", "", "", ""}));
    EXPECT_EQ(t.rows[1].element_id, b);
    EXPECT_EQ(t.rows[1].cells, (std::vector<QString>{"Produktion", "Bohren", "", "3", "", "", "", ""}));
}

TEST_F(TextfieldTableTest, RowsFollowTheElementNumbersNotTheRegistryOrder) {
    const int a = box("production", 0, 0);
    const int b = box("production", 400, 0);
    // Reinserting box a puts it behind b in the registry.
    BoxRecord moved = record(a);
    // The record has to be copied out before this line, because record() refers into the registry
    // and the erase ends what it refers to.
    registries.boxes.erase(a);
    registries.boxes.insert_or_assign(a, moved);
    const auto [titles, rows] = _build_table_rows_for_box_type(tctx, "production");
    ASSERT_EQ(rows.size(), 2u);
    // Box a was created first and has the lower number, so it comes first although the registry
    // now holds it last.
    EXPECT_EQ(rows[0].element_id, a);
    EXPECT_EQ(rows[1].element_id, b);
}

TEST_F(TextfieldTableTest, AProblemBoxJoinedToAProductionBoxIsListedOnBothSides) {
    const int production = box("production", 0, 0);
    const int problem = box("problem", 0, 400);
    const int note = box("note", 400, 400);
    const int rhomb = store(800, 400);
    set_value(production, "prozessname_produktion", "Fräsen");
    set_value(problem, "problembeschreibung", "Lieferverzug");
    // The problem box is at the start here, and in the next join the production box is. Both must
    // be found, so the direction of a connector plays no part.
    join("box_connector", port(problem, 0), port(production, 2));
    join("box_connector", port(production, 1), port(note, 0));  // the production box at the start
    join("box_connector", port(problem, 1), registries.rhombs.find(rhomb)->dict_rhomb_ports[0]);
    join("box_connector", port(problem, 3), port(problem, 3));  // to itself: not listed

    const TableSet set = _build_all_tables(tctx);
    const TextfieldTable& p = *table(set, "production");
    EXPECT_EQ(cell(p, production, "language_table_col_connected_problem_id"),
              QStringLiteral("ID = %1: Lieferverzug").arg(problem));
    EXPECT_EQ(cell(p, production, "language_table_col_connected_hint_id"), QStringLiteral("ID = %1: ???").arg(note));

    const TextfieldTable& q = *table(set, "problem");
    EXPECT_EQ(q.column_titles,
              (std::vector<QString>{"language_table_col_box_id", "language_table_col_type",
                                    "label:problembeschreibung", "language_table_col_connected_box_id",
                                    "language_table_col_docked_connectors", "language_table_col_docked_markers",
                                    "language_table_col_fixed_markers"}));
    // One cell holds boxes and rhombs, boxes first, parted by "; ". The problem box is missing
    // from its own cell although a connector leads from it back to it.
    EXPECT_EQ(cell(q, problem, "language_table_col_connected_box_id"),
              QStringLiteral("Box ID = %1: Fräsen; Raute ID = %2: Lager").arg(production).arg(rhomb));
    EXPECT_EQ(cell(*table(set, "note"), note, "language_table_col_connected_box_id"),
              QStringLiteral("Box ID = %1: Fräsen").arg(production));
}

TEST_F(TextfieldTableTest, ProblemBoxesListDockedConnectorsAndMarkers) {
    const int problem = box("problem", 0, 400);
    const int material = _create_connector(ctx, "push_material_connector", 0, 0, 400, 0);
    // The blanks around the label are there on purpose: the expected cell shows the text trimmed.
    _set_connector_labels(ctx, material, {"  Kanban-Regel "}, false);
    // Taken as a copy, so the port ids stay readable whatever the following calls do to the
    // registry.
    const ConnectorRecord m = *registries.connectors.find(material);
    const int marker = id_of(_create_marker(ctx, "bottleneck", 800, 800));
    join("box_connector", m.dict_connector_ports[0], port(problem, 0));
    join("box_connector", registries.markers.find(marker)->dict_marker_ports[2], port(problem, 1));

    const auto [titles, rows] = _build_table_rows_for_box_type(tctx, "problem");
    ASSERT_EQ(rows.size(), 1u);
    // After type and field: connected boxes, connectors, markers, fixed markers.
    EXPECT_EQ(rows[0].cells[2], "");
    // A new connector has no chosen symbol and reads "unklar". The first label follows after a
    // dash, so the cell names symbol and condition together.
    EXPECT_EQ(rows[0].cells[3],
              QStringLiteral("Verbinder ID = %1: unklar - Kanban-Regel").arg(material));
    EXPECT_EQ(rows[0].cells[4], QStringLiteral("Marker ID = %1: E").arg(marker));

    // The marker overview lists the problem box from the marker's side.
    const auto [marker_titles, marker_rows] = _build_table_rows_for_box_type(tctx, "marker_uebersicht");
    ASSERT_EQ(marker_rows.size(), 1u);
    // The type shows as a raw key because the fixture has no text for language_button_bottleneck.
    // The second cell is empty since the marker is docked to the problem box, not fixed to it.
    EXPECT_EQ(marker_rows[0].cells, (std::vector<QString>{"language_button_bottleneck", "",
                                                          QStringLiteral("ID = %1: ???").arg(problem), ""}));
}

TEST_F(TextfieldTableTest, ConnectorLabelsStillShowingADefaultTextInAnyLanguageAreListedAsUnfilled) {
    const int c = _create_connector(ctx, "pull_material_connector", 0, 0, 400, 0);
    const QString top = registries.connectors.find(c)->dict_connector_text_top;  // the default
    _set_connector_labels(ctx, c, {top, "max. 5", "Transport/bin qty" /* the English default */, "  "}, false);

    const TableSet set = _build_all_tables(tctx);
    ASSERT_EQ(set.size(), 1u);
    const TextfieldTable& t = set[0];
    EXPECT_EQ(t.key, "material_connector");
    EXPECT_EQ(t.column_titles,
              (std::vector<QString>{"language_table_col_connector_id", "language_table_col_type",
                                    "language_table_col_symbol", "Bedingung", "FIFO", "T&B-Mengen", "Häufigkeit",
                                    "language_table_col_docked_start", "language_table_col_docked_end",
                                    "language_table_col_connected_problem_id", "language_table_col_connected_hint_id",
                                    "language_table_col_fixed_markers"}));
    ASSERT_EQ(t.rows.size(), 1u);
    const std::vector<QString>& cells = t.rows[0].cells;
    EXPECT_EQ(cells[0], "Pull");
    // Type and symbol take cells 0 and 1, so the four labels are cells 2 to 5. The five cells
    // after them cover both docked ends, problems, hints and fixed markers, all empty for a
    // connector that touches nothing.
    EXPECT_EQ(std::vector<QString>(cells.begin() + 2, cells.begin() + 6),
              (std::vector<QString>{"???", "max. 5", "???", "???"}));
    EXPECT_EQ(std::vector<QString>(cells.begin() + 6, cells.end()), (std::vector<QString>(5, QString())));
}

TEST_F(TextfieldTableTest, DockedEndsDescribeProcessBoxesRhombsAndMaterialConnectorsOnly) {
    const int production = box("production", 0, 0);
    const int note = box("note", 400, 0);
    const int rhomb = store(800, 400);
    const int node = id_of(_create_node(ctx, 1200, 400));
    const int material = _create_connector(ctx, "push_material_connector", 0, 800, 400, 800);
    set_value(production, "prozessname_produktion", "Fräsen");
    _set_rhomb_label(ctx, rhomb, "Puffer");
    const ItemId rhomb_port = registries.rhombs.find(rhomb)->dict_rhomb_ports[1];
    const ItemId node_port = registries.nodes.find(node)->dict_node_ports[0];
    const ItemId material_port = registries.connectors.find(material)->dict_connector_ports[1];

    // The three connectors cover the empty cases at their start: a note box, a node and no port at
    // all. Their other ends are docked to a process box, a rhomb and a material connector, the
    // kinds that do get a text.
    const int from_note = join("push_info_connector", port(note, 1), port(production, 3));
    const int to_rhomb = join("pull_info_connector", node_port, rhomb_port);
    const int to_connector = join("push_info_connector", std::nullopt, material_port);

    const TableSet set = _build_all_tables(tctx);
    const TextfieldTable& t = *table(set, "info_connector");
    // Info connectors have two label columns and none for connected problems or hints, unlike the
    // material connectors.
    EXPECT_EQ(t.column_titles,
              (std::vector<QString>{"language_table_col_connector_id", "language_table_col_type",
                                    "language_table_col_symbol", "Bedingung Info", "Häufigkeit Info",
                                    "language_table_col_docked_start", "language_table_col_docked_end",
                                    "language_table_col_fixed_markers"}));
    const QString start = "language_table_col_docked_start", end = "language_table_col_docked_end";
    EXPECT_EQ(cell(t, from_note, start), "");
    EXPECT_EQ(cell(t, from_note, end), QStringLiteral("Box ID = %1: Fräsen").arg(production));
    EXPECT_EQ(cell(t, to_rhomb, start), "");
    // The rhomb's text joins symbol and label, "Lager - Puffer". The connector below has no label
    // of its own, so its text ends after the symbol.
    EXPECT_EQ(cell(t, to_rhomb, end), QStringLiteral("Raute ID = %1: Lager - Puffer").arg(rhomb));
    EXPECT_EQ(cell(t, to_connector, start), "");
    EXPECT_EQ(cell(t, to_connector, end),
              QStringLiteral("Verbinder ID = %1: unklar").arg(material));
    EXPECT_EQ(row(t, from_note).cells[0], "Push");
    EXPECT_EQ(row(t, to_rhomb).cells[0], "Pull");
}

TEST_F(TextfieldTableTest, FixedMarkersGiveEachLetterOnceSorted) {
    const int production = box("production", 0, 0);
    const int rhomb = store(800, 400);
    const int m1 = id_of(_create_marker(ctx, "pacemaker", 0, 400));
    const int m2 = id_of(_create_marker(ctx, "pacemaker", 100, 400));
    const int m3 = id_of(_create_marker(ctx, "bottleneck", 200, 400));
    const int free_marker = id_of(_create_marker(ctx, "pacemaker", 300, 400));
    const int on_rhomb = id_of(_create_marker(ctx, "pacemaker", 400, 400));
    // Two pacemakers with the letter S and one bottleneck with E sit on the same box. The cell
    // must read "E; S": each letter once, in alphabetical order and not in order of creation.
    fix(m1, "box", production);
    fix(m2, "box", production);
    fix(m3, "box", production);
    fix(on_rhomb, "rhomb", rhomb);
    // Target fields left behind on a free marker do not count.
    registries.markers.find(free_marker)->dict_marker_fix_target_type = "box";
    registries.markers.find(free_marker)->dict_marker_fix_target_id = production;

    const TableSet set = _build_all_tables(tctx);
    EXPECT_EQ(cell(*table(set, "production"), production, "language_table_col_fixed_markers"), "E; S");
    EXPECT_EQ(cell(*table(set, "rhomb_material"), rhomb, "language_table_col_fixed_markers"), "S");
    const TextfieldTable& overview = *table(set, "marker_uebersicht");
    EXPECT_EQ(cell(overview, m1, "language_table_col_fixed_to"), QStringLiteral("Box ID = %1: ???").arg(production));
    EXPECT_EQ(cell(overview, free_marker, "language_table_col_fixed_to"), "");
    EXPECT_EQ(cell(overview, m1, "language_table_col_marker_type"), "Schrittmacher");
    EXPECT_EQ(_get_element_description(tctx, "marker", m1), QStringLiteral("Marker ID = %1: S - Box ID = %2").arg(m1).arg(production));
    EXPECT_EQ(_get_element_description(tctx, "marker", free_marker), QStringLiteral("Marker ID = %1: S").arg(free_marker));
}

TEST_F(TextfieldTableTest, AnAdministrationBoxLiesInTheTopmostSwimlaneHoldingItsTopEdge) {
    const int lower = _create_swimlane(ctx, 0, 0);    // 0 .. 240
    const int upper = _create_swimlane(ctx, 0, 120);  // 120 .. 360, drawn later: on top
    registries.swimlanes.find(lower)->dict_swimlane_text = "Einkauf";
    registries.swimlanes.find(upper)->dict_swimlane_text = " Swimlane department ABC ";
    // At y 160 the box lies in both lanes, so the one drawn on top decides. At y 40 only the lower
    // lane holds it, and y 360 is where the upper lane ends and no longer counts as inside.
    const int both = box("administration", 4000, 160);  // far to the right: x plays no part
    const int only_lower = box("administration", 0, 40);
    const int below = box("administration", 0, 360);  // on the bottom edge of the upper lane: outside

    const auto [titles, rows] = _build_table_rows_for_box_type(tctx, "administration");
    EXPECT_EQ(titles[2], "language_table_col_swimlane");
    EXPECT_EQ(titles[3], "label:abteilung");
    std::map<int, QString> lane;
    // The swimlane is the third title and therefore cells[1], after the type.
    for (const TableRow& r : rows) lane[r.element_id] = r.cells[1];
    EXPECT_EQ(lane[both], QStringLiteral("ID = %1").arg(upper));  // a default name in English: number only
    EXPECT_EQ(lane[only_lower], QStringLiteral("ID = %1: Einkauf").arg(lower));
    EXPECT_EQ(lane[below], "");

    // Raising the lower lane changes the answer for the same box without any change to the
    // records, so the stacking order is read from the canvas at each call.
    canvas.tag_raise(make_element_tag(ElementKind::swimlane, lower));
    EXPECT_EQ(_get_swimlane_of_box(tctx, both), QStringLiteral("ID = %1: Einkauf").arg(lower));
    registries.swimlanes.find(upper)->dict_swimlane_text = "Swimlane departamento ABC";
    EXPECT_EQ(_get_swimlane_of_box(tctx, below), "");
    // A box number that does not exist gives an empty text, not an error.
    EXPECT_EQ(_get_swimlane_of_box(tctx, 999), "");
}

TEST_F(TextfieldTableTest, TableKeysFollowTheBoxTypeOrderThenRhombsConnectorsAndMarkers) {
    // Replaces the small field table of the fixture with the built-in one, whose order of types
    // decides the order of the box tables.
    diagram.fields.box_field_definitions = _build_builtin_box_field_definitions();
    // The elements are created roughly in the reverse of the expected order, so tables listed in
    // order of creation would fail the comparison.
    _create_marker(ctx, "pacemaker", 0, 800);
    _create_connector(ctx, "push_info_connector", 0, 1200, 400, 1200);
    _create_connector(ctx, "pull_material_connector", 0, 1600, 400, 1600);
    _create_rhomb(ctx, "rhomb_information", 0, 2000);
    _create_rhomb(ctx, "rhomb_material", 400, 2000);
    box("note", 0, 0);  // comes with a box connector, which has no table
    box("production", 400, 0);
    box("heading", 800, 0);
    // Nodes get no table, so this one must not add a key.
    _create_node(ctx, 1200, 0);

    std::vector<std::string> keys;
    for (const TextfieldTable& t : _build_all_tables(tctx)) keys.push_back(t.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"heading", "production", "note", "rhomb_material", "rhomb_information",
                                              "material_connector", "info_connector", "marker_uebersicht"}));
}

TEST_F(TextfieldTableTest, RhombRowsShowTheLabelAsEnteredAndTheConnectedBoxes) {
    const int production = box("production", 0, 0);
    const int problem = box("problem", 400, 0);
    const int a = store(800, 400);
    const int b = store(1200, 400);
    _set_rhomb_label(ctx, b, "Name/quantity");  // English default
    // auto makes a copy here, so the ports stay valid while the calls below change the rhomb and
    // its connections.
    const auto ports = registries.rhombs.find(a)->dict_rhomb_ports;
    // The production box is found through a material connector and the problem box through a box
    // connector. Each goes into the column for its kind of box, whatever the connector's type.
    join("push_material_connector", port(production, 1), ports[0]);
    join("box_connector", port(problem, 2), ports[3]);
    _set_rhomb_label(ctx, a, "Puffer 20 Stk");

    const auto [titles, rows] = _build_table_rows_for_rhomb_type(tctx, "rhomb_material");
    EXPECT_EQ(titles, (std::vector<QString>{"language_table_col_rhomb_id", "language_table_col_symbol", "Name/Menge",
                                            "language_table_col_connected_process_boxes",
                                            "language_table_col_connected_problem_id",
                                            "language_table_col_connected_hint_id",
                                            "language_table_col_fixed_markers"}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells, (std::vector<QString>{"Lager", "Puffer 20 Stk", QStringLiteral("Box ID = %1: ???").arg(production),
                                                   QStringLiteral("ID = %1: ???").arg(problem), "", ""}));
    // The label is the English default, so the rhomb counts as unlabelled although German is in
    // force.
    EXPECT_EQ(rows[1].cells[1], "???");
    // The second part of the result is the rows. A type without elements gives none.
    EXPECT_TRUE(_build_table_rows_for_rhomb_type(tctx, "rhomb_information").second.empty());
}

TEST_F(TextfieldTableTest, TheTextsAreTheRecordsSoACanvasWithoutTheElementsGivesTheSameCells) {
    const int rhomb = store(800, 400);
    _set_rhomb_label(ctx, rhomb, " Puffer 20 Stk ");
    const int flow = _create_connector(ctx, "push_material_connector", 0, 0, 400, 0);
    _set_connector_labels(ctx, flow, {" Regel A ", "max. 5", "", "täglich"}, false);
    registries.connectors.find(flow)->dict_connector_symbol_key = "push_material_03";

    // Has no items at all, while the records stay the same. A cell that took its text from a
    // canvas item would come out differently in the second pass of the loop.
    canvas::ItemCanvas empty;
    TableContext without_items{diagram, empty, tables, box_type_colors, settings};
    for (const TableContext* context : {&tctx, &without_items}) {
        const TableSet set = _build_all_tables(*context);
        // Both tables have to be there before the lines below dereference them, so a missing one
        // ends the test here.
        ASSERT_TRUE(table(set, "rhomb_material") && table(set, "material_connector"));
        EXPECT_EQ(cell(*table(set, "rhomb_material"), rhomb, "Name/Menge"), "Puffer 20 Stk");
        const TextfieldTable& flows = *table(set, "material_connector");
        EXPECT_EQ(cell(flows, flow, "Bedingung"), "Regel A");
        EXPECT_EQ(cell(flows, flow, "FIFO"), "max. 5");
        EXPECT_EQ(cell(flows, flow, "T&B-Mengen"), "???");
        EXPECT_EQ(cell(flows, flow, "Häufigkeit"), "täglich");
        EXPECT_EQ(_get_element_description(*context, "rhomb", rhomb),
                  QStringLiteral("Raute ID = %1: Lager - Puffer 20 Stk").arg(rhomb));
        EXPECT_EQ(_get_element_description(*context, "connector", flow),
                  QStringLiteral("Verbinder ID = %1: Kanban - Regel A").arg(flow));
    }
    // A default text counts as unfilled whichever language it is in.
    EXPECT_EQ(_get_user_text(tctx, " Name/quantity ", {"language_rhomb_default_label"}), "");
    EXPECT_EQ(_get_user_text(tctx, " Name/Menge", {"language_rhomb_default_label"}), "");
    // Only a text equal to a whole default counts as unfilled. "Name" is merely the beginning of
    // one, so it is kept, with its blanks trimmed.
    EXPECT_EQ(_get_user_text(tctx, " Name ", {"language_rhomb_default_label"}), "Name");
}

TEST_F(TextfieldTableTest, TitlesAndColours) {
    // The member white is the colour expected in the white colour mode, the one before it the
    // colour in the normal mode.
    struct Case {
        std::string_view key;
        QString title, colour, white;
    };
    // Two sheet names get a text and the others do not, so the cases show both a translated title
    // and the raw key. The last case is a type the fixture has no button text for and expects a
    // grey default.
    translations["language_sheetname_rhomb_material"] = "Rauten Material";
    translations["language_sheetname_marker"] = "Marker";
    const std::vector<Case> cases = {
        {"production", "Produktion", "#d8f5d0", "#ffffff"},
        {"administration", "Verwaltung", "#ffe285", "#ffffff"},
        {"problem", "Problem", "#ffd6e8", "#ffffff"},
        {"rhomb_material", "Rauten Material", "#cfe8ff", "#ffffff"},
        {"rhomb_information", "language_sheetname_rhomb_information", "#FFF7C7", "#ffffff"},
        {"material_connector", "language_sheetname_material_connector", "#cfe8ff", "#ffffff"},
        {"info_connector", "language_sheetname_info_connector", "#fff7c7", "#ffffff"},
        {"marker_uebersicht", "Marker", "#808080", "#808080"},
        {"special", "language_button_special", "#D3D3D3", "#ffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        EXPECT_EQ(_get_table_title(tctx, c.key), c.title);
        // Compared without regard to upper and lower case, since the expected colours are written
        // in both.
        EXPECT_EQ(_get_table_color(tctx, c.key).toLower(), c.colour.toLower());
    }
    // White mode turns every listed table white except the marker overview, which keeps its grey.
    set_color_mode("white");
    for (const Case& c : cases) EXPECT_EQ(_get_table_color(tctx, c.key), c.white) << c.key;
}

TEST_F(TextfieldTableTest, WideColumnsAndTextFieldColumnPositions) {
    // Gives one of the wide columns a real text, which shows that the set holds translated titles
    // and not keys.
    translations["language_table_col_swimlane"] = "Swimlane";
    EXPECT_EQ(_get_wide_column_titles(tctx),
              (std::set<QString>{"language_table_col_connected_process_boxes", "language_table_col_connected_box_id",
                                 "language_table_col_connected_problem_id", "language_table_col_connected_hint_id",
                                 "language_table_col_docked_start", "language_table_col_docked_end",
                                 "language_table_col_docked_connectors", "language_table_col_docked_markers",
                                 "language_table_col_fixed_to", "Swimlane"}));
    using V = std::vector<int>;
    // Positions count the element number as column 0, so they fit the titles and not the cells. A
    // rhomb has number and symbol ahead of its label, giving 2. A connector also has a type, so
    // its labels start at 3.
    EXPECT_EQ(_get_text_field_column_indices(tctx, "rhomb_material"), V{2});
    EXPECT_EQ(_get_text_field_column_indices(tctx, "rhomb_information"), V{2});
    EXPECT_EQ(_get_text_field_column_indices(tctx, "material_connector"), (V{3, 4, 5, 6}));
    EXPECT_EQ(_get_text_field_column_indices(tctx, "info_connector"), (V{3, 4}));
    EXPECT_EQ(_get_text_field_column_indices(tctx, "marker_uebersicht"), V{});
    // The swimlane column sits between type and fields and moves them to 3 and 4. The other box
    // types start their fields at 2.
    EXPECT_EQ(_get_text_field_column_indices(tctx, "administration"), (V{3, 4}));
    EXPECT_EQ(_get_text_field_column_indices(tctx, "production"), (V{2, 3, 4, 5}));
    EXPECT_EQ(_get_text_field_column_indices(tctx, "note"), V{2});
}

TEST_F(TextfieldTableTest, SymbolNames) {
    // Push and pull share their symbol names: push_material_03 and pull_material_03 both look up
    // language_symbol_material_03. Rhomb keys are looked up whole, a known pattern without a text
    // gives the lookup key, and an unknown symbol keeps its own name.
    const std::vector<std::pair<std::string_view, QString>> cases = {
        {"", ""},
        {"unklar", "unklar"},
        {"unklar_rhomb", "unklar"},
        {"push_material_03", "Kanban"},
        {"pull_material_03", "Kanban"},
        {"push_info_07", "language_symbol_info_07"},
        {"pull_info_12", "language_symbol_info_12"},
        {"rhomb_material_00", "Lager"},
        {"rhomb_information_02", "language_symbol_rhomb_information_02"},
        {"eigenes_symbol", "eigenes_symbol"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(_translate_symbol_name(tctx, key), name) << key;
}

TEST_F(TextfieldTableTest, NumbersOutsideTheRegistriesGiveEmptyDescriptions) {
    const int production = box("production", 0, 0);
    set_value(production, "prozessname_produktion", "");
    // An empty name drops the colon too. The next line expects the same short form for a number
    // without a box, whereas the full descriptions below are empty for it.
    EXPECT_EQ(_get_box_id_and_name(tctx, production), QStringLiteral("ID = %1").arg(production));  // empty name
    EXPECT_EQ(_get_box_id_and_name(tctx, 77), "ID = 77");
    for (std::string_view kind : {"box", "rhomb", "connector", "marker", "frame"})
        EXPECT_EQ(_get_element_description(tctx, kind, 77), "") << kind;
    EXPECT_EQ(_get_docked_element_description(tctx, std::nullopt), "");
    EXPECT_EQ(_get_docked_element_description(tctx, ItemId{987654}), "");
    EXPECT_EQ(_get_fixed_marker_letters(tctx, "box", production), "");
    EXPECT_EQ(_join_box_ids_and_names(tctx, {production, 77}), QStringLiteral("ID = %1; ID = 77").arg(production));
    // A connector whose other end names a port without owner, and a docked end of a deleted connector.
    const int c = join("box_connector", port(production, 0), std::nullopt);
    // Makes the record name a port that belongs to no element. The search has to pass over it
    // without adding anything to a group.
    registries.connectors.find(c)->dict_connector_end_port_id = PortRef{ElementKind::box, 987654, 0};
    // Leaves a docked end at the port for connector 4242, which is not in the registry. The lookup
    // must skip it and not read a record that is not there.
    registries.port_links[port(production, 1)].connectors.push_back({4242, ConnectorEnd::start});
    const ConnectedElements none = _get_elements_connected_to_ports(
        tctx, {port(production, 0), port(production, 1)});
    EXPECT_TRUE(none.process.empty() && none.problem.empty() && none.note.empty() && none.rhomb.empty() &&
                none.connector.empty() && none.marker.empty());
}

TEST_F(TextfieldTableTest, ConnectedElementsAreGroupedEachOnceAscendingAndOnlyDirectly) {
    const int production = box("production", 0, 0);
    const int p1 = box("problem", 400, 0);
    const int p2 = box("problem", 800, 0);
    const int node = id_of(_create_node(ctx, 1200, 400));
    const auto node_ports = registries.nodes.find(node)->dict_node_ports;
    // The box with the higher number is joined first, so the expected order p1, p2 can only come
    // from sorting by number.
    join("box_connector", port(p2, 0), port(production, 0));
    join("box_connector", port(p1, 0), port(production, 1));
    join("box_connector", port(production, 2), port(p1, 2));  // the same box a second time
    join("box_connector", port(production, 3), node_ports[0]);
    join("box_connector", node_ports[1], port(p2, 3));  // behind the node: not followed
    // The function takes a list of ports, so the ports of the box are copied into a vector. The
    // box itself must not turn up among the results, which is why the process group stays empty.
    const ConnectedElements linked =
        _get_elements_connected_to_ports(tctx, std::vector<ItemId>(record(production).dict_box_ports.begin(),
                                                                    record(production).dict_box_ports.end()));
    EXPECT_EQ(linked.problem, (std::vector<int>{p1, p2}));
    EXPECT_TRUE(linked.process.empty());
}

// A ring of boxes joined box to box: every connector lists both of its ends.
TEST_F(TextfieldTableTest, ARingOfBoxesListsEveryConnectorWithBothEnds) {
    // The boxes stand in rows of 50, so number 199 is in column 49 of row 3, at x 19600 and y
    // 1200.
    constexpr int N = 200;
    std::vector<int> boxes;
    for (int i = 0; i < N; ++i) {
        const int b = box("production", (i % 50) * 400, (i / 50) * 400);
        for (const char* field : {"prozessname_produktion", "ziel_was_wozu", "mitarbeiteranzahl", "sonstiges"})
            set_value(b, field, QStringLiteral("Wert %1").arg(i));
        boxes.push_back(b);
    }
    // The remainder closes the ring: connector 0 runs from box 0 to box 1, and connector 199 from
    // box 199 back to box 0.
    for (int i = 0; i < N; ++i) join("push_material_connector", port(boxes[i], 1), port(boxes[(i + 1) % N], 3));

    const TableSet set = _build_all_tables(tctx);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].rows.size(), static_cast<std::size_t>(N));
    ASSERT_EQ(set[1].rows.size(), static_cast<std::size_t>(N));
    // The first and the last row are looked at, the last being where the ring closes. Connectors
    // are numbered in the order the loop made them and rows are sorted by number, so row i belongs
    // to the connector that starts at box i.
    for (const int i : {0, N - 1}) {
        const int id = set[1].rows[std::size_t(i)].element_id;
        EXPECT_EQ(cell(set[1], id, "language_table_col_docked_start"), QStringLiteral("Box ID = %1: Wert %2").arg(boxes[std::size_t(i)]).arg(i));
        EXPECT_EQ(cell(set[1], id, "language_table_col_docked_end"),
                  QStringLiteral("Box ID = %1: Wert %2").arg(boxes[std::size_t((i + 1) % N)]).arg((i + 1) % N));
    }
}

}  // namespace
}  // namespace zv::testing
