#include "play/BallSounds.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "play/Ball.h"
#include "table/BorderObject.h"
#include "table/BounceObstacle.h"
#include "table/ContactParties.h"
#include "table/NegativeObstacle.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

// Louder knocks ring a little higher, as a harder hit does.
float PitchOf(float loudness) {
    return 0.92f + 0.16f * loudness;
}

template <class C> bool Carries(const GameObject* object) {
    return object != nullptr && object->GetComponent<C>() != nullptr;
}

} // namespace

void BallSounds::Load(FieldReader& reader) {
    reader.Read("strike", strike);
    reader.Read("cushionKnock", cushionKnock);
    reader.Read("obstacleKnock", obstacleKnock);
    reader.Read("bumper", bumper);
    reader.Read("hazard", hazard);
    reader.ReadAbove("fullStrikeSpeed", fullStrikeSpeed, 0.0f);
    reader.ReadAbove("fullKnockSpeed", fullKnockSpeed, 0.0f);
    reader.ReadAtLeast("minRepeatSeconds", minRepeatSeconds, 0.0f);
}

void BallSounds::OnCreate() {
    Ball::OnShot.Subscribe(this, &BallSounds::Ball_OnShot);
}

void BallSounds::OnDestroy() {
    Ball::OnShot.Unsubscribe(this, &BallSounds::Ball_OnShot);
}

void BallSounds::OnUpdate() {
    Ball* ball = Object().GetComponent<Ball>();
    if (Rigidbody* body = ball != nullptr ? ball->Body() : nullptr) {
        velocityBefore_ = body->Velocity();
    }
}

void BallSounds::Ball_OnShot() {
    // One ball is in play at a time, so the shot is this one's.
    Ball* ball = Object().GetComponent<Ball>();
    Rigidbody* body = ball != nullptr ? ball->Body() : nullptr;
    if (body == nullptr) {
        return;
    }
    velocityBefore_ = body->Velocity();
    float loudness = std::min(velocityBefore_.Length() / fullStrikeSpeed, 1.0f);
    strike.Play(GetEngine().audio, loudness, PitchOf(loudness));
}

const SoundCue* BallSounds::KnockOf(const Contact& contact) const {
    const GameObject* bodyObject = OtherBodyObject(contact);
    const GameObject* colliderObject = OtherColliderObject(contact);
    if (Carries<NegativeObstacle>(bodyObject) || Carries<NegativeObstacle>(colliderObject)) {
        return &hazard;
    }
    if (Carries<BounceObstacle>(colliderObject)) {
        return &bumper;
    }
    if (Carries<BorderObject>(bodyObject) || Carries<BorderObject>(colliderObject) ||
        (contact.other != nullptr && contact.other->tag == "Border")) {
        return &cushionKnock;
    }
    // Moving, dormant and loose obstacles carry bodies; a table's floor does not.
    if (contact.otherBody != nullptr ||
        (contact.other != nullptr &&
         (contact.other->tag == "triangle" || contact.other->tag == "redBall"))) {
        return &obstacleKnock;
    }
    return nullptr;
}

bool BallSounds::RepeatedTooSoon(const GameObject* struck) {
    double now = GetEngine().clock.Time();
    std::erase_if(lastKnocks_,
                  [&](const LastKnock& k) { return now - k.time >= double(minRepeatSeconds); });
    for (const LastKnock& k : lastKnocks_) {
        if (k.struck == struck) {
            return true;
        }
    }
    lastKnocks_.push_back({struck, now});
    return false;
}

void BallSounds::OnContactBegin(const Contact& contact) {
    const SoundCue* knock = KnockOf(contact);
    if (knock == nullptr || knock->sound.empty()) {
        return;
    }
    Ball* ball = Object().GetComponent<Ball>();
    Rigidbody* body = ball != nullptr ? ball->Body() : nullptr;
    if (body == nullptr || RepeatedTooSoon(OtherBodyObject(contact))) {
        return;
    }
    // How hard the ball met the surface: its speed along the contact's normal.
    float impact = std::fabs(Vec3::Dot(velocityBefore_, contact.normal));
    float loudness = knock == &hazard ? 1.0f : std::min(impact / fullKnockSpeed, 1.0f);
    if (loudness <= 0) {
        return; // a graze along the surface
    }
    knock->Play(GetEngine().audio, loudness, PitchOf(loudness));
}

} // namespace rv
