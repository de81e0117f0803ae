#include "app/solve/ShotSolver.h"

#include "app/GameTypes.h"
#include "app/solve/CommonPeriod.h"
#include "flow/Generator.h"
#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "play/Ball.h"
#include "play/BallControll.h"
#include "play/Cue.h"
#include "table/CircularMovement.h"
#include "table/MovingObstacle.h"
#include "table/NegativeObstacle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rv {

namespace {

// A new ball reads as resting on its first frame, before physics has settled it on the felt;
// it must rest this many frames in a row.
constexpr int SETTLED_FRAMES = 10;
constexpr int LONGEST_WAIT_FRAMES = 900;
// The strike slide of the cue lasts a fraction of a second; a release that has not struck
// after this long was refused.
constexpr int LONGEST_SLIDE_FRAMES = 120;

} // namespace

ShotSolver::ShotSolver(const std::string& scenePath) {
    RegisterGameTypes(registry_);
    engine_ = std::make_unique<Engine>(registry_);
    engine_->SetRandom(std::make_unique<SeededRandom>(1));
    engine_->SetLocalTime(std::make_unique<SteppedLocalTime>(DateTime{2026, 12, 22, 10, 0, 0}));
    loaded_ = engine_->LoadScene(scenePath, errors_);
    if (!loaded_) {
        return;
    }
    manager_ = engine_->GetScene().FindComponent<LevelManager>();
    generator_ = manager_ ? manager_->generator.Get() : nullptr;
    if (manager_ == nullptr || generator_ == nullptr) {
        errors_.Add(scenePath, "", "LevelManager",
                    "the scene has no level controller with a generator");
        loaded_ = false;
        return;
    }
    if (BallControll* surface = engine_->GetScene().FindComponent<BallControll>()) {
        space_.minAngle = surface->minAngle;
        space_.maxAngle = surface->maxAngle;
        maxDeltaPosition_ = surface->maxDeltaPosition;
        minDeltaPositionForShot_ = surface->minDeltaPositionForShot;
        space_.minPull = maxDeltaPosition_ > 0
                             ? std::min(1.0f, minDeltaPositionForShot_ / maxDeltaPosition_)
                             : 1.0f;
    } else {
        errors_.Add(scenePath, "", "BallControll", "the scene has no drag surface");
        loaded_ = false;
        return;
    }
    Watch(true);
}

ShotSolver::~ShotSolver() {
    if (loaded_) {
        Watch(false);
    }
}

void ShotSolver::Watch(bool on) {
    if (on) {
        LevelManager::OnLevelStarted.Subscribe(this, &ShotSolver::LevelManager_OnLevelStarted);
        LevelManager::OnStageComplete.Subscribe(this, &ShotSolver::LevelManager_OnStageComplete);
        LevelManager::OnLevelEnded.Subscribe(this, &ShotSolver::LevelManager_OnLevelEnded);
        Level::OnLevelEnded.Subscribe(this, &ShotSolver::Level_OnLevelEnded);
        Ball::OnShot.Subscribe(this, &ShotSolver::Ball_OnShot);
        Ball::OnBallStopped.Subscribe(this, &ShotSolver::Ball_OnBallStopped);
    } else {
        LevelManager::OnLevelStarted.Unsubscribe(this, &ShotSolver::LevelManager_OnLevelStarted);
        LevelManager::OnStageComplete.Unsubscribe(this, &ShotSolver::LevelManager_OnStageComplete);
        LevelManager::OnLevelEnded.Unsubscribe(this, &ShotSolver::LevelManager_OnLevelEnded);
        Level::OnLevelEnded.Unsubscribe(this, &ShotSolver::Level_OnLevelEnded);
        Ball::OnShot.Unsubscribe(this, &ShotSolver::Ball_OnShot);
        Ball::OnBallStopped.Unsubscribe(this, &ShotSolver::Ball_OnBallStopped);
    }
}

std::vector<PoolPiece> ShotSolver::Pieces() const {
    std::vector<PoolPiece> out;
    if (generator_ == nullptr) {
        return out;
    }
    auto add = [&](const std::vector<TemplateRef>& pool, const char* name) {
        for (const TemplateRef& t : pool) {
            if (t) {
                out.push_back({t.Name(), name});
            }
        }
    };
    add(generator_->easyLevels, "easy");
    add(generator_->mediumLevels, "medium");
    add(generator_->hardLevels, "hard");
    return out;
}

