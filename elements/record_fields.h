#pragma once
// One table per record kind: the fields a document stores, in the order it
// stores them, each with its key and its member. The capture, the reader, the
// copy and the comparison all walk these tables, so a field is named once.
// Defaults are the records' member initialisers; what a kind computes or
// reads by a rule of its own is marked here and written beside the walk.

#include "elements/records.h"

#include <type_traits>
#include <vector>

namespace zv {

// How reading a document takes a field.
enum class FieldRead : unsigned char {
    required,  // absent or null refuses the document
    optional,  // absent or null leaves the value the record had
    unread,    // written only: loading derives it
    by_hand,   // read by its kind's own code, at this place
};

struct DocumentField {
    const char* key;
    FieldRead read = FieldRead::required;
    // The capture writes a value of its kind's own here (computed from the
    // diagram, or a rule for an unset value) instead of the member.
    bool written_by_hand = false;
    // A copy gets its own number and is never fixed; it takes everything else.
    bool copied = true;
    // For texts: what an absent or null text reads as (nullptr: left as it was).
    const char* absent_text = nullptr;
};

// The tables. `f(field, &Record::member)` for each field in document order.

template <class F>
void document_fields(std::type_identity<BoxRecord>, F&& f) {
    using R = BoxRecord;
    f(DocumentField{.key = "dict_box_id", .copied = false}, &R::dict_box_id);
    f(DocumentField{.key = "dict_box_type"}, &R::dict_box_type);
    f(DocumentField{.key = "dict_box_log_x"}, &R::dict_box_log_x);
    f(DocumentField{.key = "dict_box_log_y"}, &R::dict_box_log_y);
    f(DocumentField{.key = "dict_box_log_width", .read = FieldRead::optional}, &R::dict_box_log_width);
    f(DocumentField{.key = "dict_box_log_height", .read = FieldRead::optional}, &R::dict_box_log_height);
    f(DocumentField{.key = "dict_box_data", .read = FieldRead::optional}, &R::dict_box_data);
    f(DocumentField{.key = "dict_box_field_values", .read = FieldRead::optional}, &R::dict_box_field_values);
}

template <class F>
void document_fields(std::type_identity<NodeRecord>, F&& f) {
    using R = NodeRecord;
    f(DocumentField{.key = "dict_node_id", .copied = false}, &R::dict_node_id);
    // Every node is of the one type.
    f(DocumentField{.key = "dict_node_type", .read = FieldRead::unread}, &R::dict_node_type);
    f(DocumentField{.key = "dict_node_log_x"}, &R::dict_node_log_x);
    f(DocumentField{.key = "dict_node_log_y"}, &R::dict_node_log_y);
    f(DocumentField{.key = "dict_node_log_radius", .read = FieldRead::optional}, &R::dict_node_log_radius);
}

template <class F>
void document_fields(std::type_identity<MarkerRecord>, F&& f) {
    using R = MarkerRecord;
    f(DocumentField{.key = "dict_marker_id", .copied = false}, &R::dict_marker_id);
    f(DocumentField{.key = "dict_marker_type"}, &R::dict_marker_type);
    f(DocumentField{.key = "dict_marker_log_x"}, &R::dict_marker_log_x);
    f(DocumentField{.key = "dict_marker_log_y"}, &R::dict_marker_log_y);
    f(DocumentField{.key = "dict_marker_log_radius", .read = FieldRead::optional}, &R::dict_marker_log_radius);
    // The fixation: a copy is free.
    f(DocumentField{.key = "dict_marker_is_fixated", .read = FieldRead::optional, .copied = false},
      &R::dict_marker_is_fixated);
    f(DocumentField{.key = "dict_marker_fix_target_type", .read = FieldRead::optional, .copied = false},
      &R::dict_marker_fix_target_type);
    f(DocumentField{.key = "dict_marker_fix_target_id", .read = FieldRead::optional, .copied = false},
      &R::dict_marker_fix_target_id);
    // Written as the target connector's number as it is now.
    f(DocumentField{.key = "dict_marker_fix_target_connector_id",
                    .read = FieldRead::optional,
                    .written_by_hand = true,
                    .copied = false},
      &R::dict_marker_fix_target_connector_id);
    f(DocumentField{.key = "dict_marker_fixpoint_key", .read = FieldRead::optional, .copied = false},
      &R::dict_marker_fixpoint_key);
}

template <class F>
void document_fields(std::type_identity<RhombRecord>, F&& f) {
    using R = RhombRecord;
    // Every field of a rhomb may be missing.
    f(DocumentField{.key = "dict_rhomb_id", .read = FieldRead::optional, .copied = false}, &R::dict_rhomb_id);
    f(DocumentField{.key = "dict_rhomb_type", .read = FieldRead::optional}, &R::dict_rhomb_type);
    f(DocumentField{.key = "dict_rhomb_log_x", .read = FieldRead::optional}, &R::dict_rhomb_log_x);
    f(DocumentField{.key = "dict_rhomb_log_y", .read = FieldRead::optional}, &R::dict_rhomb_log_y);
    f(DocumentField{.key = "dict_rhomb_log_size", .read = FieldRead::optional}, &R::dict_rhomb_log_size);
    f(DocumentField{.key = "dict_rhomb_symbol_key", .read = FieldRead::optional}, &R::dict_rhomb_symbol_key);
    // Written empty for a rhomb drawn without its name label.
    f(DocumentField{.key = "dict_rhomb_label_text", .read = FieldRead::optional, .written_by_hand = true},
      &R::dict_rhomb_label_text);
}

template <class F>
void document_fields(std::type_identity<ConnectorRecord>, F&& f) {
    using R = ConnectorRecord;
    f(DocumentField{.key = "dict_connector_id", .copied = false}, &R::dict_connector_id);
    f(DocumentField{.key = "dict_connector_type"}, &R::dict_connector_type);
    f(DocumentField{.key = "dict_connector_symbol_key", .read = FieldRead::optional}, &R::dict_connector_symbol_key);
    f(DocumentField{.key = "dict_connector_log_x1"}, &R::dict_connector_log_x1);
    f(DocumentField{.key = "dict_connector_log_y1"}, &R::dict_connector_log_y1);
    f(DocumentField{.key = "dict_connector_log_x2"}, &R::dict_connector_log_x2);
    f(DocumentField{.key = "dict_connector_log_y2"}, &R::dict_connector_log_y2);
    // Loading takes the circle size of the display settings.
    f(DocumentField{.key = "dict_connector_log_circle_radius", .read = FieldRead::unread},
      &R::dict_connector_log_circle_radius);
    f(DocumentField{.key = "dict_connector_text_top", .read = FieldRead::optional, .absent_text = "Bedingung"},
      &R::dict_connector_text_top);
    f(DocumentField{.key = "dict_connector_text_fifo", .read = FieldRead::optional, .absent_text = "mit/ohne FIFO"},
      &R::dict_connector_text_fifo);
    f(DocumentField{.key = "dict_connector_text_quantity", .read = FieldRead::optional, .absent_text = "T&B-Mengen"},
      &R::dict_connector_text_quantity);
    f(DocumentField{.key = "dict_connector_text_frequency", .read = FieldRead::optional, .absent_text = "Häufigkeit"},
      &R::dict_connector_text_frequency);
    // The twenty docking fields follow, derived from the ports (document capture).
}

template <class F>
void document_fields(std::type_identity<FrameRecord>, F&& f) {
    using R = FrameRecord;
    f(DocumentField{.key = "dict_frame_id", .copied = false}, &R::dict_frame_id);
    f(DocumentField{.key = "dict_frame_log_x"}, &R::dict_frame_log_x);
    f(DocumentField{.key = "dict_frame_log_y"}, &R::dict_frame_log_y);
    f(DocumentField{.key = "dict_frame_log_width"}, &R::dict_frame_log_width);
    f(DocumentField{.key = "dict_frame_log_height"}, &R::dict_frame_log_height);
    f(DocumentField{.key = "dict_frame_text", .read = FieldRead::optional, .absent_text = "Rahmen"},
      &R::dict_frame_text);
}

template <class F>
void document_fields(std::type_identity<SwimlaneRecord>, F&& f) {
    using R = SwimlaneRecord;
    // Written as the number the registry keeps the lane under.
    f(DocumentField{.key = "dict_swimlane_id", .written_by_hand = true, .copied = false}, &R::dict_swimlane_id);
    f(DocumentField{.key = "dict_swimlane_log_x"}, &R::dict_swimlane_log_x);
    f(DocumentField{.key = "dict_swimlane_log_y"}, &R::dict_swimlane_log_y);
    f(DocumentField{.key = "dict_swimlane_log_width"}, &R::dict_swimlane_log_width);
    f(DocumentField{.key = "dict_swimlane_log_height"}, &R::dict_swimlane_log_height);
    // Written as the default text while the lane never got one.
    f(DocumentField{.key = "dict_swimlane_text",
                    .read = FieldRead::optional,
                    .written_by_hand = true,
                    .absent_text = "Swimlane Fachbereich ABC (neu)"},
      &R::dict_swimlane_text);
}

template <class F>
void document_fields(std::type_identity<MeanderRecord>, F&& f) {
    using R = MeanderRecord;
    f(DocumentField{.key = "dict_meander_id", .copied = false}, &R::dict_meander_id);
    f(DocumentField{.key = "dict_meander_type"}, &R::dict_meander_type);
    f(DocumentField{.key = "dict_meander_log_x1"}, &R::dict_meander_log_x1);
    f(DocumentField{.key = "dict_meander_log_y1"}, &R::dict_meander_log_y1);
    f(DocumentField{.key = "dict_meander_log_x2"}, &R::dict_meander_log_x2);
    f(DocumentField{.key = "dict_meander_log_y2"}, &R::dict_meander_log_y2);
    f(DocumentField{.key = "dict_meander_text", .read = FieldRead::optional, .absent_text = "Durchlaufzeit"},
      &R::dict_meander_text);
}

template <class F>
void document_fields(std::type_identity<MeanderSumRecord>, F&& f) {
    using R = MeanderSumRecord;
    // Written as the number the registry keeps the sum under.
    f(DocumentField{.key = "dict_meander_sum_id", .written_by_hand = true, .copied = false},
      &R::dict_meander_sum_id);
    f(DocumentField{.key = "dict_meander_sum_log_x"}, &R::dict_meander_sum_log_x);
    f(DocumentField{.key = "dict_meander_sum_log_y"}, &R::dict_meander_sum_log_y);
    f(DocumentField{.key = "dict_meander_sum_log_width"}, &R::dict_meander_sum_log_width);
    f(DocumentField{.key = "dict_meander_sum_log_height"}, &R::dict_meander_sum_log_height);
    f(DocumentField{.key = "dict_meander_sum_title", .read = FieldRead::optional, .absent_text = "DLZ-Mäander Summen"},
      &R::dict_meander_sum_title);
    // The five cells, an object of texts by cell name.
    f(DocumentField{.key = "dict_meander_sum_fields", .read = FieldRead::by_hand, .written_by_hand = true},
      &R::dict_meander_sum_field_items);
    f(DocumentField{.key = "dict_meander_sum_manual_top_value", .read = FieldRead::optional},
      &R::dict_meander_sum_manual_top_value);
    f(DocumentField{.key = "dict_meander_sum_manual_bottom_value", .read = FieldRead::optional},
      &R::dict_meander_sum_manual_bottom_value);
    // Summed afresh for a copy.
    f(DocumentField{.key = "dict_meander_sum_auto_top_value", .read = FieldRead::optional, .copied = false},
      &R::dict_meander_sum_auto_top_value);
    f(DocumentField{.key = "dict_meander_sum_auto_bottom_value", .read = FieldRead::optional, .copied = false},
      &R::dict_meander_sum_auto_bottom_value);
    f(DocumentField{.key = "dict_meander_sum_auto_top_meander_ids", .read = FieldRead::optional},
      &R::dict_meander_sum_auto_top_meander_ids);
    f(DocumentField{.key = "dict_meander_sum_auto_bottom_meander_ids", .read = FieldRead::optional},
      &R::dict_meander_sum_auto_bottom_meander_ids);
    // An unset mode is written as manual, the mode it shows.
    f(DocumentField{.key = "dict_meander_sum_display_top_mode", .read = FieldRead::optional, .written_by_hand = true},
      &R::dict_meander_sum_display_top_mode);
    f(DocumentField{.key = "dict_meander_sum_display_bottom_mode",
                    .read = FieldRead::optional,
                    .written_by_hand = true},
      &R::dict_meander_sum_display_bottom_mode);
}

// ---- Walks ---------------------------------------------------------------------

// `f(field, member)` for each document field of `r`, in document order; the
// members are const when `r` is.
template <class Record, class F>
void visit_document_fields(Record& r, F&& f) {
    document_fields(std::type_identity<std::remove_const_t<Record>>{},
                    [&](const DocumentField& field, auto member) { f(field, r.*member); });
}

// The cells of a copy are its own canvas items showing the source's texts.
inline void take_document_value(std::vector<MeanderSumField>& to, const std::vector<MeanderSumField>& from) {
    to.clear();
    to.reserve(from.size());
    for (const MeanderSumField& cell : from) to.push_back({cell.name, cell.text});
}

template <class T>
void take_document_value(T& to, const T& from) {
    to = from;
}

// Onto `to` the document fields of `from` that a copy takes.
template <class Record>
void copy_document_fields(const Record& from, Record& to) {
    document_fields(std::type_identity<Record>{}, [&](const DocumentField& field, auto member) {
        if (field.copied) take_document_value(to.*member, from.*member);
    });
}

inline bool same_document_value(const std::vector<MeanderSumField>& a, const std::vector<MeanderSumField>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].text != b[i].text) return false;
    return true;
}

template <class T>
bool same_document_value(const T& a, const T& b) {
    return a == b;
}

// Whether two records hold the same document fields (canvas items and what
// loading derives aside).
template <class Record>
bool same_document_fields(const Record& a, const Record& b) {
    bool same = true;
    document_fields(std::type_identity<Record>{}, [&](const DocumentField&, auto member) {
        same = same && same_document_value(a.*member, b.*member);
    });
    return same;
}

}  // namespace zv
