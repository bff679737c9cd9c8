/*
 * Turns a FieldSetup into rows per box type, keeps those rows in order while they are edited, and
 * writes them back as visibility rules, field sources and field order. Building puts the primary
 * field in front, active fields next and unused user fields last; the editing functions work on
 * the same row vectors and tell these groups apart by is_first and the source flags. On the way
 * back, _apply_textfield_dialog_changes copies the old effective definitions, replaces the setup's
 * sources, removes box values that are no longer covered and synchronises the boxes last. All
 * changing state lives in the arguments; the file itself holds only constant empty lists.
 */
#include "textfields/field_dialog_model.h"

#include "textfields/field_text.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

// A type without an entry yields a shared static empty list, so callers can loop without a null
// check. Otherwise the reference points into the map and must not outlive a change to it.
const FieldDefinitionList& list_of(const FieldDefinitionsByBoxType& definitions, std::string_view box_type) {
    static const FieldDefinitionList empty;
    const FieldDefinitionList* list = definitions.find(box_type);
    return list ? *list : empty;
}

// The same fallback for the model: an unknown type reads as a type without rows.
const TextfieldDialogRows& rows_of(const TextfieldDialogModel& model, std::string_view box_type) {
    static const TextfieldDialogRows empty;
    const TextfieldDialogRows* rows = model.find(box_type);
    return rows ? *rows : empty;
}

bool contains_id(const FieldIdList& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Keeps the place of the first occurrence: adding a, b, a gives a, b.
void append_once(FieldIdList& ids, const std::string& id) {
    if (!contains_id(ids, id)) ids.push_back(id);
}

// Asks the built-in table itself and not the row flags, so the answer does not depend on what the
// model contains.
bool is_builtin_id(const FieldSetup& setup, std::string_view box_type, std::string_view field_id) {
    const FieldDefinitionList& builtin = list_of(setup.standard_box_field_definitions, box_type);
    return std::any_of(builtin.begin(), builtin.end(),
                       [&](const FieldDefinition& definition) { return definition.field_id == field_id; });
}

// A field the user keeps in stock without this diagram using it. Built-in
// rows are always active, whatever the user source says of their ids.
bool is_inactive_user_field(bool source_standard, bool source_user, bool source_state) {
    return source_user && !source_state && !source_standard;
}

// The rules pointer may be null, for a type without stored rules; a missing rule set and a missing
// single rule both fall back to VISIBILITY_ALWAYS.
TextfieldDialogRow row_for(const FieldDefinition& entry, const VisibilityRules* rules) {
    TextfieldDialogRow row;
    row.field_id = entry.field_id;
    row.field_name = entry.field_name;
    const std::string* rule = rules ? rules->find(entry.field_id) : nullptr;
    row.visibility = rule ? *rule : std::string(VISIBILITY_ALWAYS);
    row.source_standard = entry.source_standard;
    row.source_user = entry.source_user;
    row.source_state = entry.source_state;
    row.is_builtin = entry.source_standard;
    return row;
}

}  // namespace

TextfieldDialogModel _build_textfield_dialog_model(FieldSetup& setup) {
    _ensure_box_field_order_by_type(setup);

    TextfieldDialogModel model;
    for (const std::string& box_type : _get_box_types_of_sources(setup)) {
        const CollectedBoxTypeFields collected = _collect_box_type_fields(setup, box_type);
        const VisibilityRules* rules = setup.field_visibility_rules.find(box_type);

        TextfieldDialogRows rows;
        // Both the primary id and the ordered ids are looked up in the collected entries, and an
        // id without an entry is skipped instead of producing an empty row.
        if (collected.primary_id)
            if (const FieldDefinition* entry = collected.entries.find(*collected.primary_id))
                rows.push_back(row_for(*entry, rules));
        for (const std::string& id : collected.ordered_ids)
            if (const FieldDefinition* entry = collected.entries.find(id)) rows.push_back(row_for(*entry, rules));

        // The stock is gathered separately because it is sorted by name, while the rows already
        // collected must keep their field order.
        TextfieldDialogRows user_stock;
        for (const auto& [id, entry] : collected.entries)
            if (is_inactive_user_field(entry.source_standard, entry.source_user, entry.source_state))
                user_stock.push_back(row_for(entry, rules));
        // The stable sort leaves names that differ only in case, such as Alpha and alpha, in the
        // order of the collected entries.
        std::stable_sort(user_stock.begin(), user_stock.end(),
                         [](const TextfieldDialogRow& a, const TextfieldDialogRow& b) {
                             return field_text::lowercase_less(a.field_name, b.field_name);
                         });
        rows.insert(rows.end(), user_stock.begin(), user_stock.end());

        // Whichever row ended up in front becomes the first one, even when the type has no primary
        // entry; a stored rule for it is overridden.
        if (!rows.empty()) {
            rows.front().is_first = true;
            rows.front().visibility = std::string(VISIBILITY_ALWAYS);
        }
        // A type without rows is stored too, so it stays in the model and applying the model later
        // still writes entries for it.
        model.insert_or_assign(box_type, std::move(rows));
    }
    return model;
}

