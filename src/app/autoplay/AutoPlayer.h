#pragma once
// The autoplay bot: a player who acts through the pointer only. Before each frame it looks at
// what the game shows and, like a hand on the mouse, presses, pulls and releases: on the
// table, a drag from the ball that the drag surface reads as the solver's most forgiving shot
// of the piece (off by a random error of the given spread), released so that the cue strikes
// at the shot's moment on pieces with movers; on the screens and the ad cards, a press and a
// release over the button a player would take (the next level, the restart, the card's close
// button), never a continue or a skip. Its events go in as the window's would.

#include "app/autoplay/ShotServer.h"
#include "platform/core/Handle.h"
#include "platform/input/InputEvent.h"

#include <cstdint>
#include <deque>
#include <ostream>
#include <random>
#include <set>
#include <vector>

namespace rv {

class BallControll;
class Button;
class Engine;
class Level;
class UiManager;

class AutoPlayer {
public:
    // A new ball reads as resting on its first frame, before physics has settled it.
    static constexpr int SETTLED_FRAMES = 10;
    // Beyond the engine's drag threshold of 10 points.
    static constexpr float DRAG_START_PIXELS = 14;
    static constexpr int DRAG_STEPS = 8;
    // A player takes in a screen before pressing its button.
    static constexpr int LOOK_FRAMES = 20;

    // spread: standard deviation of the aim's error as a share of the drag's angle range and
    // of its strength range. The error draws from a stream of its own, seeded by `seed`.
    AutoPlayer(Engine& engine, ShotServer& shots, float spread, uint64_t seed, std::ostream& log);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    // Hands the input of the coming frame to the engine.
    void BeforeFrame();

    // The drag of one shot, in pixels from the bottom-left: the press, the move that begins
    // the drag, and the release; the steps go from begin to release. False when no press
    // point on the drag surface leaves room for the whole drag.
    struct Drag {
        Vec2 press, begin, release;
    };
    bool PlanDrag(const BallControll& surface, Vec2 ball, float angle, float pull,
                  Drag& drag) const;
    // The release frame (engine frame numbers) for a strike `moment` into the period, with
    // the piece ageFrames game frames old after the frame before `next`; the release is no
    // earlier than `earliest`.
    static long ReleaseFrame(const PieceShot& shot, long ageFrames, long next, long earliest);

private:
    struct Planned {
        long frame;
        InputEvent event;
    };
    struct Piece {
        Handle<Level> level;
        long createdAt; // in game frames
    };

    void TrackPieces();
    bool ClickAdCard();
    bool ClickScreen();
    void Shoot();
    // Plans a press and a release over the button, once it has shown for a moment.
    bool Click(Button* button);
    void Plan(long frame, InputKind kind, Vec2 at);
    float Normal();
    UiManager* Ui();
    void LevelManager_OnLevelEnded(bool isLevelComplete);

    Engine& engine_;
    ShotServer& shots_;
    float spread_;
    std::mt19937_64 random_;
    std::ostream& log_;
    std::deque<Planned> planned_;
    std::vector<Piece> pieces_;
    long gameFrames_ = 0;
    int resting_ = 0;
    Handle<UiManager> ui_;
    Handle<Button> looking_;
    int lookedFrames_ = 0;
    std::set<std::string> told_;
    // The shot in flight: the piece it was aimed at, and whether the solver said it wins.
    std::string shotPiece_;
    bool shotShouldWin_ = false;
    bool shotInFlight_ = false;
};

} // namespace rv
