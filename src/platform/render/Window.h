#pragma once
// The game window: an SDL2 window with an OpenGL ES 3.0 context (3.3 core where ES is not
// offered). It pumps the SDL events: it keeps what it
// needs itself (quit, minimise and restore, size) and hands every event on to a listener.

#include "platform/core/Screen.h"
#include "platform/render/WindowPlacement.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rv {

class Window {
public:
    struct Settings {
        int width = 540; // points
        int height = 960;
        // When the size is not given, a display shorter than it gets a smaller window of the
        // same shape.
        bool sizeGiven = false;
        bool vsync = true;
        // A window opened hidden waits for Show (the game shows it once its scene is good).
        bool shown = true;
        // Borderless, as large as the display the window is on.
        bool fullscreen = false;
        // Where the last run left the window; it wins over width, height and fullscreen, and
        // is moved onto a display that exists.
        std::optional<WindowPlacement> placement;
        std::string title = "Rolvane";
        // Called once the display is open, before the window and its context are made (a
        // driver started ahead is waited for here).
        std::function<void()> beforeContext;
    };
    using EventListener = std::function<void(const SDL_Event&)>;

    // nullptr and a message when there is no display or no GL context to be had.
    static std::unique_ptr<Window> Open(const Settings& settings, std::string& error);
    // The display on its own, ahead of Open (which then only adds a reference); false with
    // Open's message when there is none. Each true start is matched by a StopVideo.
    static bool StartVideo(std::string& error);
    static void StopVideo();
    // The drawable a window opened with these settings will have, once StartVideo has
    // succeeded: what the game's start sees before the window exists. A system that gives a
    // different one (a high-density drawable) reports it from the first frame on.
    static Screen ExpectedScreen(const Settings& settings);
    // Worker threads for Mesa's software rasteriser (its LP_NUM_THREADS) at this many
    // pixels on this many cores. Measured under llvmpipe: a thread costs CPU time for waiting
    // on the others, so a small window rasterises on the drawing thread alone (0), and a
    // larger one takes a thread for each 350,000 pixels, to hold 60 frames a second,
    // leaving a core for the game.
    static int SoftwareRasterThreads(long pixels, int cores);
    // The cores this process may run on (its affinity: a container or `taskset` may give it
    // fewer than the machine has); 0 when unknown.
    static int UsableCores();
    // The driver reads the count when it starts, before anything tells which driver it is:
    // this sets it for a window of this size unless the player has (then it returns false).
    // Call it before Open and before other threads run (it changes the environment); after
    // Open, a window that is not Software() takes it back with ForgetSoftwareRasterThreads.
    static bool ChooseSoftwareRasterThreads(int width, int height);
    static void ForgetSoftwareRasterThreads();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Receives every SDL event after the window has looked at it (pointer and key input).
    void SetEventListener(EventListener listener) { listener_ = std::move(listener); }
    // Handles every pending event.
    void PollEvents();
    // Sleeps until an event arrives or `milliseconds` pass, then handles the events.
    void WaitEvents(int milliseconds);
    void SwapBuffers();
    void Show();
    // Borderless fullscreen on the window's display, or back to the window it was.
    void SetFullscreen(bool fullscreen);
    bool Fullscreen() const;
    // The window's last place and size out of fullscreen, and whether it is fullscreen now.
    WindowPlacement Placement() const;

    // The close button or the system asked the game to end.
    bool QuitRequested() const { return quitRequested_; }
    // Minimised or hidden: the game is in the background.
    bool Hidden() const { return hidden_; }
    // The drawable size in pixels and the pixels per point.
    Screen DrawableScreen() const;
    // Pixels per point the window stands in for (ROLVANE_PIXELS_PER_POINT), 1 when the system's
    // own are used. SDL 2 gives no high-density drawable on X11 or offscreen; this draws at
    // that many pixels per point there and hands sizes and pointer positions on in points, as
    // a high-density system does, so that its rendering and input can be tried anywhere.
    float StandInDensity() const { return density_; }
    static constexpr const char* DENSITY_VARIABLE = "ROLVANE_PIXELS_PER_POINT";
    bool IsGles() const { return gles_; }
    bool VsyncOn() const { return vsync_; }
    // Drawn by a software rasteriser (no GPU).
    bool Software() const { return software_; }
    // The context was made through EGL (on X11, instead of GLX).
    bool Egl() const { return egl_; }
    // The context in one line, for messages.
    std::string Describe() const;

private:
    Window() = default;
    // The settings with the saved placement moved onto a display that exists and a default
    // size fitted to the display; x and y where the window goes.
    static Settings Placed(const Settings& requested, int& x, int& y);
    void Handle(const SDL_Event& event);
    // The event with pixel positions and sizes turned into points of the stand-in density.
    SDL_Event InPoints(const SDL_Event& event) const;
    void NoteWindowedPlace();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    EventListener listener_;
    bool quitRequested_ = false;
    bool hidden_ = false;
    bool gles_ = true;
    bool vsync_ = false;
    bool software_ = false;
    bool egl_ = false;
    WindowPlacement windowed_;
    float density_ = 1;
};

} // namespace rv
