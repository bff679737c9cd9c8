/*
 * Exercises the field setup code from the built-in table to the dialog, the box values and the
 * JSON forms. Three sources feed a setup: built-in table, user data and document; merging turns
 * them into one ordered list per box type, from which the dialog rows are built. Confirming a
 * dialog model writes the user and document sources, the rules and the order back, and then brings
 * the values held by the boxes into line. Tests that assign a source by hand must merge
 * afterwards, because the merged list is not recomputed by the assignment. Most inputs are inline
 * JSON, passed through the same normalisers that loaded data takes.
 */
#include "textfields/field_definitions.h"
#include "textfields/field_dialog_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zv {
namespace {

using nlohmann::ordered_json;

// The argument plays the part of the user data file; the default empty object means no user
// fields. The document source starts empty, so tests that need document fields assign
// state_box_field_definitions themselves and then merge.
FieldSetup fresh_setup(const ordered_json& raw_user_definitions = ordered_json::object()) {
    return _create_initial_field_setup(_normalize_box_field_definitions_by_box_type(raw_user_definitions, SOURCE_USER));
}

FieldIdList ids_of(const FieldDefinitionList& list) {
    FieldIdList ids;
    for (const FieldDefinition& definition : list) ids.push_back(definition.field_id);
    return ids;
}

FieldIdList ids_of(const TextfieldDialogRows& rows) {
    FieldIdList ids;
    for (const TextfieldDialogRow& row : rows) ids.push_back(row.field_id);
    return ids;
}

// The result of find is dereferenced unchecked, so box_type must be a key of the built-in table.
// The table is a temporary that lives until the end of the return expression, which is long enough
// because ids_of copies the ids out of it.
FieldIdList builtin_ids(std::string_view box_type) {
    return ids_of(*_build_builtin_box_field_definitions().find(box_type));
}

// Taking head by value leaves the caller's list unchanged, so calls can be nested and the shared
// expected lists reused.
FieldIdList concat(FieldIdList head, const FieldIdList& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Returns null both for an unknown type and for an id that is not in the merged list, so a test
// can assert that a field is inactive. The pointer leads into the setup's own list and must be
// fetched again after a merge.
const FieldDefinition* find_field(const FieldSetup& setup, std::string_view box_type, std::string_view id) {
    const FieldDefinitionList* list = setup.box_field_definitions.find(box_type);
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [&](const FieldDefinition& d) { return d.field_id == id; });
    return it == list->end() ? nullptr : &*it;
}

// Returns a writable pointer, so a test can edit a row as a user of the dialog would. Adding rows
// to the same type can move the rows and leave the pointer dangling.
TextfieldDialogRow* find_row(TextfieldDialogModel& model, std::string_view box_type, std::string_view id) {
    TextfieldDialogRows* rows = model.find(box_type);
    if (!rows) return nullptr;
    auto it = std::find_if(rows->begin(), rows->end(), [&](const TextfieldDialogRow& r) { return r.field_id == id; });
    return it == rows->end() ? nullptr : &*it;
}

// A stand-in for the box records of the elements module.
struct TestBox {
    // The member order matters: new_box and several tests fill this struct by position.
    int id = 0;
    std::string type;
    // Keyed by field id.
    FieldValueMap values;
    // The same kind of values keyed by field name, so renaming a field changes a key here but not
    // in values.
    FieldValueMap data;
};

// Each view points at the maps inside the given boxes, so the functions under test change the
// boxes in place. The vector must outlive the views and must not grow or be reassigned while they
// are in use, since that could move or destroy the maps.
std::vector<BoxFieldValues> views(std::vector<TestBox>& boxes) {
    std::vector<BoxFieldValues> out;
    for (TestBox& box : boxes) out.push_back({box.id, box.type, &box.values, &box.data});
    return out;
}

// A new box as the box creator fills it: "???" in every field, in both maps.
TestBox new_box(const FieldSetup& setup, int id, const std::string& type) {
    TestBox box{id, type, {}, {}};
    // The fields come from the setup, so a box created before a field is added does not hold that
    // field until the boxes are synchronised.
    for (const FieldDefinition& definition : _get_box_field_definitions(setup, type)) {
        box.values.insert_or_assign(definition.field_id, "???");
        box.data.insert_or_assign(definition.field_name, "???");
    }
    return box;
}

// Builds a row like one just added in the dialog: in the user data and in the document, not built
// in and not first. Tests clear source_state afterwards to get a field that is kept for the user
// but not used in the document.
TextfieldDialogRow new_row(const std::string& id, const std::string& name) {
    TextfieldDialogRow row;
    row.field_id = id;
    row.field_name = name;
    row.visibility = "immer";
    row.source_user = true;
    row.source_state = true;
    row.is_new_field = true;
    return row;
}

// ---- Built-in table -----------------------------------------------------------

TEST(BuiltinFieldTable, HasTheFifteenTypesWithTheirFields) {
    struct Case {
        std::string type;
        std::size_t count;
        std::string first_id;
        std::string last_id;
    };
    // These nine types have fields; together with the six round types checked at the end they make
    // up the fifteen.
    const std::vector<Case> cases = {
        {"heading", 2, "ueberschrift", "unternehmen_bereich"},
        {"customer_supplier", 5, "unternehmensname", "kategoriebezeichnung"},
        {"production", 18, "prozessname_produktion", "kategoriebezeichnung"},
        {"logistics", 12, "prozessname_logistik", "kategoriebezeichnung"},
        {"control", 9, "prozessname_steuerung", "kategoriebezeichnung"},
        {"administration", 19, "prozessname_verwaltung", "kategoriebezeichnung"},
        {"problem", 9, "problembeschreibung", "kategoriebezeichnung"},
        {"note", 1, "hinweis_frage", "hinweis_frage"},
        {"info", 9, "email_letzter_ersteller", "sonstiges"},
    };
    const FieldDefinitionsByBoxType table = _build_builtin_box_field_definitions();

    std::vector<std::string> types(BOX_FIELD_TYPES.begin(), BOX_FIELD_TYPES.end());
    // Comparing vectors checks the order of the types as well as their presence.
    EXPECT_EQ(table.keys(), types);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const FieldDefinitionList& list = *table.find(c.type);
        // An ASSERT is needed here because front() and back() below must not run on an empty list;
        // each expected count is at least 1.
        ASSERT_EQ(list.size(), c.count);
        EXPECT_EQ(list.front().field_id, c.first_id);
        EXPECT_EQ(list.back().field_id, c.last_id);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The field at position 0 is the primary one, and order_index equals the position, so
            // the 18 production fields carry 0 to 17.
            EXPECT_EQ(list[i].is_primary, i == 0);
            EXPECT_EQ(list[i].order_index, static_cast<int>(i));
        }
    }
    // A type without fields still has an entry with an empty list, which is why find can be
    // dereferenced here.
    for (std::string_view round_type : {"node", "pacemaker", "time_spread", "waiting_time", "bottleneck", "priority"})
        EXPECT_TRUE(table.find(round_type)->empty()) << round_type;
}

