#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

namespace rv {

GameObject::GameObject(Scene& scene, std::string name_) : name(std::move(name_)), scene_(scene) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform; t; t = t->Parent()) {
        if (!t->Object().active_ || t->Object().destroyed_) {
            return false;
        }
    }
    return true;
}

void GameObject::SetActive(bool active) {
    active_ = active;
}

std::string GameObject::Path() const {
    // Names from the leaf up, joined from the root down: linear in the depth.
    std::vector<const std::string*> names;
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
    components_.push_back(std::move(component));
    ForgetLookups();
    scene_.QueueStart(raw);
    return raw;
}

void GameObject::ForgetLookups() const {
    lookups_.fill({});
}

} // namespace rv
