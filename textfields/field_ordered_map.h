#pragma once
// A map that iterates in insertion order, as the field registries, the box
// value maps, documents and the user data file need. Replacing the value of an
// existing key keeps its place. Backed by one vector with linear lookups: the
// maps it holds are small (15 box types, a few dozen fields per type).

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zv {

template <class Key, class Value>
class FieldOrderedMap {
public:
    using Entry = std::pair<Key, Value>;

    FieldOrderedMap() = default;
    FieldOrderedMap(std::initializer_list<Entry> entries) {
        for (const auto& [key, value] : entries) insert_or_assign(key, value);
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Lookups accept anything comparable with the key (a string_view for a
    // std::string key), so callers need not build a key to ask.
    template <class K>
    Value* find(const K& key) {
        for (auto& entry : entries_)
            if (entry.first == key) return &entry.second;
        return nullptr;
    }
    template <class K>
    const Value* find(const K& key) const {
        for (const auto& entry : entries_)
            if (entry.first == key) return &entry.second;
        return nullptr;
    }
    template <class K>
    bool contains(const K& key) const {
        return find(key) != nullptr;
    }

    // Inserts at the end, or replaces in place when the key is there.
    Value& insert_or_assign(const Key& key, Value value) {
        if (Value* existing = find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        entries_.emplace_back(key, std::move(value));
        return entries_.back().second;
    }

    Value& operator[](const Key& key) {
        if (Value* existing = find(key)) return *existing;
        return insert_or_assign(key, Value{});
    }

    template <class K>
    bool erase(const K& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) {
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }

    // Removes every entry for which keep(key, value) is false; the others
    // keep their order.
    template <class Predicate>
    void retain_if(Predicate keep) {
        std::erase_if(entries_, [&](const Entry& entry) { return !keep(entry.first, entry.second); });
    }

    void clear() { entries_.clear(); }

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

    bool operator==(const FieldOrderedMap& other) const = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace zv
