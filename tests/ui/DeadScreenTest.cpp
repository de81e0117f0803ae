// The dead screen of the real game scene: its five-second countdown and its delayed restart
// button on game time, the restart pressed, and the continue buttons without a video to show.
#include "ui/DeadScreen.h"
#include "flow/LevelManager.h"
#include "platform/audio/Audio.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "support/DragPlayer.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

struct Dead : ::testing::Test {
    Dead() : player("") {}
    // A loss on the third stage, as the controller reports it.
    DeadScreen& Lose() {
        player.Manager().currentStageNumber = 3;
        LevelManager::OnLevelEnded.Raise(false);
        shownAt = player.Frame();
        player.game.Frames(1);
        auto* dead = dynamic_cast<DeadScreen*>(Ui().CurrentScreen());
        EXPECT_NE(dead, nullptr);
        return *dead;
    }
    UiManager& Ui() { return *player.game.Find<UiManager>("/ShotInput/Surface/GameUi"); }
    bool Gone(DeadScreen* dead) { return Ui().CurrentScreen() != dead; }

    DragPlayer player;
    long shownAt = 0;
};

TEST_F(Dead, TheCountdownShowsFiveFirstAndZeroLastThenRestartsOnce) {
    DeadScreen& dead = Lose();
    EXPECT_EQ(dead.timerText->text, "5");
    EXPECT_NEAR(dead.timerImage->fillAmount, 1, 0.01f);
    std::string zeroFrom;
    while (!Gone(&dead) && player.Frame() - shownAt < 400) {
        float left = dead.SecondsLeft();
        if (dead.timerText->text == "0" && zeroFrom.empty()) {
            zeroFrom = std::to_string(left);
            EXPECT_LT(left, 0.5f);
            EXPECT_GT(left, 0.48f);
        }
        player.game.Frames(1);
    }
    EXPECT_FALSE(zeroFrom.empty());
    // Three hundred steps of 1/60 s from the first frame; the next frame begins below 0.01.
    EXPECT_EQ(player.Frame() - shownAt, 301);
    EXPECT_EQ(player.game.Raises("OnRestart").size(), 1u);
    player.game.Frames(60);
    EXPECT_EQ(player.game.Raises("OnRestart").size(), 1u);
}

// One tick for each number the ring shows, 5 down to 0, each on the frame its number appears.
TEST_F(Dead, EachSecondOfTheCountdownTicksOnce) {
    player.game.engine().audio.ClearRequests();
    DeadScreen& dead = Lose();
    std::vector<std::string> shown{dead.timerText->text};
    std::vector<long> changedAt{player.Frame()};
    while (!Gone(&dead) && player.Frame() - shownAt < 400) {
        player.game.Frames(1);
        if (!Gone(&dead) && dead.timerText->text != shown.back()) {
            shown.push_back(dead.timerText->text);
            changedAt.push_back(player.Frame());
        }
    }
    ASSERT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    std::vector<long> ticks;
    for (const SoundRequest& r : player.game.engine().audio.Requests()) {
        if (r.name == "countdown_tick") {
            ticks.push_back(r.frame);
        }
    }
    // The first number is set while the screen starts, within the frame it was shown in.
    changedAt[0] = shownAt + 1;
    EXPECT_EQ(ticks, changedAt);
}

TEST_F(Dead, ATimeScaleOfZeroHoldsTheCountdownAndTheRestartReveal) {
    DeadScreen& dead = Lose();
    EXPECT_FALSE(dead.restartButton->Object().ActiveSelf());
    player.game.Frames(60);
    float left = dead.SecondsLeft();
    std::string shown = dead.timerText->text;
    // A rewarded video holds the game still for ten seconds.
    player.game.engine().clock.timeScale = 0;
    player.game.Frames(600);
    EXPECT_EQ(dead.SecondsLeft(), left);
    EXPECT_EQ(dead.timerText->text, shown);
    EXPECT_FALSE(dead.restartButton->Object().ActiveSelf());
    EXPECT_TRUE(player.game.Raises("OnRestart").empty());
    player.game.engine().clock.timeScale = 1;
    // The reveal comes 1.6 s of game time in, the restart 5 s in.
    player.game.Frames(34);
    EXPECT_FALSE(dead.restartButton->Object().ActiveSelf());
    player.game.Frames(2);
    EXPECT_TRUE(dead.restartButton->Object().ActiveSelf());
    player.game.Frames(48);
    EXPECT_NEAR(dead.restartText->color.a, DeadScreen::RESTART_TEXT_ALPHA, 1e-4f);
    EXPECT_TRUE(player.WaitFor([&] { return Gone(&dead); }));
    EXPECT_EQ(player.Frame() - shownAt, 301 + 600);
}

TEST_F(Dead, RestartPressedRaisesOnceAndTheCountdownDiesWithTheScreen) {
    DeadScreen& dead = Lose();
    Handle<DeadScreen> first(&dead);
    player.game.Frames(100);
    ASSERT_TRUE(dead.restartButton->Object().ActiveSelf());
    player.Click(dead.restartButton.Get());
    EXPECT_EQ(player.game.Raises("OnRestart").size(), 1u);
    EXPECT_EQ(Ui().CurrentScreen()->GetScreenType(), ScreenType::Menu);
    player.game.Frames(400);
    EXPECT_EQ(player.game.Raises("OnRestart").size(), 1u);
    // The next loss from the third stage on shows a fresh copy: 5 s and no restart button.
    DeadScreen& again = Lose();
    // (A fresh copy may live where the old one did: the handle tells them apart.)
    EXPECT_FALSE(first);
    EXPECT_TRUE(Handle<DeadScreen>(&again));
    EXPECT_EQ(again.timerText->text, "5");
    EXPECT_FALSE(again.restartButton->Object().ActiveSelf());
}

TEST_F(Dead, WithoutAVideoToShowBothContinueButtonsAreOffAndGrey) {
    // The engine's own ad service never fills.
    DeadScreen& dead = Lose();
    EXPECT_FALSE(dead.continueButton->enabled);
    EXPECT_FALSE(dead.continueCircleButton->enabled);
    Rgba c = dead.continueButtonImage->color;
    Rgba want = dead.withoutAdsContinueButtonColor;
    EXPECT_TRUE(c.r == want.r && c.g == want.g && c.b == want.b && c.a == want.a);
    // A press finds no button and changes nothing.
    player.Click(dead.continueButton.Get());
    EXPECT_TRUE(player.game.Raises("OnReborn").empty());
    EXPECT_EQ(Ui().CurrentScreen(), &dead);
}

} // namespace
} // namespace rv::test