// Ids are compared as exact text, so umlauts, capitals and blanks count. Box values, visibility
// rules and stored orders are keyed by id, so a respelled id would no longer match what was saved
// under the former one. The display name can differ from the id freely.
TEST(BuiltinFieldTable, KeepsTheOddIdsCharacterForCharacter) {
    struct Case {
        std::string type;
        // Counted from 0 within the type's list.
        std::size_t position;
        std::string id;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"control", 3, "prozess_aktivität", "Prozess/Aktivität"},
        {"administration", 3, "anzahl_fähiger_mitarbeiter", "Anzahl fähiger Mitarbeiter"},
        {"administration", 5, "supplier_liefernaten", "Supplier/Lieferanten"},
        {"logistics", 9, "transpot_handling_intern", "Transport/Handling intern"},
        {"info", 7, "Summe durchlaufzeit", "Durchlaufzeit (DLZ)"},
        {"problem", 3, "folgen", "Folgen / Auswirkungen"},
        {"heading", 0, "ueberschrift", "Überschrift"},
    };
    const FieldDefinitionsByBoxType table = _build_builtin_box_field_definitions();
    for (const Case& c : cases) {
        // at() throws on a position past the end, which shows up as a test failure instead of a
        // read outside the list.
        const FieldDefinition& definition = table.find(c.type)->at(c.position);
        EXPECT_EQ(definition.field_id, c.id);
        EXPECT_EQ(definition.field_name, c.name);
    }
}

// With neither user nor document data, merging must add, drop and reorder nothing.
TEST(FieldSetupStartUp, WithoutUserDataEqualsTheBuiltinTableAndEveryRuleIsImmer) {
    const FieldSetup setup = fresh_setup();

    EXPECT_EQ(setup.box_field_definitions, _build_builtin_box_field_definitions());
    EXPECT_EQ(setup.standard_box_field_definitions, setup.box_field_definitions);
    for (const auto& [type, list] : setup.box_field_definitions) {
        for (const FieldDefinition& d : list) {
            EXPECT_TRUE(d.source_standard && !d.source_user && !d.source_state) << type << " " << d.field_id;
            // Both lookups are dereferenced, so each field must have an explicit rule entry; a
            // missing entry would not do, even though the dialog treats one as "immer".
            EXPECT_EQ(*setup.field_visibility_rules.find(type)->find(d.field_id), "immer");
        }
        // The starting order lists the ids in table order.
        EXPECT_EQ(*setup.box_field_order_by_type.find(type), ids_of(list));
    }
}

// ---- Normalising sources --------------------------------------------------------

struct ExpectedRecord {
    std::string id;
    std::string name;
    // Either the record's own source text or, when it has none, the source passed to the
    // normaliser.
    std::string source;
    bool primary;
    int order;
};

// Covers how raw records are cleaned before anything else uses them: texts are trimmed, unusable
// records dropped, gaps filled from the position, and the rest sorted with primary records first.
TEST(NormalizeFieldDefinitionList, TrimsSkipsDefaultsAndSorts) {
    struct Case {
        std::string what;
        ordered_json raw;
        std::vector<ExpectedRecord> expected;
    };
    // In the first case the records sit at raw positions 0 to 5. "a" is at 0, so it defaults to
    // primary with index 0; positions 1 to 4 are dropped; "c" keeps index 5 rather than moving up
    // to 1, because positions are counted before skipping. In the third case the explicit 0 for
    // is_primary counts as false and beats the default of true for position 0, and 3.7 becomes 3.
    // In the fourth "p" falls back to its position 1 and so sorts before "q" with 5.
    const std::vector<Case> cases = {
        {"blank ids and names are skipped; defaults come from the raw position",
         ordered_json::parse(R"([{"field_id": " a ", "field_name": " A "},
                                 {"field_id": "  ", "field_name": "x"},
                                 {"field_id": "b", "field_name": ""},
                                 {"field_name": "no id"},
                                 17,
                                 {"field_id": "c", "field_name": "C"}])"),
         {{"a", "A", "user", true, 0}, {"c", "C", "user", false, 5}}},
        {"primary records first, then by order index",
         ordered_json::parse(R"([{"field_id": "x", "field_name": "X", "is_primary": false, "order_index": 5},
                                 {"field_id": "y", "field_name": "Y", "order_index": 2},
                                 {"field_id": "z", "field_name": "Z", "is_primary": true, "order_index": 9}])"),
         {{"z", "Z", "user", true, 9}, {"y", "Y", "user", false, 2}, {"x", "X", "user", false, 5}}},
        {"a record's own source stays; numbers become texts; fractions are cut",
         ordered_json::parse(R"([{"field_id": 12, "field_name": "N", "source": "state",
                                  "is_primary": 0, "order_index": 3.7}])"),
         {{"12", "N", "state", false, 3}}},
        {"an unusable order index counts as absent",
         ordered_json::parse(R"([{"field_id": "q", "field_name": "Q", "is_primary": false, "order_index": 5},
                                 {"field_id": "p", "field_name": "P", "is_primary": false, "order_index": "x"}])"),
         {{"p", "P", "user", false, 1}, {"q", "Q", "user", false, 5}}},
        {"not a list", ordered_json::parse(R"({"field_id": "a", "field_name": "A"})"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SOURCE_USER is just the fallback; the record that says "state" keeps it.
        const FieldDefinitionList list = _normalize_field_definition_list(c.raw, SOURCE_USER);
        // The loop indexes the expected records by the same i, so differing sizes must end the
        // test first.
        ASSERT_EQ(list.size(), c.expected.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].field_id, c.expected[i].id);
            EXPECT_EQ(list[i].field_name, c.expected[i].name);
            EXPECT_EQ(list[i].source, c.expected[i].source);
            EXPECT_EQ(list[i].is_primary, c.expected[i].primary);
            EXPECT_EQ(list[i].order_index, c.expected[i].order);
        }
    }
}

