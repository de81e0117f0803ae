#pragma once
// Writes RGB pictures as PNG files (screenshots), a row at a time: the file is compressed as
// the rows come, so that a picture read row by row is never held whole.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rv {

class PngFile {
public:
    // `row(y, out)` fills row y (from the top) with width * 3 bytes. False when the file
    // cannot be written.
    static bool WriteRgbRows(const std::string& path, int width, int height,
                             const std::function<void(int y, uint8_t* out)>& row);
    // `rgb` holds rows from the top, three bytes a pixel.
    static bool WriteRgb(const std::string& path, int width, int height,
                         const std::vector<uint8_t>& rgb);
};

} // namespace rv