void _apply_textfield_dialog_model(FieldSetup& setup, const TextfieldDialogModel& model,
                                   const SaveUserBoxFieldDefinitions& save_user_definitions) {
    // The new tables are filled completely in locals and then replace those in the setup as a
    // whole, so nothing from the previous tables is carried over.
    VisibilityRulesByBoxType rules;
    FieldDefinitionsByBoxType user_definitions;
    FieldDefinitionsByBoxType state_definitions;
    FieldIdsByBoxType order;

    for (const auto& [box_type, rows] : model) {
        VisibilityRules& type_rules = rules[box_type];
        FieldDefinitionList& user_list = user_definitions[box_type];
        FieldDefinitionList& state_list = state_definitions[box_type];
        FieldIdList& type_order = order[box_type];
        // Counts document rows only, so the indexes have no gaps: document, user-only, document
        // gives 1 and 2.
        int state_order_index = 1;

        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TextfieldDialogRow& row = rows[i];
            // A row without an id leaves no rule, source record or order entry, but it still uses
            // up its position: if row 0 is skipped, row 1 does not count as first unless it is
            // marked so.
            if (row.field_id.empty()) continue;
            const bool first = i == 0 || row.is_first;
            type_rules.insert_or_assign(row.field_id, first ? std::string(VISIBILITY_ALWAYS) : row.visibility);

            // Built-in rows never enter the user or document source, so the
            // built-in table cannot be changed from the dialog.
            if (row.source_user && !row.source_standard) {
                // order_index keeps its default MISSING_ORDER_INDEX here, because user records are
                // ordered by name below. A row with both boxes checked produces one record in each
                // list.
                FieldDefinition record;
                record.field_id = row.field_id;
                record.field_name = row.field_name;
                record.source_user = true;
                user_list.push_back(std::move(record));
            }
            if (row.source_state && !row.source_standard) {
                FieldDefinition record;
                record.field_id = row.field_id;
                record.field_name = row.field_name;
                record.order_index = state_order_index++;
                record.source_state = true;
                state_list.push_back(std::move(record));
            }
            // The order list covers only the rows below the first, without the user's unused
            // stock. A repeated id keeps its first place.
            if (!first && !is_inactive_user_field(row.source_standard, row.source_user, row.source_state))
                append_once(type_order, row.field_id);
        }
        std::stable_sort(user_list.begin(), user_list.end(), [](const FieldDefinition& a, const FieldDefinition& b) {
            return field_text::lowercase_less(a.field_name, b.field_name);
        });
    }

    setup.field_visibility_rules = std::move(rules);
    setup.user_box_field_definitions = std::move(user_definitions);
    setup.state_box_field_definitions = std::move(state_definitions);
    setup.box_field_order_by_type = std::move(order);
    // Runs after the assignments above because it hands over the setup's new user definitions; an
    // empty function skips saving.
    if (save_user_definitions) save_user_definitions(setup.user_box_field_definitions);
    // Comes last, since the merge works from the sources that were just replaced.
    _merge_box_field_definitions_from_sources(setup);
}

// A box whose type has no rows in the model keeps only its built-in values. field_values is
// dereferenced for every box and must not be null.
void _remove_unchecked_state_fields_from_boxes(const FieldSetup& setup, const TextfieldDialogModel& model,
                                               std::span<const BoxFieldValues> boxes) {
    for (const BoxFieldValues& box : boxes) {
        const TextfieldDialogRows& rows = rows_of(model, box.box_type);
        // With a built in, b a document row and c a user-only row, the values of a and b stay and
        // c goes, although c still has a row.
        box.field_values->retain_if([&](const std::string& field_id, const QString&) {
            return is_builtin_id(setup, box.box_type, field_id) ||
                   std::any_of(rows.begin(), rows.end(), [&](const TextfieldDialogRow& row) {
                       return row.source_state && row.field_id == field_id;
                   });
        });
    }
}

