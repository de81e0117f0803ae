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
    std::string path;
    for (const Transform* t = &transform; t; t = t->Parent()) {
        path = "/" + t->Object().name + path;
    }
    return path;
}

Component* GameObject::Attach(std::unique_ptr<Component> component, int startOrder) {
    Component* raw = component.get();
    raw->object_ = this;
    raw->startOrder_ = startOrder;
    components_.push_back(std::move(component));
    scene_.QueueStart(raw);
    return raw;
}

} // namespace rv
