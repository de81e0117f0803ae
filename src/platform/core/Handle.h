#pragma once
// Checked references to scene objects and components. A destroyed object reads as
// absent through every handle that names it, so "if it exists" tests are safe.

#include <memory>

namespace rv {

class SceneEntity;

// Shared between an entity and every handle to it; cleared when the entity is destroyed.
struct LifeToken {
    SceneEntity* entity = nullptr;
};

// Base of GameObject and Component: carries the token that handles watch.
class SceneEntity {
public:
    SceneEntity() : life_(std::make_shared<LifeToken>(LifeToken{this})) {}
    SceneEntity(const SceneEntity&) = delete;
    SceneEntity& operator=(const SceneEntity&) = delete;
    virtual ~SceneEntity() { life_->entity = nullptr; }

    bool IsAlive() const { return life_->entity != nullptr; }
    const std::shared_ptr<LifeToken>& Life() const { return life_; }

protected:
    void MarkDestroyed() { life_->entity = nullptr; }

private:
    std::shared_ptr<LifeToken> life_;
};

template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* entity) : token_(entity ? entity->Life() : nullptr) {}
    template <class U>
    Handle(const Handle<U>& other) requires std::is_convertible_v<U*, T*> : token_(other.Token()) {
        static_assert(std::is_convertible_v<U*, T*>);
    }

    T* Get() const { return token_ && token_->entity ? static_cast<T*>(token_->entity) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { token_.reset(); }

    const std::shared_ptr<LifeToken>& Token() const { return token_; }

private:
    std::shared_ptr<LifeToken> token_;
};

} // namespace rv
