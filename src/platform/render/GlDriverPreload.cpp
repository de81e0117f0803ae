/*
 * Loads EGL and initialises a display on a worker thread, then undoes both on the caller's. The
 * worker writes the library, display and start flag without a lock, so they are fit to read only
 * once it has been joined, by Wait or Release. A step that fails ends the work early.
 */
#include "platform/render/GlDriverPreload.h"

#include <SDL_egl.h>

#include <dlfcn.h>

namespace rv {

namespace {

// EGL_MESA_platform_surfaceless: a display with no window system, enough to start a driver.
constexpr EGLenum PLATFORM_SURFACELESS = 0x31DD;

} // namespace

GlDriverPreload::~GlDriverPreload() {
    Release();
}

void GlDriverPreload::Start() {
    // The joinable test comes first, so library_ is not read while the worker may be writing it.
    if (!worker_.joinable() && !library_) {
        worker_ = std::thread([this] { Run(); });
    }
}

void GlDriverPreload::Run() {
    // The time is taken after Load rather than in it, so its early returns are timed too.
    Load();
    doneAt_ = std::chrono::steady_clock::now();
}

void GlDriverPreload::Load() {
    library_ = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        return;
    }
    auto getProcAddress =
        reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(library_, "eglGetProcAddress"));
    auto initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(dlsym(library_, "eglInitialize"));
    terminate_ = dlsym(library_, "eglTerminate");
    if (!getProcAddress || !initialize || !terminate_) {
        return;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        getProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        return;
    }
    EGLDisplay display = getPlatformDisplay(PLATFORM_SURFACELESS, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display != EGL_NO_DISPLAY && initialize(display, &major, &minor)) {
        display_ = display;
        started_ = true;
    }
}

void GlDriverPreload::Wait() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void GlDriverPreload::Release() {
    // The order matters: terminate_ points into the library, so the library is closed last.
    Wait();
    if (display_) {
        reinterpret_cast<PFNEGLTERMINATEPROC>(terminate_)(display_);
        display_ = nullptr;
    }
    if (library_) {
        dlclose(library_);
        library_ = nullptr;
    }
}

} // namespace rv
