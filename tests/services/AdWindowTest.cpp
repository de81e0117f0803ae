// The ad cards as the window draws them, over the real game: the game scene is copied with
// lower ad thresholds and two test buttons (restart the level; ask for a rewarded video and
// show its answer), and played through the real App path with scripted taps, offscreen.
#include "app/App.h"
#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/AdvertisingManager.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Both keys are written by the button during a run and read back from the store file once the run
// is over.
constexpr const char* ANSWER_KEY = "rewardedAnswer";
constexpr const char* ANSWERS_KEY = "rewardedAnswers";

// Restarts the level, as the restart screen will.
class RestartLevelButton : public Component {
public:
    // The manager is looked up at each tap, not at start, and a tap with no manager does nothing.
    void OnStart() override {
        Object().GetComponent<Button>()->AddListener([] {
            if (LevelManager* levels = LevelManager::Instance()) {
                levels->DeadScreenOnRestart();
            }
        });
    }
};

// Asks for a rewarded video and shows the answer on its label and in the store.
class RewardedVideoButton : public Component {
public:
    void OnStart() override {
        Object().GetComponent<Button>()->AddListener([this] {
            // The answer comes some frames after the tap. Holding a handle instead of the bare
            // pointer lets the callback find out that the button has been destroyed in the
            // meantime, and then drop the answer.
            Handle<RewardedVideoButton> self = this;
            AdvertisingManager::Instance()->ShowRewardedVideo([self](bool success) {
                if (RewardedVideoButton* button = self.Get()) {
                    button->Answered(success);
                }
            });
        });
    }
    // Stores the latest verdict as 1 or 0 and counts the answers separately, so a test can tell
    // one answer from the same answer given twice. A missing count is taken as 0.
    void Answered(bool success) {
        KeyValueStore& store = GetEngine().Store();
        store.SetInt(ANSWER_KEY, success ? 1 : 0);
        store.SetInt(ANSWERS_KEY, store.GetInt(ANSWERS_KEY, 0) + 1);
        if (Text* label = Object().GetComponentInChildren<Text>()) {
            label->text = success ? "ANSWER: YES" : "ANSWER: NO";
        }
    }
};

// The names must match the type strings that TestButton is given, since the scene refers to the
// components by them.
void RegisterAdTestTypes(TypeRegistry& registry) {
    registry.RegisterComponent<RestartLevelButton>("RestartLevelButton");
    registry.RegisterComponent<RewardedVideoButton>("RewardedVideoButton");
}

// anchorX serves as anchor and pivot at once: 0 holds the button to the left edge, 1 to the right,
// each 20 units inwards. In a 540 x 960 window, at one unit per pixel, the 200 x 70 buttons have
// their centres at x = 20 + 100 = 120 and x = 540 - 20 - 100 = 420, and at y = 960 - 100 - 35 =
// 825 from the top. The tap positions below are those centres, so they have to change together
// with this layout.
json TestButton(const char* name, const char* type, const char* label, float anchorX) {
    return {{"name", name},
            {"components",
             {{{"type", "UiRect"},
               {"anchorMin", {anchorX, 0}},
               {"anchorMax", {anchorX, 0}},
               {"pivot", {anchorX, 0}},
               {"anchoredPosition", {anchorX == 0 ? 20 : -20, 100}},
               {"sizeDelta", {200, 70}}},
              {{"type", "Image"}, {"color", "#34495E"}},
              {{"type", "Button"}},
              {{"type", type}}}},
            {"children",
             {{{"name", "Label"},
               {"components",
                {{{"type", "UiRect"},
                  {"anchorMin", {0, 0}},
                  {"anchorMax", {1, 1}},
                  {"sizeDelta", {0, 0}}},
                 {{"type", "Text"},
                  {"font", "main"},
                  {"text", label},
                  {"fontSize", 24},
                  {"raycastTarget", false}}}}}}}};
}

// Taps in window pixels from the top-left of a 540 x 960 window.
constexpr int RESTART_X = 120, VIDEO_X = 420, BUTTONS_Y = 825;
// The spot tapped to close the rewarded video.
constexpr int CLOSE_X = 445, CLOSE_Y = 100;

