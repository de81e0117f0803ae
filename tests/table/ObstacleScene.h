#pragma once
// A fixture scene of tests/fixtures/obstacles run frame by frame, as the headless game runs.

#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rv::test {

constexpr float FRAME_SECONDS = 1.0f / 60;

inline TypeRegistry MakeGameRegistry() {
    TypeRegistry registry;
    RegisterGameTypes(registry);
    return registry;
}

// Counts raises of an event without arguments.
struct RaiseCounter {
    int count = 0;
    void Count() { ++count; }
};

class ObstacleScene {
public:
    explicit ObstacleScene(const std::string& fixture) {
        LoadErrors errors;
        std::string path = std::string(ROLVANE_SOURCE_DIR) + "/tests/fixtures/obstacles/" + fixture;
        loaded = engine.LoadScene(path, errors);
        for (const auto& e : errors.All()) {
            ADD_FAILURE() << e.ToString();
        }
        engine.Start();
    }

    Scene& GetScene() { return engine.GetScene(); }

    GameObject& Object(const std::string& path) {
        GameObject* o = GetScene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    template <class T> T& Get(const std::string& path) {
        T* c = Object(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    Rigidbody& Body(const std::string& path) { return Get<Rigidbody>(path); }

    // A copy of one of the fixture's templates, placed at a world position.
    GameObject& Spawn(const std::string& name, Vec3 position = {}) {
        GameObject* o = GetScene().Copy(GetScene().GetTemplates().Find(name), position, Quat{});
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.Frame(FRAME_SECONDS);
        }
    }
    void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds / FRAME_SECONDS))); }
    // Frames until done() holds, at most `seconds`; false when it never did.
    template <class F> bool RunUntil(F done, float seconds) {
        for (float t = 0; t < seconds; t += FRAME_SECONDS) {
            engine.Frame(FRAME_SECONDS);
            if (done()) {
                return true;
            }
        }
        return false;
    }
    float Time() const { return static_cast<float>(engine.clock.Time()); }

    TypeRegistry registry = MakeGameRegistry();
    Engine engine{registry};
    bool loaded = false;
};

} // namespace rv::test
