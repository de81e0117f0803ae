// The first level of the real game scene played through the pointer only: each shot is a
// scripted press, pull and release on the input surface, worked out from where the hole lies,
// as a player lining up a shot would. The same script then replays in the real executable
// with --input to the same stages on the same frames.
#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/input/InputScript.h"
#include "play/Aim.h"
#include "play/Ball.h"
#include "play/BallControll.h"
#include "play/CameraFollower.h"
#include "play/Cue.h"
#include "support/DragPlayer.h"
#include "support/RunRolvane.h"
#include "table/Hole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

struct ShotByDrag : ::testing::Test {
    void SetUp() override {
        base = fs::temp_directory_path() / ("rolvane-drag-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }

    fs::path base;
};

std::vector<json> StampedFromFile(const fs::path& trace, const std::string& name) {
    std::vector<json> out;
    std::ifstream in(trace);
    std::string text;
    while (std::getline(in, text)) {
        json line = json::parse(text);
        if (line["kind"] == "event" && line["name"] == name) {
            out.push_back(json{line["frame"], line["args"]});
        }
    }
    return out;
}

TEST_F(ShotByDrag, FirstLevelIsPlayedByDraggingAndReplaysFromTheScript) {
    DragPlayer player((base / "store.db").string());
    LevelManager& manager = player.Manager();
    int count = manager.CurrentStagesCount();
    ASSERT_GE(count, 2);
    for (int stage = 1; stage <= count; ++stage) {
        ASSERT_TRUE(player.WaitUntilArmed()) << "stage " << stage << ": the cue never armed";
        size_t shots = player.game.Raises("OnShot").size();
        player.DragAtHole();
        ASSERT_TRUE(player.PlayOut()) << "stage " << stage << ": the shot never ended";
        EXPECT_EQ(player.game.Raises("OnShot").size(), shots + 1) << "stage " << stage;
        ASSERT_EQ(manager.currentStageNumber, stage + 1) << "stage " << stage << " not sunk";
    }
    std::vector<json> stages;
    for (int n = 2; n <= count + 1; ++n) {
        stages.push_back(json{n});
    }
    EXPECT_EQ(player.game.Raises("OnStageComplete"), stages);
    EXPECT_EQ(player.game.Raises("OnLevelEnded"), (std::vector<json>{{true}}));
    // Every shot was a release of the drag, each after aiming updates that armed the game.
    EXPECT_EQ(player.game.Raises("OnAimingEnded").size(), size_t(count));
    EXPECT_FALSE(player.game.Raises("OnGameStart").empty());
    player.game.Frames(30);
    long lastFrame = player.Frame();

    // The real executable, fed the same script, reaches the same stages on the same frames.
    fs::path scriptPath = base / "level1.txt";
    std::ofstream(scriptPath) << "# first level, dragged\n" << player.script;
    fs::path tracePath = base / "replay.jsonl";
    RunResult run =
        RunRolvane("--headless --seed 1 --clock 2026-12-22T10:00:00 --frames " +
                   std::to_string(lastFrame) + " --data-dir " + (base / "replay").string() +
                   " --input " + scriptPath.string() + " --trace " + tracePath.string());
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* event : {"OnShot", "OnAimingEnded", "OnStageComplete", "OnLevelEnded"}) {
        EXPECT_EQ(StampedFromFile(tracePath, event), player.Stamped(event)) << event;
    }
}

TEST_F(ShotByDrag, ATooShortDragPutsTheStickBackToItsIdleSwing) {
    DragPlayer player((base / "store.db").string());
    ASSERT_TRUE(player.WaitUntilArmed());
    Cue* cue = player.CurrentCue();
    GameObject* stick = cue->cueStick.Get();
    Vec3 ballAt = player.Manager().CurrentBall()->GetTransform().Position();

    // A pull of 30 degrees, well short of the shortest shot.
    BallControll* surface = player.Surface();
    float coefficient = 0.5f * surface->minDeltaPositionForShot / surface->maxDeltaPosition;
    player.Drag(30, coefficient);
    player.game.Frames(DRAG_STEPS + 4);

    EXPECT_FALSE(player.game.Raises("OnAimingUpdate").empty());
    ASSERT_EQ(player.game.Raises("OnAimingEnded").size(), 1u);
    EXPECT_EQ(player.game.Raises("OnAimingEnded")[0][2], false);
    EXPECT_TRUE(player.game.Raises("OnShot").empty());
    EXPECT_TRUE(cue->IsAimingAvailable()) << "still armed";
    EXPECT_TRUE(stick->ActiveSelf());
    EXPECT_EQ(cue->aim->ShownCount(), 0);
    // The idle swing runs again at the last aimed angle: the stick keeps pointing along it
    // and moves to and fro behind the ball.
    EXPECT_NEAR(stick->transform.EulerAngles().y, cue->LastCueAngle(), 0.5f);
    EXPECT_NEAR(cue->LastCueAngle(), 30, 2);
    float lo = 100, hi = -100;
    for (int i = 0; i < 90; ++i) {
        player.game.Frames(1);
        float behind = Vec3::Distance(stick->transform.Position(), ballAt);
        lo = std::min(lo, behind);
        hi = std::max(hi, behind);
    }
    EXPECT_GT(hi - lo, cue->zAnimationOffset * 0.8f);
    EXPECT_NEAR(lo, std::hypot(cue->ballOffset, cue->cueYOffset), 0.05f);

    // The ball never moved, and a proper drag still shoots.
    EXPECT_NEAR(Vec3::Distance(player.Manager().CurrentBall()->GetTransform().Position(), ballAt),
                0, 1e-4f);
    player.Drag(0, 0.3f);
    player.game.Frames(DRAG_STEPS + 30);
    EXPECT_EQ(player.game.Raises("OnShot").size(), 1u);
}

// The level's sounds, as the audio service received them: each stage a strike and a drop, a
// chime for every stage passed but the last, whose drop is followed by the win instead; and
// with the player's switch off, not one request, though the game plays the same.
TEST_F(ShotByDrag, TheFirstLevelSoundsInOrderAndIsSilentWithTheSwitchOff) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        DragPlayer player((base / (soundOn ? "on.db" : "off.db")).string());
        Audio& audio = player.game.engine().audio;
        audio.SetEnabled(soundOn);
        int count = player.Manager().CurrentStagesCount();
        for (int stage = 1; stage <= count; ++stage) {
            ASSERT_TRUE(player.WaitUntilArmed()) << "stage " << stage;
            player.DragAtHole();
            ASSERT_TRUE(player.PlayOut()) << "stage " << stage;
        }
        player.game.Frames(60);
        ASSERT_EQ(player.game.Raises("OnLevelEnded"), (std::vector<json>{{true}}));

