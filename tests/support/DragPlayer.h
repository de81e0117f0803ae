#pragma once
// A player of the real game scene who acts through the pointer only: each shot is a scripted
// press, pull and release on the input surface, played through the engine's script input, as a
// player lining up a shot would, and each button is pressed and released over its middle. What
// it plays is kept as an input script, so the same session replays with --input.

#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/input/InputScript.h"
#include "platform/ui/UiRect.h"
#include "play/Ball.h"
#include "play/BallControll.h"
#include "play/Cue.h"
#include "support/GameHarness.h"
#include "support/HoleAim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

namespace rv::test {

inline constexpr int MAX_WAIT_FRAMES = 900;
// Where the finger goes down, as a share of the window from the top-left: low on the table.
inline constexpr Vec2 PRESS_SHARE{0.5f, 2.0f / 3.0f};
// Beyond the engine's drag threshold of 10 points.
inline constexpr float DRAG_START_PIXELS = 14;
inline constexpr int DRAG_STEPS = 8;
inline constexpr int SETTLED_FRAMES = 10;

inline std::string GameScenePath() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
}

// The drag-strength coefficient that the cue's force curve turns into `strength`.
inline float CoefficientFor(const EaseCurve& forceCurve, float strength) {
    float lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        float mid = (lo + hi) / 2;
        (forceCurve.Evaluate(mid) < strength ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

class DragPlayer {
public:
    using json = nlohmann::ordered_json;

    // beforeStart may change the loaded scene before its first frame; screen is the window
    // size in pixels; ads makes the ad service to play against.
    explicit DragPlayer(const std::string& storePath,
                        const std::function<void(GameHarness&)>& beforeStart = {},
                        Screen screen = {}, const GameHarness::AdsFactory& ads = {})
        : game(GameScenePath(), storePath, 1, {2026, 12, 22, 10, 0, 0}, ads, screen) {
        EXPECT_TRUE(game.loaded) << game.ErrorText();
        if (beforeStart) {
            beforeStart(game);
        }
        game.Start();
    }

    LevelManager& Manager() { return *LevelManager::Instance(); }
    Cue* CurrentCue() {
        GameObject* cue = Manager().CurrentCue();
        return cue ? cue->GetComponent<Cue>() : nullptr;
    }
    BallControll* Surface() { return game.Find<BallControll>("/ShotInput/Surface"); }
    Level* CurrentPiece() {
        size_t i = Manager().currentStageNumber == 1 ? 0 : 1;
        return i < Manager().CurrentStages().size() ? Manager().CurrentStages()[i].Get() : nullptr;
    }
    long Frame() { return game.engine().clock.FrameCount(); }

    // Frames until the cue is armed behind a ball that has been at rest for a while (a new
    // ball reads as resting on its first frame, before physics has settled it); false if
    // that never happens.
    bool WaitUntilArmed() {
        int resting = 0;
        for (int f = 0; f < MAX_WAIT_FRAMES; ++f) {
            Cue* cue = CurrentCue();
            Ball* ball = Manager().CurrentBall();
            bool ready = cue && ball && cue->IsAimingAvailable() && ball->IsStopped() &&
                         ball->isShotAvailable;
            resting = ready ? resting + 1 : 0;
            if (resting >= SETTLED_FRAMES) {
                return true;
            }
            game.Frames(1);
        }
        return false;
    }

    // Presses, pulls and releases so that the surface reads `angle` and `coefficient`; the
    // lines start on the next frame and are played through the engine's script input.
    void Drag(float angle, float coefficient) {
        BallControll* surface = Surface();
        ASSERT_NE(surface, nullptr);
        float length = coefficient * surface->maxDeltaPosition;
        float radians = angle * DEG_TO_RAD;
        // The pull points from the finger back to the drag's start: the finger goes the other
        // way. Script pixels grow downwards.
        Vec2 finger{-length * std::sin(radians) * surface->Resolution().x,
                    length * std::cos(radians) * surface->Resolution().y};
        Vec2 unit = finger.Length() > 0 ? finger.Normalized() : Vec2{0, 1};
        const Screen& screen = game.engine().screen;
        Vec2 press{PRESS_SHARE.x * float(screen.width), PRESS_SHARE.y * float(screen.height)};
        Vec2 begin = press + unit * DRAG_START_PIXELS;
        long frame = Frame() + 1;
        std::ostringstream lines;
        auto line = [&](const char* kind, Vec2 p) {
            lines << frame << " " << kind << " " << p.x << " " << p.y << "\n";
        };
        line("down", press);
        ++frame;
        line("move", begin); // the drag begins here
        for (int k = 1; k <= DRAG_STEPS; ++k) {
            ++frame;
            Vec2 p = begin + finger * (float(k) / DRAG_STEPS);
            // A hand is never perfectly straight: a little sideways wobble on the way keeps
            // the steps out of the dead zone of a pull straight down.
            if (k < DRAG_STEPS) {
                p.x += (k % 2 ? 3.0f : -3.0f);
            }
            line("move", p);
        }
        ++frame;
        line("up", begin + finger);
        Play(lines.str());
    }

    void Play(const std::string& text) {
        std::vector<ScriptedInput> parsed;
        std::vector<std::string> problems;
        ASSERT_TRUE(InputScript::Parse(text, "drag", parsed, problems)) << problems.front();
        game.engine().input.Play(std::move(parsed));
        script += text;
    }

    // Drags for the nearest hole of the current piece, with the strength that rolls the ball
    // there.
    void DragAtHole() {
        Ball* ball = Manager().CurrentBall();
        Level* piece = CurrentPiece();
        Cue* cue = CurrentCue();
        ASSERT_TRUE(ball && piece && cue && !piece->holes.empty());
        std::optional<HoleAim> aim = AimAtNearestHole(*ball, *piece);
        ASSERT_TRUE(aim);
        Drag(aim->angle, CoefficientFor(cue->forceCurve, aim->coefficient));
    }

    // Presses and releases over the middle of an element, on the next two frames.
    void Click(const UiRect& element) {
        Vec2 min, max;
        element.Placement().ScreenBounds(min, max);
        Vec2 at = (min + max) * 0.5f;
        // Script pixels are from the top-left.
        float y = float(game.engine().screen.height) - at.y;
        std::ostringstream lines;
        lines << Frame() + 1 << " down " << at.x << " " << y << "\n";
        lines << Frame() + 2 << " up " << at.x << " " << y << "\n";
        Play(lines.str());
        game.Frames(2);
    }
    template <class C> void Click(const C* component) {
        ASSERT_NE(component, nullptr);
        const UiRect* rect = component->Object().template GetComponent<UiRect>();
        ASSERT_NE(rect, nullptr);
        Click(*rect);
    }

    // Frames until done() holds; false if it never does within maxFrames.
    template <class Done> bool WaitFor(Done done, int maxFrames = MAX_WAIT_FRAMES) {
        for (int f = 0; f < maxFrames; ++f) {
            if (done()) {
                return true;
            }
            game.Frames(1);
        }
        return done();
    }

    // Frames until the stage number changes or OnLevelEnded is raised; false if neither.
    bool PlayOut() {
        int stage = Manager().currentStageNumber;
        size_t ended = game.Raises("OnLevelEnded").size();
        for (int f = 0; f < MAX_WAIT_FRAMES; ++f) {
            if (Manager().currentStageNumber != stage ||
                game.Raises("OnLevelEnded").size() != ended) {
                return true;
            }
            game.Frames(1);
        }
        return false;
    }

    // The frame and args of every raise of a game event.
    std::vector<json> Stamped(const std::string& name) {
        std::vector<json> out;
        for (const json& line : game.Lines("event", name)) {
            out.push_back(json{line["frame"], line["args"]});
        }
        return out;
    }

    GameHarness game;
    std::string script;
};

} // namespace rv::test
