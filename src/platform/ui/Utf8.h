#pragma once
// The few UTF-8 steps the UI needs: walking code points and dropping the last one.

#include <cstdint>
#include <string>
#include <string_view>

namespace rv::utf8 {

// The code point at `i`, moving `i` past it; a broken sequence reads as U+FFFD, one byte long.
inline uint32_t Next(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t lead = byte(i);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || i + size_t(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        uint8_t next = byte(i + size_t(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += size_t(length);
    return cp;
}

// Removes the last code point (all its bytes).
inline void PopBack(std::string& text) {
    size_t end = text.size();
    while (end > 0) {
        --end;
        if ((static_cast<uint8_t>(text[end]) & 0xC0) != 0x80) {
            break;
        }
    }
    text.erase(end);
}

inline size_t Count(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) {
        Next(text, i);
    }
    return n;
}

} // namespace rv::utf8
