#pragma once
// The bytes of everything the UI's drawing depends on, in drawing order, so that a frame can
// tell whether the list drawn last still shows the UI: equal bytes draw an equal list. Made
// once after each drawing; each later frame checks it in place, stopping at the first byte
// that differs, and neither copies nor allocates.

#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rv {

class DrawKey {
public:
    // Starts writing a key of its own, replacing what it held.
    void Record() {
        bytes_.clear();
        checking_ = false;
        same_ = true;
    }
    // Starts reading `other` back: Same() stays true while every value added matches.
    void Check(const DrawKey& other) {
        expected_ = &other.bytes_;
        at_ = 0;
        checking_ = true;
        same_ = true;
    }
    // False once a value differed or the key ran longer or shorter than the one checked.
    bool Same() const { return same_ && (!checking_ || at_ == expected_->size()); }
    // A check that has already failed need not read more.
    bool Failed() const { return !same_; }

    template <class T> void Add(const T& value) {
        // Plain values without padding (numbers, flags, pointers, vectors of floats): their
        // bytes are all there is to them. Float bits compare stricter than their values.
        static_assert(std::is_trivially_copyable_v<T>);
        AddBytes(&value, sizeof(T));
    }
    void Add(std::string_view text) {
        Add(text.size());
        AddBytes(text.data(), text.size());
    }

private:
    void AddBytes(const void* data, size_t size) {
        if (!checking_) {
            size_t at = bytes_.size();
            bytes_.resize(at + size);
            std::memcpy(bytes_.data() + at, data, size);
            return;
        }
        if (!same_) {
            return;
        }
        if (at_ + size > expected_->size() ||
            std::memcmp(expected_->data() + at_, data, size) != 0) {
            same_ = false;
            return;
        }
        at_ += size;
    }

    std::vector<unsigned char> bytes_;
    const std::vector<unsigned char>* expected_ = nullptr;
    size_t at_ = 0;
    bool checking_ = false;
    bool same_ = true;
};

} // namespace rv
