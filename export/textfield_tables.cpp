/*
 * Turns the diagram's registries into translated tables, one per element type, and builds the
 * short element descriptions their cells use. A TableBuilder first indexes port owners and fixed
 * markers in its constructor; its table methods then walk a registry in id order, follow docked
 * connectors through that index and fill the cells in title order. The first title belongs to the
 * id, which travels in the row's element_id, so a row holds one cell fewer than there are titles.
 * _build_all_tables shares one builder across the tables and drops those without rows, while the
 * other wrappers around the builder create a fresh one per call. Column indices, wide columns,
 * titles and colors are worked out apart from the builder and must stay in step with the column
 * layout.
 */
#include "export/textfield_tables.h"

#include "canvas/element_tags.h"
#include "core/role_tags.h"
#include "elements/box_types.h"
#include "textfields/field_definitions.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

namespace zv {
namespace {

// Default texts are compared in each of these languages, so a placeholder stored under one
// interface language is still recognized under another. A language absent here would have its
// placeholders exported as user text.
constexpr std::array<std::string_view, 3> LANGUAGES = {"de", "en", "es"};

constexpr std::string_view MARKER_OVERVIEW = "marker_uebersicht";
constexpr std::string_view MATERIAL_CONNECTOR_TABLE = "material_connector";
constexpr std::string_view INFO_CONNECTOR_TABLE = "info_connector";
// These strings are table keys and also the values compared with dict_rhomb_type; their order is
// the order of the rhomb tables in the full set.
constexpr std::array<std::string_view, 2> RHOMB_TYPES = {"rhomb_material", "rhomb_information"};

// The connector field keys do double duty in connector_table: each one gives the column title and
// also names the default text that counts as not filled in.
constexpr std::string_view KEY_BEDINGUNG_MATERIAL = "language_connector_field_bedingung_material";
constexpr std::string_view KEY_FIFO_MATERIAL = "language_connector_field_fifo_material";
constexpr std::string_view KEY_MENGE_MATERIAL = "language_connector_field_menge_material";
constexpr std::string_view KEY_HAEUFIGKEIT_MATERIAL = "language_connector_field_haeufigkeit_material";
constexpr std::string_view KEY_BEDINGUNG_INFO = "language_connector_field_bedingung_info";
constexpr std::string_view KEY_HAEUFIGKEIT_INFO = "language_connector_field_haeufigkeit_info";
constexpr std::string_view KEY_RHOMB_DEFAULT_LABEL = "language_rhomb_default_label";
constexpr std::string_view KEY_SWIMLANE_DEFAULT = "language_swimlane_default_text";

const QString UNFILLED = UNFILLED_FIELD_VALUE.toString();

bool is_material_connector_type(std::string_view type) {
    return type == "push_material_connector" || type == "pull_material_connector";
}
bool is_info_connector_type(std::string_view type) {
    return type == "push_info_connector" || type == "pull_info_connector";
}
bool is_rhomb_table(std::string_view key) {
    return std::find(RHOMB_TYPES.begin(), RHOMB_TYPES.end(), key) != RHOMB_TYPES.end();
}
// Attachment boxes get their own set of connection columns in box_table and are left out of the
// docked start and end descriptions.
bool is_attachment_box_type(std::string_view type) { return type == "problem" || type == "note"; }

// A std::string_view has no operator+ that yields a string, so the first part is copied and the
// second appended.
std::string concat(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return s;
}

// The value stored under the field id wins over one stored under the field name. The test is for
// presence, not content: an empty string under the id is returned as it is, and the name is not
// tried.
QString box_value(const BoxRecord& box, const FieldDefinition& field) {
    if (const QString* v = box.dict_box_field_values.find(field.field_id)) return *v;
    if (const QString* v = box.dict_box_data.find(field.field_name)) return *v;
    return {};
}

// Used for rhomb labels and connector texts only; box field values go into their cells as stored,
// empty ones included.
QString or_unfilled(const QString& text) { return text.isEmpty() ? UNFILLED : text; }

// An id is unique only within its kind, so both are needed: box 3 and rhomb 3 are different
// elements.
struct PortOwner {
    ElementKind kind = ElementKind::box;
    int id = 0;
};

// Everything one build looks up many times, gathered once: the owner of every
// port, the fixed markers by target, the default texts in all languages and
// the stacking rank of the swimlane rectangles. Keeps a build of thousands of
// elements linear.
class TableBuilder {
public:
    // Only references to the context are kept, so it must outlive the builder. Both indexes are
    // filled here once, including the translated marker letters; ports, markers or a language
    // changed afterwards do not show up in them.
    explicit TableBuilder(const TableContext& ctx) : ctx_(ctx), reg_(ctx.diagram.registries) {
        index_port_owners();
        index_fixed_markers();
    }

    QString tr(std::string_view key) const { return ctx_.texts.translate(key); }
    // Builds a key from a fixed prefix and a type, for example "language_button_" and "problem"
    // become "language_button_problem".
    QString tr2(std::string_view prefix, std::string_view rest) const { return tr(concat(prefix, rest)); }

    // ---- descriptions --------------------------------------------------------

