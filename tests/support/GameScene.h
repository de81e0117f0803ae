#pragma once
// An engine with every game type registered and one fixture scene loaded, stepped by whole
// frames of the headless runner's 1/60 s.

#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rv::test {

constexpr float FRAME_SECONDS = 1.0f / 60.0f;

class GameScene {
public:
    // fixture is relative to tests/fixtures.
    explicit GameScene(const std::string& fixture) {
        RegisterGameTypes(registry_);
        engine_ = std::make_unique<Engine>(registry_);
        LoadErrors errors;
        loaded_ = engine_->LoadScene(std::string(ROLVANE_SOURCE_DIR) + "/tests/fixtures/" + fixture,
                                     errors);
        for (const LoadError& e : errors.All()) {
            ADD_FAILURE() << e.ToString();
        }
        engine_->Start();
    }

    bool Loaded() const { return loaded_; }
    Engine& GetEngine() { return *engine_; }
    Scene& GetScene() { return engine_->GetScene(); }
    GameObject* Find(const std::string& path) { return GetScene().Find(path); }
    GameObject* Copy(const std::string& templateName, Vec3 position = {}) {
        return GetScene().Copy(GetScene().GetTemplates().Find(templateName), position, Quat{});
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine_->Frame(FRAME_SECONDS);
        }
    }
    void Seconds(float seconds) { Frames(int(seconds / FRAME_SECONDS + 0.5f)); }
    // Runs frames until done() holds or maxFrames ran; the frames it took, or -1.
    int FramesUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 1; i <= maxFrames; ++i) {
            engine_->Frame(FRAME_SECONDS);
            if (done()) {
                return i;
            }
        }
        return -1;
    }

private:
    TypeRegistry registry_;
    std::unique_ptr<Engine> engine_;
    bool loaded_ = false;
};

} // namespace rv::test
