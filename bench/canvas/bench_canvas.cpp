// Benchmarks of the item canvas on a large diagram: 2,000 boxes of 16 items
// and 2,000 connectors of 12 items (56,000 items) over 8000 x 6000 pixels,
// plus the grid, tagged as the program tags them and stacked by the program's
// layer rule.
//
//   build/bench_canvas                 all benchmarks
//   build/bench_canvas --benchmark_filter=Drag

#include "bench/bench_main.h"
#include "canvas/item_canvas.h"
#include "canvas/layering.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <memory>
#include <random>
#include <string>

namespace {

using zv::canvas::Anchor;
using zv::canvas::Font;
using zv::canvas::ItemCanvas;
using zv::canvas::ItemId;
using zv::canvas::ItemOptions;

constexpr int kColumns = 40;
// 2,000 boxes and 2,000 connectors unless ZV_BENCH_ELEMENTS asks for another total.
const int kRows = std::max(2, zv::bench::elements_wanted(4000) / 2 / kColumns);
// Only whole rows are made: a wanted total of 1,000 gives 1000 / 2 / 40 = 12 rows, so 480 boxes
// and 480 connectors. The lower bound of 2 rows keeps at least 80 of each.
const int kBoxes = kColumns * kRows;
const int kConnectors = kBoxes;
constexpr int kFields = 5;
constexpr double kBoxWidth = 160;
constexpr double kBoxHeight = 100;
// Room for 40 columns at a pitch of 200 and 50 rows at a pitch of 120. The size does not follow
// kRows, so the grid and the random lookup points span 8000 x 6000 for other element counts too.
constexpr double kWorldWidth = 8000;
constexpr double kWorldHeight = 6000;

const std::array<QString, kFields> kLabels = {"Process name", "Cycle time", "Changeover time", "Staff", "Uptime"};
// Values differ from box to box, as in a real diagram (labels repeat per type).
QString field_value(int box, int field) {
    switch (field) {
    case 0: return QString("Manual assembly of front housing %1 with two workers").arg(box);
    case 1: return QString("%1 s").arg(20 + box % 70);
    case 2: return box % 3 ? QString("???") : QString("%1 min").arg(box % 45);
    case 3: return QString("%1 x 8 h").arg(1 + box % 3);
    default: return QString("%1 %").arg(80 + box % 20);
    }
}
const std::array<std::string, 5> kLabelRoles = {"connector_label_top", "connector_label_fifo",
                                                "connector_label_quantity", "connector_label_frequency",
                                                "connector_label_id"};

Font font_at(int points, double zoom, bool bold = false, bool italic = false) {
    return Font{"Open Sans", std::max(3, static_cast<int>(points * zoom)), bold, italic};
}

ItemOptions shape(QColor fill, QColor outline, double width = 1) {
    ItemOptions o;
    o.fill = fill;
    o.outline = outline;
    o.width = width;
    return o;
}

ItemOptions text(const QString& s, Font font, double wrap = 0) {
    ItemOptions o;
    o.text = s;
    o.font = std::move(font);
    o.anchor = Anchor::NW;
    o.wrap_width = wrap;
    o.fill = Qt::black;
    return o;
}

// Corners run left, top, right, bottom; r is half the diagonal, not the side.
std::vector<double> diamond(double cx, double cy, double r) { return {cx - r, cy, cx, cy - r, cx + r, cy, cx, cy + r}; }

// The log_ coordinates are those at zoom 1 and are multiplied by the zoom only when the items are
// placed. In fields, the label of field f is at 2 * f and its value at 2 * f + 1.
struct Box {
    int number = 0;
    double log_x = 0, log_y = 0;
    ItemId rect = 0, title = 0;
    std::array<ItemId, 4> ports{};
    std::array<ItemId, 2 * kFields> fields{};
};

// The end points are copied from the boxes at creation and there is no link back, so moving a box
// leaves its connectors where they are.
struct Connector {
    int number = 0;
    double log_x1 = 0, log_y1 = 0, log_x2 = 0, log_y2 = 0;
    ItemId line = 0, start_dot = 0, end_dot = 0, arrow = 0, circle = 0;
    std::array<ItemId, 5> labels{};
    std::array<ItemId, 2> ports{};
};

// The diagram and the program's way of laying it out at a zoom level.
class Diagram {
public:
    Diagram() {
        canvas.set_layer_rule(zv::layering_rule());
        // Captures this, so a Diagram has to stay at the address where it was built. The areas add
        // up until someone resets dirty, as BM_DragStep does before each step.
        canvas.set_change_listener([this](const QRectF& area) { dirty = dirty.isNull() ? area : dirty.united(area); });
        draw_grid();
        // With a fixed seed and plain remainders instead of a distribution, each run connects the
        // same boxes.
        std::mt19937 random(7);
        for (int i = 0; i < kBoxes; ++i) create_box(i);
        for (int i = 0; i < kConnectors; ++i) {
            const Box& from = boxes[random() % boxes.size()];
            // Recovers the column from the position and takes the next one to the right, while the
            // row becomes the one above, the same or the one below. In the last column, 39 + 1 is
            // limited to 39, so the target lies in the same column and can be the box itself.
            const int col = std::min(kColumns - 1, static_cast<int>((from.log_x - 40) / 200) + 1);
            const int row = std::clamp(static_cast<int>((from.log_y - 40) / 120) + static_cast<int>(random() % 3) - 1,
                                       0, kRows - 1);
            // Relies on boxes being filled row by row, so that the index is row * kColumns + col.
            create_connector(i, from, boxes[row * kColumns + col]);
        }
        canvas.request_layering();
        canvas.apply_layering_now();
    }

