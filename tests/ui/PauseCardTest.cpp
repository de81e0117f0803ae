// The pause card on the real game scene: Escape in the middle of a rolling shot holds the ball,
// a second Escape lets it roll on along the path it would have taken without the pause.
#include "ui/PauseCard.h"
#include "platform/services/JsonLineSink.h"
#include "platform/services/LocalAdMediation.h"
#include "platform/ui/Button.h"
#include "support/DragPlayer.h"
#include "support/RunRolvane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

constexpr int ROLL_FRAMES = 20;
constexpr int PAUSE_FRAMES = 45;
constexpr int AFTER_FRAMES = 60;

struct PauseCardTest : ::testing::Test {
    void SetUp() override {
        base = fs::temp_directory_path() / ("rolvane-pause-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }

    std::string Store(const char* name) { return (base / name).string(); }

    fs::path base;
};

PauseCard* CardOf(DragPlayer& player) {
    return player.game.Find<PauseCard>("/Managers/Pause");
}

void PressEscape(DragPlayer& player) {
    player.Play(std::to_string(player.Frame() + 1) + " key escape\n");
    player.game.Frames(1);
}

// Shoots at the first hole of level 1 and lets the ball roll a little.
void ShootAndRoll(DragPlayer& player) {
    ASSERT_TRUE(player.WaitUntilArmed());
    player.DragAtHole();
    ASSERT_TRUE(player.WaitFor([&] { return !player.Manager().CurrentBall()->IsStopped(); }));
    player.game.Frames(ROLL_FRAMES);
}

Vec3 BallAt(DragPlayer& player) {
    return player.Manager().CurrentBall()->Object().transform.Position();
}

std::vector<Vec3> Path(DragPlayer& player, int frames) {
    std::vector<Vec3> path;
    for (int f = 0; f < frames; ++f) {
        player.game.Frames(1);
        path.push_back(BallAt(player));
    }
    return path;
}

TEST_F(PauseCardTest, EscapeHoldsTheRollingBallAndASecondEscapeRollsItOnAlongTheSamePath) {
    DragPlayer plain(Store("plain.db"));
    ShootAndRoll(plain);
    long shotFrame = plain.Frame();
    // The frame of the escape, which is not yet a paused one.
    plain.game.Frames(1);
    std::vector<Vec3> expected = Path(plain, AFTER_FRAMES);

    DragPlayer paused(Store("paused.db"));
    ShootAndRoll(paused);
    ASSERT_EQ(paused.Frame(), shotFrame);
    PauseCard* card = CardOf(paused);
    ASSERT_NE(card, nullptr);
    PressEscape(paused);
    ASSERT_TRUE(card->Showing());
    ASSERT_NE(card->ResumeButton(), nullptr);
    Vec3 held = BallAt(paused);
    double gameTime = paused.game.engine().clock.Time();
    for (int f = 0; f < PAUSE_FRAMES; ++f) {
        // A rewarded video's verdict puts the time scale back to 1 while the card shows.
        paused.game.engine().clock.timeScale = f == 10 ? 0.0f : 1.0f;
        paused.game.Frames(1);
        ASSERT_EQ(BallAt(paused), held) << "paused frame " << f;
    }
    EXPECT_EQ(paused.game.engine().clock.Time(), gameTime);
    // The player's pause, not the app in the background.
    EXPECT_FALSE(paused.game.engine().Paused());
    PressEscape(paused);
    EXPECT_FALSE(card->Showing());
    EXPECT_EQ(BallAt(paused), held) << "the resuming frame is still the held moment";
    std::vector<Vec3> after = Path(paused, AFTER_FRAMES);
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i], expected[i]) << "frame " << i << " after the resume";
    }
    EXPECT_FALSE(paused.game.engine().QuitRequested());
}

TEST_F(PauseCardTest, ResumeGoesOnQuitEndsTheRunAndPressesDoNotReachTheGameUnderTheCard) {
    DragPlayer player(Store("buttons.db"));
    ASSERT_TRUE(player.WaitUntilArmed());
    PauseCard* card = CardOf(player);
    ASSERT_NE(card, nullptr);
    PressEscape(player);
    ASSERT_TRUE(card->Showing());
    // A pull over the card aims nothing.
    size_t aims = player.game.Raises("OnAimingEnded").size();
    player.DragAtHole();
    player.game.Frames(DRAG_STEPS + 4);
    EXPECT_EQ(player.game.Raises("OnAimingEnded").size(), aims);
    player.Click(card->ResumeButton());
    EXPECT_FALSE(card->Showing());
    EXPECT_FALSE(player.game.engine().clock.held);

    PressEscape(player);
    ASSERT_TRUE(card->Showing());
    player.Click(card->QuitButton());
    EXPECT_TRUE(player.game.engine().QuitRequested());
}

TEST_F(PauseCardTest, EscapeDoesNothingWhileAnAdCoversTheGame) {
    LocalAdMediation* ads = nullptr;
    auto factory = [&ads](Engine& engine) {
        LocalAdSettings settings;
        settings.fillRate = 1;
        auto made = std::make_unique<LocalAdMediation>(engine.GetScene(), settings, 1,
                                                       std::make_unique<JsonLinesMemory>());
        ads = made.get();
        return made;
    };
    DragPlayer player(Store("ads.db"), {}, {}, factory);
    ASSERT_NE(ads, nullptr);
    PauseCard* card = CardOf(player);
    ASSERT_NE(card, nullptr);
    ads->Cards().ShowInterstitial({"Brand", "line", {0.2f, 0.4f, 0.8f, 1}}, {});
    PressEscape(player);
    EXPECT_FALSE(card->Showing());
    EXPECT_FALSE(player.game.engine().clock.held);
}

TEST_F(PauseCardTest, QuitFromTheCardEndsTheRunOfTheExecutable) {
    // The card's Quit sits 120 units below the middle of the 540 x 960 canvas.
    fs::path script = base / "quit.txt";
    std::ofstream(script) << "5 key escape\n7 down 270 600\n8 up 270 600\n";
    fs::path record = base / "record.txt";
    RunResult run = RunRolvane("--headless --frames 100000 --data-dir " + (base / "data").string() +
                               " --input " + script.string() + " --record " + record.string());
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("# last frame 8\n"), std::string::npos) << text.str();
}

} // namespace
} // namespace rv::test
