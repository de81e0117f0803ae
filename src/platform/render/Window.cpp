#include "platform/render/Window.h"

#include <dlfcn.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace rv {

namespace {

constexpr int VIDEO_RESTART_RETRIES = 50;
constexpr Uint32 VIDEO_RESTART_WAIT_MS = 20;

constexpr const char* NO_DISPLAY_HINT =
    "Run with --headless to play without a window, or set SDL_VIDEODRIVER=offscreen to draw "
    "without a display.";

// The renderer multisamples into its own framebuffer, so the window's needs no samples.
void SetAttributes(bool gles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The same RGBA8 as the multisampled scene, so that its resolve may be blitted here.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

// A default window smaller than the display's usable height, keeping the portrait shape.
void FitToDisplay(Window::Settings& settings) {
    const char* driver = SDL_GetCurrentVideoDriver();
    SDL_Rect usable;
    if (settings.sizeGiven || (driver && std::strcmp(driver, "offscreen") == 0) ||
        SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return;
    }
    // Room for the title bar.
    int room = usable.h - 48;
    if (room > 0 && room < settings.height) {
        settings.width = std::max(1, settings.width * room / settings.height);
        settings.height = room;
    }
}

// The renderer string of the current context names a software rasteriser.
bool SoftwareRenderer() {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* renderer = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (renderer == nullptr) {
        return false;
    }
    std::string name(reinterpret_cast<const char*>(renderer));
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
}

// The stand-in density asked for, from 1 to 4; 1 when unset or unreadable.
float StandInDensityAsked() {
    const char* text = SDL_getenv(Window::DENSITY_VARIABLE);
    if (text == nullptr) {
        return 1;
    }
    char* end = nullptr;
    float density = std::strtof(text, &end);
    return end != text && *end == '\0' && density >= 1 && density <= 4 ? density : 1;
}

// Whether the current context is an EGL one (the libEGL loaded, if any, has one current).
bool CurrentContextIsEgl() {
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!library) {
        return false;
    }
    using GetCurrentContext = void* (*)();
    auto current = reinterpret_cast<GetCurrentContext>(dlsym(library, "eglGetCurrentContext"));
    bool egl = current && current() != nullptr;
    dlclose(library);
    return egl;
}

// SDL connects to the session bus when video starts (for input methods and the screen
// saver). With no bus running, libdbus would start one through dbus-launch: tens of
// milliseconds before the display opens, and a bus daemon left behind that no input method
// listens on. So when there is neither an address nor the usual socket, the connection is
// pointed at nothing for that moment; SDL then goes on without the bus.
class NoBusLaunched {
public:
    NoBusLaunched() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat socket {};
        if (std::getenv(VARIABLE) != nullptr ||
            (runtime && stat((std::string(runtime) + "/bus").c_str(), &socket) == 0)) {
            return;
        }
        setenv(VARIABLE, "unix:path=/nonexistent/rolvane-no-session-bus", 1);
        set_ = true;
    }
    ~NoBusLaunched() {
        if (set_) {
            unsetenv(VARIABLE);
        }
    }
    NoBusLaunched(const NoBusLaunched&) = delete;
    NoBusLaunched& operator=(const NoBusLaunched&) = delete;

private:
    static constexpr const char* VARIABLE = "DBUS_SESSION_BUS_ADDRESS";
    bool set_ = false;
};

bool OnX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

} // namespace

int Window::SoftwareRasterThreads(long pixels, int cores) {
    constexpr long ALONE_UP_TO = 600000;
    constexpr double PIXELS_PER_THREAD = 350000;
    int wanted = pixels <= ALONE_UP_TO ? 0 : int(std::ceil(double(pixels) / PIXELS_PER_THREAD));
    return std::clamp(wanted, 0, std::max(0, cores - 1));
}

int Window::UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return CPU_COUNT(&cores);
    }
    return int(std::thread::hardware_concurrency());
}

bool Window::ChooseSoftwareRasterThreads(int width, int height) {
    if (std::getenv("LP_NUM_THREADS") != nullptr) {
        return false;
    }
    int threads = SoftwareRasterThreads(long(width) * long(height), UsableCores());
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    return true;
}

