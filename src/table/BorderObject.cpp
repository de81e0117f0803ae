#include "table/BorderObject.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "play/EffectHandler.h"
#include "table/ContactParties.h"

namespace rv {

namespace {

constexpr int KNOCK_VIBRATION_MILLISECONDS = 4;
constexpr float KNOCK_EFFECT_SECONDS = 3;

} // namespace

void BorderObject::Load(FieldReader& reader) {
    reader.Read("ballCollisionBorderObject", ballCollisionBorderObject);
}

void BorderObject::OnContactBegin(const Contact& contact) {
    // Every knock ticks, whatever hit the border.
    Engine& engine = GetEngine();
    engine.haptics.LightImpact();
    engine.vibration.Vibrate(KNOCK_VIBRATION_MILLISECONDS);

    if (BallOf(OtherBodyObject(contact)) == nullptr) {
        return;
    }
    // In the scene root, so the effect does not follow or scale with the border.
    GameObject* copy = GetScene().Copy(ballCollisionBorderObject);
    if (copy == nullptr) {
        return;
    }
    copy->transform.SetPosition(contact.point);
    if (EffectHandler* effect = copy->GetComponent<EffectHandler>()) {
        effect->PlayEffect(KNOCK_EFFECT_SECONDS);
    }
}

} // namespace rv
