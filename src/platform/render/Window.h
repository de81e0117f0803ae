#pragma once
// The game window: an SDL2 window with an OpenGL ES 3.0 context (3.3 core where ES is not
// offered). It pumps the SDL events: it keeps what it
// needs itself (quit, minimise and restore, size) and hands every event on to a listener.

#include "platform/core/Screen.h"

#include <SDL.h>

#include <functional>
#include <memory>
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
        std::string title = "Rolvane";
    };
    using EventListener = std::function<void(const SDL_Event&)>;

    // nullptr and a message when there is no display or no GL context to be had.
    static std::unique_ptr<Window> Open(const Settings& settings, std::string& error);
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

    // The close button, Escape, or the system asked the game to end.
    bool QuitRequested() const { return quitRequested_; }
    // Minimised or hidden: the game is in the background.
    bool Hidden() const { return hidden_; }
    // The drawable size in pixels and the pixels per point.
    Screen DrawableScreen() const;
    bool IsGles() const { return gles_; }
    bool VsyncOn() const { return vsync_; }
    // The context in one line, for messages.
    std::string Describe() const;

private:
    Window() = default;
    void Handle(const SDL_Event& event);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    EventListener listener_;
    bool quitRequested_ = false;
    bool hidden_ = false;
    bool gles_ = true;
    bool vsync_ = false;
};

} // namespace rv
