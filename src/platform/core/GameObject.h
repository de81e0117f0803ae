#pragma once
// A named object of the scene: tag, active flag, transform and components.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

#include <array>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace rv {

class Scene;

class GameObject : public SceneEntity {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag;
    Transform transform{*this};

    Scene& GetScene() const { return scene_; }

    bool ActiveSelf() const { return active_; }
    // Active itself and in every ancestor, and not destroyed: kept as each of those changes.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }
    // A component that wants OnHierarchyChanged asks once (and may stop asking).
    void WatchHierarchy(bool watch) { hierarchyWatchers_ += watch ? 1 : -1; }
    // "/Root/Child/Leaf"
    std::string Path() const;

    // Components look each other up every frame, so the last few answers are kept: on an
    // object with many components a scan per call would cost the square of their count.
    template <class T> T* GetComponent() const {
        const std::type_info* type = &typeid(T);
        for (const Lookup& entry : lookups_) {
            if (entry.type == type) {
                return static_cast<T*>(entry.found);
            }
        }
        T* found = nullptr;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
                found = t;
                break;
            }
        }
        lookups_[nextLookup_] = {type, found};
        nextLookup_ = (nextLookup_ + 1) % LOOKUPS;
        return found;
    }
    // The first live component of type T that `match` accepts, without making a list.
    template <class T, class Match> T* FindComponent(Match&& match) const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_ && match(*t)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) {
                out.push_back(t);
            }
        }
        return out;
    }
    // Searches this object and then its descendants, depth first.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (Transform* child : transform.Children()) {
            if (T* t = child->Object().GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform; t; t = t->Parent()) {
            if (T* found = t->Object().GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    // Adds a component made in code; its OnCreate runs at once.
    template <class T, class... A> T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        static_cast<Component*>(c.get())->template NoteHooks<T>();
        T* raw = c.get();
        Attach(std::move(c), 0);
        static_cast<Component*>(raw)->created_ = true;
        raw->OnCreate();
        return raw;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Scene;
    friend class SceneBuilder;
    friend class Transform;
    // Brings activeInHierarchy_ in line here and, where it changed, below.
    void RefreshActive();
    void ParentChanged() { RefreshActive(); }
    void HierarchyChanged() const;
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        for (T* t : GetComponents<T>()) {
            out.push_back(t);
        }
        for (Transform* child : transform.Children()) {
            child->Object().CollectInChildren<T>(out, includeInactive);
        }
    }
    Component* Attach(std::unique_ptr<Component> component, int startOrder);
    // A component came or went: every kept answer may be wrong.
    void ForgetLookups() const;

    struct Lookup {
        const std::type_info* type = nullptr;
        void* found = nullptr;
    };
    static constexpr size_t LOOKUPS = 4;

    Scene& scene_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool destroyed_ = false;
    bool activeInHierarchy_ = true;
    int hierarchyWatchers_ = 0;
    // Live components with an update and a late update hook: the phases pass objects by
    // that have none.
    int updateHooks_ = 0;
    int lateUpdateHooks_ = 0;
    mutable std::array<Lookup, LOOKUPS> lookups_{};
    mutable size_t nextLookup_ = 0;
};

} // namespace rv
