#include "documents/document_reader.h"

#include "core/constants.h"
#include "documents/document_migrations.h"
#include "documents/json_reader.h"
#include "elements/record_fields.h"
#include "elements/registry.h"
#include "textfields/field_definitions.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <variant>

namespace zv {

namespace {

using nlohmann::ordered_json;

// Together these bound the versions that are accepted. LAST_VERSION has to match
// CURRENT_DOCUMENT_FORMAT of the migrations, because only documents below it are migrated and
// everything after that expects the current keys.
constexpr int FIRST_VERSION = 2;
constexpr int LAST_VERSION = 12;
// Longest rendering of a refused version in the message; anything longer is
// cut, so that a huge value cannot make a huge message.
constexpr std::size_t MAX_SHOWN_VALUE = 60;
// The refusal text in `dash` spells this limit out as 1000, so the two have to change together.
constexpr double MAX_DASH = 1000;

// The sentences of the reasons, keys of the language table.
constexpr const char* REASON_NO_OBJECT = "language_popup_text_document_reason_no_object";
constexpr const char* REASON_MISSING = "language_popup_text_document_reason_missing";
constexpr const char* REASON_NOT_A_NUMBER = "language_popup_text_document_reason_not_a_number";
constexpr const char* REASON_NOT_WHOLE = "language_popup_text_document_reason_not_whole";
constexpr const char* REASON_NUMBER_OUT_OF_RANGE = "language_popup_text_document_reason_number_out_of_range";
constexpr const char* REASON_DUPLICATE_NUMBER = "language_popup_text_document_reason_duplicate_number";
constexpr const char* REASON_NO_FREE_NUMBER = "language_popup_text_document_reason_no_free_number";
constexpr const char* REASON_OUT_OF_RANGE = "language_popup_text_document_reason_out_of_range";
constexpr const char* REASON_NOT_A_TEXT = "language_popup_text_document_reason_not_a_text";
constexpr const char* REASON_NOT_A_TRUTH_VALUE = "language_popup_text_document_reason_not_a_truth_value";
constexpr const char* REASON_NOT_AN_OBJECT = "language_popup_text_document_reason_not_an_object";
constexpr const char* REASON_NOT_A_LIST = "language_popup_text_document_reason_not_a_list";
constexpr const char* REASON_ENTRY_NOT_WHOLE = "language_popup_text_document_reason_entry_not_whole";
constexpr const char* REASON_BAD_DASH = "language_popup_text_document_reason_bad_dash";
constexpr const char* REASON_INTERNAL = "language_popup_text_document_reason_internal";
constexpr const char* REASON_TEXT_TOO_LONG = "language_popup_text_document_text_too_long";

// What the program writes where a text is absent.
const char* const DEFAULT_RHOMB_LABEL = "Name/Menge";

// The length is passed along so that a text containing a NUL character is not cut off there.
QString qstring(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The value under a key, or nullptr when the key is absent or holds null:
// documents write absent values as null.
const ordered_json* present(const ordered_json& object, std::string_view key) {
    // find is reached for objects only; for any other JSON type there is nothing to look up and
    // the key counts as absent.
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Lets callers word their message by cause: a text and the number 2.5 are refused for different
// reasons.
enum class WholeCheck { ok, not_a_number, fractional };

// A JSON number that is a whole number, integer or floating; values beyond
// the range of long long come back clamped (they are out of every range).
WholeCheck whole_number(const ordered_json& value, long long& out) {
    // The unsigned case has to come first: is_number_integer is true for unsigned values as well,
    // and a value above the signed range would turn negative in the conversion below.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        out = n > static_cast<std::uint64_t>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(n);
        return WholeCheck::ok;
    }
    if (value.is_number_integer()) {
        out = value.get<std::int64_t>();
        return WholeCheck::ok;
    }
    if (!value.is_number_float()) return WholeCheck::not_a_number;
    const double d = value.get<double>();
    // 3.0 passes as 3, 2.5 does not. Infinity is caught separately because it equals its own
    // floor.
    if (!std::isfinite(d) || std::floor(d) != d) return WholeCheck::fractional;
    // Converting a double outside the range of long long is undefined. The bound 9.2e18 lies just
    // below 2^63 (about 9.223e18), so whatever reaches the cast fits.
    out = d >= 9.2e18 ? LLONG_MAX : d <= -9.2e18 ? LLONG_MIN : static_cast<long long>(d);
    return WholeCheck::ok;
}

// A whole number held as floating point (one beyond the integer range of
// the JSON library, such as 10^30) in plain digits, as it was most likely
// written: the shortest digits that read back as the value, then zeros.
// Empty for a fraction or a value whose digits would not fit the message.
std::string whole_float_digits(double d) {
    if (!std::isfinite(d) || std::floor(d) != d) return {};
    char buffer[64];
    const auto [end, error] = std::to_chars(std::begin(buffer), std::end(buffer), d, std::chars_format::scientific);
    if (error != std::errc()) return {};
    const std::string_view text(buffer, std::size_t(end - buffer));
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.data() + e + 1);
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    if (exponent < 0 || std::size_t(exponent) + 1 > MAX_SHOWN_VALUE) return {};
    const std::size_t length = std::size_t(exponent) + 1;
    if (digits.size() < length) digits.append(length - digits.size(), '0');
    return (d < 0 ? "-" : "") + digits;
}

// A value as the user wrote it, for a message: a text without the quotes of
// JSON, a whole number in full digits, anything else as JSON; cut after
// MAX_SHOWN_VALUE characters, so that a huge value cannot make a huge message.
std::string shown_value(const ordered_json& value) {
    std::string text;
    if (value.is_string())
        text = value.get<std::string>();
    else if (value.is_number_float())
        text = whole_float_digits(value.get<double>());
    if (text.empty() && !value.is_string()) text = value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    const QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (shown.size() <= qsizetype(MAX_SHOWN_VALUE)) return shown.toStdString();
    return shown.left(qsizetype(MAX_SHOWN_VALUE)).toStdString() + "…";
}

// The fault of a value at `field` (a path such as "boxes[3].dict_box_id").
DocumentFault fault(const char* reason_key, std::string field, std::string value = {}, std::string max = {}) {
    DocumentFault f;
    f.key = reason_key;
    f.fill.emplace_back("field", std::move(field));
    if (!value.empty()) f.fill.emplace_back("value", std::move(value));
    if (!max.empty()) f.fill.emplace_back("max", std::move(max));
    return f;
}

// Reads the fields of one record; the first fault is kept as the reason.
class RecordReader {
public:
    RecordReader(const ordered_json& record, std::string path, std::optional<DocumentFault>& reason)
        : record_(record), path_(std::move(path)), reason_(reason) {}

