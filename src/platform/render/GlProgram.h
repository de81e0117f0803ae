#pragma once
// A linked GL shader program made from a vertex and a fragment file written in GLSL ES 3.00;
// for a desktop core context the #version line becomes 3.30 core.

#include "platform/render/GlApi.h"
#include "platform/render/GlProgramCache.h"

#include <string>

namespace rv {

class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // False with a message naming the file on a read, compile or link failure.
    bool Build(const GlApi& gl, bool gles, const std::string& vertexPath,
               const std::string& fragmentPath, std::string& error);
    // Build in two steps: Read takes the sources in, Compile (which may come later, on first
    // use) compiles and links them once.
    bool Read(const GlApi& gl, bool gles, const std::string& vertexPath,
              const std::string& fragmentPath, std::string& error);
    bool Compile(std::string& error);
    // For a program read ahead: compiles it on the first call; a failure is said once (on
    // standard error) and every later call answers false without trying again.
    bool CompiledOnFirstUse();
    // Programs compiled after this are kept in, and loaded from, `cache` (which outlives
    // them).
    void UseCache(const GlProgramCache& cache) { cache_ = &cache; }
    // Linked from a kept binary rather than compiled.
    bool FromCache() const { return fromCache_; }
    bool Compiled() const { return program_ != 0; }
    GLuint Id() const { return program_; }
    // -1 when the program has no such uniform (it may have been optimised away).
    GLint Uniform(const char* name) const;

private:
    // The cache's name for this pair of files.
    std::string CacheName() const;
    void ForgetSources();

    const GlApi* gl_ = nullptr;
    const GlProgramCache* cache_ = nullptr;
    GLuint program_ = 0;
    bool fromCache_ = false;
    bool failed_ = false;
    std::string vertexPath_, fragmentPath_, vertexSource_, fragmentSource_;
};

} // namespace rv
