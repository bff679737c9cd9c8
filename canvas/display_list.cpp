/*
 * Keeps entries in runs whose concatenation is the stacking order, and restores the order by layer
 * rank by moving only entries that are out of place. Adding, raising, lowering and re-keying leave
 * their entries in the top or bottom run or listed in rekeyed_, and a pass collects from there and
 * then files each entry under its key. Throughout, an entry's seq minus its run's front_seq is its
 * index in members, so both ends can grow without renumbering.
 */
#include "canvas/display_list.h"

#include <algorithm>

namespace zv::canvas::detail {

DisplayList::DisplayList() : runs_(kFirstKeyRun) { runs_[kTopRun].order = kTopOrder; }

void DisplayList::append(std::uint32_t run, std::uint32_t entry) {
    Run& r = runs_[run];
    place_[entry] = {run, r.front_seq + static_cast<std::int64_t>(r.members.size())};
    r.members.push_back(entry);
    ++r.live;
}

void DisplayList::prepend(std::uint32_t run, std::uint32_t entry) {
    Run& r = runs_[run];
    r.members.push_front(entry);
    place_[entry] = {run, --r.front_seq};
    ++r.live;
}

// The entry must be in a run, since its place is used as an index unchecked. live_ stays as it is,
// because most callers put the entry straight back.
void DisplayList::take_out(std::uint32_t entry) {
    const Place p = place_[entry];
    Run& r = runs_[p.run];
    r.members[static_cast<std::size_t>(p.seq - r.front_seq)] = kNone;
    --r.live;
    place_[entry].run = kNone;
    compact_if_sparse(p.run);
}

void DisplayList::compact_if_sparse(std::uint32_t run) {
    // Holes are cheap to skip; compact once they outnumber the live entries.
    Run& r = runs_[run];
    // With 64 slots, 31 live entries leave 33 holes and compact; 32 live leave 32 holes and do
    // not.
    if (r.members.size() < 64 || r.members.size() - r.live <= r.live) return;
    std::deque<std::uint32_t> kept;
    for (std::uint32_t e : r.members)
        if (e != kNone) {
            // Entries close up towards front_seq, so their order holds but their position()
            // numbers change.
            place_[e].seq = r.front_seq + static_cast<std::int64_t>(kept.size());
            kept.push_back(e);
        }
    r.members = std::move(kept);
}

void DisplayList::push_top(std::uint32_t entry, std::uint32_t layer_key) {
    if (entry >= place_.size()) {
        place_.resize(entry + 1);
        key_.resize(entry + 1, 0);
    }
    key_[entry] = layer_key;
    append(kTopRun, entry);
    ++live_;
}

void DisplayList::remove(std::uint32_t entry) {
    take_out(entry);
    --live_;
}

void DisplayList::clear() {
    for (Run& r : runs_) {
        r.members.clear();
        r.front_seq = 0;
        r.live = 0;
    }
    std::fill(place_.begin(), place_.end(), Place{});
    rekeyed_.clear();
    live_ = 0;
}

void DisplayList::set_layer_key(std::uint32_t entry, std::uint32_t layer_key) {
    if (key_[entry] == layer_key) return;
    key_[entry] = layer_key;
    const std::uint32_t run = place_[entry].run;
    // Entries in the top and bottom runs need no note, as a pass collects those runs whole.
    if (run != kNone && run >= kFirstKeyRun) rekeyed_.push_back(entry);
}

void DisplayList::forget_order() {
    std::vector<std::uint32_t> all;
    all.reserve(live_);
    for_each([&](std::uint32_t e) { all.push_back(e); });
    for (Run& r : runs_) {
        r.members.clear();
        r.front_seq = 0;
        r.live = 0;
    }
    rekeyed_.clear();
    for (std::uint32_t e : all) append(kTopRun, e);
}

void DisplayList::raise(const std::vector<std::uint32_t>& entries) {
    for (std::uint32_t e : entries) {
        take_out(e);
        append(kTopRun, e);
    }
}

void DisplayList::raise_one(std::uint32_t entry) {
    take_out(entry);
    append(kTopRun, entry);
}

void DisplayList::lower(const std::vector<std::uint32_t>& entries) {
    // Walking backwards keeps the order: for a, b the prepends are b, then a, leaving a lowest.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        take_out(*it);
        prepend(kBottomRun, *it);
    }
}

