/*
 * Fills the GL function table by expanding the header's function lists into lookups by name.
 */
#include "platform/render/GlApi.h"

#include <SDL.h>

namespace rv {

bool GlApi::Load(std::string& missing) {
#define RV_GL_LOAD(upper, name)                                                                    \
    name = reinterpret_cast<PFNGL##upper##PROC>(SDL_GL_GetProcAddress("gl" #name));                \
    if (name == nullptr) {                                                                         \
        missing = "gl" #name;                                                                      \
        return false;                                                                              \
    }
    // Each entry becomes its own lookup and test, so the first missing function returns at once
    // and the pointers after it keep their earlier values. Optional lookups run only when this
    // list is complete.
    RV_GL_FUNCTIONS(RV_GL_LOAD)
#undef RV_GL_LOAD
#define RV_GL_LOAD_OPTIONAL(upper, name)                                                           \
    name = reinterpret_cast<PFNGL##upper##PROC>(SDL_GL_GetProcAddress("gl" #name));
    RV_GL_OPTIONAL_FUNCTIONS(RV_GL_LOAD_OPTIONAL)
#undef RV_GL_LOAD_OPTIONAL
    return true;
}

} // namespace rv
