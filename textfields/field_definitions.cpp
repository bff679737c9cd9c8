/*
 * Builds the list of fields that each box type offers by merging a built-in table, the user's
 * definitions and the definitions a document brings along, and keeps field order, visibility rules
 * and box values in step with that list. The sources and the stored order sit in a FieldSetup; the
 * merge reads them and replaces the merged list, from which default rules, rule migration and the
 * value maps are then derived. So a change to a source takes effect only after a merge, and rules
 * or box values are brought up to date after that. Functions for JSON read loosely, skipping or
 * defaulting what does not fit, and write the same structures back.
 */
#include "textfields/field_definitions.h"

#include "textfields/field_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zv {

using nlohmann::ordered_json;

namespace {

// The views refer to string literals in the table below, so they stay valid for the whole run;
// text built at run time could not be stored here without an owner.
struct BuiltinField {
    std::string_view id;
    std::string_view name;
};

// An empty field list is a valid entry: the type is then known but has neither a primary field nor
// anything to edit.
struct BuiltinBoxType {
    std::string_view box_type;
    std::vector<BuiltinField> fields;  // in order; the first is the primary field
};

// The ids are stored in documents and form translation keys: they stay
// exactly as older versions wrote them, odd spellings included.
const std::vector<BuiltinBoxType>& builtin_field_table() {
    // Built on the first call and kept, so handing out a reference is fine for callers.
    static const std::vector<BuiltinBoxType> table = {
        {"heading",
         {{"ueberschrift", "Überschrift"}, {"unternehmen_bereich", "Unternehmen & Bereich"}}},
        {"customer_supplier",
         {{"unternehmensname", "Unternehmensname"},
          {"rolle_kunde_lieferant", "Rolle (Kunde/Lieferant)"},
          {"land_ort", "Land & Ort"},
          {"sonstiges", "Sonstiges"},
          {"kategoriebezeichnung", "Kategoriebezeichnung"}}},
        {"production",
         {{"prozessname_produktion", "Prozessname Produktion"},
          {"ziel_was_wozu", "Ziel (Was/Wozu)"},
          {"ort_position_station_anlage", "Ort/Position/Station/Anlage"},
          {"mitarbeiteranzahl", "Mitarbeiteranzahl"},
          {"max_zykluszeit", "max. Zykluszeit"},
          {"mittlere_zykluszeit", "mittlere Zykluszeit"},
          {"min_zykluszeit", "min. Zykluszeit"},
          {"arbeitszeit", "Arbeitszeit"},
          {"wartezeit", "Wartezeit"},
          {"stoerungszeit", "Störungszeit"},
          {"auslastung_oee", "Auslastung/OEE"},
          {"fehler_nacharbeit_ausschuss", "Fehler/Nacharbeit/Ausschuss"},
          {"material_bestand", "Material-Bestand"},
          {"material_bereitstellung", "Material-Bereitstellung"},
          {"material_bedarfsmeldung", "Material-Bedarfsmeldung"},
          {"werkzeuge_hilfsmittel", "Werkzeuge/Hilfsmittel"},
          {"sonstiges", "Sonstiges"},
          {"kategoriebezeichnung", "Kategoriebezeichnung"}}},
        {"logistics",
         {{"prozessname_logistik", "Prozessname Logistik"},
          {"ziel_was_wozu", "Ziel (Was/Wozu)"},
          {"ort_position_bereich_anlage", "Ort/Position/Bereich/Anlage"},
          {"mitarbeiteranzahl", "Mitarbeiteranzahl"},
          {"arbeitszeit_fuer_1x", "Arbeitszeit für 1x"},
          {"dauer_fuer_1x", "Dauer für 1x"},
          {"material_bestand", "Material-Bestand"},
          {"material_bereitstellung", "Material-Bereitstellung"},
          {"reichweite_liegezeit", "Reichweite/Liegezeit"},
          {"transpot_handling_intern", "Transport/Handling intern"},
          {"sonstiges", "Sonstiges"},
          {"kategoriebezeichnung", "Kategoriebezeichnung"}}},
        {"control",
         {{"prozessname_steuerung", "Prozessname Steuerung"},
          {"ziel_was_wozu", "Ziel (Was/Wozu)"},
          {"trigger", "Trigger"},
          {"prozess_aktivität", "Prozess/Aktivität"},
          {"durchfuehrender", "Durchführender"},
          {"entscheider", "Entscheider"},
          {"software", "Software"},
          {"sonstiges", "Sonstiges"},
          {"kategoriebezeichnung", "Kategoriebezeichnung"}}},
        {"administration",
         {{"prozessname_verwaltung", "Prozessname Verwaltung"},
          {"ziel_was_wozu", "Ziel (Was/Wozu)"},
          {"bereich_abteilung_team_wer", "Bereich/Abteilung/Team (Wer)"},
          {"anzahl_fähiger_mitarbeiter", "Anzahl fähiger Mitarbeiter"},
          {"trigger", "Trigger"},
          {"supplier_liefernaten", "Supplier/Lieferanten"},
          {"input", "Input"},
          {"prozess_aktivität", "Prozess/Aktivität"},
          {"output", "Output"},
          {"customer_kunden", "Customer/Kunden"},
          {"durchfuehrender", "Durchführender"},
          {"entscheider", "Entscheider"},
          {"entscheidungsfindungart", "Entscheidungsfindungart"},
          {"software", "Software"},
          {"arbeitszeit_fuer_1x", "Arbeitszeit für 1x"},
          {"dauer_fuer_1x", "Dauer für 1x"},
          {"haeufigkeit", "Häufigkeit"},
          {"sonstiges", "Sonstiges"},
          {"kategoriebezeichnung", "Kategoriebezeichnung"}}},
        {"problem",
         {{"problembeschreibung", "Problembeschreibung"},
          {"haeufigkeit", "Häufigkeit"},
          {"dauer", "Dauer"},
          {"folgen", "Folgen / Auswirkungen"},
          {"schlimmheit", "Schlimmheit"},
          {"verbesserungsvorschlag", "Verbesserungsvorschlag"},
          {"foto_nummern", "Foto-Nummern"},
          {"sonstiges", "Sonstiges"},
          {"kategoriebezeichnung", "Kategoriebezeichnung"}}},
        {"note", {{"hinweis_frage", "Hinweis/Frage"}}},
        {"info",
         {{"email_letzter_ersteller", "Email letzter Ersteller"},
          {"datum_letzte_aenderung", "Datum letzte Änderung"},
          {"einheit_aller_zeitangaben", "Einheit aller Zeitangaben"},
          {"schichtzeiten", "Schichtzeiten"},
          {"summe_aller_mitarbeiter", "Summe aller Mitarbeiter"},
          {"summe_prozesszeiten", "Summe Prozesszeiten"},
          {"summe_wartezeiten", "Summe Wartezeiten"},
          {"Summe durchlaufzeit", "Durchlaufzeit (DLZ)"},
          {"sonstiges", "Sonstiges"}}},
        {"node", {}},
        {"pacemaker", {}},
        {"time_spread", {}},
        {"waiting_time", {}},
        {"bottleneck", {}},
        {"priority", {}},
    };
    return table;
}

// An unknown type gets a shared empty list, so callers can loop without a check. Otherwise the
// reference points into the given map and must not be held across a change to it.
const FieldDefinitionList& list_of(const FieldDefinitionsByBoxType& definitions, std::string_view box_type) {
    static const FieldDefinitionList empty;
    const FieldDefinitionList* list = definitions.find(box_type);
    return list ? *list : empty;
}

// The result points into the list and is good only while that list is neither changed nor
// destroyed; nullptr means the id is not there.
const FieldDefinition* definition_with_id(const FieldDefinitionList& list, std::string_view field_id) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const FieldDefinition& definition) { return definition.field_id == field_id; });
    return it == list.end() ? nullptr : &*it;
}