// The result has the same keys in the same order whatever the input holds. The unknown
// "produktion" is dropped, and "note" gets an empty list because its value is not a list.
TEST(NormalizeBoxFieldDefinitionsByBoxType, KeepsExactlyTheFifteenTypes) {
    const ordered_json raw = ordered_json::parse(R"({
        "produktion": [{"field_id": "a", "field_name": "A"}],
        "note": "not a list",
        "production": [{"field_id": "b", "field_name": "B"}]})");
    const FieldDefinitionsByBoxType definitions = _normalize_box_field_definitions_by_box_type(raw, SOURCE_USER);

    std::vector<std::string> types(BOX_FIELD_TYPES.begin(), BOX_FIELD_TYPES.end());
    EXPECT_EQ(definitions.keys(), types);
    EXPECT_EQ(ids_of(*definitions.find("production")), FieldIdList{"b"});
    EXPECT_TRUE(definitions.find("note")->empty());
    // A default-constructed ordered_json is null, so even null input yields all the types.
    EXPECT_EQ(_normalize_box_field_definitions_by_box_type(ordered_json(), SOURCE_USER).keys(), types);
}

// ---- Active ids, order and merge --------------------------------------------------

TEST(FieldMerge, ActiveIdsAreBuiltinThenDocumentByOrderIndex) {
    // "stock" exists in the user data alone and serves as the field that must stay out of the
    // active list.
    FieldSetup setup = fresh_setup(ordered_json::parse(R"({"production": [
        {"field_id": "stock", "field_name": "Stock", "is_primary": false}]})"));
    // The document records are deliberately out of order: "early" with index 2 must come before
    // "late" with 5. "mitarbeiteranzahl" is also a built-in id, so it must appear once, at its
    // built-in place, despite its index 1.
    setup.state_box_field_definitions = _normalize_box_field_definitions_by_box_type(
        ordered_json::parse(R"({"production": [
            {"field_id": "late", "field_name": "Late", "is_primary": false, "order_index": 5},
            {"field_id": "early", "field_name": "Early", "is_primary": false, "order_index": 2},
            {"field_id": "mitarbeiteranzahl", "field_name": "Leute", "is_primary": false, "order_index": 1}]})"),
        SOURCE_STATE);

    // This is asked before the merge, so the active ids come straight from the sources; the merged
    // list must then show the same sequence.
    EXPECT_EQ(_get_active_field_ids_for_box_type(setup, "production"),
              concat(builtin_ids("production"), {"early", "late"}));
    _merge_box_field_definitions_from_sources(setup);
    EXPECT_EQ(ids_of(*setup.box_field_definitions.find("production")),
              concat(builtin_ids("production"), {"early", "late"}));
    EXPECT_EQ(find_field(setup, "production", "stock"), nullptr) << "user-only fields are not active";
}

// Two overlaps are tested: "dup" is in the user data and the document, and "mitarbeiteranzahl" is
// in the built-in table and the user data. The name is taken from the strongest source, while the
// source flags record each source that knows the id.
TEST(FieldMerge, DocumentNameBeatsUserNameBeatsBuiltinName) {
    FieldSetup setup = fresh_setup(ordered_json::parse(R"({"production": [
        {"field_id": "dup", "field_name": "User name", "is_primary": false},
        {"field_id": "mitarbeiteranzahl", "field_name": "Leute", "is_primary": false}]})"));
    setup.state_box_field_definitions = _normalize_box_field_definitions_by_box_type(
        ordered_json::parse(R"({"production": [{"field_id": "dup", "field_name": "Doc name",
                                                "is_primary": false, "order_index": 1}]})"),
        SOURCE_STATE);
    _merge_box_field_definitions_from_sources(setup);

    const FieldDefinition* dup = find_field(setup, "production", "dup");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->field_name, "Doc name");
    EXPECT_TRUE(!dup->source_standard && dup->source_user && dup->source_state);

    const FieldDefinition* staff = find_field(setup, "production", "mitarbeiteranzahl");
    ASSERT_NE(staff, nullptr);
    // The user's name replaces the built-in one, but the field stays active and marked as standard
    // because its id is in the built-in table.
    EXPECT_EQ(staff->field_name, "Leute");
    EXPECT_TRUE(staff->source_standard && staff->source_user && !staff->source_state);

    // The dialog must offer the name that won the merge, or confirming it unchanged would rename
    // the field.
    TextfieldDialogModel model = _build_textfield_dialog_model(setup);
    EXPECT_EQ(find_row(model, "production", "dup")->field_name, "Doc name");

    // Merging renumbers the list. "dup" was stored with order index 1 but follows the 18 built-in
    // fields, so it ends up with 18.
    const FieldDefinitionList& production = *setup.box_field_definitions.find("production");
    for (std::size_t i = 0; i < production.size(); ++i) {
        EXPECT_EQ(production[i].order_index, static_cast<int>(i));
        EXPECT_EQ(production[i].is_primary, i == 0);
    }
}

