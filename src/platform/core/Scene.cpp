/*
 * Creates, finds and destroys the scene's objects and runs their hooks phase by phase. Destruction
 * has two steps: Destroy marks an object or component and runs its hooks, and ReleaseDestroyed
 * frees the memory later. The phases depend on that gap, because they hold raw pointers and fixed
 * counts while hooks run, so ReleaseDestroyed must not be called from inside a hook. RunUpdates
 * and RunLateUpdates reach a component only after RunStarts has started it.
 */
#include "platform/core/Scene.h"

#include "platform/core/SceneBuilder.h"

#include <algorithm>

namespace rv {

Scene::Scene(EngineContext& context, const TypeRegistry& registry)
    : context_(context), registry_(registry) {}

Scene::~Scene() {
    DestroyAll();
}

GameObject* Scene::NewObject(std::string name, Transform* parent) {
    StructureChanged();
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* object = objects_.back().get();
    if (parent) {
        object->transform.SetParent(parent, false);
    }
    return object;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent);
}

GameObject* Scene::Copy(const TemplateRef& tmpl, Transform* parent) {
    if (!tmpl) {
        return nullptr;
    }
    // Templates were checked when the scene loaded, so a copy finds no new problems.
    LoadErrors errors;
    SceneBuilder builder(*this, templates_, resources_, errors, false);
    builder.DataChecked();
    GameObject* root = builder.BuildTemplate(*tmpl.Def(), parent);
    // Resolves the copy's references and then runs its creation hooks, so it must come after the
    // whole tree is built.
    builder.Finish();
    return root;
}

GameObject* Scene::Copy(const TemplateRef& tmpl, Vec3 position, Quat rotation, Transform* parent) {
    if (!tmpl) {
        return nullptr;
    }
    LoadErrors errors;
    SceneBuilder builder(*this, templates_, resources_, errors, false);
    builder.DataChecked();
    GameObject* root = builder.BuildTemplate(*tmpl.Def(), parent);
    if (root) {
        // Placed before the creation hooks run, so they see the final pose.
        root->transform.SetPosition(position);
        root->transform.SetRotation(rotation);
    }
    builder.Finish();
    return root;
}

void Scene::Destroy(GameObject* object) {
    if (object == nullptr || object->destroyed_) {
        return;
    }
    // The destruction hooks run while the object still hangs under its parent. Only the top of the
    // tree is detached here, afterwards.
    DestroyTree(object);
    object->transform.DetachFromParent();
}

void Scene::DestroyTree(GameObject* object) {
    StructureChanged();
    // Set before any hook runs, so a hook that destroys this object again finds the flag and
    // returns at once.
    object->destroyed_ = true;
    object->RefreshActive();
    anyDestroyed_ = true;
    for (size_t i = 0; i < object->components_.size(); ++i) {
        DestroyComponent(object->components_[i].get());
    }
    // A copy, because a destruction hook may change the child list. The flag check below skips a
    // child that such a hook has already destroyed.
    std::vector<Transform*> children = object->transform.Children();
    for (Transform* child : children) {
        if (!child->Object().destroyed_) {
            DestroyTree(&child->Object());
        }
    }
    object->MarkDestroyed();
}

void Scene::Destroy(Component* component) {
    if (component == nullptr || component->destroyed_) {
        return;
    }
    DestroyComponent(component);
}

void Scene::DestroyComponent(Component* component) {
    if (component->destroyed_) {
        return;
    }
    component->destroyed_ = true;
    component->Object().ForgetLookups();
    // Takes the component out of the object's hook counts; ForEachRunnable passes over an object
    // whose count is 0.
    component->Object().updateHooks_ -= component->updates_ ? 1 : 0;
    component->Object().lateUpdateHooks_ -= component->lateUpdates_ ? 1 : 0;
    StructureChanged();
    anyDestroyed_ = true;
    // A component destroyed before its OnCreate was due, or built in a dry run, gets no OnDestroy
    // either.
    if (component->created_) {
        component->OnDestroy();
    }
    component->MarkDestroyed();
}

void Scene::DestroyAll() {
    // Roots returns a snapshot. A root that an earlier hook destroyed is skipped by Destroy, and
    // its pointer stays valid until the release below.
    for (GameObject* root : Roots()) {
        Destroy(root);
    }
    ReleaseDestroyed();
}

GameObject* Scene::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    size_t slash = path.find('/');
    // For "/Root/Child", first is "Root" and rest is "Child"; without a second slash rest is
    // empty. The first live root of that name decides the result, even if a later root with the
    // same name has the child.
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
    for (const auto& object : objects_) {
        if (!object->destroyed_ && object->transform.Parent() == nullptr && object->name == first) {
            Transform* t = object->transform.Find(rest);
            return t ? &t->Object() : nullptr;
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_) {
        if (!object->destroyed_ && object->transform.Parent() == nullptr) {
            roots.push_back(object.get());
        }
    }
    return roots;
}

std::vector<GameObject*> Scene::Objects() const {
    std::vector<GameObject*> live;
    for (const auto& object : objects_) {
        if (!object->destroyed_) {
            live.push_back(object.get());
        }
    }
    return live;
}

