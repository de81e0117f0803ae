#pragma once
// Pairs of colliders, by their two serials, with a value each, kept in key order in one vector:
// the physics world rebuilds its tables of contacts and overlaps every step, and a table
// cleared keeps its room, where a std::map would allocate a node for every pair every step.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace rv {

template <typename Value> class PairTable {
public:
    using Key = std::pair<uint64_t, uint64_t>;
    using Entry = std::pair<Key, Value>;

    // The value of the key, made (value-initialised) if it was not there.
    Value& operator[](const Key& key) {
        auto at = LowerBound(key);
        if (at == entries_.end() || at->first != key) {
            at = entries_.insert(at, Entry{key, Value{}});
        }
        return at->second;
    }
    // Sets the key's value, adding the key if it was not there.
    Value& Put(const Key& key, Value value) {
        auto at = LowerBound(key);
        if (at == entries_.end() || at->first != key) {
            at = entries_.insert(at, Entry{key, std::move(value)});
        } else {
            at->second = std::move(value);
        }
        return at->second;
    }
    Value* Find(const Key& key) {
        auto at = LowerBound(key);
        return at != entries_.end() && at->first == key ? &at->second : nullptr;
    }
    bool Contains(const Key& key) const {
        auto at = std::lower_bound(entries_.begin(), entries_.end(), key, KeyBefore);
        return at != entries_.end() && at->first == key;
    }
    template <typename Predicate> void EraseIf(Predicate erase) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), erase), entries_.end());
    }
    void Clear() { entries_.clear(); }
    size_t Size() const { return entries_.size(); }
    void Swap(PairTable& other) { entries_.swap(other.entries_); }

    // In key order.
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    static bool KeyBefore(const Entry& entry, const Key& key) { return entry.first < key; }
    typename std::vector<Entry>::iterator LowerBound(const Key& key) {
        return std::lower_bound(entries_.begin(), entries_.end(), key, KeyBefore);
    }

    std::vector<Entry> entries_;
};

} // namespace rv