// The final order is the primary field, then the stored ids that are active, then the remaining
// built-in ids in table order, then the remaining document ids by order index.
TEST(FieldOrder, StoredOrderCannotMoveThePrimaryFieldAndMissingIdsFollow) {
    const std::string primary = "prozessname_steuerung";
    // The other eight fields of "control" in table order, so that the expected lists can be
    // written as differences from it.
    const FieldIdList others = {"ziel_was_wozu", "trigger", "prozess_aktivität", "durchfuehrender",
                                "entscheider", "software", "sonstiges", "kategoriebezeichnung"};
    // Works on a copy, leaving others intact for the following cases.
    auto without = [&](std::initializer_list<std::string> ids) {
        FieldIdList rest = others;
        for (const std::string& id : ids) std::erase(rest, id);
        return rest;
    };
    struct Case {
        std::string what;
        ordered_json stored_order;
        FieldIdList expected;
    };
    // In the second case the stored order is doc_b, software. The result is the primary field,
    // doc_b, software, the seven other built-in fields and finally doc_a, although doc_a has the
    // lower order index. In the third case " software " is trimmed, which makes the later
    // "software" a repeat; "unknown" and 7 match no active field.
    const std::vector<Case> cases = {
        {"the primary field stored in third place is still first",
         ordered_json::parse(R"({"control": ["ziel_was_wozu", "trigger", "prozessname_steuerung"]})"),
         concat(concat({primary}, others), {"doc_a", "doc_b"})},
        {"ids missing from the stored order follow: built-in in table order, then document ids",
         ordered_json::parse(R"({"control": ["doc_b", "software"]})"),
         concat(concat({primary, "doc_b", "software"}, without({"software"})), {"doc_a"})},
        {"blank, repeated and inactive ids are ignored",
         ordered_json::parse(R"({"control": [" software ", "", "software", "unknown", 7]})"),
         concat(concat({primary, "software"}, without({"software"})), {"doc_a", "doc_b"})},
        {"an order that is not a list counts as empty", ordered_json::parse(R"({"control": "software"})"),
         concat(concat({primary}, others), {"doc_a", "doc_b"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldSetup setup = fresh_setup();
        // doc_b is listed first but has the higher index, so without a stored order doc_a precedes
        // it.
        setup.state_box_field_definitions = _normalize_box_field_definitions_by_box_type(
            ordered_json::parse(R"({"control": [
                {"field_id": "doc_b", "field_name": "B", "is_primary": false, "order_index": 2},
                {"field_id": "doc_a", "field_name": "A", "is_primary": false, "order_index": 1}]})"),
            SOURCE_STATE);
        // The document source and the order must both be in place before the merge, which reads
        // them from the setup.
        setup.box_field_order_by_type = _normalize_box_field_order_by_type(setup, c.stored_order);
        _merge_box_field_definitions_from_sources(setup);
        EXPECT_EQ(ids_of(*setup.box_field_definitions.find("control")), c.expected);
    }
}

// A type that is not among the fifteen is kept when the stored order names it, and it goes after
// the known ones. Its ids are cleaned like any others: " x " is trimmed, so the second "x" is a
// duplicate.
TEST(FieldOrder, NormalisingKeepsTypesNamedOnlyByTheStoredOrder) {
    const FieldSetup setup = fresh_setup();
    const FieldIdsByBoxType order = _normalize_box_field_order_by_type(
        setup, ordered_json::parse(R"({"fantasy": [" x ", "x"], "note": ["hinweis_frage"]})"));

    std::vector<std::string> types(BOX_FIELD_TYPES.begin(), BOX_FIELD_TYPES.end());
    types.push_back("fantasy");
    EXPECT_EQ(order.keys(), types);
    EXPECT_EQ(*order.find("fantasy"), FieldIdList{"x"});
    // A stored order that is not an object at all gives the default order for every type.
    EXPECT_EQ(_normalize_box_field_order_by_type(setup, ordered_json::array()),
              _build_default_box_field_order_by_type(setup));
}

// ---- Dialog model -------------------------------------------------------------------

TEST(TextfieldDialogModel, RowsArePrimaryThenActiveThenUserStockByName) {
    // The user fields are given in the order gamma, Alpha, Doc and user, beta, so neither the
    // input order nor a case-sensitive sort would produce the expected rows.
    FieldSetup setup = fresh_setup(ordered_json::parse(R"({"note": [
        {"field_id": "g", "field_name": "gamma", "is_primary": false},
        {"field_id": "a", "field_name": "Alpha", "is_primary": false},
        {"field_id": "d", "field_name": "Doc and user", "is_primary": false},
        {"field_id": "b", "field_name": "beta", "is_primary": false}]})"));
    // Being in the document as well makes "d" active, which lifts it out of the name-sorted user
    // stock.
    setup.state_box_field_definitions = _normalize_box_field_definitions_by_box_type(
        ordered_json::parse(R"({"note": [{"field_id": "d", "field_name": "Doc and user",
                                          "is_primary": false, "order_index": 1}]})"),
        SOURCE_STATE);
    _merge_box_field_definitions_from_sources(setup);
    // Rules are set directly on the setup: one on the primary field, which the dialog must
    // override, and one on the stock field "b", which it must show. "g" is left without a rule.
    setup.field_visibility_rules["note"].insert_or_assign("hinweis_frage", "editieren");
    setup.field_visibility_rules["note"].insert_or_assign("b", "einrichten");

    TextfieldDialogModel model = _build_textfield_dialog_model(setup);

    std::vector<std::string> types(BOX_FIELD_TYPES.begin(), BOX_FIELD_TYPES.end());
    EXPECT_EQ(model.keys(), types);
    EXPECT_TRUE(model.find("priority")->empty());

    const TextfieldDialogRows& rows = *model.find("note");
    // First the primary field, then the active "d", then the stock by lower-case name: Alpha,
    // beta, gamma.
    EXPECT_EQ(ids_of(rows), (FieldIdList{"hinweis_frage", "d", "a", "b", "g"}));
    EXPECT_TRUE(rows[0].is_first && rows[0].is_builtin && rows[0].source_standard);
    EXPECT_EQ(rows[0].visibility, "immer") << "the first row is always shown";
    EXPECT_EQ(rows[3].visibility, "einrichten");
    EXPECT_EQ(rows[4].visibility, "immer") << "a field without a rule counts as immer";
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].is_first || rows[i].is_builtin || rows[i].is_new_field);
        EXPECT_TRUE(rows[i].source_user);
    }
    EXPECT_TRUE(rows[1].source_state);
}

