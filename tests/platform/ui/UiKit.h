#pragma once
// Test helpers for the UI: recorders of pointer events, and an engine on a fixture scene that
// takes presses and drags in window pixels from the bottom-left.

#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/PointerEvent.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace rv::test {

struct UiLog {
    static inline std::vector<std::string> lines;
};

inline std::string Describe(const std::string& who, const char* what, const PointerEvent& e) {
    std::ostringstream out;
    out << who << ":" << what << "@" << e.position.x << "," << e.position.y;
    return out.str();
}

// Takes the three drag kinds, as the aiming surface does.
class DragRecorder : public Component,
                     public DragBeginHandler,
                     public DragHandler,
                     public DragEndHandler {
public:
    void OnDragBegin(const PointerEvent& e) override {
        UiLog::lines.push_back(Describe(Object().name, "dragBegin", e));
    }
    void OnDrag(const PointerEvent& e) override {
        UiLog::lines.push_back(Describe(Object().name, "drag", e));
    }
    void OnDragEnd(const PointerEvent& e) override {
        UiLog::lines.push_back(Describe(Object().name, "dragEnd", e));
    }
};

// Takes pointer downs, as the menu screen does.
class DownRecorder : public Component, public PointerDownHandler {
public:
    void OnPointerDown(const PointerEvent& e) override {
        UiLog::lines.push_back(Describe(Object().name, "down", e));
    }
};

// Takes clicks without being a button.
class ClickRecorder : public Component, public PointerClickHandler {
public:
    void OnPointerClick(const PointerEvent& e) override {
        UiLog::lines.push_back(Describe(Object().name, "click", e));
    }
};

// Listens to the button on its object; every click adds one to the store's "clicks".
class ClickCounter : public Component {
public:
    void OnStart() override {
        if (Button* button = Object().GetComponent<Button>()) {
            button->AddListener([this] {
                KeyValueStore& store = GetEngine().Store();
                store.SetInt("clicks", store.GetInt("clicks", 0) + 1);
                UiLog::lines.push_back(Object().name + ":listener");
            });
        }
    }
};

inline void RegisterUiTestTypes(TypeRegistry& registry) {
    registry.RegisterComponent<DragRecorder>("DragRecorder");
    registry.RegisterComponent<DownRecorder>("DownRecorder");
    registry.RegisterComponent<ClickRecorder>("ClickRecorder");
    registry.RegisterComponent<ClickCounter>("ClickCounter");
}

inline std::string UiFixture(const std::string& name) {
    return std::string(ROLVANE_SOURCE_DIR) + "/tests/fixtures/ui/" + name;
}

// An engine with the game's types and the recorders, on a 540 x 960 screen.
class UiScene {
public:
    UiScene() {
        RegisterGameTypes(registry);
        RegisterUiTestTypes(registry);
        UiLog::lines.clear();
    }
    // Loads a fixture (or any scene file) and runs the first activations.
    void Load(const std::string& path) {
        LoadErrors errors;
        bool loaded = engine.LoadScene(path, errors);
        std::ostringstream problems;
        errors.Print(problems);
        ASSERT_TRUE(loaded) << problems.str();
        engine.Start();
    }
    GameObject* Find(const std::string& path) { return engine.GetScene().Find(path); }

    // Each call queues one pointer event and runs one frame.
    void Down(Vec2 at) { Step({InputKind::PointerDown, at, {}}); }
    void Move(Vec2 at) { Step({InputKind::PointerMove, at, {}}); }
    void Up(Vec2 at) { Step({InputKind::PointerUp, at, {}}); }
    void Key(const std::string& name) { Step({InputKind::Key, {}, name}); }
    void Type(const std::string& text) { Step({InputKind::Text, {}, text}); }
    void Click(Vec2 at) {
        Down(at);
        Up(at);
    }
    void Step(InputEvent event) {
        engine.input.Push(std::move(event));
        engine.Frame(1.0f / 60.0f);
    }

    TypeRegistry registry;
    Engine engine{registry};
};

} // namespace rv::test
