/*
 * Keeps entries in a vector and, beside it, a hash index from key to vector position. Lookups go
 * through the index; iteration, keys() and comparison read the vector. Both change together, so
 * that index_[entries_[i].first] == i holds after every public call.
 */
#pragma once
// A map that iterates in insertion order, as element registries and field
// value maps must. Replacing the value of an existing key keeps its place.

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zv {

template <class Key, class Value, class Hash = std::hash<Key>>
class OrderedMap {
public:
    using Entry = std::pair<Key, Value>;

    bool contains(const Key& key) const { return index_.count(key) != 0; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // The pointer leads into the vector: a later insert may reallocate it and an erase shifts it,
    // so don't hold it across either.
    Value* find(const Key& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const Value* find(const Key& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }

    // Inserts at the end, or replaces in place when the key is there.
    Value& insert_or_assign(const Key& key, Value value) {
        if (auto* existing = find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        // Must come before the append: the size is still the position the new entry will get.
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
        return entries_.back().second;
    }

    Value& operator[](const Key& key) {
        if (auto* existing = find(key)) return *existing;
        return insert_or_assign(key, Value{});
    }

    bool erase(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const std::size_t pos = it->second;
        index_.erase(it);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
        // Later entries moved down by one. Erasing 7 from keys 4, 7, 9 leaves 9 at position 1,
        // where its index still said 2.
        for (std::size_t i = pos; i < entries_.size(); ++i) index_[entries_[i].first] = i;
        return true;
    }

    void clear() {
        entries_.clear();
        index_.clear();
    }

    std::vector<Key> keys() const {
        std::vector<Key> out;
        out.reserve(entries_.size());
        for (const auto& e : entries_) out.push_back(e.first);
        return out;
    }

    // Entries are mutable here; changing a key through the iterator would break the index.
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // Order counts: the same pairs inserted in another order compare unequal.
    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<Key, std::size_t, Hash> index_;
};

}  // namespace zv