void Window::ForgetSoftwareRasterThreads() {
    unsetenv("LP_NUM_THREADS");
}

bool Window::StartVideo(std::string& error) {
    // SDL picks GLX or EGL for X11 as video starts: GLX first (see Open).
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    int started = 0;
    {
        NoBusLaunched noBus;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError() + ". " + NO_DISPLAY_HINT;
        return false;
    }
    // SDL falls back on its offscreen driver when there is no display; a player would get
    // an invisible window, so it is taken only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "offscreen") == 0 &&
        !(wanted && std::strstr(wanted, "offscreen"))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = std::string("there is no display to open a window on. ") + NO_DISPLAY_HINT;
        return false;
    }
    return true;
}

void Window::StopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window::Settings Window::Placed(const Settings& requested, int& x, int& y) {
    Settings settings = requested;
    x = SDL_WINDOWPOS_CENTERED;
    y = SDL_WINDOWPOS_CENTERED;
    if (settings.placement) {
        std::vector<WindowPlacement::Area> displays;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayUsableBounds(i, &r) == 0) {
                displays.push_back({r.x, r.y, r.w, r.h});
            }
        }
        WindowPlacement placed = settings.placement->OnDisplays(displays);
        x = placed.x;
        y = placed.y;
        settings.width = placed.width;
        settings.height = placed.height;
        settings.fullscreen = settings.fullscreen || placed.fullscreen;
        settings.sizeGiven = true;
    }
    FitToDisplay(settings);
    return settings;
}

Screen Window::ExpectedScreen(const Settings& requested) {
    int x = 0, y = 0;
    Settings settings = Placed(requested, x, y);
    float density = StandInDensityAsked();
    return {int(std::lround(float(settings.width) * density)),
            int(std::lround(float(settings.height) * density)), density};
}

