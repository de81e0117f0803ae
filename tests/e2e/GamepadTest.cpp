// The game played with a game controller and no mouse: SDL's virtual joystick stands in for
// the device, its events reach the engine as the window's do, and the stick aims through the
// same pointer and drag rules as the mouse. The session's recording replays in the executable.
#include "app/WindowRunner.h"
#include "flow/LevelManager.h"
#include "platform/audio/Audio.h"
#include "platform/input/GameControllers.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "play/BallControll.h"
#include "play/Cue.h"
#include "play/GamepadAim.h"
#include "support/DragPlayer.h"
#include "support/HoleAim.h"
#include "support/RunRolvane.h"
#include "support/Screenshot.h"
#include "ui/MenuScreen.h"
#include "ui/PauseCard.h"
#include "ui/UiManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// A controller that is not there: SDL's virtual joystick with a controller's axes and
// buttons, opened by the game's controller list as it arrives.
class VirtualPad {
public:
    VirtualPad() {
        controllers_ = std::make_unique<GameControllers>();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index_, 0) << SDL_GetError();
        Pump(nullptr);
    }
    ~VirtualPad() {
        if (index_ >= 0) {
            SDL_JoystickDetachVirtual(index_);
        }
        Pump(nullptr);
        controllers_.reset();
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Hands SDL's pending events to the controller list and the engine, as the window does.
    void Pump(Engine* engine) {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            controllers_->HandleSdlEvent(event);
            if (engine) {
                engine->input.HandleSdlEvent(event, engine->screen);
            }
        }
    }
    // The left stick, -1..1 each way with y up (SDL's y grows downwards).
    void Stick(Vec2 at) {
        SDL_Joystick* joystick = Joystick();
        ASSERT_NE(joystick, nullptr);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, Sint16(at.x * 32767));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, Sint16(-at.y * 32767));
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_Joystick* joystick = Joystick();
        ASSERT_NE(joystick, nullptr);
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    }
    int Opened() const { return controllers_->Count(); }

private:
    SDL_Joystick* Joystick() {
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_));
    }

    std::unique_ptr<GameControllers> controllers_;
    int index_ = -1;
};

