#pragma once
// One running game: the clock, the scene, tweens, chance, local time, the store and the
// renderer, and the frame loop that drives them.

#include "platform/audio/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugLog.h"
#include "platform/core/EngineContext.h"
#include "platform/core/LoadErrors.h"
#include "platform/core/LocalTime.h"
#include "platform/core/RandomSource.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/EffectWorld.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/AnalyticsServices.h"
#include "platform/services/Haptics.h"
#include "platform/services/LocalNotificationService.h"
#include "platform/services/TraceSink.h"
#include "platform/services/Vibration.h"
#include "platform/store/KeyValueStore.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/UiSystem.h"

#include <memory>
#include <string>

namespace rv {

class SceneLoader;
class TypeRegistry;

// The one EngineContext: it registers its physics, render, effect and UI worlds there, so
// that their components reach them without knowing the engine.
class Engine : public EngineContext {
public:
    // What a developer's run turns on from the command line; off for players.
    struct DeveloperSwitches {
        bool debugKey = false; // the debug screen's key works (--debug)
        bool showFps = false;  // frame-rate counters placed for it show (--show-fps)
    };

    // Registers the engine's own scene sections on the registry.
    static void RegisterEngineTypes(TypeRegistry& registry);

    explicit Engine(const TypeRegistry& registry);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Clock clock;
    TweenManager tweens;
    // What the renderer draws: renderers, cameras, meshes, the UI draw list.
    RenderWorld render;
    // Particle emitters and trail ribbons, simulated after the late updates.
    EffectWorld effects;
    // Haptic pulses and vibration; both off until the game switches them on.
    Haptics haptics;
    Vibration vibration;
    // Sound effects by name; silent headless, SDL audio in the window.
    Audio audio;
    // The frame's pointer, key and text input (live from the window, or a script).
    Input input;
    // The screen-space UI: canvases, layout, drawing, pointer routing.
    UiSystem ui;
    // The game's diagnostic lines.
    DebugLog debugLog;
    DeveloperSwitches developer;

    Scene& GetScene() { return *scene_; }
    // Bodies, colliders and their contacts; stepped by Frame at the fixed step.
    PhysicsWorld& Physics() { return *physics_; }
    RandomSource& Random() { return *random_; }
    void SetRandom(std::unique_ptr<RandomSource> random) { random_ = std::move(random); }
    LocalTime& Time() { return *localTime_; }
    void SetLocalTime(std::unique_ptr<LocalTime> t) { localTime_ = std::move(t); }
    KeyValueStore& Store() { return *store_; }
    void SetStore(std::unique_ptr<KeyValueStore> store) { store_ = std::move(store); }
    Renderer& GetRenderer() { return *renderer_; }
    void SetRenderer(std::unique_ptr<Renderer> r) { renderer_ = std::move(r); }
    // The analytics services; in memory unless the app gives it ones that write files.
    AnalyticsServices& Analytics() { return *analytics_; }
    void SetAnalytics(std::unique_ptr<AnalyticsServices> a) { analytics_ = std::move(a); }
    // The ad mediation service; a local one that never fills unless the app gives another.
    AdMediationService& Ads() { return *ads_; }
    void SetAds(std::unique_ptr<AdMediationService> ads) { ads_ = std::move(ads); }
    // The local notifications; a recorder unless the app gives it the schedule file.
    LocalNotificationService& Notifications() { return *notifications_; }
    void SetNotifications(std::unique_ptr<LocalNotificationService> n) {
        notifications_ = std::move(n);
    }
    // The --trace record, or null when the run is not traced.
    TraceSink* Trace() { return trace_.get(); }
    void SetTrace(std::unique_ptr<TraceSink> trace) { trace_ = std::move(trace); }

    // Loads the scene file and runs the creation hooks; false with the problems on bad data.
    bool LoadScene(const std::string& path, LoadErrors& errors);
    // LoadScene in two halves (see SceneLoader): ReadScene runs no hook and touches nothing
    // but the scene, so it may run on another thread while this one opens the window;
    // BuildScene, on this thread, makes the objects and runs their creation hooks.
    bool ReadScene(const std::string& path, LoadErrors& errors);
    bool BuildScene(LoadErrors& errors);
    // First activations of everything loaded so far, in start order.
    void Start();
    // One frame of unscaledSeconds: physics, starts, updates, tweens, late updates,
    // release of destroyed objects, render.
    void Frame(float unscaledSeconds);
    // The app goes to the background (true) or returns (false). The store saves on the way
    // out.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // A clean quit: the store saves.
    void Quit();
    // Something in the game asks the run to end (a quit button); the frame loop ends it.
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

private:
    std::unique_ptr<RandomSource> random_;
    std::unique_ptr<LocalTime> localTime_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<AnalyticsServices> analytics_;
    std::unique_ptr<TraceSink> trace_;
    std::unique_ptr<LocalNotificationService> notifications_;
    // Before the scene, which releases its bodies into it on the way out.
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Scene> scene_;
    // After the scene, whose objects its cards are.
    std::unique_ptr<AdMediationService> ads_;
    // Between ReadScene and BuildScene.
    std::unique_ptr<SceneLoader> pendingScene_;
    double physicsTimeDebt_ = 0;
    bool paused_ = false;
    bool quitRequested_ = false;
};

} // namespace rv
