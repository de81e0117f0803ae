#pragma once
// Plays shots of one table piece on the real game, headless. The level is built by the game's
// own controller and generator with the piece as its only stage (borders included); a shot is
// the release of a drag, handed to the cue as the drag surface would hand it, so the force
// curve, the strike slide and the ball's launch are the game's; the real physics then runs
// frame by frame until the stage is decided.
//
// Each solver owns one engine. The game's class-wide events are process globals, so one
// process holds one solver at a time; sweeps run in parallel through forked processes
// (ShotSweep).

#include "app/solve/ShotOutcome.h"
#include "platform/core/Handle.h"
#include "platform/core/LoadErrors.h"
#include "platform/core/TypeRegistry.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace rv {

class Ball;
class Cue;
class Engine;
class Generator;
class Level;
class LevelManager;

// One shot as the player makes it.
struct Shot {
    float angle = 0; // degrees, as the drag reports it
    float pull = 0;  // the drag's strength coefficient, 0..1, before the cue's force curve
    // Seconds from the piece's creation to the strike, taken within the movers' common period;
    // ignored on a piece without movers.
    float moment = 0;
};

struct ShotResult {
    ShotOutcome outcome = ShotOutcome::Undecided;
    // Of the strike, within the movers' period (0 without movers).
    float moment = 0;
    // From the strike to the decision.
    float seconds = 0;
};

// Where a piece can be shot from its start point.
struct ShotSpace {
    float minAngle = 0;
    float maxAngle = 0;
    float minPull = 0; // the shortest drag that shoots, as a share of a full pull
    // The movers' common period in seconds; 0 on a piece without movers.
    float period = 0;
};

// A piece of one of the generator's pools.
struct PoolPiece {
    std::string name;
    std::string pool; // "easy", "medium", "hard"
};

class ShotSolver {
public:
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;
    // A time in seconds as a whole number of those frames.
    static long Frames(float seconds) { return long(std::lround(seconds / FRAME_SECONDS)); }
    // Movers must repeat together within this many seconds.
    static constexpr float LONGEST_COMMON_PERIOD = 10;
    // A ball still undecided this long after the strike counts as undecided.
    static constexpr float LONGEST_SHOT_SECONDS = 30;

    // Loads the scene; see Loaded and Errors.
    explicit ShotSolver(const std::string& scenePath);
    ~ShotSolver();
    ShotSolver(const ShotSolver&) = delete;
    ShotSolver& operator=(const ShotSolver&) = delete;

    bool Loaded() const { return loaded_; }
    const LoadErrors& Errors() const { return errors_; }
    // Every piece of the easy, medium and hard pools, in that order.
    std::vector<PoolPiece> Pieces() const;
    // The scene's stage generator: its pools, plans and prebuilt table.
    const Generator* GetGenerator() const { return generator_; }

    // Builds a level of this piece alone; false with the reason when it is not a pool piece,
    // cannot be shot, or its movers share no period within LONGEST_COMMON_PERIOD.
    bool SetPiece(const std::string& name, std::string& problem);
    const std::string& PieceName() const { return pieceName_; }
    const ShotSpace& Space() const { return space_; }

    // One shot on a fresh level of the piece: the game's restart, the wait until the cue is
    // armed, the wait for the moment, the release, then frames until the stage is decided.
    ShotResult Play(const Shot& shot);

    // The steps of Play, for sweeps that share everything before the release.
    // The game's restart: a fresh level of the piece, created now.
    void Restart();
    // No shot has been released on the level since it was built.
    bool IsUnplayed() const { return unplayed_; }
    // Frames until the cue is armed behind a ball at rest (at once when it is); false if that
    // never happens.
    bool WaitUntilReady();
    // Frames since the piece's creation at which to release so that the strike falls on the
    // moment: the first such frame once the cue is ready.
    long ReleaseFrameFor(float moment) const;
    // Frames until that many have run since the piece's creation.
    void RunTo(long framesSinceCreation);
    long FramesSinceCreation() const;
    // Frames from a release to its strike, measured by SetPiece.
    long SlideFrames() const { return slideFrames_; }
    // Releases a drag of this angle and pull and plays the shot out. The level is spent
    // afterwards: Restart before the next.
    ShotResult Release(float angle, float pull);

    Engine& GetEngine() { return *engine_; }

private:
    void Frame();
    Level* Piece() const;
    bool FindPeriod(std::string& problem);
    bool MeasureSlide(std::string& problem);
    void Watch(bool on);

    void LevelManager_OnLevelStarted(const std::vector<Handle<Level>>& levels, int levelNumber);
    void LevelManager_OnStageComplete(int stage);
    void LevelManager_OnLevelEnded(bool isLevelComplete);
    void Level_OnLevelEnded(Level* level, bool isComplete);
    void Ball_OnShot();
    void Ball_OnBallStopped();

    TypeRegistry registry_;
    std::unique_ptr<Engine> engine_;
    LoadErrors errors_;
    bool loaded_ = false;
    bool started_ = false;
    LevelManager* manager_ = nullptr;
    Generator* generator_ = nullptr;
    std::string pieceName_;
    ShotSpace space_;
    float maxDeltaPosition_ = 0;
    float minDeltaPositionForShot_ = 0;

    long creationFrame_ = 0;
    bool unplayed_ = false;
    bool ready_ = false;
    // Frames since creation at which the cue was last ready, and from release to strike.
    long readyFrames_ = 0;
    long slideFrames_ = 1;

    // What happened since the release.
    bool releasing_ = false;
    long strikeFrame_ = -1;
    bool sunk_ = false;
    bool lost_ = false;
    // Why the attempt was lost; read from whichever report raised the controller's loss.
    ShotOutcome cause_ = ShotOutcome::Undecided;
};

} // namespace rv
