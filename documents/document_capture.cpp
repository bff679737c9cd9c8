#include "documents/document_capture.h"

#include "elements/record_fields.h"
#include "textfields/field_definitions.h"

#include <QDateTime>

#include <unordered_map>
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

// Records are built key by key in table order and never name a key twice, so
// appending skips the object's linear key search; with thousands of records
// of up to 32 keys that search would dominate the capture.
void put(ordered_json& object, const char* key, ordered_json value) {
    object.get_ref<ordered_json::object_t&>().emplace_back(key, std::move(value));
}

ordered_json optional_json(const std::optional<int>& value) { return value ? ordered_json(*value) : ordered_json(); }
ordered_json optional_json(const std::optional<std::string>& value) {
    return value ? ordered_json(*value) : ordered_json();
}

std::string utf8(const QString& text) { return text.toStdString(); }

ordered_json value_map_json(const TextMap& map) {
    ordered_json json = ordered_json::object();
    auto& object = json.get_ref<ordered_json::object_t&>();
    object.reserve(map.size());
    // A value map never holds a key twice, so appending keeps it as it is.
    for (const auto& [key, value] : map) object.emplace_back(key, utf8(value));
    return json;
}

template <class Ports>
std::optional<PortOwner> owner_in(const Ports& ports, int id, ItemId port) {
    int index = 0;
    for (const ItemId p : ports) {
        if (p == port && p != 0) return PortOwner{id, index};
        ++index;
    }
    return std::nullopt;
}

template <class Registry, class PortsOf>
std::optional<PortOwner> find_owner(const Registry& registry, ItemId port, PortsOf ports_of) {
    for (const auto& [id, record] : registry)
        if (auto owner = owner_in(ports_of(record), id, port)) return owner;
    return std::nullopt;
}

// The kinds whose ports connector ends dock at apart from boxes, in the
// order the lookup tries them.
enum class PortKind { connector, rhomb, node, marker };
constexpr const char* PORT_KIND_NAMES[] = {"connector", "rhomb", "node", "marker"};

struct OwnedPort {
    PortKind kind;
    PortOwner owner;
};

// One map from port item to owner for the whole capture, filled in lookup
// order and keeping the first owner of a port, as the single lookups would.
class PortOwners {
public:
    explicit PortOwners(const Registries& registries) {
        add(registries.connectors, PortKind::connector, [](const ConnectorRecord& r) -> const auto& {
            return r.dict_connector_ports;
        });
        add(registries.rhombs, PortKind::rhomb, [](const RhombRecord& r) -> const auto& { return r.dict_rhomb_ports; });
        add(registries.nodes, PortKind::node, [](const NodeRecord& r) -> const auto& { return r.dict_node_ports; });
        add(registries.markers, PortKind::marker,
            [](const MarkerRecord& r) -> const auto& { return r.dict_marker_ports; });
    }

    const OwnedPort* find(std::optional<ItemId> port) const {
        if (!port) return nullptr;
        const auto it = owners_.find(*port);
        return it == owners_.end() ? nullptr : &it->second;
    }

private:
    template <class Registry, class PortsOf>
    void add(const Registry& registry, PortKind kind, PortsOf ports_of) {
        for (const auto& [id, record] : registry) {
            int index = 0;
            // 0 is no item: a port slot that was never drawn owns nothing.
            for (const ItemId port : ports_of(record)) {
                if (port != 0) owners_.try_emplace(port, OwnedPort{kind, {id, index}});
                ++index;
            }
        }
    }

    std::unordered_map<ItemId, OwnedPort> owners_;
};

