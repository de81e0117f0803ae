/*
 * Keeps an object's effective active state in line with its own flag, its destruction and its
 * parent, builds its path, and takes ownership of attached components. A change of state spreads
 * from parent to child and stops wherever an object's result stays the same.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

namespace rv {

GameObject::GameObject(Scene& scene, std::string name_) : name(std::move(name_)), scene_(scene) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActive() {
    const Transform* parent = transform.Parent();
    bool now = active_ && !destroyed_ && (!parent || parent->Object().activeInHierarchy_);
    if (now == activeInHierarchy_) {
        return; // so nothing below changes either
    }
    // Stored before the recursion, since each child works out its own state from this value.
    activeInHierarchy_ = now;
    HierarchyChanged();
    for (Transform* child : transform.Children()) {
        child->Object().RefreshActive();
    }
}

void GameObject::HierarchyChanged() const {
    if (hierarchyWatchers_ == 0) {
        return;
    }
    for (const auto& c : components_) {
        if (!c->destroyed_) {
            c->OnHierarchyChanged();
        }
    }
}

void GameObject::SetActive(bool active) {
    active_ = active;
    RefreshActive();
}

std::string GameObject::Path() const {
    // Names from the leaf up, joined from the root down: linear in the depth.
    std::vector<const std::string*> names;
    // Each name counts one extra for its slash: "/Root/Leaf" needs 5 + 5 = 10.
    size_t length = 0;
    for (const Transform* t = &transform; t; t = t->Parent()) {
        names.push_back(&t->Object().name);
        length += 1 + t->Object().name.size();
    }
    std::string path;
    path.reserve(length);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path += '/';
        path += **it;
    }
    return path;
}

Component* GameObject::Attach(std::unique_ptr<Component> component, int startOrder) {
    Component* raw = component.get();
    raw->object_ = this;
    raw->startOrder_ = startOrder;
    // The hook flags are counted here, so they must be set before attaching, as AddComponent does
    // through NoteHooks.
    updateHooks_ += raw->updates_ ? 1 : 0;
    lateUpdateHooks_ += raw->lateUpdates_ ? 1 : 0;
    components_.push_back(std::move(component));
    // GetComponent also keeps misses, so without this a cached null would hide the new component.
    ForgetLookups();
    scene_.StructureChanged();
    scene_.QueueStart(raw);
    return raw;
}

void GameObject::ForgetLookups() const {
    lookups_.fill({});
}

} // namespace rv
