#pragma once
// A soft ring on the felt around a hole that lights up while the hole's magnet pulls the ball,
// so a player sees why a ball curled in. It brightens over `riseSeconds` once the pull takes
// hold and fades over `fallSeconds` after it lets go; while lit it breathes in towards the
// hole, `pulseRate` times a second, by up to `pullInScale`. Its ring gets a material of its
// own, so that each hole glows alone.
//
// Scene fields: "magnet" (the hole's HoleMagnet), "ring" (the MeshRenderer of the ring),
// "idleColor", "pulledColor", "riseSeconds", "fallSeconds", "pulseRate", "pullInScale".

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace rv {

class HoleMagnet;
class MeshRenderer;

class HoleGlow : public Component {
public:
    Handle<HoleMagnet> magnet;
    Handle<MeshRenderer> ring;
    Rgba idleColor{1, 1, 1, 0.1f};
    Rgba pulledColor{1, 0.96f, 0.76f, 0.5f};
    float riseSeconds = 0.15f;
    float fallSeconds = 0.4f;
    float pulseRate = 3;
    float pullInScale = 0.85f;

    // 0 at rest, 1 while the pull has held for riseSeconds.
    float Level() const { return level_; }

    void Load(FieldReader& reader) override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void Show();

    float level_ = 0;
    float phase_ = 0;
};

} // namespace rv
