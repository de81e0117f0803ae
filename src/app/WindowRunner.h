#pragma once
// The windowed run of rolvane: opens the window and its GL renderer on the engine, then runs
// frames at the engine's target rate until the player quits (or a screenshot or --frames
// ends the run).

#include "app/AppOptions.h"
#include "app/RunTimings.h"
#include "platform/Engine.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/input/GameControllers.h"
#include "platform/render/GlDriverPreload.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace rv {

struct RunHooks;

class WindowRunner {
public:
    // `timings` (may be null) hears of the window's steps and of every frame.
    explicit WindowRunner(Engine& engine, RunTimings* timings = nullptr)
        : engine_(engine), timings_(timings) {}
    // Hands the engine back a null renderer while the GL context still exists.
    ~WindowRunner();
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    // Before Open, while no other thread runs: settings for the GL driver, which then starts
    // on a worker thread (GlDriverPreload) until Open needs it.
    void PrepareDriver(const AppOptions& options);
    // The display alone, ahead of Open, so that a run without one is refused before any file
    // is touched. False after printing one message that says what to do instead.
    bool StartVideo(const AppOptions& options, std::ostream& err);
    // After StartVideo: the drawable the window will have, for the game's start before it.
    Screen ExpectedScreen(const AppOptions& options, std::ostream& err);
    // Opens the window, hidden, and its renderer; touches nothing of the engine, so the scene
    // may be read or built meanwhile. False after printing one message that says what to do
    // instead.
    bool Open(const AppOptions& options, std::ostream& err);
    // Gives the engine the renderer, the screen and the window's input.
    void Attach();
    // Once the scene is known good.
    void Show() { window_->Show(); }
    // The fonts make the atlases of the scene's texts at the screen's scale on workers, so
    // that no frame that first shows a size stalls making it: those of the texts shown, once
    // the scene has started; all, once the first frame is on screen (sooner, they would slow
    // the driver's start) and whenever the screen changes size.
    void BuildTextAhead(bool all);
    // The frame loop; returns the exit status. The hooks hear of every frame.
    int Run(const AppOptions& options, std::ostream& err, const RunHooks& hooks);
    int Run(const AppOptions& options, std::ostream& err);

    Window* GetWindow() { return window_.get(); }

private:
    // Holds the frame rate to the clock's target without a busy loop.
    void Pace(double frameStart, double& deadline);
    bool SaveScreenshot(const std::string& path, std::ostream& err);
    void Rumble(HapticPulse pulse);
    // The sound device opens and the sounds load on a worker thread after the first frame is
    // shown: opening takes from a few to a hundred milliseconds (a missing device's), a
    // visible stall on this thread. Nothing plays until the output is taken on, at the start
    // of the first frame after it is ready (or, with `wait`, once it is).
    void StartSound(const std::string& assetDir);
    void TakeSound(std::ostream& err, bool wait);
    // The window's settings from the options (the saved placement read once).
    const Window::Settings& SettingsFor(const AppOptions& options, std::ostream& err);
    void Mark(const char* what);

    Engine& engine_;
    RunTimings* timings_;
    GlDriverPreload driver_;
    std::future<std::unique_ptr<SdlAudioOutput>> sound_;
    std::string soundError_; // written by the sound's worker until sound_ is ready
    bool videoStarted_ = false;
    std::optional<Window::Settings> settings_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> unattached_;
    bool rasterThreadsChosen_ = false;
    // The screen the text atlases were last made ahead for.
    Screen textAheadFor_{0, 0, 0};
    GlRenderer* renderer_ = nullptr; // owned by the engine once attached
    std::unique_ptr<GameControllers> controllers_;
    // Where the window's place is kept between runs; empty when this run neither reads nor
    // keeps it.
    std::string placementPath_;
};

} // namespace rv
