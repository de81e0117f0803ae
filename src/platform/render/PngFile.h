#pragma once
// Writes RGB pictures as PNG files (screenshots).

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

class PngFile {
public:
    // `rgb` holds rows from the top, three bytes a pixel. False when the file cannot be
    // written.
    static bool WriteRgb(const std::string& path, int width, int height,
                         const std::vector<uint8_t>& rgb);
};

} // namespace rv