    void draw_grid() {
        ItemOptions o;
        o.fill = QColor("#e6e6e6");
        // The spacing scales with the area, so the number of lines stays the same between zoom 1
        // and 0.9: 401 vertical and 301 horizontal.
        for (double x = 0; x <= kWorldWidth * zoom; x += 20 * zoom) canvas.create_line({x, 0, x, kWorldHeight * zoom}, o, {"grid"});
        for (double y = 0; y <= kWorldHeight * zoom; y += 20 * zoom) canvas.create_line({0, y, kWorldWidth * zoom, y}, o, {"grid"});
    }

    void create_box(int i) {
        Box b;
        b.number = i + 1;
        b.log_x = 40 + (i % kColumns) * 200;
        b.log_y = 40 + (i / kColumns) * 120;
        const std::string tag = "box_" + std::to_string(b.number);
        b.rect = canvas.create_rectangle(0, 0, 1, 1, shape(QColor("#d8f5d0"), Qt::black), {"box", tag, "production", "box_rect"});
        b.title = canvas.create_text(0, 0, text("", font_at(7, zoom, false, true)), {"box", tag, "production", "box_title"});
        for (ItemId& port : b.ports)
            port = canvas.create_polygon(diamond(0, 0, 4), shape(Qt::darkGray, Qt::darkGray), {"box", tag, "production", "box_port"});
        boxes.push_back(b);
        // Works on the stored copy, because ids written to b after the push would be lost. The
        // fields must exist before place_box, which sets the coordinates of all 16 items; until
        // then they sit at placeholder positions.
        create_fields(boxes.back());
        place_box(boxes.back());
    }

    void create_fields(Box& b) {
        const std::string tag = "box_" + std::to_string(b.number);
        const std::string id_tag = "box_id=" + std::to_string(b.number);
        for (int f = 0; f < kFields; ++f) {
            // The texts carry "box" as well, so deleting by that tag takes them along with the
            // frame, title and ports.
            b.fields[2 * f] = canvas.create_text(0, 0, text(kLabels[f], font_at(7, zoom)), {"box", tag, id_tag, "field_items"});
            b.fields[2 * f + 1] = canvas.create_text(0, 0, text(field_value(b.number, f), font_at(10, zoom, f == 0), 180 * zoom),
                                                     {"box", tag, id_tag, "field_items"});
        }
    }

