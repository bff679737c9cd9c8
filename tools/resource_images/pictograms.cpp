#include "tools/resource_images/pictograms.h"

#include "tools/resource_images/drawing_kit.h"

#include <QPainterPath>
#include <QTransform>
#include <array>
#include <map>

namespace zv::resources {
namespace {

// Code points of the icon font's glyphs that serve as they are.
namespace glyph {
// These values lie in Unicode's private use area, so they mean something only in the icon font;
// with another font the same numbers give other signs or none.
constexpr char32_t boat = 0xeff5;          // directions_boat_filled
constexpr char32_t flight = 0xe539;
constexpr char32_t train = 0xe570;
constexpr char32_t truck = 0xe558;         // local_shipping
constexpr char32_t bolt = 0xea0b;
constexpr char32_t robot_arm = 0xf049;     // precision_manufacturing
constexpr char32_t walk = 0xe536;          // directions_walk
constexpr char32_t mail = 0xe158;
constexpr char32_t document = 0xe873;      // description
constexpr char32_t call = 0xe0b0;
constexpr char32_t chat = 0xe0b7;
constexpr char32_t groups = 0xf233;
constexpr char32_t laptop = 0xe31e;
constexpr char32_t eye = 0xe8f4;           // visibility
constexpr char32_t warehouse = 0xebb8;
constexpr char32_t basket = 0xe8cb;        // shopping_basket
constexpr char32_t question = 0xeb8b;      // question_mark
constexpr char32_t gear = 0xe8b8;          // settings
constexpr char32_t cart = 0xe8cc;          // shopping_cart
}  // namespace glyph

// The tables below name these values, so their order is free except for the first: an array slot
// left without an initialiser holds value 0, which is same.
enum class Pictogram {
    same, unclear, connector,
    ship, airplane, train, truck, e_trolley, forklift, reach_truck, milk_run, agv, overhead_conveyor,
    belt_conveyor, roller_conveyor, robot_arm, pallet_jack, hand_cart, manual_carry, humanoid,
    it_connection, email, paper, phone, messenger, online_collaboration, spreadsheet, meeting, go_and_see,
    heijunka_board, kanban_object, signal_kanban, production_kanban, withdrawal_kanban, kanban_box,
    kanban_bundling,
    warehouse, supermarket, official_buffer, wild_storage, picking, unpacking, packing,
};

// The number counts within its family, so one number can mean different things: 1 is a ship for
// material, an IT connection for information and a warehouse for material stock. Push and pull
// families share a table because they differ in nothing drawn here. A number beyond its table
// makes at() throw std::out_of_range.
Pictogram pictogram_for(const SymbolEntry& entry) {
    using P = Pictogram;
    // The position is the symbol's number, so number 6 gives the forklift. Inserting an entry in
    // the middle would shift the pictogram of each later number; new ones belong at the end, with
    // the array size raised to match.
    static const std::array<P, 18> material{
        P::same, P::ship, P::airplane, P::train, P::truck, P::e_trolley, P::forklift, P::reach_truck,
        P::milk_run, P::agv, P::overhead_conveyor, P::belt_conveyor, P::roller_conveyor, P::robot_arm,
        P::pallet_jack, P::hand_cart, P::manual_carry, P::humanoid};
    static const std::array<P, 17> information{
        P::same, P::it_connection, P::email, P::paper, P::phone, P::messenger, P::online_collaboration,
        P::spreadsheet, P::meeting, P::go_and_see, P::heijunka_board, P::kanban_object, P::signal_kanban,
        P::production_kanban, P::withdrawal_kanban, P::kanban_box, P::kanban_bundling};
    static const std::array<P, 8> stock{P::same, P::warehouse, P::supermarket, P::official_buffer,
                                        P::wild_storage, P::picking, P::unpacking, P::packing};
    // Has its own numbering although it reuses pictograms of the information table: the kanban box
    // is 1 here and 15 there.
    static const std::array<P, 4> information_stock{P::same, P::kanban_box, P::kanban_bundling, P::heijunka_board};
    // The unclear and connector families return without reading the number, so it may hold
    // anything for them.
    switch (entry.family) {
    case SymbolFamily::unclear_material:
    case SymbolFamily::unclear_information:
    case SymbolFamily::unclear_box: return P::unclear;
    case SymbolFamily::box_connector: return P::connector;
    case SymbolFamily::push_material:
    case SymbolFamily::pull_material: return material.at(entry.number);
    case SymbolFamily::push_info:
    case SymbolFamily::pull_info: return information.at(entry.number);
    case SymbolFamily::rhomb_material: return stock.at(entry.number);
    case SymbolFamily::rhomb_information: return information_stock.at(entry.number);
    }
    // Reached only by a family value that none of the cases names.
    return P::unclear;
}

// ---- shapes shared by several pictograms (all on the 24-unit grid) --------

QPainterPath rect_path(qreal x1, qreal y1, qreal x2, qreal y2, qreal radius = 1.0) {
    // Takes two opposite corners, unlike the QRectF literals in the drawing functions, which take
    // a corner and a size. A radius of 0 gives sharp corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), radius, radius);
    return path;
}

// A carton: a filled box with a lighter tape band across its top.
void carton(GridFrame& g, const QRectF& r, const PictogramStyle& s, qreal angle = 0.0) {
    // The origin moves to the carton's centre and the box is drawn around it, so the angle tilts
    // the carton in place. A positive angle turns clockwise, as the y axis points down. The save
    // and restore pair keeps the tilt from reaching the next shape.
    QPainter& p = g.painter();
    p.save();
    p.translate(r.center());
    p.rotate(angle);
    const QRectF local(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    g.rounded_rect(local, 0.8, s.accent);
    // The tape scales with the carton while the corner radius stays fixed: a carton 10 wide and
    // 8.4 high gets a band 2.2 wide that runs about 3.5 down from the top edge.
    const qreal tape = r.width() * 0.22;
    g.fill(rect_path(-tape / 2, local.top(), tape / 2, local.top() + r.height() * 0.42, 0.0), s.paper);
    p.restore();
}

// The paper hub is 38 percent of the radius, so a wheel of radius 2.6 has a hub of about 1. Very
// small wheels are drawn elsewhere as plain discs.
void wheel(GridFrame& g, QPointF centre, qreal radius, const PictogramStyle& s) {
    g.disc(centre, radius, s.ink);
    g.disc(centre, radius * 0.38, s.paper);
}

// A kanban card: a landscape card with its upper right corner cut off, told
// apart from a sheet of paper by its shape and the punched hole.
QPainterPath card_outline(const QRectF& r) {
    // The cut is taken from the height alone and used in both directions, so the corner is cut at
    // 45 degrees whatever the card's width. A card 15 high loses 4.8 units each way.
    const qreal cut = r.height() * 0.32;
    QPainterPath path(r.topLeft());
    path.lineTo(r.right() - cut, r.top());
    path.lineTo(r.right(), r.top() + cut);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    return path;
}

// The paper fill comes before the outline and makes the card opaque, which lets overlapping cards
// hide each other in the order they are drawn. The angle turns the card about its centre, as with
// the carton.
void kanban_card(GridFrame& g, const QRectF& r, const PictogramStyle& s, qreal stroke = 1.8, qreal angle = 0.0) {
    QPainter& p = g.painter();
    p.save();
    p.translate(r.center());
    p.rotate(angle);
    const QRectF local(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    const QPainterPath outline = card_outline(local);
    g.fill(outline, s.paper);
    g.stroke(outline, s.ink, stroke);
    // The hole is measured from the height in both directions, so it keeps its place in the corner
    // on wider cards. On a card 21 by 15 its radius is 1.35 and its centre lies 3.6 from the left
    // and 3.9 from the top.
    const qreal hole = r.height() * 0.09;
    g.disc(QPointF(local.left() + r.height() * 0.24, local.top() + r.height() * 0.26), hole, s.ink);
    p.restore();
}

// ---- the pictograms -------------------------------------------------------

// The first symbol of a family and the unclear symbols carry signs, not
// words: "=" and "?" read at 44 pixels in every language, where a word
// fitted into the badge would be four or five pixels tall.
void draw_same(GridFrame& g, const PictogramStyle& s) {
    g.rounded_rect(QRectF(3.5, 6.4, 17, 4.2), 1.2, s.ink);
    g.rounded_rect(QRectF(3.5, 13.4, 17, 4.2), 1.2, s.ink);
}

void draw_unclear(GridFrame& g, const PictogramStyle& s) {
    g.glyph(glyph::question, QRectF(-1, -1, 26, 26), s.ink);
}

void draw_connector(GridFrame& g, const PictogramStyle& s) {
    g.line(QPointF(6, 18), QPointF(18, 6), s.ink, 3.0);
    g.disc(QPointF(6, 18), 3.6, s.ink);
    g.disc(QPointF(18, 6), 3.6, s.ink);
}

void draw_it_connection(GridFrame& g, const PictogramStyle& s) {
    // the electronic information arrow of value stream maps: a zig-zag line
    QPainterPath zigzag(QPointF(1.4, 7.2));
    zigzag.lineTo(13.2, 7.2);
    zigzag.lineTo(9.4, 16.4);
    zigzag.lineTo(18.2, 16.4);
    // Stroked with its own pen to get flat ends and pointed corners. The line ends at 18.2, one
    // unit inside the arrow head whose back edge is at 17.2, so no gap shows between them.
    g.painter().strokePath(zigzag, QPen(s.ink, 2.8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QPainterPath head(QPointF(23.2, 16.4));
    head.lineTo(17.2, 11.6);
    head.lineTo(17.2, 21.2);
    head.closeSubpath();
    g.fill(head, s.ink);
}

void draw_airplane(GridFrame& g, const PictogramStyle& s) {
    QPainter& p = g.painter();
    p.save();
    // The two translations make the turn happen about the grid's centre (12, 12). Without the
    // second one the glyph would land at x from -12 to 12 and y from 12 to 36, largely outside the
    // square.
    p.translate(12, 12);
    p.rotate(90);  // heading along the flow, to the right
    p.translate(-12, -12);
    g.glyph(glyph::flight, QRectF(0, 0, 24, 24), s.ink);
    p.restore();
}

void draw_hand_cart(GridFrame& g, const PictogramStyle& s) {
    carton(g, QRectF(3.5, 8.5, 7, 7), s);
    carton(g, QRectF(11, 10.5, 5.5, 5), s);
    g.fill(rect_path(2.5, 15.6, 19.5, 17.6, 0.6), s.ink);
    // The handle starts at y = 16, inside the platform that spans 15.6 to 17.6, so that the two
    // join without a seam.
    QPainterPath handle(QPointF(18.5, 16));
    handle.lineTo(18.5, 5.5);
    handle.quadTo(18.5, 4, 20.5, 4);
    handle.lineTo(22, 4);
    g.stroke(handle, s.ink, 2.0);
    wheel(g, QPointF(6, 19.8), 2.1, s);
    wheel(g, QPointF(16, 19.8), 2.1, s);
}

void draw_e_trolley(GridFrame& g, const PictogramStyle& s) {
    // a platform cart driven from a battery and motor body at its front,
    // where the hand cart has only its handle
    carton(g, QRectF(2.6, 9, 8.2, 6.6), s);
    g.fill(rect_path(1.6, 15.6, 22.4, 17.6, 0.6), s.ink);
    g.fill(rect_path(12.2, 6.4, 22.4, 16, 1.2), s.ink);
    // A battery is cut out of the dark body in paper colour, and the bolt is then set into it in
    // ink. The terminal reaches down to 9.2 and so overlaps the battery's top at 9, which joins
    // them into one shape.
    g.fill(rect_path(14, 9, 20.6, 14.2, 0.5), s.paper);
    g.fill(rect_path(15.9, 7.9, 18.7, 9.2, 0.2), s.paper);  // the battery's terminal
    g.glyph(glyph::bolt, QRectF(14.5, 8.8, 5.6, 5.6), s.ink);
    g.line(QPointF(21, 6.4), QPointF(22.4, 1.8), s.ink, 1.9);
    wheel(g, QPointF(5.4, 19.8), 2.2, s);
    wheel(g, QPointF(18.2, 19.8), 2.2, s);
}

// Only the top of the mast is variable; its foot stays at 19, and the forks and load are left to
// the caller. The wheels come last so that their light hubs show on top of the body.
void forklift_body(GridFrame& g, const PictogramStyle& s, qreal mast_top) {
    // counterweight body with the driver's cab and overhead guard
    g.fill(rect_path(2, 10.5, 15.5, 17, 1.2), s.ink);
    QPainterPath guard(QPointF(4, 10.5));
    guard.lineTo(4, 4.5);
    guard.lineTo(10, 4.5);
    guard.lineTo(13, 10.5);
    g.stroke(guard, s.ink, 1.7);
    // mast
    g.fill(rect_path(16.2, mast_top, 17.9, 19, 0.4), s.ink);
    wheel(g, QPointF(5.5, 18.6), 2.6, s);
    wheel(g, QPointF(13, 18.6), 2.6, s);
}

void draw_forklift(GridFrame& g, const PictogramStyle& s) {
    forklift_body(g, s, 3.0);
    // The fork starts at 16.5, within the mast's width of 16.2 to 17.9, so it appears to grow out
    // of the mast. The carton ends at 18.9, just above the fork's top at 19.2.
    g.fill(rect_path(16.5, 19.2, 23.2, 20.8, 0.4), s.ink);
    carton(g, QRectF(18.3, 13, 4.9, 5.9), s);
}

void draw_reach_truck(GridFrame& g, const PictogramStyle& s) {
    // a compact body, a mast reaching to the top with the load lifted high,
    // and the outrigger legs running ahead of the mast on the floor
    g.fill(rect_path(1.2, 9.6, 10.4, 18, 1.2), s.ink);
    QPainterPath guard(QPointF(2.4, 9.6));
    guard.lineTo(2.4, 4.4);
    guard.lineTo(8.6, 4.4);
    guard.lineTo(9.6, 9.6);
    g.stroke(guard, s.ink, 1.7);
    g.fill(rect_path(10.8, 0.4, 13.4, 18.4, 0.4), s.ink);
    // The raised fork starts at the mast's right edge, 13.4, and its top at 7.6 is exactly where
    // the lifted carton ends. Moving one of them means moving the other.
    g.fill(rect_path(13.4, 7.6, 22.4, 9.2, 0.4), s.ink);
    carton(g, QRectF(14.2, 1.2, 8.2, 6.4), s);
    g.fill(rect_path(10, 17.6, 23, 19.6, 0.7), s.ink);
    wheel(g, QPointF(4.8, 19.4), 2.6, s);
    g.disc(QPointF(21.2, 21), 1.6, s.ink);
    g.disc(QPointF(14.2, 21), 1.6, s.ink);
}

void draw_milk_run(GridFrame& g, const PictogramStyle& s) {
    // a tugger train: the tractor pulls its wagons from stop to stop
    for (const qreal x : {0.4, 7.8}) {
        carton(g, QRectF(x + 0.4, 8.4, 6.2, 6.6), s);
        g.fill(rect_path(x, 15, x + 7, 17, 0.5), s.ink);
        g.disc(QPointF(x + 1.8, 18.6), 1.9, s.ink);
        g.disc(QPointF(x + 5.2, 18.6), 1.9, s.ink);
        g.line(QPointF(x + 7, 16), QPointF(x + 7.8, 16), s.ink, 1.6);
    }
    g.fill(rect_path(15.6, 10.2, 23.4, 17.4, 1.2), s.ink);
    QPainterPath cab(QPointF(16.8, 10.2));
    cab.lineTo(16.8, 4.8);
    cab.lineTo(21.6, 4.8);
    cab.lineTo(22.8, 10.2);
    g.stroke(cab, s.ink, 2.0);
    wheel(g, QPointF(18.2, 18.4), 2.5, s);
    g.disc(QPointF(22, 18.9), 1.9, s.ink);
    // the stops along the route
    for (const qreal x : {3.0, 11.0, 19.0}) g.disc(QPointF(x, 22.6), 1.3, s.accent);
}

void draw_agv(GridFrame& g, const PictogramStyle& s) {
    // a low driverless platform under its load, its scanner sending, on the
    // guide track it follows; no cab, no driver
    carton(g, QRectF(4, 4.4, 10.5, 7.6), s);
    g.fill(rect_path(1.2, 12, 22.8, 18.4, 2.0), s.ink);
    g.disc(QPointF(19.6, 15.2), 1.5, s.paper);
    for (const qreal r : {2.6, 5.6}) {
        QPainterPath wave;
        const QRectF box(19.6 - r, 9.6 - r, 2 * r, 2 * r);
        wave.arcMoveTo(box, 20);
        wave.arcTo(box, 20, 70);
        g.stroke(wave, s.ink, 2.0);
    }
    g.disc(QPointF(5.6, 19.6), 1.9, s.ink);
    g.disc(QPointF(18.4, 19.6), 1.9, s.ink);
    for (const qreal x : {1.5, 9.5, 17.5}) g.fill(rect_path(x, 22.2, x + 5, 23.6, 0.5), s.accent);
}

void draw_overhead_conveyor(GridFrame& g, const PictogramStyle& s) {
    g.fill(rect_path(1, 2.5, 23, 4.6, 0.8), s.ink);
    for (const qreal x : {7.0, 17.0}) {
        g.disc(QPointF(x - 1.6, 5.4), 1.1, s.ink);
        g.disc(QPointF(x + 1.6, 5.4), 1.1, s.ink);
        g.line(QPointF(x, 5.5), QPointF(x, 10), s.ink, 1.5);
        // The hook is a bracket open at the bottom whose ends stop at 11.6, the top edge of the
        // carton, so the load appears to hang from it.
        QPainterPath hook(QPointF(x - 3.2, 11.6));
        hook.lineTo(x - 3.2, 10);
        hook.lineTo(x + 3.2, 10);
        hook.lineTo(x + 3.2, 11.6);
        g.stroke(hook, s.ink, 1.5);
        carton(g, QRectF(x - 3.8, 11.6, 7.6, 7.6), s);
    }
}

void draw_belt_conveyor(GridFrame& g, const PictogramStyle& s) {
    // one closed band running round two end rollers, the load riding on it
    carton(g, QRectF(6.5, 3.2, 11, 9.2), s);
    g.fill(rect_path(1.2, 12.8, 22.8, 21.6, 4.4), s.ink);
    for (const qreal x : {5.4, 18.6}) {
        g.disc(QPointF(x, 17.2), 2.6, s.paper);
        g.disc(QPointF(x, 17.2), 1.3, s.ink);
    }
}

void draw_roller_conveyor(GridFrame& g, const PictogramStyle& s) {
    // loads in a row on separate rollers, with daylight between the rollers,
    // on a frame with legs
    carton(g, QRectF(1.8, 3.6, 9, 8.2), s);
    carton(g, QRectF(13.2, 3.6, 9, 8.2), s);
    for (int i = 0; i < 4; ++i) {
        const QPointF centre(3.4 + i * 5.73, 14.4);
        g.disc(centre, 2.3, s.ink);
        g.disc(centre, 1.0, s.paper);
    }
    g.fill(rect_path(1, 17.9, 23, 19.1, 0.5), s.ink);
    g.fill(rect_path(2.8, 18.6, 4.6, 23.4, 0.4), s.ink);
    g.fill(rect_path(19.4, 18.6, 21.2, 23.4, 0.4), s.ink);
}

void draw_pallet_jack(GridFrame& g, const PictogramStyle& s) {
    // a pallet with its load on long low forks, pulled by the tiller
    carton(g, QRectF(9.5, 6, 12, 8.2), s);
    g.fill(rect_path(8.8, 14.4, 22.5, 15.6, 0.2), s.ink);
    // Three equally spaced blocks carry the pallet's deck. The last runs from 21.1 to 22.5 and so
    // ends flush with the deck. They fill the height from 15.6 down to 17.2, where the forks
    // begin.
    for (const qreal x : {8.8, 14.95, 21.1}) g.fill(rect_path(x, 15.6, x + 1.4, 17.2, 0.1), s.ink);
    g.fill(rect_path(5, 17.2, 23, 18.8, 0.5), s.ink);
    g.line(QPointF(6.2, 17.4), QPointF(2.8, 4.6), s.ink, 1.9);
    g.line(QPointF(1, 4.2), QPointF(5, 3.2), s.ink, 2.2);
    wheel(g, QPointF(6.8, 20.2), 2.0, s);
    g.disc(QPointF(21, 19.9), 1.2, s.ink);
}

void draw_manual_carry(GridFrame& g, const PictogramStyle& s) {
    // The walker is shifted to the left to make room for the load, which is drawn afterwards and
    // covers the part of the figure behind it.
    g.glyph(glyph::walk, QRectF(-1.5, 0, 22, 24), s.ink);
    carton(g, QRectF(13.2, 7.6, 8.2, 7.2), s);
}

void draw_humanoid(GridFrame& g, const PictogramStyle& s) {
    g.line(QPointF(12, 0.9), QPointF(12, 2.6), s.ink, 1.3);
    g.disc(QPointF(12, 0.9), 1.0, s.ink);
    g.fill(rect_path(8.3, 2.4, 15.7, 8.2, 1.6), s.ink);
    // The eyes are paper discs on the ink head and need it to be filled already; the accent bar on
    // the chest depends on the body in the same way.
    g.disc(QPointF(10.5, 5.3), 0.95, s.paper);
    g.disc(QPointF(13.5, 5.3), 0.95, s.paper);
    g.fill(rect_path(7.2, 9.2, 16.8, 16.4, 1.5), s.ink);
    g.fill(rect_path(10, 11.2, 14, 12.6, 0.6), s.accent);
    g.line(QPointF(5.3, 10.6), QPointF(4.2, 16.2), s.ink, 2.0);
    g.line(QPointF(18.7, 10.6), QPointF(19.8, 16.2), s.ink, 2.0);
    g.line(QPointF(9.9, 17), QPointF(9.9, 22.6), s.ink, 2.4);
    g.line(QPointF(14.1, 17), QPointF(14.1, 22.6), s.ink, 2.4);
}

void draw_online_collaboration(GridFrame& g, const PictogramStyle& s) {
    g.glyph(glyph::laptop, QRectF(0, 0, 24, 24), s.ink);
    g.glyph(glyph::groups, QRectF(6.3, 4.2, 11.4, 11.4), s.ink);
}

void draw_spreadsheet(GridFrame& g, const PictogramStyle& s) {
    // a sheet with a solid header row over lined cells
    const QRectF sheet(2.5, 3, 19, 18);
    g.fill(rect_path(sheet.left(), sheet.top(), sheet.right(), sheet.bottom(), 1.4), s.ink);
    // The paper area leaves an ink border and the strip above 8.2, which is the solid header row.
    // The grid lines are then drawn back over it in ink.
    g.fill(rect_path(3.9, 8.2, 20.1, 19.6, 0.4), s.paper);
    for (const qreal y : {12.0, 15.8}) g.fill(rect_path(3.9, y - 0.5, 20.1, y + 0.5, 0), s.ink);
    for (const qreal x : {8.6, 14.4}) g.fill(rect_path(x - 0.5, 8.2, x + 0.5, 19.6, 0), s.ink);
    // Fills one cell exactly. The column lines, one unit wide around 8.6 and 14.4, leave 9.1 to
    // 13.9 free, and the row lines around 12 and 15.8 leave 12.5 to 15.3. If the lines move, these
    // corners have to follow.
    g.fill(rect_path(9.1, 12.5, 13.9, 15.3, 0), s.accent);
}

void draw_go_and_see(GridFrame& g, const PictogramStyle& s) {
    g.glyph(glyph::walk, QRectF(-2, 3, 21, 21), s.ink);
    // A paper disc around the eye's centre blanks out the walker behind it, so that two ink glyphs
    // do not run into one blot. It must come between the two glyphs.
    g.disc(QPointF(17.4, 6.4), 5.6, s.paper);
    g.glyph(glyph::eye, QRectF(11.6, 0.6, 11.6, 11.6), s.ink);
}

void draw_heijunka_board(GridFrame& g, const PictogramStyle& s) {
    // a levelling box: rows of slots, one per time interval, each holding
    // its cards behind the slot's front lip
    g.fill(rect_path(1.5, 2.5, 22.5, 21.5, 1.2), s.ink);
    const int columns = 3, rows = 2;
    const qreal inset = 1.3, gap = 1.3;
    // The slots share what is left of the 21 by 19 board after the border and the gaps: (21 - 2.6
    // - 2.6) / 3 is about 5.27 wide, and (19 - 2.6 - 1.3) / 2 is 7.55 high.
    const qreal cw = (21 - 2 * inset - gap * (columns - 1)) / columns;
    const qreal ch = (19 - 2 * inset - gap * (rows - 1)) / rows;
    // Chooses the card colour for each slot, 1 for accent and otherwise ink. Its dimensions are
    // written out separately, so they must be changed together with the row and column counts
    // above.
    constexpr int pattern[2][3] = {{1, 2, 1}, {2, 1, 2}};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const qreal x = 1.5 + inset + c * (cw + gap), y = 2.5 + inset + r * (ch + gap);
            g.fill(rect_path(x, y, x + cw, y + ch, 0.3), s.paper);
            const QColor card = pattern[r][c] == 1 ? s.accent : s.ink;
            g.fill(rect_path(x + 1.0, y + 1.0, x + cw - 1.0, y + ch * 0.7, 0.3), card);
            // The lip starts at 58 percent of the slot's height while the card reaches 70 percent,
            // so it hides the card's lower end. It is 0.2 wider than the slot on each side to
            // merge with the frame, which has the same colour.
            g.fill(rect_path(x - 0.2, y + ch * 0.58, x + cw + 0.2, y + ch + 0.2, 0.2), s.ink);
        }
    }
}

void draw_kanban_object(GridFrame& g, const PictogramStyle& s) {
    // a wide, low bin that travels as its own kanban: its card sits in the
    // label holder on its front, its grip cut into the rim
    QPainterPath bin(QPointF(1.2, 7));
    bin.lineTo(22.8, 7);
    bin.lineTo(21, 21.4);
    bin.lineTo(3, 21.4);
    bin.closeSubpath();
    g.fill(bin, s.ink);
    g.fill(rect_path(9, 8.6, 15, 10.6, 1.0), s.paper);
    kanban_card(g, QRectF(5.4, 12.4, 13.2, 7), s, 1.4);
}

void draw_signal_kanban(GridFrame& g, const PictogramStyle& s) {
    QPainterPath triangle(QPointF(2.6, 4.2));
    triangle.lineTo(21.4, 4.2);
    triangle.lineTo(12, 21);
    triangle.closeSubpath();
    g.fill(triangle, s.accent);
    g.stroke(triangle, s.ink, 2.2);
    g.disc(QPointF(12, 7.6), 1.3, s.ink);  // the hook it hangs on
}

// The production kanban is a plain card, the withdrawal kanban a dark card
// with its corner cut off: at 44 pixels the outlines tell them apart before
// their signs do.
void draw_production_kanban(GridFrame& g, const PictogramStyle& s) {
    QPainterPath card;
    card.addRoundedRect(QRectF(1.6, 4.4, 20.8, 15.2), 1.2, 1.2);
    g.fill(card, s.paper);
    g.stroke(card, s.ink, 2.6);
    g.glyph(glyph::gear, QRectF(5.2, 4.2, 13.6, 13.6), s.ink);
    g.fill(rect_path(4.6, 16.4, 19.4, 17.8, 0.5), s.accent);
}

void draw_withdrawal_kanban(GridFrame& g, const PictogramStyle& s) {
    const QPainterPath outline = card_outline(QRectF(1.2, 4, 21.6, 16));
    g.fill(outline, s.ink);
    g.stroke(outline, s.ink, 1.6);
    g.glyph(glyph::cart, QRectF(4.6, 6.2, 13.4, 13.4), s.paper);
}

void draw_kanban_box(GridFrame& g, const PictogramStyle& s) {
    // the kanban post: a box on a pole, the cards standing up out of its slot
    for (const qreal x : {6.2, 12.4}) {
        QPainterPath card;
        card.addRoundedRect(QRectF(x, 0.8, 5.4, 7.6), 0.6, 0.6);
        g.fill(card, s.accent);
        g.stroke(card, s.ink, 1.3);
    }
    g.fill(rect_path(2.6, 6.6, 21.4, 13.8, 1.2), s.ink);
    g.fill(rect_path(5.4, 8.4, 18.6, 10, 0.6), s.paper);
    g.fill(rect_path(10.6, 13, 13.4, 21.6, 0.3), s.ink);
    g.fill(rect_path(6, 20.6, 18, 23, 1.0), s.ink);
}

void draw_kanban_bundling(GridFrame& g, const PictogramStyle& s) {
    // cards collected into a bundle and held by a band
    const std::array<QPointF, 3> corners{QPointF(1.2, 10.8), QPointF(4, 7.2), QPointF(6.8, 3.6)};
    for (const QPointF corner : corners) kanban_card(g, QRectF(corner, QSizeF(16, 10.2)), s, 2.0);
    g.fill(rect_path(12.2, 1.6, 15.6, 22.4, 0.8), s.accent);
    g.stroke(rect_path(12.2, 1.6, 15.6, 22.4, 0.8), s.ink, 1.4);
}

void draw_supermarket(GridFrame& g, const PictogramStyle& s) {
    // the value stream supermarket: shelves open towards the consumer
    g.fill(rect_path(18, 2.5, 20.6, 21.5, 0.6), s.ink);
    // The shelves' tops at 11 and 19 are also the lower edges of the cartons below, which
    // therefore stand on them. The last shelf ends at 21.5, level with the upright.
    for (const qreal y : {2.5, 11.0, 19.0}) g.fill(rect_path(3.4, y, 20.6, y + 2.5, 0.6), s.ink);
    carton(g, QRectF(6.2, 6.2, 4.4, 4.8), s);
    carton(g, QRectF(11.4, 6.2, 4.4, 4.8), s);
    carton(g, QRectF(8.8, 14.2, 4.4, 4.8), s);
}

void draw_official_buffer(GridFrame& g, const PictogramStyle& s) {
    // stock kept on purpose: cartons stacked neatly on a pallet, in a marked place
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            carton(g, QRectF(2.8 + column * 6.3, 4.6 + row * 7.0, 5.8, 6.4), s);
        }
    }
    g.fill(rect_path(2, 18.4, 22, 20.2, 0.3), s.ink);
    for (const qreal x : {2.6, 11.1, 19.6}) g.fill(rect_path(x, 20.2, x + 1.8, 22, 0.1), s.ink);
    g.line(QPointF(1.6, 22.6), QPointF(3.2, 22.6), s.ink, 1.8);
    g.line(QPointF(20.8, 22.6), QPointF(22.4, 22.6), s.ink, 1.8);
}

void draw_wild_storage(GridFrame& g, const PictogramStyle& s) {
    // boxes put down wherever there was room
    carton(g, QRectF(2.4, 13.4, 7.2, 6.6), s, -9);
    carton(g, QRectF(13.8, 14, 7.2, 6.6), s, 14);
    carton(g, QRectF(8.2, 6.2, 7.2, 6.6), s, 22);
    g.fill(rect_path(1, 21.4, 23, 22.6, 0.6), s.ink);
    // The line and the disc below it form an exclamation mark beside the pile.
    g.line(QPointF(19.6, 2.2), QPointF(19.6, 7.6), s.ink, 2.2);
    g.disc(QPointF(19.6, 10.6), 1.2, s.ink);
}

// An open carton, its flaps folded outwards.
void open_box(GridFrame& g, const PictogramStyle& s) {
    // The flaps start on the box's upper edge at y = 13 and lean outwards, leaving the space
    // between them free for an arrow.
    g.fill(rect_path(4.5, 13, 19.5, 22, 0.8), s.ink);
    QPainterPath left(QPointF(4.5, 13));
    left.lineTo(1.2, 9.6);
    left.lineTo(3.2, 8.6);
    left.lineTo(7.6, 13);
    left.closeSubpath();
    QPainterPath right(QPointF(19.5, 13));
    right.lineTo(22.8, 9.6);
    right.lineTo(20.8, 8.6);
    right.lineTo(16.4, 13);
    right.closeSubpath();
    g.fill(left, s.ink);
    g.fill(right, s.ink);
}

void vertical_arrow(GridFrame& g, qreal x, qreal from_y, qreal to_y, const QColor& color) {
    // The sign lets one formula serve both directions, with y growing downwards. If both ends are
    // equal the arrow points up.
    const qreal direction = to_y > from_y ? 1.0 : -1.0;
    // The shaft stops 2.4 before the tip while the head is 3.4 long, so they overlap by one unit
    // and the blunt end of the shaft stays hidden in the head. For an arrow from 1.2 to 11.6 the
    // shaft ends at 9.2 and the head begins at 8.2.
    g.line(QPointF(x, from_y), QPointF(x, to_y - direction * 2.4), color, 2.2);
    QPainterPath head(QPointF(x, to_y));
    head.lineTo(x - 3.2, to_y - direction * 3.4);
    head.lineTo(x + 3.2, to_y - direction * 3.4);
    head.closeSubpath();
    g.fill(head, color);
}

void draw_packing(GridFrame& g, const PictogramStyle& s) {
    // the item goes down into the open box
    carton(g, QRectF(14.8, 1.4, 6.2, 5.4), s);
    // The direction of the arrow is the only difference from the unpacking pictogram; carton and
    // box are the same in both.
    vertical_arrow(g, 9.4, 1.2, 11.6, s.ink);
    open_box(g, s);
}

void draw_unpacking(GridFrame& g, const PictogramStyle& s) {
    // the item comes up out of the open box
    carton(g, QRectF(14.8, 1.4, 6.2, 5.4), s);
    vertical_arrow(g, 9.4, 11.6, 1.0, s.ink);
    open_box(g, s);
}

void draw_picking(GridFrame& g, const PictogramStyle& s) {
    // The basket is moved down by 3 units, so its square reaches past the grid's lower edge at 24,
    // to make room for the carton above it.
    g.glyph(glyph::basket, QRectF(0, 3, 24, 24), s.ink);
    carton(g, QRectF(9, 0.6, 6, 5.4), s);
}

using Painter = void (*)(GridFrame&, const PictogramStyle&);

// The code point is a template argument so that each glyph yields a function of the plain Painter
// type; a function taking it as a normal parameter would not fit into the table.
template <char32_t Glyph>
void draw_plain_glyph(GridFrame& g, const PictogramStyle& s) {
    g.glyph(Glyph, QRectF(0, 0, 24, 24), s.ink);
}

// Each pictogram in the enumeration has an entry here. A new one without an entry would still
// compile, but at() would throw std::out_of_range the first time it is drawn.
Painter painter_for(Pictogram pictogram) {
    using P = Pictogram;
    static const std::map<P, Painter> painters{
        {P::same, draw_same},
        {P::unclear, draw_unclear},
        {P::connector, draw_connector},
        {P::ship, draw_plain_glyph<glyph::boat>},
        {P::airplane, draw_airplane},
        {P::train, draw_plain_glyph<glyph::train>},
        {P::truck, draw_plain_glyph<glyph::truck>},
        {P::e_trolley, draw_e_trolley},
        {P::forklift, draw_forklift},
        {P::reach_truck, draw_reach_truck},
        {P::milk_run, draw_milk_run},
        {P::agv, draw_agv},
        {P::overhead_conveyor, draw_overhead_conveyor},
        {P::belt_conveyor, draw_belt_conveyor},
        {P::roller_conveyor, draw_roller_conveyor},
        {P::robot_arm, draw_plain_glyph<glyph::robot_arm>},
        {P::pallet_jack, draw_pallet_jack},
        {P::hand_cart, draw_hand_cart},
        {P::manual_carry, draw_manual_carry},
        {P::humanoid, draw_humanoid},
        {P::it_connection, draw_it_connection},
        {P::email, draw_plain_glyph<glyph::mail>},
        {P::paper, draw_plain_glyph<glyph::document>},
        {P::phone, draw_plain_glyph<glyph::call>},
        {P::messenger, draw_plain_glyph<glyph::chat>},
        {P::online_collaboration, draw_online_collaboration},
        {P::spreadsheet, draw_spreadsheet},
        {P::meeting, draw_plain_glyph<glyph::groups>},
        {P::go_and_see, draw_go_and_see},
        {P::heijunka_board, draw_heijunka_board},
        {P::kanban_object, draw_kanban_object},
        {P::signal_kanban, draw_signal_kanban},
        {P::production_kanban, draw_production_kanban},
        {P::withdrawal_kanban, draw_withdrawal_kanban},
        {P::kanban_box, draw_kanban_box},
        {P::kanban_bundling, draw_kanban_bundling},
        {P::warehouse, draw_plain_glyph<glyph::warehouse>},
        {P::supermarket, draw_supermarket},
        {P::official_buffer, draw_official_buffer},
        {P::wild_storage, draw_wild_storage},
        {P::picking, draw_picking},
        {P::unpacking, draw_unpacking},
        {P::packing, draw_packing},
    };
    return painters.at(pictogram);
}

}  // namespace

// The pictogram and its function are looked up before any shape is drawn, so a number outside its
// table throws with the box still empty. Badge words extend 3.5 grid units past the box on the
// left and right, so the caller has to leave room there.
void draw_pictogram(QPainter& painter, const SymbolEntry& entry, const QRectF& box, const PictogramStyle& style) {
    GridFrame grid(painter, box);
    painter_for(pictogram_for(entry))(grid, style);
}

}  // namespace zv::resources
