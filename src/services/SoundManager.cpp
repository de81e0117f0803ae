/*
 * Turns game events into sounds in two ways. The drop, the praise pop and the button press play at
 * once inside their event handlers. Stage and attempt results only set one pending value, which
 * the late update plays and clears, so several results in a frame end in a single sound. The
 * events are static and shared, so each subscription made on creation is undone on destruction.
 */
#include "services/SoundManager.h"

#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/ui/Button.h"
#include "table/Hole.h"

namespace rv {

void SoundManager::Load(FieldReader& reader) {
    reader.Read("drop", drop);
    reader.Read("rattle", rattle);
    reader.Read("praisePop", praisePop);
    reader.Read("stagePassed", stagePassed);
    reader.Read("levelWon", levelWon);
    reader.Read("attemptLost", attemptLost);
    reader.Read("buttonPress", buttonPress);
}

void SoundManager::OnCreate() {
    Level::OnLevelEnded.Subscribe(this, &SoundManager::Level_OnLevelEnded);
    Hole::OnHoleHitAnnouncerNeededShow.Subscribe(this,
                                                 &SoundManager::Hole_OnHoleHitAnnouncerNeededShow);
    LevelManager::OnLevelStarted.Subscribe(this, &SoundManager::LevelManager_OnLevelStarted);
    LevelManager::OnStageComplete.Subscribe(this, &SoundManager::LevelManager_OnStageComplete);
    LevelManager::OnLevelEnded.Subscribe(this, &SoundManager::LevelManager_OnLevelEnded);
    Button::OnAnyClick.Subscribe(this, &SoundManager::Button_OnAnyClick);
}

void SoundManager::OnDestroy() {
    Level::OnLevelEnded.Unsubscribe(this, &SoundManager::Level_OnLevelEnded);
    Hole::OnHoleHitAnnouncerNeededShow.Unsubscribe(
        this, &SoundManager::Hole_OnHoleHitAnnouncerNeededShow);
    LevelManager::OnLevelStarted.Unsubscribe(this, &SoundManager::LevelManager_OnLevelStarted);
    LevelManager::OnStageComplete.Unsubscribe(this, &SoundManager::LevelManager_OnStageComplete);
    LevelManager::OnLevelEnded.Unsubscribe(this, &SoundManager::LevelManager_OnLevelEnded);
    Button::OnAnyClick.Unsubscribe(this, &SoundManager::Button_OnAnyClick);
}

void SoundManager::Level_OnLevelEnded(Level*, bool isSunk) {
    if (isSunk) {
        Audio& audio = GetEngine().audio;
        drop.Play(audio);
        rattle.Play(audio);
    }
}

void SoundManager::Hole_OnHoleHitAnnouncerNeededShow(Vec3) {
    praisePop.Play(GetEngine().audio);
}

void SoundManager::LevelManager_OnLevelStarted(const std::vector<Handle<Level>>&, int) {
    // Without this, stage 1 of a new level would not be higher than the last stage of the level
    // before and would stay silent.
    lastStage_ = 0;
    // Drops a result that has not been played yet, so the former attempt is not heard in the new
    // one.
    pending_ = Result::None;
}

void SoundManager::LevelManager_OnStageComplete(int stage) {
    // If stage 1 is raised on three frames running, the first passes (1 > 0) and the others fail
    // (1 > 1), so it sounds once.
    if (stage > lastStage_) {
        lastStage_ = stage;
        // Fills only an empty slot, while the level-ended handler overwrites whatever is there. A
        // win or loss therefore beats a passed stage whichever event comes first in the frame.
        pending_ = pending_ == Result::None ? Result::StagePassed : pending_;
    }
}

void SoundManager::LevelManager_OnLevelEnded(bool completed) {
    pending_ = completed ? Result::LevelWon : Result::AttemptLost;
}

void SoundManager::Button_OnAnyClick() {
    buttonPress.Play(GetEngine().audio);
}

void SoundManager::OnLateUpdate() {
    Audio& audio = GetEngine().audio;
    switch (pending_) {
    case Result::StagePassed:
        stagePassed.Play(audio);
        break;
    case Result::LevelWon:
        levelWon.Play(audio);
        break;
    case Result::AttemptLost:
        attemptLost.Play(audio);
        break;
    case Result::None:
        break;
    }
    // Cleared on every frame, so a result sounds once; one that is set after this has run waits
    // for the next frame's late update.
    pending_ = Result::None;
}

} // namespace rv