    void recreate_fields(Box& b) {
        // The old ids are dead after this loop. create_fields overwrites all ten of them, and
        // place_box then moves the new texts away from 0, 0.
        for (ItemId id : b.fields) canvas.delete_item(id);
        create_fields(b);
        place_box(b);
    }

    void create_connector(int i, const Box& from, const Box& to) {
        Connector c;
        c.number = i + 1;
        // Runs from the right port of one box to the left port of the other, both 80 below the top
        // edge. From box 1 at (40, 40) to box 2 at (240, 40) the line goes from (200, 120) to
        // (240, 120).
        c.log_x1 = from.log_x + kBoxWidth;
        c.log_y1 = from.log_y + 80;
        c.log_x2 = to.log_x;
        c.log_y2 = to.log_y + 80;
        const std::string tag = "connector_" + std::to_string(c.number);
        ItemOptions line;
        line.fill = QColor("#4a4a4a");
        line.width = 5;
        line.dash = {8, 4};
        c.line = canvas.create_line({0, 0, 1, 1}, line, {"connector", tag, "connector_line", "push_material_connector"});
        c.start_dot = canvas.create_oval(0, 0, 1, 1, shape(Qt::red, Qt::black), {"connector", tag, "connector_dot", "connector_start"});
        c.end_dot = canvas.create_oval(0, 0, 1, 1, shape(Qt::red, Qt::black), {"connector", tag, "connector_dot", "connector_end"});
        c.arrow = canvas.create_polygon({0, 0, 1, 0, 0, 1}, shape(Qt::black, Qt::black), {"connector", tag, "connector_arrow"});
        c.circle = canvas.create_oval(0, 0, 1, 1, shape(Qt::white, Qt::black, 2), {"connector", tag, "connector_mid", "connector_circle"});
        for (int k = 0; k < 5; ++k)
            c.labels[k] = canvas.create_text(0, 0, text(k == 4 ? QString::number(c.number) : QString("FIFO max. %1").arg(c.number % 50), font_at(7, zoom)),
                                             {"connector", tag, "connector_label", kLabelRoles[k]});
        c.ports[0] = canvas.create_polygon(diamond(0, 0, 4), shape(Qt::darkGray, Qt::darkGray), {"connector", tag, "connector_port", "connector_port_top"});
        c.ports[1] = canvas.create_polygon(diamond(0, 0, 4), shape(Qt::darkGray, Qt::darkGray), {"connector", tag, "connector_port", "connector_port_bottom"});
        connectors.push_back(c);
        place_connector(connectors.back());
    }

    void place_box(const Box& b) {
        const double z = zoom, x = b.log_x * z, y = b.log_y * z, w = kBoxWidth * z, h = kBoxHeight * z;
        canvas.set_coords(b.rect, {x, y, x + w, y + h});
        canvas.set_coords(b.title, {x + int(10 * z), y - int(15 * z)});
        canvas.itemconfigure(b.title, [&](ItemOptions& o) { o.font = font_at(7, z, false, true); });
        // Top, right, bottom, left, matching the order of b.ports.
        const std::array<QPointF, 4> centres = {QPointF(x + w / 2, y), QPointF(x + w, y + 80 * z), QPointF(x + w / 2, y + h),
                                                QPointF(x, y + 80 * z)};
        for (int p = 0; p < 4; ++p) canvas.set_coords(b.ports[p], diamond(centres[p].x(), centres[p].y(), 4 * z));
        double field_y = y + 8 * z;
        for (int f = 0; f < kFields; ++f) {
            canvas.set_coords(b.fields[2 * f], {x + int(10 * z), field_y});
            canvas.itemconfigure(b.fields[2 * f], [&](ItemOptions& o) { o.font = font_at(7, z); });
            canvas.set_coords(b.fields[2 * f + 1], {x + int(10 * z), field_y + int(10 * z)});
            canvas.itemconfigure(b.fields[2 * f + 1], [&](ItemOptions& o) {
                o.font = font_at(10, z, f == 0);
                // Must agree with the width given in create_fields. At zoom 1 a value may run to
                // 10 + 180 = 190 from the box's left edge, past its width of 160 but short of the
                // next column at 200.
                o.wrap_width = 180 * z;
            });
            // Each part is cut to whole pixels on its own: the step is 34 at zoom 1 and 9 + 18 + 3
            // = 30 at zoom 0.9, not 30.6. Five fields therefore reach below the box's height of
            // 100.
            field_y += int(10 * z) + int(20 * z) + int(4 * z);
        }
        // Only asks for the pass. The callers run it once after all their placements, so a
        // relayout of thousands of elements pays for one pass.
        canvas.request_layering();
    }

