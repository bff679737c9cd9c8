// Fixed markers through a save and a load: captured, read back and applied on
// a freshly started program, each marker is fixed again on the same point of
// the same element and follows it.

#include "documents/document_capture.h"
#include "documents/document_loader.h"
#include "documents/document_reader.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/fixation_points.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/tests/element_fixture.h"
#include "textfields/field_definitions.h"

#include <sstream>

namespace zv::testing {
namespace {

using nlohmann::ordered_json;

// Gives the tests a diagram whose field definitions are set up before a box is made, and short
// helpers to place a marker, fix it and load a captured document into a second program. The
// fixture's own diagram plays the program that saved.
class FixationReloadTest : public ElementFixture {
protected:
    FixationReloadTest() { diagram.fields = _create_initial_field_setup({}); }

    int marker(double x, double y) { return _split_element_tag(_create_marker(ctx, "bottleneck", x, y))->id; }
    void fix(int marker_id, ElementKind kind, int id, const std::string& key) {
        // The key names the point on the target, such as "SE" on a box. A failed assertion ends
        // only this helper, so the calling test goes on to its own checks.
        ASSERT_TRUE(_fix_marker_to_point(ctx, marker_id, {kind, id, key}));
        _update_all_4_port_elements_canvas_geometry(ctx, make_element_tag(ElementKind::marker, marker_id));
    }
    void reload_into(FreshProgram& program, ordered_json document) {
        std::ostringstream console;
        // The translation callback returns an empty text for each key, so these tests can't depend
        // on the wording of a message.
        const DocumentReadResult read = _read_document(document, [](std::string_view) { return QString(); }, console);
        ASSERT_TRUE(read.document) << read.refusal->text.toStdString();
        _apply_loaded_document(program.ctx, *read.document, {});
    }
};

TEST_F(FixationReloadTest, AFixedMarkerReloadsFixedOnTheSamePointOfTheSameElement) {
    const int box = _split_element_tag(_create_box(ctx, "production", 100, 100).element_tag)->id;
    const int rhomb = _create_rhomb(ctx, "rhomb_material", 600, 200);
    const int flow = _create_connector(ctx, "pull_material_connector", 100, 600, 300, 600);
    const int on_box = marker(900, 900);
    const int on_rhomb = marker(1000, 900);
    const int on_flow = marker(1100, 900);
    fix(on_box, ElementKind::box, box, "SE");
    fix(on_rhomb, ElementKind::rhomb, rhomb, "NW");
    fix(on_flow, ElementKind::connector, flow, "W");

    ordered_json document = _get_state(diagram, CaptureMetadata{});
    // A position stored off its point is put back onto it.
    document["markers"][1]["dict_marker_log_x"] = 20;
    // Index 1 is the marker on the rhomb. Its stored (20, 20) is far from the (566, 166) expected
    // below, so a load that merely trusted the stored position would fail.
    document["markers"][1]["dict_marker_log_y"] = 20;

    FreshProgram program;
    reload_into(program, document);
    Registries& loaded = program.diagram.registries;
    struct Expected {
        int marker_id;
        ElementKind kind;
        int target;
        const char* key;
        QPointF at;
    };
    // The height comes from the loaded record, so the expected point follows whatever height the
    // box was given: the SE marker sits 14 below that bottom edge.
    const double box_bottom = 100 + loaded.boxes.find(box)->dict_box_log_height;
    for (const Expected& e : {Expected{on_box, ElementKind::box, box, "SE", {314, box_bottom + 14}},
                              Expected{on_rhomb, ElementKind::rhomb, rhomb, "NW", {566, 166}},
                              Expected{on_flow, ElementKind::connector, flow, "W", {200 - 25 - 20, 600}}}) {
        const MarkerRecord& m = *loaded.markers.find(e.marker_id);
        EXPECT_TRUE(m.dict_marker_is_fixated) << e.key;
        EXPECT_EQ(m.dict_marker_fix_target_type, std::string(kind_name(e.kind)));
        EXPECT_EQ(m.dict_marker_fix_target_id, e.target);
        EXPECT_EQ(m.dict_marker_fixpoint_key, e.key);
        EXPECT_EQ(QPointF(m.dict_marker_log_x, m.dict_marker_log_y), e.at) << e.key;
        // The link is kept on both sides: the marker names its target and key, and the entry for
        // that point must name the marker as its occupant.
        const FixationPointEntry* point = loaded.fixation_points.find({e.kind, e.target, e.key});
        ASSERT_NE(point, nullptr) << e.key;
        EXPECT_EQ(point->occupied_by_marker_tag, make_element_tag(ElementKind::marker, e.marker_id));
        EXPECT_EQ(program.canvas.item(m.dict_marker_ring_id)->options.outline.name(), "#969696");
    }
    EXPECT_EQ(document["markers"][2]["dict_marker_fix_target_connector_id"], flow);

    // Fixed again, not just drawn in place: the marker follows its box.
    loaded.boxes.find(box)->dict_box_log_x = 300;
    // Writing to the record alone moves nothing; this update carries the new box position over to
    // the marker fixed on it.
    _update_all_4_port_elements_canvas_geometry(program.ctx, make_element_tag(ElementKind::box, box));
    // The box went from x 100 to 300, so the marker goes by the same 200, from 314 to 514.
    EXPECT_EQ(loaded.markers.find(on_box)->dict_marker_log_x, 514);
}

}  // namespace
}  // namespace zv::testing