// Only ids of the given type count as taken, so two types may use the same id. Ids are compared
// trimmed, so one with surrounding blanks still blocks its number.
std::string _generate_new_field_id(std::string_view box_type, const TextfieldDialogModel& model) {
    FieldIdList taken;
    for (const TextfieldDialogRow& row : rows_of(model, box_type)) taken.push_back(field_text::trimmed(row.field_id));

    std::string candidate(NEW_FIELD_ID);
    // With NEW_FIELD_ID and its _2 variant taken, the loop tries the bare id, then _2, and stops
    // at _3.
    for (int number = 2; contains_id(taken, candidate); ++number)
        candidate = std::string(NEW_FIELD_ID) + "_" + std::to_string(number);
    return candidate;
}

FieldIdsByBoxType _build_allowed_field_ids_by_box_type(const FieldSetup& setup, const TextfieldDialogModel& model) {
    FieldIdsByBoxType allowed;
    for (const auto& [box_type, rows] : model) {
        // Creates the entry even when nothing follows, so every type in the model has a list.
        // Built-in ids go in first, whether or not they have a row.
        FieldIdList& ids = allowed[box_type];
        for (const FieldDefinition& definition : list_of(setup.standard_box_field_definitions, box_type))
            append_once(ids, definition.field_id);
        for (const TextfieldDialogRow& row : rows)
            if (row.source_state) append_once(ids, row.field_id);
    }
    return allowed;
}

void _apply_textfield_dialog_changes(FieldSetup& setup, const TextfieldDialogModel& model,
                                     std::span<const BoxFieldValues> boxes,
                                     const SaveUserBoxFieldDefinitions& save_user_definitions) {
    // A copy, not a reference: applying the model changes the setup, and the synchronisation needs
    // the definitions from before that.
    const FieldDefinitionsByBoxType old_definitions = setup.box_field_definitions;
    const FieldIdsByBoxType allowed = _build_allowed_field_ids_by_box_type(setup, model);
    _apply_textfield_dialog_model(setup, model, save_user_definitions);
    _remove_unchecked_state_fields_from_boxes(setup, model, boxes);
    _synchronize_box_field_data_after_definition_change(setup, old_definitions, allowed, boxes);
}

// ---- Editing the model in the open dialog -------------------------------------

bool is_inactive_user_row(const TextfieldDialogRow& row) {
    // Either built-in mark is enough to keep a row out of the stock.
    return !row.is_first && is_inactive_user_field(row.is_builtin || row.source_standard, row.source_user,
                                                   row.source_state);
}

bool is_movable_dialog_row(const TextfieldDialogRow& row) {
    // A user field can be moved only once the document uses it too; the stock is placed by name
    // instead.
    return !row.is_first && (row.is_builtin || row.source_state);
}

void _renumber_first_flags(TextfieldDialogRows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].is_first = i == 0;
}

void _sort_dialog_rows_for_display(TextfieldDialogRows& rows) {
    // Everything below relies on at least one row, from taking a fallback first row to the calls
    // of front().
    if (rows.empty()) return;
    std::optional<TextfieldDialogRow> first;
    TextfieldDialogRows active;
    TextfieldDialogRows stock;
    for (TextfieldDialogRow& row : rows) {
        // Only the first marked row is taken; later marked ones are treated as ordinary rows.
        if (!first && row.is_first) {
            first = std::move(row);
            continue;
        }
        // Must be cleared before the group test, because is_inactive_user_row is false for a
        // marked row and would put a stock field among the active ones.
        row.is_first = false;
        (is_inactive_user_row(row) ? stock : active).push_back(std::move(row));
    }
    if (!first) {
        // One of the two groups is not empty here. The row is taken before the stock is sorted, so
        // a stock of Zeta, Alpha puts Zeta first and leaves Alpha below.
        TextfieldDialogRows& source = active.empty() ? stock : active;
        first = std::move(source.front());
        source.erase(source.begin());
    }
    std::stable_sort(stock.begin(), stock.end(), [](const TextfieldDialogRow& a, const TextfieldDialogRow& b) {
        return field_text::lowercase_less(a.field_name, b.field_name);
    });

    // The old rows have been moved from by now, so they are discarded before the three groups are
    // put back.
    rows.clear();
    rows.push_back(std::move(*first));
    rows.insert(rows.end(), std::make_move_iterator(active.begin()), std::make_move_iterator(active.end()));
    rows.insert(rows.end(), std::make_move_iterator(stock.begin()), std::make_move_iterator(stock.end()));
    _renumber_first_flags(rows);
    rows.front().visibility = std::string(VISIBILITY_ALWAYS);
    rows.front().source_standard = true;
}