bool contains_id(const FieldIdList& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The first occurrence fixes the position, later duplicates are ignored and empty ids are dropped.
// The order and merge functions rely on this to put several lists one after another: b, a followed
// by a, b, c gives b, a, c.
void append_once(FieldIdList& ids, const std::string& id) {
    if (!id.empty() && !contains_id(ids, id)) ids.push_back(id);
}

// Primary records first, then by order index; stable.
FieldDefinitionList sorted_primary_first(FieldDefinitionList list) {
    // Stability matters because hand-edited or defaulted indexes can be equal; such records then
    // keep the order they came in.
    std::stable_sort(list.begin(), list.end(), [](const FieldDefinition& a, const FieldDefinition& b) {
        if (a.is_primary != b.is_primary) return a.is_primary;
        return a.order_index < b.order_index;
    });
    return list;
}

// Ignores the primary flag on purpose of its callers' use: it orders document records, which are
// placed behind the built-in fields whatever their flag says.
FieldDefinitionList sorted_by_order_index(FieldDefinitionList list) {
    std::stable_sort(list.begin(), list.end(), [](const FieldDefinition& a, const FieldDefinition& b) {
        return a.order_index < b.order_index;
    });
    return list;
}

// The length is passed along because a view need not end in a null character.
QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A raw `is_primary` read the way the older program read it: any value that
// is set and not "nothing" (false, 0, "", null, an empty list or map) counts.
bool truthy(const ordered_json& value) {
    // The type is tested before each get, since reading a JSON value as the wrong type throws.
    // Strings count by length alone, so "false" and "0" are both true here.
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer() || value.is_number_unsigned()) return value.get<double>() != 0;
    if (value.is_number_float()) return value.get<double>() != 0.0;
    if (value.is_string()) return !value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object()) return !value.empty();
    return false;
}