    QString symbol_name(std::string_view key) const {
        // An empty key means no symbol and gives an empty text, which element_description later
        // drops from its details.
        if (key.empty()) return {};
        if (key.starts_with("unklar")) return tr("language_symbol_unclear");
        // Push and pull variants share one translation: "push_material_x" and "pull_material_x"
        // both become "language_symbol_material_x". The rhomb prefixes map to themselves, so their
        // keys only gain "language_symbol_" in front.
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> PREFIXES = {{
            {"push_material_", "material_"},
            {"pull_material_", "material_"},
            {"push_info_", "info_"},
            {"pull_info_", "info_"},
            {"rhomb_material_", "rhomb_material_"},
            {"rhomb_information_", "rhomb_information_"},
        }};
        for (const auto& [prefix, replacement] : PREFIXES)
            if (key.starts_with(prefix))
                return tr(concat(concat("language_symbol_", replacement), key.substr(prefix.size())));
        // A key with no known prefix is shown as it stands instead of leaving the cell empty. The
        // size is passed along because a string_view need not end in a null character.
        return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    }

    // Gives "ID = 7" or, if the primary field has a value, "ID = 7: value". An unknown box still
    // yields its id, so callers that want nothing for a missing box must check the registry first,
    // as element_description does.
    QString box_id_and_name(int box_id) const {
        QString out = QStringLiteral("ID = %1").arg(box_id);
        const BoxRecord* box = reg_.boxes.find(box_id);
        if (!box) return out;
        if (const FieldDefinition* primary = primary_field(box->dict_box_type)) {
            const QString value = box_value(*box, *primary);
            if (!value.isEmpty()) out += QStringLiteral(": ") + value;
        }
        return out;
    }

    // The caller must pass trimmed text, since the cached defaults are trimmed too and the
    // comparison is exact, including letter case.
    bool is_default_text(const QString& trimmed, std::string_view key) const {
        for (const QString& text : default_texts(key))
            if (trimmed == text) return true;
        return false;
    }

    QString user_text(const QString& entered, std::initializer_list<std::string_view> default_keys) const {
        // The vector is built explicitly to select the other overload; handing on default_keys
        // itself would match this one again and recurse without end.
        return user_text(entered, std::vector<std::string_view>(default_keys));
    }
    // Returns the trimmed entry, or an empty text if it equals one of the defaults in one of the
    // languages. The whole text must match: an entry that merely contains a default is kept. Blank
    // input comes back empty through the trimming.
    QString user_text(const QString& entered, const std::vector<std::string_view>& default_keys) const {
        const QString text = entered.trimmed();
        for (std::string_view key : default_keys)
            if (is_default_text(text, key)) return {};
        return text;
    }

    // Places a box by its top edge alone, so a box reaching over two lanes belongs to the upper
    // one. Where lanes overlap, the one with the highest canvas rank is taken; outside them all
    // the result is empty.
    QString swimlane_of_box(int box_id) const {
        const BoxRecord* box = reg_.boxes.find(box_id);
        if (!box) return {};
        const double top = box->dict_box_log_y;
        const SwimlaneRecord* best = nullptr;
        // This starting value does not decide anything: the first matching lane is accepted
        // because best is still null. That matters for lanes of rank -1, which would lose a
        // comparison with 0.
        long best_rank = 0;
        for (const auto& [id, lane] : reg_.swimlanes) {
            // The range is half open, so touching lanes do not both claim a box. A lane at 100
            // with height 50 takes tops from 100 up to but not including 150; a box at 150 falls
            // into the next lane.
            if (!(lane.dict_swimlane_log_y <= top && top < lane.dict_swimlane_log_y + lane.dict_swimlane_log_height))
                continue;
            const long rank = swimlane_rank(lane.dict_swimlane_rect_id);
            // Equal ranks (rectangles missing from the canvas): the later lane wins, as the later drawn would.
            if (!best || rank >= best_rank) {
                best = &lane;
                best_rank = rank;
            }
        }
        if (!best) return {};
        QString out = QStringLiteral("ID = %1").arg(best->dict_swimlane_id);
        const QString name = best->dict_swimlane_text.trimmed();
        // A lane that still carries the default name in one of the languages is shown by its id
        // only.
        if (!name.isEmpty() && !is_default_text(name, KEY_SWIMLANE_DEFAULT)) out += QStringLiteral(": ") + name;
        return out;
    }

    // Returns null for a port without a known owner. The pointer leads into the builder's index,
    // which is not changed after construction, so it holds as long as the builder does.
    const PortOwner* owner_of(ItemId port) const {
        const auto it = owners_.find(port);
        return it == owners_.end() ? nullptr : &it->second;
    }

