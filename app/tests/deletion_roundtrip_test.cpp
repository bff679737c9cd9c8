// Deletions through a save and an open: one diagram with every kind and every
// kind of link (ends docked at box, rhomb and flow ports, markers fixed to a
// box, a rhomb and a flow, sums over meanders). After each deletion the
// document reads back and loads into a fresh program as the same document,
// and neither the document nor the diagram left behind names the deleted
// element.

#include "documents/document_capture.h"
#include "documents/document_loader.h"
#include "documents/document_reader.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/fixation_points.h"
#include "elements/frames.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "elements/round_elements.h"
#include "elements/swimlanes.h"
#include "interaction/element_copy.h"
#include "interaction/element_deletion.h"
#include "interaction/tests/interaction_fixture.h"
#include "textfields/field_definitions.h"

#include <sstream>

namespace zv::testing {
namespace {

using nlohmann::ordered_json;

class DeletionRoundtripTest : public InteractionFixture {
protected:
    DeletionRoundtripTest() {
        diagram.fields = _create_initial_field_setup({});
        build();
    }

    // box_1, box_2; rhomb_1; connector_1 (material) box_1 right -> box_2 left;
    // connector_2 (information) connector_1's top port -> rhomb_1 top;
    // connector_3 (box connector) -> box_1 bottom; node_1 with connector_4
    // docked at it; marker_1 on box_1 SE, marker_2 on rhomb_1 NW, marker_3
    // on connector_1 W, marker_4 free; frame_1, swimlane_1; meander_1 ("10"),
    // meander_2 ("20"); meander_sum_1 over both (top), meander_sum_2 over
    // meander_1 (bottom).
    void build() {
        const auto box = [&](double x, double y) { return _create_box(elements, "production", x, y).element_tag; };
        box(100, 100);
        box(700, 100);
        _create_rhomb(elements, "rhomb_material", 500, 600);
        const BoxRecord& b1 = *registries.boxes.find(1);
        const BoxRecord& b2 = *registries.boxes.find(2);
        const ItemId b1_right = b1.dict_box_ports[1], b1_bottom = b1.dict_box_ports[2];
        const ItemId b2_left = b2.dict_box_ports[3];
        const ItemId rhomb_top = registries.rhombs.find(1)->dict_rhomb_ports[1];

        const int material = _create_connector(elements, "push_material_connector", 320, 200, 680, 200);
        dock(material, ConnectorEnd::start, b1_right);
        dock(material, ConnectorEnd::end, b2_left);
        const ItemId material_top = registries.connectors.find(material)->dict_connector_ports[0];
        const int info = _create_connector(elements, "pull_info_connector", 500, 40, 500, 500);
        dock(info, ConnectorEnd::start, material_top);
        dock(info, ConnectorEnd::end, rhomb_top);
        const int plain = _create_connector(elements, "box_connector", 40, 400, 120, 400);
        dock(plain, ConnectorEnd::end, b1_bottom);
        const std::string node = _create_node(elements, 1100, 600);
        const int to_node = _create_connector(elements, "push_info_connector", 900, 600, 1000, 600);
        dock(to_node, ConnectorEnd::end, registries.nodes.find(1)->dict_node_ports[3]);

        for (const char* type : {"pacemaker", "bottleneck", "priority", "waiting_time"})
            _create_marker(elements, type, 1200, 1200);
        fix(1, ElementKind::box, 1, "SE");
        fix(2, ElementKind::rhomb, 1, "NW");
        fix(3, ElementKind::connector, material, "W");

        _create_frame(elements, 60, 60);
        _create_swimlane(elements, 0, 1400);
        for (const auto& [x, text] : {std::pair{100.0, "10"}, std::pair{400.0, "20"}}) {
            const int id = _create_meander(elements, "meander_up", x, 1000);
            registries.meanders.find(id)->dict_meander_text = text;
            _update_meander_canvas_geometry(elements, id);
        }
        _create_meander_sum(elements, 800, 1000);
        _create_meander_sum(elements, 800, 1200);
        registries.meander_sums.find(1)->dict_meander_sum_auto_top_meander_ids = {1, 2};
        registries.meander_sums.find(2)->dict_meander_sum_auto_bottom_meander_ids = {1};
        _recalculate_meander_sum_auto_value(elements, 1, MeanderSumTarget::auto_top);
        _recalculate_meander_sum_auto_value(elements, 2, MeanderSumTarget::auto_bottom);
        _refresh_meander_sum_display_fields(elements, 1);
        _refresh_meander_sum_display_fields(elements, 2);
    }


