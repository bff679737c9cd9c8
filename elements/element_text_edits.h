#pragma once
// What OK of the text editors does on the diagram, callable with the values
// a dialog hands back: the box text editor (texts of one box, rules of its
// whole type), the label dialogs of rhombs, connectors, frames, swimlanes and
// meanders, and the text fields dialog (the field setup of every box type).
// Each re-lays what changed and moves the connector ends docked there; the
// search refresh that follows is the window's.

#include "elements/element_context.h"
#include "textfields/box_text_editor.h"
#include "textfields/field_dialog_model.h"
#include "textfields/label_dialog.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace zv {

// ---- Box text editor ---------------------------------------------------------

// The editor's working state for a box; nothing for a tag that names no box,
// a type without fields, or one whose fields are all "einrichten".
std::optional<BoxEditorState> box_editor_state_of(const ElementContext& ctx, std::string_view box_tag);

// The confirmed state goes into the diagram: the type's rules, the box's two
// value maps; then every box of the type is laid out again in registry order
// and the connector ends docked at their ports follow. A formula is stored as
// typed, one that does not parse included (the box shows the formula error
// text for it). False when the box no longer exists; nothing changes then.
bool _apply_box_editor_result(ElementContext& ctx, std::string_view box_tag, const BoxEditorState& confirmed);

// ---- Label dialogs -----------------------------------------------------------

// What a label dialog edits for one element: its kind and number and the
// rows with their current texts, taken from the record.
struct LabelEdit {
    LabelDialogKind kind = LabelDialogKind::rhomb;
    int element_id = 0;
    std::vector<LabelDialogRow> rows;
};

// Nothing for a tag of another kind or of an element that no longer exists,
// for a rhomb or connector without a label item, and for box connectors.
std::optional<LabelEdit> label_edit_of(const ElementContext& ctx, std::string_view element_tag);

// Writes the dialog's values into the element (see the setters below).
// Returns the meander sums that were recomputed (a changed meander text), so
// that an open meander sum popup can rewrite its entries.
std::vector<int> _apply_label_edit(ElementContext& ctx, const LabelEdit& edit, const LabelDialogResult& result);

// Each setter stores the text in the record and shows it on the element.
// The name label is the text as typed, the empty text included.
void _set_rhomb_label(ElementContext& ctx, int rhomb_id, const QString& text);
// The labels the type has, in the order top, FIFO, quantity, frequency; with
// `clear_all` every one of them becomes empty whatever the texts.
void _set_connector_labels(ElementContext& ctx, int connector_id, const std::vector<QString>& texts, bool clear_all);
void _set_frame_text(ElementContext& ctx, int frame_id, const QString& text);
// The text without surrounding white space becomes the name, unless nothing
// is left, which keeps the old name; the label image is rendered anew.
void _set_swimlane_text(ElementContext& ctx, int swimlane_id, const QString& text);
// Stored as typed (a formula too), shown as its display text; every meander
// sum listing the meander is recomputed at once. Returns those sums.
std::vector<int> _set_meander_text(ElementContext& ctx, int meander_id, const QString& text);

// ---- Text fields dialog --------------------------------------------------------

// Lays out the fields of every box again, then puts every docked connector
// end back onto its port.
void _rebuild_all_box_field_layouts(ElementContext& ctx);

// The whole change after the text fields dialog's OK: apply the model (which
// saves the user source through `save_user_definitions`), drop the values of
// removed document fields, bring every box's values in step, re-lay every box
// and move the connector ends docked at boxes, nodes, markers and rhombs.
void _apply_textfield_dialog_result(ElementContext& ctx, const TextfieldDialogModel& model,
                                    const SaveUserBoxFieldDefinitions& save_user_definitions);

}  // namespace zv
