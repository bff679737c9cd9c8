// Fuzz target: the bytes are the text of a document file. It takes the path
// the open command takes before anything is applied: parse the text, then
// read, migrate and check the document. Each outcome is checked against the
// rules of reading a document, not against the reader's own constants: one
// result, never both; format 1 and unknown versions refused with the boxes
// the rules name, each refusal with its reason; a text refused as longer
// than 1 MiB only where the input is that long; an accepted document holds
// only what can be restored.

#include "documents/document_reader.h"
#include "core/constants.h"
#include "documents/json_reader.h"
#include "elements/registry.h"
#include "fuzz/fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <streambuf>
#include <string_view>
#include <vector>

namespace {

using nlohmann::ordered_json;

// The migrations' console lines go nowhere.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

QString translate(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

bool valid_id(int id) { return id >= 1 && id <= zv::MAX_ELEMENT_ID; }

bool finite_position(double v) { return std::isfinite(v); }

template <class Records, class IdOf>
void check_numbers(const Records& records, IdOf id_of) {
    std::set<int> seen;
    for (const auto& record : records) {
        const int id = id_of(record);
        ZV_FUZZ_CHECK(valid_id(id));
        ZV_FUZZ_CHECK(seen.insert(id).second);
    }
}

// The version the rules read from the document: a whole number or nothing.
std::optional<double> stored_version(const ordered_json& document) {
    const auto it = document.find("version");
    if (it == document.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

void check_refusal(const ordered_json& document, const zv::DocumentRefusal& refusal) {
    ZV_FUZZ_CHECK(!refusal.title.isEmpty());
    ZV_FUZZ_CHECK(!refusal.text.isEmpty());
    ZV_FUZZ_CHECK(!refusal.console_line.empty());
    if (!document.is_object()) {
        ZV_FUZZ_CHECK(!refusal.information);
        return;
    }
    const auto version = document.find("version");
    const bool absent = version == document.end() || version->is_null();
    if (absent) ZV_FUZZ_CHECK(refusal.information);
    ZV_FUZZ_CHECK(refusal.information == (refusal.reason == zv::DocumentRefusalReason::format_one));
    if (refusal.information) {
        ZV_FUZZ_CHECK(refusal.title == "Hinweis");
        return;
    }
    // A refused version is named in the error box.
    const std::optional<double> number = stored_version(document);
    const bool loadable_version = number && std::floor(*number) == *number && *number >= 2 && *number <= 12;
    if (!loadable_version) {
        ZV_FUZZ_CHECK(refusal.reason == zv::DocumentRefusalReason::unknown_version);
        ZV_FUZZ_CHECK(refusal.title == "Fehler");
        ZV_FUZZ_CHECK(refusal.text.startsWith("Unbekannte JSON-Speicher-Version: "));
    } else {
        // Otherwise the document was malformed: the translated error texts.
        // Its texts passed the JSON reader, so none is over the limit.
        ZV_FUZZ_CHECK(refusal.reason == zv::DocumentRefusalReason::malformed);
        ZV_FUZZ_CHECK(refusal.title == "language_popup_title_error");
    }
}

void check_document(const ordered_json& document, const zv::LoadedDocument& d) {
    ZV_FUZZ_CHECK(document.is_object());
    const std::optional<double> number = stored_version(document);
    ZV_FUZZ_CHECK(number && *number == d.version);
    ZV_FUZZ_CHECK(d.version >= 2 && d.version <= 12);

    ZV_FUZZ_CHECK(std::isfinite(d.zoom_level) && d.zoom_level > 0);
    if (d.language) ZV_FUZZ_CHECK(*d.language == "de" || *d.language == "en" || *d.language == "es");
    if (d.element_color_mode) ZV_FUZZ_CHECK(*d.element_color_mode == "color" || *d.element_color_mode == "white");
    if (d.connector_circle_size) {
        const int size = *d.connector_circle_size;
        ZV_FUZZ_CHECK(size >= 100 && size <= 200 && size % 20 == 0);
    }
    if (d.version < 3) ZV_FUZZ_CHECK(d.rhombs.empty());

    check_numbers(d.boxes, [](const zv::LoadedBox& b) { return b.record.dict_box_id; });
    check_numbers(d.nodes, [](const zv::NodeRecord& n) { return n.dict_node_id; });
    check_numbers(d.markers, [](const zv::MarkerRecord& m) { return m.dict_marker_id; });
    check_numbers(d.rhombs, [](const zv::LoadedRhomb& r) { return r.record.dict_rhomb_id; });
    check_numbers(d.connectors, [](const zv::LoadedConnector& c) { return c.record.dict_connector_id; });
    check_numbers(d.frames, [](const zv::LoadedFrame& f) { return f.record.dict_frame_id; });
    check_numbers(d.swimlanes, [](const zv::SwimlaneRecord& s) { return s.dict_swimlane_id; });
    check_numbers(d.meanders, [](const zv::MeanderRecord& m) { return m.dict_meander_id; });
    check_numbers(d.meander_sums, [](const zv::LoadedMeanderSum& s) { return s.record.dict_meander_sum_id; });

    for (const zv::LoadedBox& b : d.boxes) {
        const zv::BoxRecord& r = b.record;
        for (const double v : {r.dict_box_log_x, r.dict_box_log_y, r.dict_box_log_width, r.dict_box_log_height})
            ZV_FUZZ_CHECK(finite_position(v));
    }
    for (const zv::LoadedConnector& c : d.connectors) {
        const zv::ConnectorRecord& r = c.record;
        for (const double v : {r.dict_connector_log_x1, r.dict_connector_log_y1, r.dict_connector_log_x2,
                               r.dict_connector_log_y2})
            ZV_FUZZ_CHECK(finite_position(v));
        ZV_FUZZ_CHECK(!r.dict_connector_symbol_key.empty());
        // One pair at most per kind and end.
        ZV_FUZZ_CHECK(c.start_dockings.size() <= 5 && c.end_dockings.size() <= 5);
        if (r.dict_connector_dash) ZV_FUZZ_CHECK(r.dict_connector_dash->first > 0 && r.dict_connector_dash->second > 0);
    }
    for (const zv::LoadedRhomb& r : d.rhombs) {
        ZV_FUZZ_CHECK(!r.record.dict_rhomb_symbol_key.empty());
        ZV_FUZZ_CHECK(!r.label.isEmpty());
    }
    for (const zv::LoadedMeanderSum& s : d.meander_sums) {
        const zv::MeanderSumRecord& r = s.record;
        for (const auto* ids : {&r.dict_meander_sum_auto_top_meander_ids, &r.dict_meander_sum_auto_bottom_meander_ids}) {
            const std::set<int> unique(ids->begin(), ids->end());
            ZV_FUZZ_CHECK(unique.size() == ids->size());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zv::JsonReadResult json = zv::read_json_text(text);
    // A text is never longer, decoded, than the bytes it is written in.
    if (json.fault == zv::JsonReadFault::text_too_long) ZV_FUZZ_CHECK(size > std::size_t(zv::MAX_TEXT_BYTES));
    ZV_FUZZ_CHECK(json.value.has_value() == (json.fault == zv::JsonReadFault::none));
    if (!json.value) return 0;

    NullBuffer buffer;
    std::ostream console(&buffer);
    const zv::DocumentReadResult result = zv::_read_document(*json.value, translate, console);
    ZV_FUZZ_CHECK(result.document.has_value() != result.refusal.has_value());
    if (result.refusal) check_refusal(*json.value, *result.refusal);
    if (result.document) check_document(*json.value, *result.document);
    return 0;
}
