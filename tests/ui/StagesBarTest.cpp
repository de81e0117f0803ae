// The stages bar of the real game scene, driven by the level controller's events: circles per
// stage, their fill as stages pass, the closing image, the level numbers and the row's ends.
#include "ui/StagesBar.h"
#include "flow/LevelManager.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "support/GameHarness.h"
#include "ui/StageImage.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

struct Bar : ::testing::Test {
    Bar() : game(std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json") {
        EXPECT_TRUE(game.loaded) << game.ErrorText();
    }
    void SetUp() override {
        game.Start();
        bar = game.Find<UiManager>("/ShotInput/Surface/GameUi")->StageBar();
        ASSERT_NE(bar, nullptr);
        // The game's own level goes; the tests start theirs.
        LevelManager::OnLevelDestroyed.Raise();
    }
    void Start(int pieces, int level) {
        std::vector<Handle<Level>> stages(static_cast<size_t>(pieces));
        LevelManager::OnLevelStarted.Raise(stages, level);
    }
    // Each circle's fill, then the closing image's, once their grows have ended.
    std::vector<float> Fills() {
        game.Frames(40);
        std::vector<float> fills;
        for (const auto& circle : bar->ExistedStages()) {
            fills.push_back(circle->filledImage->GetTransform().LocalScale().x);
        }
        fills.push_back(bar->lastStageImage->filledImage->GetTransform().LocalScale().x);
        return fills;
    }
    float CircleWidth() {
        return game.scene()
            .GetTemplates()
            .Find("StageCircle")
            .Def()
            ->body["components"][0]["sizeDelta"][0];
    }

    GameHarness game;
    StagesBar* bar = nullptr;
};

TEST_F(Bar, FiveStagesFillOneByOneAndTheClosingImageWithTheWin) {
    Start(5, 12);
    EXPECT_EQ(bar->currentLevelText->text, "12");
    EXPECT_EQ(bar->nextLevelText->text, "13");
    EXPECT_EQ(Fills(), (std::vector<float>{0.5f, 0, 0, 0, 0, 0}));
    LevelManager::OnStageComplete.Raise(2);
    EXPECT_EQ(Fills(), (std::vector<float>{1, 0.5f, 0, 0, 0, 0}));
    LevelManager::OnStageComplete.Raise(3);
    LevelManager::OnStageComplete.Raise(4);
    LevelManager::OnStageComplete.Raise(5);
    EXPECT_EQ(Fills(), (std::vector<float>{1, 1, 1, 1, 0.5f, 0}));
    LevelManager::OnStageComplete.Raise(6);
    EXPECT_EQ(Fills(), (std::vector<float>{1, 1, 1, 1, 1, 1}));
}

TEST_F(Bar, ARepeatedOrEarlierStageNumberIsNothingNew) {
    Start(3, 1);
    LevelManager::OnStageComplete.Raise(4);
    game.Frames(40);
    // The won level's ball below the fall line repeats the number every frame: nothing grows
    // again, not even a circle that some other change had shrunk.
    StageImage* first = bar->ExistedStages()[0].Get();
    first->filledImage->GetTransform().SetLocalScale({0.2f, 0.2f, 0.2f});
    for (int i = 0; i < 5; ++i) {
        LevelManager::OnStageComplete.Raise(4);
        game.Frames(1);
    }
    LevelManager::OnStageComplete.Raise(2);
    EXPECT_EQ(Fills(), (std::vector<float>{0.2f, 1, 1, 1}));

    // A new level starts counting again.
    LevelManager::OnLevelDestroyed.Raise();
    Start(3, 2);
    LevelManager::OnStageComplete.Raise(2);
    EXPECT_EQ(Fills(), (std::vector<float>{1, 0.5f, 0, 0}));
}

TEST_F(Bar, TheRowsEndsSitBeyondItsEdges) {
    const float gap = bar->distanceForBorderElements;
    const float w = CircleWidth();
    for (int n : {1, 2, 5}) {
        Start(n, 1);
        float row = bar->distanceBetweenStages * float(n - 1) + w * float(n);
        EXPECT_FLOAT_EQ(bar->beginStage->anchoredPosition.x, -0.5f * row - gap) << n;
        EXPECT_FLOAT_EQ(bar->endStage->anchoredPosition.x, 0.5f * row + gap) << n;
        // The row lays the circles out edge to edge with the authored gap between them.
        std::vector<Handle<StageImage>> circles = bar->ExistedStages();
        game.Frames(1);
        Vec2 firstMin, firstMax, lastMin, lastMax;
        // Measured at full scale: the circles grow in from a smaller size.
        game.Frames(30);
        circles.front()->Object().GetComponent<UiRect>()->Placement().ScreenBounds(firstMin,
                                                                                   firstMax);
        circles.back()->Object().GetComponent<UiRect>()->Placement().ScreenBounds(lastMin, lastMax);
        float scale = bar->Object().GetComponent<UiRect>()->Placement().scale.x;
        EXPECT_NEAR((lastMax.x - firstMin.x) / scale, row, 0.01f) << n;
        LevelManager::OnLevelDestroyed.Raise();
    }
}

TEST_F(Bar, ARestartEmptiesTheBarAndBuildsFreshCircles) {
    Start(3, 4);
    LevelManager::OnStageComplete.Raise(3);
    game.Frames(40);
    std::vector<Handle<StageImage>> old = bar->ExistedStages();
    LevelManager::OnLevelDestroyed.Raise();
    EXPECT_TRUE(bar->ExistedStages().empty());
    for (const auto& circle : old) {
        EXPECT_FALSE(circle) << "destroyed";
    }
    Start(3, 4);
    EXPECT_EQ(bar->ExistedStages().size(), 3u);
    EXPECT_EQ(Fills(), (std::vector<float>{0.5f, 0, 0, 0}));
}

} // namespace
} // namespace rv::test
