#pragma once
// Capturing the diagram into a document of format version 12: the element
// records in registry order, the diagram's field setup and a few descriptive
// entries, ready to be written as JSON. Reads only the diagram value: no
// canvas, no widgets.

#include "elements/diagram.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr int DOCUMENT_FORMAT_VERSION = 12;

// What the capture writes besides the diagram: set by the caller (the main
// window) at save time.
struct CaptureMetadata {
    std::string created_at;          // "2026-12-21T14:03:59", see capture_time_now()
    std::string file_name;           // full path of the file being written
    std::string program_title;       // the main window's title
    std::string user_email;
    std::string language;            // "de", "en", "es"
    std::string element_color_mode;  // "color", "white"
    int connector_circle_size = 100;
    double zoom_level = 1.0;  // the view's, which a document restores
};

// Local time now, to the second, ISO 8601 extended, without time zone.
std::string capture_time_now();

// Before a capture: the document's own field definitions are rebuilt from the
// boxes, the field sources are merged and the field order is normalised.
void _prepare_field_setup_for_capture(Diagram& diagram);

// Where a capture goes, value by value in document order: a JSON tree (the
// history keeps and compares trees) or the file text written as it goes (a
// save need not build the tree first). `key` names the value inside an
// object and is ignored inside an array; `size` is how many values the
// object or array will hold.
class DocumentSink {
public:
    virtual ~DocumentSink() = default;
    virtual void begin_object(std::string_view key, std::size_t size) = 0;
    virtual void begin_array(std::string_view key, std::size_t size) = 0;
    // Closes the innermost open object or array.
    virtual void end() = 0;
    virtual void put_null(std::string_view key) = 0;
    virtual void put_integer(std::string_view key, std::int64_t value) = 0;
    virtual void put_number(std::string_view key, double value) = 0;
    virtual void put_bool(std::string_view key, bool value) = 0;
    // Bytes meant as UTF-8.
    virtual void put_text(std::string_view key, std::string_view text) = 0;
    // As QString::toStdString encodes it.
    virtual void put_text(std::string_view key, const QString& text) = 0;
    virtual void put_tree(std::string_view key, nlohmann::ordered_json value) = 0;
};

// The document map, keys in document order, the field setup as it stands.
// Changes nothing.
nlohmann::ordered_json _get_state(const Diagram& diagram, const CaptureMetadata& meta);

// The same document map written into a sink, as one object.
void _write_state(const Diagram& diagram, const CaptureMetadata& meta, DocumentSink& sink);

// The document map without its element lists: every entry before them.
nlohmann::ordered_json _get_state_entries(const Diagram& diagram, const CaptureMetadata& meta);

// The key of a kind's list in a document ("boxes", "meander_sums", ...).
const char* _document_list_key(ElementKind kind);

// One element of a list.
struct ElementKey {
    ElementKind kind = ElementKind::box;
    int id = 0;
    bool operator==(const ElementKey&) const = default;
};

// Each element as its list in the document holds it; none for an element
// that does not exist.
std::vector<std::optional<nlohmann::ordered_json>> _get_element_states(const Registries& registries,
                                                                       std::span<const ElementKey> elements);

// The file text: two-space indentation, UTF-8 with non-ASCII characters
// unescaped, a final newline. A save writes the same text from the records
// (_get_state_text, document_writer.h) without building the tree.
std::string document_text(const nlohmann::ordered_json& document);

// The owner of a port item: its element number and the port's index in the
// owner's port list. Each lookup searches its registry in order and each
// element's port list in order.
struct PortOwner {
    int id = 0;
    int port_index = 0;
    bool operator==(const PortOwner&) const = default;
};
std::optional<PortOwner> _find_connector_and_port_index_for_port(const Registries& registries, ItemId port);
std::optional<PortOwner> _find_rhomb_and_port_index_for_port(const Registries& registries, ItemId port);
std::optional<PortOwner> _find_node_and_port_index_for_port(const Registries& registries, ItemId port);
std::optional<PortOwner> _find_marker_and_port_index_for_port(const Registries& registries, ItemId port);

}  // namespace zv