// Each test plays the whole application on its own copy of the assets, then judges it from
// outside: either by the colours in a saved picture or by what the run left in its store. SetUp
// builds the copy, Run plays it, and TearDown deletes the folder with everything in it.
class AdWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test its own folder, since ctest runs them side by side (and other builds on
        // the machine may run the same test at the same time).
        base = fs::path(::testing::TempDir()) /
               (std::string("ad-window-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                std::to_string(getpid()));
        // A process id can come round again, so leftovers of an earlier run may lie under the same
        // name.
        fs::remove_all(base);
        for (const char* folder : {"scene", "fonts", "sprites"}) {
            fs::create_directories(base / "assets" / folder);
            fs::copy(fs::path(ROLVANE_SOURCE_DIR) / "assets" / folder, base / "assets" / folder,
                     fs::copy_options::recursive);
        }
        fs::path scenePath = base / "assets/scene/game.json";
        json scene = json::parse(std::ifstream(scenePath));
        // The path leads from the scene's folder to the copied fonts folder beside it.
        scene["resources"]["fonts"]["main"]["file"] = "../fonts/Comfortaa-Bold.ttf";
        for (json& object : scene["objects"]) {
            if (object["name"] != "Managers") {
                continue;
            }
            for (json& child : object["children"]) {
                if (child["name"] == "AdsChecker") {
                    // Relies on the checker being the first component of its object.
                    json& checker = child["components"][0];
                    // Low enough for a fresh store: no completed level is needed, and 4 s of play
                    // are over before the test's restart tap at frame 290, about 4.8 s in at 60
                    // frames a second.
                    checker["minTimeInterstitialForStart"] = 4;
                    checker["minLevelsForInterstitial"] = 0;
                    checker["minLevelForBanner"] = 0;
                }
            }
        }
        // Added after the loop, because growing the array while walking it could invalidate the
        // iteration.
        scene["objects"].push_back({{"name", "AdTest"},
                                    {"components", {{{"type", "Canvas"}, {"sortOrder", 100}}}},
                                    {"children",
                                     {TestButton("Restart", "RestartLevelButton", "RESTART", 0),
                                      TestButton("Video", "RewardedVideoButton", "VIDEO", 1)}}});
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before a run reads it.
        std::ofstream(scenePath) << scene.dump(2);
        // The local JSON document hides the member of the same name, hence the explicit this.
        this->scene = scenePath.string();
        runtime = (base / "runtime").string();
        fs::create_directories(runtime);
        // These settings apply to the whole process and are still in place after TearDown. Without
        // a display named in the environment, the window is drawn offscreen on any machine.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }

    // Runs the windowed game on the copy; taps are (frame, x, y).
    int Run(const std::string& name, std::vector<std::tuple<int, int, int>> taps,
            std::vector<std::string> args, std::string& output) {
        // The name keeps runs within one test apart: it gives the script file and the data folder,
        // so each named run starts with a store of its own.
        std::string script = (base / (name + ".txt")).string();
        std::ofstream lines(script);
        // A tap is a press and a release one frame later: {290, 120, 825} becomes "290 down 120
        // 825" and "291 up 120 825".
        for (auto [frame, x, y] : taps) {
            lines << frame << " down " << x << " " << y << "\n"
                  << frame + 1 << " up " << x << " " << y << "\n";
        }
        // The stream would otherwise stay open, with lines perhaps still buffered, while the game
        // reads the script.
        lines.close();
        // The program name has to come first, as in any argument list; the caller's own options
        // follow the common ones.
        args.insert(args.begin(), {"rolvane", "--scene", scene, "--seed", "3", "--data-dir",
                                   (base / name).string(), "--input", script, "--ads", "always"});
        // Holds pointers into the strings of args, so args must not be changed from here until the
        // run returns.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        std::ostringstream out, err;
        int status = RunApp(int(argv.size()), argv.data(), out, err, RegisterAdTestTypes);
        output = out.str() + err.str();
        return status;
    }
    // Opens the database the run left in its data folder. The default of -1 tells a key that was
    // never written from a stored "no", which is 0.
    int StoredAnswer(const std::string& name, const char* key) {
        std::ostringstream messages;
        auto store = KeyValueStore::Open((base / name / "store.db").string(), messages);
        return store->GetInt(key, -1);
    }
    std::string Shot(const std::string& name) { return (base / (name + ".png")).string(); }

    void TearDown() override { fs::remove_all(base); }

    fs::path base;
    std::string scene;
    std::string runtime;
};

// Blue may go a little higher than red and green, so a bluish near-black still counts as dark.
bool Dark(Rgba c) {
    return c.r < 0.15f && c.g < 0.15f && c.b < 0.2f;
}

TEST_F(AdWindow, AnInterstitialCoversTheGameAtALevelStart) {
    std::string output, png = Shot("interstitial");
    ASSERT_EQ(Run("interstitial", {{290, RESTART_X, BUTTONS_Y}},
                  {"--screenshot", png, "--at-frame", "330"}, output),
              0)
        << output;
    Picture shot = Picture::Load(png);
    // The areas below are given in window pixels and mean nothing at another size.
    ASSERT_EQ(shot.width, 540);
    // The backdrop covers the game above and below the panel.
    EXPECT_GT(shot.Share(0, 150, 540, 170, Dark), 0.95f);
    EXPECT_GT(shot.Share(0, 860, 540, 880, Dark), 0.95f);
    // The advertiser's panel in the middle is not the backdrop.
    EXPECT_LT(shot.Share(100, 400, 440, 440, Dark), 0.05f);
}

TEST_F(AdWindow, TheBannerStripRunsAlongTheBottomOverTheGame) {
    std::string output, png = Shot("banner");
    // No tap is needed: with the level threshold at 0, the banner is asked for from the first
    // level on.
    ASSERT_EQ(Run("banner", {}, {"--screenshot", png, "--at-frame", "240"}, output), 0) << output;
    Picture shot = Picture::Load(png);
    auto light = [](Rgba c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
    EXPECT_GT(shot.Share(120, 900, 520, 950, light), 0.7f);
    // A second look at the middle of the window, so that a picture that is white all over can't
    // pass as a banner.
    EXPECT_LT(shot.Share(0, 300, 540, 340, light), 0.3f);
}

TEST_F(AdWindow, ARewardedVideoShowsItsProgress) {
    std::string output, png = Shot("rewarded");
    // The video starts at frame 201, so the picture at frame 380 is taken about 3 s into its 6 s.
    ASSERT_EQ(Run("rewarded", {{200, VIDEO_X, BUTTONS_Y}},
                  {"--ad-seconds", "6", "--screenshot", png, "--at-frame", "380"}, output),
              0)
        << output;
    Picture shot = Picture::Load(png);
    // Halfway: the bar (440 wide from x 50, 150 up from the bottom) is filled on its left.
    auto yellow = [](Rgba c) { return c.r > 0.9f && c.g > 0.7f && c.b < 0.4f; };
    // At half time the fill ends near x = 50 + 220 = 270. The two samples stop 20 pixels before
    // that and begin 30 after it, which leaves room for a few frames either way.
    EXPECT_GT(shot.Share(60, 799, 250, 804, yellow), 0.9f);
    EXPECT_LT(shot.Share(300, 799, 480, 804, yellow), 0.1f);
}

TEST_F(AdWindow, AVideoWatchedToTheEndAnswersYesAndOneClosedEarlyNo) {
    struct Case {
        const char* name;
        int closeAt;
        int answer;
    };
    // The video (2 s) starts at frame 201 and has played out by frame 321.
    for (const Case& c : {Case{"watched", 340, 1}, Case{"left", 260, 0}}) {
        std::string output;
        ASSERT_EQ(Run(c.name, {{200, VIDEO_X, BUTTONS_Y}, {c.closeAt, CLOSE_X, CLOSE_Y}},
                      {"--ad-seconds", "2", "--frames", "400"}, output),
                  0)
            << output;
        // One answer exactly: a video that was never answered reads as -1, and a second answer
        // would make it 2.
        EXPECT_EQ(StoredAnswer(c.name, ANSWERS_KEY), 1) << c.name;
        EXPECT_EQ(StoredAnswer(c.name, ANSWER_KEY), c.answer) << c.name;
    }
}

} // namespace
} // namespace rv::test
