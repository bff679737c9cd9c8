#include "documents/document_capture.h"

#include "elements/record_fields.h"
#include "textfields/field_definitions.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace zv {

using nlohmann::ordered_json;

namespace {

// The format's own description of itself, word for word as documents carry
// it, misspellings included: the text is part of the format. Never read back.
const char* const META_FEATURES[] = {
    "vorhandene Elemente:- Kästchen (Zuvudever-Überschrift, Kunde/liefernat, Produktion, Logistik, Steuerung, "
    "Verwaltung, Problem, Hinweis/Frage, Zuvudever-Informationen)",
    "- Rauten (Material-Symbole, Informations-Symbole)",
    "- Verbinder (Push-Materialfluss, Pull-Materialfluss, Push, Infofluss, Pull-Infofluss, Kästchenverbinder, "
    "Knotenpunt)",
    "- Marker (Schrittmaxcher, Zeitspreizung, Wartezeit, Engpass, Priorität)",
    "- Bereiche (Rahmen, Swimlanes)",
    "- Durchlaufzeiten-Menander (Meanderbogen oben, Meanderbogen unten, DLZ-Summenkästchen)",
    "vorhanden Funktionen:",
    "- Elemente im Deruvizadbereich erstellen",
    "- Verbinder-Dots könnnen an Kästchen-Ports und Verbinder-Ports andocken und wandern beim Verschieben mit",
    "- Größe von Rahmen, Swimlanes und Meandern einstellbar",
    "- Texte und Symbole editierbar",
    "- Textefelder in Kästchen gezielt ausblendbar (nie, immer, wenn nichtgefüllt)",
    "- Deruvizadbereiche in 4 Richtungen in 400 Pixel-Sprüngen erweiterbar",
    "- Swimmlane-Rechtecke schweben über allen anderen Elementen und bleiben beim horizontalen Scrollen immer am "
    "linken Rand",
    "- alles unter ZOOM bearbeitbar",
    "- Elemente mit 'Gummiband-Rechteck' und STRG-Taste für gemeinsames Verschieben gruppierbar",
    "- Speichern, Speichern unter, Datei Öffnen zur Weiterbearbetung, Speichern als PNG und Warnhinweise vor dem "
    "Schließen eingerichtet",
    "- Hinweise zur Bedienung, zu Nutzungsbedingungen, zum Datenschutz und zum Warum-Wozu-Weshalb als PDF ergänzt",
    "- Anzeige der Textfelddaten und Export der Textfelddaten in EXCEL-Format ergänzt",
};

constexpr const char* HEADING_TITLE_NAME = "Überschrift";
constexpr const char* HEADING_SUBTITLE_NAME = "Unternehmen & Bereich";
constexpr const char* MODE_MANUAL = "manual";
// The entries of a capture: fifteen settings and nine element lists.
constexpr std::size_t DOCUMENT_ENTRY_COUNT = 24;
constexpr const char* SUM_CELL_NAMES[] = {"left_top", "left_bottom", "mid", "right_top", "right_bottom"};

// The capture as a JSON tree. Records are built key by key in table order
// and never name a key twice, so appending skips the object's linear key
// search; with thousands of records of up to 32 keys that search would
// dominate the capture. Each object and array is reserved in full: an
// object's members cannot be moved when its storage grows (their keys are
// const), so growing would copy every value written so far, value maps
// included.
class DocumentTree final : public DocumentSink {
public:
    void begin_object(std::string_view key, std::size_t size) override {
        ordered_json& object = add(key, ordered_json::object());
        object.get_ref<ordered_json::object_t&>().reserve(size);
        open_.push_back(&object);
    }
    void begin_array(std::string_view key, std::size_t size) override {
        ordered_json& array = add(key, ordered_json::array());
        array.get_ref<ordered_json::array_t&>().reserve(size);
        open_.push_back(&array);
    }
    void end() override { open_.pop_back(); }
    void put_null(std::string_view key) override { add(key, ordered_json()); }
    void put_integer(std::string_view key, std::int64_t value) override { add(key, value); }
    void put_number(std::string_view key, double value) override { add(key, value); }
    void put_bool(std::string_view key, bool value) override { add(key, value); }
    void put_text(std::string_view key, std::string_view text) override { add(key, std::string(text)); }
    void put_text(std::string_view key, const QString& text) override { add(key, text.toStdString()); }
    void put_tree(std::string_view key, ordered_json value) override { add(key, std::move(value)); }

