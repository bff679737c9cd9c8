/*
 * Builds the sample diagram by calling the same element operations on an ElementContext in a fixed
 * order: boxes and their texts, the stock, the connectors, then the lead-time line and its sum.
 * Later steps depend on earlier ones, since connectors need the ports of existing boxes and the
 * stock, and the sum needs the ids and texts of finished meanders. Elements are referred to by
 * integer id and their records are looked up in ctx.registries, which all helpers share. Positions
 * are laid out in logical units and multiplied by the zoom level where a create function takes
 * canvas units.
 */
#include "tools/manual_figures/sample_value_stream.h"

#include "canvas/element_tags.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/element_text_edits.h"
#include "elements/meander_sums.h"
#include "elements/meanders.h"
#include "elements/rhombs.h"
#include "textfields/box_text_editor.h"

#include <map>

namespace zv::figures {
namespace {

// What the sample's boxes, stock and meanders say, per language.
struct SampleTexts {
    // The table in sample_texts fills these members by position, 17 strings per language. All are
    // QString, so a member moved or inserted here without the same change in each row still
    // compiles and puts texts in the wrong fields.
    QString customer_name, customer_role, customer_place;
    QString first_process, second_process;
    QString cycle_time_1, cycle_time_2, staff_1, staff_2, oee_1;
    QString stock_label;
    QString pull_frequency, delivery_frequency;
    // Days on the lead-time line: processing, waiting in the stock, processing,
    // waiting for the delivery. Whole days, so that no decimal point of an
    // English text stands beside the decimal comma the sum always writes.
    QString process_1, wait_stock, process_2, wait_delivery;
};

const SampleTexts& sample_texts(const std::string& language) {
    static const std::map<std::string, SampleTexts> texts = {
        {"de",
         {"Autohaus Berger", "Kunde", "Linz", "Sägen", "Montage", "45 s", "60 s", "2", "3", "82 %",
          "Rohteile 1.200 Stk.", "stündlich", "täglich", "1", "5", "1", "3"}},
        {"en",
         {"Berger Motors", "customer", "Leeds", "Sawing", "Assembly", "45 s", "60 s", "2", "3", "82 %",
          "Blanks 800 pcs", "hourly", "daily", "1", "5", "1", "3"}},
        {"es",
         {"Talleres Berger", "cliente", "Zaragoza", "Aserrado", "Montaje", "45 s", "60 s", "2", "3", "82 %",
          "Piezas en bruto 1.200 uds.", "cada hora", "diario", "1", "5", "1", "3"}},
    };
    // An unknown language falls back to the English texts, so the "en" row must stay. The returned
    // reference points into the static map and remains valid after the call.
    const auto found = texts.find(language);
    return found == texts.end() ? texts.at("en") : found->second;
}

BoxRecord& box_record(ElementContext& ctx, int box_id) { return *ctx.registries.boxes.find(box_id); }

// A material flow between two ports, both ends docked the way the connector
// interaction docks them, showing its symbol and, of its labels, only the
// frequency.
int docked_flow(ElementContext& ctx, std::string_view type, ItemId start_port, ItemId end_port,
                const std::string& symbol_key, const QString& frequency) {
    // Both ports must already have a centre on the canvas, as the results are dereferenced
    // unchecked.
    const QPointF from = *port_centre(ctx.canvas, start_port);
    const QPointF to = *port_centre(ctx.canvas, end_port);
    const int id = _create_connector(ctx, type, from.x(), from.y(), to.x(), to.y());
    if (id == 0) return 0;
    // Each end is first moved to its port and then registered there under the connector's id, the
    // same pair of steps for start and end.
    _move_connector_end_to_port(ctx, id, ConnectorEnd::start, start_port);
    register_docked_end(ctx, start_port, {id, ConnectorEnd::start});
    _move_connector_end_to_port(ctx, id, ConnectorEnd::end, end_port);
    register_docked_end(ctx, end_port, {id, ConnectorEnd::end});
    // The symbol is written straight into the record, so the geometry update below has to follow
    // for the drawing to take it up.
    ctx.registries.connectors.find(id)->dict_connector_symbol_key = symbol_key;
    // The frequency is the fourth label. With an empty frequency all four texts are empty.
    _set_connector_labels(ctx, id, {QString(), QString(), QString(), frequency}, false);
    _update_connector_canvas_geometry(ctx, id);
    return id;
}

// A meander between two logical x positions on the lead-time line.
int meander(ElementContext& ctx, std::string_view type, double x1, double x2, double y, const QString& days) {
    // Creation takes canvas units, while the end set below is logical and stays unscaled: at zoom
    // 1.5, x1 = 40 is passed as 60, but x2 = 240 is stored as 240.
    const int id = _create_meander(ctx, type, x1 * ctx.zoom_level, y * ctx.zoom_level);
    MeanderRecord& m = *ctx.registries.meanders.find(id);
    m.dict_meander_log_x2 = x2;
    _update_meander_canvas_geometry(ctx, id);
    _set_meander_text(ctx, id, days);
    return id;
}

QRectF united_area(ElementContext& ctx, const std::vector<std::string>& tags) {
    // Uniting with a null rectangle returns the other one, so the empty start value and elements
    // without drawn items do not pull the area towards the origin.
    QRectF area;
    for (const std::string& tag : tags) area = area.united(element_area(ctx, tag));
    return area;
}

}  // namespace

QRectF element_area(ElementContext& ctx, const std::string& element_tag) {
    return ctx.canvas.bbox(element_tag).value_or(QRectF());
}

void fill_box(ElementContext& ctx, int box_id, const std::vector<std::pair<std::string, QString>>& values,
              bool only_if_filled) {
    const std::string tag = make_element_tag(ElementKind::box, box_id);
    std::optional<BoxEditorState> state = box_editor_state_of(ctx, tag);
    // Without an editor state for this tag the box is left unchanged and the caller is not told.
    if (!state) return;
    if (only_if_filled) _choose_box_editor_bulk_rule(*state, VISIBILITY_IF_FILLED);
    std::vector<QString> texts;
    // The texts are collected in the order of shown_fields, one per field, because
    // _confirm_box_editor gets them without ids. A field not named in values keeps its initial
    // text, an id that is not shown is ignored, and of a repeated id the last value wins.
    for (const FieldDefinition& field : state->shown_fields) {
        QString text = box_editor_initial_text(*state, field);
        for (const auto& [id, value] : values)
            if (id == field.field_id) text = value;
        texts.push_back(text);
    }
    _confirm_box_editor(*state, texts);
    _apply_box_editor_result(ctx, tag, *state);
}

SampleValueStream build_sample_value_stream(ElementContext& ctx, const std::string& language) {
    const SampleTexts& t = sample_texts(language);
    const double z = ctx.zoom_level;
    SampleValueStream sample;

    // Processes from left to right with the stock between them, the customer last.
    auto box_at = [&](std::string_view type, double x, double y) {
        // x and y are logical; at zoom 1.5 a box at x = 380 is created at canvas x = 570. The id
        // is parsed from the new element's tag, which must be a valid one.
        return _split_element_tag(_create_box(ctx, type, x * z, y * z).element_tag)->id;
    };
    sample.first_process = box_at("production", 40, 60);
    sample.second_process = box_at("production", 380, 60);
    sample.customer = box_at("customer_supplier", 700, 60);
    fill_box(ctx, sample.first_process,
             {{"prozessname_produktion", t.first_process},
              {"mitarbeiteranzahl", t.staff_1},
              {"mittlere_zykluszeit", t.cycle_time_1},
              {"auslastung_oee", t.oee_1}},
             true);
    // No OEE is given here, so that field keeps the initial text the editor supplies.
    fill_box(ctx, sample.second_process,
             {{"prozessname_produktion", t.second_process},
              {"mitarbeiteranzahl", t.staff_2},
              {"mittlere_zykluszeit", t.cycle_time_2}},
             true);
    fill_box(ctx, sample.customer,
             {{"unternehmensname", t.customer_name}, {"rolle_kunde_lieferant", t.customer_role},
              {"land_ort", t.customer_place}},
             true);

    // A supermarket between the processes.
    sample.stock = _create_rhomb(ctx, "rhomb_material", 300 * z, 320 * z);
    _set_rhomb_label(ctx, sample.stock, t.stock_label);
    ctx.registries.rhombs.find(sample.stock)->dict_rhomb_symbol_key = "rhomb_material_02";
    _update_rhomb_canvas_geometry(ctx, sample.stock);

    // Ports: boxes top, right, bottom, left; rhombs left, top, right, bottom.
    // Pushed by forklift into the supermarket, pulled by hand cart, delivered by truck.
    const BoxRecord& first = box_record(ctx, sample.first_process);
    const BoxRecord& second = box_record(ctx, sample.second_process);
    const BoxRecord& customer = box_record(ctx, sample.customer);
    const RhombRecord& stock = *ctx.registries.rhombs.find(sample.stock);
    // The same index means different sides: 2 is the bottom of a box here, but the right of the
    // rhomb in the next call.
    docked_flow(ctx, "push_material_connector", first.dict_box_ports[2], stock.dict_rhomb_ports[0],
                "push_material_06", QString());
    docked_flow(ctx, "pull_material_connector", stock.dict_rhomb_ports[2], second.dict_box_ports[2],
                "pull_material_15", t.pull_frequency);
    docked_flow(ctx, "push_material_connector", second.dict_box_ports[1], customer.dict_box_ports[3],
                "push_material_04", t.delivery_frequency);

    // The lead-time line: processing below, waiting above, summed at its end.
    const double line_y = 500;
    // Each meander starts where the previous one ends, and the breaks follow the boxes: 40 and 380
    // are the left edges of the processes, 700 that of the customer.
    const int process_1 = meander(ctx, "meander_down", 40, 240, line_y, t.process_1);
    const int wait_stock = meander(ctx, "meander_up", 240, 380, line_y, t.wait_stock);
    const int process_2 = meander(ctx, "meander_down", 380, 580, line_y, t.process_2);
    const int wait_delivery = meander(ctx, "meander_up", 580, 700, line_y, t.wait_delivery);
    sample.meander_sum = _create_meander_sum(ctx, 720 * z, 460 * z);
    MeanderSumRecord& sum = *ctx.registries.meander_sums.find(sample.meander_sum);
    // The id lists must be set before the recalculation, which is given only the sum's id and the
    // target. Waiting times of 5 and 3 days go to the top, 8 in total, and processing times of 1
    // and 1 to the bottom, 2 in total.
    sum.dict_meander_sum_auto_top_meander_ids = {wait_stock, wait_delivery};
    sum.dict_meander_sum_auto_bottom_meander_ids = {process_1, process_2};
    _recalculate_meander_sum_auto_value(ctx, sample.meander_sum, MeanderSumTarget::auto_top);
    _recalculate_meander_sum_auto_value(ctx, sample.meander_sum, MeanderSumTarget::auto_bottom);
    _refresh_meander_sum_display_fields(ctx, sample.meander_sum);
    _update_meander_sum_fields(ctx, sample.meander_sum);

    std::vector<std::string> lead_time;
    // This takes every meander in the registry, not just the four above, so the area fits the
    // sample only if the diagram held no meanders before.
    for (const auto& [id, m] : ctx.registries.meanders) lead_time.push_back(make_element_tag(ElementKind::meander, id));
    lead_time.push_back(make_element_tag(ElementKind::meander_sum, sample.meander_sum));
    sample.lead_time_area = united_area(ctx, lead_time);
    return sample;
}

}  // namespace zv::figures
