/*
 * Streams an RGB picture into a PNG file through zlib. WriteRgbRows asks the callback for one row
 * at a time, filters it, feeds it to a single deflate stream and writes whatever output appears as
 * IDAT chunks, so memory grows with the width and not the height. WriteRgb wraps a whole picture
 * in such a callback. A failed write ends the loop and returns false, leaving the partial file on
 * disk.
 */
#include "platform/render/PngFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace rv {

namespace {

constexpr size_t OUT_CHUNK = 64 * 1024;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Puts the top byte first whatever the machine's own order: 540 becomes 0, 0, 2, 28.
void PutBigEndian(uint8_t* to, uint32_t value) {
    to[0] = uint8_t(value >> 24);
    to[1] = uint8_t(value >> 16);
    to[2] = uint8_t(value >> 8);
    to[3] = uint8_t(value);
}

bool WriteChunk(std::FILE* file, const char type[4], const uint8_t* data, size_t size) {
    uint8_t head[8];
    // The length counts the data alone, without the four type bytes.
    PutBigEndian(head, uint32_t(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    crc = crc32(crc, data, uInt(size));
    uint8_t tail[4];
    PutBigEndian(tail, uint32_t(crc));
    return std::fwrite(head, 1, 8, file) == 8 &&
           (size == 0 || std::fwrite(data, 1, size, file) == size) &&
           std::fwrite(tail, 1, 4, file) == 4;
}

} // namespace

bool PngFile::WriteRgbRows(const std::string& path, int width, int height,
                           const std::function<void(int y, uint8_t* out)>& row) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t header[13] = {};
    PutBigEndian(header, uint32_t(width));
    PutBigEndian(header + 4, uint32_t(height));
    header[8] = 8; // bits a channel
    header[9] = 2; // RGB
    if (std::fwrite(signature, 1, 8, file.get()) != 8 ||
        !WriteChunk(file.get(), "IHDR", header, sizeof header)) {
        return false;
    }
    z_stream zip{};
    if (deflateInit(&zip, Z_BEST_SPEED) != Z_OK) {
        return false;
    }
    const size_t stride = size_t(width) * 3;
    std::vector<uint8_t> pixels(stride), filtered(stride + 1), out(OUT_CHUNK);
    bool ok = true;
    // The extra pass at y == height feeds no row; it finishes the stream and drains what deflate
    // still holds.
    for (int y = 0; y <= height && ok; ++y) {
        const bool last = y == height;
        if (!last) {
            row(y, pixels.data());
            // Each byte less the one a pixel to its left: flat colour compresses to nothing.
            filtered[0] = 1;
            for (size_t i = 0; i < stride; ++i) {
                // The difference wraps modulo 256 and a reader's addition wraps it back: reds of
                // 10 then 8 are stored as 10 and 254.
                filtered[i + 1] = uint8_t(pixels[i] - (i >= 3 ? pixels[i - 3] : 0));
            }
            zip.next_in = filtered.data();
            zip.avail_in = uInt(filtered.size());
        }
        int status = Z_OK;
        do {
            zip.next_out = out.data();
            zip.avail_out = uInt(out.size());
            status = deflate(&zip, last ? Z_FINISH : Z_NO_FLUSH);
            size_t produced = out.size() - zip.avail_out;
            // Z_BUF_ERROR is let through: it can follow a pass that filled the buffer exactly, and
            // means only that nothing was left to do.
            if (status == Z_STREAM_ERROR ||
                (produced > 0 && !WriteChunk(file.get(), "IDAT", out.data(), produced))) {
                ok = false;
                break;
            }
        } while (zip.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    deflateEnd(&zip);
    ok = ok && WriteChunk(file.get(), "IEND", nullptr, 0);
    // fclose flushes what is still buffered, so its result counts too; release() keeps the smart
    // pointer from closing the file again.
    return std::fclose(file.release()) == 0 && ok;
}

bool PngFile::WriteRgb(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgb) {
    if (rgb.size() < size_t(width) * size_t(height) * 3) {
        return false;
    }
    return WriteRgbRows(path, width, height, [&](int y, uint8_t* out) {
        std::memcpy(out, &rgb[size_t(y) * size_t(width) * 3], size_t(width) * 3);
    });
}

} // namespace rv