    bool fail(std::string_view key, const char* reason_key, std::string value = {}, std::string max = {}) {
        if (!reason_) reason_ = fault(reason_key, path_ + "." + std::string(key), std::move(value), std::move(max));
        return false;
    }

    const ordered_json* value(std::string_view key) const { return present(record_, key); }

    // An element number: required, or (optional) kept as given when absent.
    bool id(std::string_view key, int& out, bool required = true) {
        const ordered_json* v = value(key);
        if (!v) return required ? fail(key, REASON_MISSING) : true;
        long long n = 0;
        switch (whole_number(*v, n)) {
            case WholeCheck::not_a_number:
                return fail(key, REASON_NOT_A_NUMBER);
            case WholeCheck::fractional:
                return fail(key, REASON_NOT_WHOLE);
            case WholeCheck::ok:
                break;
        }
        if (n < 1 || n > MAX_ELEMENT_ID)
            return fail(key, REASON_NUMBER_OUT_OF_RANGE, shown_value(*v), std::to_string(MAX_ELEMENT_ID));
        out = static_cast<int>(n);
        return true;
    }

    // A reference to an element or a port index: a whole number within int,
    // or absent. Whether it names anything is decided when it is applied.
    bool reference(std::string_view key, std::optional<int>& out) {
        out.reset();
        const ordered_json* v = value(key);
        if (!v) return true;
        long long n = 0;
        if (whole_number(*v, n) != WholeCheck::ok || n < INT_MIN || n > INT_MAX)
            return fail(key, REASON_NOT_WHOLE);
        out = static_cast<int>(n);
        return true;
    }

