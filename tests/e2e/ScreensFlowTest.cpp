// The loop of attempts on the real game scene, played through the pointer only: drags on the
// table and presses on the screens' buttons. The screens follow the game (menu, play, end,
// restart and dead screens), and the same session replays in the real executable with
// --input to the same screens on the same frames.
#include "flow/LevelManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "services/StatisticsManager.h"
#include "support/DragPlayer.h"
#include "support/SessionReplay.h"
#include "ui/BaseScreen.h"
#include "ui/DeadScreen.h"
#include "ui/EndScreen.h"
#include "ui/RestartScreen.h"
#include "ui/StageImage.h"
#include "ui/StagesBar.h"
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

constexpr const char* UI_MANAGER = "/ShotInput/Surface/GameUi";
// A pull this short shoots, but the ball stops long before any hole.
constexpr float LOSING_ANGLE = 75;
constexpr float LOSING_COEFFICIENT = 0.2f;

struct WindowSize {
    const char* name;
    Screen screen;
};

// A portrait phone, the same at twice the pixels, and a landscape window.
const WindowSize SIZES[] = {
    {"540x960", {540, 960, 1}}, {"1080x1920", {1080, 1920, 1}}, {"1280x720", {1280, 720, 1}}};

// Stores that many won levels before the game starts.
std::function<void(GameHarness&)> WonLevels(int count) {
    return [count](GameHarness& game) {
        game.store().SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, count);
    };
}

