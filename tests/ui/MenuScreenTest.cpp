// The menu's vibration switch, stored as "vibroOn", and its presses, in the real game scene:
// buttons pressed through the pointer, the setting carried across launches of the program, and
// every haptic and vibration request of the game silenced while it is off.
#include "ui/MenuScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"
#include "support/DragPlayer.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

struct Presses {
    int count = 0;
    void Hit() { ++count; }
};

struct Menu : ::testing::Test {
    void SetUp() override {
        storePath =
            (fs::temp_directory_path() / ("rolvane-menu-" + std::to_string(::getpid()) + ".db"))
                .string();
        RemoveStore();
    }
    void TearDown() override {
        player.reset();
        RemoveStore();
    }
    void RemoveStore() {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::remove(storePath + suffix);
        }
    }
    // A launch of the program on the same data.
    MenuScreen& Launch() {
        player.reset();
        player = std::make_unique<DragPlayer>(storePath);
        player->game.Frames(2);
        return *CurrentMenu();
    }
    MenuScreen* CurrentMenu() {
        auto* ui = player->game.Find<UiManager>("/ShotInput/Surface/GameUi");
        return dynamic_cast<MenuScreen*>(ui->CurrentScreen());
    }
    Engine& engine() { return player->game.engine(); }
    bool ShowsOn(MenuScreen& menu) { return menu.vibroImage->sprite == menu.vibroOnSprite; }
    bool ShowsOff(MenuScreen& menu) { return menu.vibroImage->sprite == menu.vibroOffSprite; }

    std::string storePath;
    std::unique_ptr<DragPlayer> player;
};

TEST_F(Menu, TheSwitchStartsOnTurnsOffAndOnAndPlaysASampleOnlyWhenTurnedOn) {
    MenuScreen& menu = Launch();
    EXPECT_TRUE(ShowsOn(menu));
    EXPECT_TRUE(engine().haptics.Enabled());
    EXPECT_TRUE(engine().vibration.Enabled());
    EXPECT_FALSE(player->game.store().HasKey(MenuScreen::VIBRO_ON_KEY)) << "nothing written yet";

    engine().haptics.ClearRequests();
    engine().vibration.ClearRequests();
    player->Click(menu.vibroButton.Get());
    EXPECT_EQ(player->game.store().GetInt(MenuScreen::VIBRO_ON_KEY, -1), 0);
    EXPECT_TRUE(ShowsOff(menu));
    EXPECT_FALSE(engine().haptics.Enabled());
    EXPECT_FALSE(engine().vibration.Enabled());
    EXPECT_TRUE(engine().haptics.Requests().empty());
    EXPECT_TRUE(engine().vibration.Requests().empty());

    player->Click(menu.vibroButton.Get());
    EXPECT_EQ(player->game.store().GetInt(MenuScreen::VIBRO_ON_KEY, -1), 1);
    EXPECT_TRUE(ShowsOn(menu));
    EXPECT_EQ(engine().haptics.Requests(), (std::vector<HapticPulse>{HapticPulse::Selection}));
    EXPECT_EQ(engine().vibration.Requests(), (std::vector<int>{1}));
    // Every press is reported, whichever way it turns the switch.
    EXPECT_EQ(player->game.Logs("settings_buton").size(), 2u);
    // A button press is not the start of the game.
    EXPECT_FALSE(menu.IsGameStarted());
}