// Runs a full edit of one type: changed rules, a tick on a built-in row, a field moved up and a
// field kept in stock. It then checks each part of the setup that confirming the dialog writes.
TEST(TextfieldDialogModel, ApplyForcesTheFirstRuleKeepsBuiltinsOutOfSourcesAndTakesTheRowOrder) {
    FieldSetup setup = fresh_setup();
    TextfieldDialogModel model = _build_textfield_dialog_model(setup);
    TextfieldDialogRows& rows = model["heading"];
    // The first field has to stay visible, so this rule must be turned back into "immer" on
    // applying.
    rows[0].visibility = "editieren";
    rows[1].visibility = "wenn_gefüllt";
    rows[1].source_user = true;  // a built-in row never enters a source
    TextfieldDialogRow zeta = new_row("z", "zeta");
    TextfieldDialogRow alpha = new_row("a", "Alpha");
    alpha.source_state = false;  // the user keeps it in stock
    // The insertion moves the built-in second row to index 2, so the edits made through rows[1]
    // have to come before it.
    rows.insert(rows.begin() + 1, zeta);  // dragged above the built-in second field
    rows.push_back(alpha);

    FieldDefinitionsByBoxType saved;
    // The callback is how the user definitions leave the function to be saved; the test keeps a
    // copy to compare with the setup.
    _apply_textfield_dialog_model(setup, model, [&](const FieldDefinitionsByBoxType& d) { saved = d; });

    const VisibilityRules& rules = *setup.field_visibility_rules.find("heading");
    EXPECT_EQ(*rules.find("ueberschrift"), "immer");
    EXPECT_EQ(*rules.find("unternehmen_bereich"), "wenn_gefüllt");
    // The user list is sorted by name, so "Alpha" precedes "zeta" although the dialog rows have
    // them the other way round.
    EXPECT_EQ(ids_of(*saved.find("heading")), (FieldIdList{"a", "z"})) << "by lower-case name";
    EXPECT_EQ(saved, setup.user_box_field_definitions);
    EXPECT_EQ(ids_of(*setup.state_box_field_definitions.find("heading")), FieldIdList{"z"});
    // The stored index follows the row position: "z" sits at index 1, directly after the primary
    // field.
    EXPECT_EQ(setup.state_box_field_definitions.find("heading")->front().order_index, 1);
    // "a" is missing because it was not ticked for the document, and "z" stays above the built-in
    // field it was dragged over.
    EXPECT_EQ(ids_of(*setup.box_field_definitions.find("heading")),
              (FieldIdList{"ueberschrift", "z", "unternehmen_bereich"}));
    // Editing the dialog must leave the built-in source as it was.
    EXPECT_EQ(setup.standard_box_field_definitions, _build_builtin_box_field_definitions());
}

// The bare name is tried first, then the suffixes from 2 upwards, and the first gap wins: with the
// bare name and _3 taken, the result is _2. Taken ids are trimmed before comparing.
TEST(TextfieldDialogModel, NewFieldIdTakesTheFirstFreeNumber) {
    struct Case {
        FieldIdList taken;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, "neues_textfeld"},
        {{"neues_textfeld"}, "neues_textfeld_2"},
        {{"neues_textfeld", "neues_textfeld_3"}, "neues_textfeld_2"},
        {{"neues_textfeld", "neues_textfeld_2", "neues_textfeld_3"}, "neues_textfeld_4"},
        {{" neues_textfeld "}, "neues_textfeld_2"},
    };
    for (const Case& c : cases) {
        TextfieldDialogModel model;
        // For the empty case the loop body does not run, so the model has no "production" entry at
        // all and the generator has to cope with that.
        for (const std::string& id : c.taken) model["production"].push_back(new_row(id, "x"));
        // Ids need to be unique within a box type only; this row must not block _2 for
        // "production".
        model["logistics"].push_back(new_row("neues_textfeld_2", "other type"));
        EXPECT_EQ(_generate_new_field_id("production", model), c.expected);
    }
}

// ---- The whole change after the dialog's OK ------------------------------------------

class DialogChangeTest : public ::testing::Test {
protected:
    // Two boxes of the same type show that a change reaches each of them, and the "note" box shows
    // that other types are left alone.
    void SetUp() override {
        boxes = {new_box(setup, 1, "production"), new_box(setup, 2, "production"), new_box(setup, 3, "note")};
        boxes[0].values.insert_or_assign("mitarbeiteranzahl", "4");
    }

    // Does what the dialog's OK does. The views are built afresh on each call, and the changes
    // land directly in boxes, setup and saved_user, where the tests look for them.
    void confirm(const TextfieldDialogModel& model) {
        std::vector<BoxFieldValues> box_views = views(boxes);
        _apply_textfield_dialog_changes(setup, model, box_views,
                                        [&](const FieldDefinitionsByBoxType& d) { saved_user = d; });
    }

    // The dialog with one field added to production, both check boxes set.
    void add_production_field() {
        // The new id is worked out before the row is added, so the first call on a fresh setup
        // gives "neues_textfeld".
        TextfieldDialogModel model = _build_textfield_dialog_model(setup);
        model["production"].push_back(new_row(_generate_new_field_id("production", model), "Neues Feld"));
        confirm(model);
    }