    ordered_json take() { return std::move(root_); }

private:
    // The value's place stays put while it is open: nothing is added to its
    // container before it closes.
    ordered_json& add(std::string_view key, ordered_json value) {
        if (open_.empty()) return root_ = std::move(value);
        ordered_json& container = *open_.back();
        if (container.is_array()) {
            auto& items = container.get_ref<ordered_json::array_t&>();
            items.push_back(std::move(value));
            return items.back();
        }
        auto& members = container.get_ref<ordered_json::object_t&>();
        members.emplace_back(std::string(key), std::move(value));
        return members.back().second;
    }

    ordered_json root_;
    std::vector<ordered_json*> open_;
};

// What `write(sink)` writes, as a tree.
template <class Write>
ordered_json tree_of(Write&& write) {
    DocumentTree tree;
    write(tree);
    return tree.take();
}

void put_optional(DocumentSink& s, std::string_view key, const std::optional<int>& value) {
    if (value)
        s.put_integer(key, *value);
    else
        s.put_null(key);
}
void put_optional(DocumentSink& s, std::string_view key, const std::optional<std::string>& value) {
    if (value)
        s.put_text(key, *value);
    else
        s.put_null(key);
}

void put_value_map(DocumentSink& s, std::string_view key, const TextMap& map) {
    // A value map never holds a key twice, so its entries go as they are.
    s.begin_object(key, map.size());
    for (const auto& [name, value] : map) s.put_text(name, value);
    s.end();
}

// Searches the ports of one record. The index counts every slot, including undrawn ones: with
// ports 0, 57, 58 the port 58 has index 2.
template <class Ports>
std::optional<PortOwner> owner_in(const Ports& ports, int id, ItemId port) {
    int index = 0;
    for (const ItemId p : ports) {
        // Without the test for 0, a search for port 0 would match the first slot that was never
        // drawn.
        if (p == port && p != 0) return PortOwner{id, index};
        ++index;
    }
    return std::nullopt;
}

// Walks the registry in order and stops at the first record that lists the port. The cost grows
// with the number of records, which suits a single question; the capture, asking twice per
// connector, uses PortOwners instead.
template <class Registry, class PortsOf>
std::optional<PortOwner> find_owner(const Registry& registry, ItemId port, PortsOf ports_of) {
    for (const auto& [id, record] : registry)
        if (auto owner = owner_in(ports_of(record), id, port)) return owner;
    return std::nullopt;
}

// The kinds whose ports connector ends dock at apart from boxes, in the
// order documents list their pairs.
constexpr std::pair<ElementKind, const char*> OTHER_PORT_OWNERS[] = {{ElementKind::connector, "connector"},
                                                                     {ElementKind::rhomb, "rhomb"},
                                                                     {ElementKind::node, "node"},
                                                                     {ElementKind::marker, "marker"}};

// The value of a plain field, by the type of its member.
void put_field(DocumentSink& s, std::string_view key, int value) { s.put_integer(key, value); }
void put_field(DocumentSink& s, std::string_view key, double value) { s.put_number(key, value); }
void put_field(DocumentSink& s, std::string_view key, bool value) { s.put_bool(key, value); }
void put_field(DocumentSink& s, std::string_view key, const std::string& value) { s.put_text(key, value); }
void put_field(DocumentSink& s, std::string_view key, const QString& value) { s.put_text(key, value); }
void put_field(DocumentSink& s, std::string_view key, const std::optional<QString>& value) {
    s.put_text(key, value.value_or(QString()));
}
void put_field(DocumentSink& s, std::string_view key, const std::optional<int>& value) {
    put_optional(s, key, value);
}
void put_field(DocumentSink& s, std::string_view key, const std::optional<std::string>& value) {
    put_optional(s, key, value);
}
void put_field(DocumentSink& s, std::string_view key, const std::vector<int>& value) {
    s.begin_array(key, value.size());
    for (const int v : value) s.put_integer({}, v);
    s.end();
}
void put_field(DocumentSink& s, std::string_view key, const TextMap& value) { put_value_map(s, key, value); }

// Calls the first of its lambdas that takes the argument.
template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
// Spelt out for the compilers (clang before 17) that do not deduce it.
template <class... F>
overloaded(F...) -> overloaded<F...>;

// The fields written by a kind's own rule: none.
constexpr auto NO_FIELDS_BY_HAND = [](DocumentSink&, const DocumentField&, const auto&) {};

// The number of fields in a kind's table, counted once.
template <class Record>
std::size_t document_field_count() {
    static const std::size_t count = [] {
        std::size_t n = 0;
        document_fields(std::type_identity<Record>{}, [&](const DocumentField&, auto) { ++n; });
        return n;
    }();
    return count;
}

// A record's document fields in table order, into the open object; those
// its table marks as written by hand are written by `by_hand(sink, field,
// member)`.
template <class Record, class ByHand>
void put_record_fields(DocumentSink& s, const Record& r, ByHand&& by_hand) {
    visit_document_fields(r, [&](const DocumentField& field, const auto& member) {
        if (field.written_by_hand) {
            by_hand(s, field, member);
        } else if constexpr (requires { put_field(s, field.key, member); }) {
            put_field(s, field.key, member);
        }
    });
}

// A record as one object of an element list.
template <class Record, class ByHand>
void write_record(DocumentSink& s, const Record& r, ByHand&& by_hand) {
    s.begin_object({}, document_field_count<Record>());
    put_record_fields(s, r, by_hand);
    s.end();
}

void write_box(DocumentSink& s, const BoxRecord& r) { write_record(s, r, NO_FIELDS_BY_HAND); }

void write_node(DocumentSink& s, const NodeRecord& r) { write_record(s, r, NO_FIELDS_BY_HAND); }

void write_marker(DocumentSink& s, const MarkerRecord& r, const Registries& registries) {
    // The connector's number as its record holds it now; null once it is gone.
    std::optional<int> target_connector_id;
    if (r.dict_marker_fix_target_type == "connector" && r.dict_marker_fix_target_id)
        if (const ConnectorRecord* c = registries.connectors.find(*r.dict_marker_fix_target_id))
            target_connector_id = c->dict_connector_id;
    write_record(s, r, [&](DocumentSink& sink, const DocumentField& field, const auto&) {
        put_optional(sink, field.key, target_connector_id);
    });
}

void write_rhomb(DocumentSink& s, const RhombRecord& r) {
    // A record drawn without a name label shows no name.
    write_record(s, r, [&](DocumentSink& sink, const DocumentField& field, const auto&) {
        if (r.dict_rhomb_label_text_id == 0)
            sink.put_text(field.key, std::string_view());
        else
            sink.put_text(field.key, r.dict_rhomb_label_text);
    });
}

// The docking pairs' key stems in table order, start and end alternating per
// kind: the box pair, then one for each kind of OTHER_PORT_OWNERS. Made once:
// every connector names all of them.
struct DockingKeys {
    std::string id;
    std::string port_index;
};
constexpr std::size_t DOCKING_PAIRS = 2 * (1 + std::size(OTHER_PORT_OWNERS));

const std::array<DockingKeys, DOCKING_PAIRS>& docking_keys() {
    static const std::array<DockingKeys, DOCKING_PAIRS> keys = [] {
        std::array<DockingKeys, DOCKING_PAIRS> made;
        std::size_t n = 0;
        const auto add = [&](const std::string& key_stem) { made[n++] = {key_stem + "_id", key_stem + "_port_index"}; };
        for (const char* end_name : {"start", "end"}) add(std::string("dict_connector_") + end_name + "_box");
        for (const auto& [kind, kind_name] : OTHER_PORT_OWNERS)
            for (const char* end_name : {"start", "end"})
                add(std::string("dict_connector_") + end_name + "_" + kind_name);
        return made;
    }();
    return keys;
}

// One docking pair, or two nulls.
void put_pair(DocumentSink& s, const DockingKeys& keys, const std::optional<int>& id,
              const std::optional<int>& port_index) {
    put_optional(s, keys.id, id);
    put_optional(s, keys.port_index, port_index);
}

// The twenty docking fields in table order: the box pairs from the record,
// then for each end the pair of its port's owner when that is of the pair's
// kind, nulls elsewhere.
void put_docking(DocumentSink& s, const ConnectorRecord& r, const Registries& registries) {
    const auto& keys = docking_keys();
    put_pair(s, keys[0], r.dict_connector_start_box_id, r.dict_connector_start_box_port_index);
    put_pair(s, keys[1], r.dict_connector_end_box_id, r.dict_connector_end_box_port_index);
    // A port whose owner is gone names nothing.
    const auto existing = [&](const std::optional<PortRef>& port) {
        return _port_item(registries, port) ? port : std::nullopt;
    };
    const std::optional<PortRef> start = existing(r.dict_connector_start_port_id);
    const std::optional<PortRef> end = existing(r.dict_connector_end_port_id);
    std::size_t pair = 2;
    for (const auto& [kind, kind_name] : OTHER_PORT_OWNERS) {
        for (const std::optional<PortRef>* port : {&start, &end}) {
            const bool owns = *port && (*port)->kind == kind;
            put_pair(s, keys[pair++], owns ? std::optional<int>((*port)->id) : std::nullopt,
                     owns ? std::optional<int>((*port)->index) : std::nullopt);
        }
    }
}

void write_connector(DocumentSink& s, const ConnectorRecord& r, const Registries& registries) {
    // The table's fields, then the twenty of the docking.
    s.begin_object({}, document_field_count<ConnectorRecord>() + 2 * DOCKING_PAIRS);
    put_record_fields(s, r, NO_FIELDS_BY_HAND);
    put_docking(s, r, registries);
    s.end();
}

void write_frame(DocumentSink& s, const FrameRecord& r) { write_record(s, r, NO_FIELDS_BY_HAND); }

void write_swimlane(DocumentSink& s, int id, const SwimlaneRecord& r) {
    write_record(s, r,
                 overloaded{
                     [&](DocumentSink& sink, const DocumentField& field, int) { sink.put_integer(field.key, id); },
                     // A null text is a swimlane that never got a name; an empty
                     // one was cleared on purpose.
                     [](DocumentSink& sink, const DocumentField& field, const QString& text) {
                         if (text.isNull())
                             sink.put_text(field.key, std::string_view(field.absent_text));
                         else
                             sink.put_text(field.key, text);
                     },
                     [](DocumentSink&, const DocumentField&, const auto&) {},
                 });
}

void write_meander(DocumentSink& s, const MeanderRecord& r) { write_record(s, r, NO_FIELDS_BY_HAND); }

void write_meander_sum(DocumentSink& s, int id, const MeanderSumRecord& r) {
    write_record(
        s, r,
        overloaded{
            [&](DocumentSink& sink, const DocumentField& field, int) { sink.put_integer(field.key, id); },
            // The five cells always appear, in their fixed order; a cell the
            // record lacks shows nothing.
            [](DocumentSink& sink, const DocumentField& field, const std::vector<MeanderSumField>& cells) {
                sink.begin_object(field.key, std::size(SUM_CELL_NAMES));
                for (const char* name : SUM_CELL_NAMES) {
                    const auto cell = std::find_if(cells.begin(), cells.end(),
                                                   [&](const MeanderSumField& f) { return f.name == name; });
                    if (cell == cells.end())
                        sink.put_text(name, std::string_view());
                    else
                        sink.put_text(name, cell->text);
                }
                sink.end();
            },
            // The display modes: an unset one shows the manual value.
            [](DocumentSink& sink, const DocumentField& field, const std::string& mode) {
                sink.put_text(field.key, mode.empty() ? std::string_view(MODE_MANUAL) : std::string_view(mode));
            },
            [](DocumentSink&, const DocumentField&, const auto&) {},
        });
}

template <class Registry, class Write>
void write_list(DocumentSink& s, std::string_view key, const Registry& registry, Write write) {
    s.begin_array(key, registry.size());
    for (const auto& [id, record] : registry) write(id, record);
    s.end();
}

// The value under a field name in the first heading box, in box order.
std::string heading_value(const Registries& registries, const char* field_name) {
    for (const auto& [id, box] : registries.boxes) {
        if (box.dict_box_type != "heading") continue;
        const QString* value = box.dict_box_data.find(std::string_view(field_name));
        return value ? value->toStdString() : std::string();
    }
    return {};
}

// Every entry before the element lists, into the open document object.
void put_state_entries(DocumentSink& s, const Diagram& diagram, const CaptureMetadata& meta) {
    const Registries& reg = diagram.registries;
    s.put_integer("version", DOCUMENT_FORMAT_VERSION);
    s.begin_array("meta_features", std::size(META_FEATURES));
    for (const char* feature : META_FEATURES) s.put_text({}, std::string_view(feature));
    s.end();
    s.put_text("meta_created_at", meta.created_at);
    s.put_text("meta_file_name", meta.file_name);
    s.put_text("meta_program_title", meta.program_title);
    s.put_text("meta_heading_title", heading_value(reg, HEADING_TITLE_NAME));
    s.put_text("meta_heading_subtitle", heading_value(reg, HEADING_SUBTITLE_NAME));
    s.put_text("meta_user_email", meta.user_email);
    s.put_text("meta_language", meta.language);
    s.put_text("meta_element_color_mode", meta.element_color_mode);
    s.put_integer("meta_connector_circle_size", meta.connector_circle_size);
    s.put_tree("field_visibility_rules", field_visibility_rules_to_json(diagram.fields.field_visibility_rules));
    s.put_tree("state_box_field_definitions",
               state_box_field_definitions_to_json(diagram.fields.state_box_field_definitions));
    s.put_tree("box_field_order_by_type", box_field_order_to_json(diagram.fields.box_field_order_by_type));
    s.put_number("zoom_level", meta.zoom_level);
}

}  // namespace

