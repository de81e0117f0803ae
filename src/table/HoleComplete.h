#pragma once
// The pocket trigger of a hole: the first ball to enter decides the hole for good. The
// player's ball makes it (success haptic, drop effect); a dangerous ball spoils it.
//
// Scene fields: "effect", "lastHoleEffect" (effect templates).

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Template.h"

namespace rv {

class HoleComplete : public Component {
public:
    // Seconds the drop effect lives.
    static constexpr float EFFECT_DESTROY_TIME = 2;
    static constexpr int VIBRATION_MILLISECONDS = 20;

    Event<> OnComplete{"OnComplete"};
    Event<> OnLose{"OnLose"};

    TemplateRef effect;
    TemplateRef lastHoleEffect;

    void ItsLastHole() { isLastHole_ = true; }
    bool IsHoleComplete() const { return isHoleComplete_; }
    bool IsLastHole() const { return isLastHole_; }

    void Load(FieldReader& reader) override;
    void OnTriggerEnter(const TriggerContact& contact) override;

private:
    bool isHoleComplete_ = false;
    bool isLastHole_ = false;
};

} // namespace rv