        std::vector<std::string> heard;
        for (const SoundRequest& r : audio.Requests()) {
            // Knocks and bumper hits depend on the line each shot takes (a rolling ball that
            // grazes the pair's bumper on its way); the course of play does not.
            if (r.name.find("knock") == std::string::npos && r.name != "bumper") {
                heard.push_back(r.name);
            }
        }
        std::vector<std::string> expected;
        for (int stage = 1; soundOn && stage <= count; ++stage) {
            for (const char* name : {"cue_strike", "pocket_drop", "pocket_rattle", "praise_pop"}) {
                expected.push_back(name);
            }
            expected.push_back(stage < count ? "stage_passed" : "level_won");
        }
        EXPECT_EQ(heard, expected);
    }
}

// The strike of a dragged shot as the sound device hears it: the real executable in a window,
// fed the first stage's script, plays into SDL's disk device, and the file holds the effect
// at the volume and pitch the game asked for (as the same play in process asked), on both
// sides, where a silence ends.
TEST_F(ShotByDrag, AWindowPlaysTheStrikeOfADraggedShotAsTheGameAskedForIt) {
    DragPlayer player((base / "store.db").string());
    ASSERT_TRUE(player.WaitUntilArmed());
    player.DragAtHole();
    ASSERT_TRUE(player.PlayOut());
    player.game.Frames(30);
    const SoundRequest* asked = nullptr;
    for (const SoundRequest& request : player.game.engine().audio.Requests()) {
        if (request.name == "cue_strike") {
            asked = &request;
            break;
        }
    }
    ASSERT_NE(asked, nullptr);
    ASSERT_NE(asked->pitch, 1.0f) << "a strike at its own pitch would not show the resampling";

    const fs::path scriptPath = base / "stage1.txt";
    std::ofstream(scriptPath) << player.script;
    const fs::path heard = base / "heard.raw";
    fs::create_directories(base / "runtime");
    RunResult run = RunRolvane(
        "--size 540x960 --seed 1 --clock 2026-12-22T10:00:00 --frames " +
            std::to_string(player.Frame()) + " --data-dir " + (base / "data").string() +
            " --input " + scriptPath.string(),
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk "
        "SDL_DISKAUDIOFILE=" +
            heard.string() + " XDG_RUNTIME_DIR=" + (base / "runtime").string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("without sound"), std::string::npos) << run.output;

    std::ifstream in(heard, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    // What the device should hear: the effect in the device's format (stereo, 44.1 kHz as
    // asked of the disk device), mixed alone at the request's volume and pitch.
    std::string problem;
    auto strike = SdlAudioOutput::LoadWav(
        std::string(ROLVANE_SOURCE_DIR) + "/assets/sounds/cue_strike.wav", 2, 44100, problem);
    ASSERT_TRUE(strike) << problem;
    SoundMixer alone(2, 512);
    alone.Play(*strike, asked->volume, asked->pitch);
    const int frames = int(float(strike->size() / 2) / asked->pitch);
    std::vector<int16_t> expected(size_t(frames) * 2);
    alone.Mix(expected.data(), frames);

    // Nothing sounds while the player aims: the strike starts after a silence, a frame or
    // two before its first sample that rounds to more than nothing.
    size_t start = 0, quiet = 0;
    for (; start < out.size() && !(out[start] != 0 && quiet >= 1024); ++start) {
        quiet = out[start] == 0 ? quiet + 1 : 0;
    }
    ASSERT_LT(start + expected.size(), out.size())
        << "no sound after a silence in " << out.size() << " samples";
    size_t worst = expected.size();
    for (size_t back = 0; back <= 16 && back <= start / 2 && worst != 0; ++back) {
        const size_t from = (start / 2 - back) * 2;
        size_t differ = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            differ += std::abs(out[from + i] - expected[i]) > 1;
        }
        worst = std::min(worst, differ);
    }
    EXPECT_EQ(worst, 0u) << "of " << expected.size() << " samples, so many differ";
}

} // namespace
} // namespace rv::test