    // As saving does: the document's field source from the boxes, then the capture.
    static ordered_json capture(Diagram& d, const canvas::ItemCanvas& c) {
        _prepare_field_setup_for_capture(d);
        return _get_state(d, CaptureMetadata{});
    }

    // Reads and loads the document into `program`; the program's own capture.
    static ordered_json reopen(FreshProgram& program, const ordered_json& document) {
        std::ostringstream console;
        const DocumentReadResult read = _read_document(document, [](std::string_view) { return QString(); }, console);
        if (!read.document) {
            ADD_FAILURE() << read.refusal->text.toStdString();
            return {};
        }
        _apply_loaded_document(program.ctx, *read.document, {});
        return capture(program.diagram, program.canvas);
    }
};

// The differences between two documents as a patch; empty when they agree.
std::string differences(const ordered_json& a, const ordered_json& b) {
    const ordered_json patch = ordered_json::diff(a, b);
    return patch.empty() ? std::string() : patch.dump();
}

// Every place of a document that can name an element of `kind` with `id`.
void expect_document_does_not_name(const ordered_json& doc, ElementKind kind, int id, const std::string& what) {
    const std::string k(kind_name(kind));
    const std::string list = kind == ElementKind::box ? "boxes" : k + "s";
    for (const ordered_json& record : doc.at(list)) EXPECT_NE(record.at("dict_" + k + "_id"), id) << what;
    for (const ordered_json& c : doc.at("connectors"))
        for (const char* end : {"start", "end"}) {
            const std::string key = std::string("dict_connector_") + end + "_" + k + "_id";
            if (c.contains(key)) { EXPECT_NE(c.at(key), id) << what << " " << key; }
        }
    for (const ordered_json& m : doc.at("markers")) {
        if (m.at("dict_marker_fix_target_type") == k) { EXPECT_NE(m.at("dict_marker_fix_target_id"), id) << what; }
        if (kind == ElementKind::connector) { EXPECT_NE(m.at("dict_marker_fix_target_connector_id"), id) << what; }
    }
    if (kind == ElementKind::meander)
        for (const ordered_json& s : doc.at("meander_sums"))
            for (const char* key : {"dict_meander_sum_auto_top_meander_ids", "dict_meander_sum_auto_bottom_meander_ids"})
                for (const ordered_json& listed : s.at(key)) {
                    EXPECT_NE(listed, id) << what;
                }
}

// Every place of the live diagram that can name a deleted element: port
// records, docked ends, fixation points and their occupants.
void expect_diagram_does_not_name(Registries& reg, const canvas::ItemCanvas& canvas, ElementKind kind, int id,
                                  const std::string& what) {
    const std::string tag = make_element_tag(kind, id);
    EXPECT_FALSE(reg.contains(tag)) << what;
    EXPECT_TRUE(canvas.find_withtag(tag).empty()) << what;
    for (const auto& [port, record] : reg.port_links) {
        EXPECT_TRUE(canvas.exists(port)) << what;
        EXPECT_NE(record.all_4_port_elements_tag, tag) << what;
        if (kind == ElementKind::connector) { EXPECT_NE(record.connector_id, id) << what; }
        if (kind == ElementKind::rhomb) { EXPECT_NE(record.rhomb_id, id) << what; }
        for (const DockedEnd& end : record.connectors) {
            EXPECT_TRUE(reg.connectors.contains(end.connector_id)) << what;
            if (ConnectorRecord* c = reg.connectors.find(end.connector_id)) {
                EXPECT_EQ(_port_item(reg, connector_end(*c, end.end).port_id), port) << what;
            }
        }
    }
    for (const auto& [cid, c] : reg.connectors)
        for (const auto& port : {c.dict_connector_start_port_id, c.dict_connector_end_port_id})
            if (port) {
                const auto item = _port_item(reg, *port);
                EXPECT_TRUE(item && reg.port_links.contains(*item)) << what << " connector " << cid;
            }
    reg.fixation_points.for_each([&](const FixationPointEntry& e) {
        EXPECT_FALSE(e.target_type == kind && e.target_id == id) << what;
        if (e.occupied_by_marker_tag) { EXPECT_TRUE(reg.contains(*e.occupied_by_marker_tag)) << what; }
    });
}

TEST_F(DeletionRoundtripTest, EachDeletionSavesAndOpensAsTheSameDocumentNamingNothingDeleted) {
    // The untouched diagram reopens as itself: the comparison below is fair.
    {
        FreshProgram program;
        const ordered_json before = capture(diagram, canvas);
        EXPECT_EQ(differences(before, reopen(program, before)), "");
    }
    struct Case {
        ElementKind kind;
        int id;
        std::vector<std::pair<ElementKind, int>> also_gone;  // fixed markers going with their target
    };
    const std::vector<Case> cases = {
        {ElementKind::box, 1, {{ElementKind::marker, 1}}},
        {ElementKind::box, 2, {}},
        {ElementKind::node, 1, {}},
        {ElementKind::marker, 1, {}},
        {ElementKind::marker, 4, {}},
        {ElementKind::connector, 1, {{ElementKind::marker, 3}}},
        {ElementKind::connector, 2, {}},
        {ElementKind::connector, 3, {}},
        {ElementKind::rhomb, 1, {{ElementKind::marker, 2}}},
        {ElementKind::frame, 1, {}},
        {ElementKind::swimlane, 1, {}},
        {ElementKind::meander, 1, {}},
        {ElementKind::meander_sum, 1, {}},
    };
    for (const Case& c : cases) {
        const std::string what = "deleting " + make_element_tag(c.kind, c.id);
        registries.clear();
        for (const ElementKind kind : ELEMENT_KINDS) canvas.delete_tag(kind_name(kind));
        session = InteractionSession{};
        build();

        delete_element(ictx, c.kind, c.id);

        const ordered_json saved = capture(diagram, canvas);
        FreshProgram program;
        EXPECT_EQ(differences(saved, reopen(program, saved)), "") << what;
        auto gone = c.also_gone;
        gone.emplace_back(c.kind, c.id);
        for (const auto& [kind, id] : gone) {
            expect_document_does_not_name(saved, kind, id, what);
            expect_diagram_does_not_name(registries, canvas, kind, id, what);
            expect_diagram_does_not_name(program.diagram.registries, program.canvas, kind, id, what + " reopened");
        }
    }
}

TEST_F(DeletionRoundtripTest, ANewBoxWithTheDeletedNumberDocksNothingAfterReopening) {
    delete_element(ictx, ElementKind::box, 2);
    FreshProgram program;
    reopen(program, capture(diagram, canvas));
    Registries& loaded = program.diagram.registries;
    ASSERT_FALSE(loaded.boxes.contains(2));

    const std::string tag = _create_box(program.ctx, "production", 700, 100).element_tag;

    ASSERT_EQ(tag, "box_2");
    for (const ItemId port : loaded.boxes.find(2)->dict_box_ports)
        EXPECT_TRUE(loaded.port_links.find(port)->connectors.empty());
    const ConnectorRecord& material = *loaded.connectors.find(1);
    EXPECT_FALSE(material.dict_connector_end_port_id);
    EXPECT_FALSE(material.dict_connector_end_box_id);
    EXPECT_TRUE(material.dict_connector_start_port_id);  // still at box_1
}

TEST_F(DeletionRoundtripTest, ADetachedConnectorIsStillFreeAfterSavingAndOpening) {
    _connector_detach_placeholder(ictx, 1);
    FreshProgram program;
    const ordered_json saved = capture(diagram, canvas);
    EXPECT_EQ(differences(saved, reopen(program, saved)), "");
    Registries& loaded = program.diagram.registries;
    const ConnectorRecord& c = *loaded.connectors.find(1);
    EXPECT_FALSE(has_docked_end(c));
    for (const ItemId dot : {c.dict_connector_start_dot_id, c.dict_connector_end_dot_id})
        EXPECT_EQ(program.canvas.item(dot)->options.fill, QColor("#000000"));
    for (const int box : {1, 2})
        for (const ItemId port : loaded.boxes.find(box)->dict_box_ports)
            for (const DockedEnd& end : loaded.port_links.find(port)->connectors) EXPECT_NE(end.connector_id, 1);
    // Its own top port keeps the information flow docked.
    EXPECT_EQ(loaded.connectors.find(2)->dict_connector_start_port_id, (PortRef{ElementKind::connector, 1, 0}));
}

}  // namespace
}  // namespace zv::testing