    // Finds what lies at the far end of each connector docked to the given ports and sorts it by
    // kind. If connector 5 runs from port 11 of box 1 to port 22 of note 4, asking for port 11
    // puts 4 into note; connector 5 itself is not listed.
    ConnectedElements connected_to(const std::vector<ItemId>& ports) const {
        ConnectedElements out;
        for (ItemId port : ports) {
            const PortRecord* links = reg_.port_links.find(port);
            if (!links) continue;
            for (const DockedEnd& end : links->connectors) {
                const ConnectorRecord* c = reg_.connectors.find(end.connector_id);
                if (!c) continue;
                const std::optional<ItemId> start = _port_item(reg_, c->dict_connector_start_port_id);
                // If the connector starts here, the far end is its end port, otherwise its start
                // port. An unset start compares unequal to the port, so it becomes the far end and
                // the next line skips the connector.
                const std::optional<ItemId> other = start == port ? _port_item(reg_, c->dict_connector_end_port_id) : start;
                // Skips connectors with an open far end and those whose two ends sit on the same
                // port. Two different ports of one element pass this test, so that element can
                // appear among its own connections.
                if (!other || *other == port) continue;
                const PortOwner* owner = owner_of(*other);
                if (!owner) continue;
                switch (owner->kind) {
                    case ElementKind::box:
                        // The owner may come from a port record instead of an element record, so
                        // the element is looked up before its id is listed.
                        if (const BoxRecord* b = reg_.boxes.find(owner->id)) {
                            // Process stands for each box that is neither a problem nor a note,
                            // whatever its type.
                            if (b->dict_box_type == "problem")
                                out.problem.push_back(owner->id);
                            else if (b->dict_box_type == "note")
                                out.note.push_back(owner->id);
                            else
                                out.process.push_back(owner->id);
                        }
                        break;
                    case ElementKind::marker:
                        if (reg_.markers.contains(owner->id)) out.marker.push_back(owner->id);
                        break;
                    case ElementKind::rhomb:
                        if (reg_.rhombs.contains(owner->id)) out.rhomb.push_back(owner->id);
                        break;
                    case ElementKind::connector:
                        // A connector can itself own ports that others dock to. Only material
                        // connectors are listed as such targets; info connectors are passed over.
                        if (const ConnectorRecord* oc = reg_.connectors.find(owner->id);
                            oc && is_material_connector_type(oc->dict_connector_type))
                            out.connector.push_back(owner->id);
                        break;
                    case ElementKind::node:
                    case ElementKind::frame:
                    case ElementKind::swimlane:
                    case ElementKind::meander:
                    case ElementKind::meander_sum:
                        break;  // nodes join connectors without being listed
                }
            }
        }
        // An element reached by several connectors or ports is collected several times. Sorting
        // must come first because std::unique removes only neighboring repeats: 7, 3, 7 becomes 3,
        // 7, 7 and then 3, 7.
        for (std::vector<int>* group : {&out.process, &out.problem, &out.note, &out.rhomb, &out.connector, &out.marker}) {
            std::sort(group->begin(), group->end());
            group->erase(std::unique(group->begin(), group->end()), group->end());
        }
        return out;
    }

    // The letters come from a set, so they are in string order and two markers with the same
    // letter on one target show it once. The kind must be spelled as the marker records store it.
    QString fixed_marker_letters(std::string_view target_kind, int target_id) const {
        const auto it = fixed_letters_.find({std::string(target_kind), target_id});
        if (it == fixed_letters_.end()) return {};
        QStringList letters(it->second.begin(), it->second.end());
        return letters.join(QStringLiteral("; "));
    }

    // Builds "name ID = 5: detail - detail" for rhombs, connectors and markers, while boxes take
    // their text from box_id_and_name. An unknown kind or an id not in its registry gives an empty
    // text.
    QString element_description(std::string_view kind, int id) const {
        QStringList details;
        if (kind == "box") {
            // Checked here because box_id_and_name would return a bare id even for a box that does
            // not exist.
            if (!reg_.boxes.contains(id)) return {};
            return tr2("language_element_name_", kind) + QLatin1Char(' ') + box_id_and_name(id);
        }
        if (kind == "rhomb") {
            const RhombRecord* r = reg_.rhombs.find(id);
            if (!r) return {};
            details << symbol_name(r->dict_rhomb_symbol_key)
                    << user_text(r->dict_rhomb_label_text, {KEY_RHOMB_DEFAULT_LABEL});
        } else if (kind == "connector") {
            const ConnectorRecord* c = reg_.connectors.find(id);
            if (!c) return {};
            // The top text is tested against the material and the info default, since this branch
            // serves both sorts of connector.
            details << symbol_name(c->dict_connector_symbol_key)
                    << user_text(c->dict_connector_text_top, {KEY_BEDINGUNG_MATERIAL, KEY_BEDINGUNG_INFO});
        } else if (kind == "marker") {
            const MarkerRecord* m = reg_.markers.find(id);
            if (!m) return {};
            details << marker_letter(*m);
            // The target is named by the type and id stored in the marker, without looking it up
            // or describing it further, which also keeps this method from calling itself.
            if (const auto target = fix_target(*m))
                details << tr2("language_element_name_", target->first) + QStringLiteral(" ID = ") +
                               QString::number(target->second);
        } else {
            return {};
        }
        // Missing symbols and unfilled labels are dropped so that no stray " - " remains. Qt
        // treats a null and an empty QString as equal, so this removes both.
        details.removeAll(QString());
        QString out = tr2("language_element_name_", kind) + QStringLiteral(" ID = ") + QString::number(id);
        if (!details.isEmpty()) out += QStringLiteral(": ") + details.join(QStringLiteral(" - "));
        return out;
    }