    void place_connector(const Connector& c) {
        const double z = zoom, x1 = c.log_x1 * z, y1 = c.log_y1 * z, x2 = c.log_x2 * z, y2 = c.log_y2 * z;
        const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2, dot = 5 * z, circle = 12 * z;
        canvas.set_coords(c.line, {x1, y1, x2, y2});
        canvas.set_coords(c.start_dot, {x1 - dot, y1 - dot, x1 + dot, y1 + dot});
        canvas.set_coords(c.end_dot, {x2 - dot, y2 - dot, x2 + dot, y2 + dot});
        // The tip is at the line's end and the base 12 units to its left, so the arrow points
        // right whatever the direction of the line.
        canvas.set_coords(c.arrow, {x2, y2, x2 - 12 * z, y2 - 6 * z, x2 - 12 * z, y2 + 6 * z});
        canvas.set_coords(c.circle, {mx - circle, my - circle, mx + circle, my + circle});
        for (int k = 0; k < 5; ++k) {
            // Five lines to the right of the circle, at -30, -18, -6, 6 and 18 units from the
            // connector's middle.
            canvas.set_coords(c.labels[k], {mx + 16 * z, my - 30 * z + k * 12 * z});
            canvas.itemconfigure(c.labels[k], [&](ItemOptions& o) { o.font = font_at(7, z); });
        }
        canvas.set_coords(c.ports[0], diamond(mx, my - circle, 4 * z));
        canvas.set_coords(c.ports[1], diamond(mx, my + circle, 4 * z));
        canvas.request_layering();
    }

    // A zoom step: every item re-laid at the new zoom, one pass at the end.
    void relayout(double new_zoom, bool recreate_field_texts) {
        // Has to come first, since the grid, the fonts and all the placements below read it.
        zoom = new_zoom;
        canvas.delete_tag("grid");
        draw_grid();
        for (Box& b : boxes) {
            if (recreate_field_texts) recreate_fields(b);
            else place_box(b);
        }
        for (const Connector& c : connectors) place_connector(c);
        canvas.apply_layering_now();
    }

    void move_box(Box& b, double dx, double dy) {
        b.log_x += dx;
        b.log_y += dy;
        place_box(b);
    }

