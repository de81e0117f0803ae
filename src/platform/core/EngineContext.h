#pragma once
// What a component reaches of the engine that runs it, without knowing the engine: the
// screen and the worlds of the subsystems (physics, rendering, UI...), each found by its
// type. The engine at the top registers its worlds; a subsystem asks only for its own.

#include "platform/core/Screen.h"

#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace rv {

class EngineContext {
public:
    EngineContext() = default;
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    Screen screen;

    // The registered world of that type; a missing one is a wiring fault of the engine.
    template <class World> World& Get() const {
        for (const auto& [type, world] : worlds_) {
            if (type == typeid(World)) {
                return *static_cast<World*>(world);
            }
        }
        throw std::logic_error(std::string("no world registered of type ") + typeid(World).name());
    }

protected:
    ~EngineContext() = default;
    template <class World> void Provide(World& world) {
        worlds_.emplace_back(typeid(World), &world);
    }

private:
    std::vector<std::pair<std::type_index, void*>> worlds_;
};

} // namespace rv