void DisplayList::order_runs(const std::vector<std::uint32_t>& rank_of_key) {
    const std::size_t keys = rank_of_key.size();
    if (runs_.size() < kFirstKeyRun + keys) runs_.resize(kFirstKeyRun + keys);
    runs_by_rank_.assign(keys, kNone);
    for (std::uint32_t k = 0; k < keys; ++k) {
        runs_[run_of_key(k)].order = 1 + rank_of_key[k];
        // Ranks must be a permutation of 0 to keys - 1; a gap would leave kNone here, which
        // for_each would use as an index.
        runs_by_rank_[rank_of_key[k]] = run_of_key(k);
    }
}

bool DisplayList::sort_by_rank(const std::vector<std::uint32_t>& rank_of_key) {
    if (collect_out_of_place().empty()) return false;
    place_out_of_place(rank_of_key);
    return true;
}

const std::vector<std::uint32_t>& DisplayList::collect_out_of_place() {
    // What is out of place, in stacking order: the bottom run, the re-keyed
    // entries (in key runs, so between the two), the top run.
    out_of_place_.clear();
    visit_run(runs_[kBottomRun], [&](std::uint32_t e) { out_of_place_.push_back(e); });
    const std::size_t first_rekeyed = out_of_place_.size();
    for (std::uint32_t e : rekeyed_) {
        const Place& p = place_[e];
        // Skips entries since removed, raised, lowered or given their old key back.
        if (p.run != kNone && p.run >= kFirstKeyRun && p.run != run_of_key(key_[e])) out_of_place_.push_back(e);
    }
    rekeyed_.clear();
    // rekeyed_ is in order of key change and may name an entry twice. Sorting restores stacking
    // order and brings duplicates together for unique; a duplicate left in would be taken out
    // twice.
    std::sort(out_of_place_.begin() + static_cast<std::ptrdiff_t>(first_rekeyed), out_of_place_.end(),
              [this](std::uint32_t a, std::uint32_t b) { return position(a) < position(b); });
    out_of_place_.erase(std::unique(out_of_place_.begin() + static_cast<std::ptrdiff_t>(first_rekeyed),
                                    out_of_place_.end()),
                        out_of_place_.end());
    visit_run(runs_[kTopRun], [&](std::uint32_t e) { out_of_place_.push_back(e); });
    return out_of_place_;
}

void DisplayList::place_out_of_place(const std::vector<std::uint32_t>& rank_of_key) {

    // An entry below its key's run (lowered, or in the run of a lower rank)
    // joins the front of that run, one above it the back: where a stable
    // sort leaves it among the entries already there.
    to_front_.resize(out_of_place_.size());
    // Decided before take_out wipes the runs. Moving from rank 1 to rank 3 joins the front, from
    // rank 5 the back.
    for (std::size_t i = 0; i < out_of_place_.size(); ++i) {
        const std::uint32_t e = out_of_place_[i];
        const std::uint32_t from = place_[e].run;
        to_front_[i] = from == kBottomRun ||
                       (from != kTopRun && rank_of_key[from - kFirstKeyRun] < rank_of_key[key_[e]]);
    }
    for (std::uint32_t e : out_of_place_) take_out(e);
    for (const std::uint32_t run : {kBottomRun, kTopRun}) {
        // Only holes can be left here, so the numbering can restart at 0.
        runs_[run].members.clear();
        runs_[run].front_seq = 0;
    }
    // Must precede the filing below, as a new key may not have a run yet.
    order_runs(rank_of_key);
    for (std::size_t i = out_of_place_.size(); i-- > 0;)
        if (to_front_[i]) prepend(run_of_key(key_[out_of_place_[i]]), out_of_place_[i]);
    for (std::size_t i = 0; i < out_of_place_.size(); ++i)
        if (!to_front_[i]) append(run_of_key(key_[out_of_place_[i]]), out_of_place_[i]);
    out_of_place_.clear();
}

}  // namespace zv::canvas::detail