    ItemCanvas canvas;
    std::vector<Box> boxes;
    std::vector<Connector> connectors;
    double zoom = 1.0;
    QRectF dirty;
};

// Built on first use, before the caller's timed loop, and then shared by all benchmarks here
// except BM_DeleteItems. Whatever one of them changes is what the next one finds.
Diagram& diagram() {
    static Diagram d;
    return d;
}

void BM_LayeringPassAfterFieldTexts(benchmark::State& state) {
    Diagram& d = diagram();
    std::mt19937 random(1);
    for (auto _ : state) {
        // Recreating the texts is kept out of the time, so only the pass is measured.
        state.PauseTiming();
        d.recreate_fields(d.boxes[random() % d.boxes.size()]);
        state.ResumeTiming();
        d.canvas.apply_layering_now();
    }
    state.counters["items"] = static_cast<double>(d.canvas.item_count());
}
BENCHMARK(BM_LayeringPassAfterFieldTexts)->Unit(benchmark::kMillisecond);

void BM_LayeringPassAlreadyInOrder(benchmark::State& state) {
    Diagram& d = diagram();
    for (auto _ : state) {
        // Nothing was placed since the last pass, so no placement has asked for one and the
        // benchmark does it itself.
        d.canvas.request_layering();
        d.canvas.apply_layering_now();
    }
}
BENCHMARK(BM_LayeringPassAlreadyInOrder)->Unit(benchmark::kMillisecond);

void BM_ZoomRelayout(benchmark::State& state) {
    Diagram& d = diagram();
    const bool recreate = state.range(0) != 0;
    double zoom = 1.0;
    for (auto _ : state) {
        // Alternates between 0.9 and 1.0, so each iteration is a real change of zoom.
        zoom = zoom > 0.95 ? 0.9 : 1.0;
        d.relayout(zoom, recreate);
    }
    // An odd number of iterations ends at 0.9. The benchmarks that follow use logical positions as
    // canvas coordinates, which only holds at zoom 1.
    if (zoom != 1.0) d.relayout(1.0, false);
    state.SetLabel(recreate ? "field texts recreated" : "coords and fonts");
}
BENCHMARK(BM_ZoomRelayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindOverlapping10x10(benchmark::State& state) {
    Diagram& d = diagram();
    std::mt19937 random(2);
    std::uniform_real_distribution<double> x(0, kWorldWidth - 10), y(0, kWorldHeight - 10);
    // Drawn before the loop, so the random generator is not part of the time. The ranges end 10
    // short of the world's edge to keep each lookup square inside it.
    std::vector<QPointF> points(4096);
    for (QPointF& p : points) p = QPointF(x(random), y(random));
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const QPointF p = points[i++ % points.size()];
        const auto hits = d.canvas.find_overlapping(p.x(), p.y(), p.x() + 10, p.y() + 10);
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindOverlapping10x10)->Unit(benchmark::kMicrosecond);

// One motion step of a box drag: new coordinates for its 16 items, the pass,
// then painting. Arg 0 paints the whole 1600 x 1000 view, arg 1 only the area
// the change reported (what the view repaints).
void BM_DragStep(benchmark::State& state) {
    Diagram& d = diagram();
    const bool dirty_only = state.range(0) != 0;
    // With 50 rows this is index 40 * 25 + 20 = 1020, box 1021 at (4040, 3040), and the view
    // covers 3240 to 4840 by 2540 to 3540.
    Box& box = d.boxes[kColumns * (kRows / 2) + kColumns / 2];
    const QRectF view(box.log_x - 800, box.log_y - 500, 1600, 1000);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    double step = 1;
    for (auto _ : state) {
        // The box goes 2 left and 1 up, then back, so it never drifts out of the view however many
        // iterations run.
        step = -step;
        d.dirty = QRectF();
        d.move_box(box, 2 * step, step);
        d.canvas.apply_layering_now();
        // Read after the pass, so that areas reported during the pass are painted too.
        const QRectF area = dirty_only ? d.dirty.intersected(view) : view;
        QPainter painter(&image);
        // Comes before the clip and the fill, because area is in canvas coordinates and needs the
        // same shift as the items.
        painter.translate(-view.topLeft());
        painter.setClipRect(area);
        // The image starts with undefined contents and keeps the previous step's pixels, so the
        // area is wiped before painting.
        painter.fillRect(area, Qt::white);
        d.canvas.paint(painter, area);
    }
    state.SetLabel(dirty_only ? "paint changed area" : "paint whole view");
}
BENCHMARK(BM_DragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Deleting every item, as opening a document over an open one does first
// ("all"), and deleting most of them by a tag they share.
void BM_DeleteItems(benchmark::State& state) {
    const bool all = state.range(0) == 0;
    std::size_t items = 0;
    for (auto _ : state) {
        // Deleting uses up the diagram, so each iteration builds its own with the clock stopped.
        state.PauseTiming();
        auto d = std::make_unique<Diagram>();
        items = d->canvas.item_count();
        state.ResumeTiming();
        d->canvas.delete_tag(all ? "all" : "box");
        state.PauseTiming();
        // Destroyed here, while the clock is stopped; left to the end of the scope, its destructor
        // would count as deletion time.
        d.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
    state.SetLabel(all ? "delete_tag(\"all\")" : "delete_tag(\"box\"): the boxes' items");
}
BENCHMARK(BM_DeleteItems)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
