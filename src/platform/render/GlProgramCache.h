#pragma once
// Linked shader programs kept in a folder as the driver's own binaries, so that a later run
// loads them instead of compiling GLSL: under Mesa the first compile of a process builds the
// GLSL compiler's tables, about 7 MB kept to the end, which a program loaded from its binary
// never needs. Each file is for one pair of sources on one driver (its renderer and version
// strings); a stale, damaged or refused file is compiled again and written anew.

#include "platform/render/GlApi.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rv {

class GlProgramCache {
public:
    // Off without a folder, or where the context offers no binary format. Needs a current
    // context.
    void Open(const GlApi& gl, const std::string& folder);
    bool On() const { return !folder_.empty(); }

    // Links `program` from the binary kept as `name` for these sources; false when there is
    // none for them on this driver or the driver refuses it (the program is then as before).
    bool Load(GLuint program, const std::string& name, std::string_view vertexSource,
              std::string_view fragmentSource) const;
    // Keeps the binary of the linked `program`. A failed write only costs a compile next time.
    void Save(GLuint program, const std::string& name, std::string_view vertexSource,
              std::string_view fragmentSource) const;

    std::string FileOf(const std::string& name) const;

private:
    uint64_t KeyOf(std::string_view vertexSource, std::string_view fragmentSource) const;

    const GlApi* gl_ = nullptr;
    std::string folder_;
    std::string driver_;
};

} // namespace rv
