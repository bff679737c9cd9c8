// The selection's clipboard: Control+C keeps copies of the selected records,
// Control+V pastes them, whatever happened to their elements since.

#include "interaction/selection_commands.h"

#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/element_text_edits.h"
#include "elements/frames.h"
#include "elements/meander_sum_edits.h"
#include "interaction/element_deletion.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "interaction/selection.h"
#include "interaction/tests/interaction_fixture.h"

namespace zv::testing {
namespace {

// Builds elements through the same functions the program uses, selects them by toggling and checks
// what a paste leaves in the registries, on the canvas and in the selection.
class ClipboardTest : public InteractionFixture {
protected:
    ClipboardTest() {
        translations["language_meandersum_placeholder_unklar"] = "unklar";
        translations["language_rhomb_default_label"] = "Name/Menge";
    }

    // Control-click on each element, as the user gathers a selection.
    void select(const std::vector<ItemId>& representatives) {
        // Toggling adds to what is already selected, and an item listed twice, or one whose
        // element is selected already, would take its element out again.
        for (const ItemId item : representatives) _toggle_selection_with_item(ictx, item);
    }
    // The same resolution that copy and delete work from, so a check on it shows what those
    // commands would act on.
    std::vector<SelectedElement> selection() { return _selected_elements(elements, session.selection); }

    std::string production_box(double x, double y, const std::vector<QString>& values) {
        const std::string tag = _create_box(elements, "production", x, y).element_tag;
        // A reference into the registry: the writes below change the stored record itself.
        BoxRecord& b = *registries.boxes.find(_split_element_tag(tag)->id);
        const auto& definitions = _get_box_field_definitions(diagram.fields, "production");
        // Values are matched to the field definitions by position. The list may be shorter than
        // the definitions, and an empty one leaves the fields as created, but it must not be
        // longer.
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The record holds field texts twice, by field id and by field name, so both maps get
            // the value and stay in step.
            b.dict_box_field_values.insert_or_assign(definitions[i].field_id, values[i]);
            b.dict_box_data.insert_or_assign(definitions[i].field_name, values[i]);
        }
        // The maps were changed behind the drawing's back; this brings the box's canvas items up
        // to date with them.
        _update_all_4_port_elements_canvas_geometry(elements, tag);
        return tag;
    }
    int labelled_rhomb(double x, double y, const QString& label) {
        const int id = _create_rhomb(elements, "rhomb_material", x, y);
        _set_rhomb_label(elements, id, label);
        return id;
    }
    // Reads the text from the canvas item, so a check with it covers the drawing as well as the
    // record.
    QString shown(ItemId item) const { return options(item).text; }