// Local time to the second, without a zone offset. The quotes make the T a literal character in
// Qt's format string.
std::string capture_time_now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toStdString();
}

void _prepare_field_setup_for_capture(Diagram& diagram) {
    std::vector<BoxFieldValues> boxes;
    boxes.reserve(diagram.registries.boxes.size());
    for (auto& [id, box] : diagram.registries.boxes)
        boxes.push_back({box.dict_box_id, box.dict_box_type, &box.dict_box_field_values, &box.dict_box_data});
    _rebuild_state_box_field_definitions_from_boxes(diagram.fields, boxes);
    _merge_box_field_definitions_from_sources(diagram.fields);
    _ensure_box_field_order_by_type(diagram.fields);
}

ordered_json _get_state_entries(const Diagram& diagram, const CaptureMetadata& meta) {
    return tree_of([&](DocumentSink& s) {
        // Room for the element lists _get_state appends: growing the object
        // afterwards would copy every list written before.
        s.begin_object({}, DOCUMENT_ENTRY_COUNT);
        put_state_entries(s, diagram, meta);
        s.end();
    });
}

void _write_state(const Diagram& diagram, const CaptureMetadata& meta, DocumentSink& s) {
    const Registries& reg = diagram.registries;
    s.begin_object({}, DOCUMENT_ENTRY_COUNT);
    put_state_entries(s, diagram, meta);
    write_list(s, "boxes", reg.boxes, [&](int, const BoxRecord& r) { write_box(s, r); });
    write_list(s, "nodes", reg.nodes, [&](int, const NodeRecord& r) { write_node(s, r); });
    write_list(s, "markers", reg.markers, [&](int, const MarkerRecord& r) { write_marker(s, r, reg); });
    write_list(s, "rhombs", reg.rhombs, [&](int, const RhombRecord& r) { write_rhomb(s, r); });
    write_list(s, "connectors", reg.connectors,
               [&](int, const ConnectorRecord& r) { write_connector(s, r, reg); });
    write_list(s, "frames", reg.frames, [&](int, const FrameRecord& r) { write_frame(s, r); });
    write_list(s, "swimlanes", reg.swimlanes, [&](int id, const SwimlaneRecord& r) { write_swimlane(s, id, r); });
    write_list(s, "meanders", reg.meanders, [&](int, const MeanderRecord& r) { write_meander(s, r); });
    write_list(s, "meander_sums", reg.meander_sums,
               [&](int id, const MeanderSumRecord& r) { write_meander_sum(s, id, r); });
    s.end();
}

