/*
 * Turns the ball's shots and contacts into sounds whose volume and pitch follow the speed
 * involved. It needs a Ball on the same object, through which it reaches the body. Velocity is
 * sampled on each update and again at a shot, and a contact is judged by that sample. A contact is
 * first classified, then checked against recent knocks, and only then given a loudness.
 */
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
    // Loudness 0 gives pitch 0.92, 0.5 gives 1.0 and 1 gives 1.08.
    return 0.92f + 0.16f * loudness;
}

template <class C> bool Carries(const GameObject* object) {
    return object != nullptr && object->GetComponent<C>() != nullptr;
}

bool Tagged(const GameObject* object, const std::vector<std::string>& tags) {
    return object != nullptr && std::find(tags.begin(), tags.end(), object->tag) != tags.end();
}

} // namespace

void BallSounds::Load(FieldReader& reader) {
    reader.Read("strike", strike);
    reader.Read("cushionKnock", cushionKnock);
    reader.Read("obstacleKnock", obstacleKnock);
    reader.Read("bumper", bumper);
    reader.Read("hazard", hazard);
    // Both full speeds are used as divisors when loudness is worked out, so zero must not get in.
    reader.ReadAbove("fullStrikeSpeed", fullStrikeSpeed, 0.0f);
    reader.ReadAbove("fullKnockSpeed", fullKnockSpeed, 0.0f);
    reader.ReadAtLeast("minRepeatSeconds", minRepeatSeconds, 0.0f);
    reader.Read("cushionTags", cushionTags);
    reader.Read("obstacleTags", obstacleTags);
}

void BallSounds::OnCreate() {
    Ball::OnShot.Subscribe(this, &BallSounds::Ball_OnShot);
}

void BallSounds::OnDestroy() {
    // The event is static and outlives this component, so the subscription has to be undone here.
    Ball::OnShot.Unsubscribe(this, &BallSounds::Ball_OnShot);
}

Rigidbody* BallSounds::BallBody() const {
    Ball* ball = Object().GetComponent<Ball>();
    return ball != nullptr ? ball->Body() : nullptr;
}

void BallSounds::OnUpdate() {
    if (Rigidbody* body = BallBody()) {
        velocityBefore_ = body->Velocity();
    }
}

void BallSounds::Ball_OnShot() {
    // One ball is in play at a time, so the shot is this one's.
    Rigidbody* body = BallBody();
    if (body == nullptr) {
        return;
    }
    // Refreshes the sample at once, so a contact straight after the shot is measured with the
    // launch speed and not the resting one.
    velocityBefore_ = body->Velocity();
    float loudness = std::min(velocityBefore_.Length() / fullStrikeSpeed, 1.0f);
    strike.Play(GetEngine().audio, loudness, PitchOf(loudness));
}

const SoundCue* BallSounds::KnockOf(const Contact& contact) const {
    const GameObject* bodyObject = OtherBodyObject(contact);
    const GameObject* colliderObject = OtherColliderObject(contact);
    // The order of the tests sets the priority: a hazard that also carries a body or a cushion tag
    // still sounds as a hazard.
    if (Carries<NegativeObstacle>(bodyObject) || Carries<NegativeObstacle>(colliderObject)) {
        return &hazard;
    }
    // Looks at the collider's object alone, so other parts of the same body do not sound like a
    // bumper.
    if (Carries<BounceObstacle>(colliderObject)) {
        return &bumper;
    }
    if (Carries<BorderObject>(bodyObject) || Carries<BorderObject>(colliderObject) ||
        Tagged(contact.other, cushionTags)) {
        return &cushionKnock;
    }
    // Moving, dormant and loose obstacles carry bodies; a table's floor does not.
    if (contact.otherBody != nullptr || Tagged(contact.other, obstacleTags)) {
        return &obstacleKnock;
    }
    return nullptr;
}

// Also records the knock when it returns false. A rejected knock does not renew the time: with
// 0.05 seconds, knocks at 0, 0.03 and 0.06 pass, fail and pass. The stored pointers are compared
// but never dereferenced, so a struck object may vanish meanwhile.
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
    Rigidbody* body = BallBody();
    if (body == nullptr || RepeatedTooSoon(OtherBodyObject(contact))) {
        return;
    }
    // How hard the ball met the surface: its speed along the contact's normal.
    float impact = std::fabs(Vec3::Dot(velocityBefore_, contact.normal));
    // A hazard is at full volume however softly it is touched. Otherwise, velocity (3, 0, 4)
    // against normal (0, 0, -1) gives an impact of 4, and with fullKnockSpeed 8 a loudness of 0.5.
    float loudness = knock == &hazard ? 1.0f : std::min(impact / fullKnockSpeed, 1.0f);
    if (loudness <= 0) {
        return; // a graze along the surface
    }
    knock->Play(GetEngine().audio, loudness, PitchOf(loudness));
}

} // namespace rv
