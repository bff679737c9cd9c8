/*
 * Creates rhombs and compares their canvas items, records and port links with values worked out by
 * hand. A test takes the record by the number _create_rhomb answers and reads the items listed in
 * it. Zoom, colour mode and symbol images are shared state of the fixture: a test changes them and
 * then has existing rhombs laid out anew with _update_rhomb_canvas_geometry. The last two tests
 * cover a connector end that follows a moved rhomb and calls that must change nothing.
 */
#include "elements/rhombs.h"

#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/symbols.h"
#include "elements/tests/element_fixture.h"

#include <algorithm>

namespace zv::testing {
namespace {

class RhombTest : public ElementFixture {
protected:
    RhombTest() { translations["language_rhomb_default_label"] = "Bestand"; }

    // The number must be registered, as the pointer from find is dereferenced without a check.
    RhombRecord& rhomb(int id) { return *registries.rhombs.find(id); }
    // Compares whole tags, so "rhomb_label" is not found on an item that has only
    // "rhomb_label_id".
    bool has(ItemId item, const std::string& tag) const {
        const auto& t = tags(item);
        return std::find(t.begin(), t.end(), tag) != t.end();
    }
};

TEST_F(RhombTest, CentreSnapsToTheGridWithTiesToEven) {
    struct Case {
        double zoom, x, y, log_x, log_y;
    };
    // The last two cases repeat the first two points at half zoom: 75 / 0.5 = 150 and 65 / 0.5 =
    // 130 must reach the same logical centres.
    for (const Case c : {Case{1, 150, 250, 160, 240}, Case{1, 130, 250, 120, 240}, Case{0.5, 75, 125, 160, 240},
                         Case{0.5, 65, 125, 120, 240}}) {
        zoom = c.zoom;
        const int id = _create_rhomb(ctx, "rhomb_material", c.x, c.y);
        ASSERT_NE(id, 0);
        EXPECT_EQ(rhomb(id).dict_rhomb_log_x, c.log_x) << c.x << " at " << c.zoom;
        EXPECT_EQ(rhomb(id).dict_rhomb_log_y, c.log_y) << c.y << " at " << c.zoom;
        EXPECT_EQ(rhomb(id).dict_rhomb_log_size, 40);
    }
}

TEST_F(RhombTest, DiamondAndCornerPortsInTheirOrder) {
    const int id = _create_rhomb(ctx, "rhomb_information", 160, 240);
    const RhombRecord& r = rhomb(id);
    EXPECT_EQ(canvas.coords(r.dict_rhomb_poly_id), (std::vector<double>{120, 240, 160, 200, 200, 240, 160, 280}));
    const std::array<QPointF, 4> corners = {{{120, 240}, {160, 200}, {200, 240}, {160, 280}}};  // left, top, right, bottom
    // The place in dict_rhomb_ports tells which corner a port belongs to, so index and corner must
    // agree; the docking test takes index 2 as the right one.
    for (std::size_t i = 0; i < 4; ++i) {
        const ItemId port = r.dict_rhomb_ports[i];
        const double x = corners[i].x(), y = corners[i].y();
        EXPECT_EQ(canvas.coords(port), (std::vector<double>{x - 4, y, x, y - 4, x + 4, y, x, y + 4})) << i;
        const PortRecord* link = registries.port_links.find(port);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->rhomb_id, id);
        EXPECT_FALSE(link->connector_id);
        EXPECT_FALSE(link->all_4_port_elements_tag);
        EXPECT_TRUE(link->connectors.empty());
        EXPECT_EQ(options(port).fill, QColor("#555555"));
        EXPECT_EQ(options(port).outline, QColor("#555555"));
    }
    // At half zoom the diamond halves and the ports shrink to half-size 2.
    zoom = 0.5;
    // The centre becomes (80, 120) and the half diagonal 20, so the diamond spans 60 to 100 across
    // and the right port lies around (100, 120).
    _update_rhomb_canvas_geometry(ctx, id);
    EXPECT_EQ(canvas.coords(r.dict_rhomb_poly_id), (std::vector<double>{60, 120, 80, 100, 100, 120, 80, 140}));
    EXPECT_EQ(canvas.coords(r.dict_rhomb_ports[2]), (std::vector<double>{98, 120, 100, 118, 102, 120, 100, 122}));
}

TEST_F(RhombTest, ItemsCarryTheirTags) {
    const int id = _create_rhomb(ctx, "rhomb_material", 160, 240);
    const RhombRecord& r = rhomb(id);
    for (ItemId item : {r.dict_rhomb_poly_id, r.dict_rhomb_symbol_id, r.dict_rhomb_label_text_id,
                        r.dict_rhomb_id_label_text_id, r.dict_rhomb_ports[0], r.dict_rhomb_ports[3]}) {
        ASSERT_GE(tags(item).size(), 2u);
        EXPECT_EQ(tags(item)[0], "rhomb");
        EXPECT_EQ(tags(item)[1], "rhomb_1");
    }
    EXPECT_TRUE(has(r.dict_rhomb_poly_id, "rhomb_poly_id=" + std::to_string(r.dict_rhomb_poly_id)));
    EXPECT_TRUE(has(r.dict_rhomb_symbol_id, "rhomb_symbol"));
    EXPECT_TRUE(has(r.dict_rhomb_label_text_id, "rhomb_label"));
    // Both text lines carry rhomb_label; rhomb_label_id is on the number line alone and tells the
    // two apart.
    EXPECT_FALSE(has(r.dict_rhomb_label_text_id, "rhomb_label_id"));
    EXPECT_TRUE(has(r.dict_rhomb_id_label_text_id, "rhomb_label"));
    EXPECT_TRUE(has(r.dict_rhomb_id_label_text_id, "rhomb_label_id"));
    for (ItemId port : r.dict_rhomb_ports) {
        EXPECT_TRUE(has(port, "rhomb_port"));
        EXPECT_TRUE(has(port, "connector_port"));
    }
}

TEST_F(RhombTest, LabelsStandOneLineApartBelowTheLowerCorner) {
    struct Case {
        double zoom;
        double id_y, name_y;  // canvas
        int size;
    };
    // Centre (160, 240): zoom 1: d 40, p 4, T 10, step 14; zoom 1.5: d 60, p 6, T 15, step 21.
    for (const Case c : {Case{1, 240 + 40 + 4 + 10, 294 + 14, 10}, Case{1.5, 360 + 60 + 6 + 15, 441 + 21, 15}}) {
        // Creation reads 160, 240 as canvas coordinates, so the zoom must be 1 here. Left at 1.5,
        // x would become 106.7 and snap to 100.
        zoom = 1;
        const int id = _create_rhomb(ctx, "rhomb_material", 160, 240);
        zoom = c.zoom;
        _update_rhomb_canvas_geometry(ctx, id);
        const RhombRecord& r = rhomb(id);
        EXPECT_EQ(canvas.coords(r.dict_rhomb_id_label_text_id), (std::vector<double>{160 * c.zoom, c.id_y}));
        EXPECT_EQ(canvas.coords(r.dict_rhomb_label_text_id), (std::vector<double>{160 * c.zoom, c.name_y}));
        EXPECT_EQ(options(r.dict_rhomb_label_text_id).font.size_pt, c.size);
        EXPECT_EQ(options(r.dict_rhomb_id_label_text_id).font.size_pt, c.size);
    }
    const RhombRecord& r = rhomb(2);
    EXPECT_EQ(options(r.dict_rhomb_id_label_text_id).text, "ID = 2");
    EXPECT_EQ(options(r.dict_rhomb_label_text_id).text, "Bestand");
    EXPECT_EQ(options(r.dict_rhomb_label_text_id).fill, QColor("#555555"));
    EXPECT_EQ(options(r.dict_rhomb_id_label_text_id).fill, QColor("#555555"));
}

TEST_F(RhombTest, FillsAndDefaultSymbolsByType) {
    struct Case {
        const char* type;
        const char* fill;
        const char* symbol;
    };
    // An unlisted type still gives a rhomb, with a grey fill and the blue unclear symbol.
    for (const Case c : {Case{"rhomb_material", "#cfe8ff", "unklar_blau"},
                         Case{"rhomb_information", "#FFF7C7", "unklar_gelb"},
                         Case{"anything_else", "#E6E6E6", "unklar_blau"}}) {
        const RhombRecord& r = rhomb(_create_rhomb(ctx, c.type, 160, 240));
        EXPECT_EQ(options(r.dict_rhomb_poly_id).fill, QColor(c.fill)) << c.type;
        EXPECT_EQ(options(r.dict_rhomb_poly_id).outline, QColor("#969696"));
        EXPECT_EQ(options(r.dict_rhomb_poly_id).width, 1);
        EXPECT_EQ(r.dict_rhomb_symbol_key, c.symbol) << c.type;
    }
    // The white mode whitens new rhombs and, on re-layout, the existing ones.
    set_color_mode("white");
    EXPECT_EQ(options(rhomb(_create_rhomb(ctx, "rhomb_material", 160, 240)).dict_rhomb_poly_id).fill, QColor("#ffffff"));
    // Rhomb 2 was made in colour mode with the yellow fill, so it shows that the change of mode
    // reaches older rhombs; the outline keeps its grey.
    _update_rhomb_canvas_geometry(ctx, 2);
    EXPECT_EQ(options(rhomb(2).dict_rhomb_poly_id).fill, QColor("#ffffff"));
    EXPECT_EQ(options(rhomb(2).dict_rhomb_poly_id).outline, QColor("#969696"));
}

TEST_F(RhombTest, SymbolTargetsOnePointThreeFiveHalfDiagonals) {
    // Without symbol images the item stays empty.
    const int bare = _create_rhomb(ctx, "rhomb_material", 400, 240);
    EXPECT_TRUE(options(rhomb(bare).dict_rhomb_symbol_id).image.isNull());

    SymbolImages images;
    QImage master(256, 256, QImage::Format_RGBA8888);
    master.fill(Qt::blue);
    images.connector_symbol_master["unklar_blau"] = master;
    ctx.symbols = &images;
    const RhombRecord& r = rhomb(_create_rhomb(ctx, "rhomb_material", 160, 240));
    // 1.35 × 40 = 54, which the cache's 4-pixel buckets bring to 52.
    EXPECT_EQ(options(r.dict_rhomb_symbol_id).image.width(), 52);
    EXPECT_EQ(canvas.coords(r.dict_rhomb_symbol_id), (std::vector<double>{160, 240}));

    // A key without a master keeps the image shown.
    rhomb(2).dict_rhomb_symbol_key = "missing";
    _update_rhomb_canvas_geometry(ctx, 2);
    EXPECT_EQ(options(r.dict_rhomb_symbol_id).image.width(), 52);
}

TEST_F(RhombTest, DockedEndFollowsTheRightCorner) {
    const int id = _create_rhomb(ctx, "rhomb_material", 160, 240);
    const int c = _create_connector(ctx, "push_material_connector", 400, 400, 600, 400);
    const ItemId right = rhomb(id).dict_rhomb_ports[2];
    register_docked_end(ctx, right, {c, ConnectorEnd::start});
    _move_connector_end_to_port(ctx, c, ConnectorEnd::start, right);
    EXPECT_EQ(registries.connectors.find(c)->dict_connector_log_x1, 200);

    // Setting the record moves nothing on the canvas yet. The rhomb is laid out first, so that its
    // ports stand at the new corners, and only then are the connectors docked to them updated. The
    // start ends up at 300 + 40 = 340.
    rhomb(id).dict_rhomb_log_x = 300;
    rhomb(id).dict_rhomb_log_y = 100;
    _update_rhomb_canvas_geometry(ctx, id);
    const auto& ports = rhomb(id).dict_rhomb_ports;
    _update_all_connected_connectors(ctx, {ports.begin(), ports.end()});
    const ConnectorRecord& moved = *registries.connectors.find(c);
    EXPECT_EQ(moved.dict_connector_log_x1, 340);
    EXPECT_EQ(moved.dict_connector_log_y1, 100);
    EXPECT_EQ(_port_item(registries, moved.dict_connector_start_port_id), right);
}

TEST_F(RhombTest, UnknownNumbersAndAnExhaustedCounterChangeNothing) {
    const int id = _create_rhomb(ctx, "rhomb_material", 160, 240);
    const std::size_t before = canvas.find_withtag("all").size();
    const std::vector<double> diamond = canvas.coords(rhomb(id).dict_rhomb_poly_id);
    // The new zoom makes an unwanted layout visible: had number 7 touched this rhomb, its
    // coordinates would have doubled.
    zoom = 2;
    _update_rhomb_canvas_geometry(ctx, 7);
    EXPECT_EQ(canvas.coords(rhomb(id).dict_rhomb_poly_id), diamond);

    // With the counter past the highest number, creation answers 0 and must leave no trace: no
    // record, no canvas items, and still just the 4 port links of the first rhomb.
    registries.rhombs.next_id = MAX_ELEMENT_ID + 1;
    EXPECT_EQ(_create_rhomb(ctx, "rhomb_material", 160, 240), 0);
    EXPECT_EQ(registries.rhombs.size(), 1u);
    EXPECT_EQ(canvas.find_withtag("all").size(), before);
    EXPECT_EQ(registries.port_links.size(), 4u);
}

}  // namespace
}  // namespace zv::testing
