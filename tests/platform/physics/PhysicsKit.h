#pragma once
// An engine on a physics fixture, and a component that records what physics tells it.

#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace rv::test {

constexpr float FRAME_SECONDS = 1.0f / 60.0f;
constexpr float BALL_RADIUS = 0.25f;

// Logs "label:enter:Other", "label:exit:Other" and "label:contact:Other" (the other body's
// object); can destroy the other party on a contact, or itself on an entry.
class PhysicsProbe : public Component {
public:
    std::string label;
    bool destroyOtherOnContact = false;
    bool destroySelfOnEnter = false;

    void Load(FieldReader& reader) override {
        reader.Read("label", label);
        reader.Read("destroyOtherOnContact", destroyOtherOnContact);
        reader.Read("destroySelfOnEnter", destroySelfOnEnter);
    }
    void OnContactBegin(const Contact& contact) override {
        log.push_back(label + ":contact:" + contact.other->name);
        contacts.push_back(contact);
        otherPositions.push_back(contact.other->transform.Position());
        if (destroyOtherOnContact) {
            GetScene().Destroy(contact.other);
        }
    }
    void OnTriggerEnter(const TriggerContact& trigger) override {
        log.push_back(label + ":enter:" + trigger.other->name);
        otherPositions.push_back(trigger.other->transform.Position());
        if (destroySelfOnEnter) {
            GetScene().Destroy(&Object());
        }
    }
    void OnTriggerExit(const TriggerContact& trigger) override {
        log.push_back(label + ":exit:" + trigger.other->name);
        otherPositions.push_back(trigger.other->transform.Position());
    }

    static inline std::vector<std::string> log;
    std::vector<Contact> contacts;
    // Where the other party's object stood at each callback.
    std::vector<Vec3> otherPositions;
};

// An engine with every game type registered, on one fixture scene.
class PhysicsScene {
public:
    PhysicsScene() {
        PhysicsProbe::log.clear();
        RegisterGameTypes(registry);
        registry.RegisterComponent<PhysicsProbe>("PhysicsProbe");
    }

    // Loads tests/fixtures/<fixture> and runs the first activations.
    bool Load(const std::string& fixture) {
        LoadErrors errors;
        if (!engine.LoadScene(std::string(ROLVANE_SOURCE_DIR) + "/tests/fixtures/" + fixture,
                              errors)) {
            ADD_FAILURE() << errors.All()[0].ToString();
            return false;
        }
        engine.Start();
        return true;
    }
    GameObject& Get(const std::string& path) {
        GameObject* object = engine.GetScene().Find(path);
        if (object == nullptr) {
            ADD_FAILURE() << "no object " << path;
            std::abort();
        }
        return *object;
    }
    Rigidbody& Body(const std::string& path) { return *Get(path).GetComponent<Rigidbody>(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.Frame(FRAME_SECONDS);
        }
    }
    // Runs frames until the predicate holds, at most `seconds` of game time; false if never.
    template <class Predicate> bool RunUntil(float seconds, Predicate done) {
        for (int i = 0; i < int(seconds / FRAME_SECONDS); ++i) {
            engine.Frame(FRAME_SECONDS);
            if (done()) {
                return true;
            }
        }
        return false;
    }

    TypeRegistry registry;
    Engine engine{registry};
};

class PhysicsTest : public ::testing::Test {
protected:
    void Load(const std::string& fixture) { ASSERT_TRUE(scene.Load(fixture)); }
    GameObject& Get(const std::string& path) { return scene.Get(path); }
    Rigidbody& Body(const std::string& path) { return scene.Body(path); }
    void Frames(int count) { scene.Frames(count); }
    template <class Predicate> bool RunUntil(float seconds, Predicate done) {
        return scene.RunUntil(seconds, done);
    }

    PhysicsScene scene;
    Engine& engine = scene.engine;
};

} // namespace rv::test
