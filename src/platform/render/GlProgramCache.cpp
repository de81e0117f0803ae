/*
 * Writes a linked program to a file as a header and the driver's binary, and links from that file
 * on a later run. Open notes the driver's strings and decides whether the cache is on; Load and
 * Save do nothing while it is off. The key hashes those strings and both sources, so a change in
 * any of them makes Load reject the file.
 */
#include "platform/render/GlProgramCache.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace rv {

namespace {

constexpr char MAGIC[8] = {'r', 'v', 'p', 'r', 'o', 'g', '0', '1'};

constexpr uint64_t FNV_BASIS = 0xcbf29ce484222325ull;

// Written and read as raw bytes, so this layout is the file format: 8 + 8 + 8 + 4 + 4 = 32 bytes.
// A change to it needs a new MAGIC, or old files would be misread.
struct Header {
    char magic[8];
    uint64_t key;   // driver and sources
    uint64_t check; // the binary's own hash: a damaged file never reaches the driver
    uint32_t format;
    uint32_t length;
};

uint64_t Fnv1a(uint64_t hash, std::string_view bytes) {
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    // A separator, so that moving text from one part to the next changes the key.
    return (hash ^ 0xffu) * 0x100000001b3ull;
}

uint64_t CheckOf(const std::vector<char>& binary, size_t length) {
    return Fnv1a(FNV_BASIS, std::string_view(binary.data(), length));
}

std::string StringOf(const GlApi& gl, GLenum name) {
    const GLubyte* text = gl.GetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

void GlProgramCache::Open(const GlApi& gl, const std::string& folder) {
    gl_ = &gl;
    // An empty folder_ is what off means, so clearing it first leaves the cache off on the early
    // return, even on a second Open.
    folder_.clear();
    GLint formats = 0;
    gl.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (folder.empty() || formats <= 0 || !gl.ProgramBinary || !gl.GetProgramBinary) {
        return;
    }
    folder_ = folder;
    driver_ = StringOf(gl, GL_VENDOR) + "\n" + StringOf(gl, GL_RENDERER) + "\n" +
              StringOf(gl, GL_VERSION);
}

std::string GlProgramCache::FileOf(const std::string& name) const {
    return folder_ + "/" + name + ".program";
}

uint64_t GlProgramCache::KeyOf(std::string_view vertexSource,
                               std::string_view fragmentSource) const {
    // Each call starts from the hash before it, so the order of the parts counts as well as their
    // text.
    uint64_t hash = Fnv1a(FNV_BASIS, driver_);
    hash = Fnv1a(hash, vertexSource);
    return Fnv1a(hash, fragmentSource);
}

bool GlProgramCache::Load(GLuint program, const std::string& name, std::string_view vertexSource,
                          std::string_view fragmentSource) const {
    if (!On()) {
        return false;
    }
    std::ifstream in(FileOf(name), std::ios::binary);
    Header header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.magic, MAGIC, sizeof MAGIC) != 0 ||
        header.key != KeyOf(vertexSource, fragmentSource) || header.length == 0) {
        return false;
    }
    std::vector<char> binary(header.length);
    // Turns down a file that is shorter than the header says, one that is longer (peek must meet
    // the end) and one whose bytes changed.
    if (!in.read(binary.data(), std::streamsize(binary.size())) ||
        in.peek() != std::ifstream::traits_type::eof() ||
        CheckOf(binary, binary.size()) != header.check) {
        return false;
    }
    gl_->ProgramBinary(program, header.format, binary.data(), GLsizei(binary.size()));
    GLint linked = 0;
    gl_->GetProgramiv(program, GL_LINK_STATUS, &linked);
    // A refused binary may leave an error behind; it is not the caller's.
    while (gl_->GetError() != GL_NO_ERROR) {
    }
    return linked != 0;
}

void GlProgramCache::Save(GLuint program, const std::string& name, std::string_view vertexSource,
                          std::string_view fragmentSource) const {
    if (!On()) {
        return;
    }
    GLint length = 0;
    gl_->GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) {
        return;
    }
    std::vector<char> binary(static_cast<size_t>(length));
    Header header{};
    std::memcpy(header.magic, MAGIC, sizeof MAGIC);
    header.key = KeyOf(vertexSource, fragmentSource);
    GLsizei written = 0;
    // The driver also fills in header.format, which ProgramBinary needs back on loading. From here
    // on, written rather than length is the size that counts.
    gl_->GetProgramBinary(program, length, &written, &header.format, binary.data());
    if (written <= 0) {
        return;
    }
    header.length = uint32_t(written);
    header.check = CheckOf(binary, size_t(written));
    std::error_code ec;
    // The result is not looked at: without the folder the stream below fails to open, and the !out
    // test ends the save.
    std::filesystem::create_directories(folder_, ec);
    // Written aside and moved into place, so that a run stopped halfway leaves no torn file.
    const std::string file = FileOf(name);
    // In the same folder as the target, so the rename stays within one filesystem.
    const std::string part = file + ".part";
    {
        // The inner block ends the stream's life, so the file is closed before it is renamed.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(binary.data(), written);
        if (!out) {
            out.close();
            std::filesystem::remove(part, ec);
            return;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
    }
}

} // namespace rv