    // Describes the element that owns the given port, whereas connected_to looks past a connector
    // to its far end. An unset port or one without an owner gives an empty cell.
    QString docked_element_description(std::optional<ItemId> port) const {
        if (!port) return {};
        const PortOwner* owner = owner_of(*port);
        if (!owner) return {};
        switch (owner->kind) {
            case ElementKind::box: {
                const BoxRecord* b = reg_.boxes.find(owner->id);
                // Problems and notes are not reported as the start or end of a connector; their
                // cell stays empty.
                if (!b || is_attachment_box_type(b->dict_box_type)) return {};
                return element_description("box", owner->id);
            }
            case ElementKind::rhomb:
                return element_description("rhomb", owner->id);
            case ElementKind::connector: {
                const ConnectorRecord* c = reg_.connectors.find(owner->id);
                // As in connected_to, an info connector does not count as something to dock to.
                if (!c || !is_material_connector_type(c->dict_connector_type)) return {};
                return element_description("connector", owner->id);
            }
            case ElementKind::node:
            case ElementKind::marker:
            case ElementKind::frame:
            case ElementKind::swimlane:
            case ElementKind::meander:
            case ElementKind::meander_sum:
                return {};  // nodes and markers
        }
        return {};
    }

    QString join_box_ids_and_names(const std::vector<int>& ids) const {
        QStringList parts;
        for (int id : ids) parts << box_id_and_name(id);
        return parts.join(QStringLiteral("; "));
    }

    QString join_element_descriptions(std::string_view kind, const std::vector<int>& ids) const {
        QStringList parts;
        // An unknown id would add an empty part between two separators. The ids from connected_to
        // were checked against their registries, so the tables do not run into this.
        for (int id : ids) parts << element_description(kind, id);
        return parts.join(QStringLiteral("; "));
    }

    // ---- tables --------------------------------------------------------------

    TableColumnsAndRows box_table(std::string_view box_type) const {
        const FieldDefinitionList& fields = _get_box_field_definitions(ctx_.diagram.fields, box_type);
        const bool administration = box_type == "administration";
        const bool attachment = is_attachment_box_type(box_type);

        std::vector<QString> titles{tr("language_table_col_box_id"), tr("language_table_col_type")};
        // This extra column moves the field columns one place to the right;
        // _get_text_field_column_indices allows for it and has to change along with it.
        if (administration) titles.push_back(tr("language_table_col_swimlane"));
        for (const FieldDefinition& f : fields)
            titles.push_back(ctx_.texts.translate_field_label(box_type, f.field_id,
                                                              QString::fromStdString(f.field_name)));
        // Attachments list what they are attached to, with markers and connectors in columns of
        // their own. Other boxes list the problems and notes attached to them. The cells below
        // branch the same way and must keep this order.
        if (attachment) {
            for (auto key : {"language_table_col_connected_box_id", "language_table_col_docked_connectors",
                             "language_table_col_docked_markers", "language_table_col_fixed_markers"})
                titles.push_back(tr(key));
        } else {
            for (auto key : {"language_table_col_connected_problem_id", "language_table_col_connected_hint_id",
                             "language_table_col_fixed_markers"})
                titles.push_back(tr(key));
        }

        const QString type_name = tr2("language_button_", box_type);
        std::vector<TableRow> rows;
        for (const BoxRecord* box : by_id(reg_.boxes, &BoxRecord::dict_box_id)) {
            if (box->dict_box_type != box_type) continue;
            TableRow row;
            row.element_id = box->dict_box_id;
            // One less than the titles, because the id goes into element_id. An ordinary box type
            // with 3 fields has 2 + 3 + 3 = 8 titles and 1 + 3 + 2 + 1 = 7 cells.
            row.cells.reserve(titles.size() - 1);
            row.cells.push_back(type_name);
            if (administration) row.cells.push_back(swimlane_of_box(box->dict_box_id));
            for (const FieldDefinition& f : fields) row.cells.push_back(box_value(*box, f));
            // The ports are copied into a vector because connected_to takes one for every kind of
            // element.
            const ConnectedElements linked =
                connected_to(std::vector<ItemId>(box->dict_box_ports.begin(), box->dict_box_ports.end()));
            if (attachment) {
                QStringList boxes_and_rhombs;
                // One cell takes all connected boxes, including other problems and notes, followed
                // by the rhombs. Each part carries its element name, as ids of different kinds
                // could otherwise be confused.
                for (const std::vector<int>* group : {&linked.process, &linked.problem, &linked.note})
                    for (int id : *group) boxes_and_rhombs << element_description("box", id);
                for (int id : linked.rhomb) boxes_and_rhombs << element_description("rhomb", id);
                row.cells.push_back(boxes_and_rhombs.join(QStringLiteral("; ")));
                row.cells.push_back(join_element_descriptions("connector", linked.connector));
                row.cells.push_back(join_element_descriptions("marker", linked.marker));
            } else {
                row.cells.push_back(join_box_ids_and_names(linked.problem));
                row.cells.push_back(join_box_ids_and_names(linked.note));
            }
            row.cells.push_back(fixed_marker_letters("box", box->dict_box_id));
            rows.push_back(std::move(row));
        }
        return {std::move(titles), std::move(rows)};
    }

