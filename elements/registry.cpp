#include "elements/registry.h"

#include "app/constants.h"

namespace zv {

int* Registries::next_id_counter(std::string_view kind) {
    if (kind == "box") return &next_box_id;
    if (kind == "node") return &next_node_id;
    if (kind == "marker") return &next_marker_id;
    if (kind == "connector") return &next_connector_id;
    if (kind == "rhomb") return &next_rhomb_id;
    if (kind == "frame") return &next_frame_id;
    if (kind == "swimlane") return &next_swimlane_id;
    if (kind == "meander") return &next_meander_id;
    if (kind == "meander_sum") return &next_meander_sum_id;
    return nullptr;
}

int Registries::take_next_id(std::string_view kind) {
    int* counter = next_id_counter(kind);
    if (!counter) return 0;
    return (*counter)++;
}

void Registries::note_loaded_id(std::string_view kind, int id) {
    if (int* counter = next_id_counter(kind)) *counter = std::max(*counter, id + 1);
}

void Registries::reset_counters() {
    for (auto kind : ELEMENT_KINDS) *next_id_counter(kind) = 1;
}

void Registries::clear() {
    boxes.clear();
    nodes.clear();
    markers.clear();
    connectors.clear();
    rhombs.clear();
    frames.clear();
    swimlanes.clear();
    meanders.clear();
    meander_sums.clear();
    port_links.clear();
    reset_counters();
}


ElementRef _get_element_info(Registries& reg, std::string_view tag) {
    const auto parts = _split_element_tag(tag);
    if (!parts) return {};
    const std::string& k = parts->kind;
    const int id = parts->id;
    auto ref = [](auto* record) -> ElementRef { return record ? ElementRef(record) : ElementRef(); };
    if (k == "box") return ref(reg.boxes.find(id));
    if (k == "node") return ref(reg.nodes.find(id));
    if (k == "marker") return ref(reg.markers.find(id));
    if (k == "connector") return ref(reg.connectors.find(id));
    if (k == "rhomb") return ref(reg.rhombs.find(id));
    if (k == "frame") return ref(reg.frames.find(id));
    if (k == "swimlane") return ref(reg.swimlanes.find(id));
    if (k == "meander") return ref(reg.meanders.find(id));
    if (k == "meander_sum") return ref(reg.meander_sums.find(id));
    return {};
}

bool Registries::contains(std::string_view element_tag) const {
    return !std::holds_alternative<std::monostate>(_get_element_info(const_cast<Registries&>(*this), element_tag));
}

FourPortFields four_port_fields(BoxRecord& r) {
    return {"box", r.dict_box_id, r.dict_box_type, r.dict_box_shape_id, r.dict_box_title_id,
            r.dict_box_ports, r.dict_box_log_x, r.dict_box_log_y, nullptr, nullptr};
}

FourPortFields four_port_fields(NodeRecord& r) {
    return {"node", r.dict_node_id, r.dict_node_type, r.dict_node_shape_id, r.dict_node_title_id,
            r.dict_node_ports, r.dict_node_log_x, r.dict_node_log_y, &r.dict_node_ring_id,
            &r.dict_node_log_radius};
}

FourPortFields four_port_fields(MarkerRecord& r) {
    return {"marker", r.dict_marker_id, r.dict_marker_type, r.dict_marker_shape_id, r.dict_marker_title_id,
            r.dict_marker_ports, r.dict_marker_log_x, r.dict_marker_log_y, &r.dict_marker_ring_id,
            &r.dict_marker_log_radius};
}

std::optional<FourPortFields> _get_all_4_port_elements_info(Registries& reg, std::string_view tag) {
    const auto parts = _split_element_tag(tag);
    if (!parts) return std::nullopt;
    if (parts->kind == "box")
        if (auto* r = reg.boxes.find(parts->id)) return four_port_fields(*r);
    if (parts->kind == "node")
        if (auto* r = reg.nodes.find(parts->id)) return four_port_fields(*r);
    if (parts->kind == "marker")
        if (auto* r = reg.markers.find(parts->id)) return four_port_fields(*r);
    return std::nullopt;
}

std::optional<std::string> _get_element_tag_of_canvas_item(const canvas::ItemCanvas& canvas, ItemId item,
                                                           const std::vector<std::string_view>& allowed_kinds) {
    if (!canvas.exists(item)) return std::nullopt;
    return _get_element_tag_from_tags(canvas.gettags(item), allowed_kinds);
}

std::optional<std::string> _get_all_4_port_elements_tag_of_item(const canvas::ItemCanvas& canvas, ItemId item) {
    return _get_element_tag_of_canvas_item(canvas, item, {"box", "node", "marker"});
}

std::vector<std::string> _iter_all_4_port_elements_tags(const Registries& reg) {
    std::vector<std::string> tags;
    tags.reserve(reg.boxes.size() + reg.nodes.size() + reg.markers.size());
    for (const auto& [id, r] : reg.boxes) tags.push_back(make_element_tag("box", id));
    for (const auto& [id, r] : reg.nodes) tags.push_back(make_element_tag("node", id));
    for (const auto& [id, r] : reg.markers) tags.push_back(make_element_tag("marker", id));
    return tags;
}

bool _delete_all_4_port_elements_info(Registries& reg, std::string_view tag) {
    const auto parts = _split_element_tag(tag);
    if (!parts) return false;
    if (parts->kind == "box") return reg.boxes.erase(parts->id);
    if (parts->kind == "node") return reg.nodes.erase(parts->id);
    if (parts->kind == "marker") return reg.markers.erase(parts->id);
    return false;
}

std::optional<int> _get_all_4_port_elements_id(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return f->id;
    return std::nullopt;
}

std::optional<std::string> _get_all_4_port_elements_type(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return f->type;
    return std::nullopt;
}

std::optional<ItemId> _get_all_4_port_elements_shape_id(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return f->shape_id;
    return std::nullopt;
}

std::optional<ItemId> _get_all_4_port_elements_title_id(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return f->title_id;
    return std::nullopt;
}

std::optional<ItemId> _get_all_4_port_elements_ring_id(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag); f && f->ring_id) return *f->ring_id;
    return std::nullopt;
}