void Scene::QueueStart(Component* component) {
    pendingStarts_.emplace_back(component);
}

void Scene::RunStarts() {
    // Starts may make copies whose components start in the same pass. The two lists are
    // members so that a steady frame allocates nothing here.
    while (!pendingStarts_.empty()) {
        readyStarts_.clear();
        waitingStarts_.clear();
        for (const Handle<Component>& handle : pendingStarts_) {
            Component* c = handle.Get();
            if (c == nullptr || c->started_) {
                continue;
            }
            if (c->created_ && c->IsActiveAndEnabled()) {
                readyStarts_.push_back(c);
            } else {
                waitingStarts_.push_back(handle);
            }
        }
        // Components that cannot start yet stay queued for a later call. The loop must end when
        // none is ready, or the waiting ones would keep it turning forever.
        pendingStarts_.swap(waitingStarts_);
        if (readyStarts_.empty()) {
            return;
        }
        // The sort is stable, so components with equal start order start in the order they were
        // queued.
        std::stable_sort(
            readyStarts_.begin(), readyStarts_.end(),
            [](const Component* a, const Component* b) { return a->startOrder_ < b->startOrder_; });
        // Starts may queue more starts, so the ready list is walked by index.
        for (size_t i = 0; i < readyStarts_.size(); ++i) {
            Component* c = readyStarts_[i];
            // An earlier start may have destroyed or deactivated it.
            if (c->IsAlive() && !c->destroyed_ && c->IsActiveAndEnabled() && !c->started_) {
                // Set before the call, so a component queued again from within its own start is
                // not started twice.
                c->started_ = true;
                c->OnStart();
            } else if (c->IsAlive() && !c->destroyed_ && !c->started_) {
                // An earlier start in this round deactivated it, so it goes back to the queue
                // instead of losing its start.
                pendingStarts_.emplace_back(c);
            }
        }
    }
}

template <class Hook>
void Scene::ForEachRunnable(int GameObject::*hooks, bool Component::*has, Hook hook) {
    // Indices, not iterators: hooks may create objects and components.
    size_t objectCount = objects_.size();
    // The count is fixed up front: with 3 objects, a fourth made by a hook is not visited until
    // the next run. The same holds for components added to an object during its turn.
    for (size_t i = 0; i < objectCount; ++i) {
        GameObject* object = objects_[i].get();
        if (object->*hooks == 0 || object->destroyed_ || !object->ActiveInHierarchy()) {
            continue;
        }
        size_t componentCount = object->components_.size();
        for (size_t k = 0; k < componentCount; ++k) {
            Component* c = object->components_[k].get();
            if (c->*has && !c->destroyed_ && c->started_ && c->enabled) {
                hook(*c);
            }
            // The hook may have destroyed or deactivated its own object, in which case the
            // object's remaining components get no call.
            if (object->destroyed_ || !object->ActiveInHierarchy()) {
                break;
            }
        }
    }
}

void Scene::RunUpdates() {
    ForEachRunnable(&GameObject::updateHooks_, &Component::updates_,
                    [](Component& c) { c.OnUpdate(); });
}

void Scene::RunLateUpdates() {
    ForEachRunnable(&GameObject::lateUpdateHooks_, &Component::lateUpdates_,
                    [](Component& c) { c.OnLateUpdate(); });
}

void Scene::RunPause(bool paused) {
    // Ordered by start order, not by where objects sit in the scene file: going to the
    // background runs the last-started first (the level controller reports its session
    // before the statistics it reads clear them); coming back runs in start order.
    std::vector<Handle<Component>> hooks;
    for (const auto& object : objects_) {
        if (object->destroyed_) {
            continue;
        }
        for (const auto& c : object->components_) {
            // Being started is not required: a component that is created and active but still
            // waits for its start is told too.
            if (c->created_ && !c->destroyed_) {
                hooks.emplace_back(c.get());
            }
        }
    }
    // Start orders 1, 5, 3 run as 5, 3, 1 on pause and as 1, 3, 5 on return. The list holds
    // handles because one hook may destroy a component that comes later.
    std::stable_sort(hooks.begin(), hooks.end(),
                     [paused](const Handle<Component>& a, const Handle<Component>& b) {
                         return paused ? a->startOrder_ > b->startOrder_
                                       : a->startOrder_ < b->startOrder_;
                     });
    for (const Handle<Component>& handle : hooks) {
        Component* c = handle.Get();
        if (c && c->IsActiveAndEnabled()) {
            c->OnPause(paused);
        }
    }
}

void Scene::ReleaseDestroyed() {
    if (!anyDestroyed_) {
        return;
    }
    anyDestroyed_ = false;
    for (auto& object : objects_) {
        if (object->destroyed_) {
            // Only moved aside here and freed by the clear at the end, so these objects'
            // destructors run once objects_ is compact again.
            released_.push_back(std::move(object));
        } else {
            auto& components = object->components_;
            for (auto& c : components) {
                if (c->destroyed_) {
                    c.reset();
                }
            }
            components.erase(std::remove(components.begin(), components.end(), nullptr),
                             components.end());
        }
    }
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    released_.clear();
}

} // namespace rv
