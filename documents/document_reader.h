#pragma once
// Reading a document: the parsed JSON of a file is brought to the current
// format, checked completely and given its defaults, into a value that can be
// applied to the diagram (document_loader.h) or a refusal to show. Pure: no
// canvas, no registries, no widgets; a refused document leaves everything as
// it was because nothing has been touched yet.

#include "elements/connectors.h"
#include "elements/records.h"
#include "textfields/formulas.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// The largest magnitude of a stored position or size, in logical units. No
// diagram comes near it; beyond it canvas coordinates stop being exact whole
// pixels and conversions to int overflow.
inline constexpr double MAX_DOCUMENT_COORDINATE = 1e9;

// Why a document is not loaded.
enum class DocumentRefusalReason {
    format_one,       // no version or version 1
    unknown_version,  // a version that is not a whole number from 2 to 12
    malformed,        // of the wrong shape; the text names the fault
    text_too_long,    // a string or key longer than MAX_TEXT_BYTES
};

// Why a document of the wrong shape is refused, for the language in force:
// the language table's key of the sentence and what fills its placeholders
// ({field}: where, such as "boxes[3].dict_box_id"; {value}, {max}), and
// under "detail" a library's own words, which follow the sentence.
struct DocumentFault {
    std::string key;
    std::vector<std::pair<std::string, std::string>> fill;
};

// The sentence of a fault in the language of `translate`.
QString _document_fault_text(const DocumentFault& fault, const TranslateFunction& translate);

// The message box to show for a document that is not loaded. `information`
// selects an information box (format 1), otherwise an error box.
struct DocumentRefusal {
    DocumentRefusalReason reason = DocumentRefusalReason::malformed;
    // For a malformed document or a text too long: the key of the reason's
    // sentence, which {reason} of `language_popup_text_document_invalid`
    // shows.
    std::string reason_key;
    bool information = false;
    QString title;
    QString text;
    std::string console_line;
};

// A stored docking of one connector end: the owner of the port and the
// port's index in the owner's port list.
struct StoredDocking {
    ElementKind owner_kind = ElementKind::box;  // box, connector, rhomb, node or marker
    int owner_id = 0;
    int port_index = 0;
    bool operator==(const StoredDocking&) const = default;
};

struct LoadedBox {
    // Number, type, position, size; `dict_box_data` is the stored name map,
    // `dict_box_field_values` the stored value map (empty when not stored).
    BoxRecord record;
    bool field_values_stored = false;  // false: the values are built from the name map
};

struct LoadedRhomb {
    RhombRecord record;  // number, type, centre, size, symbol key
    QString label;
};

struct LoadedConnector {
    // Number, type, ends, symbol key and dash (the type's own unless stored);
    // no docking fields. A type this program does not know keeps its stored
    // circle radius here, and its absent labels are empty.
    ConnectorRecord record;
    ConnectorLabels labels;
    // Per end the pairs whose two numbers are both set, in the order box,
    // connector, rhomb, node, marker.
    std::vector<StoredDocking> start_dockings;
    std::vector<StoredDocking> end_dockings;
};

struct LoadedFrame {
    FrameRecord record;
    QString title;
};

struct LoadedMeanderSum {
    // Number, position, size, values (manual ones defaulted from the stored
    // cells), meander lists and modes.
    MeanderSumRecord record;
    QString title;
    // The stored texts of the cells left_top, left_bottom, mid, right_top,
    // right_bottom ("" where absent); loading shows recomputed ones.
    std::array<QString, 5> cell_texts;
};

struct LoadedDocument {
    int version = 12;  // as read, before any migration

    // Display settings found; each only when valid.
    std::optional<std::string> language;            // "de", "en", "es"
    std::optional<std::string> element_color_mode;  // "color", "white"
    std::optional<int> connector_circle_size;       // 100 when the document has none
    // As stored where it lies within ZOOM_MIN..ZOOM_MAX, else the nearer end;
    // 1.0 where absent, not a number or NaN.
    double zoom_level = 1.0;

    // The document's entries `state_box_field_definitions`,
    // `box_field_order_by_type` and `field_visibility_rules`, those it holds,
    // as found (their normalisation tolerates any shape).
    nlohmann::ordered_json field_setup = nlohmann::ordered_json::object();

    std::vector<LoadedBox> boxes;
    std::vector<NodeRecord> nodes;
    std::vector<MarkerRecord> markers;  // with their four fixation fields as stored
    std::vector<LoadedRhomb> rhombs;    // empty for documents of format 2
    std::vector<LoadedConnector> connectors;
    std::vector<LoadedFrame> frames;
    std::vector<SwimlaneRecord> swimlanes;
    std::vector<MeanderRecord> meanders;
    std::vector<LoadedMeanderSum> meander_sums;
};

// Exactly one of the two is set.
struct DocumentReadResult {
    std::optional<LoadedDocument> document;
    std::optional<DocumentRefusal> refusal;
};

// The refusal of a document holding a text longer than MAX_TEXT_BYTES: the
// error box `language_popup_text_document_invalid` whose {reason} is
// `language_popup_text_document_text_too_long`. Also what to show when the
// file's text was refused for it (JsonReadFault::text_too_long) before it
// became a document.
DocumentRefusal _text_too_long_refusal(const TranslateFunction& translate);

// Reads a parsed document: its version (none: format 1), the migrations of
// older formats (their lines go to `console`), then every record, checked
// and defaulted. Refused: format 1 (information box), a version that is not
// a whole number from 2 to 12 (error box naming the value as written: a text
// without quotes, a whole number in full digits), a document holding any string or key
// longer than MAX_TEXT_BYTES (`_text_too_long_refusal`, before anything of it
// is migrated or read), and a document of the wrong shape: a
// list that is not a list, a record that is not an object, a required field
// missing, a value of the wrong type, a number outside 1..MAX_ELEMENT_ID, a
// number used twice within one kind, a position that is not finite (error
// box with the translated document message naming the reason in the language
// of `translate`). Never throws.
DocumentReadResult _read_document(const nlohmann::ordered_json& document, const TranslateFunction& translate,
                                  std::ostream& console);

}  // namespace zv
