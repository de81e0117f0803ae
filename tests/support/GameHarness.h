#pragma once
// One game in a test: the real component types, a seeded random source, a stepped local
// clock, in-memory analytics and an in-memory trace of every log and game event.

#include "app/EventTrace.h"
#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rv::test {

class GameHarness {
public:
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;

    // storePath empty: the store lives in memory only.
    using AdsFactory = std::function<std::unique_ptr<AdMediationService>(Engine&)>;

    // ads makes the ad service to play against; without it, the engine's own (never fills).
    // screen: the window size in pixels the game is laid out for.
    explicit GameHarness(const std::string& scenePath, const std::string& storePath = "",
                         uint64_t seed = 1, DateTime start = {2026, 12, 22, 10, 0, 0},
                         const AdsFactory& ads = {}, Screen screen = {}) {
        RegisterGameTypes(registry_);
        engine_ = std::make_unique<Engine>(registry_);
        // Before the scene loads, so creation hooks see the size, as in the executable.
        engine_->screen = screen;
        engine_->SetRandom(std::make_unique<SeededRandom>(seed));
        auto time = std::make_unique<SteppedLocalTime>(start);
        time_ = time.get();
        engine_->SetLocalTime(std::move(time));
        if (!storePath.empty()) {
            engine_->SetStore(KeyValueStore::Open(storePath, messages_));
        }
        engine_->SetAnalytics(AnalyticsServices::InMemory(&records));
        if (ads) {
            engine_->SetAds(ads(*engine_));
        }
        auto trace = std::make_unique<JsonLinesMemory>();
        trace_ = trace.get();
        engine_->SetTrace(std::make_unique<TraceSink>(engine_->clock, std::move(trace)));
        eventTrace_ = std::make_unique<EventTrace>(*engine_->Trace());
        loaded = engine_->LoadScene(scenePath, errors);
    }
    ~GameHarness() {
        if (engine_) {
            engine_->Quit();
        }
        eventTrace_.reset();
        engine_.reset();
    }
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->GetScene(); }
    const TypeRegistry& registry() const { return registry_; }
    KeyValueStore& store() { return engine_->Store(); }
    SteppedLocalTime& time() { return *time_; }

    void Start() { engine_->Start(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine_->Frame(FRAME_SECONDS);
        }
    }

    template <class T> T* Find(const std::string& path) const {
        GameObject* o = engine_->GetScene().Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    const std::vector<nlohmann::ordered_json>& Trace() const { return trace_->lines; }
    // The trace lines of one kind and name, in order.
    std::vector<nlohmann::ordered_json> Lines(const std::string& kind,
                                              const std::string& name) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : trace_->lines) {
            if (line["kind"] == kind && line["name"] == name) {
                out.push_back(line);
            }
        }
        return out;
    }
    // The args of every raise of a game event, in order.
    std::vector<nlohmann::ordered_json> Raises(const std::string& event) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : Lines("event", event)) {
            out.push_back(line["args"]);
        }
        return out;
    }
    // The params of every logged analytics event of that name, in order.
    std::vector<nlohmann::ordered_json> Logs(const std::string& name) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : Lines("log", name)) {
            out.push_back(line["params"]);
        }
        return out;
    }
    void ClearTrace() { trace_->lines.clear(); }

    std::string ErrorText() const {
        std::ostringstream out;
        errors.Print(out);
        return out.str();
    }

    bool loaded = false;
    LoadErrors errors;
    AnalyticsRecords records;

private:
    TypeRegistry registry_;
    std::ostringstream messages_;
    std::unique_ptr<Engine> engine_;
    SteppedLocalTime* time_ = nullptr;
    JsonLinesMemory* trace_ = nullptr;
    std::unique_ptr<EventTrace> eventTrace_;
};

inline std::string FlowFixture(const std::string& name) {
    return std::string(ROLVANE_SOURCE_DIR) + "/tests/fixtures/flow/" + name;
}

} // namespace rv::test