// The value of a plain field, by the type of its member.
ordered_json field_json(int value) { return value; }
ordered_json field_json(double value) { return value; }
ordered_json field_json(bool value) { return value; }
ordered_json field_json(const std::string& value) { return value; }
ordered_json field_json(const QString& value) { return utf8(value); }
ordered_json field_json(const std::optional<QString>& value) { return utf8(value.value_or(QString())); }
ordered_json field_json(const std::optional<int>& value) { return optional_json(value); }
ordered_json field_json(const std::optional<std::string>& value) { return optional_json(value); }
ordered_json field_json(const std::vector<int>& value) { return value; }
ordered_json field_json(const TextMap& value) { return value_map_json(value); }

// Calls the first of its lambdas that takes the argument.
template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
// Spelt out for the compilers (clang before 17) that do not deduce it.
template <class... F>
overloaded(F...) -> overloaded<F...>;

// The fields written by a kind's own rule: none.
constexpr auto NO_FIELDS_BY_HAND = [](const DocumentField&, const auto&) { return ordered_json(); };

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

// A record's document fields in table order; those its table marks as
// written by hand come from `by_hand(field, member)`. Reserved in full: an
// object's members cannot be moved when its storage grows (their keys are
// const), so growing would copy every value written so far, value maps
// included.
template <class Record, class ByHand>
ordered_json record_json(const Record& r, ByHand&& by_hand, std::size_t extra = 0) {
    ordered_json j = ordered_json::object();
    j.get_ref<ordered_json::object_t&>().reserve(document_field_count<Record>() + extra);
    visit_document_fields(r, [&](const DocumentField& field, const auto& member) {
        if (field.written_by_hand) {
            put(j, field.key, by_hand(field, member));
        } else if constexpr (requires { field_json(member); }) {
            put(j, field.key, field_json(member));
        }
    });
    return j;
}

ordered_json box_json(const BoxRecord& r) { return record_json(r, NO_FIELDS_BY_HAND); }

ordered_json node_json(const NodeRecord& r) { return record_json(r, NO_FIELDS_BY_HAND); }

ordered_json marker_json(const MarkerRecord& r, const Registries& registries) {
    // The connector's number as its record holds it now; null once it is gone.
    std::optional<int> target_connector_id;
    if (r.dict_marker_fix_target_type == "connector" && r.dict_marker_fix_target_id)
        if (const ConnectorRecord* c = registries.connectors.find(*r.dict_marker_fix_target_id))
            target_connector_id = c->dict_connector_id;
    return record_json(r, [&](const DocumentField&, const auto&) { return optional_json(target_connector_id); });
}

ordered_json rhomb_json(const RhombRecord& r) {
    // A record drawn without a name label shows no name.
    return record_json(r, [&](const DocumentField&, const auto&) {
        return ordered_json(r.dict_rhomb_label_text_id == 0 ? std::string() : utf8(r.dict_rhomb_label_text));
    });
}

// One docking pair, or two nulls.
void put_pair(ordered_json& j, const std::string& key_stem, const std::optional<int>& id,
              const std::optional<int>& port_index) {
    put(j, (key_stem + "_id").c_str(), optional_json(id));
    put(j, (key_stem + "_port_index").c_str(), optional_json(port_index));
}

// The twenty docking fields in table order, start and end alternating per
// kind: the box pairs from the record, then for each end the pair of the
// first other owner of its port, nulls elsewhere.
void put_docking(ordered_json& j, const ConnectorRecord& r, const PortOwners& owners) {
    put_pair(j, "dict_connector_start_box", r.dict_connector_start_box_id, r.dict_connector_start_box_port_index);
    put_pair(j, "dict_connector_end_box", r.dict_connector_end_box_id, r.dict_connector_end_box_port_index);
    const OwnedPort* start = owners.find(r.dict_connector_start_port_id);
    const OwnedPort* end = owners.find(r.dict_connector_end_port_id);
    for (int k = 0; k < 4; ++k) {
        const PortKind kind = static_cast<PortKind>(k);
        for (const auto& [end_name, owner] : {std::pair{"start", start}, std::pair{"end", end}}) {
            const bool owns = owner && owner->kind == kind;
            put_pair(j, std::string("dict_connector_") + end_name + "_" + PORT_KIND_NAMES[k],
                     owns ? std::optional<int>(owner->owner.id) : std::nullopt,
                     owns ? std::optional<int>(owner->owner.port_index) : std::nullopt);
        }
    }
}