struct Gamepad : ::testing::Test {
    void SetUp() override {
        base = fs::temp_directory_path() / ("rolvane-pad-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }

    // Frames with the pad's events pumped before each, as the window loop does.
    void Frames(DragPlayer& player, int count) {
        for (int i = 0; i < count; ++i) {
            pad.Pump(&player.game.engine());
            player.game.Frames(1);
        }
    }
    // A press and release of a button, a frame each.
    void Tap(DragPlayer& player, SDL_GameControllerButton button) {
        pad.Button(button, true);
        Frames(player, 1);
        pad.Button(button, false);
        Frames(player, 1);
    }
    // Pushes the stick out to the pull that aims `angle` at `coefficient` of full strength,
    // a thumb's way: past the takeover first, then settling, then `a`, then back to the middle.
    void Shoot(DragPlayer& player, float angle, float coefficient) {
        float radians = angle * DEG_TO_RAD;
        // The pull points from the pointer back to the drag's start: the stick goes the other
        // way, down for a shot up the course.
        Vec2 way{-std::sin(radians), -std::cos(radians)};
        for (float share : {0.4f, 0.8f}) {
            pad.Stick(way * std::max(coefficient * share, Input::PAD_TAKEOVER + 0.05f));
            Frames(player, 2);
        }
        pad.Stick(way * coefficient);
        Frames(player, 6);
        Tap(player, SDL_CONTROLLER_BUTTON_A);
        pad.Stick({0, 0});
        Frames(player, 1);
    }

    fs::path base;
    VirtualPad pad;
};

TEST_F(Gamepad, TheStickAimsAndAShootsTheFirstStageOfLevelOneAndTheRecordingReplays) {
    DragPlayer player((base / "store.db").string());
    ASSERT_EQ(pad.Opened(), 1) << "the arriving controller is opened";
    fs::path recording = base / "pad.txt";
    std::string error;
    ASSERT_TRUE(
        player.game.engine().input.Record(recording.string(), player.game.engine().screen, error))
        << error;
    LevelManager& manager = player.Manager();
    ASSERT_TRUE(player.WaitUntilArmed());
    Ball* ball = manager.CurrentBall();
    std::optional<HoleAim> aim = AimAtNearestHole(*ball, *player.CurrentPiece());
    ASSERT_TRUE(aim);
    float coefficient = CoefficientFor(player.CurrentCue()->forceCurve, aim->coefficient);

    Shoot(player, aim->angle, coefficient);
    // The stick drove the drag: the release read the stick's direction and deflection.
    std::vector<json> ended = player.game.Raises("OnAimingEnded");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NEAR(float(ended[0][0]), aim->angle, 0.2f);
    EXPECT_NEAR(float(ended[0][1]), coefficient, 0.002f);
    EXPECT_EQ(ended[0][2], true);
    EXPECT_EQ(player.game.Raises("OnGameStart").empty(), false) << "aiming started the game";
    ASSERT_TRUE(player.PlayOut());
    EXPECT_EQ(player.game.Raises("OnShot").size(), 1u);
    EXPECT_EQ(manager.currentStageNumber, 2) << "the first stage was sunk";
    EXPECT_EQ(player.game.Raises("OnStageComplete"), (std::vector<json>{{2}}));
    Frames(player, 5);
    long lastFrame = player.Frame();
    std::vector<json> shots = player.Stamped("OnShot");
    std::vector<json> stages = player.Stamped("OnStageComplete");

    // What the pad did was recorded as the pointer events it made, so the executable replays
    // the same shot to the same stage on the same frames.
    fs::path trace = base / "replay.jsonl";
    RunResult run =
        RunRolvane("--headless --seed 1 --clock 2026-12-22T10:00:00 --frames " +
                   std::to_string(lastFrame) + " --data-dir " + (base / "replay").string() +
                   " --input " + recording.string() + " --trace " + trace.string());
    ASSERT_EQ(run.status, 0) << run.output;
    auto stamped = [&](const std::string& name) {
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
    };
    EXPECT_EQ(stamped("OnShot"), shots);
    EXPECT_EQ(stamped("OnStageComplete"), stages);
}

TEST_F(Gamepad, TheDeadZoneAndTheAngleLimitsOfTheDragHoldForTheStick) {
    DragPlayer player((base / "store.db").string());
    ASSERT_TRUE(player.WaitUntilArmed());
    BallControll* surface = player.Surface();
    ASSERT_NE(surface, nullptr);
    // Straight up the screen is a pull backwards: clamped to the surface's limit, as a drag.
    Shoot(player, 150, 0.5f);
    std::vector<json> ended = player.game.Raises("OnAimingEnded");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FLOAT_EQ(float(ended[0][0]), surface->maxAngle);
    ASSERT_TRUE(player.PlayOut());
}

TEST_F(Gamepad, BTakesThePullBackAndAMouseMoveHandsControlBackWithoutAShot) {
    DragPlayer player((base / "store.db").string());
    ASSERT_TRUE(player.WaitUntilArmed());
    Engine& engine = player.game.engine();
    GamepadAim* aim = player.game.Find<GamepadAim>("/ShotInput/Surface");
    ASSERT_NE(aim, nullptr);

    struct Case {
        const char* what;
        std::function<void()> letGo;
    };
    const Case cases[] = {
        {"b", [&] { Tap(player, SDL_CONTROLLER_BUTTON_B); }},
        {"mouse move",
         [&] {
             SDL_Event move{};
             move.type = SDL_MOUSEMOTION;
             move.motion.x = 100;
             move.motion.y = 100;
             engine.input.HandleSdlEvent(move, engine.screen);
             Frames(player, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t ends = player.game.Raises("OnAimingEnded").size();
        pad.Stick({0.2f, -0.7f});
        Frames(player, 4);
        EXPECT_TRUE(aim->Pulling());
        EXPECT_TRUE(engine.input.PointerHeld());
        ASSERT_FALSE(player.game.Raises("OnAimingUpdate").empty()) << "the stick aims";
        c.letGo();
        EXPECT_FALSE(aim->Pulling());
        EXPECT_FALSE(engine.input.PointerHeld());
        std::vector<json> ended = player.game.Raises("OnAimingEnded");
        ASSERT_EQ(ended.size(), ends + 1);
        EXPECT_EQ(ended.back()[2], false) << "let go at no pull: no shot";
        // The stick still out does not aim again until it has been back in the middle.
        Frames(player, 3);
        EXPECT_FALSE(aim->Pulling());
        pad.Stick({0, 0});
        Frames(player, 2);
    }
    player.game.Frames(60);
    EXPECT_TRUE(player.game.Raises("OnShot").empty());
}

TEST_F(Gamepad, TheDpadMovesTheFocusAndAPressesTheFocusedButtonAndStartPauses) {
    DragPlayer player((base / "store.db").string());
    Engine& engine = player.game.engine();
    Frames(player, 30); // the menu's buttons ease in
    auto* menu = dynamic_cast<MenuScreen*>(
        player.game.Find<UiManager>("/ShotInput/Surface/GameUi")->CurrentScreen());
    ASSERT_NE(menu, nullptr);
    Button* sound = menu->soundButton.Get();
    Button* vibro = menu->vibroButton.Get();
    ASSERT_TRUE(sound && vibro);
    EXPECT_EQ(engine.ui.FocusedButton(), sound) << "the menu's own first choice";

    // Vibration sits to the left of sound.
    Tap(player, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(engine.ui.FocusedButton(), vibro);
    Tap(player, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(engine.ui.FocusedButton(), vibro) << "nothing further left";
    Tap(player, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(engine.ui.FocusedButton(), sound);

    bool soundOn = engine.audio.Enabled();
    Tap(player, SDL_CONTROLLER_BUTTON_A);
    EXPECT_NE(engine.audio.Enabled(), soundOn) << "a pressed the sound switch";

    // Start is Escape: the pause card, focused on resume; down reaches quit, up comes back.
    PauseCard* pause = player.game.Find<PauseCard>("/Managers/Pause");
    ASSERT_NE(pause, nullptr);
    Tap(player, SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(pause->Showing());
    Frames(player, 2);
    EXPECT_EQ(engine.ui.FocusedButton(), pause->ResumeButton());
    Tap(player, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(engine.ui.FocusedButton(), pause->QuitButton());
    Tap(player, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(engine.ui.FocusedButton(), pause->ResumeButton());
    Tap(player, SDL_CONTROLLER_BUTTON_X);
    Frames(player, 1);
    EXPECT_FALSE(pause->Showing()) << "x pressed resume";
    EXPECT_FALSE(engine.QuitRequested());
    // The menu's button has the focus again, now that the card is gone.
    EXPECT_EQ(engine.ui.FocusedButton(), sound);
}

// The window as a player with a pad sees it: the d-pad, pressed once the menu is in, moved the
// focus from the sound switch to the vibration switch, and a white frame marks it.
TEST_F(Gamepad, AFrameMarksTheFocusedButtonInTheWindow) {
    std::string runtime = (base / "runtime").string();
    fs::create_directories(runtime);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // SDL drops a controller's input while no window of the game has the keyboard focus, as
    // an offscreen window never does.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    GameHarness game(GameScenePath(), "", 1, {2026, 12, 22, 10, 0, 0}, {}, {540, 960, 1});
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    AppOptions options;
    options.assetDir = std::string(ROLVANE_SOURCE_DIR) + "/assets";
    options.sizeGiven = true;
    options.screenshotPath = (base / "focus.png").string();
    options.screenshotFrame = 10;
    std::ostringstream err;
    {
        WindowRunner window(game.engine());
        ASSERT_TRUE(window.Open(options, err)) << err.str();
        window.Attach();
        game.Start();
        game.Frames(40); // the menu's buttons ease in
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        ASSERT_EQ(window.Run(options, err), 0) << err.str();
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);

        auto* menu = dynamic_cast<MenuScreen*>(
            game.Find<UiManager>("/ShotInput/Surface/GameUi")->CurrentScreen());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(game.engine().ui.FocusedButton(), menu->vibroButton.Get());
        Picture shot = Picture::Load(options.screenshotPath);
        ASSERT_EQ(shot.width, 540);
        // The frame's band above the button, rows from the top.
        auto frameAbove = [&](const Button* button) {
            const UiPlacement placed = button->Object().GetComponent<UiRect>()->Placement();
            Vec2 min, max;
            placed.ScreenBounds(min, max);
            float gap = UiSystem::FOCUS_GAP_UNITS * placed.canvasScale;
            float width = UiSystem::FOCUS_FRAME_UNITS * placed.canvasScale;
            int top = shot.height - int(std::round(max.y + gap));
            int x0 = int(min.x) + 10, x1 = int(max.x) - 10;
            return shot.Share(x0, top + 1, x1, top + int(width) - 1, LooksWhite);
        };
        EXPECT_GT(frameAbove(menu->vibroButton.Get()), 0.9f);
        EXPECT_LT(frameAbove(menu->soundButton.Get()), 0.1f) << "only the focused one";
    }
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace rv::test
