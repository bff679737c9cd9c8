#pragma once
// The stacking order of the item store, kept as runs: one run per layer key
// holding the items a layering pass put there, in their order, plus a bottom
// run (items lowered since the last pass) and a top run (items made or raised
// since). The order is the bottom run, the key runs by rank, the top run.
//
// A pass takes out only what is out of place (the bottom and top runs and the
// items whose key changed since) and puts each at the front or back of its
// key's run, which is where a stable sort by rank would put it. So a pass
// after a box drag costs the box's few new texts, however large the diagram.
//
// Positions are numbers that order entries bottom to top: the run's rank in
// the high bits, the place in the run below. Runs grow at both ends and a
// deleted entry leaves a hole, compacted away once a run holds more holes
// than items.

#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

namespace zv::canvas::detail {

class DisplayList {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    DisplayList();

    void push_top(std::uint32_t entry, std::uint32_t layer_key);
    void remove(std::uint32_t entry);
    // Removes every entry at once.
    void clear();
    // The entry keeps its place until the next pass moves it.
    void set_layer_key(std::uint32_t entry, std::uint32_t layer_key);
    // The meaning of the layer keys changed: the whole order is taken as it
    // stands into the top run, for the next pass to sort.
    void forget_order();

    // A number that orders entries bottom to top; valid until the next change.
    std::uint64_t position(std::uint32_t entry) const {
        const Place& p = place_[entry];
        return (std::uint64_t(runs_[p.run].order) << kOrderShift) + std::uint64_t(p.seq + kSeqBias);
    }
    std::size_t size() const { return live_; }

    template <class Visit>
    void for_each(Visit&& visit) const {
        visit_run(runs_[kBottomRun], visit);
        for (std::uint32_t r : runs_by_rank_) visit_run(runs_[r], visit);
        visit_run(runs_[kTopRun], visit);
    }

    // `entries` in stacking order; they move above (below) all others and keep
    // their order among themselves.
    void raise(const std::vector<std::uint32_t>& entries);
    void raise_one(std::uint32_t entry);
    void lower(const std::vector<std::uint32_t>& entries);

    // The pass: the order a stable sort by rank_of_key[layer key] gives.
    // Returns whether anything was out of place.
    bool sort_by_rank(const std::vector<std::uint32_t>& rank_of_key);
    // The same in two halves, for a caller that compares the order before
    // and after: the entries out of place (every pair of entries that the
    // pass swaps holds one of them), in stacking order; then the pass, which
    // puts exactly those in place.
    const std::vector<std::uint32_t>& collect_out_of_place();
    void place_out_of_place(const std::vector<std::uint32_t>& rank_of_key);

private:
    static constexpr std::uint32_t kBottomRun = 0;
    static constexpr std::uint32_t kTopRun = 1;
    static constexpr std::uint32_t kFirstKeyRun = 2;
    static constexpr int kOrderShift = 44;
    static constexpr std::int64_t kSeqBias = std::int64_t{1} << 43;
    static constexpr std::uint32_t kTopOrder = (1u << 19) + 1;

    struct Run {
        std::deque<std::uint32_t> members;  // entries, kNone for a hole
        std::int64_t front_seq = 0;       // place of members[0]
        std::size_t live = 0;
        std::uint32_t order = 0;          // 0 bottom, 1 + rank for a key, kTopOrder top
    };
    struct Place {
        std::uint32_t run = kNone;
        std::int64_t seq = 0;
    };

    template <class Visit>
    static void visit_run(const Run& run, Visit&& visit) {
        for (std::uint32_t e : run.members)
            if (e != kNone) visit(e);
    }
    static std::uint32_t run_of_key(std::uint32_t key) { return kFirstKeyRun + key; }
    void append(std::uint32_t run, std::uint32_t entry);
    void prepend(std::uint32_t run, std::uint32_t entry);
    void take_out(std::uint32_t entry);
    void compact_if_sparse(std::uint32_t run);
    void order_runs(const std::vector<std::uint32_t>& rank_of_key);

    std::vector<Run> runs_;
    std::vector<std::uint32_t> runs_by_rank_;  // key runs holding entries or not, by order
    std::vector<Place> place_;                 // by entry
    std::vector<std::uint32_t> key_;           // by entry: the current layer key
    std::vector<std::uint32_t> rekeyed_;       // entries in a key run whose key changed since
    std::size_t live_ = 0;

    // Buffers of the pass, kept to spare the allocations.
    std::vector<std::uint32_t> out_of_place_;
    std::vector<std::uint8_t> to_front_;
};

}  // namespace zv::canvas::detail
