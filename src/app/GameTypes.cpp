#include "app/GameTypes.h"

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/LightingSettings.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/TypeRegistry.h"
#include "play/Aim.h"
#include "play/BallControll.h"
#include "play/CameraFollower.h"
#include "play/CameraScaler.h"
#include "play/Cue.h"
#include "play/TutorialAnimation.h"

namespace rv {

void RegisterGameTypes(TypeRegistry& registry) {
    Engine::RegisterEngineTypes(registry);

    // Rendering
    registry.RegisterResource<Material>("materials");
    registry.RegisterSettings<LightingSettings>("lighting");
    registry.RegisterComponent<MeshRenderer>("MeshRenderer");
    registry.RegisterComponent<Camera>("Camera");

    // The shot: drag input, cue and aim guide, camera, drag hint
    registry.RegisterComponent<BallControll>("BallControll");
    registry.RegisterComponent<Cue>("Cue");
    registry.RegisterComponent<Aim>("Aim");
    registry.RegisterComponent<CameraFollower>("CameraFollower");
    registry.RegisterComponent<CameraScaler>("CameraScaler");
    registry.RegisterComponent<TutorialAnimation>("TutorialAnimation");
}

} // namespace rv