ordered_json connector_json(const ConnectorRecord& r, const PortOwners& owners) {
    // The table's fields, then the twenty of the docking.
    ordered_json j = record_json(r, NO_FIELDS_BY_HAND, 20);
    put_docking(j, r, owners);
    return j;
}

ordered_json frame_json(const FrameRecord& r) { return record_json(r, NO_FIELDS_BY_HAND); }

ordered_json swimlane_json(int id, const SwimlaneRecord& r) {
    return record_json(r, overloaded{
                              [&](const DocumentField&, int) { return ordered_json(id); },
                              // A null text is a swimlane that never got a name; an empty
                              // one was cleared on purpose.
                              [](const DocumentField& field, const QString& text) {
                                  return ordered_json(text.isNull() ? std::string(field.absent_text) : utf8(text));
                              },
                              [](const DocumentField&, const auto&) { return ordered_json(); },
                          });
}

ordered_json meander_json(const MeanderRecord& r) { return record_json(r, NO_FIELDS_BY_HAND); }

ordered_json meander_sum_json(int id, const MeanderSumRecord& r) {
    return record_json(
        r, overloaded{
               [&](const DocumentField&, int) { return ordered_json(id); },
               // The five cells always appear, in their fixed order; a cell the
               // record lacks shows nothing.
               [](const DocumentField&, const std::vector<MeanderSumField>& cells) {
                   ordered_json fields = ordered_json::object();
                   fields.get_ref<ordered_json::object_t&>().reserve(std::size(SUM_CELL_NAMES));
                   for (const char* name : SUM_CELL_NAMES) {
                       std::string text;
                       for (const MeanderSumField& f : cells)
                           if (f.name == name) {
                               text = utf8(f.text);
                               break;
                           }
                       put(fields, name, std::move(text));
                   }
                   return fields;
               },
               // The display modes: an unset one shows the manual value.
               [](const DocumentField&, const std::string& mode) {
                   return ordered_json(mode.empty() ? std::string(MODE_MANUAL) : mode);
               },
               [](const DocumentField&, const auto&) { return ordered_json(); },
           });
}

template <class Registry, class ToJson>
ordered_json list_json(const Registry& registry, ToJson to_json) {
    ordered_json list = ordered_json::array();
    auto& items = list.get_ref<ordered_json::array_t&>();
    items.reserve(registry.size());
    for (const auto& [id, record] : registry) items.push_back(to_json(id, record));
    return list;
}

// The value under a field name in the first heading box, in box order.
std::string heading_value(const Registries& registries, const char* field_name) {
    for (const auto& [id, box] : registries.boxes) {
        if (box.dict_box_type != "heading") continue;
        const QString* value = box.dict_box_data.find(std::string_view(field_name));
        return value ? utf8(*value) : std::string();
    }
    return {};
}

}  // namespace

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
    ordered_json features = ordered_json::array();
    for (const char* feature : META_FEATURES) features.push_back(feature);

    const Registries& reg = diagram.registries;
    ordered_json document = ordered_json::object();
    // Room for the element lists _get_state appends: growing the object
    // afterwards would copy every list written before.
    document.get_ref<ordered_json::object_t&>().reserve(DOCUMENT_ENTRY_COUNT);
    put(document, "version", DOCUMENT_FORMAT_VERSION);
    put(document, "meta_features", std::move(features));
    put(document, "meta_created_at", meta.created_at);
    put(document, "meta_file_name", meta.file_name);
    put(document, "meta_program_title", meta.program_title);
    put(document, "meta_heading_title", heading_value(reg, HEADING_TITLE_NAME));
    put(document, "meta_heading_subtitle", heading_value(reg, HEADING_SUBTITLE_NAME));
    put(document, "meta_user_email", meta.user_email);
    put(document, "meta_language", meta.language);
    put(document, "meta_element_color_mode", meta.element_color_mode);
    put(document, "meta_connector_circle_size", meta.connector_circle_size);
    put(document, "field_visibility_rules", field_visibility_rules_to_json(diagram.fields.field_visibility_rules));
    put(document, "state_box_field_definitions",
        state_box_field_definitions_to_json(diagram.fields.state_box_field_definitions));
    put(document, "box_field_order_by_type", box_field_order_to_json(diagram.fields.box_field_order_by_type));
    put(document, "zoom_level", diagram.world.zoom_level);
    return document;
}

