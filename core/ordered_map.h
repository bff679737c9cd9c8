#pragma once
// The one map that iterates in insertion order, as element registries, field
// registries, box value maps, documents and the user data file need.
// Replacing the value of an existing key keeps its place. Entries live in one
// vector; small maps (field values, a few dozen at most) are searched in it
// directly, and a hash index is built once a map outgrows that, so registries
// of thousands of elements find a record in constant time.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zv {

namespace detail {

// Hashes a std::string and a std::string_view alike, so that lookups need not
// build a key.
struct OrderedMapHash {
    using is_transparent = void;
    template <class K>
    std::size_t operator()(const K& key) const {
        if constexpr (std::is_convertible_v<const K&, std::string_view>)
            return std::hash<std::string_view>{}(std::string_view(key));
        else
            return std::hash<K>{}(key);
    }
};

}  // namespace detail

template <class Key, class Value>
class OrderedMap {
public:
    using Entry = std::pair<Key, Value>;
    using key_type = Key;
    using mapped_type = Value;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const auto& [key, value] : entries) insert_or_assign(key, value);
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Lookups accept anything comparable with the key (a string_view for a
    // std::string key).
    template <class K>
    Value* find(const K& key) {
        const std::size_t pos = position_of(key);
        return pos == npos ? nullptr : &entries_[pos].second;
    }
    template <class K>
    const Value* find(const K& key) const {
        const std::size_t pos = position_of(key);
        return pos == npos ? nullptr : &entries_[pos].second;
    }
    template <class K>
    bool contains(const K& key) const {
        return position_of(key) != npos;
    }
    // The key's place in the order; size() when it is not there.
    template <class K>
    std::size_t index_of(const K& key) const {
        const std::size_t pos = position_of(key);
        return pos == npos ? entries_.size() : pos;
    }

    // Inserts at the end, or replaces in place when the key is there.
    Value& insert_or_assign(const Key& key, Value value) {
        if (Value* existing = find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        entries_.emplace_back(key, std::move(value));
        if (!index_.empty())
            index_.emplace(key, entries_.size() - 1);
        else if (entries_.size() > LINEAR_LIMIT)
            rebuild_index();
        return entries_.back().second;
    }

    Value& operator[](const Key& key) {
        if (Value* existing = find(key)) return *existing;
        return insert_or_assign(key, Value{});
    }

    template <class K>
    bool erase(const K& key) {
        const std::size_t pos = position_of(key);
        if (pos == npos) return false;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
        if (index_.empty()) return true;
        if (entries_.size() <= LINEAR_LIMIT) {
            index_.clear();
            return true;
        }
        // Only the entries behind the gap move up; the index keeps its memory.
        index_.erase(index_.find(key));
        for (std::size_t i = pos; i < entries_.size(); ++i) index_.find(entries_[i].first)->second = i;
        return true;
    }

    // Removes every entry for which keep(key, value) is false; the others
    // keep their order.
    template <class Predicate>
    void retain_if(Predicate keep) {
        std::erase_if(entries_, [&](const Entry& entry) { return !keep(entry.first, entry.second); });
        if (!index_.empty()) rebuild_index();
    }

    // Puts the entries in the order of `keys`, which names each key once;
    // keys it does not name follow in their order.
    template <class Keys>
    void reorder(const Keys& keys) {
        std::vector<Entry> ordered;
        ordered.reserve(entries_.size());
        std::vector<bool> taken(entries_.size(), false);
        for (const auto& key : keys) {
            const std::size_t pos = position_of(key);
            if (pos == npos || taken[pos]) continue;
            taken[pos] = true;
            ordered.push_back(std::move(entries_[pos]));
        }
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (!taken[i]) ordered.push_back(std::move(entries_[i]));
        entries_ = std::move(ordered);
        if (!index_.empty()) rebuild_index();
    }

    void clear() {
        entries_.clear();
        index_.clear();
    }

    std::vector<Key> keys() const {
        std::vector<Key> out;
        out.reserve(entries_.size());
        for (const auto& entry : entries_) out.push_back(entry.first);
        return out;
    }

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::size_t LINEAR_LIMIT = 32;

    template <class K>
    std::size_t position_of(const K& key) const {
        if (!index_.empty()) {
            const auto it = index_.find(key);
            return it == index_.end() ? npos : it->second;
        }
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return i;
        return npos;
    }

    void rebuild_index() {
        index_.clear();
        if (entries_.size() <= LINEAR_LIMIT) return;
        index_.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    }

    std::vector<Entry> entries_;
    std::unordered_map<Key, std::size_t, detail::OrderedMapHash, std::equal_to<>> index_;
};

}  // namespace zv