    // A type that no rhomb has gives the titles with no rows. The label column's title uses the
    // same key as the default label that counts as unfilled.
    TableColumnsAndRows rhomb_table(std::string_view rhomb_type) const {
        std::vector<QString> titles;
        for (auto key : {"language_table_col_rhomb_id", "language_table_col_symbol", "language_rhomb_default_label",
                         "language_table_col_connected_process_boxes", "language_table_col_connected_problem_id",
                         "language_table_col_connected_hint_id", "language_table_col_fixed_markers"})
            titles.push_back(tr(key));
        std::vector<TableRow> rows;
        for (const RhombRecord* r : by_id(reg_.rhombs, &RhombRecord::dict_rhomb_id)) {
            if (r->dict_rhomb_type != rhomb_type) continue;
            const ConnectedElements linked =
                connected_to(std::vector<ItemId>(r->dict_rhomb_ports.begin(), r->dict_rhomb_ports.end()));
            TableRow row;
            row.element_id = r->dict_rhomb_id;
            // The cells follow the titles from the second one on. Process boxes are written with
            // their element name, problems and notes only as id and name since their column
            // already tells the kind.
            row.cells = {symbol_name(r->dict_rhomb_symbol_key),
                         or_unfilled(user_text(r->dict_rhomb_label_text, {KEY_RHOMB_DEFAULT_LABEL})),
                         join_element_descriptions("box", linked.process),
                         join_box_ids_and_names(linked.problem),
                         join_box_ids_and_names(linked.note),
                         fixed_marker_letters("rhomb", r->dict_rhomb_id)};
            rows.push_back(std::move(row));
        }
        return {std::move(titles), std::move(rows)};
    }

    TableColumnsAndRows connector_table(bool material) const {
        // These keys set the number and order of the text columns: four for material, two for
        // info. The labels list further down must match them entry by entry, because both are read
        // with the same index.
        const std::vector<std::string_view> label_keys =
            material ? std::vector<std::string_view>{KEY_BEDINGUNG_MATERIAL, KEY_FIFO_MATERIAL, KEY_MENGE_MATERIAL,
                                                     KEY_HAEUFIGKEIT_MATERIAL}
                     : std::vector<std::string_view>{KEY_BEDINGUNG_INFO, KEY_HAEUFIGKEIT_INFO};
        std::vector<QString> titles{tr("language_table_col_connector_id"), tr("language_table_col_type"),
                                    tr("language_table_col_symbol")};
        for (std::string_view key : label_keys) titles.push_back(tr(key));
        titles.push_back(tr("language_table_col_docked_start"));
        titles.push_back(tr("language_table_col_docked_end"));
        if (material) {
            titles.push_back(tr("language_table_col_connected_problem_id"));
            titles.push_back(tr("language_table_col_connected_hint_id"));
        }
        titles.push_back(tr("language_table_col_fixed_markers"));

        std::vector<TableRow> rows;
        for (const ConnectorRecord* c : by_id(reg_.connectors, &ConnectorRecord::dict_connector_id)) {
            const std::string_view type = c->dict_connector_type;
            // Connectors whose type is in neither group appear in neither connector table.
            if (material ? !is_material_connector_type(type) : !is_info_connector_type(type)) continue;
            TableRow row;
            row.element_id = c->dict_connector_id;
            // The filter above has left only push and pull types, so whatever does not start with
            // "push_" is a pull connector. Both words are fixed and not translated.
            row.cells.push_back(type.starts_with("push_") ? QStringLiteral("Push") : QStringLiteral("Pull"));
            row.cells.push_back(symbol_name(c->dict_connector_symbol_key));
            // Pointers avoid copying the texts; they stay valid because the record lives in the
            // registry for the whole loop.
            const std::vector<const QString*> labels =
                material ? std::vector<const QString*>{&c->dict_connector_text_top, &c->dict_connector_text_fifo,
                                                       &c->dict_connector_text_quantity,
                                                       &c->dict_connector_text_frequency}
                         : std::vector<const QString*>{&c->dict_connector_text_top, &c->dict_connector_text_frequency};
            for (std::size_t i = 0; i < label_keys.size(); ++i)
                row.cells.push_back(or_unfilled(user_text(*labels[i], {label_keys[i]})));
            // The start and end cells name the elements at the connector's two ends.
            row.cells.push_back(docked_element_description(_port_item(reg_, c->dict_connector_start_port_id)));
            row.cells.push_back(docked_element_description(_port_item(reg_, c->dict_connector_end_port_id)));
            if (material) {
                // These are the connector's own ports, where further connectors dock, not the
                // ports at its two ends. This is how a problem or note attached to the connector
                // itself is found.
                const ConnectedElements linked = connected_to(c->dict_connector_ports);
                row.cells.push_back(join_box_ids_and_names(linked.problem));
                row.cells.push_back(join_box_ids_and_names(linked.note));
            }
            row.cells.push_back(fixed_marker_letters("connector", c->dict_connector_id));
            rows.push_back(std::move(row));
        }
        return {std::move(titles), std::move(rows)};
    }

