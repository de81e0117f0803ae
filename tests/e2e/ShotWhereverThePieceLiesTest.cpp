// The solver plays a piece as a level's only stage, at the start of the course; the game lays
// the same piece after others, further down it, where every coordinate rounds differently. A
// shot dragged on the piece must take the same path in both, cushion hits and all, or the
// shot the solver found winning is lost in the game.
#include "flow/Generator.h"
#include "support/BallTrack.h"
#include "support/DragPlayer.h"
#include "table/Hole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace rv::test {
namespace {

// Within this of a hole's centre the cup and its magnet take the ball, and a rattle there
// parts any two paths however close.
constexpr float HOLE_REACH = 0.9f;

struct Path {
    std::vector<Vec3> positions; // in the piece's own frame, one a frame, up to a hole's reach
    bool sunk = false;
    float offset = 0;
};

// Lays `pieces` as level 1, puts the ball on the last one's start (as a sink on the one before
// it does), drags the shot and follows the ball until its stage ends.
Path Play(const std::vector<std::string>& pieces, float angle, float pull) {
    Path path;
    DragPlayer player("", [&](GameHarness& game) {
        Generator::Stage stage;
        for (const std::string& name : pieces) {
            stage.levels.push_back(game.scene().GetTemplates().Find(name));
        }
        game.Find<Generator>("/Managers/Generator")->stages = {stage};
    });
    const std::vector<Handle<Level>>& stages = player.Manager().CurrentStages();
    EXPECT_EQ(stages.size(), pieces.size());
    if (stages.size() != pieces.size()) {
        return path;
    }
    Level& piece = *stages.back().Get();
    Vec3 origin = piece.GetTransform().Position();
    path.offset = origin.z;
    Ball* ball = player.Manager().CurrentBall();
    int count = int(pieces.size());
    ball->SetStartPosition(piece.ballPosition->transform.Position(), count, count);
    EXPECT_TRUE(player.WaitUntilArmed());
    size_t sunk = player.game.Raises("OnStageComplete").size();
    size_t ended = player.game.Raises("OnLevelEnded").size();
    std::vector<Vec3> holes;
    for (const Handle<Hole>& hole : piece.holes) {
        holes.push_back(hole->GetTransform().Position() - origin);
    }
    bool reached = false;
    player.Drag(angle, pull);
    for (int f = 0; f < MAX_WAIT_FRAMES; ++f) {
        player.game.Frames(1);
        if (player.game.Raises("OnStageComplete").size() > sunk ||
            player.game.Raises("OnLevelEnded").size() > ended || !player.Manager().CurrentBall()) {
            break;
        }
        Vec3 at = player.Manager().CurrentBall()->Body()->Position() - origin;
        for (Vec3 hole : holes) {
            reached = reached || std::hypot(at.x - hole.x, at.z - hole.z) < HOLE_REACH;
        }
        if (!reached) {
            path.positions.push_back(at);
        }
    }
    path.sunk = player.game.Raises("OnStageComplete").size() > sunk;
    return path;
}

struct Case {
    const char* piece;
    float angle, pull;
    const char* what;
};

TEST(ShotWhereverThePieceLies, ADraggedShotTakesTheSamePathAsOnTheSolversLevel) {
    // Shots that bank off cushions, each first of all into a side at an angle.
    const Case cases[] = {
        {"Medium_IslandBumpers", -19.09f, 0.728f, "the left cushion, by the left hole"},
        {"Medium_IslandBumpers", 17.27f, 0.819f, "the right cushion, into the hole"},
        {"Easy_Straight", -43.5f, 0.45f, "the left cushion, the bank shot"},
        {"Easy_Bank", -22.73f, 0.365f, "the bank piece's own shot"},
        {"Medium_RampBank", -42.73f, 0.728f, "a ramp of cushions"},
    };
    // Two other pieces before it, as level 8 of the shipped table has them.
    const std::vector<std::string> before{"Easy_Gap", "Medium_Shuttle"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.piece) + ", " + c.what);
        Path alone = Play({c.piece}, c.angle, c.pull);
        std::vector<std::string> laid = before;
        laid.push_back(c.piece);
        Path later = Play(laid, c.angle, c.pull);
        ASSERT_GT(later.offset, 10.0f);
        ASSERT_GT(alone.positions.size(), 60u) << "the shot ended before it reached a cushion";
        // Rolling on the felt leaves the two about a hundred-thousandth apart; a cushion must
        // not turn that into more (a normal that wavers by a milliradian makes it a hundredth).
        float worst = 0;
        size_t worstAt = 0;
        size_t frames = std::min(alone.positions.size(), later.positions.size());
        for (size_t i = 0; i < frames; ++i) {
            float apart = (alone.positions[i] - later.positions[i]).Length();
            if (apart > worst) {
                worst = apart;
                worstAt = i;
            }
        }
        EXPECT_LT(worst, 1e-4f) << "frame " << worstAt << " after the release";
        EXPECT_EQ(alone.sunk, later.sunk);
        EXPECT_EQ(alone.positions.size(), later.positions.size());
    }
}

} // namespace
} // namespace rv::test