// A raw `order_index` as a whole number (fractions cut off); nothing for a
// value that is not a finite number.
std::optional<int> whole_number(const ordered_json& value) {
    // Booleans and numeric strings are not JSON numbers, so true or "3" gives nothing and the
    // caller falls back to the record's position.
    if (!value.is_number()) return std::nullopt;
    // Cuts towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    const double number = std::trunc(value.get<double>());
    // Has to come before the clamp: a NaN passes through std::clamp unchanged, and casting it to
    // int is undefined.
    if (!std::isfinite(number)) return std::nullopt;
    const double limit = std::numeric_limits<int>::max();
    // The clamp keeps the cast within the range of int: 3e9 becomes 2147483647, and -3e9 becomes
    // -2147483647.
    return static_cast<int>(std::clamp(number, -limit, limit));
}

// The record must be a JSON object, because value() throws on anything else; the list function
// below checks this first. An empty id or name is let through here and sorted out by that same
// caller.
FieldDefinition normalized_record(const ordered_json& record, std::size_t position, std::string_view source) {
    FieldDefinition definition;
    definition.field_id = field_text::trimmed(field_text::scalar_text(record.value("field_id", ordered_json())));
    definition.field_name =
        field_text::trimmed(field_text::scalar_text(record.value("field_name", ordered_json())));
    // Only a non-empty string counts as the record's own source; a missing key, a number or ""
    // falls back to the source the caller names.
    const ordered_json own_source = record.value("source", ordered_json());
    definition.source = own_source.is_string() && !own_source.get<std::string>().empty()
                            ? own_source.get<std::string>()
                            : std::string(source);
    // Position decides only when the key is missing. A first record with "is_primary": null has
    // the key and so is not primary. The contains test is also needed because [] on a const JSON
    // object requires the key to exist.
    definition.is_primary = record.contains("is_primary") ? truthy(record["is_primary"]) : position == 0;
    // A missing or unusable index becomes the position: the record at position 4 with
    // "order_index": "2" gets 4, not 2.
    const std::optional<int> order_index =
        record.contains("order_index") ? whole_number(record["order_index"]) : std::nullopt;
    definition.order_index = order_index.value_or(static_cast<int>(position));
    return definition;
}

}  // namespace

// ---- Built-in table, start-up and loading -----------------------------------

FieldDefinitionsByBoxType _build_builtin_box_field_definitions() {
    FieldDefinitionsByBoxType definitions;
    for (const BuiltinBoxType& type : builtin_field_table()) {
        FieldDefinitionList list;
        for (std::size_t i = 0; i < type.fields.size(); ++i) {
            FieldDefinition definition;
            definition.field_id = std::string(type.fields[i].id);
            definition.field_name = std::string(type.fields[i].name);
            // The table has no flag of its own, so the first place in each list is what makes a
            // field primary.
            definition.is_primary = i == 0;
            definition.order_index = static_cast<int>(i);
            definition.source_standard = true;
            list.push_back(std::move(definition));
        }
        // Types without fields are entered too, with an empty list, so loops over the map still
        // reach them.
        definitions.insert_or_assign(std::string(type.box_type), std::move(list));
    }
    return definitions;
}

// The steps depend on each other: the built-in copy and the user definitions must be in place
// before the merge, and the default rules come last because they are made from the merged list.
// The state source is still empty at this point.
FieldSetup _create_initial_field_setup(FieldDefinitionsByBoxType user_box_field_definitions) {
    FieldSetup setup;
    setup.box_field_definitions = _build_builtin_box_field_definitions();
    // Copied before the merge replaces box_field_definitions; from here on the merge takes its
    // built-in records from this copy.
    setup.standard_box_field_definitions = setup.box_field_definitions;
    setup.user_box_field_definitions = std::move(user_box_field_definitions);
    _ensure_box_field_order_by_type(setup);
    _merge_box_field_definitions_from_sources(setup);
    setup.field_visibility_rules = _build_default_field_visibility_rules(setup);
    return setup;
}

