/*
 * Mirrors the game's class-wide events into a trace sink, one entry per raise with the event's
 * name and arguments. Hook walks a single list for both subscribing and unsubscribing, so the two
 * cannot drift apart. Each listed event gets its own instantiation of Record, which is how a
 * handler with no name parameter knows what was raised.
 */
#include "app/EventTrace.h"

#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/services/TraceSink.h"
#include "play/Ball.h"
#include "play/BallControll.h"
#include "play/CameraFollower.h"
#include "play/Cue.h"
#include "services/AdvertisingManager.h"
#include "table/Hole.h"
#include "ui/DeadScreen.h"
#include "ui/DebugScreen.h"
#include "ui/EndScreen.h"
#include "ui/RestartScreen.h"
#include "ui/TouchManager.h"
#include "ui/UiManager.h"

namespace rv {

namespace {

// The event is a template argument and the handler a member pointer, so the same pair is passed
// when subscribing and when unsubscribing.
template <auto* E, class Tracer, class... A>
void Watch(Tracer* tracer, void (Tracer::*record)(A...), bool subscribe) {
    if (subscribe) {
        E->Subscribe(tracer, record);
    } else {
        E->Unsubscribe(tracer, record);
    }
}

} // namespace

// Arguments become a JSON array in the order they were raised; an event without arguments gives an
// empty array.
template <auto* E, class... A> void EventTrace::Record(A... args) {
    sink_.Event(E->Name(), nlohmann::ordered_json::array({TraceValue(args)...}));
}

// The sink is kept by reference, so it must outlive this object.
EventTrace::EventTrace(TraceSink& sink) : sink_(sink) {
    Hook(true);
}

// The events are static and outlive this object, so leaving it subscribed would let a later raise
// call a destroyed tracer.
EventTrace::~EventTrace() {
    Hook(false);
}

void EventTrace::Hook(bool on) {
    using LM = LevelManager;
    // The argument types are written out to match the event's own; the reference here avoids
    // copying the list of levels on each raise.
    Watch<&LM::OnLevelStarted>(
        this, &EventTrace::Record<&LM::OnLevelStarted, const std::vector<Handle<Level>>&, int>, on);
    Watch<&LM::OnBallCreated>(this, &EventTrace::Record<&LM::OnBallCreated, Ball*>, on);
    Watch<&LM::OnStageComplete>(this, &EventTrace::Record<&LM::OnStageComplete, int>, on);
    Watch<&LM::OnLevelEnded>(this, &EventTrace::Record<&LM::OnLevelEnded, bool>, on);
    Watch<&LM::OnLevelDestroyed>(this, &EventTrace::Record<&LM::OnLevelDestroyed>, on);
    // A second event called OnLevelEnded, raised by Level and carrying the level as well, apart
    // from the LevelManager one above.
    Watch<&Level::OnLevelEnded>(this, &EventTrace::Record<&Level::OnLevelEnded, Level*, bool>, on);
    Watch<&Ball::OnShot>(this, &EventTrace::Record<&Ball::OnShot>, on);
    Watch<&Ball::OnBallStopped>(this, &EventTrace::Record<&Ball::OnBallStopped>, on);
    Watch<&BallControll::OnAimingUpdate>(
        this, &EventTrace::Record<&BallControll::OnAimingUpdate, float, float, bool>, on);
    Watch<&BallControll::OnAimingEnded>(
        this, &EventTrace::Record<&BallControll::OnAimingEnded, float, float, bool>, on);
    Watch<&Cue::OnGameStart>(this, &EventTrace::Record<&Cue::OnGameStart>, on);
    Watch<&CameraFollower::OnCameraStateChanged>(
        this, &EventTrace::Record<&CameraFollower::OnCameraStateChanged, CameraState, CameraState>,
        on);
    Watch<&AdvertisingManager::OnAdsShow>(this, &EventTrace::Record<&AdvertisingManager::OnAdsShow>,
                                          on);
    Watch<&Hole::OnHoleHitAnnouncerNeededShow>(
        this, &EventTrace::Record<&Hole::OnHoleHitAnnouncerNeededShow, Vec3>, on);
    Watch<&UiManager::OnSkip>(this, &EventTrace::Record<&UiManager::OnSkip>, on);
    Watch<&EndScreen::OnNextLevel>(this, &EventTrace::Record<&EndScreen::OnNextLevel>, on);
    Watch<&DeadScreen::OnRestart>(this, &EventTrace::Record<&DeadScreen::OnRestart>, on);
    Watch<&DeadScreen::OnReborn>(this, &EventTrace::Record<&DeadScreen::OnReborn>, on);
    Watch<&RestartScreen::OnRestartNew>(this, &EventTrace::Record<&RestartScreen::OnRestartNew>,
                                        on);
    Watch<&DebugScreen::OnSetLevel>(this, &EventTrace::Record<&DebugScreen::OnSetLevel, int>, on);
    Watch<&DebugScreen::OnClose>(this, &EventTrace::Record<&DebugScreen::OnClose>, on);
    Watch<&TouchManager::OnDebug>(this, &EventTrace::Record<&TouchManager::OnDebug>, on);
}

} // namespace rv
