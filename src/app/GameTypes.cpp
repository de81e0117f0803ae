#include "app/GameTypes.h"

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/LightingSettings.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/TypeRegistry.h"

namespace rv {

void RegisterGameTypes(TypeRegistry& registry) {
    Engine::RegisterEngineTypes(registry);

    // Rendering
    registry.RegisterResource<Material>("materials");
    registry.RegisterSettings<LightingSettings>("lighting");
    registry.RegisterComponent<MeshRenderer>("MeshRenderer");
    registry.RegisterComponent<Camera>("Camera");
}

} // namespace rv