    // A position or size; when optional, `out` keeps its default if absent.
    bool coordinate(std::string_view key, double& out, bool required = true) {
        const ordered_json* v = value(key);
        if (!v) return required ? fail(key, REASON_MISSING) : true;
        if (!v->is_number()) return fail(key, REASON_NOT_A_NUMBER);
        const double d = v->get<double>();
        if (!std::isfinite(d) || std::abs(d) > MAX_DOCUMENT_COORDINATE)
            return fail(key, REASON_OUT_OF_RANGE, shown_value(*v), shown_value(ordered_json(MAX_DOCUMENT_COORDINATE)));
        out = d;
        return true;
    }

    bool text(std::string_view key, std::string& out) {
        const ordered_json* v = value(key);
        if (!v) return fail(key, REASON_MISSING);
        if (!v->is_string()) return fail(key, REASON_NOT_A_TEXT);
        out = v->get<std::string>();
        return true;
    }

    bool optional_text(std::string_view key, std::optional<std::string>& out) {
        out.reset();
        const ordered_json* v = value(key);
        if (!v) return true;
        if (!v->is_string()) return fail(key, REASON_NOT_A_TEXT);
        out = v->get<std::string>();
        return true;
    }

    bool flag(std::string_view key, bool& out) {
        const ordered_json* v = value(key);
        if (!v) return true;
        if (!v->is_boolean()) return fail(key, REASON_NOT_A_TRUTH_VALUE);
        out = v->get<bool>();
        return true;
    }

    // A value map; `stored` tells whether the record had one.
    bool value_map(std::string_view key, FieldValueMap& out, bool& stored) {
        const ordered_json* v = value(key);
        stored = v != nullptr;
        if (!v) return true;
        if (!v->is_object()) return fail(key, REASON_NOT_AN_OBJECT);
        out = field_value_map_from_json(*v);
        return true;
    }

    // A list of element numbers, each kept once.
    bool id_list(std::string_view key, std::vector<int>& out) {
        out.clear();
        const ordered_json* v = value(key);
        if (!v) return true;
        if (!v->is_array()) return fail(key, REASON_NOT_A_LIST);
        std::unordered_set<int> seen;
        for (const ordered_json& item : *v) {
            long long n = 0;
            if (whole_number(item, n) != WholeCheck::ok || n < INT_MIN || n > INT_MAX)
                return fail(key, REASON_ENTRY_NOT_WHOLE);
            if (seen.insert(static_cast<int>(n)).second) out.push_back(static_cast<int>(n));
        }
        return true;
    }

    // One checked reader per member type, as the field table asks for it.
    bool field(const DocumentField& f, int& out) { return id(f.key, out, f.read == FieldRead::required); }
    bool field(const DocumentField& f, double& out) {
        return coordinate(f.key, out, f.read == FieldRead::required);
    }
    bool field(const DocumentField& f, bool& out) { return flag(f.key, out); }
    bool field(const DocumentField& f, std::string& out) {
        if (f.read == FieldRead::required) return text(f.key, out);
        std::optional<std::string> found;
        if (!optional_text(f.key, found)) return false;
        if (found) out = std::move(*found);
        return true;
    }
    bool field(const DocumentField& f, QString& out) {
        std::optional<std::string> found;
        if (!optional_text(f.key, found)) return false;
        if (found)
            out = qstring(*found);
        else if (f.absent_text)
            out = QString::fromUtf8(f.absent_text);
        return true;
    }
    bool field(const DocumentField& f, std::optional<std::string>& out) { return optional_text(f.key, out); }
    bool field(const DocumentField& f, std::optional<QString>& out) {
        std::optional<std::string> found;
        if (!optional_text(f.key, found)) return false;
        out = found ? std::optional<QString>(qstring(*found)) : std::nullopt;
        return true;
    }
    bool field(const DocumentField& f, std::optional<int>& out) { return reference(f.key, out); }
    bool field(const DocumentField& f, std::vector<int>& out) { return id_list(f.key, out); }
    bool field(const DocumentField& f, FieldValueMap& out) {
        bool stored = false;
        return value_map(f.key, out, stored);
    }

