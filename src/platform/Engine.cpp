#include "platform/Engine.h"

#include "platform/core/EngineSettings.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/services/LocalAdMediation.h"
#include "platform/services/NotificationRecorder.h"

#include <algorithm>
#include <cmath>

namespace rv {

void Engine::RegisterEngineTypes(TypeRegistry& registry) {
    registry.RegisterSettings<TimeSettings>("time");
    registry.RegisterSettings<PhysicsSettings>("physics");
    registry.RegisterResource<PhysicsMaterial>("physicsMaterials");
}

Engine::Engine(const TypeRegistry& registry)
    : random_(std::make_unique<SeededRandom>(std::random_device{}())),
      localTime_(std::make_unique<SystemLocalTime>()), store_(KeyValueStore::OpenInMemory()),
      renderer_(std::make_unique<NullRenderer>()), analytics_(AnalyticsServices::InMemory()),
      notifications_(std::make_unique<NotificationRecorder>()),
      physics_(std::make_unique<PhysicsWorld>()), scene_(std::make_unique<Scene>(*this, registry)) {
    Provide(*physics_);
    Provide(render);
    Provide(effects);
    Provide(ui);
    Provide(audio);
    audio.SetFrameSource([this] { return clock.FrameCount(); });
    audio.SetListener([this](const SoundRequest& request) {
        if (trace_) {
            // Three decimals: the volume is a float, and its double digits are noise.
            double volume = std::round(double(request.volume) * 1000) / 1000;
            trace_->Write("sound", {{"name", request.name}, {"volume", volume}});
        }
    });
    LocalAdSettings never;
    never.fillRate = 0;
    ads_ = std::make_unique<LocalAdMediation>(*scene_, never, 0, nullptr);
}

Engine::~Engine() {
    // Destruction hooks may still kill tweens and unsubscribe, so the scene goes first.
    scene_->DestroyAll();
    tweens.KillAll();
}

bool Engine::LoadScene(const std::string& path, LoadErrors& errors) {
    return ReadScene(path, errors) && BuildScene(errors);
}

bool Engine::ReadScene(const std::string& path, LoadErrors& errors) {
    pendingScene_ = std::make_unique<SceneLoader>();
    return pendingScene_->Read(*scene_, path, errors);
}

bool Engine::BuildScene(LoadErrors& errors) {
    if (!pendingScene_) {
        return false;
    }
    bool built = pendingScene_->Build(*scene_, errors);
    pendingScene_.reset();
    return built;
}

void Engine::Start() {
    scene_->RunStarts();
}

void Engine::Frame(float unscaledSeconds) {
    clock.Advance(unscaledSeconds);
    localTime_->Advance(clock.UnscaledDeltaTime());
    analytics_->Update();
    // Input comes first, so that this frame's hooks see its presses and keys.
    input.BeginFrame(clock.FrameCount(), screen);
    ui.HandleInput(input, screen);

    const TimeSettings& time = scene_->GetResources().Settings<TimeSettings>();
    const PhysicsSettings& physics = scene_->GetResources().Settings<PhysicsSettings>();
    physicsTimeDebt_ += clock.DeltaTime();
    int steps = 0;
    while (physicsTimeDebt_ >= time.fixedTimeStep && steps < time.maximumStepsPerFrame) {
        physicsTimeDebt_ -= time.fixedTimeStep;
        ++steps;
        // Contacts and triggers are delivered inside, after the step that found them.
        physics_->Step(time.fixedTimeStep, physics);
    }
    if (steps == time.maximumStepsPerFrame) {
        physicsTimeDebt_ = 0;
    }
    physics_->SetStepFraction(std::clamp(float(physicsTimeDebt_ / time.fixedTimeStep), 0.0f, 1.0f));

    scene_->RunStarts();
    scene_->RunUpdates();
    tweens.Update(clock.DeltaTime(), clock.UnscaledDeltaTime());
    scene_->RunLateUpdates();
    // The ad service's events come at the end of the frame, so that whoever waits on them
    // hears of them in the next frame's updates.
    ads_->Update(clock.UnscaledDeltaTime());
    effects.Simulate(clock.DeltaTime());
    scene_->ReleaseDestroyed();
    ui.Draw(render.ui, clock.UnscaledTime());
    renderer_->Render(*scene_);
}

void Engine::SetPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    scene_->RunPause(paused);
    if (paused) {
        store_->Save();
    }
}

void Engine::Quit() {
    store_->Save();
}

} // namespace rv