ordered_json _get_state(const Diagram& diagram, const CaptureMetadata& meta) {
    return tree_of([&](DocumentSink& s) { _write_state(diagram, meta, s); });
}

const char* _document_list_key(ElementKind kind) {
    switch (kind) {
        case ElementKind::box: return "boxes";
        case ElementKind::node: return "nodes";
        case ElementKind::marker: return "markers";
        case ElementKind::rhomb: return "rhombs";
        case ElementKind::connector: return "connectors";
        case ElementKind::frame: return "frames";
        case ElementKind::swimlane: return "swimlanes";
        case ElementKind::meander: return "meanders";
        case ElementKind::meander_sum: return "meander_sums";
    }
    return "";
}

std::vector<std::optional<ordered_json>> _get_element_states(const Registries& registries,
                                                             std::span<const ElementKey> elements) {
    std::vector<std::optional<ordered_json>> states;
    states.reserve(elements.size());
    DocumentTree tree;
    // The element's tree, or none for one that does not exist.
    const auto state_of = [&](const auto* record, auto write) -> std::optional<ordered_json> {
        if (!record) return std::nullopt;
        write(tree, *record);
        return tree.take();
    };
    for (const ElementKey& key : elements) {
        std::optional<ordered_json> state;
        switch (key.kind) {
            case ElementKind::box: state = state_of(registries.boxes.find(key.id), write_box); break;
            case ElementKind::node: state = state_of(registries.nodes.find(key.id), write_node); break;
            case ElementKind::marker:
                state = state_of(registries.markers.find(key.id),
                                 [&](DocumentSink& s, const MarkerRecord& r) { write_marker(s, r, registries); });
                break;
            case ElementKind::rhomb: state = state_of(registries.rhombs.find(key.id), write_rhomb); break;
            case ElementKind::connector:
                state = state_of(registries.connectors.find(key.id), [&](DocumentSink& s, const ConnectorRecord& r) {
                    write_connector(s, r, registries);
                });
                break;
            case ElementKind::frame: state = state_of(registries.frames.find(key.id), write_frame); break;
            case ElementKind::swimlane:
                state = state_of(registries.swimlanes.find(key.id),
                                 [&](DocumentSink& s, const SwimlaneRecord& r) { write_swimlane(s, key.id, r); });
                break;
            case ElementKind::meander: state = state_of(registries.meanders.find(key.id), write_meander); break;
            case ElementKind::meander_sum:
                state = state_of(registries.meander_sums.find(key.id),
                                 [&](DocumentSink& s, const MeanderSumRecord& r) { write_meander_sum(s, key.id, r); });
                break;
        }
        states.push_back(std::move(state));
    }
    return states;
}

