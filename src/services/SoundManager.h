#pragma once
// The sounds of the game's course of play: the drop into a pocket and its rattle, the praise
// label's pop, a stage passed, a level won and an attempt lost. The ball's own sounds (strike,
// knocks) are `BallSounds`.
//
// Scene fields: "drop", "rattle", "praisePop", "stagePassed", "levelWon", "attemptLost",
// "buttonPress" (each {"sound", "volume"}).

#include "platform/audio/SoundCue.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

#include <vector>

namespace rv {

class Level;

class SoundManager : public Component {
public:
    SoundCue drop;
    SoundCue rattle;
    SoundCue praisePop;
    SoundCue stagePassed;
    SoundCue levelWon;
    SoundCue attemptLost;
    SoundCue buttonPress;

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    void Level_OnLevelEnded(Level* level, bool isSunk);
    void Hole_OnHoleHitAnnouncerNeededShow(Vec3 position);
    void LevelManager_OnLevelStarted(const std::vector<Handle<Level>>& levels, int number);
    void LevelManager_OnStageComplete(int stage);
    void LevelManager_OnLevelEnded(bool completed);
    void Button_OnAnyClick();

    // Results are played at the end of the frame, after the drop that caused them, and at
    // most one of them: the controller raises the stage again on every frame after the last
    // hole and the last piece's stage just before the win, so only a higher stage is news,
    // and a win in the same frame takes its place.
    enum class Result { None, StagePassed, LevelWon, AttemptLost };
    int lastStage_ = 0;
    Result pending_ = Result::None;
};

} // namespace rv