struct ScreensFlow : ::testing::TestWithParam<WindowSize> {
    void SetUp() override {
        base = fs::temp_directory_path() /
               ("rolvane-screens-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }

    static UiManager& Ui(DragPlayer& player) { return *player.game.Find<UiManager>(UI_MANAGER); }
    static ScreenType Shown(DragPlayer& player) {
        BaseScreen* screen = Ui(player).CurrentScreen();
        return screen ? screen->GetScreenType() : ScreenType::None;
    }
    template <class S> static S* Screen(DragPlayer& player) {
        return dynamic_cast<S*>(Ui(player).CurrentScreen());
    }
    // The scale of each circle's inner picture, and of the closing image's.
    static std::vector<float> BarFills(DragPlayer& player) {
        std::vector<float> fills;
        StagesBar* bar = Ui(player).StageBar();
        for (const auto& circle : bar->ExistedStages()) {
            fills.push_back(circle->filledImage->GetTransform().LocalScale().x);
        }
        fills.push_back(bar->lastStageImage->filledImage->GetTransform().LocalScale().x);
        return fills;
    }
    // The "screen" lines and these events, in the order the trace has them.
    static std::vector<std::string> Story(const std::vector<json>& lines) {
        std::vector<std::string> story;
        for (const json& line : lines) {
            std::string name = line["name"];
            if (line["kind"] == "screen") {
                story.push_back("screen " + name);
            } else if (line["kind"] == "event" &&
                       (name == "OnLevelStarted" || name == "OnLevelEnded" ||
                        name == "OnNextLevel" || name == "OnRestartNew" || name == "OnRestart" ||
                        name == "OnReborn" || name == "OnSkip")) {
                std::string args =
                    name == "OnLevelStarted" ? line["args"][1].dump() : line["args"].dump();
                story.push_back(name + " " + args);
            }
        }
        return story;
    }
    static std::vector<json> Stamped(const std::vector<json>& lines) {
        std::vector<json> out;
        for (const json& line : lines) {
            if (line["kind"] == "screen" ||
                (line["kind"] == "event" && line["name"] != "OnBallStopped")) {
                out.push_back(json{line["frame"], line["kind"], line["name"]});
            }
        }
        return out;
    }
    // The first line where two stamped traces part, or "" when they agree.
    static std::string FirstDifference(const std::vector<json>& a, const std::vector<json>& b) {
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            json x = i < a.size() ? a[i] : json();
            json y = i < b.size() ? b[i] : json();
            if (x != y) {
                return "line " + std::to_string(i) + ": " + x.dump() + " vs " + y.dump();
            }
        }
        return "";
    }
    fs::path base;
};

TEST_P(ScreensFlow, WinThenNextLevelThenLoseThenRestart) {
    DragPlayer player((base / "store.db").string(), {}, GetParam().screen);
    LevelManager& manager = player.Manager();
    UiManager& ui = Ui(player);
    EXPECT_EQ(Shown(player), ScreenType::Menu);
    player.game.Frames(30);
    EXPECT_EQ(BarFills(player), (std::vector<float>{0.5f, 0, 0}));
    EXPECT_EQ(ui.StageBar()->currentLevelText->text, "1");
    EXPECT_EQ(ui.StageBar()->nextLevelText->text, "2");

    // Level 1: the first drag takes the menu away; each sink moves the bar on.
    int count = manager.CurrentStagesCount();
    ASSERT_EQ(count, 2);
    for (int stage = 1; stage <= count; ++stage) {
        ASSERT_TRUE(player.WaitUntilArmed()) << "stage " << stage;
        player.DragAtHole();
        player.game.Frames(DRAG_STEPS + 3);
        EXPECT_EQ(Shown(player), ScreenType::Game) << "stage " << stage;
        ASSERT_TRUE(player.PlayOut()) << "stage " << stage;
        ASSERT_EQ(manager.currentStageNumber, stage + 1) << "stage " << stage << " not sunk";
    }
    player.game.Frames(30);
    EXPECT_EQ(BarFills(player), (std::vector<float>{1, 1, 1}));

    // The end screen after the delay, not before.
    ASSERT_TRUE(player.WaitFor([&] { return Shown(player) == ScreenType::End; }));
    long won = player.game.Lines("event", "OnLevelEnded").back()["frame"];
    long shownAt = player.game.Lines("screen", "End").back()["frame"];
    EXPECT_NEAR((shownAt - won) / 60.0f, ui.timeToShowEnd, 0.02f);
    EndScreen* end = Screen<EndScreen>(player);
    EXPECT_EQ(end->levelText->text, "LEVEL 1 COMPLETED");
    std::smatch beat;
    std::string beatText = end->beatText->text;
    ASSERT_TRUE(std::regex_match(beatText, beat, std::regex("YOU BEAT (\\d+)% OF PLAYERS SCORES!")))
        << beatText;
    EXPECT_GE(std::stoi(beat[1]), 70);
    EXPECT_LE(std::stoi(beat[1]), 94);

    // Next level: back to the menu on level 2.
    player.game.Frames(30);
    player.Click(end->nextLevelButton.Get());
    EXPECT_EQ(Shown(player), ScreenType::Menu);
    EXPECT_EQ(ui.StageBar()->currentLevelText->text, "2");
    EXPECT_EQ(ui.StageBar()->nextLevelText->text, "3");

    // A loss on stage 1: the restart screen with its percentage, then a restart.
    ASSERT_TRUE(player.WaitUntilArmed());
    player.Drag(LOSING_ANGLE, LOSING_COEFFICIENT);
    ASSERT_TRUE(player.PlayOut());
    ASSERT_EQ(Shown(player), ScreenType::Restart);
    player.game.Frames(1);
    RestartScreen* restart = Screen<RestartScreen>(player);
    EXPECT_EQ(restart->percentText->text, "0% COMPLETED");
    player.game.Frames(30);
    player.Click(restart->restartText.Get());
    EXPECT_EQ(Shown(player), ScreenType::Menu);
    EXPECT_FALSE(ui.skipButton->Object().ActiveSelf()) << "only after three won levels";
    player.game.Frames(30);
    EXPECT_EQ(BarFills(player), (std::vector<float>{0.5f, 0, 0}));

    std::vector<std::string> story{"screen Menu",          "OnLevelStarted 1", "screen Game",
                                   "OnLevelEnded [true]",  "screen End",       "OnNextLevel []",
                                   "screen Menu",          "OnLevelStarted 2", "screen Game",
                                   "OnLevelEnded [false]", "screen Restart",   "OnRestartNew []",
                                   "screen Menu",          "OnLevelStarted 2"};
    EXPECT_EQ(Story(player.game.Trace()), story);

    // The executable, fed the same script, shows the same screens on the same frames.
    std::vector<json> replay = ReplaySession(player, base, "win-lose", GetParam().name, -1);
    EXPECT_EQ(Story(replay), story);
    EXPECT_EQ(FirstDifference(Stamped(replay), Stamped(player.game.Trace())), "");
}

TEST_P(ScreensFlow, ALossFromTheThirdStageCountsDownAndRestartsTheLevel) {
    // Three levels won: level 4 has three pieces, and a restart brings the skip button.
    DragPlayer player((base / "store.db").string(), WonLevels(3), GetParam().screen);
    LevelManager& manager = player.Manager();
    UiManager& ui = Ui(player);
    ASSERT_EQ(manager.CurrentStagesCount(), 3);
    for (int stage = 1; stage <= 2; ++stage) {
        ASSERT_TRUE(player.WaitUntilArmed()) << "stage " << stage;
        player.DragAtHole();
        ASSERT_TRUE(player.PlayOut()) << "stage " << stage;
        ASSERT_EQ(manager.currentStageNumber, stage + 1) << "stage " << stage << " not sunk";
    }
    ASSERT_TRUE(player.WaitUntilArmed());
    player.Drag(LOSING_ANGLE, LOSING_COEFFICIENT);
    ASSERT_TRUE(player.PlayOut());
    ASSERT_EQ(Shown(player), ScreenType::Dead);
    player.game.Frames(1);
    DeadScreen* dead = Screen<DeadScreen>(player);
    EXPECT_EQ(dead->percentText->text, "66% COMPLETED");
    EXPECT_EQ(dead->timerText->text, "5");
    EXPECT_FALSE(dead->restartButton->Object().ActiveSelf());

    // The ring and the number count down; the restart shows after 1.6 s.
    std::vector<std::string> shown{"5"};
    long deadFrame = player.Frame();
    long revealed = -1;
    while (Screen<DeadScreen>(player) == dead && player.Frame() - deadFrame < 400) {
        float fill = dead->timerImage->fillAmount;
        player.game.Frames(1);
        if (Screen<DeadScreen>(player) != dead) {
            break;
        }
        EXPECT_LE(dead->timerImage->fillAmount, fill);
        if (dead->timerText->text != shown.back()) {
            shown.push_back(dead->timerText->text);
        }
        if (revealed < 0 && dead->restartButton->Object().ActiveSelf()) {
            revealed = player.Frame() - deadFrame;
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    EXPECT_NEAR(revealed / 60.0f, DeadScreen::RESTART_REVEAL_SECONDS, 0.05f);
    long ranOut = player.Frame() - deadFrame;
    EXPECT_NEAR(ranOut / 60.0f, 5.0f, 0.05f);

    // Running out restarts the level on the menu, counts a revive and offers the skip.
    EXPECT_EQ(Shown(player), ScreenType::Menu);
    EXPECT_EQ(player.game.Raises("OnRestart").size(), 1u);
    EXPECT_EQ(player.game.Raises("OnLevelStarted").back()[1], 4);
    EXPECT_EQ(manager.currentStageNumber, 1);
    EXPECT_EQ(StatisticsManager::Instance()->LevelRevivesCount(), 1);
    EXPECT_TRUE(ui.skipButton->Object().ActiveSelf());
    player.game.Frames(10);

    std::vector<std::string> story{"screen Menu",          "OnLevelStarted 4", "screen Game",
                                   "OnLevelEnded [false]", "screen Dead",      "OnRestart []",
                                   "screen Menu",          "OnLevelStarted 4"};
    EXPECT_EQ(Story(player.game.Trace()), story);
    std::vector<json> replay = ReplaySession(player, base, "dead", GetParam().name, 3);
    EXPECT_EQ(Story(replay), story);
    EXPECT_EQ(FirstDifference(Stamped(replay), Stamped(player.game.Trace())), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreensFlow, ::testing::ValuesIn(SIZES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace rv::test
