#pragma once
// Starts the GL driver on a worker thread ahead of the window. Loading Mesa's driver with its
// LLVM and starting it takes tens of milliseconds, which this way overlap the display
// connection, the scene's reading and the main thread's start-up instead of coming before the
// first frame; the window's own start of the driver then finds its libraries loaded.
//
// It starts the driver on a display of its own (EGL, surfaceless, where it exists; anything
// else just leaves the work to the window). The window must Wait() before it makes its own
// context: two starts of one driver at once are not safe.

#include <chrono>
#include <thread>

namespace rv {

class GlDriverPreload {
public:
    GlDriverPreload() = default;
    ~GlDriverPreload();
    GlDriverPreload(const GlDriverPreload&) = delete;
    GlDriverPreload& operator=(const GlDriverPreload&) = delete;

    // After the driver's settings are in the environment (Window::ChooseSoftwareRasterThreads).
    void Start();
    // Until the worker is done; at once when it never started.
    void Wait();
    // Once the window has its context: the display is let go; the libraries stay as long as
    // the window's driver holds them.
    void Release();
    // Whether the driver was started (for tests and timings).
    bool Started() const { return started_; }
    // When the worker finished, after Wait.
    std::chrono::steady_clock::time_point DoneAt() const { return doneAt_; }

private:
    void Run();
    void Load();

    std::thread worker_;
    void* library_ = nullptr;
    void* display_ = nullptr;
    void* terminate_ = nullptr;
    bool started_ = false;
    std::chrono::steady_clock::time_point doneAt_;
};

} // namespace rv
