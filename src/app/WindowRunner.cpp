#include "app/WindowRunner.h"

#include "app/QuitSignals.h"
#include "app/RunHooks.h"
#include "platform/render/PngFile.h"

#include <algorithm>

namespace rv {

namespace {

constexpr float FIXED_FRAME_SECONDS = 1.0f / 60.0f;
const char* const SHADER_CACHE_FOLDER = "shader-cache";
// While the window is minimised the loop sleeps in the event queue this long at a time.
constexpr int HIDDEN_WAIT_MILLISECONDS = 100;

AntiAliasing AntiAliasingNamed(const std::string& name) {
    if (name == "multisample") {
        return AntiAliasing::Multisample;
    }
    return name == "none" ? AntiAliasing::None : AntiAliasing::Edges;
}

double Seconds() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

} // namespace

WindowRunner::~WindowRunner() {
    if (sound_.valid()) {
        sound_.get();
    }
    engine_.haptics.SetOutput(nullptr);
    engine_.vibration.SetOutput(nullptr);
    // The device closes before SDL does.
    engine_.audio.SetOutput(nullptr);
    if (renderer_ && !unattached_) {
        engine_.SetRenderer(std::make_unique<NullRenderer>());
    }
    unattached_.reset();
    window_.reset();
    driver_.Release();
    if (videoStarted_) {
        Window::StopVideo();
    }
}

void WindowRunner::Mark(const char* what) {
    if (timings_) {
        timings_->Mark(what);
    }
}

bool WindowRunner::StartVideo(const AppOptions& options, std::ostream& err) {
    (void)options;
    std::string error;
    if (!videoStarted_ && !Window::StartVideo(error)) {
        err << "rolvane: " << error << "\n";
        return false;
    }
    videoStarted_ = true;
    Mark("display open");
    return true;
}

Screen WindowRunner::ExpectedScreen(const AppOptions& options, std::ostream& err) {
    return Window::ExpectedScreen(SettingsFor(options, err));
}

const Window::Settings& WindowRunner::SettingsFor(const AppOptions& options, std::ostream& err) {
    if (settings_) {
        return *settings_;
    }
    Window::Settings& settings = settings_.emplace();
    settings.width = options.width;
    settings.height = options.height;
    settings.sizeGiven = options.sizeGiven;
    settings.fullscreen = options.fullscreen;
    placementPath_.clear();
    // A run with --size, or a screenshot, keeps to the size asked for and leaves the saved
    // window alone.
    if (!options.sizeGiven && options.screenshotPath.empty() && !options.dataDir.empty()) {
        placementPath_ = options.dataDir + "/" + WindowPlacement::FILE_NAME;
        WindowPlacement placement;
        std::string problem;
        if (WindowPlacement::Read(placementPath_, placement, problem)) {
            settings.placement = placement;
        } else if (!problem.empty()) {
            err << "rolvane: ignoring the window settings " << placementPath_ << ": " << problem
                << "\n";
        }
    }
    // A screenshot run goes as fast as it can.
    settings.vsync = options.screenshotPath.empty();
    settings.shown = false;
    return settings;
}

bool WindowRunner::Open(const AppOptions& options, std::ostream& err) {
    Window::Settings settings = SettingsFor(options, err);
    settings.beforeContext = [this] {
        driver_.Wait();
        if (timings_ && driver_.Started()) {
            timings_->Mark("GL driver started ahead (on a worker)", driver_.DoneAt());
        }
    };
    std::string error;
    window_ = Window::Open(settings, error);
    // The window's own driver holds the libraries now.
    driver_.Release();
    if (!window_) {
        err << "rolvane: " << error << "\n";
        return false;
    }
    Mark("window and GL context made");
    if (timings_) {
        timings_->Note("the window draws with the " + window_->Describe());
    }
    // The driver's binaries of the linked shaders are kept with the player's data, so that
    // later runs skip the GLSL compiler and its memory.
    auto renderer = GlRenderer::Create(
        window_->IsGles(), options.assetDir + "/shaders", AntiAliasingNamed(options.antiAliasing),
        error, options.dataDir.empty() ? "" : options.dataDir + "/" + SHADER_CACHE_FOLDER);
    Mark("shaders built");
    if (!renderer) {
        err << "rolvane: cannot draw with " << window_->Describe() << ": " << error << "\n";
        window_.reset();
        return false;
    }
    renderer_ = renderer.get();
    unattached_ = std::move(renderer);
    return true;
}

void WindowRunner::PrepareDriver(const AppOptions& options) {
    rasterThreadsChosen_ = Window::ChooseSoftwareRasterThreads(options.width, options.height);
    driver_.Start();
}

void WindowRunner::Attach() {
    if (rasterThreadsChosen_ && !window_->Software()) {
        Window::ForgetSoftwareRasterThreads();
    }
    // Controllers send their events once opened, which they are as they arrive.
    controllers_ = std::make_unique<GameControllers>();
    window_->SetEventListener([this](const SDL_Event& event) {
        controllers_->HandleSdlEvent(event);
        engine_.input.HandleSdlEvent(event, engine_.screen);
    });
    engine_.SetRenderer(std::move(unattached_));
    engine_.screen = window_->DrawableScreen();
    // The switches are checked before the output is reached, so an off switch never rumbles.
    engine_.haptics.SetOutput([this](HapticPulse pulse) { Rumble(pulse); });
    engine_.vibration.SetOutput(
        [this](int milliseconds) { controllers_->Rumble(1, 1, milliseconds); });
}

void WindowRunner::BuildTextAhead(bool all) {
    textAheadFor_ = engine_.screen;
    engine_.ui.BuildTextAtlasesAhead(engine_.GetScene(), engine_.screen, all);
}

void WindowRunner::StartSound(const std::string& assetDir) {
    sound_ = std::async(std::launch::async, [this, folder = assetDir + "/sounds"] {
        auto output = SdlAudioOutput::Open(folder, soundError_);
        // SDL keeps its error text per thread, and frees it itself only on its own threads.
        SDL_TLSCleanup();
        return output;
    });
}

void WindowRunner::TakeSound(std::ostream& err, bool wait) {
    using namespace std::chrono_literals;
    if (!sound_.valid() || (!wait && sound_.wait_for(0s) != std::future_status::ready)) {
        return;
    }
    // No sound device is no reason not to play: the game goes on silent.
    if (auto audio = sound_.get()) {
        for (const std::string& problem : audio->Problems()) {
            err << "rolvane: cannot play the sound " << problem << "\n";
        }
        audio->problemListener = [&err](const std::string& message) {
            err << "rolvane: " << message << "\n";
        };
        engine_.audio.SetOutput(std::move(audio));
    } else {
        err << "rolvane: playing without sound: " << soundError_ << "\n";
    }
    Mark("sound open (on a worker)");
}

int WindowRunner::Run(const AppOptions& options, std::ostream& err) {
    return Run(options, err, RunHooks{});
}

int WindowRunner::Run(const AppOptions& options, std::ostream& err, const RunHooks& hooks) {
    const bool screenshot = !options.screenshotPath.empty();
    // Screenshots step fixed frames, so that frame N always shows the same moment; so do
    // recorded and replayed sessions, so that a replay meets its events at the same moments.
    // The bot times its shots in frames of the solver's length.
    const bool fixedStep = screenshot || !options.recordPath.empty() ||
                           !options.inputPath.empty() || hooks.bot != nullptr;
    long frame = 0;
    double last = Seconds();
    double deadline = last;
    int status = 0;
    while (true) {
        window_->PollEvents();
        if (window_->QuitRequested() || engine_.QuitRequested() || QuitSignals::Requested() ||
            hooks.Finished()) {
            break;
        }
        TakeSound(err, false);
        engine_.SetPaused(window_->Hidden());
        if (window_->Hidden() && !screenshot) {
            window_->WaitEvents(HIDDEN_WAIT_MILLISECONDS);
            last = deadline = Seconds();
            continue;
        }
        double now = Seconds();
        float frameSeconds = fixedStep ? FIXED_FRAME_SECONDS : float(now - last);
        last = now;

        if (timings_) {
            timings_->BeginFrame();
        }
        engine_.screen = window_->DrawableScreen();
        if (frame > 0 && (engine_.screen.width != textAheadFor_.width ||
                          engine_.screen.height != textAheadFor_.height)) {
            BuildTextAhead(true);
        }
        hooks.BeforeFrame();
        engine_.Frame(frameSeconds);
        hooks.AfterFrame(engine_);
        ++frame;
        if (frame == 1) {
            Mark("first frame drawn");
        }
        if (screenshot && frame == options.screenshotFrame) {
            if (!SaveScreenshot(options.screenshotPath, err)) {
                status = 2;
            }
            break;
        }
        window_->SwapBuffers();
        if (timings_) {
            timings_->EndFrame(frame);
        }
        if (frame == 1) {
            Mark("first frame shown");
            StartSound(options.assetDir);
            BuildTextAhead(true);
            Mark("every text's atlas set to be made (on a worker)");
        }
        if (options.frames > 0 && frame >= options.frames) {
            break;
        }
        if (!screenshot) {
            Pace(now, deadline);
        }
    }
    TakeSound(err, true);
    engine_.Quit();
    if (timings_) {
        timings_->PrintFrames();
    }
    if (!placementPath_.empty() && !window_->Placement().Write(placementPath_)) {
        err << "rolvane: cannot write the window settings " << placementPath_ << "\n";
    }
    return status;
}

void WindowRunner::Rumble(HapticPulse pulse) {
    // Motor strengths (low, high) and lengths that feel like a phone's impact pulses.
    switch (pulse) {
    case HapticPulse::Light:
        controllers_->Rumble(0.15f, 0.35f, 40);
        break;
    case HapticPulse::Heavy:
        controllers_->Rumble(0.8f, 1.0f, 90);
        break;
    case HapticPulse::Success:
        controllers_->Rumble(0.4f, 0.7f, 140);
        break;
    case HapticPulse::Selection:
        controllers_->Rumble(0.1f, 0.25f, 25);
        break;
    }
}

void WindowRunner::Pace(double frameStart, double& deadline) {
    int rate = engine_.clock.targetFrameRate > 0 ? engine_.clock.targetFrameRate : 60;
    double period = 1.0 / rate;
    double now = Seconds();
    // A swap that waited for the display paced this frame already; sleeping on top of it
    // would miss the next refresh now and then.
    if (window_->VsyncOn() && now - frameStart >= period * 0.75) {
        deadline = now;
        return;
    }
    // Otherwise (no vsync, or a display much faster than the cap) sleep to a deadline a
    // period after the last one, so that SDL_Delay's early wake-ups even out; after a stall,
    // start afresh.
    deadline = std::max(deadline + period, now);
    double wait = deadline - now;
    if (wait > 0.001) {
        SDL_Delay(Uint32(wait * 1000));
    }
}

bool WindowRunner::SaveScreenshot(const std::string& path, std::ostream& err) {
    int width = 0, height = 0;
    renderer_->FrameSize(width, height);
    if (!PngFile::WriteRgbRows(path, width, height,
                               [&](int y, uint8_t* rgb) { renderer_->ReadFrameRow(y, rgb); })) {
        err << "rolvane: cannot write the screenshot " << path << "\n";
        return false;
    }
    return true;
}

} // namespace rv
