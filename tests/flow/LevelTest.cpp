/*
 * Checks that a piece turns the events of its parts into a single report of success or failure,
 * and that its length and last-piece mark are right. Each test copies the piece from a template,
 * and the parts' events are raised directly, with no ball or physics. Reports go through an event
 * shared by the whole class, so a listener has to leave it before it is destroyed.
 */
#include "flow/Level.h"
#include "support/GameHarness.h"
#include "table/BorderChecker.h"
#include "table/Hole.h"
#include "table/HoleComplete.h"
#include "table/NegativeObstacle.h"

#include <gtest/gtest.h>

#include <functional>

namespace rv::test {
namespace {

// Listens for as long as it lives. Made anew for each case, it starts with an empty list, and its
// destructor keeps the shared event from calling a dead object.
struct Reports {
    Reports() { Level::OnLevelEnded.Subscribe(this, &Reports::On); }
    ~Reports() { Level::OnLevelEnded.Unsubscribe(this, &Reports::On); }
    void On(Level* level, bool complete) { got.emplace_back(level, complete); }
    std::vector<std::pair<Level*, bool>> got;
};

Level* CopyPiece(GameHarness& game) {
    GameObject* copy = game.scene().Copy(game.scene().GetTemplates().Find("Dressed"));
    return copy ? copy->GetComponent<Level>() : nullptr;
}

TEST(LevelTest, EachPartEndsThePieceOnceAndTheFirstOutcomeWins) {
    GameHarness game(FlowFixture("level.json"));
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    struct Case {
        const char* what;
        std::function<void(Level&)> fire;
        bool complete;
    };
    const Case cases[] = {
        {"hole made", [](Level& l) { l.holes[0]->OnComplete.Raise(); }, true},
        {"hole spoiled", [](Level& l) { l.holes[0]->OnLose.Raise(); }, false},
        {"hazard", [](Level& l) { l.negativeObstacles[0]->OnLose.Raise(); }, false},
        {"out of bounds", [](Level& l) { l.borderChecker->OnBallOutBorders.Raise(); }, false},
    };
    for (const Case& c : cases) {
        Reports reports;
        Level* piece = CopyPiece(game);
        ASSERT_NE(piece, nullptr);
        c.fire(*piece);
        // Whatever comes next on the same piece is ignored.
        piece->holes[0]->OnComplete.Raise();
        piece->borderChecker->OnBallOutBorders.Raise();
        ASSERT_EQ(reports.got.size(), 1u) << c.what;
        EXPECT_EQ(reports.got[0].first, piece) << c.what;
        EXPECT_EQ(reports.got[0].second, c.complete) << c.what;
        EXPECT_TRUE(piece->IsLevelEnded());

        // A fresh copy reports again; the ended piece, once destroyed, is gone for good.
        game.scene().Destroy(&piece->Object());
        Level* fresh = CopyPiece(game);
        fresh->borderChecker->OnBallOutBorders.Raise();
        EXPECT_EQ(reports.got.size(), 2u) << c.what;
        game.scene().Destroy(&fresh->Object());
    }
}

TEST(LevelTest, LengthMarkAndAuthoringAid) {
    GameHarness game(FlowFixture("level.json"));
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    Level* piece = CopyPiece(game);
    piece->GetTransform().SetPosition({0, 0, 20});
    // The surface sits 1 ahead of the node: begin and end are measured from the surface node.
    EXPECT_FLOAT_EQ(piece->ZSize(), 3);
    // ZSize is half the length. The node at 20 puts the surface at 21, so the ends are 21 - 3 = 18
    // and 21 + 3 = 24.
    EXPECT_FLOAT_EQ(piece->BeginZPosition(), 18);
    EXPECT_FLOAT_EQ(piece->EndZPosition(), 24);

    EXPECT_FALSE(piece->IsLastLevel());
    piece->ItsLastLevel();
    EXPECT_TRUE(piece->IsLastLevel());
    // The mark has to reach the hole as well as the piece.
    EXPECT_TRUE(piece->holes[0]->holeComplete->IsLastHole());

    // Emptied first, so whatever the lists hold afterwards was found by FILLALL_DEBUG itself.
    piece->holes.clear();
    piece->negativeObstacles.clear();
    piece->FILLALL_DEBUG();
    EXPECT_EQ(piece->holes.size(), 1u);
    EXPECT_EQ(piece->negativeObstacles.size(), 1u) << "the inactive hazard is left out";
}

} // namespace
} // namespace rv::test
