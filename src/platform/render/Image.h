#pragma once
// A picture on the CPU (sprites, the font atlas). The renderer uploads it when it first sees
// it and again whenever `version` changes.

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

struct Image {
    enum class Format {
        Rgba,     // 4 bytes a pixel
        Coverage, // 1 byte a pixel: white with that alpha (glyphs, icons tinted by their colour)
    };

    int width = 0;
    int height = 0;
    Format format = Format::Rgba;
    std::vector<uint8_t> pixels; // width * height * BytesPerPixel() bytes, rows from the top
    uint64_t version = 0;
    std::string name; // for messages

    int BytesPerPixel() const { return format == Format::Coverage ? 1 : 4; }
};

} // namespace rv