bool ShotSolver::SetPiece(const std::string& name, std::string& problem) {
    if (!loaded_) {
        problem = "the scene did not load";
        return false;
    }
    TemplateRef piece;
    for (const TemplateRef& t : generator_->AllLevelTemplates()) {
        if (t && t.Name() == name) {
            piece = t;
        }
    }
    if (!piece) {
        problem = "'" + name + "' is not a piece of the generator's pools";
        return false;
    }
    pieceName_ = name;
    // The game's own build of level 1, with this piece as its only stage.
    generator_->stages = {Generator::Stage{{piece}}};
    manager_->isTest = false;
    if (!started_) {
        started_ = true;
        engine_->Start();
    } else {
        Restart();
    }
    if (Piece() == nullptr || !Piece()->ballPosition) {
        problem = "the piece has no ball start point";
        return false;
    }
    if (!FindPeriod(problem)) {
        return false;
    }
    if (!WaitUntilReady()) {
        problem = "the cue never got ready to shoot on this piece";
        return false;
    }
    return MeasureSlide(problem);
}

bool ShotSolver::MeasureSlide(std::string& problem) {
    // With a real release, in a copy of this process, so that this level stays unplayed and
    // the first shots on it start from the very world a new game starts from.
    void* memory =
        mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        problem = "no memory to share with a shot process";
        return false;
    }
    long* slide = new (memory) long(-1);
    pid_t pid = fork();
    if (pid == 0) {
        long release = engine_->clock.FrameCount();
        Release(0, 1);
        if (strikeFrame_ >= 0) {
            *slide = strikeFrame_ - release;
        }
        _exit(0);
    }
    int status = 0;
    if (pid > 0) {
        waitpid(pid, &status, 0);
    }
    slideFrames_ = *slide;
    munmap(memory, sizeof(long));
    if (slideFrames_ < 1) {
        problem = pid < 0 ? "could not start a shot process"
                          : "the cue did not strike a full pull on this piece";
        return false;
    }
    return true;
}

bool ShotSolver::FindPeriod(std::string& problem) {
    std::vector<float> periods;
    Level* piece = Piece();
    for (MovingObstacle* m : piece->Object().GetComponentsInChildren<MovingObstacle>(true)) {
        m->AddPeriods(periods);
    }
    for (CircularMovement* c : piece->Object().GetComponentsInChildren<CircularMovement>(true)) {
        c->AddPeriods(periods);
    }
    if (CommonPeriod(periods, LONGEST_COMMON_PERIOD, space_.period)) {
        return true;
    }
    problem = "its movers share no period of " + std::to_string(int(LONGEST_COMMON_PERIOD)) +
              " s or less (periods:";
    for (float p : periods) {
        char text[32];
        std::snprintf(text, sizeof text, " %.2f s", double(p));
        problem += text;
    }
    problem += ")";
    return false;
}

Level* ShotSolver::Piece() const {
    const std::vector<Handle<Level>>& stages = manager_->CurrentStages();
    return stages.empty() ? nullptr : stages.front().Get();
}

void ShotSolver::Frame() {
    engine_->Frame(FRAME_SECONDS);
}

long ShotSolver::FramesSinceCreation() const {
    return engine_->clock.FrameCount() - creationFrame_;
}

void ShotSolver::Restart() {
    // After a won level the store says level 2; the piece is level 1.
    manager_->SetLastCompletedLevelNumber(0);
    manager_->DeadScreenOnRestart();
    unplayed_ = true;
    ready_ = false;
}

bool ShotSolver::WaitUntilReady() {
    if (ready_) {
        return true;
    }
    int resting = 0;
    for (int f = 0; f < LONGEST_WAIT_FRAMES; ++f) {
        GameObject* cueObject = manager_->CurrentCue();
        Cue* cue = cueObject ? cueObject->GetComponent<Cue>() : nullptr;
        Ball* ball = manager_->CurrentBall();
        bool ready =
            cue && ball && cue->IsAimingAvailable() && ball->IsStopped() && ball->isShotAvailable;
        resting = ready ? resting + 1 : 0;
        if (resting >= SETTLED_FRAMES) {
            readyFrames_ = FramesSinceCreation();
            ready_ = true;
            return true;
        }
        Frame();
    }
    return false;
}

