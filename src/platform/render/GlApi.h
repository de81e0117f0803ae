/*
 * Keeps the renderer's GL entry points in two lists and generates the code that depends on them. A
 * list takes a macro as its argument and applies it to each entry, with the function's name in
 * capitals and in mixed case. GlApi expands the lists to declare its pointers and Load expands
 * them again to fill them, so members and lookups cannot drift apart. A context has to be current
 * before Load, and Load has to succeed before a required function is called. Calls then go through
 * an instance of the table, as in gl.Clear(mask).
 */
#pragma once
// The OpenGL ES 3.0 functions the renderer uses, looked up through SDL after a context is
// current (no GL library is linked). The same set exists in a 3.3 core context.

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <string>

namespace rv {

// A new function needs one entry here and no other change to the table or to Load. The entry
// X(BINDBUFFER, BindBuffer) gives the type PFNGLBINDBUFFERPROC, the member BindBuffer and the
// lookup of "glBindBuffer". Both spellings must name the same function: the cast in Load accepts
// any pointer type, so a mixed-up pair would compile and then call with the wrong signature.
// Entries here are required, and one missing function makes Load fail, so a function that some
// contexts lack belongs in the optional list. Each line but the last must end in its backslash.
#define RV_GL_FUNCTIONS(X)                                                                         \
    X(ACTIVETEXTURE, ActiveTexture)                                                                \
    X(ATTACHSHADER, AttachShader)                                                                  \
    X(BINDATTRIBLOCATION, BindAttribLocation)                                                      \
    X(BINDBUFFER, BindBuffer)                                                                      \
    X(BINDFRAMEBUFFER, BindFramebuffer)                                                            \
    X(BINDTEXTURE, BindTexture)                                                                    \
    X(BINDVERTEXARRAY, BindVertexArray)                                                            \
    X(BINDRENDERBUFFER, BindRenderbuffer)                                                          \
    X(BLENDFUNCSEPARATE, BlendFuncSeparate)                                                        \
    X(BLITFRAMEBUFFER, BlitFramebuffer)                                                            \
    X(BUFFERDATA, BufferData)                                                                      \
    X(BUFFERSUBDATA, BufferSubData)                                                                \
    X(CHECKFRAMEBUFFERSTATUS, CheckFramebufferStatus)                                              \
    X(CLEAR, Clear)                                                                                \
    X(CLEARCOLOR, ClearColor)                                                                      \
    X(COMPILESHADER, CompileShader)                                                                \
    X(CREATEPROGRAM, CreateProgram)                                                                \
    X(CREATESHADER, CreateShader)                                                                  \
    X(CULLFACE, CullFace)                                                                          \
    X(DELETEBUFFERS, DeleteBuffers)                                                                \
    X(DELETEFRAMEBUFFERS, DeleteFramebuffers)                                                      \
    X(DELETEPROGRAM, DeleteProgram)                                                                \
    X(DELETERENDERBUFFERS, DeleteRenderbuffers)                                                    \
    X(DELETESHADER, DeleteShader)                                                                  \
    X(DELETETEXTURES, DeleteTextures)                                                              \
    X(DELETEVERTEXARRAYS, DeleteVertexArrays)                                                      \
    X(DEPTHFUNC, DepthFunc)                                                                        \
    X(DEPTHMASK, DepthMask)                                                                        \
    X(DISABLE, Disable)                                                                            \
    X(DRAWELEMENTS, DrawElements)                                                                  \
    X(DRAWELEMENTSINSTANCED, DrawElementsInstanced)                                                \
    X(ENABLE, Enable)                                                                              \
    X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray)                                            \
    X(FINISH, Finish)                                                                              \
    X(FLUSH, Flush)                                                                                \
    X(FRAMEBUFFERRENDERBUFFER, FramebufferRenderbuffer)                                            \
    X(FRONTFACE, FrontFace)                                                                        \
    X(GENBUFFERS, GenBuffers)                                                                      \
    X(GENFRAMEBUFFERS, GenFramebuffers)                                                            \
    X(GENRENDERBUFFERS, GenRenderbuffers)                                                          \
    X(GENTEXTURES, GenTextures)                                                                    \
    X(GENVERTEXARRAYS, GenVertexArrays)                                                            \
    X(GETERROR, GetError)                                                                          \
    X(GETINTEGERV, GetIntegerv)                                                                    \
    X(GETPROGRAMINFOLOG, GetProgramInfoLog)                                                        \
    X(GETPROGRAMIV, GetProgramiv)                                                                  \
    X(GETSHADERINFOLOG, GetShaderInfoLog)                                                          \
    X(GETSHADERIV, GetShaderiv)                                                                    \
    X(GETSTRING, GetString)                                                                        \
    X(GETUNIFORMLOCATION, GetUniformLocation)                                                      \
    X(LINKPROGRAM, LinkProgram)                                                                    \
    X(PIXELSTOREI, PixelStorei)                                                                    \
    X(READPIXELS, ReadPixels)                                                                      \
    X(RENDERBUFFERSTORAGEMULTISAMPLE, RenderbufferStorageMultisample)                              \
    X(SHADERSOURCE, ShaderSource)                                                                  \
    X(TEXIMAGE2D, TexImage2D)                                                                      \
    X(TEXPARAMETERI, TexParameteri)                                                                \
    X(UNIFORM1F, Uniform1f)                                                                        \
    X(UNIFORM1I, Uniform1i)                                                                        \
    X(UNIFORM2F, Uniform2f)                                                                        \
    X(UNIFORM3F, Uniform3f)                                                                        \
    X(UNIFORM4F, Uniform4f)                                                                        \
    X(UNIFORMMATRIX4FV, UniformMatrix4fv)                                                          \
    X(USEPROGRAM, UseProgram)                                                                      \
    X(VERTEXATTRIBDIVISOR, VertexAttribDivisor)                                                    \
    X(VERTEXATTRIBPOINTER, VertexAttribPointer)                                                    \
    X(VIEWPORT, Viewport)

// Left null where the context lacks them (a 3.3 core context may).
#define RV_GL_OPTIONAL_FUNCTIONS(X)                                                                \
    X(GETPROGRAMBINARY, GetProgramBinary)                                                          \
    X(PROGRAMBINARY, ProgramBinary)

// Holds nothing but function pointers, so a copy calls the same functions and there is nothing to
// release. The addresses come from the context that was current during Load, and on some platforms
// they differ between contexts, so a new context calls for a new Load. After a failed Load the
// table is only partly filled and must not be used for drawing. Optional members need a null test
// before each use even after success. The GLES header is included with its prototypes switched
// off, so a direct call to glClear does not compile and calls have to come through here.
struct GlApi {
// Turns an entry into a member: CLEAR and Clear become "PFNGLCLEARPROC Clear = nullptr;". Starting
// from null means that a pointer not yet loaded can be told from a loaded one. The macro is
// undefined again after use, while the two lists stay defined because Load expands them in its own
// file.
#define RV_GL_DECLARE(upper, name) PFNGL##upper##PROC name = nullptr;
    // No semicolons follow these two lines, as each expanded declaration brings its own. A
    // function may stand in only one of the lists, and once, or the struct would declare the same
    // member twice.
    RV_GL_FUNCTIONS(RV_GL_DECLARE)
    RV_GL_OPTIONAL_FUNCTIONS(RV_GL_DECLARE)
#undef RV_GL_DECLARE

    // Looks every function up in the current context; false names the first one missing
    // (optional ones may stay null).
    bool Load(std::string& missing);
};

} // namespace rv