    // Reads a record's fields by walking its table, up to the first fault;
    // those read by hand go to `by_hand(key)` at their place.
    template <class Record, class ByHand>
    bool fields(Record& record, ByHand&& by_hand) {
        bool ok = true;
        visit_document_fields(record, [&](const DocumentField& f, auto& member) {
            if (!ok || f.read == FieldRead::unread) return;
            if (f.read == FieldRead::by_hand)
                ok = by_hand(f.key);
            else if constexpr (requires { this->field(f, member); })
                ok = field(f, member);
        });
        return ok;
    }

    template <class Record>
    bool fields(Record& record) {
        return fields(record, [](std::string_view) { return true; });
    }

private:
    const ordered_json& record_;
    std::string path_;
    std::optional<DocumentFault>& reason_;
};

class DocumentChecker {
public:
    // `version_as_read` is the version before migration, although `document` is already in the
    // current format; what the original format did not have can only be told from it.
    DocumentChecker(const ordered_json& document, int version_as_read, LoadedDocument& out)
        : document_(document), version_(version_as_read), out_(out) {}

    // False with `reason` set when the document cannot be loaded.
    bool run() {
        // Settings cannot make the document fail, so they are read without looking at a result.
        read_settings();
        for (const char* key : {"state_box_field_definitions", "box_field_order_by_type", "field_visibility_rules"})
            if (const ordered_json* v = present(document_, key)) out_.field_setup[key] = *v;

        // The chain stops at the first list with an error, so the order here decides which error
        // is reported. In a document of version 2 a `rhombs` list is not looked at, even if it has
        // entries.
        return each("boxes", &DocumentChecker::box) && each("nodes", &DocumentChecker::node) &&
               each("markers", &DocumentChecker::marker) &&
               (version_ < 3 || each("rhombs", &DocumentChecker::rhomb)) &&
               each("frames", &DocumentChecker::frame) && each("swimlanes", &DocumentChecker::swimlane) &&
               each("meanders", &DocumentChecker::meander) &&
               each("meander_sums", &DocumentChecker::meander_sum) &&
               each("connectors", &DocumentChecker::connector);
    }

    std::optional<DocumentFault> reason;

private:
    using RecordFunction = bool (DocumentChecker::*)(RecordReader&);

    void read_settings() {
        if (const ordered_json* v = present(document_, "meta_language"); v && v->is_string()) {
            const std::string language = v->get<std::string>();
            if (language == "de" || language == "en" || language == "es") out_.language = language;
        }
        if (const ordered_json* v = present(document_, "meta_element_color_mode"); v && v->is_string()) {
            const std::string mode = v->get<std::string>();
            if (mode == "color" || mode == "white") out_.element_color_mode = mode;
        }
        out_.connector_circle_size.reset();
        if (const ordered_json* v = present(document_, "meta_connector_circle_size")) {
            long long n = 0;
            if (whole_number(*v, n) == WholeCheck::ok)
                for (const int size : {100, 120, 140, 160, 180, 200})
                    if (n == size) out_.connector_circle_size = size;
        } else {
            out_.connector_circle_size = 100;
        }
        out_.zoom_level = 1.0;
        if (const ordered_json* v = present(document_, "zoom_level"); v && v->is_number())
            out_.zoom_level = stored_zoom(v->get<double>());
    }