// Expects a setup whose built-in definitions are already filled, as this function replaces only
// the document and user sources. Both go in before the order is normalized, since the default
// order and the list of box types are read from them.
void _restore_field_setup_from_document(FieldSetup& setup, const ordered_json& document,
                                        FieldDefinitionsByBoxType user_box_field_definitions) {
    // A null value that stands in for any missing entry; it must outlive the references which the
    // lambda below returns.
    const ordered_json absent;
    // The return type is spelled out so that a reference comes back; with a plain auto the JSON
    // entry would be copied. A document that is no object behaves like one without entries.
    auto entry = [&](const char* key) -> const ordered_json& {
        return document.is_object() && document.contains(key) ? document[key] : absent;
    };

    setup.state_box_field_definitions =
        _normalize_box_field_definitions_by_box_type(entry("state_box_field_definitions"), SOURCE_STATE);
    setup.user_box_field_definitions = std::move(user_box_field_definitions);
    setup.box_field_order_by_type = _normalize_box_field_order_by_type(setup, entry("box_field_order_by_type"));
    // Has to run before the rules are handled, because both branches below give one rule to each
    // field of the merged list.
    _merge_box_field_definitions_from_sources(setup);

    // A missing entry and an explicit null both lead to the default rules. Any other value goes
    // through the migration, which falls back to the same default field by field.
    const ordered_json& rules = entry("field_visibility_rules");
    setup.field_visibility_rules = rules.is_null() ? _build_default_field_visibility_rules(setup)
                                                   : _migrate_field_visibility_rules_to_field_ids(setup, rules);
}

VisibilityRulesByBoxType _build_default_field_visibility_rules(const FieldSetup& setup) {
    VisibilityRulesByBoxType rules;
    for (const auto& [box_type, definitions] : setup.box_field_definitions) {
        // Creates the entry even for a type without fields, so each type in the merged map has a
        // rule map, possibly an empty one.
        VisibilityRules& type_rules = rules[box_type];
        for (const FieldDefinition& definition : definitions)
            type_rules.insert_or_assign(definition.field_id, std::string(VISIBILITY_ALWAYS));
    }
    return rules;
}

// ---- Queries -----------------------------------------------------------------

const FieldDefinitionList& _get_box_field_definitions(const FieldSetup& setup, std::string_view box_type) {
    // The reference points into the setup, and a merge replaces the whole map behind it; fetch it
    // again after merging.
    return list_of(setup.box_field_definitions, box_type);
}

// Returns a copy, so the result survives a later merge. The merge flags at most one field per
// type, and none for a type without built-in fields, which gives nothing here.
std::optional<FieldDefinition> _get_primary_box_field_definition(const FieldSetup& setup,
                                                                 std::string_view box_type) {
    for (const FieldDefinition& definition : list_of(setup.box_field_definitions, box_type))
        if (definition.is_primary) return definition;
    return std::nullopt;
}

// Decides which fields a box type really shows: the built-in ones, then the document's by order
// index. User definitions are left out, so a field known only to the user's list does not enter
// the merged list. Built-in a, b with document fields c (index 2) and d (index 1) gives a, b, d,
// c.
FieldIdList _get_active_field_ids_for_box_type(const FieldSetup& setup, std::string_view box_type) {
    FieldIdList ids;
    for (const FieldDefinition& definition : list_of(setup.standard_box_field_definitions, box_type))
        append_once(ids, definition.field_id);
    for (const FieldDefinition& definition :
         sorted_by_order_index(list_of(setup.state_box_field_definitions, box_type)))
        append_once(ids, definition.field_id);
    return ids;
}

// Goes through the merged list, not through the data: each current field gets an entry, unfilled
// when its name is missing, and data under names that no field bears is not taken over.
FieldValueMap _build_field_values_from_legacy_data(const FieldSetup& setup, std::string_view box_type,
                                                   const FieldValueMap& data) {
    FieldValueMap values;
    for (const FieldDefinition& definition : list_of(setup.box_field_definitions, box_type)) {
        const QString* value = data.find(definition.field_name);
        values.insert_or_assign(definition.field_id, value ? *value : UNFILLED_FIELD_VALUE.toString());
    }
    return values;
}

// The reverse direction, keyed by name. Names need not be unique as ids are, so when two fields of
// a type share a name, the value of the later one remains.
FieldValueMap _build_legacy_data_from_field_values(const FieldSetup& setup, std::string_view box_type,
                                                   const FieldValueMap& field_values) {
    FieldValueMap data;
    for (const FieldDefinition& definition : list_of(setup.box_field_definitions, box_type)) {
        const QString* value = field_values.find(definition.field_id);
        data.insert_or_assign(definition.field_name, value ? *value : UNFILLED_FIELD_VALUE.toString());
    }
    return data;
}

// ---- Sources -----------------------------------------------------------------

