#pragma once
// The latest entries of a record that tests read (lines logged, sounds and pulses asked for).
// A session plays on for hundreds of levels, so only the recent part is kept: once Kept
// entries are held, the older half goes before the next one is added.

#include <cstddef>
#include <vector>

namespace rv {

template <typename T, std::size_t Kept> class RecentList {
    static_assert(Kept >= 2);

public:
    void Push(T item) {
        if (items_.size() >= Kept) {
            items_.erase(items_.begin(), items_.begin() + Kept / 2);
        }
        items_.push_back(std::move(item));
    }
    // Oldest first; at least Kept / 2 of them once that many were pushed.
    const std::vector<T>& Items() const { return items_; }
    void Clear() { items_.clear(); }

private:
    std::vector<T> items_;
};

} // namespace rv