    // A zoom within the range of the zoom controls is taken as stored; one
    // beyond it (a hand-edited 1e300 draws nothing) as the nearer end.
    static double stored_zoom(double zoom) {
        if (std::isnan(zoom)) return 1.0;
        return std::clamp(zoom, ZOOM_MIN, ZOOM_MAX);
    }

    bool fail(DocumentFault f) {
        if (!reason) reason = std::move(f);
        return false;
    }

    bool each(const char* list_key, RecordFunction read) {
        const ordered_json* list = present(document_, list_key);
        if (!list) return true;
        if (!list->is_array()) return fail(fault(REASON_NOT_A_LIST, list_key));
        numbers_.clear();
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string path = std::string(list_key) + "[" + std::to_string(i) + "]";
            const ordered_json& record = (*list)[i];
            if (!record.is_object()) return fail(fault(REASON_NOT_AN_OBJECT, path));
            RecordReader reader(record, path, reason);
            if (!(this->*read)(reader)) return false;
        }
        return true;
    }

    // Two records of one kind with one number cannot both be restored.
    bool unique(RecordReader& r, std::string_view key, int id) {
        if (numbers_.insert(id).second) return true;
        return r.fail(key, REASON_DUPLICATE_NUMBER, std::to_string(id));
    }

    bool box(RecordReader& r) {
        LoadedBox loaded;
        BoxRecord& b = loaded.record;
        b.dict_box_log_width = 200;
        b.dict_box_log_height = 100;
        if (!r.fields(b) || !unique(r, "dict_box_id", b.dict_box_id)) return false;
        loaded.field_values_stored = r.value("dict_box_field_values") != nullptr;
        out_.boxes.push_back(std::move(loaded));
        return true;
    }

    bool node(RecordReader& r) {
        NodeRecord n;
        if (!r.fields(n) || !unique(r, "dict_node_id", n.dict_node_id)) return false;
        out_.nodes.push_back(std::move(n));
        return true;
    }

    bool marker(RecordReader& r) {
        MarkerRecord m;
        if (!r.fields(m) || !unique(r, "dict_marker_id", m.dict_marker_id)) return false;
        out_.markers.push_back(std::move(m));
        return true;
    }

    // Every field of a rhomb may be missing; one without a number takes the
    // rhomb counter as it stands after the rhombs before it.
    bool rhomb(RecordReader& r) {
        LoadedRhomb loaded;
        RhombRecord& h = loaded.record;
        h.dict_rhomb_id = rhomb_counter_;
        h.dict_rhomb_type = "rhomb_material";
        h.dict_rhomb_log_size = 40;
        if (!r.fields(h)) return false;
        // After a rhomb numbered at the limit no number is left for one without.
        if (h.dict_rhomb_id > MAX_ELEMENT_ID) return r.fail("dict_rhomb_id", REASON_NO_FREE_NUMBER);
        if (!unique(r, "dict_rhomb_id", h.dict_rhomb_id)) return false;
        if (h.dict_rhomb_symbol_key.empty())
            h.dict_rhomb_symbol_key = h.dict_rhomb_type == "rhomb_information" ? "unklar_gelb" : "unklar_blau";
        // An empty name is the default name, as an absent one.
        if (h.dict_rhomb_label_text.isEmpty()) h.dict_rhomb_label_text = QString::fromUtf8(DEFAULT_RHOMB_LABEL);
        loaded.label = h.dict_rhomb_label_text;
        // The number is at most MAX_ELEMENT_ID, so this cannot overflow.
        rhomb_counter_ = std::max(rhomb_counter_, h.dict_rhomb_id + 1);
        out_.rhombs.push_back(std::move(loaded));
        return true;
    }

    bool frame(RecordReader& r) {
        LoadedFrame loaded;
        FrameRecord& f = loaded.record;
        if (!r.fields(f) || !unique(r, "dict_frame_id", f.dict_frame_id)) return false;
        loaded.title = f.dict_frame_text;
        out_.frames.push_back(std::move(loaded));
        return true;
    }

