/*
 * Fills a type registry with the engine's types and the game's, so that they can be found by name.
 * Nothing is created here: each call only ties a C++ class to a string, as a resource, a settings
 * block or a component. The sections group related types for the reader and have no effect on the
 * registry. A new type needs its header included above and a line in the function, and two of the
 * components also carry a number that orders their start.
 */
#include "app/GameTypes.h"

#include "flow/Generator.h"
#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TablePlate.h"
#include "platform/render/Camera.h"
#include "platform/render/LightingSettings.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/InputField.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "play/Aim.h"
#include "play/Ball.h"
#include "play/BallControll.h"
#include "play/BallSounds.h"
#include "play/CameraFollower.h"
#include "play/CameraScaler.h"
#include "play/Cue.h"
#include "play/EffectHandler.h"
#include "play/GamepadAim.h"
#include "play/TutorialAnimation.h"
#include "services/AdsChecker.h"
#include "services/AdvertisingManager.h"
#include "services/AnalyticsManager.h"
#include "services/NotificationManager.h"
#include "services/SoundManager.h"
#include "services/StatisticsManager.h"
#include "table/AnnouncerController.h"
#include "table/BorderChecker.h"
#include "table/BorderObject.h"
#include "table/BounceObstacle.h"
#include "table/ChangeColor.h"
#include "table/CircularMovement.h"
#include "table/DangerousBall.h"
#include "table/DynamicAfterCollisionObstacle.h"
#include "table/Hole.h"
#include "table/HoleComplete.h"
#include "table/HoleGlow.h"
#include "table/HoleHitAnnouncer.h"
#include "table/HoleHitBigAnnouncer.h"
#include "table/HoleMagnet.h"
#include "table/MovingObstacle.h"
#include "table/NegativeObstacle.h"
#include "ui/AppearAnimation.h"
#include "ui/DeadScreen.h"
#include "ui/DebugScreen.h"
#include "ui/EndScreen.h"
#include "ui/GameScreen.h"
#include "ui/MenuScreen.h"
#include "ui/PauseCard.h"
#include "ui/RestartScreen.h"
#include "ui/StageImage.h"
#include "ui/StagesBar.h"
#include "ui/TouchManager.h"
#include "ui/UiManager.h"
#include "ui/showFPS.h"

