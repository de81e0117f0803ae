#include "app/GameTypes.h"

#include "platform/Engine.h"
#include "platform/TypeRegistry.h"

namespace rv {

void RegisterGameTypes(TypeRegistry& registry) {
    Engine::RegisterEngineTypes(registry);
}

} // namespace rv