std::string _compute_overall_rule(const TextfieldDialogModel& model) {
    // Stays unset until a row has been seen, which keeps "no row yet" apart from a rule that is an
    // empty string.
    std::optional<std::string> shared;
    for (const auto& [box_type, rows] : model) {
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const TextfieldDialogRow& row = rows[i];
            if (row.is_first || row.field_id.empty()) continue;
            // The first row seen sets the rule to compare with and the first different one ends
            // the search: immer, immer, editieren returns OVERALL_RULE_INDIVIDUAL at the third.
            if (!shared)
                shared = row.visibility;
            else if (*shared != row.visibility)
                return std::string(OVERALL_RULE_INDIVIDUAL);
        }
    }
    return shared.value_or(std::string(OVERALL_RULE_INDIVIDUAL));
}

// The rule is stored as given, so passing OVERALL_RULE_INDIVIDUAL would write that word into the
// rows as their rule.
void _set_overall_rule(TextfieldDialogModel& model, std::string_view rule) {
    for (auto& [box_type, rows] : model)
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (!rows[i].is_first) rows[i].visibility = std::string(rule);
}

std::size_t _add_dialog_field(TextfieldDialogModel& model, std::string_view box_type, const std::string& name) {
    // Clears the mark in all types, not just this one, so that at most one row in the whole model
    // is marked new.
    for (auto& [type, rows] : model)
        for (TextfieldDialogRow& row : rows) row.is_new_field = false;

    TextfieldDialogRow row;
    row.field_id = _generate_new_field_id(box_type, model);
    row.field_name = name;
    row.visibility = std::string(VISIBILITY_ALWAYS);
    row.source_user = true;
    row.source_state = true;
    row.is_new_field = true;

    TextfieldDialogRows& rows = model[std::string(box_type)];
    // For a first row, two document rows and two stock rows the position is 3. In an empty type it
    // is 0, and the renumbering below makes the new field the first row.
    std::size_t position = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (is_inactive_user_row(rows[i])) {
            position = i;
            break;
        }
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(position), std::move(row));
    _renumber_first_flags(rows);
    return position;
}

std::optional<std::pair<std::size_t, std::size_t>> _movable_dialog_block(const TextfieldDialogRows& rows,
                                                                          std::size_t index) {
    if (index >= rows.size() || !is_movable_dialog_row(rows[index])) return std::nullopt;
    // Stopping at 1 keeps row 0 out of the block even if it would pass the movable test.
    std::size_t low = index;
    while (low > 1 && is_movable_dialog_row(rows[low - 1])) --low;
    std::size_t high = index;
    while (high + 1 < rows.size() && is_movable_dialog_row(rows[high + 1])) ++high;
    // Both ends are inclusive. For first, built-in, document, stock and index 2 the result is 1
    // and 2.
    return std::pair{low, high};
}

void _reorder_dialog_rows(TextfieldDialogRows& rows, const std::vector<std::size_t>& order) {
    if (order.size() != rows.size()) return;
    // The whole order is checked before any row is moved, so a rejected order leaves the rows
    // intact. As many distinct positions as rows, all in range, can only be a permutation.
    std::vector<bool> seen(rows.size(), false);
    for (const std::size_t from : order) {
        if (from >= rows.size() || seen[from]) return;
        seen[from] = true;
    }
    TextfieldDialogRows reordered;
    reordered.reserve(rows.size());
    // Order 2, 0, 1 turns A, B, C into C, A, B. is_first travels with its row and is not
    // renumbered here.
    for (const std::size_t from : order) reordered.push_back(std::move(rows[from]));
    rows = std::move(reordered);
}

std::optional<DuplicateFieldName> _find_duplicate_field_name(const TextfieldDialogModel& model,
                                                             const FieldLabelFunction& label_of) {
    for (const auto& [box_type, rows] : model) {
        // Starts anew for each type, so equal names in different types do not clash.
        QHash<QString, std::size_t> seen;  // every name a row goes by -> the row
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TextfieldDialogRow& row = rows[i];
            const bool kept = row.is_builtin || row.source_standard || row.source_user || row.source_state;
            if (!kept) continue;
            // Names that are empty after trimming are compared like others, so two unnamed rows
            // count as duplicates.
            const QString name = QString::fromStdString(row.field_name).trimmed();
            QStringList names{name};
            if (label_of) {
                const QString label = label_of(box_type, row.field_id, name).trimmed();
                // A label equal to the name is not listed twice.
                if (label != name) names.append(label);
            }
            // All names of a row are checked before any is recorded, so a row cannot clash with
            // itself. If row 0 is named Name with label Titel and row 3 is named Titel, the result
            // is Titel with positions 0 and 3.
            for (const QString& n : names) {
                const auto same = seen.constFind(n);
                if (same != seen.constEnd()) return DuplicateFieldName{box_type, n.toStdString(), same.value(), i};
            }
            for (const QString& n : names) seen.insert(n, i);
        }
    }
    return std::nullopt;
}

}  // namespace zv
