#include "app/App.h"

#include "app/AppOptions.h"
#include "app/BallProbe.h"
#include "app/EventTrace.h"
#include "app/GameTypes.h"
#include "app/GenerateStages.h"
#include "app/PreviewCommand.h"
#include "app/QuitSignals.h"
#include "app/Reminders.h"
#include "app/RunHooks.h"
#include "app/RunTimings.h"
#include "app/WindowRunner.h"
#include "app/autoplay/AutoPlayer.h"
#include "app/autoplay/LevelTally.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/InputScript.h"
#include "platform/services/FreedesktopNotifier.h"
#include "platform/services/LocalAdMediation.h"
#include "platform/services/NotificationSchedule.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <random>

namespace rv {

namespace {

constexpr float HEADLESS_FRAME_SECONDS = 1.0f / 60.0f;
// The ad service draws from a stream of its own, so that ads never change the game's draws;
// offset from the game's seed so the two streams differ.
constexpr uint64_t AD_SEED_OFFSET = 0x9E3779B97F4A7C15ull;

std::unique_ptr<LocalAdMediation> LocalAds(const AppOptions& options, Engine& engine) {
    LocalAdSettings settings;
    settings.fillRate = options.adsFill;
    if (options.adSeconds) {
        settings.rewardedVideoSeconds = *options.adSeconds;
        settings.interstitialCountdownSeconds = *options.adSeconds;
    }
    settings.fontPath = options.assetDir + "/fonts/Comfortaa-Bold.ttf";
    settings.roundedSpritePath = options.assetDir + "/sprites/rounded_rect.png";
    uint64_t seed = options.seed ? *options.seed + AD_SEED_OFFSET : std::random_device{}();
    return std::make_unique<LocalAdMediation>(
        engine.GetScene(), settings, seed,
        std::make_unique<JsonLinesFile>(options.dataDir + "/" + LocalAdMediation::FILE_NAME));
}

bool Contains(const std::vector<long>& frames, long frame) {
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

int RunHeadless(const AppOptions& options, Engine& engine, const RunHooks& hooks) {
    for (long frame = 0; (options.frames == 0 || frame < options.frames) && !engine.QuitRequested();
         ++frame) {
        if (QuitSignals::Requested() || hooks.Finished()) {
            break;
        }
        if (Contains(options.pauseAt, frame)) {
            engine.SetPaused(true);
        }
        if (Contains(options.resumeAt, frame)) {
            engine.SetPaused(false);
        }
        if (engine.Paused()) {
            // In the background the game runs no frames, but the local clock goes on.
            engine.Time().Advance(HEADLESS_FRAME_SECONDS);
            continue;
        }
        hooks.BeforeFrame();
        engine.Frame(HEADLESS_FRAME_SECONDS);
        hooks.AfterFrame(engine);
    }
    engine.Quit();
    return 0;
}

// Quit signals are caught for the length of one run.
struct QuitSignalScope {
    QuitSignalScope() { QuitSignals::Install(); }
    ~QuitSignalScope() { QuitSignals::Uninstall(); }
    QuitSignalScope(const QuitSignalScope&) = delete;
    QuitSignalScope& operator=(const QuitSignalScope&) = delete;
};

// The player's files a run keeps in its data folder: opened once the run is known good.
struct DataFiles {
    bool folder = false; // false: why is printed
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<AnalyticsServices> analytics;
    std::unique_ptr<NotificationSchedule> schedule; // null: only recorded; Open said why
};

DataFiles OpenDataFiles(const AppOptions& options, Engine& engine, std::ostream& err) {
    DataFiles files;
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        err << "rolvane: cannot create the data folder " << options.dataDir << ": " << ec.message()
            << "\n";
        return files;
    }
    files.folder = true;
    files.store = KeyValueStore::Open(options.dataDir + "/store.db", err);
    files.analytics = AnalyticsServices::InFolder(options.dataDir);
    files.schedule = NotificationSchedule::Open(
        options.dataDir + "/" + NotificationSchedule::FILE_NAME,
        [&engine] { return engine.Time().Now(); }, err);
    return files;
}

int SceneProblems(const AppOptions& options, const LoadErrors& errors, std::ostream& err) {
    errors.Print(err);
    err << "rolvane: the scene " << options.scenePath << " has " << errors.Count()
        << (errors.Count() == 1 ? " problem\n" : " problems\n");
    return 2;
}

} // namespace

int RunApp(int argc, char** argv, std::ostream& out, std::ostream& err,
           const std::function<void(TypeRegistry&)>& extraTypes) {
    RunTimings::Clock::time_point began = RunTimings::Now();
    AppOptions options;
    if (auto code = AppOptions::Parse(argc, argv, options, out, err)) {
        return *code;
    }
    RunTimings timings(options.timings ? &err : nullptr, began);
    timings.Mark("options read");
    if (options.generateStages) {
        return GenerateStages(options.scenePath, options.seed, out, err);
    }
    if (options.solve) {
        return SolveCommand::Run(options.scenePath, options.solveOptions, out, err);
    }
    if (options.preview) {
        return PreviewCommand::Run(options, err);
    }
    if (options.reminders) {
        FreedesktopNotifier notifier;
        return RunReminders(options, notifier, out, err);
    }
    if (options.headless && options.frames == 0 && !(options.autoplay && options.levels > 0)) {
        err << "rolvane: a headless run needs --frames N (or --autoplay with --levels N)\n";
        return 2;
    }

    // Everything the run was given is checked before any file is touched, so that a run
    // refused with status 2 leaves the data folder, the trace and the recording as they were.
    std::vector<ScriptedInput> script;
    if (!options.ReadInputScript(script, err)) {
        return 2;
    }

    // The bot's solver runs in a process of its own, forked before any engine exists.
    std::unique_ptr<ShotServer> shots;
    if (options.autoplay) {
        std::string problem;
        shots = ShotServer::Start(options.scenePath, SweepGrid{}, ShotSweep::DefaultWorkers(), err,
                                  problem);
        if (!shots) {
            err << "rolvane: --autoplay: " << problem << "\n";
            return 2;
        }
    }

    TypeRegistry registry;
    RegisterGameTypes(registry);
    if (extraTypes) {
        extraTypes(registry);
    }
    Engine engine(registry);
    if (options.seed) {
        engine.SetRandom(std::make_unique<SeededRandom>(*options.seed));
    }
    DateTime start;
    if (options.clock) {
        DateTime::Parse(*options.clock, start);
    } else {
        start = SystemLocalTime().Now();
    }
    // Headless time moves with the frames so that runs replay exactly.
    engine.SetLocalTime(std::make_unique<SteppedLocalTime>(start));

    // The scene is read and checked on another thread (nothing else touches the scene
    // meanwhile) while the GL driver starts on a third and the display opens here. Its
    // objects are built here, once the files are open, so that the hooks run on this thread
    // and find the store; then the window is made, and shown once the scene is good.
    WindowRunner window(engine, &timings);
    LoadErrors errors;
    bool read = false;
    DataFiles files;
    if (options.headless) {
        engine.screen = {options.width, options.height, 1};
        read = engine.ReadScene(options.scenePath, errors);
        if (read) {
            files = OpenDataFiles(options, engine, err);
        }
    } else {
        window.PrepareDriver(options);
        // The worker opens the data files too once the scene is good, but only after the
        // display is known: a run refused for either touches no file. Until it is done this
        // thread prints nothing.
        std::promise<bool> displayed;
        std::future<bool> displayKnown = displayed.get_future();
        RunTimings::Clock::time_point readAt, openedAt;
        std::future<bool> reading = std::async(std::launch::async, [&] {
            bool good = engine.ReadScene(options.scenePath, errors);
            readAt = RunTimings::Now();
            if (good && displayKnown.get()) {
                files = OpenDataFiles(options, engine, err);
                openedAt = RunTimings::Now();
            }
            return good;
        });
        bool display = window.StartVideo(options, err);
        displayed.set_value(display);
        read = reading.get();
        timings.Mark("scene read and checked (on a worker)", readAt);
        if (!display) {
            return 2;
        }
        if (read && files.folder) {
            timings.Mark("data folder, store and services open (on the worker)", openedAt);
        }
    }
    if (!read) {
        return SceneProblems(options, errors, err);
    }
    if (!files.folder) {
        return 2;
    }
    if (!options.headless) {
        engine.screen = window.ExpectedScreen(options, err);
    }
    // After the display is open, so that these handlers, not the window library's, hear the
    // signals.
    QuitSignalScope quitSignals;

    engine.SetStore(std::move(files.store));
    engine.SetAnalytics(std::move(files.analytics));
    engine.SetAds(LocalAds(options, engine));
    if (files.schedule) {
        engine.SetNotifications(std::move(files.schedule));
    }
    timings.Mark("services set");
    engine.debugLog.SetOutput(&err);
    engine.developer.debugKey = options.debug;
    engine.developer.showFps = options.showFps;
    std::unique_ptr<EventTrace> eventTrace;
    if (!options.tracePath.empty()) {
        auto file = std::make_unique<JsonLinesFile>(options.tracePath, false);
        if (!file->IsOpen()) {
            err << "rolvane: cannot write the trace " << options.tracePath << "\n";
            return 2;
        }
        engine.SetTrace(std::make_unique<TraceSink>(engine.clock, std::move(file)));
        eventTrace = std::make_unique<EventTrace>(*engine.Trace());
    }

    std::unique_ptr<BallProbe> probe;
    if (!options.probePath.empty()) {
        probe = std::make_unique<BallProbe>(options.probePath);
        if (!probe->IsOpen()) {
            err << "rolvane: cannot write the probe " << options.probePath << "\n";
            return 2;
        }
    }
    if (!options.inputPath.empty()) {
        engine.input.Play(std::move(script));
    }
    if (!options.recordPath.empty()) {
        std::string error;
        if (!engine.input.Record(options.recordPath, engine.screen, error)) {
            err << "rolvane: " << error << "\n";
            return 2;
        }
    }

    // Both listen to the game's events from its first level on.
    std::unique_ptr<LevelTally> tally;
    if (options.levels > 0) {
        tally = std::make_unique<LevelTally>(int(options.levels));
    }
    std::unique_ptr<AutoPlayer> bot;
    if (shots) {
        bot = std::make_unique<AutoPlayer>(engine, *shots, *options.autoplay,
                                           options.seed.value_or(std::random_device{}()), err);
    }
    if (!engine.BuildScene(errors)) {
        return SceneProblems(options, errors, err);
    }
    timings.Mark("scene built");
    engine.Start();
    timings.Mark("started");
    if (!options.headless) {
        window.BuildTextAhead(false);
        if (!window.Open(options, err)) {
            return 2;
        }
        window.Attach();
        window.Show();
        timings.Mark("window shown");
    }
    RunHooks hooks{probe.get(), bot.get(), tally.get()};
    int status =
        options.headless ? RunHeadless(options, engine, hooks) : window.Run(options, err, hooks);
    if (tally) {
        tally->Print(out);
    }
    return status;
}

} // namespace rv