FieldDefinitionList _normalize_field_definition_list(const ordered_json& records, std::string_view source) {
    FieldDefinitionList list;
    // Anything but an array counts as no records, so a missing entry needs no separate handling.
    if (!records.is_array()) return list;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i].is_object()) continue;  // hand-edited files: not a record, nothing to take
        // The position is that in the raw array, skipped entries included. If entry 0 is not an
        // object, the record at 1 gets position 1 and so does not become primary by default.
        FieldDefinition definition = normalized_record(records[i], i, source);
        // Both texts are needed: the id keys the field values, the name keys the legacy data. They
        // are already trimmed, so blanks alone count as empty.
        if (definition.field_id.empty() || definition.field_name.empty()) continue;
        list.push_back(std::move(definition));
    }
    return sorted_primary_first(std::move(list));
}

FieldDefinitionsByBoxType _normalize_box_field_definitions_by_box_type(const ordered_json& records_by_box_type,
                                                                       std::string_view source) {
    FieldDefinitionsByBoxType definitions;
    // Walks the fixed list of types, not the keys of the JSON: each known type gets a list, and
    // entries for other types are not read.
    for (std::string_view box_type : BOX_FIELD_TYPES) {
        const std::string key(box_type);
        const bool present = records_by_box_type.is_object() && records_by_box_type.contains(key);
        definitions.insert_or_assign(
            key, present ? _normalize_field_definition_list(records_by_box_type[key], source) : FieldDefinitionList{});
    }
    return definitions;
}

// ---- Field order -------------------------------------------------------------

std::vector<std::string> _get_box_types_of_sources(const FieldSetup& setup) {
    // The known types come first in their fixed order, followed by extra types from the user and
    // then the document source. append_once serves here for type names and keeps each one single.
    std::vector<std::string> box_types(BOX_FIELD_TYPES.begin(), BOX_FIELD_TYPES.end());
    for (const FieldDefinitionsByBoxType* source : {&setup.user_box_field_definitions,
                                                    &setup.state_box_field_definitions})
        for (const auto& [box_type, list] : *source) append_once(box_types, box_type);
    return box_types;
}

// Built-in fields come first, with the primary one in front, then the document's by index.
// User-only fields are absent, in line with the active ids.
FieldIdsByBoxType _build_default_box_field_order_by_type(const FieldSetup& setup) {
    FieldIdsByBoxType order;
    for (const std::string& box_type : _get_box_types_of_sources(setup)) {
        // Creates the entry before anything is added, so a type without fields still has an empty
        // order.
        FieldIdList& ids = order[box_type];
        for (const FieldDefinition& definition :
             sorted_primary_first(list_of(setup.standard_box_field_definitions, box_type)))
            append_once(ids, definition.field_id);
        for (const FieldDefinition& definition :
             sorted_by_order_index(list_of(setup.state_box_field_definitions, box_type)))
            append_once(ids, definition.field_id);
    }
    return order;
}

// Puts the stored ids first and appends the default ones they lack. Stored b, " a ", b with
// default a, b, c gives b, a, c. Ids that no source knows stay in the order; the collecting step
// filters them out.
FieldIdsByBoxType _normalize_box_field_order_by_type(const FieldSetup& setup, const FieldIdsByBoxType& raw_order) {
    FieldIdsByBoxType order = _build_default_box_field_order_by_type(setup);
    // Types that only the stored order knows get an empty default, so the loop below handles them
    // like the others and their stored ids are not lost.
    for (const auto& [box_type, ids] : raw_order)
        if (!order.contains(box_type)) order[box_type];

    for (auto& [box_type, ids] : order) {
        FieldIdList normalized;
        if (const FieldIdList* raw_ids = raw_order.find(box_type))
            for (const std::string& raw_id : *raw_ids) append_once(normalized, field_text::trimmed(raw_id));
        for (const std::string& id : ids) append_once(normalized, id);
        // Until here ids still held the default order, which the loop above had to read, so it is
        // replaced last.
        ids = std::move(normalized);
    }
    return order;
}

FieldIdsByBoxType _normalize_box_field_order_by_type(const FieldSetup& setup, const ordered_json& raw_order) {
    FieldIdsByBoxType typed;
    if (raw_order.is_object()) {
        for (const auto& [box_type, raw_ids] : raw_order.items()) {
            // Created before the array check: a type with a malformed entry ends up with an empty
            // stored order and thus with the default one.
            FieldIdList& ids = typed[box_type];
            if (!raw_ids.is_array()) continue;
            // No filtering is needed at this point, since the typed overload trims the ids and
            // drops empty and repeated ones.
            for (const ordered_json& raw_id : raw_ids) ids.push_back(field_text::scalar_text(raw_id));
        }
    }
    return _normalize_box_field_order_by_type(setup, typed);
}

void _ensure_box_field_order_by_type(FieldSetup& setup) {
    // The new order is built in a separate map while the old one is read, and assigned afterwards.
    // Repeating the call without a change to the sources leaves the order as it is.
    setup.box_field_order_by_type = _normalize_box_field_order_by_type(setup, setup.box_field_order_by_type);
}