    bool swimlane(RecordReader& r) {
        SwimlaneRecord s;
        if (!r.fields(s) || !unique(r, "dict_swimlane_id", s.dict_swimlane_id)) return false;
        out_.swimlanes.push_back(std::move(s));
        return true;
    }

    bool meander(RecordReader& r) {
        MeanderRecord m;
        if (!r.fields(m) || !unique(r, "dict_meander_id", m.dict_meander_id)) return false;
        out_.meanders.push_back(std::move(m));
        return true;
    }

    bool meander_sum(RecordReader& r) {
        LoadedMeanderSum loaded;
        MeanderSumRecord& s = loaded.record;
        // A record without a mode shows its manual value.
        s.dict_meander_sum_display_top_mode = "manual";
        s.dict_meander_sum_display_bottom_mode = "manual";
        if (!r.fields(s, [&](std::string_view) { return cells(r, loaded.cell_texts); }) ||
            !unique(r, "dict_meander_sum_id", s.dict_meander_sum_id))
            return false;
        loaded.title = s.dict_meander_sum_title;
        // A sum stored without manual values shows what its left cells showed.
        if (!s.dict_meander_sum_manual_top_value) s.dict_meander_sum_manual_top_value = loaded.cell_texts[0];
        if (!s.dict_meander_sum_manual_bottom_value) s.dict_meander_sum_manual_bottom_value = loaded.cell_texts[1];
        out_.meander_sums.push_back(std::move(loaded));
        return true;
    }

    bool cells(RecordReader& r, std::array<QString, 5>& texts) {
        const ordered_json* fields = r.value("dict_meander_sum_fields");
        if (!fields) return true;
        if (!fields->is_object()) return r.fail("dict_meander_sum_fields", REASON_NOT_AN_OBJECT);
        static constexpr std::array<const char*, 5> names = {"left_top", "left_bottom", "mid", "right_top",
                                                             "right_bottom"};
        for (std::size_t i = 0; i < names.size(); ++i) {
            const ordered_json* cell = present(*fields, names[i]);
            if (!cell) continue;
            if (!cell->is_string()) return r.fail(std::string("dict_meander_sum_fields.") + names[i], REASON_NOT_A_TEXT);
            texts[i] = qstring(cell->get<std::string>());
        }
        return true;
    }

    bool connector(RecordReader& r) {
        LoadedConnector loaded;
        ConnectorRecord& c = loaded.record;
        if (!r.fields(c) || !dash(r, c) || !dockings(r, "start", loaded.start_dockings) ||
            !dockings(r, "end", loaded.end_dockings) || !unique(r, "dict_connector_id", c.dict_connector_id))
            return false;
        const ConnectorTypeInfo& info = connector_type_info(c.dict_connector_type);
        if (info.type.empty() && !stored_as_it_is(r, c)) return false;
        loaded.labels = {c.dict_connector_text_top, c.dict_connector_text_fifo, c.dict_connector_text_quantity,
                         c.dict_connector_text_frequency};
        if (c.dict_connector_symbol_key.empty()) c.dict_connector_symbol_key = std::string(info.default_symbol_key);
        c.dict_connector_line_width = info.line_width;
        out_.connectors.push_back(std::move(loaded));
        return true;
    }

    // A type this program does not know (a hand-edited or a newer document)
    // shows none of its labels, but keeps what it was stored with, so that
    // opening and saving loses nothing: its labels (an absent one stays
    // empty) and its circle radius (absent: the one it is drawn with).
    bool stored_as_it_is(RecordReader& r, ConnectorRecord& c) {
        const std::pair<const char*, QString*> labels[] = {
            {"dict_connector_text_top", &c.dict_connector_text_top},
            {"dict_connector_text_fifo", &c.dict_connector_text_fifo},
            {"dict_connector_text_quantity", &c.dict_connector_text_quantity},
            {"dict_connector_text_frequency", &c.dict_connector_text_frequency},
        };
        for (const auto& [key, text] : labels)
            if (!r.value(key)) text->clear();
        c.dict_connector_log_circle_radius = connector_circle_radius_log(c.dict_connector_type, 100);
        return r.coordinate("dict_connector_log_circle_radius", c.dict_connector_log_circle_radius, false);
    }