std::vector<ItemId> _get_all_4_port_elements_ports(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return {f->ports.begin(), f->ports.end()};
    return {};
}

double _get_round_element_log_radius(Registries& reg, std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag); f && f->log_radius) return *f->log_radius;
    return GRID_SIZE;
}

std::pair<std::optional<double>, std::optional<double>> _get_all_4_port_elements_log_position(Registries& reg,
                                                                                              std::string_view tag) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) return {f->log_x, f->log_y};
    return {std::nullopt, std::nullopt};
}

void _set_all_4_port_elements_log_position(Registries& reg, std::string_view tag, double log_x, double log_y) {
    if (auto f = _get_all_4_port_elements_info(reg, tag)) {
        f->log_x = log_x;
        f->log_y = log_y;
    }
}

std::string _store_all_4_port_elements_info(Registries& reg, BoxRecord record) {
    const int id = record.dict_box_id;
    reg.boxes.insert_or_assign(id, std::move(record));
    return make_element_tag("box", id);
}

std::string _store_all_4_port_elements_info(Registries& reg, NodeRecord record) {
    const int id = record.dict_node_id;
    reg.nodes.insert_or_assign(id, std::move(record));
    return make_element_tag("node", id);
}

std::string _store_all_4_port_elements_info(Registries& reg, MarkerRecord record) {
    const int id = record.dict_marker_id;
    reg.markers.insert_or_assign(id, std::move(record));
    return make_element_tag("marker", id);
}

void register_four_port_ports(Registries& reg, const PortItems& ports, const std::string& owner_tag) {
    for (ItemId port : ports) {
        PortRecord record;
        record.all_4_port_elements_tag = owner_tag;
        reg.port_links.insert_or_assign(port, std::move(record));
    }
}

}  // namespace zv
