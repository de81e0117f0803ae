#pragma once
// Shape checks of service credentials, usable at compile time, so a build with a mistyped key
// fails and the local services can say a key was well formed without ever writing it.

#include <cstddef>
#include <string_view>

namespace rv {

constexpr bool IsAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Exactly `length` letters and digits.
constexpr bool IsAlphanumericKey(std::string_view text, size_t length) {
    if (text.size() != length) {
        return false;
    }
    for (char c : text) {
        if (!IsAsciiAlphanumeric(c)) {
            return false;
        }
    }
    return true;
}

// Exactly `length` lowercase hexadecimal digits.
constexpr bool IsLowercaseHexKey(std::string_view text, size_t length) {
    if (text.size() != length) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// 36 characters of lowercase hexadecimal in 8-4-4-4-12 groups.
constexpr bool IsLowercaseHexId(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// Reverse-domain application identifier: two or more dot-separated parts of letters, digits
// and underscores, each starting with a letter.
constexpr bool IsPackageIdentifier(std::string_view text) {
    size_t parts = 0;
    size_t partLength = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            if (partLength == 0) {
                return false;
            }
            ++parts;
            partLength = 0;
            continue;
        }
        char c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (partLength == 0 && !letter) {
            return false;
        }
        if (!letter && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
        ++partLength;
    }
    return parts >= 2;
}

} // namespace rv