    // GoogleTest creates a new fixture object for each test, so changes to the setup do not carry
    // over.
    FieldSetup setup = fresh_setup();
    std::vector<TestBox> boxes;
    // Holds what the last confirm handed to the save callback.
    FieldDefinitionsByBoxType saved_user;
};

TEST_F(DialogChangeTest, AddedFieldIsLastOnEveryBoxOfTheTypeAndInBothSources) {
    add_production_field();

    EXPECT_EQ(setup.box_field_definitions.find("production")->back().field_id, "neues_textfeld");
    // Existing boxes get the placeholder in both maps, by id and by name.
    for (int i : {0, 1}) {
        EXPECT_EQ(*boxes[i].values.find("neues_textfeld"), "???");
        EXPECT_EQ(*boxes[i].data.find("Neues Feld"), "???");
    }
    EXPECT_EQ(*boxes[0].values.find("mitarbeiteranzahl"), "4");
    EXPECT_FALSE(boxes[2].values.contains("neues_textfeld"));
    EXPECT_EQ(ids_of(*saved_user.find("production")), FieldIdList{"neues_textfeld"});

    // Recreates the document source from the fields found on the boxes. The rebuild comes before
    // the merge, because the merge reads the source that the rebuild replaces.
    std::vector<BoxFieldValues> box_views = views(boxes);
    _rebuild_state_box_field_definitions_from_boxes(setup, box_views);
    _merge_box_field_definitions_from_sources(setup);
    const ordered_json state = state_box_field_definitions_to_json(setup.state_box_field_definitions);
    // The 18 built-in fields take 0 to 17, so the added field is written with 18. Built-in fields
    // are left out of the document records.
    EXPECT_EQ(state["production"], ordered_json::parse(R"([{"field_id": "neues_textfeld",
        "field_name": "Neues Feld", "is_primary": false, "order_index": 18, "source_state": true}])"));
    // Types without document fields are written as empty arrays, not omitted.
    EXPECT_EQ(state["note"], ordered_json::array());
    EXPECT_EQ(state["priority"], ordered_json::array());
}

// Unticking the document box takes the field off the boxes, with any text entered there, while the
// user definition remains for later use.
TEST_F(DialogChangeTest, ClearingTheDocumentCheckBoxDropsValuesButKeepsTheUserField) {
    add_production_field();
    // A real entry is used here, so the test shows that filled values are dropped too, not just
    // placeholders.
    boxes[0].values.insert_or_assign("neues_textfeld", "filled");

    TextfieldDialogModel model = _build_textfield_dialog_model(setup);
    find_row(model, "production", "neues_textfeld")->source_state = false;
    confirm(model);

    // Both maps must lose the field; a leftover name entry could otherwise be read back as its
    // value in a later synchronisation.
    for (const TestBox& box : boxes) {
        EXPECT_FALSE(box.values.contains("neues_textfeld"));
        EXPECT_FALSE(box.data.contains("Neues Feld"));
    }
    EXPECT_EQ(find_field(setup, "production", "neues_textfeld"), nullptr);
    EXPECT_EQ(ids_of(*saved_user.find("production")), FieldIdList{"neues_textfeld"});

    const TextfieldDialogModel rebuilt = _build_textfield_dialog_model(setup);
    const TextfieldDialogRows& rows = *rebuilt.find("production");
    EXPECT_EQ(rows.back().field_id, "neues_textfeld") << "moves to the user stock at the end";
    EXPECT_FALSE(rows.back().source_state);
}

// With both boxes cleared no source holds the field any more, so it must vanish from the boxes,
// the saved user data, the merged list and the reopened dialog.
TEST_F(DialogChangeTest, ClearingBothCheckBoxesRemovesTheFieldEverywhere) {
    add_production_field();

    TextfieldDialogModel model = _build_textfield_dialog_model(setup);
    TextfieldDialogRow* row = find_row(model, "production", "neues_textfeld");
    row->source_state = false;
    row->source_user = false;
    confirm(model);

    EXPECT_FALSE(boxes[0].values.contains("neues_textfeld"));
    EXPECT_TRUE(saved_user.find("production")->empty());
    TextfieldDialogModel reopened = _build_textfield_dialog_model(setup);
    EXPECT_EQ(find_row(reopened, "production", "neues_textfeld"), nullptr);
    EXPECT_EQ(ids_of(*setup.box_field_definitions.find("production")), builtin_ids("production"));
}

// The id stays the same, so the value is found by id and then written under the new name; the
// entry under the former name goes away.
TEST_F(DialogChangeTest, RenamingADocumentFieldKeepsItsValues) {
    add_production_field();
    boxes[0].values.insert_or_assign("neues_textfeld", "12 min");

    TextfieldDialogModel model = _build_textfield_dialog_model(setup);
    find_row(model, "production", "neues_textfeld")->field_name = "Rüstzeit";
    confirm(model);

    EXPECT_EQ(*boxes[0].values.find("neues_textfeld"), "12 min");
    EXPECT_EQ(*boxes[0].data.find("Rüstzeit"), "12 min");
    EXPECT_FALSE(boxes[0].data.contains("Neues Feld"));
}

// Setting one rule for everything must still leave the first field of each type visible.
TEST_F(DialogChangeTest, OverallRuleEditierenHidesEveryFieldButTheFirst) {
    TextfieldDialogModel model = _build_textfield_dialog_model(setup);
    for (auto& [type, rows] : model)
        for (TextfieldDialogRow& row : rows) row.visibility = "editieren";
    confirm(model);

    for (const auto& [type, rules] : setup.field_visibility_rules) {
        for (const auto& [id, rule] : rules) {
            // front() is reached only for a type that has at least one rule, so types without
            // fields do not get here.
            const bool first = id == setup.box_field_definitions.find(type)->front().field_id;
            EXPECT_EQ(rule, first ? "immer" : "editieren") << type << " " << id;
        }
    }
}

// ---- Box values -------------------------------------------------------------------------