    // Lives beside the registries and the canvas, so clearing those leaves it untouched. Each test
    // gets a fresh fixture and with it an empty clipboard.
    ElementClipboard clipboard;
};

TEST_F(ClipboardTest, CopyDeletePasteBringsTheElementsBackWithTheirTexts) {
    const std::string box = production_box(100, 100, {"Montage", "Takt halten", "4"});
    const int box_id = _split_element_tag(box)->id;
    const std::string marker = _create_marker(elements, "bottleneck", 600, 600);
    // The marker is tied to a box that is deleted along with it, so a paste that kept the tie
    // would point at an element that is gone.
    fix(_split_element_tag(marker)->id, ElementKind::box, box_id, "NE");
    const int rhomb = labelled_rhomb(200, 400, "Lager Rohteile");
    const int flow = _create_connector(elements, "push_material_connector", 400, 400, 600, 400);
    _set_connector_labels(elements, flow, {"Kanban", "FIFO 3", "20 Stück", "täglich"}, false);
    // Docked for the same reason: the port belongs to box 1, which no longer exists when the
    // connector is pasted.
    dock(flow, ConnectorEnd::start, registries.boxes.find(box_id)->dict_box_ports[2]);
    const int frame = _create_frame(elements, 100, 600);
    _set_frame_text(elements, frame, "Werk Süd");
    const int meander = _create_meander(elements, "meander_up", 700, 100);
    _set_meander_text(elements, meander, "=2+3");
    const int sum = _create_meander_sum(elements, 700, 500);
    // The popup's current values are the starting point, so what is not set below keeps the value
    // the new sum has.
    MeanderSumPopupValues values = *_meander_sum_popup_values(elements, sum);
    values.title = "DLZ Süd";
    values.manual_top = "4";
    values.manual_bottom = "1";
    values.top_mode = values.bottom_mode = MeanderSumDisplayMode::manual;
    _apply_meander_sum_popup_ok(elements, sum, values);
    // Copies, not references: the delete below removes these records from the registries, and the
    // comparisons after the paste still need the old values.
    const BoxRecord box_before = *registries.boxes.find(box_id);
    const ConnectorRecord flow_before = *registries.connectors.find(flow);
    const MarkerRecord marker_before = *registries.markers.find(1);
    select({box_before.dict_box_shape_id, marker_before.dict_marker_shape_id,
            registries.rhombs.find(rhomb)->dict_rhomb_poly_id, flow_before.dict_connector_line_id,
            registries.frames.find(frame)->dict_frame_rect_id,
            registries.meanders.find(meander)->dict_meander_horizontal_line_id,
            registries.meander_sums.find(sum)->dict_meander_sum_frame_id});
    // Seven elements, although several of them put more than one core item into the selection:
    // each element counts once.
    ASSERT_EQ(selection().size(), 7u);

    copy_selected_elements(ictx, clipboard);
    delete_selected_elements(ictx);
    // With the registries empty, whatever turns up after the paste can come from the clipboard
    // alone.
    for (const int count : {int(registries.boxes.size()), int(registries.markers.size()),
                            int(registries.rhombs.size()), int(registries.connectors.size()),
                            int(registries.frames.size()), int(registries.meanders.size()),
                            int(registries.meander_sums.size())})
        ASSERT_EQ(count, 0);

    const std::vector<std::string> copies = paste_elements(ictx, clipboard);

    // The numbers go on from the deleted elements, so the copies are number 2 and not 1. The
    // connector comes before the rhomb although it was clicked after it, because the order follows
    // the kinds and not the clicks.
    EXPECT_EQ(copies, (std::vector<std::string>{"box_2", "marker_2", "connector_2", "rhomb_2", "frame_2",
                                                "meander_2", "meander_sum_2"}));
    const BoxRecord& b = *registries.boxes.find(2);
    // The first paste lies one offset of 20 down and to the right of the original.
    EXPECT_EQ(QPointF(b.dict_box_log_x, b.dict_box_log_y),
              QPointF(box_before.dict_box_log_x + 20, box_before.dict_box_log_y + 20));
    EXPECT_EQ(b.dict_box_field_values, box_before.dict_box_field_values);
    // The record's values alone would not show that the new box was drawn with them, so the text
    // of its first field item is read too.
    EXPECT_EQ(shown(b.dict_box_field_item_ids[0].second), "Montage");

    // The fixed marker comes back free, next to where it was.
    const MarkerRecord& m = *registries.markers.find(2);
    EXPECT_FALSE(m.dict_marker_is_fixated);
    EXPECT_FALSE(m.dict_marker_fix_target_id);
    EXPECT_EQ(m.dict_marker_type, "bottleneck");

    const RhombRecord& r = *registries.rhombs.find(2);
    // Created at (200, 400), so one offset gives (220, 420).
    EXPECT_EQ(QPointF(r.dict_rhomb_log_x, r.dict_rhomb_log_y), QPointF(220, 420));
    EXPECT_EQ(r.dict_rhomb_label_text, "Lager Rohteile");
    EXPECT_EQ(shown(r.dict_rhomb_label_text_id), "Lager Rohteile");

    // The connector comes back undocked, with its labels.
    const ConnectorRecord& c = *registries.connectors.find(2);
    EXPECT_FALSE(has_docked_end(c));
    EXPECT_FALSE(c.dict_connector_start_box_id);
    // The start had been docked, so the free end is the one to measure: it was created at (600,
    // 400) and moves by 20 both ways.
    EXPECT_EQ(QPointF(c.dict_connector_log_x2, c.dict_connector_log_y2), QPointF(620, 420));
    EXPECT_EQ((std::vector<QString>{c.dict_connector_text_top, c.dict_connector_text_fifo,
                                    c.dict_connector_text_quantity, c.dict_connector_text_frequency}),
              (std::vector<QString>{"Kanban", "FIFO 3", "20 Stück", "täglich"}));
    EXPECT_EQ(shown(*c.dict_connector_text_quantity_id), "20 Stück");

    const FrameRecord& f = *registries.frames.find(2);
    EXPECT_EQ(QPointF(f.dict_frame_log_x, f.dict_frame_log_y), QPointF(120, 620));
    EXPECT_EQ(shown(f.dict_frame_text_id), "Werk Süd");

    const MeanderRecord& mc = *registries.meanders.find(2);
    // A meander's offset is two steps of 20: (700, 100) becomes (740, 140).
    EXPECT_EQ(QPointF(mc.dict_meander_log_x1, mc.dict_meander_log_y1), QPointF(740, 140));
    // The record keeps the formula as typed, while the canvas item shows its result, 2 + 3 = 5.
    EXPECT_EQ(mc.dict_meander_text, "=2+3");
    EXPECT_EQ(shown(mc.dict_meander_text_id), "5");

    const MeanderSumRecord& s = *registries.meander_sums.find(2);
    EXPECT_EQ(s.dict_meander_sum_title, "DLZ Süd");
    EXPECT_EQ(shown(s.dict_meander_sum_title_id), "DLZ Süd");
    // The first field shows the typed 4, and the third shows 5, which the typed 4 and 1 add up to.
    EXPECT_EQ(shown(s.dict_meander_sum_field_items[0].text_id), "4");
    EXPECT_EQ(shown(s.dict_meander_sum_field_items[2].text_id), "5");

    // The copies are the selection now.
    EXPECT_EQ(selection(), (std::vector<SelectedElement>{{ElementKind::box, 2},
                                                          {ElementKind::marker, 2},
                                                          {ElementKind::connector, 2},
                                                          {ElementKind::rhomb, 2},
                                                          {ElementKind::frame, 2},
                                                          {ElementKind::meander, 2},
                                                          {ElementKind::meander_sum, 2}}));
    EXPECT_EQ(options(b.dict_box_shape_id).outline, QColor("#ff0000")) << "shown as selected";
}

// Found by the undo property test: a sum pasted after a meander it added up
// was deleted named the gone meander.
TEST_F(ClipboardTest, APastedSumNamesOnlyMeandersThatStillExist) {
    const int kept = _create_meander(elements, "meander_up", 100, 100);
    const int gone = _create_meander(elements, "meander_up", 400, 100);
    const int sum = _create_meander_sum(elements, 700, 500);
    // The list is written straight into the record, so the sum names both meanders whatever its
    // creation put there.
    registries.meander_sums.find(sum)->dict_meander_sum_auto_top_meander_ids = {kept, gone};
    select({registries.meander_sums.find(sum)->dict_meander_sum_frame_id});
    copy_selected_elements(ictx, clipboard);
    // Deleted after the copy: the clipboard's record still names both meanders, so the gone one
    // has to be dropped while pasting.
    delete_element(ictx, ElementKind::meander, gone);
    const std::vector<std::string> copies = paste_elements(ictx, clipboard);
    ASSERT_EQ(copies.size(), 1u);
    const MeanderSumRecord& copy = *registries.meander_sums.find(_split_element_tag(copies[0])->id);
    // The surviving meander stays in the list; emptying it altogether would be wrong too.
    EXPECT_EQ(copy.dict_meander_sum_auto_top_meander_ids, std::vector<int>{kept});
}

TEST_F(ClipboardTest, PasteAfterTheDiagramWasReplacedPastesWhatWasCopied) {
    const int rhomb = labelled_rhomb(200, 200, "Lager A");
    const std::string box = production_box(100, 100, {"Montage"});
    // The rhomb is clicked first, yet the paste below lists the box first, in the order of kinds.
    select({registries.rhombs.find(rhomb)->dict_rhomb_poly_id, registries.boxes.find(1)->dict_box_shape_id});
    copy_selected_elements(ictx, clipboard);

    // Another document: the same numbers, other elements.
    _clear_selection(ictx);
    // The selection was emptied first, while its items still existed. Canvas and registries are
    // then cleared together, so no record is left pointing at a missing item.
    canvas.delete_tag("all");
    registries.clear();
    // Clearing the registries restarts the numbering, and the new elements take the numbers of the
    // copied ones. A clipboard that remembered tags instead of values would now paste Lager B and
    // Versand.
    ASSERT_EQ(labelled_rhomb(600, 600, "Lager B"), 1);
    ASSERT_EQ(production_box(500, 300, {"Versand"}), "box_1");

    const std::vector<std::string> copies = paste_elements(ictx, clipboard);

    // Number 1 of each kind belongs to the other document, so the copies become number 2.
    EXPECT_EQ(copies, (std::vector<std::string>{"box_2", "rhomb_2"}));
    const RhombRecord& r = *registries.rhombs.find(2);
    EXPECT_EQ(r.dict_rhomb_label_text, "Lager A");
    EXPECT_EQ(QPointF(r.dict_rhomb_log_x, r.dict_rhomb_log_y), QPointF(220, 220));
    const BoxRecord& b = *registries.boxes.find(2);
    // The offset counts from the copied box at (100, 100), not from the one now numbered 1 at
    // (500, 300).
    EXPECT_EQ(QPointF(b.dict_box_log_x, b.dict_box_log_y), QPointF(120, 120));
    EXPECT_EQ(shown(b.dict_box_field_item_ids[0].second), "Montage");
    // The elements of the other document are left as they were.
    EXPECT_EQ(registries.rhombs.find(1)->dict_rhomb_label_text, "Lager B");
    // One rhomb of the other document and one pasted.
    EXPECT_EQ(registries.rhombs.size(), 2u);
}

TEST_F(ClipboardTest, EachPasteLiesOneMoreOffsetAwayUntilTheNextCopy) {
    production_box(100, 100, {});
    const int meander = _create_meander(elements, "meander_down", 100, 400);
    // One element of each offset size, so that the two step widths are checked side by side.
    select({registries.boxes.find(1)->dict_box_shape_id,
            registries.meanders.find(meander)->dict_meander_horizontal_line_id});
    copy_selected_elements(ictx, clipboard);

    // Boxes one grid step down and right per paste, meanders two.
    for (const int n : {1, 2, 3}) {
        const std::vector<std::string> copies = paste_elements(ictx, clipboard);
        ASSERT_EQ(copies.size(), 2u) << n;
        const BoxRecord& b = *registries.boxes.find(_split_element_tag(copies[0])->id);
        // Measured from the original and not from the previous copy: the third box lies at 100 + 3
        // × 20 = 160.
        EXPECT_EQ(QPointF(b.dict_box_log_x, b.dict_box_log_y), QPointF(100 + 20 * n, 100 + 20 * n)) << n;
        const MeanderRecord& m = *registries.meanders.find(_split_element_tag(copies[1])->id);
        // The third meander lies at (100 + 3 × 40, 400 + 3 × 40) = (220, 520).
        EXPECT_EQ(QPointF(m.dict_meander_log_x1, m.dict_meander_log_y1), QPointF(100 + 40 * n, 400 + 40 * n)) << n;
    }

    // A new copy (of the selection, the last pasted copies) starts again at one offset.
    copy_selected_elements(ictx, clipboard);
    const std::vector<std::string> again = paste_elements(ictx, clipboard);
    ASSERT_EQ(again.size(), 2u);
    const BoxRecord& b = *registries.boxes.find(_split_element_tag(again[0])->id);
    // The copied box was the third paste at (160, 160), and one offset makes 180. Had the count
    // run on to 4, the box would lie at 240.
    EXPECT_EQ(QPointF(b.dict_box_log_x, b.dict_box_log_y), QPointF(180, 180));
}

TEST_F(ClipboardTest, CopyWithNothingSelectedKeepsTheClipboard) {
    const int kept = labelled_rhomb(200, 200, "Behalten");
    select({registries.rhombs.find(kept)->dict_rhomb_poly_id});
    copy_selected_elements(ictx, clipboard);
    _clear_selection(ictx);

    // Finds nothing selected and returns before it touches the records or the paste count.
    copy_selected_elements(ictx, clipboard);

    ASSERT_EQ(clipboard.records.size(), 1u);
    const std::vector<std::string> copies = paste_elements(ictx, clipboard);
    ASSERT_EQ(copies, (std::vector<std::string>{"rhomb_2"}));
    EXPECT_EQ(registries.rhombs.find(2)->dict_rhomb_label_text, "Behalten");
    // An empty clipboard pastes nothing and selects nothing.
    ElementClipboard empty;
    EXPECT_TRUE(paste_elements(ictx, empty).empty());
    // Pasting from the empty clipboard returned before the selection was touched, so the copy from
    // the paste before it is still selected.
    EXPECT_EQ(selection(), (std::vector<SelectedElement>{{ElementKind::rhomb, 2}}));
}

TEST_F(ClipboardTest, TheClipboardKeepsTheRecordAsItWasWhenCopied) {
    const int rhomb = labelled_rhomb(200, 200, "Vorher");
    select({registries.rhombs.find(rhomb)->dict_rhomb_poly_id});
    copy_selected_elements(ictx, clipboard);
    // Both the label and, directly in the record, the position change after the copy. The paste
    // must follow neither.
    _set_rhomb_label(elements, rhomb, "Nachher");
    registries.rhombs.find(rhomb)->dict_rhomb_log_x = 600;

    paste_elements(ictx, clipboard);

    // The original still exists as number 1, so the copy is number 2.
    const RhombRecord& copy = *registries.rhombs.find(2);
    EXPECT_EQ(copy.dict_rhomb_label_text, "Vorher");
    // 200 at the time of the copy plus one offset of 20; following the later position would give
    // 620.
    EXPECT_EQ(copy.dict_rhomb_log_x, 220);
}

}  // namespace
}  // namespace zv::testing