ordered_json _get_state(const Diagram& diagram, const CaptureMetadata& meta) {
    const Registries& reg = diagram.registries;
    const PortOwners owners(reg);
    ordered_json document = _get_state_entries(diagram, meta);
    put(document, "boxes", list_json(reg.boxes, [](int, const BoxRecord& r) { return box_json(r); }));
    put(document, "nodes", list_json(reg.nodes, [](int, const NodeRecord& r) { return node_json(r); }));
    put(document, "markers", list_json(reg.markers, [&](int, const MarkerRecord& r) { return marker_json(r, reg); }));
    put(document, "rhombs", list_json(reg.rhombs, [](int, const RhombRecord& r) { return rhomb_json(r); }));
    put(document, "connectors",
        list_json(reg.connectors, [&](int, const ConnectorRecord& r) { return connector_json(r, owners); }));
    put(document, "frames", list_json(reg.frames, [](int, const FrameRecord& r) { return frame_json(r); }));
    put(document, "swimlanes",
        list_json(reg.swimlanes, [](int id, const SwimlaneRecord& r) { return swimlane_json(id, r); }));
    put(document, "meanders", list_json(reg.meanders, [](int, const MeanderRecord& r) { return meander_json(r); }));
    put(document, "meander_sums",
        list_json(reg.meander_sums, [](int id, const MeanderSumRecord& r) { return meander_sum_json(id, r); }));
    return document;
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
    std::optional<PortOwners> owners;  // built once, and only for connectors
    std::vector<std::optional<ordered_json>> states;
    states.reserve(elements.size());
    for (const ElementKey& key : elements) {
        std::optional<ordered_json> state;
        switch (key.kind) {
            case ElementKind::box:
                if (const auto* r = registries.boxes.find(key.id)) state = box_json(*r);
                break;
            case ElementKind::node:
                if (const auto* r = registries.nodes.find(key.id)) state = node_json(*r);
                break;
            case ElementKind::marker:
                if (const auto* r = registries.markers.find(key.id)) state = marker_json(*r, registries);
                break;
            case ElementKind::rhomb:
                if (const auto* r = registries.rhombs.find(key.id)) state = rhomb_json(*r);
                break;
            case ElementKind::connector:
                if (const auto* r = registries.connectors.find(key.id)) {
                    if (!owners) owners.emplace(registries);
                    state = connector_json(*r, *owners);
                }
                break;
            case ElementKind::frame:
                if (const auto* r = registries.frames.find(key.id)) state = frame_json(*r);
                break;
            case ElementKind::swimlane:
                if (const auto* r = registries.swimlanes.find(key.id)) state = swimlane_json(key.id, *r);
                break;
            case ElementKind::meander:
                if (const auto* r = registries.meanders.find(key.id)) state = meander_json(*r);
                break;
            case ElementKind::meander_sum:
                if (const auto* r = registries.meander_sums.find(key.id)) state = meander_sum_json(key.id, *r);
                break;
        }
        states.push_back(std::move(state));
    }
    return states;
}

std::string document_text(const ordered_json& document) {
    // Invalid UTF-8 (which QString never produces) is replaced, never thrown.
    return document.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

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
