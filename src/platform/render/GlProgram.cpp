/*
 * Turns a vertex and a fragment file into a linked GL program, from the cache's binary when one
 * fits and by compiling otherwise. Read stores the paths and sources, Compile works from them and
 * drops the sources after a success, so Read must come first. Build runs both at once, while
 * CompiledOnFirstUse puts the compile off. Between calls, a nonzero program_ means a linked
 * program.
 */
#include "platform/render/GlProgram.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace rv {

namespace {

bool ReadSource(const std::string& path, bool gles, std::string& source, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the shader " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    source = text.str();
    // The version line must be the very first bytes, because the replacement below writes over
    // them from offset 0.
    if (!source.starts_with("#version 300 es")) {
        error = "the shader " + path + " must begin with #version 300 es";
        return false;
    }
    if (!gles) {
        source.replace(0, std::string("#version 300 es").size(), "#version 330 core");
    }
    return true;
}

GLuint CompileShader(const GlApi& gl, GLenum kind, const std::string& source,
                     const std::string& path, std::string& error) {
    GLuint shader = gl.CreateShader(kind);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = "the shader " + path + " does not compile: " + log;
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GlProgram::~GlProgram() {
    // Deleting is a GL call, so this must run while the context still exists.
    if (gl_ && program_) {
        gl_->DeleteProgram(program_);
    }
}

bool GlProgram::Build(const GlApi& gl, bool gles, const std::string& vertexPath,
                      const std::string& fragmentPath, std::string& error) {
    return Read(gl, gles, vertexPath, fragmentPath, error) && Compile(error);
}

bool GlProgram::Read(const GlApi& gl, bool gles, const std::string& vertexPath,
                     const std::string& fragmentPath, std::string& error) {
    gl_ = &gl;
    vertexPath_ = vertexPath;
    fragmentPath_ = fragmentPath;
    // The && stops at the first file that fails, so error names that one.
    return ReadSource(vertexPath, gles, vertexSource_, error) &&
           ReadSource(fragmentPath, gles, fragmentSource_, error);
}

bool GlProgram::CompiledOnFirstUse() {
    // Settled by an earlier call: either linked, or failed and not to be tried again each frame.
    if (program_ || failed_) {
        return program_ != 0;
    }
    std::string error;
    if (!Compile(error)) {
        std::cerr << "rolvane: " << error << "\n";
        failed_ = true;
    }
    return program_ != 0;
}

bool GlProgram::Compile(std::string& error) {
    // After a success the sources are gone, so a second compile would have nothing to work on.
    if (program_) {
        return true;
    }
    const GlApi& gl = *gl_;
    const std::string& vertexPath = vertexPath_;
    const std::string& fragmentPath = fragmentPath_;
    if (cache_ && cache_->On()) {
        program_ = gl.CreateProgram();
        fromCache_ = cache_->Load(program_, CacheName(), vertexSource_, fragmentSource_);
        if (fromCache_) {
            ForgetSources();
            return true;
        }
        // The object the cache tried to fill is dropped, and the compile below starts with a fresh
        // one.
        gl.DeleteProgram(program_);
        program_ = 0;
    }
    GLuint vertex = CompileShader(gl, GL_VERTEX_SHADER, vertexSource_, vertexPath, error);
    if (!vertex) {
        return false;
    }
    GLuint fragment = CompileShader(gl, GL_FRAGMENT_SHADER, fragmentSource_, fragmentPath, error);
    if (!fragment) {
        // Not attached to a program yet, so it has to be released here.
        gl.DeleteShader(vertex);
        return false;
    }
    program_ = gl.CreateProgram();
    gl.AttachShader(program_, vertex);
    gl.AttachShader(program_, fragment);
    gl.LinkProgram(program_);
    // Shaders that are still attached are only marked for deletion and go when the program does.
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    GLint ok = 0;
    gl.GetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetProgramInfoLog(program_, sizeof log, nullptr, log);
        error = "the shaders " + vertexPath + " and " + fragmentPath + " do not link: " + log;
        gl.DeleteProgram(program_);
        program_ = 0;
        return false;
    }
    // Comes before ForgetSources, since the sources are part of the cache's key.
    if (cache_) {
        cache_->Save(program_, CacheName(), vertexSource_, fragmentSource_);
    }
    ForgetSources();
    return true;
}

void GlProgram::ForgetSources() {
    vertexSource_.clear();
    vertexSource_.shrink_to_fit();
    fragmentSource_.clear();
    fragmentSource_.shrink_to_fit();
}

std::string GlProgram::CacheName() const {
    std::string vertex = std::filesystem::path(vertexPath_).stem().string();
    std::string fragment = std::filesystem::path(fragmentPath_).stem().string();
    // The pair ui.vert and ui.frag gives "ui", while ui.vert and plain.frag give "ui-plain", so
    // programs that share a vertex file keep separate cache files.
    return vertex == fragment ? vertex : vertex + "-" + fragment;
}

GLint GlProgram::Uniform(const char* name) const {
    return gl_->GetUniformLocation(program_, name);
}

} // namespace rv
