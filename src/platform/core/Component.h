#pragma once
// Base of every behaviour attached to a GameObject, with the hooks the engine calls.

#include "platform/core/Handle.h"
#include "platform/math/Math.h"

#include <type_traits>

namespace rv {

class Collider;
class Engine;
class EngineContext;
class FieldReader;
class GameObject;
class Rigidbody;
class Scene;
class Transform;

// A solid contact as seen by one side: the other party and the first contact point.
struct Contact {
    GameObject* other = nullptr; // owner of the other body; its collider's object when static
    Collider* otherCollider = nullptr;
    Rigidbody* otherBody = nullptr; // null for a static collider
    Vec3 point{};                   // world
    Vec3 normal{};                  // unit, from the other party toward this one
};

// A trigger overlap as seen by one side.
struct TriggerContact {
    GameObject* other = nullptr; // the other collider's object
    Collider* otherCollider = nullptr;
    Rigidbody* otherBody = nullptr; // null for a static collider
};

class Component : public SceneEntity {
public:
    ~Component() override = default;

    GameObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    // The screen and the subsystems' worlds, for engine components.
    EngineContext& Context() const;
    // The whole engine, for game code: Engine (platform/Engine.h) is the one context.
    template <class E = Engine> E& GetEngine() const { return static_cast<E&>(Context()); }

    // Reads the authored fields; unknown and mistyped fields are reported by the reader.
    virtual void Load(FieldReader&) {}

    // Runs while the object is being made, before Copy or the scene load returns.
    virtual void OnCreate() {}
    // Runs once before the first OnUpdate, when the object is active in the hierarchy.
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    // After every OnUpdate and the tweens of the frame (cameras follow here).
    virtual void OnLateUpdate() {}
    // paused is true when the app goes to the background, false when it returns.
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnDestroy() {}
    // After a change that may move this object in the world (its transform or one up its
    // hierarchy) or change whether it is active in the hierarchy; only on objects whose
    // components asked for it (GameObject::WatchHierarchy).
    virtual void OnHierarchyChanged() {}
    virtual void OnContactBegin(const Contact&) {}
    virtual void OnTriggerEnter(const TriggerContact&) {}
    virtual void OnTriggerExit(const TriggerContact&) {}

    // Disabled behaviours get no per-frame hooks.
    bool enabled = true;

    bool Started() const { return started_; }
    int StartOrder() const { return startOrder_; }
    bool IsActiveAndEnabled() const;

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneBuilder;
    friend class TypeRegistry;
    // Notes which per-frame hooks type T keeps empty, so that the frame's phases pass them by;
    // called where a component of a known type is made.
    template <class T> void NoteHooks() {
        static_assert(std::is_base_of_v<Component, T>);
        // &T::OnUpdate names Component's own hook unless T or a base between overrides it.
        updates_ = !std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>;
        lateUpdates_ = !std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>;
    }
    GameObject* object_ = nullptr;
    int startOrder_ = 0;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool updates_ = true;
    bool lateUpdates_ = true;
};

} // namespace rv