// ---- Merge and the document source -------------------------------------------

CollectedBoxTypeFields _collect_box_type_fields(const FieldSetup& setup, std::string_view box_type) {
    CollectedBoxTypeFields collected;

    // Later sources overwrite the name, so a document name beats a user name
    // and a user name beats a built-in one; the built-in record alone decides
    // primary flag and order index.
    auto take = [&](const FieldDefinitionList& records, bool FieldDefinition::*source_flag, bool builtin) {
        for (const FieldDefinition& record : records) {
            if (record.field_id.empty()) continue;
            FieldDefinition* entry = collected.entries.find(record.field_id);
            // Only id, name, flag and index are copied from the first record seen. The source
            // flags are left out here because they are set below, once per source that has the id.
            if (!entry) {
                FieldDefinition fresh;
                fresh.field_id = record.field_id;
                fresh.field_name = record.field_name;
                // For an id the built-in list lacks, the first source that has it supplies both
                // values, and later sources change only the name. The merge renumbers the fields
                // afterwards anyway.
                fresh.is_primary = record.is_primary;
                fresh.order_index = record.order_index;
                entry = &collected.entries.insert_or_assign(record.field_id, std::move(fresh));
            } else if (!record.field_name.empty()) {
                // With "Ort" built in, "Standort" from the user and "Werk" from the document, the
                // entry ends up as "Werk"; an empty name leaves the earlier one standing.
                entry->field_name = record.field_name;
            }
            // The flags add up over the three calls, so a field found in the user and the document
            // source carries both.
            entry->*source_flag = true;
            if (builtin) {
                entry->is_primary = record.is_primary;
                entry->order_index = record.order_index;
            }
        }
    };
    const FieldDefinitionList& builtin_records = list_of(setup.standard_box_field_definitions, box_type);
    take(builtin_records, &FieldDefinition::source_standard, true);
    take(list_of(setup.user_box_field_definitions, box_type), &FieldDefinition::source_user, false);
    take(list_of(setup.state_box_field_definitions, box_type), &FieldDefinition::source_state, false);

    // Sorting makes the flagged record win, or the one with the lowest index if none is flagged.
    // Without built-in fields primary_id stays unset, whatever the other sources flag.
    const FieldDefinitionList builtin_sorted = sorted_primary_first(builtin_records);
    if (!builtin_sorted.empty()) collected.primary_id = builtin_sorted.front().field_id;

    // The active ids act as the filter for the stored order, which may still name removed fields.
    const FieldIdList active = _get_active_field_ids_for_box_type(setup, box_type);
    auto wanted = [&](const std::string& id) {
        // The primary is kept apart because it goes to the front regardless of the stored order.
        // While primary_id is unset the first comparison holds for every id, so nothing is held
        // back.
        return id != collected.primary_id && contains_id(active, id) && !contains_id(collected.ordered_ids, id);
    };
    // The stored order leads and the other active ids follow. With primary a, active a, b, c, d
    // and stored d, x, b, the result is d, b, c: x is not active, and c comes from the second
    // loop.
    if (const FieldIdList* stored_order = setup.box_field_order_by_type.find(box_type))
        for (const std::string& id : *stored_order)
            if (wanted(id)) collected.ordered_ids.push_back(id);
    for (const std::string& id : active)
        if (wanted(id)) collected.ordered_ids.push_back(id);
    return collected;
}

void _merge_box_field_definitions_from_sources(FieldSetup& setup) {
    const std::vector<std::string> box_types = _get_box_types_of_sources(setup);
    // Brings the stored order up to date with the sources first, since the collecting step reads
    // it for each type.
    _ensure_box_field_order_by_type(setup);

    FieldDefinitionsByBoxType merged;
    for (const std::string& box_type : box_types) {
        const CollectedBoxTypeFields collected = _collect_box_type_fields(setup, box_type);
        FieldDefinitionList list;
        // The primary field always heads the list with index 0, even if the stored order names it
        // further back.
        if (collected.primary_id) {
            if (const FieldDefinition* entry = collected.entries.find(*collected.primary_id)) {
                FieldDefinition primary = *entry;
                primary.is_primary = true;
                primary.order_index = 0;
                primary.source_standard = true;
                list.push_back(std::move(primary));
            }
        }
        // Counts from 1 because 0 belongs to the primary field; a type without one starts at 1 as
        // well. The indexes of the sources are overwritten, so the list has no gaps or duplicates.
        int order_index = 1;
        // Walks the ordered ids, not all entries, which is what keeps user-only fields out of the
        // result although they were collected.
        for (const std::string& id : collected.ordered_ids) {
            const FieldDefinition* entry = collected.entries.find(id);
            if (!entry) continue;
            FieldDefinition field = *entry;
            field.is_primary = false;
            field.order_index = order_index++;
            list.push_back(std::move(field));
        }
        merged.insert_or_assign(box_type, std::move(list));
    }
    // Replaces the whole map at once, so types that no source names any more disappear from it.
    setup.box_field_definitions = std::move(merged);
}