std::unique_ptr<Window> Window::Open(const Settings& requested, std::string& error) {
    if (!StartVideo(error)) {
        return nullptr;
    }
    int x = 0, y = 0;
    Settings settings = Placed(requested, x, y);
    if (requested.beforeContext) {
        requested.beforeContext();
    }

    std::unique_ptr<Window> window(new Window());
    window->density_ = StandInDensityAsked();
    const int pixelWidth = int(std::lround(float(settings.width) * window->density_));
    const int pixelHeight = int(std::lround(float(settings.height) * window->density_));
    std::string lastError;
    // On X11 the context is made through GLX first: a software driver hands GLX its frames
    // through shared memory, where through EGL each frame goes down the X socket (at
    // 1080 x 1920 on llvmpipe, 55-70 frames a second on 4 cores against 90-100). EGL starts
    // about 8 ms sooner and remains where GLX gives no context. A player's
    // SDL_VIDEO_X11_FORCE_EGL wins.
    const bool x11 = OnX11();
    for (bool egl : {false, true}) {
        if (egl && !x11) {
            continue;
        }
        if (egl) {
            // SDL reads the choice as video starts (an X server without GLX fails there
            // already), so video starts again for EGL.
            SDL_VideoQuit();
            SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
            NoBusLaunched noBus;
            // An X server whose only client was the game resets once video stops, and turns
            // connections away for a moment.
            int started = SDL_VideoInit("x11");
            for (int retry = 0; started != 0 && retry < VIDEO_RESTART_RETRIES; ++retry) {
                SDL_Delay(VIDEO_RESTART_WAIT_MS);
                started = SDL_VideoInit("x11");
            }
            if (started != 0) {
                lastError = SDL_GetError();
                break;
            }
        }
        for (bool gles : {true, false}) {
            SetAttributes(gles);
            // A new window for each try: the pixel format is fixed when the window is made.
            window->window_ = SDL_CreateWindow(
                settings.title.c_str(), x, y, pixelWidth, pixelHeight,
                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                    (settings.shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN) |
                    (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
            if (window->window_ == nullptr) {
                lastError = SDL_GetError();
                continue;
            }
            window->context_ = SDL_GL_CreateContext(window->window_);
            if (window->context_ != nullptr) {
                window->gles_ = gles;
                break;
            }
            lastError = SDL_GetError();
            SDL_DestroyWindow(window->window_);
            window->window_ = nullptr;
        }
        if (window->context_ != nullptr) {
            break;
        }
        // The next way loads its own library.
        SDL_GL_UnloadLibrary();
    }
    if (window->context_ == nullptr) {
        error = "cannot make an OpenGL ES 3.0 or OpenGL 3.3 context: " + lastError + ". " +
                NO_DISPLAY_HINT;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);
    window->windowed_.width = settings.width;
    window->windowed_.height = settings.height;
    window->NoteWindowedPlace();
    window->software_ = SoftwareRenderer();
    window->egl_ = CurrentContextIsEgl();
    window->vsync_ = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!window->vsync_) {
        SDL_GL_SetSwapInterval(0);
    }
    return window;
}

Window::~Window() {
    if (context_) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quitRequested_ = true;
        break;
    case SDL_KEYDOWN:
        // F11 and Alt+Enter, the desktop's usual keys for fullscreen.
        if (!event.key.repeat &&
            (event.key.keysym.sym == SDLK_F11 ||
             ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
              (event.key.keysym.mod & KMOD_ALT)))) {
            SetFullscreen(!Fullscreen());
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Held while the button is down, so that a drag let go outside the window still
        // ends as a release.
        SDL_CaptureMouse(SDL_TRUE);
        break;
    case SDL_MOUSEBUTTONUP:
        SDL_CaptureMouse(SDL_FALSE);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        hidden_ = true;
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        hidden_ = false;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            hidden_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            hidden_ = false;
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            NoteWindowedPlace();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quitRequested_ = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    if (listener_) {
        listener_(density_ != 1 ? InPoints(event) : event);
    }
}

SDL_Event Window::InPoints(const SDL_Event& event) const {
    SDL_Event out = event;
    auto points = [this](Sint32 pixels) { return Sint32(std::lround(float(pixels) / density_)); };
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.button.x = points(event.button.x);
        out.button.y = points(event.button.y);
        break;
    case SDL_MOUSEMOTION:
        out.motion.x = points(event.motion.x);
        out.motion.y = points(event.motion.y);
        out.motion.xrel = points(event.motion.xrel);
        out.motion.yrel = points(event.motion.yrel);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_RESIZED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            out.window.data1 = points(event.window.data1);
            out.window.data2 = points(event.window.data2);
        }
        break;
    default:
        break;
    }
    return out;
}

void Window::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Handle(event);
    }
}

void Window::WaitEvents(int milliseconds) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds)) {
        Handle(event);
        PollEvents();
    }
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window_);
}

void Window::Show() {
    SDL_ShowWindow(window_);
}

void Window::SetFullscreen(bool fullscreen) {
    if (fullscreen) {
        NoteWindowedPlace();
    }
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::NoteWindowedPlace() {
    if (Fullscreen()) {
        return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    windowed_.width = int(std::lround(float(windowed_.width) / density_));
    windowed_.height = int(std::lround(float(windowed_.height) / density_));
    // A window is placed by its frame's corner but reports its inside's, so the frame is
    // taken off; otherwise each run would open a title bar lower.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
        windowed_.x -= left;
        windowed_.y -= top;
    }
}

WindowPlacement Window::Placement() const {
    WindowPlacement placement = windowed_;
    placement.fullscreen = Fullscreen();
    return placement;
}

bool Window::Fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

Screen Window::DrawableScreen() const {
    Screen screen;
    SDL_GL_GetDrawableSize(window_, &screen.width, &screen.height);
    int points = 0, unused = 0;
    SDL_GetWindowSize(window_, &points, &unused);
    screen.scale = points > 0 ? float(screen.width) * density_ / float(points) : 1.0f;
    return screen;
}

std::string Window::Describe() const {
    std::string density =
        density_ != 1 ? ", standing in for " + std::to_string(density_) + " pixels a point" : "";
    return std::string(SDL_GetCurrentVideoDriver()) + " driver" + density + ", " +
           (gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
           (egl_ ? " context through EGL" : " context") + (software_ ? " (software)" : "") +
           (vsync_ ? ", vsync" : ", no vsync");
}

} // namespace rv