    // Covers all marker types in one table, with the type as a column.
    TableColumnsAndRows marker_table() const {
        std::vector<QString> titles;
        for (auto key : {"language_table_col_marker_id", "language_table_col_marker_type", "language_table_col_fixed_to",
                         "language_table_col_connected_problem_id", "language_table_col_connected_hint_id"})
            titles.push_back(tr(key));
        std::vector<TableRow> rows;
        for (const MarkerRecord* m : by_id(reg_.markers, &MarkerRecord::dict_marker_id)) {
            const ConnectedElements linked =
                connected_to(std::vector<ItemId>(m->dict_marker_ports.begin(), m->dict_marker_ports.end()));
            const auto target = fix_target(*m);
            TableRow row;
            row.element_id = m->dict_marker_id;
            // A marker that is not fixed has an empty target cell, and so has one fixed to an
            // element that is not in its registry.
            row.cells = {tr2("language_button_", m->dict_marker_type),
                         target ? element_description(target->first, target->second) : QString(),
                         join_box_ids_and_names(linked.problem), join_box_ids_and_names(linked.note)};
            rows.push_back(std::move(row));
        }
        return {std::move(titles), std::move(rows)};
    }

    // Markers, connectors and rhombs are told apart by their fixed keys; any other key is taken as
    // a box type. A box type spelled like one of those keys could therefore not be reached here.
    TableColumnsAndRows table(std::string_view key) const {
        if (key == MARKER_OVERVIEW) return marker_table();
        if (key == MATERIAL_CONNECTOR_TABLE) return connector_table(true);
        if (key == INFO_CONNECTOR_TABLE) return connector_table(false);
        if (is_rhomb_table(key)) return rhomb_table(key);
        return box_table(key);
    }

private:
    // Sorts pointers to the records by the given id member, so row order does not depend on how
    // the registry iterates. The pointers lead into the registry, which must not change while the
    // list is in use.
    template <class Record, class Reg>
    static std::vector<const Record*> by_id(const Reg& registry, int Record::*id) {
        std::vector<const Record*> out;
        out.reserve(registry.size());
        for (const auto& entry : registry) out.push_back(&entry.second);
        std::sort(out.begin(), out.end(), [id](const Record* a, const Record* b) { return a->*id < b->*id; });
        return out;
    }

    QString marker_letter(const MarkerRecord& m) const { return tr2("language_marker_letter_", m.dict_marker_type); }

    // A marker counts as fixed only if the flag is set and both target type and target id are
    // present. The table, the letters and the marker descriptions share this test.
    static std::optional<std::pair<std::string, int>> fix_target(const MarkerRecord& m) {
        if (!m.dict_marker_is_fixated || !m.dict_marker_fix_target_type || !m.dict_marker_fix_target_id)
            return std::nullopt;
        return std::pair{*m.dict_marker_fix_target_type, *m.dict_marker_fix_target_id};
    }

    // The answer is cached per box type, and so is the absence of a primary field, which saves a
    // second search. The returned pointer stays valid as more types are added, because std::map
    // does not move its entries.
    const FieldDefinition* primary_field(const std::string& box_type) const {
        auto it = primary_.find(box_type);
        if (it == primary_.end())
            it = primary_.emplace(box_type, _get_primary_box_field_definition(ctx_.diagram.fields, box_type)).first;
        return it->second ? &*it->second : nullptr;
    }

    // Trims and caches the default text of each language on first use, since the same few keys are
    // compared again for every label.
    const std::vector<QString>& default_texts(std::string_view key) const {
        auto it = defaults_.find(key);
        if (it == defaults_.end()) {
            std::vector<QString> texts;
            for (std::string_view language : LANGUAGES) texts.push_back(ctx_.texts.translate_in(language, key).trimmed());
            it = defaults_.emplace(std::string(key), std::move(texts)).first;
        }
        return it->second;
    }

    // The rank is the position in the canvas list of swimlane rectangles, and a later position
    // counts as higher. A rectangle not in that list gets -1 and loses to each one that is.
    long swimlane_rank(ItemId rect) const {
        if (!swimlane_ranks_) {
            // Created before it is filled, so a canvas without swimlane rectangles is also
            // searched only once.
            swimlane_ranks_.emplace();
            const std::vector<ItemId> rects = ctx_.canvas.find_withtag(role::SWIMLANE_RECT);
            for (std::size_t i = 0; i < rects.size(); ++i) (*swimlane_ranks_)[rects[i]] = static_cast<long>(i);
        }
        const auto it = swimlane_ranks_->find(rect);
        return it == swimlane_ranks_->end() ? -1 : it->second;
    }