TEST(BoxFieldValues, RemovingUncheckedStateFieldsKeepsBuiltinAndCheckedIdsOnly) {
    // The two extra fields exist in the dialog model but not in the setup, so the decision about
    // them has to come from the model's rows.
    FieldSetup setup = fresh_setup();
    TextfieldDialogModel model = _build_textfield_dialog_model(setup);
    model["note"].push_back(new_row("kept", "Kept"));
    TextfieldDialogRow dropped = new_row("dropped", "Dropped");
    dropped.source_state = false;
    model["note"].push_back(dropped);

    // "stray" belongs to no row and no built-in field. It is removed as well, since a value
    // survives only if its id is built in or ticked.
    std::vector<TestBox> boxes = {{1, "note",
                                   {{"hinweis_frage", "a"}, {"kept", "b"}, {"dropped", "c"}, {"stray", "d"}},
                                   {{"Dropped", "c"}}}};
    std::vector<BoxFieldValues> box_views = views(boxes);
    _remove_unchecked_state_fields_from_boxes(setup, model, box_views);

    EXPECT_EQ(boxes[0].values.keys(), (FieldIdList{"hinweis_frage", "kept"}));
    EXPECT_TRUE(boxes[0].data.contains("Dropped")) << "the name map is not touched here";
}

// A box whose value map is empty has it built from the name map; a box that already has values
// keeps them by id. Entries for unknown fields, here "Alt" and "gone", are dropped.
TEST(BoxFieldValues, SynchronisingBuildsEmptyValueMapsFromNamesAndHonoursAllowedIds) {
    const FieldSetup setup = fresh_setup();
    std::vector<TestBox> boxes = {
        {1, "heading", {}, {{"Überschrift", "Werk Nord"}, {"Alt", "x"}}},
        {2, "heading", {{"ueberschrift", "kept"}, {"gone", "y"}}, {{"Unternehmen & Bereich", "ignored"}}},
    };
    FieldIdsByBoxType allowed;
    allowed["heading"] = {"ueberschrift"};
    std::vector<BoxFieldValues> box_views = views(boxes);
    _synchronize_box_field_data_after_definition_change(setup, setup.box_field_definitions, allowed, box_views);

    EXPECT_EQ(boxes[0].values, (FieldValueMap{{"ueberschrift", "Werk Nord"}}));
    EXPECT_EQ(boxes[0].data, (FieldValueMap{{"Überschrift", "Werk Nord"}, {"Unternehmen & Bereich", "???"}}));
    // The name map holds "ignored" for the second field, but that id is not allowed, so it does
    // not enter the value map.
    EXPECT_EQ(boxes[1].values, (FieldValueMap{{"ueberschrift", "kept"}}));

    _synchronize_box_field_data_after_definition_change(setup, setup.box_field_definitions, std::nullopt, box_views);
    EXPECT_EQ(boxes[1].values, (FieldValueMap{{"ueberschrift", "kept"}, {"unternehmen_bereich", "???"}}));
}

TEST(BoxFieldValues, SynchronisingFindsAValueMissingByIdUnderTheOldName) {
    const FieldSetup setup = fresh_setup();
    FieldDefinitionsByBoxType old_definitions = setup.box_field_definitions;
    // Renames the field in the copy alone, which makes "Firma" the old name and leaves the setup
    // with the current one.
    old_definitions["heading"][1].field_name = "Firma";
    std::vector<TestBox> boxes = {{1, "heading", {{"ueberschrift", "Karte"}}, {{"Firma", "ACME"}}}};
    std::vector<BoxFieldValues> box_views = views(boxes);
    _synchronize_box_field_data_after_definition_change(setup, old_definitions, std::nullopt, box_views);

    // "unternehmen_bereich" has no value by id, so the lookup goes on to the old name and finds
    // "ACME". It is then stored under the id and the current name, and "Firma" disappears.
    EXPECT_EQ(boxes[0].values, (FieldValueMap{{"ueberschrift", "Karte"}, {"unternehmen_bereich", "ACME"}}));
    EXPECT_EQ(boxes[0].data, (FieldValueMap{{"Überschrift", "Karte"}, {"Unternehmen & Bereich", "ACME"}}));
}

// The two conversions translate between name keys and id keys in opposite directions. Both go by
// the type's field list, so each field gets an entry even if the input lacks one.
TEST(BoxFieldValues, LegacyConversionsFillMissingValuesWithQuestionMarks) {
    const FieldSetup setup = fresh_setup();
    EXPECT_EQ(_build_field_values_from_legacy_data(setup, "heading", {{"Überschrift", "T"}}),
              (FieldValueMap{{"ueberschrift", "T"}, {"unternehmen_bereich", "???"}}));
    EXPECT_EQ(_build_legacy_data_from_field_values(setup, "heading", {{"unternehmen_bereich", "U"}}),
              (FieldValueMap{{"Überschrift", "???"}, {"Unternehmen & Bereich", "U"}}));
    // A type without definitions yields an empty map; the input entry is not carried over.
    EXPECT_TRUE(_build_field_values_from_legacy_data(setup, "special", {{"x", "y"}}).empty());
    EXPECT_EQ(_get_primary_box_field_definition(setup, "info")->field_id, "email_letzter_ersteller");
    // The primary definition is optional because types such as "node" have no fields.
    EXPECT_FALSE(_get_primary_box_field_definition(setup, "node").has_value());
}

// ---- Documents and the user data file ---------------------------------------------------