// Derives the document source from the merged list and from what the boxes hold. The merged list
// itself is not touched, so the new source shows there only after the next merge.
void _rebuild_state_box_field_definitions_from_boxes(FieldSetup& setup, std::span<const BoxFieldValues> boxes) {
    FieldDefinitionsByBoxType state;
    for (const auto& [box_type, definitions] : setup.box_field_definitions) {
        FieldIdList ids;
        // Fields that already belong to the document stay in it even if no box has a value for
        // them; built-in ones are never recorded.
        for (const FieldDefinition& definition : definitions)
            if (!definition.source_standard && definition.source_state) ids.push_back(definition.field_id);
        for (const BoxFieldValues& box : boxes) {
            if (box.box_type != box_type) continue;
            // The pointer must not be null. An entry counts by its id alone, so an unfilled value
            // is enough to bring the field into the document.
            for (const auto& [id, value] : *box.field_values) {
                const FieldDefinition* definition = definition_with_id(definitions, id);
                // An id without a definition in the merged list is skipped, as there is no name to
                // record for it.
                if (definition && !definition->source_standard) append_once(ids, id);
            }
        }

        FieldDefinitionList list;
        // Goes through the definitions again, not through ids, so the records follow the order of
        // the merged list and not the order in which boxes were visited.
        for (const FieldDefinition& definition : definitions) {
            if (!contains_id(ids, definition.field_id)) continue;
            FieldDefinition record;
            record.field_id = definition.field_id;
            record.field_name = definition.field_name;
            record.is_primary = false;
            record.order_index = definition.order_index;
            record.source_state = true;
            list.push_back(std::move(record));
        }
        state.insert_or_assign(box_type, std::move(list));
    }
    setup.state_box_field_definitions = std::move(state);
}

VisibilityRulesByBoxType _migrate_field_visibility_rules_to_field_ids(const FieldSetup& setup,
                                                                      const ordered_json& loaded_rules) {
    auto stored_rule = [](const ordered_json* type_rules, const std::string& key) -> std::optional<std::string> {
        // contains finds keys only in objects; the pointer is set below only when the type's entry
        // is one.
        if (!type_rules || !type_rules->contains(key)) return std::nullopt;
        const ordered_json& rule = (*type_rules)[key];
        // A rule that is no string counts as missing, so the lookup goes on to the field name and
        // finally to the default.
        if (!rule.is_string()) return std::nullopt;
        return rule.get<std::string>();
    };

    VisibilityRulesByBoxType rules;
    for (const auto& [box_type, definitions] : setup.box_field_definitions) {
        const ordered_json* type_rules = nullptr;
        // Each level is checked before it is indexed, since [] on a const JSON value needs an
        // object that has the key.
        if (loaded_rules.is_object() && loaded_rules.contains(box_type) && loaded_rules[box_type].is_object())
            type_rules = &loaded_rules[box_type];

        VisibilityRules& migrated = rules[box_type];
        for (const FieldDefinition& definition : definitions) {
            // Older formats keyed the rules by field name.
            std::optional<std::string> rule = stored_rule(type_rules, definition.field_id);
            // The id has precedence. A document with only {"Störungszeit": "immer"} still passes
            // its rule on to the field with the id stoerungszeit.
            if (!rule) rule = stored_rule(type_rules, definition.field_name);
            // The result covers exactly the fields of the merged list: those without a stored rule
            // get the default, and rules for other keys are not carried over.
            migrated.insert_or_assign(definition.field_id, rule.value_or(std::string(VISIBILITY_ALWAYS)));
        }
    }
    return rules;
}