long ShotSolver::ReleaseFrameFor(float moment) const {
    if (space_.period <= 0) {
        return readyFrames_;
    }
    // Not within the first period: a shuttle's loop starts a frame after its first leg, so
    // only from the second period on does the motion come round exactly.
    long earliest = std::max(readyFrames_, Frames(space_.period) - slideFrames_);
    for (int n = 0;; ++n) {
        long strike = Frames(moment + float(n) * space_.period);
        if (strike - slideFrames_ >= earliest) {
            return strike - slideFrames_;
        }
    }
}

void ShotSolver::RunTo(long framesSinceCreation) {
    while (FramesSinceCreation() < framesSinceCreation) {
        Frame();
    }
}

ShotResult ShotSolver::Release(float angle, float pull) {
    strikeFrame_ = -1;
    sunk_ = lost_ = false;
    cause_ = ShotOutcome::Undecided;
    releasing_ = true;
    unplayed_ = false;
    // What the drag surface raises for a pull of this length: one step, then the release.
    bool available = pull * maxDeltaPosition_ >= minDeltaPositionForShot_;
    BallControll::OnAimingUpdate.Raise(angle, pull, available);
    BallControll::OnAimingEnded.Raise(angle, pull, available);

    ShotResult result;
    long released = engine_->clock.FrameCount();
    while (strikeFrame_ < 0 && engine_->clock.FrameCount() - released < LONGEST_SLIDE_FRAMES) {
        Frame();
    }
    if (strikeFrame_ < 0) {
        releasing_ = false;
        return result;
    }
    long strikeSinceCreation = strikeFrame_ - creationFrame_;
    float strikeSeconds = float(strikeSinceCreation) * FRAME_SECONDS;
    if (space_.period > 0) {
        result.moment = std::fmod(strikeSeconds, space_.period);
        // A strike on the period's last frame is its first.
        if (space_.period - result.moment < FRAME_SECONDS / 2) {
            result.moment = 0;
        }
    }
    long longest = Frames(LONGEST_SHOT_SECONDS);
    // The strike frame itself may already have decided the stage.
    while (!sunk_ && !lost_ && engine_->clock.FrameCount() - strikeFrame_ < longest) {
        Frame();
    }
    releasing_ = false;
    result.seconds = float(engine_->clock.FrameCount() - strikeFrame_) * FRAME_SECONDS;
    result.outcome = sunk_ ? ShotOutcome::Sunk : cause_;
    return result;
}

ShotResult ShotSolver::Play(const Shot& shot) {
    // A level is built again only when it has been played or has run past the moment.
    if (!unplayed_ || (ready_ && FramesSinceCreation() > ReleaseFrameFor(shot.moment))) {
        Restart();
    }
    if (!WaitUntilReady()) {
        return {};
    }
    RunTo(ReleaseFrameFor(shot.moment));
    return Release(shot.angle, shot.pull);
}

void ShotSolver::LevelManager_OnLevelStarted(const std::vector<Handle<Level>>&, int) {
    creationFrame_ = engine_->clock.FrameCount();
    unplayed_ = true;
    ready_ = false;
}

void ShotSolver::LevelManager_OnStageComplete(int) {
    if (strikeFrame_ >= 0) {
        sunk_ = true;
    }
}

void ShotSolver::LevelManager_OnLevelEnded(bool isLevelComplete) {
    if (strikeFrame_ < 0 || sunk_ || lost_) {
        return;
    }
    if (isLevelComplete) {
        sunk_ = true;
        return;
    }
    lost_ = true;
    // The controller hears the reports first, so the piece or the ball that raised this loss
    // tells us why only after it; a fall raises nothing of its own.
    Ball* ball = manager_->CurrentBall();
    if (ball && ball->GetTransform().Position().y < manager_->maxYPosition) {
        cause_ = ShotOutcome::Fell;
    }
}

void ShotSolver::Level_OnLevelEnded(Level* level, bool isComplete) {
    if (!lost_ || isComplete || cause_ != ShotOutcome::Undecided) {
        return;
    }
    cause_ = ShotOutcome::OutOfBounds;
    for (const Handle<NegativeObstacle>& h : level->negativeObstacles) {
        if (h && !h->IsActive()) {
            cause_ = ShotOutcome::Hazard;
        }
    }
}

void ShotSolver::Ball_OnShot() {
    if (releasing_ && strikeFrame_ < 0) {
        strikeFrame_ = engine_->clock.FrameCount();
    }
}

void ShotSolver::Ball_OnBallStopped() {
    if (lost_ && cause_ == ShotOutcome::Undecided) {
        cause_ = ShotOutcome::Stopped;
    }
}

} // namespace rv