    // Documents converted from old formats keep their own dash pattern;
    // others take the type's.
    bool dash(RecordReader& r, ConnectorRecord& c) {
        const ordered_json* v = r.value("dict_connector_dash");
        if (!v) {
            if (connector_type_info(c.dict_connector_type).dashed) c.dict_connector_dash = std::pair{5, 5};
            return true;
        }
        // An empty pattern is a solid line.
        if ((v->is_array() && v->empty()) || (v->is_string() && v->get_ref<const std::string&>().empty()))
            return true;
        const auto length = [&](const ordered_json& item) {
            return item.is_number() && item.get<double>() >= 1 && item.get<double>() <= MAX_DASH;
        };
        if (!v->is_array() || v->size() != 2 || !length((*v)[0]) || !length((*v)[1]))
            return r.fail("dict_connector_dash", REASON_BAD_DASH, {}, shown_value(ordered_json(MAX_DASH)));
        c.dict_connector_dash = std::pair{static_cast<int>(std::lround((*v)[0].get<double>())),
                                          static_cast<int>(std::lround((*v)[1].get<double>()))};
        return true;
    }

    // Collects the docking points of one end, "start" or "end", building the key names from its
    // parts, such as dict_connector_start_box_id and dict_connector_start_box_port_index. The
    // names in `kinds` must match those the migration to 8 writes.
    bool dockings(RecordReader& r, const std::string& end, std::vector<StoredDocking>& out) {
        static constexpr std::array<std::pair<ElementKind, const char*>, 5> kinds = {{
            {ElementKind::box, "box"},
            {ElementKind::connector, "connector"},
            {ElementKind::rhomb, "rhomb"},
            {ElementKind::node, "node"},
            {ElementKind::marker, "marker"},
        }};
        for (const auto& [kind, name] : kinds) {
            const std::string prefix = "dict_connector_" + end + "_" + name;
            std::optional<int> id, index;
            if (!r.reference(prefix + "_id", id) || !r.reference(prefix + "_port_index", index)) return false;
            // A docking needs both element and port; half a pair is dropped without an error. If
            // several kinds are filled, all of them are kept in the order of `kinds`.
            if (id && index) out.push_back({kind, *id, *index});
        }
        return true;
    }

    // Refers to the caller's document, which has to stay alive for as long as the checker is used.
    const ordered_json& document_;
    int version_;
    LoadedDocument& out_;
    std::unordered_set<int> numbers_;  // of the kind being read
    // Number for the next rhomb without one. It only grows, and ends up one above the highest
    // rhomb number read so far.
    int rhomb_counter_ = 1;
};

DocumentRefusal malformed(const TranslateFunction& translate, const DocumentFault& reason) {
    DocumentRefusal refusal;
    refusal.reason = DocumentRefusalReason::malformed;
    refusal.reason_key = reason.key;
    refusal.title = translate("language_popup_title_error");
    const QString why = _document_fault_text(reason, translate);
    refusal.text = translate("language_popup_text_document_invalid");
    refusal.text.replace(QStringLiteral("{reason}"), why);
    refusal.console_line = "❌ Dokument nicht geladen: " + why.toStdString();
    return refusal;
}

DocumentFault fault_without_field(const char* reason_key, std::string detail = {}) {
    DocumentFault f;
    f.key = reason_key;
    if (!detail.empty()) f.fill.emplace_back("detail", std::move(detail));
    return f;
}

// Whether any string of the value, or any key, is longer than the text limit.
// Walked with a list instead of recursion: a value built elsewhere than by
// the bounded reader may nest deeper than the stack allows.
bool holds_text_over_limit(const ordered_json& value) {
    constexpr auto longest = std::size_t(MAX_TEXT_BYTES);
    std::vector<const ordered_json*> pending{&value};
    while (!pending.empty()) {
        const ordered_json& v = *pending.back();
        pending.pop_back();
        if (v.is_string()) {
            if (v.get_ref<const std::string&>().size() > longest) return true;
        } else if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (it.key().size() > longest) return true;
                pending.push_back(&it.value());
            }
        } else if (v.is_array()) {
            for (const ordered_json& item : v) pending.push_back(&item);
        }
    }
    return false;
}