// Indents by two spaces and leaves non-ASCII characters such as umlauts as UTF-8, because the
// third argument turns off escaping to ASCII. The text ends with a line break.
std::string document_text(const ordered_json& document) {
    // Invalid UTF-8 (which QString never produces) is replaced, never thrown.
    return document.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

// This and the three lookups below each search one registry and return the record's key with the
// port's position, counted from 0. Nothing is returned for port 0 or a port that the registry does
// not hold. To find an owner of any kind as the capture does, ask in the order connector, rhomb,
// node, marker.
std::optional<PortOwner> _find_connector_and_port_index_for_port(const Registries& registries, ItemId port) {
    return find_owner(registries.connectors, port,
                      [](const ConnectorRecord& r) -> const auto& { return r.dict_connector_ports; });
}

std::optional<PortOwner> _find_rhomb_and_port_index_for_port(const Registries& registries, ItemId port) {
    return find_owner(registries.rhombs, port, [](const RhombRecord& r) -> const auto& { return r.dict_rhomb_ports; });
}

std::optional<PortOwner> _find_node_and_port_index_for_port(const Registries& registries, ItemId port) {
    return find_owner(registries.nodes, port, [](const NodeRecord& r) -> const auto& { return r.dict_node_ports; });
}

std::optional<PortOwner> _find_marker_and_port_index_for_port(const Registries& registries, ItemId port) {
    return find_owner(registries.markers, port,
                      [](const MarkerRecord& r) -> const auto& { return r.dict_marker_ports; });
}

}  // namespace zv
