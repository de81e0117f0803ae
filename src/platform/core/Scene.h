#pragma once
// Owns every GameObject, makes copies of templates, runs the per-frame phases and
// releases destroyed objects at the frame's safe point.

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv {

class Engine;
class EngineContext;
class TypeRegistry;

class Scene {
public:
    Scene(EngineContext& context, const TypeRegistry& registry);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    EngineContext& Context() const { return context_; }
    // The whole engine, for game code: Engine (platform/Engine.h) is the one context.
    template <class E = Engine> E& GetEngine() const { return static_cast<E&>(context_); }
    const TypeRegistry& Registry() const { return registry_; }
    Templates& GetTemplates() { return templates_; }
    const Templates& GetTemplates() const { return templates_; }
    Resources& GetResources() { return resources_; }
    const Resources& GetResources() const { return resources_; }

    // An empty object, at the root or under parent; its local pose is the identity.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // A fresh copy of the template under parent with the template's local pose. Every
    // creation hook of the copy has run when this returns. nullptr for an empty reference.
    GameObject* Copy(const TemplateRef& tmpl, Transform* parent = nullptr);
    // The same, placed at a world position and rotation.
    GameObject* Copy(const TemplateRef& tmpl, Vec3 position, Quat rotation,
                     Transform* parent = nullptr);

    // Takes effect at once: destruction hooks run, handles read absent, no hook reaches the
    // object again. Memory is released at the next safe point (ReleaseDestroyed).
    void Destroy(GameObject* object);
    void Destroy(Component* component);

    // An object by absolute path "/Root/Child"; nullptr when absent.
    GameObject* Find(std::string_view path) const;
    std::vector<GameObject*> Roots() const;
    // Live objects in creation order.
    std::vector<GameObject*> Objects() const;
    // The first component of type T on a live object, in creation order; nullptr when none.
    template <class T> T* FindComponent() const {
        for (GameObject* object : Objects()) {
            if (T* found = object->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    size_t ObjectCount() const { return objects_.size(); }
    // Grows whenever an object or a component comes or goes or an object changes its parent:
    // while it stays the same, a walk of the hierarchy finds the same objects and components.
    uint64_t StructureVersion() const { return structureVersion_; }

    // Frame phases, called by the engine in frame order.
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    // To the background in descending start order, back again in ascending start order.
    void RunPause(bool paused);
    void ReleaseDestroyed();

    // Called by GameObject when a component is attached, so it gets its first activation.
    void QueueStart(Component* component);
    // Destroys every object (hooks included); the engine calls it before shutting down.
    void DestroyAll();

private:
    friend class GameObject;
    friend class SceneBuilder;
    friend class Transform;
    void StructureChanged() { ++structureVersion_; }
    GameObject* NewObject(std::string name, Transform* parent);
    void DestroyTree(GameObject* object);
    void DestroyComponent(Component* component);
    template <class Hook>
    void ForEachRunnable(int GameObject::*hooks, bool Component::*has, Hook hook);

    EngineContext& context_;
    const TypeRegistry& registry_;
    Templates templates_;
    Resources resources_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> released_;
    std::vector<Handle<Component>> pendingStarts_;
    std::vector<Component*> readyStarts_;
    std::vector<Handle<Component>> waitingStarts_;
    bool anyDestroyed_ = false;
    uint64_t structureVersion_ = 0;
};

} // namespace rv