void _synchronize_box_field_data_after_definition_change(const FieldSetup& setup,
                                                         const FieldDefinitionsByBoxType& old_definitions,
                                                         const std::optional<FieldIdsByBoxType>& allowed_field_ids,
                                                         std::span<const BoxFieldValues> boxes) {
    static const FieldIdList no_ids;
    for (const BoxFieldValues& box : boxes) {
        // Both maps are copied because the box's own maps are overwritten at the end, and data is
        // still searched by old names until then.
        FieldValueMap values = *box.field_values;
        const FieldValueMap data = *box.data;
        if (values.empty()) values = _build_field_values_from_legacy_data(setup, box.box_type, data);

        const FieldDefinitionList& old_list = list_of(old_definitions, box.box_type);
        // Three cases: a null pointer lets every field through, a list lets its ids through, and a
        // restriction that has no entry for this type lets none through.
        const FieldIdList* allowed = nullptr;
        if (allowed_field_ids) {
            allowed = allowed_field_ids->find(box.box_type);
            if (!allowed) allowed = &no_ids;
        }

        // Holds the permitted fields only, while the legacy map built from it gets a name for each
        // field in the merged list, unfilled for those left out. That map is built before this one
        // is moved into the box.
        FieldValueMap synchronized;
        for (const FieldDefinition& definition : list_of(setup.box_field_definitions, box.box_type)) {
            if (allowed && !contains_id(*allowed, definition.field_id)) continue;
            QString value = UNFILLED_FIELD_VALUE.toString();
            if (const QString* by_id = values.find(definition.field_id)) {
                value = *by_id;
            } else if (const FieldDefinition* old = definition_with_id(old_list, definition.field_id)) {
                // Serves fields that have no value under their id although the legacy data does.
                // If the old list calls the field "Farbe", the new one "Lack", and the data holds
                // "Farbe": "rot", the value "rot" moves to the field's id.
                if (const QString* by_old_name = data.find(old->field_name)) value = *by_old_name;
            }
            synchronized.insert_or_assign(definition.field_id, std::move(value));
        }
        *box.data = _build_legacy_data_from_field_values(setup, box.box_type, synchronized);
        *box.field_values = std::move(synchronized);
    }
}

// ---- JSON forms --------------------------------------------------------------

ordered_json state_box_field_definitions_to_json(const FieldDefinitionsByBoxType& definitions) {
    // Starts as an explicit object, so an empty map is written as {} and not as null; the other
    // writers below do the same.
    ordered_json json = ordered_json::object();
    for (const auto& [box_type, list] : definitions) {
        ordered_json records = ordered_json::array();
        for (const FieldDefinition& definition : list) {
            // The source text is not written; a record read without it takes the source named by
            // the reader.
            records.push_back({{"field_id", definition.field_id},
                               {"field_name", definition.field_name},
                               {"is_primary", definition.is_primary},
                               {"order_index", definition.order_index},
                               {"source_state", true}});
        }
        json[box_type] = std::move(records);
    }
    return json;
}

ordered_json user_box_field_definitions_to_json(const FieldDefinitionsByBoxType& definitions) {
    ordered_json json = ordered_json::object();
    for (const auto& [box_type, list] : definitions) {
        // Sorts a copy by name regardless of case, so the written order does not depend on the
        // order of definition and the setup stays unchanged.
        FieldDefinitionList sorted = list;
        std::stable_sort(sorted.begin(), sorted.end(), [](const FieldDefinition& a, const FieldDefinition& b) {
            return field_text::lowercase_less(a.field_name, b.field_name);
        });
        ordered_json records = ordered_json::array();
        for (const FieldDefinition& definition : sorted) {
            // is_primary is written although it is constant, because normalized_record takes a
            // first record without the key for primary. No index is written, so a record read that
            // way gets its alphabetical position.
            records.push_back({{"field_id", definition.field_id},
                               {"field_name", definition.field_name},
                               {"is_primary", false},
                               {"source_user", true}});
        }
        json[box_type] = std::move(records);
    }
    return json;
}

ordered_json box_field_order_to_json(const FieldIdsByBoxType& order) {
    ordered_json json = ordered_json::object();
    // The ids go out as a JSON array in their order, which is what the normalizing overload
    // expects; an empty list becomes [].
    for (const auto& [box_type, ids] : order) json[box_type] = ids;
    return json;
}

ordered_json field_visibility_rules_to_json(const VisibilityRulesByBoxType& rules) {
    ordered_json json = ordered_json::object();
    for (const auto& [box_type, type_rules] : rules) {
        ordered_json type_json = ordered_json::object();
        for (const auto& [field_id, rule] : type_rules) type_json[field_id] = rule;
        json[box_type] = std::move(type_json);
    }
    return json;
}

FieldValueMap field_value_map_from_json(const ordered_json& map) {
    FieldValueMap values;
    // Anything but an object gives an empty map, which the synchronizing function takes as the
    // sign to build the values from the legacy data.
    if (!map.is_object()) return values;
    for (const auto& [key, value] : map.items())
        values.insert_or_assign(key, to_qstring(field_text::scalar_text(value)));
    return values;
}

ordered_json field_value_map_to_json(const FieldValueMap& map) {
    ordered_json json = ordered_json::object();
    // Written as UTF-8, the encoding to_qstring expects when the map is read back.
    for (const auto& [key, value] : map) json[key] = value.toStdString();
    return json;
}

}  // namespace zv