    // The records name their own ports; the port records' owner fields cover
    // any port no record names.
    void index_port_owners() {
        auto add = [&](ItemId port, ElementKind kind, int id) {
            // try_emplace keeps the first owner entered for a port, so the order of the loops
            // below is an order of precedence: element records come before port records. Port 0 is
            // not indexed.
            if (port != 0) owners_.try_emplace(port, PortOwner{kind, id});
        };
        for (const auto& [id, r] : reg_.boxes)
            for (ItemId p : r.dict_box_ports) add(p, ElementKind::box, id);
        for (const auto& [id, r] : reg_.nodes)
            for (ItemId p : r.dict_node_ports) add(p, ElementKind::node, id);
        for (const auto& [id, r] : reg_.markers)
            for (ItemId p : r.dict_marker_ports) add(p, ElementKind::marker, id);
        for (const auto& [id, r] : reg_.connectors)
            for (ItemId p : r.dict_connector_ports) add(p, ElementKind::connector, id);
        for (const auto& [id, r] : reg_.rhombs)
            for (ItemId p : r.dict_rhomb_ports) add(p, ElementKind::rhomb, id);
        for (const auto& [port, links] : reg_.port_links) {
            // The tag is tried first, then the connector id, then the rhomb id. If a tag is
            // present but cannot be split, the port gets no owner from this record, and the two
            // ids are not tried.
            if (links.all_4_port_elements_tag) {
                if (const auto parts = _split_element_tag(*links.all_4_port_elements_tag))
                    add(port, parts->kind, parts->id);
            } else if (links.connector_id) {
                add(port, ElementKind::connector, *links.connector_id);
            } else if (links.rhomb_id) {
                add(port, ElementKind::rhomb, *links.rhomb_id);
            }
        }
    }

    void index_fixed_markers() {
        // Goes by the stored target without checking that it exists. A letter for a missing
        // element does no harm, as no row asks for it.
        for (const auto& [id, m] : reg_.markers)
            if (const auto target = fix_target(m)) fixed_letters_[*target].insert(marker_letter(m));
    }

