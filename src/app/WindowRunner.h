#pragma once
// The windowed run of rolvane: opens the window and its GL renderer on the engine, then runs
// frames at the engine's target rate until the player quits (or a screenshot or --frames
// ends the run).

#include "app/AppOptions.h"
#include "platform/Engine.h"
#include "platform/audio/SdlMixerOutput.h"
#include "platform/input/GameControllers.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Window.h"

#include <memory>
#include <ostream>
#include <string>

namespace rv {

struct RunHooks;

class WindowRunner {
public:
    explicit WindowRunner(Engine& engine) : engine_(engine) {}
    // Hands the engine back a null renderer while the GL context still exists.
    ~WindowRunner();
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    // Before Open, while no other thread runs: settings for the GL driver.
    void PrepareDriver(const AppOptions& options);
    // Opens the window, hidden, and its renderer; touches nothing of the engine, so the scene
    // may be read meanwhile. False after printing one message that says what to do instead.
    bool Open(const AppOptions& options, std::ostream& err);
    // Gives the engine the renderer, the screen and the window's input.
    void Attach();
    // Once the scene is known good.
    void Show() { window_->Show(); }
    // The frame loop; returns the exit status. The hooks hear of every frame.
    int Run(const AppOptions& options, std::ostream& err, const RunHooks& hooks);
    int Run(const AppOptions& options, std::ostream& err);

    Window* GetWindow() { return window_.get(); }

private:
    // Holds the frame rate to the clock's target without a busy loop.
    void Pace(double frameStart, double& deadline);
    bool SaveScreenshot(const std::string& path, std::ostream& err);
    void Rumble(HapticPulse pulse);
    void OpenSound(const std::string& assetDir, std::ostream& err);

    Engine& engine_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> unattached_;
    bool rasterThreadsChosen_ = false;
    GlRenderer* renderer_ = nullptr; // owned by the engine once attached
    std::unique_ptr<GameControllers> controllers_;
    // Where the window's place is kept between runs; empty when this run neither reads nor
    // keeps it.
    std::string placementPath_;
};

} // namespace rv