TEST(VisibilityRulesMigration, TakesRulesByIdElseByNameElseImmer) {
    FieldSetup setup = fresh_setup();
    // The raw string needs the delimiter json because the key "Ziel (Was/Wozu)" contains a closing
    // bracket followed by a quote, which would end a plain raw string.
    const ordered_json loaded = ordered_json::parse(R"json({
        "production": {"Mitarbeiteranzahl": "wenn_gefüllt", "ziel_was_wozu": "editieren",
                       "Ziel (Was/Wozu)": "einrichten", "not_a_field": "editieren", "arbeitszeit": 3},
        "note": "not a map"})json");
    const VisibilityRulesByBoxType rules = _migrate_field_visibility_rules_to_field_ids(setup, loaded);

    const VisibilityRules& production = *rules.find("production");
    EXPECT_EQ(*production.find("mitarbeiteranzahl"), "wenn_gefüllt");
    EXPECT_EQ(*production.find("ziel_was_wozu"), "editieren") << "the id beats the name";
    // The rule 3 is not a text, so the field falls back to "immer".
    EXPECT_EQ(*production.find("arbeitszeit"), "immer");
    EXPECT_FALSE(production.contains("not_a_field"));
    EXPECT_FALSE(production.contains("Mitarbeiteranzahl"));
    // The result has one rule per field in field order, so unknown keys and keys that are names
    // are gone.
    EXPECT_EQ(production.keys(), builtin_ids("production"));
    EXPECT_EQ(*rules.find("note")->find("hinweis_frage"), "immer");
    // Input that is not an object gives the default rules for every type.
    EXPECT_EQ(_migrate_field_visibility_rules_to_field_ids(setup, ordered_json::array()),
              _build_default_field_visibility_rules(setup));
}

// The document holds a field, its rule and its place. The rule can be taken only once the field is
// active, since migrating rules drops ids that are not fields.
TEST(RestoreFieldSetup, TakesTheDocumentSourceOrderAndRules) {
    FieldSetup setup = fresh_setup();
    const ordered_json document = ordered_json::parse(R"({
        "version": 12,
        "field_visibility_rules": {"production": {"neues_textfeld": "editieren"}},
        "state_box_field_definitions": {"production": [{"field_id": "neues_textfeld", "field_name": "Neu",
            "is_primary": false, "order_index": 18, "source_state": true}]},
        "box_field_order_by_type": {"production": ["neues_textfeld"]}})");
    _restore_field_setup_from_document(setup, document, _normalize_box_field_definitions_by_box_type({}, SOURCE_USER));

    const FieldDefinitionList& production = *setup.box_field_definitions.find("production");
    // The stored order names just this field, which puts it right after the primary one even
    // though its order index is 18.
    EXPECT_EQ(production.at(1).field_id, "neues_textfeld");
    EXPECT_TRUE(production.at(1).source_state);
    EXPECT_EQ(*setup.field_visibility_rules.find("production")->find("neues_textfeld"), "editieren");
    EXPECT_EQ(*setup.field_visibility_rules.find("production")->find("mitarbeiteranzahl"), "immer");

    // A document without field setup brings back the built-in fields, all "immer".
    _restore_field_setup_from_document(setup, ordered_json::object(),
                                       _normalize_box_field_definitions_by_box_type({}, SOURCE_USER));
    // The setup still held the first document's field before this call, so equality shows that
    // restoring replaces the document source instead of adding to it.
    EXPECT_EQ(setup.box_field_definitions, _build_builtin_box_field_definitions());
    EXPECT_EQ(setup.field_visibility_rules, _build_default_field_visibility_rules(setup));
}

// Writing sorts by lower-cased name and stores no order index, so the order of the array itself
// carries the sequence when it is read back.
TEST(FieldJson, UserDefinitionsAreWrittenSortedByLowerCaseNameAndReadBack) {
    FieldDefinitionsByBoxType user;
    for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
             {"z", "zeta"}, {"u", "Ärger"}, {"a", "Alpha"}, {"b", "beta"}})
    {
        FieldDefinition definition;
        definition.field_id = id;
        definition.field_name = name;
        definition.source_user = true;
        user["production"].push_back(definition);
    }
    const ordered_json json = user_box_field_definitions_to_json(user);

    EXPECT_EQ(json["production"][0], ordered_json::parse(R"({"field_id": "a", "field_name": "Alpha",
        "is_primary": false, "source_user": true})"));
    FieldIdList written;
    for (const ordered_json& record : json["production"]) written.push_back(record["field_id"]);
    // "Ärger" becomes "ärger", and ä (U+00E4) has a higher code point than z (U+007A), so it comes
    // last and not next to "Alpha".
    EXPECT_EQ(written, (FieldIdList{"a", "b", "z", "u"})) << "code point order after lower-casing";

    // Without stored indexes, each record takes its position, 0 to 3. The explicit is_primary of
    // false stops the first one from becoming primary by default.
    const FieldDefinitionsByBoxType read = _normalize_box_field_definitions_by_box_type(json, SOURCE_USER);
    EXPECT_EQ(ids_of(*read.find("production")), written);
}

// The keys are deliberately not in alphabetical order, so any sorting on the way would show.
TEST(FieldJson, ValueMapsAndRulesKeepTheirOrder) {
    const ordered_json raw = ordered_json::parse(R"({"z": "last?", "a": 42, "m": null})");
    const FieldValueMap values = field_value_map_from_json(raw);
    // Values become texts: 42 turns into "42" and null into an empty string.
    EXPECT_EQ(values, (FieldValueMap{{"z", "last?"}, {"a", "42"}, {"m", ""}}));
    // Comparing the dumped text makes the key order part of the check.
    EXPECT_EQ(field_value_map_to_json(values).dump(), R"({"z":"last?","a":"42","m":""})");
    EXPECT_TRUE(field_value_map_from_json(ordered_json::array()).empty());

    VisibilityRulesByBoxType rules;
    rules["note"].insert_or_assign("b", "wenn_gefüllt");
    rules["note"].insert_or_assign("a", "immer");
    EXPECT_EQ(field_visibility_rules_to_json(rules).dump(), R"({"note":{"b":"wenn_gefüllt","a":"immer"}})");
    FieldIdsByBoxType order;
    order["note"] = {"b", "a"};
    EXPECT_EQ(box_field_order_to_json(order).dump(), R"({"note":["b","a"]})");
}

}  // namespace
}  // namespace zv
