/*
 * Settles a hole on the first contact that carries a ball. A Ball raises OnComplete, then gives
 * the haptics and the drop effect; a DangerousBall raises OnLose. Either way isHoleComplete_ is
 * set, and later contacts return at once. Objects with neither component leave the hole open.
 */
#include "table/HoleComplete.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "play/Ball.h"
#include "play/EffectHandler.h"
#include "table/DangerousBall.h"

namespace rv {

void HoleComplete::Load(FieldReader& reader) {
    reader.Read("effect", effect);
    reader.Read("lastHoleEffect", lastHoleEffect);
}

void HoleComplete::OnTriggerEnter(const TriggerContact& contact) {
    if (isHoleComplete_ || contact.other == nullptr) {
        return;
    }
    GameObject& other = *contact.other;
    if (other.GetComponent<Ball>() != nullptr) {
        // The hole's relay runs to its end (piece told, magnet off, announcer) before the rest.
        OnComplete.Raise();
        Engine& engine = GetEngine();
        engine.haptics.Success();
        engine.vibration.Vibrate(VIBRATION_MILLISECONDS);
        // ItsLastHole must have been called before the ball drops, since the template is picked
        // here.
        const TemplateRef& chosen = isLastHole_ ? lastHoleEffect : effect;
        // A failed copy costs only the effect: the hole still counts as complete.
        if (GameObject* copy =
                GetScene().Copy(chosen, GetTransform().Position(), Quat{}, &GetTransform())) {
            if (EffectHandler* handler = copy->GetComponent<EffectHandler>()) {
                handler->PlayEffect(EFFECT_DESTROY_TIME);
            }
        }
        isHoleComplete_ = true;
    } else if (other.GetComponent<DangerousBall>() != nullptr) {
        OnLose.Raise();
        isHoleComplete_ = true;
    }
}

} // namespace rv