namespace rv {

// Writes only into the registry it is given and keeps nothing itself, so a program and a test can
// each fill their own.
void RegisterGameTypes(TypeRegistry& registry) {
    // The engine registers its own types first, so they need no lines of their own below.
    Engine::RegisterEngineTypes(registry);

    // Rendering
    registry.RegisterResource<Material>("materials");
    // The one settings type here. Like the resources it goes under a lower-case name, where the
    // components are registered under names that follow their classes.
    registry.RegisterSettings<LightingSettings>("lighting");
    registry.RegisterComponent<MeshRenderer>("MeshRenderer");
    registry.RegisterComponent<Camera>("Camera");

    // Physics and effects
    registry.RegisterComponent<Rigidbody>("Rigidbody");
    // Each collider shape is a component type of its own, with its own name, so adding a shape
    // means adding a line; no general collider entry covers them.
    registry.RegisterComponent<BoxCollider>("BoxCollider");
    registry.RegisterComponent<SphereCollider>("SphereCollider");
    registry.RegisterComponent<CylinderCollider>("CylinderCollider");
    registry.RegisterComponent<MeshCollider>("MeshCollider");
    registry.RegisterComponent<TablePlate>("TablePlate");
    registry.RegisterComponent<ParticleEmitter>("ParticleEmitter");
    registry.RegisterComponent<TrailRenderer>("TrailRenderer");

    // Screen-space UI
    registry.RegisterResource<Font>("fonts");
    registry.RegisterResource<Sprite>("sprites");
    registry.RegisterComponent<Canvas>("Canvas");
    registry.RegisterComponent<UiRect>("UiRect");
    // The one component here whose name differs from its class: UiImage is registered as "Image".
    // Looking for "UiImage" by name would not find this entry.
    registry.RegisterComponent<UiImage>("Image");
    registry.RegisterComponent<Text>("Text");
    registry.RegisterComponent<Button>("Button");
    registry.RegisterComponent<OpacityGroup>("OpacityGroup");
    registry.RegisterComponent<InputField>("InputField");
    registry.RegisterComponent<RowLayout>("RowLayout");

    // Game flow. The statistics start before the controller, whose first start plays a level
    // and reads them.
    registry.RegisterComponent<StatisticsManager>("StatisticsManager", -100);
    // From here down to Level no number is passed, so these take the registry's default order. A
    // component that must start before or after another needs an explicit one, as the two ends of
    // this group have.
    registry.RegisterComponent<AnalyticsManager>("AnalyticsManager");
    registry.RegisterComponent<AdvertisingManager>("AdvertisingManager");
    registry.RegisterComponent<AdsChecker>("AdsChecker");
    registry.RegisterComponent<SoundManager>("SoundManager");
    registry.RegisterComponent<NotificationManager>("NotificationManager");
    registry.RegisterComponent<Generator>("Generator");
    registry.RegisterComponent<Level>("Level");
    // A lower number starts earlier, so 100 here and -100 for the statistics keep the two in the
    // order that the first level needs. If either is changed, the statistics must stay the lower.
    registry.RegisterComponent<LevelManager>("LevelManager", 100);

    // Obstacles
    registry.RegisterComponent<NegativeObstacle>("NegativeObstacle");
    registry.RegisterComponent<BorderChecker>("BorderChecker");
    registry.RegisterComponent<BorderObject>("BorderObject");
    registry.RegisterComponent<BounceObstacle>("BounceObstacle");
    // The string is separate from the class name, although they match here. Renaming the class
    // alone leaves the registered name as it was, and changing the string breaks whatever looks
    // the type up by it.
    registry.RegisterComponent<DynamicAfterCollisionObstacle>("DynamicAfterCollisionObstacle");
    registry.RegisterComponent<CircularMovement>("CircularMovement");
    registry.RegisterComponent<MovingObstacle>("MovingObstacle");

    // Ball and effects
    registry.RegisterComponent<Ball>("Ball");
    registry.RegisterComponent<BallSounds>("BallSounds");
    registry.RegisterComponent<EffectHandler>("EffectHandler");

    // The shot: drag input, cue and aim guide, camera, drag hint
    registry.RegisterComponent<BallControll>("BallControll");
    registry.RegisterComponent<GamepadAim>("GamepadAim");
    registry.RegisterComponent<Cue>("Cue");
    registry.RegisterComponent<Aim>("Aim");
    registry.RegisterComponent<CameraFollower>("CameraFollower");
    registry.RegisterComponent<CameraScaler>("CameraScaler");
    registry.RegisterComponent<TutorialAnimation>("TutorialAnimation");

    // Holes
    registry.RegisterComponent<Hole>("Hole");
    registry.RegisterComponent<HoleComplete>("HoleComplete");
    registry.RegisterComponent<HoleMagnet>("HoleMagnet");
    registry.RegisterComponent<HoleGlow>("HoleGlow");
    // Registered apart from Ball, so an object that should be both needs both components.
    registry.RegisterComponent<DangerousBall>("DangerousBall");

    // Table dressing
    registry.RegisterComponent<ChangeColor>("ChangeColor");
    registry.RegisterComponent<AnnouncerController>("AnnouncerController");
    registry.RegisterComponent<HoleHitAnnouncer>("HoleHitAnnouncer");
    // The two announcers are separate entries, and neither stands in for the other.
    registry.RegisterComponent<HoleHitBigAnnouncer>("HoleHitBigAnnouncer");

    // Screens and HUD
    registry.RegisterComponent<UiManager>("UiManager");
    registry.RegisterComponent<PauseCard>("PauseCard");
    registry.RegisterComponent<GameScreen>("GameScreen");
    registry.RegisterComponent<MenuScreen>("MenuScreen");
    registry.RegisterComponent<EndScreen>("EndScreen");
    registry.RegisterComponent<DeadScreen>("DeadScreen");
    registry.RegisterComponent<RestartScreen>("RestartScreen");
    registry.RegisterComponent<DebugScreen>("DebugScreen");
    registry.RegisterComponent<TouchManager>("TouchManager");
    // Class and string both begin with a small letter, unlike the other components here, so the
    // name has to be written just so.
    registry.RegisterComponent<showFPS>("showFPS");
    registry.RegisterComponent<StagesBar>("StagesBar");
    registry.RegisterComponent<StageImage>("StageImage");
    // Types passed to RunApp as extras are registered after this last one, so they find all the
    // names above already taken.
    registry.RegisterComponent<AppearAnimation>("AppearAnimation");
}

} // namespace rv
