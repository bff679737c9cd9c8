// The search in a diagram of 5,000 elements (ZV_BENCH_ELEMENTS sets the
// number).
//
//   build/bench_search
//
// BM_SearchKeystroke: one character typed into the header's search field of
// the real window, with the document opened through the open command (of
// every ten elements four production boxes with all fields filled, four
// flows, a node and a marker), until the view has painted the recoloured
// texts. The character is taken back outside the timing. Cases: the first
// character of a term, a character that narrows the matches, a character
// that changes no colour.
//
// Unit benchmarks (they call the search operation the field's text change
// calls, without the window, the field or the repaint): half the elements
// production boxes with all 18 fields filled (label and value of each field)
// and half material flows docked box to box, each with its four labels
// filled. Every iteration there is one keystroke: the character typed, then
// taken back at the next; the figure is the average of the two.
// Goal: at most 16 ms per keystroke (a 60 Hz frame) at 20,000 elements, at
// most 8 ms at 5,000.

#include "bench/bench_box_services.h"
#include "bench/bench_interaction.h"
#include "bench/bench_main.h"
#include "bench/bench_window.h"
#include "elements/element_text_edits.h"
#include "interaction/interaction_context.h"
#include "interaction/text_search.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <iostream>
#include <memory>
#include <vector>

namespace {

using namespace zv;

int boxes_wanted() { return bench::elements_wanted(5000) / 2; }

struct Scene : bench::BenchInteraction {
    std::size_t texts_searched = 0;

    Scene() {
        // Values such as "Wert 17 für max. Zykluszeit": labels and values
        // hold the field names.
        bench::add_filled_boxes_with_flows(*this, boxes_wanted(), [](int i, const FieldDefinition& field) {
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

// The real window with the document open.
struct SearchWindow : bench::WindowScene {
    SearchWindow() : WindowScene(bench::document_of(bench::elements_wanted(5000))) {}
};

struct KeystrokeCase {
    const char* before;
    char typed;
    const char* label;
};
constexpr KeystrokeCase kKeystrokes[] = {
    {"", 'z', "first character: '' -> 'z'"},
    {"arbeit", 's', "narrowing: 'arbeit' -> 'arbeits'"},
    {"q", 'x', "no colour changes: 'q' -> 'qx'"},
};

// One character typed into the search field and the view's repaint; the
// field is set back to the term before it outside the timing.
void BM_SearchKeystroke(benchmark::State& state) {
    SearchWindow& s = bench::made_once<SearchWindow>();
    const KeystrokeCase& c = kKeystrokes[state.range(0)];
    QLineEdit* field = s.tool->header().search_entry();
    const QString typed(QChar::fromLatin1(c.typed));
    std::size_t red = 0;
    long long paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(c.before);
        field->end(false);
        bench::paint_pending();
        const int paints_before = s.paints.paints;
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.typed - 'a'), Qt::NoModifier, typed);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c.typed - 'a'), Qt::NoModifier, typed);
        QApplication::sendEvent(field, &release);
        bench::paint_pending();
        state.PauseTiming();
        paints += s.paints.paints - paints_before;
        red = s.tool->session().search.search_highlight_matches.size();
        if (field->text() != QString(c.before) + typed) state.SkipWithError("the field did not take the character");
        state.ResumeTiming();
    }
    field->setText("");
    bench::paint_pending();
    state.counters["elements"] = s.size.elements();
    state.counters["red"] = static_cast<double>(red);
    state.counters["paints/step"] = double(paints) / double(state.iterations());
    state.SetLabel(c.label);
}
BENCHMARK(BM_SearchKeystroke)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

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
