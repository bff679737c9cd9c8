// One character typed into the search field in a diagram of 5,000 elements:
// 2,500 production boxes with all 18 fields filled (90,000 box texts: label
// and value of each field) and 2,500 material flows docked box to box, each
// with its four labels filled (10,000 more texts).
//
//   build/bench_search
//
// Variants: the first character of a term (every text is examined, half of
// them turn red), a further character that narrows the matches (two thirds of
// them go back to their colour), and a character that changes nothing on the
// canvas; and the first keystroke after the boxes were laid out anew (zoom,
// loading), when no text is known yet. Every iteration is one keystroke: the
// character typed, then taken back at the next.
// Goal: at most 16 ms per keystroke (a 60 Hz frame).

#include "bench/bench_box_services.h"
#include "bench/bench_interaction.h"
#include "bench/bench_main.h"
#include "elements/element_text_edits.h"
#include "interaction/interaction_context.h"
#include "interaction/text_search.h"

#include <iostream>
#include <memory>
#include <vector>

namespace {

using namespace zv;

constexpr int kBoxes = 2500;

struct Scene : bench::BenchInteraction {
    std::size_t texts_searched = 0;

    Scene() {
        // Values such as "Wert 17 für max. Zykluszeit": labels and values
        // hold the field names.
        bench::add_filled_boxes_with_flows(*this, kBoxes, [](int i, const FieldDefinition& field) {
            return QString("Wert %1 für %2").arg(i).arg(QString::fromStdString(field.field_name));
        });
        for (const int id : diagram.registries.connectors.keys())
            _set_connector_labels(elements, id, std::vector<QString>(4, QString("Fluss %1").arg(id)), false);
        canvas.apply_layering_now();
        texts_searched = _collect_searchable_canvas_text_items(diagram.registries, canvas).size();
    }

    std::size_t red_texts() const { return session.search.search_highlight_matches.size(); }
};

Scene& scene() { return bench::made_once<Scene>(); }

// One keystroke per iteration: `added` typed after `before`, then taken
// back at the next iteration, and so on.
void keystrokes(benchmark::State& state, const QString& before, const QString& added, const char* label,
                bool texts_unknown = false) {
    Scene& s = scene();
    _on_search_text_changed(s.ictx, before);
    std::size_t red_with_character = 0;
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        if (texts_unknown) s.session.search.text_cache = SearchTextCache{};
        _on_search_text_changed(s.ictx, typed ? before + added : before);
        if (typed) red_with_character = s.red_texts();
    }
    _on_search_text_changed(s.ictx, "");
    state.counters["texts"] = static_cast<double>(s.texts_searched);
    state.counters["red"] = static_cast<double>(red_with_character);
    state.SetLabel(label);
}

// From an empty field: every text is examined and 50,000 turn red (and back).
void BM_FirstCharacter(benchmark::State& state) { keystrokes(state, "", "z", "'' <-> 'z'"); }
BENCHMARK(BM_FirstCharacter)->Unit(benchmark::kMillisecond);

// Three fields of every box match "arbeit", one of them "arbeits".
void BM_NarrowingCharacter(benchmark::State& state) { keystrokes(state, "arbeit", "s", "'arbeit' <-> 'arbeits'"); }
BENCHMARK(BM_NarrowingCharacter)->Unit(benchmark::kMillisecond);

// Nothing matches before or after: every text is examined, none changes.
void BM_CharacterWithoutChange(benchmark::State& state) { keystrokes(state, "q", "x", "'q' <-> 'qx'"); }
BENCHMARK(BM_CharacterWithoutChange)->Unit(benchmark::kMillisecond);

// As after a zoom or loading: every text is read from the canvas again.
void BM_CharacterAfterRelayout(benchmark::State& state) {
    keystrokes(state, "q", "x", "'q' <-> 'qx', no text known", true);
}
BENCHMARK(BM_CharacterAfterRelayout)->Unit(benchmark::kMillisecond);

// For comparison: the canvas's own cost of recolouring 50,000 of the texts,
// what a keystroke that turns that many red cannot go below.
void BM_RecolourOnly(benchmark::State& state) {
    Scene& s = scene();
    const std::vector<ItemId> all = _collect_searchable_canvas_text_items(s.diagram.registries, s.canvas);
    std::vector<ItemId> half;
    for (std::size_t i = 0; i < all.size(); i += 2) half.push_back(all[i]);
    const QColor black("#000000");
    for (auto _ : state)
        for (const ItemId id : half) s.canvas.itemconfigure(id, [&](canvas::ItemOptions& o) { o.fill = black; });
    state.counters["texts"] = static_cast<double>(half.size());
    state.SetLabel("itemconfigure of the fill only");
}
BENCHMARK(BM_RecolourOnly)->Unit(benchmark::kMillisecond);

}  // namespace

ZV_BENCHMARK_QT_MAIN()