// The version as read: format 1 when there is none, the refusal when it is
// not one this program loads.
std::variant<int, DocumentRefusal> read_version(const ordered_json& document) {
    const ordered_json* version = present(document, "version");
    long long n = 1;
    if (version && whole_number(*version, n) == WholeCheck::ok && n >= FIRST_VERSION && n <= LAST_VERSION)
        return static_cast<int>(n);
    DocumentRefusal refusal;
    if (!version || (whole_number(*version, n) == WholeCheck::ok && n == 1)) {
        refusal.reason = DocumentRefusalReason::format_one;
        refusal.information = true;
        refusal.title = QStringLiteral("Hinweis");
        refusal.text = QStringLiteral(
            "Die JSON-Speicher-Version 1 wird nicht mehr unterstützt.\n"
            "Bitte nutzen Sie dafür die damaligen Programm-Version.");
        refusal.console_line = "ℹ️ JSON-Speicher-Version 1 wird nicht mehr unterstützt";
        return refusal;
    }
    const std::string shown = shown_value(*version);
    refusal.reason = DocumentRefusalReason::unknown_version;
    refusal.title = QStringLiteral("Fehler");
    refusal.text = QStringLiteral("Unbekannte JSON-Speicher-Version: %1\n"
                                  "Diese Datei kann mit dieser Programmversion nicht geladen werden.")
                       .arg(qstring(shown));
    refusal.console_line = "❌ Unbekannte JSON-Speicher-Version: " + shown;
    return refusal;
}

}  // namespace

QString _document_fault_text(const DocumentFault& fault, const TranslateFunction& translate) {
    return _reason_text(fault.key, fault.fill, translate);
}

DocumentRefusal _text_too_long_refusal(const TranslateFunction& translate) {
    DocumentRefusal refusal = malformed(translate, fault_without_field(REASON_TEXT_TOO_LONG));
    refusal.reason = DocumentRefusalReason::text_too_long;
    return refusal;
}

DocumentReadResult _read_document(const ordered_json& document, const TranslateFunction& translate,
                                  std::ostream& console) {
    DocumentReadResult result;
    try {
        if (!document.is_object()) {
            result.refusal = malformed(translate, fault_without_field(REASON_NO_OBJECT));
            return result;
        }
        auto version = read_version(document);
        if (auto* refusal = std::get_if<DocumentRefusal>(&version)) {
            result.refusal = std::move(*refusal);
            return result;
        }
        const int version_as_read = std::get<int>(version);
        if (holds_text_over_limit(document)) {
            result.refusal = _text_too_long_refusal(translate);
            return result;
        }
        const ordered_json migrated = version_as_read < LAST_VERSION
                                          ? _migrate_document_to_current(document, version_as_read, console)
                                          : ordered_json();
        const ordered_json& current = version_as_read < LAST_VERSION ? migrated : document;
        if (!current.is_object()) {
            result.refusal = malformed(translate, fault_without_field(REASON_NO_OBJECT));
            return result;
        }

        LoadedDocument loaded;
        loaded.version = version_as_read;
        DocumentChecker checker(current, version_as_read, loaded);
        if (!checker.run()) {
            result.refusal = malformed(translate, checker.reason.value_or(fault_without_field(REASON_INTERNAL)));
            return result;
        }
        result.document = std::move(loaded);
    } catch (const std::exception& e) {
        // Every access above is guarded; this is the last line against an
        // allocation failure on a huge document.
        result.document.reset();
        result.refusal = malformed(translate, fault_without_field(REASON_INTERNAL, e.what()));
    }
    return result;
}

}  // namespace zv