TEST_F(Menu, OffSurvivesARestartOfTheProgramAndSilencesTheGamesFeedback) {
    MenuScreen& first = Launch();
    player->Click(first.vibroButton.Get());
    ASSERT_EQ(player->game.store().GetInt(MenuScreen::VIBRO_ON_KEY, -1), 0);

    MenuScreen& again = Launch();
    EXPECT_TRUE(ShowsOff(again));
    EXPECT_FALSE(engine().haptics.Enabled());
    EXPECT_FALSE(engine().vibration.Enabled());
    // A whole stage played: the strike, the cushions and the hole ask for feedback, and none
    // of it gets through.
    ASSERT_TRUE(player->WaitUntilArmed());
    player->DragAtHole();
    ASSERT_TRUE(player->PlayOut());
    EXPECT_EQ(player->Manager().currentStageNumber, 2);
    EXPECT_TRUE(engine().haptics.Requests().empty());
    EXPECT_TRUE(engine().vibration.Requests().empty());

    // Switched on again, the same play is felt.
    MenuScreen& third = Launch();
    player->Click(third.vibroButton.Get());
    engine().haptics.ClearRequests();
    engine().vibration.ClearRequests();
    ASSERT_TRUE(player->WaitUntilArmed());
    player->DragAtHole();
    ASSERT_TRUE(player->PlayOut());
    EXPECT_FALSE(engine().haptics.Requests().empty());
    EXPECT_FALSE(engine().vibration.Requests().empty());
}

// The sound switch beside it: its own key and its own meaning, no analytics event, carried
// across launches, and a stage played with it off asks for no sound at all.
TEST_F(Menu, TheSoundSwitchIsStoredApartAndSilencesTheGameAcrossLaunches) {
    MenuScreen& first = Launch();
    EXPECT_TRUE(engine().audio.Enabled());
    EXPECT_EQ(first.soundImage->sprite, first.soundOnSprite);
    player->Click(first.soundButton.Get());
    EXPECT_EQ(player->game.store().GetInt(MenuScreen::SOUND_ON_KEY, -1), 0);
    EXPECT_FALSE(player->game.store().HasKey(MenuScreen::VIBRO_ON_KEY));
    EXPECT_TRUE(engine().haptics.Enabled()) << "vibration keeps its own switch";
    EXPECT_TRUE(player->game.Logs("settings_buton").empty());
    EXPECT_EQ(first.soundImage->sprite, first.soundOffSprite);

    MenuScreen& again = Launch();
    EXPECT_FALSE(engine().audio.Enabled());
    EXPECT_EQ(again.soundImage->sprite, again.soundOffSprite);
    ASSERT_TRUE(player->WaitUntilArmed());
    player->DragAtHole();
    ASSERT_TRUE(player->PlayOut());
    EXPECT_EQ(player->Manager().currentStageNumber, 2);
    EXPECT_TRUE(engine().audio.Requests().empty());

    MenuScreen& third = Launch();
    player->Click(third.soundButton.Get());
    EXPECT_TRUE(engine().audio.Enabled());
    ASSERT_FALSE(engine().audio.Requests().empty()) << "the press itself is heard";
    EXPECT_EQ(engine().audio.Requests().back().name, "button_press");
}

TEST_F(Menu, ShopAndNoAdsTakeTheirPressesAndDoNothing) {
    MenuScreen& menu = Launch();
    // Each press is heard, which is a trace line of its own.
    engine().audio.SetEnabled(false);
    size_t lines = player->game.Trace().size();
    player->Click(menu.shopButton.Get());
    player->Click(menu.adsButton.Get());
    EXPECT_EQ(CurrentMenu(), &menu);
    EXPECT_FALSE(menu.IsGameStarted());
    EXPECT_EQ(player->game.Trace().size(), lines) << "nothing logged, nothing raised";
}

TEST_F(Menu, OnlyTheFirstPressOnTheMenuStartsTheGame) {
    MenuScreen& menu = Launch();
    Presses presses;
    menu.OnGameStarted.Subscribe(&presses, &Presses::Hit);
    // Presses on the menu's open area, away from its buttons.
    player->Play(std::to_string(player->Frame() + 1) + " down 270 500\n" +
                 std::to_string(player->Frame() + 2) + " up 270 500\n" +
                 std::to_string(player->Frame() + 4) + " down 200 560\n" +
                 std::to_string(player->Frame() + 5) + " up 200 560\n");
    player->game.Frames(6);
    EXPECT_EQ(presses.count, 1);
    EXPECT_TRUE(menu.IsGameStarted());
    menu.OnGameStarted.Unsubscribe(&presses, &Presses::Hit);
}

} // namespace
} // namespace rv::test