    const TableContext& ctx_;
    const Registries& reg_;
    std::unordered_map<ItemId, PortOwner> owners_;
    // Keyed by target kind and id, with the kind as the marker stores it; the tables look it up
    // with "box", "rhomb" and "connector".
    std::map<std::pair<std::string, int>, std::set<QString>> fixed_letters_;
    // The caches are mutable so that const methods can fill them on first use. Calls on one
    // builder therefore write to shared state and must not run on several threads at once.
    mutable std::map<std::string, std::optional<FieldDefinition>, std::less<>> primary_;
    mutable std::map<std::string, std::vector<QString>, std::less<>> defaults_;
    // Unset means the canvas has not been searched yet, as opposed to an empty map, which means it
    // has no swimlane rectangles.
    mutable std::optional<std::unordered_map<ItemId, long>> swimlane_ranks_;
};

// The box types with a table: those of the effective definitions in their
// order, then any box type they lack (its boxes still get listed, without field columns).
std::vector<std::string> box_table_keys(const TableContext& ctx) {
    std::vector<std::string> keys;
    for (const auto& [type, fields] : ctx.diagram.fields.box_field_definitions)
        if (!is_round_element_type(type) && type != "node") keys.push_back(type);
    // The search through the keys keeps a type that already has a definition from getting a second
    // table.
    for (const BoxTypeInfo& info : BOX_TYPES)
        if (std::find(keys.begin(), keys.end(), info.type) == keys.end()) keys.emplace_back(info.type);
    return keys;
}

}  // namespace

// ---- Tables ------------------------------------------------------------------

TableSet _build_all_tables(const TableContext& ctx) {
    // One builder serves all tables, so the port index and the caches are built once instead of
    // once per table.
    const TableBuilder builder(ctx);
    std::vector<std::string> keys = box_table_keys(ctx);
    keys.insert(keys.end(), RHOMB_TYPES.begin(), RHOMB_TYPES.end());
    keys.emplace_back(MATERIAL_CONNECTOR_TABLE);
    keys.emplace_back(INFO_CONNECTOR_TABLE);
    keys.emplace_back(MARKER_OVERVIEW);
    TableSet set;
    // The order of the keys is the order of the finished set: boxes, rhombs, material connectors,
    // info connectors, markers.
    for (const std::string& key : keys) {
        auto [titles, rows] = builder.table(key);
        // Types without elements get no table, so a caller cannot expect each key in the set. The
        // single-table functions below differ: they return the titles even when there are no rows.
        if (rows.empty()) continue;
        set.push_back(TextfieldTable{key, std::move(titles), std::move(rows)});
    }
    return set;
}

TableColumnsAndRows _build_table_rows_for_box_type(const TableContext& ctx, std::string_view box_type) {
    // Goes through the dispatcher, so a rhomb, connector or marker key also gives its own table
    // here. The builder is temporary and indexes all ports again on each call.
    return TableBuilder(ctx).table(box_type);
}
TableColumnsAndRows _build_table_rows_for_rhomb_type(const TableContext& ctx, std::string_view rhomb_type) {
    return TableBuilder(ctx).rhomb_table(rhomb_type);
}
TableColumnsAndRows _build_table_rows_for_material_connectors(const TableContext& ctx) {
    return TableBuilder(ctx).connector_table(true);
}
TableColumnsAndRows _build_table_rows_for_info_connectors(const TableContext& ctx) {
    return TableBuilder(ctx).connector_table(false);
}
TableColumnsAndRows _build_table_rows_for_markers(const TableContext& ctx) { return TableBuilder(ctx).marker_table(); }

// Box tables reuse the button text of their type, the same text box_table writes into the type
// column. The others have sheet names: "info_connector" looks up
// "language_sheetname_info_connector", while the marker table has a key of its own that does not
// follow from its table key.
QString _get_table_title(const TableContext& ctx, std::string_view table_key) {
    if (table_key == MARKER_OVERVIEW) return ctx.texts.translate("language_sheetname_marker");
    if (is_rhomb_table(table_key) || table_key == MATERIAL_CONNECTOR_TABLE || table_key == INFO_CONNECTOR_TABLE)
        return ctx.texts.translate(concat("language_sheetname_", table_key));
    return ctx.texts.translate(concat("language_button_", table_key));
}

// The order of the tests matters: the marker table stays gray even in white mode, because it is
// answered before the mode is checked. After that white overrides all other colors.
QString _get_table_color(const TableContext& ctx, std::string_view table_key) {
    if (table_key == MARKER_OVERVIEW) return QStringLiteral("#808080");
    if (ctx.settings.ELEMENT_COLOR_MODE == "white") return QStringLiteral("#ffffff");
    if (table_key == "rhomb_material" || table_key == MATERIAL_CONNECTOR_TABLE) return QStringLiteral("#cfe8ff");
    if (table_key == "rhomb_information") return QStringLiteral("#FFF7C7");
    if (table_key == INFO_CONNECTOR_TABLE) return QStringLiteral("#fff7c7");
    const auto it = ctx.box_type_colors.find(table_key);
    // A box type with no color, or with an empty one, falls back to light gray.
    return it != ctx.box_type_colors.end() && !it->second.isEmpty() ? it->second : QStringLiteral("#D3D3D3");
}

// Returns translated titles, not keys, so they match only tables built in the same language.
std::set<QString> _get_wide_column_titles(const TableContext& ctx) {
    std::set<QString> out;
    for (auto key : {"language_table_col_connected_process_boxes", "language_table_col_connected_box_id",
                     "language_table_col_connected_problem_id", "language_table_col_connected_hint_id",
                     "language_table_col_docked_start", "language_table_col_docked_end",
                     "language_table_col_docked_connectors", "language_table_col_docked_markers",
                     "language_table_col_fixed_to", "language_table_col_swimlane"})
        out.insert(ctx.texts.translate(key));
    return out;
}

// Indices count from 0 with the id column included, so they refer to titles and not to the cells
// of a row. In a rhomb table 0 is the id, 1 the symbol and 2 the label. These numbers repeat the
// column order of the table methods and must change with them.
std::vector<int> _get_text_field_column_indices(const TableContext& ctx, std::string_view table_key) {
    if (is_rhomb_table(table_key)) return {2};
    if (table_key == MATERIAL_CONNECTOR_TABLE) return {3, 4, 5, 6};
    if (table_key == INFO_CONNECTOR_TABLE) return {3, 4};
    if (table_key == MARKER_OVERVIEW) return {};
    // Id and type come before the fields, plus the swimlane for administration boxes. With two
    // fields the result is 2, 3 for other box types and 3, 4 for administration.
    const int first = table_key == "administration" ? 3 : 2;
    const auto count = static_cast<int>(_get_box_field_definitions(ctx.diagram.fields, table_key).size());
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(first + i);
    return out;
}

// ---- Descriptions ------------------------------------------------------------

QString _translate_symbol_name(const TableContext& ctx, std::string_view symbol_key) {
    // This and the following functions each build a temporary builder, which indexes the whole
    // diagram for a single answer. Results are returned by value, so nothing refers to the builder
    // once it is gone.
    return TableBuilder(ctx).symbol_name(symbol_key);
}
QString _get_box_id_and_name(const TableContext& ctx, int box_id) { return TableBuilder(ctx).box_id_and_name(box_id); }
QString _get_swimlane_of_box(const TableContext& ctx, int box_id) { return TableBuilder(ctx).swimlane_of_box(box_id); }
ConnectedElements _get_elements_connected_to_ports(const TableContext& ctx, const std::vector<ItemId>& ports) {
    return TableBuilder(ctx).connected_to(ports);
}
QString _get_fixed_marker_letters(const TableContext& ctx, std::string_view target_kind, int target_id) {
    return TableBuilder(ctx).fixed_marker_letters(target_kind, target_id);
}
QString _get_user_text(const TableContext& ctx, const QString& text, const std::vector<std::string_view>& default_keys) {
    return TableBuilder(ctx).user_text(text, default_keys);
}
QString _get_element_description(const TableContext& ctx, std::string_view kind, int element_id) {
    return TableBuilder(ctx).element_description(kind, element_id);
}
QString _get_docked_element_description(const TableContext& ctx, std::optional<ItemId> port) {
    return TableBuilder(ctx).docked_element_description(port);
}
QString _join_box_ids_and_names(const TableContext& ctx, const std::vector<int>& box_ids) {
    return TableBuilder(ctx).join_box_ids_and_names(box_ids);
}
QString _join_element_descriptions(const TableContext& ctx, std::string_view kind, const std::vector<int>& ids) {
    return TableBuilder(ctx).join_element_descriptions(kind, ids);
}

}  // namespace zv
