#pragma once
// An RGBA8 picture on the CPU (sprites, the font atlas). The renderer uploads it when it
// first sees it and again whenever `version` changes.

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, rows from the top
    uint64_t version = 0;
    std::string name; // for messages
};

} // namespace rv
