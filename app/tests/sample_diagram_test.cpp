// Draws one element of every box type and every round type in the real window
// and checks the pixels the user sees. With ZV_SCREENSHOT_DIR set, the picture
// is also written there for a look by eye.

#include "app/value_stream_tool.h"
#include "elements/box_types.h"
#include "elements/boxes.h"
#include "elements/round_elements.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Places one box of each listed type in rows, with a line of round elements below them, and
// compares one pixel inside each element with the fill colour computed from the tool's own
// settings. Each element leaves a probe point in canvas coordinates while it is created. The
// pixels are read only after the view is scrolled to the origin and pending events are handled,
// because the probes count as viewport pixels only then.
TEST(SampleDiagram, EveryBoxTypeAndRoundElementIsDrawnInItsColour) {
    QTemporaryDir appdata;
    // Must come before the tool is constructed, so that its constructor already sees the temporary
    // folder.
    qputenv("APPDATA", appdata.path().toUtf8());
    ValueStreamTool tool;
    tool.set_close_prompt_for_tests([] { return CloseAnswer::No; });
    ElementContext& ctx = tool.element_context();

    const char* box_types[] = {"heading", "customer_supplier", "production", "logistics", "control",
                               "administration", "problem", "note", "info"};
    std::vector<std::pair<std::string, QPoint>> probes;  // box tag, canvas point inside it
    int x = 40;
    int y = 40;
    for (const char* type : box_types) {
        const std::string tag = _create_box(ctx, type, x, y).element_tag;
        BoxRecord& box = *tool.registries().boxes.find(_split_element_tag(tag)->id);
        bool first = true;
        for (auto& [id, value] : box.dict_box_field_values) {
            // The first field gets a title with the box id, such as "Montage Linie 3" for id 3;
            // later ones get a formula if their id contains "zeit", otherwise plain text.
            value = first ? QString("Montage Linie %1").arg(box.dict_box_id)
                          : (id.find("zeit") != std::string::npos ? QString("=45*2") : QString("Schicht A"));
            first = false;
        }
        _update_all_4_port_elements_canvas_geometry(ctx, tag);
        probes.emplace_back(tag, QPoint(x + 3, y + 3));
        x += int(box.dict_box_log_width) + 40;
        // Rows start at y 40 and 500. A third would start at 960 and run into the round elements
        // at 940, so the boxes have to fit into two rows.
        if (x > 1100) {
            x = 40;
            y += 460;
        }
    }
    const char* round_types[] = {"node", "pacemaker", "time_spread", "waiting_time", "bottleneck", "priority"};
    std::vector<std::pair<std::string, QPoint>> round_probes;
    x = 60;
    for (const char* type : round_types) {
        const std::string tag = std::string(type) == "node" ? _create_node(ctx, x, 940) : _create_marker(ctx, type, x, 940);
        round_probes.emplace_back(type, QPoint(x - 12, 940));
        x += 80;
    }

    tool.view().xview_moveto(0);
    tool.view().yview_moveto(0);
    QApplication::processEvents();
    const QImage shot = tool.grab().toImage();
    const QImage view = tool.view().viewport()->grab().toImage();
    ASSERT_FALSE(view.isNull());

    for (const auto& [tag, point] : probes) {
        // The expected colour comes from the type stored in the record, so a box registered under
        // a wrong type is compared with that type's colour.
        const BoxRecord& box = *tool.registries().boxes.find(_split_element_tag(tag)->id);
        EXPECT_EQ(view.pixelColor(point), QColor(box_fill_color(_build_box_type_colors(tool.settings()), box.dict_box_type)))
            << box.dict_box_type;
    }
    for (const auto& [type, point] : round_probes)
        EXPECT_EQ(view.pixelColor(point), QColor(round_element_fill_color(tool.settings(), type))) << type;

    if (const QByteArray dir = qgetenv("ZV_SCREENSHOT_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + "/sample_diagram.png");
}

}  // namespace
}  // namespace zv
