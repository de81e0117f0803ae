// The window's share of the SDL events (offscreen driver): quitting, going to the background
// and back, and every event passed on to the input listener.
#include "platform/render/Window.h"

#include "platform/input/Input.h"
#include "platform/render/GlDriverPreload.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace rv {
namespace {

// The environment is set before the window opens because SDL reads the driver's name when its
// video starts. The variables stay set for the rest of the process. A failed opening is recorded
// here and null returned, so callers assert the window before using it.
std::unique_ptr<Window> OpenOffscreen(int width, int height) {
    std::string runtime = ::testing::TempDir() + "/window-test-runtime";
    std::filesystem::create_directories(runtime);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Window::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.sizeGiven = true;
    settings.vsync = false;
    std::string error;
    auto window = Window::Open(settings, error);
    EXPECT_TRUE(window) << error;
    return window;
}

// The event only joins SDL's queue; the window learns of it at the next PollEvents.
void PushWindowEvent(Uint8 kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    SDL_PushEvent(&event);
}

void PushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

TEST(Window, MinimisingHidesRestoringShowsAndEveryEventReachesTheListener) {
    auto window = OpenOffscreen(540, 960);
    ASSERT_TRUE(window);
    // Takes in whatever opening the window queued before the listener starts counting.
    window->PollEvents();
    int seen = 0;
    window->SetEventListener([&seen](const SDL_Event&) { ++seen; });

    struct Step {
        Uint8 event;
        bool hidden;
    };
    // Each step flips the state the one before it left, so an event that was ignored would show.
    // Minimised is undone once by restored and once by maximised.
    const Step steps[] = {
        {SDL_WINDOWEVENT_MINIMIZED, true}, {SDL_WINDOWEVENT_RESTORED, false},
        {SDL_WINDOWEVENT_HIDDEN, true},    {SDL_WINDOWEVENT_SHOWN, false},
        {SDL_WINDOWEVENT_MINIMIZED, true}, {SDL_WINDOWEVENT_MAXIMIZED, false},
    };
    for (const Step& step : steps) {
        PushWindowEvent(step.event);
        window->PollEvents();
        EXPECT_EQ(window->Hidden(), step.hidden) << int(step.event);
    }
    // Escape is the game's pause, not the window's: it reaches the listener like any key.
    PushKey(SDLK_q);
    PushKey(SDLK_ESCAPE);
    window->PollEvents();
    EXPECT_FALSE(window->QuitRequested()) << "no key quits";
    // Six steps and two keys make at least 8. It is a lower bound because SDL may queue events of
    // its own as well.
    EXPECT_GE(seen, int(std::size(steps)) + 2);
}

TEST(Window, TheCloseButtonAndTheSystemEachAskToQuit) {
    struct Case {
        const char* what;
        void (*push)();
    };
    const Case cases[] = {
        {"close button", [] { PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }},
        {"system",
         [] {
             SDL_Event quit{};
             quit.type = SDL_QUIT;
             SDL_PushEvent(&quit);
         }},
    };
    // A new window for each case, so that the request raised by one cannot pass for the other's.
    for (const Case& c : cases) {
        auto window = OpenOffscreen(540, 960);
        ASSERT_TRUE(window);
        window->PollEvents();
        EXPECT_FALSE(window->QuitRequested()) << c.what;
        c.push();
        window->PollEvents();
        EXPECT_TRUE(window->QuitRequested()) << c.what;
    }
}

TEST(Window, F11AndAltEnterToggleFullscreenAndOtherKeysDoNot) {
    auto window = OpenOffscreen(540, 960);
    ASSERT_TRUE(window);
    window->PollEvents();
    auto press = [&](SDL_Keycode key, Uint16 mod) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
        // Polled after each key, so that every press is judged by itself.
        window->PollEvents();
    };
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        bool fullscreen;
    };
    // The rows run in order on one window, and the last column is the state after the key. Return
    // without Alt leaves the window as it was, Escape does not leave fullscreen, and either Alt
    // key works, with the main Enter or the keypad's.
    const Case cases[] = {
        {SDLK_F11, KMOD_NONE, true},     {SDLK_F11, KMOD_NONE, false},
        {SDLK_RETURN, KMOD_NONE, false}, {SDLK_RETURN, KMOD_LALT, true},
        {SDLK_ESCAPE, KMOD_NONE, true},  {SDLK_KP_ENTER, KMOD_RALT, false},
    };
    for (const Case& c : cases) {
        press(c.key, c.mod);
        EXPECT_EQ(window->Fullscreen(), c.fullscreen) << SDL_GetKeyName(c.key) << " " << c.mod;
    }
}

TEST(Window, TheDrawableScreenIsTheWindowInPixels) {
    auto window = OpenOffscreen(300, 500);
    ASSERT_TRUE(window);
    Screen screen = window->DrawableScreen();
    EXPECT_EQ(screen.width, 300);
    EXPECT_EQ(screen.height, 500);
    EXPECT_FLOAT_EQ(screen.scale, 1.0f);
}

// A high-density display stood in for: twice the pixels each way, the drawable's size sets
// the screen and its pixels per point, and the listener hears points, which the input turns
// back into the drawable's pixels. Values that are no density leave a pixel a point.
TEST(Window, AStandInDensityDrawsMorePixelsAndHandsOnPoints) {
    struct Case {
        const char* value;
        float density;
    };
    // A value outside the accepted range or not wholly a number falls back to 1: "2x" is dropped
    // as a whole rather than read as 2.
    const Case cases[] = {{"2", 2}, {"1.5", 1.5f}, {"1", 1},  {"0.5", 1},
                          {"9", 1}, {"two", 1},    {"2x", 1}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        setenv(Window::DENSITY_VARIABLE, c.value, 1);
        auto window = OpenOffscreen(300, 500);
        // Cleared before the assertion, so that a failed opening does not leave the density to
        // later tests. The checks below therefore also show that the window keeps the density it
        // was opened with.
        unsetenv(Window::DENSITY_VARIABLE);
        ASSERT_TRUE(window);
        EXPECT_FLOAT_EQ(window->StandInDensity(), c.density);
        Screen screen = window->DrawableScreen();
        // At 1.5 the 300 x 500 points become 450 x 750 pixels.
        EXPECT_EQ(screen.width, int(300 * c.density));
        EXPECT_EQ(screen.height, int(500 * c.density));
        EXPECT_FLOAT_EQ(screen.scale, c.density);
        EXPECT_EQ(window->Placement().width, 300) << "kept in points";
        EXPECT_EQ(window->Placement().height, 500);

        window->PollEvents();
        std::vector<SDL_Event> presses;
        window->SetEventListener([&](const SDL_Event& event) {
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // The event is copied, as the listener is only lent it for the length of the call.
                presses.push_back(event);
            }
        });
        // SDL reports the press at pixel (120, 300) of this window.
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.x = 120;
        down.button.y = 300;
        SDL_PushEvent(&down);
        window->PollEvents();
        ASSERT_EQ(presses.size(), 1u);
        // The listener gets whole points: at density 1.5 the press at (120, 300) arrives as (80,
        // 200), at 2 as (60, 150).
        EXPECT_EQ(presses[0].button.x, int(std::lround(120 / c.density)));
        EXPECT_EQ(presses[0].button.y, int(std::lround(300 / c.density)));
        Input input;
        input.HandleSdlEvent(presses[0], screen);
        input.BeginFrame(1, screen);
        ASSERT_EQ(input.FrameEvents().size(), 1u);
        Vec2 at = input.FrameEvents()[0].position;
        // Rounding to whole points moves a press by up to half a point, which is half the density
        // in pixels.
        EXPECT_NEAR(at.x, 120, c.density / 2);
        // SDL counts y from the top and the input from the bottom: at 1.5 the press lies at 750 -
        // 300 = 450.
        EXPECT_NEAR(at.y, float(screen.height) - 300, c.density / 2) << "pixels from the bottom";
    }
}

// What the game's start sees before the window exists is the drawable the window then has:
// the size asked for, a saved placement's, a stand-in density's pixels.
TEST(Window, TheExpectedScreenIsTheDrawableTheWindowGets) {
    struct Case {
        const char* name;
        const char* density;
        std::optional<WindowPlacement> placement;
    };
    WindowPlacement saved;
    saved.x = 10;
    saved.y = 20;
    saved.width = 400;
    saved.height = 700;
    const Case cases[] = {{"as asked", "1", std::nullopt},
                          {"two pixels a point", "2", std::nullopt},
                          {"saved placement", "1", saved},
                          {"saved placement, 1.5 a point", "1.5", saved}};
    // This window closes at once; what stays is the environment, which StartVideo below needs to
    // find the offscreen driver.
    OpenOffscreen(64, 64); // sets the driver up
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv(Window::DENSITY_VARIABLE, c.density, 1);
        Window::Settings settings;
        settings.width = 300;
        settings.height = 500;
        settings.sizeGiven = true;
        settings.vsync = false;
        settings.placement = c.placement;
        std::string error;
        ASSERT_TRUE(Window::StartVideo(error)) << error;
        // Worked out after video has started but before the window exists, as at the game's start.
        // The result is held against the real window rather than fixed numbers, so both must treat
        // size, placement and density alike.
        Screen expected = Window::ExpectedScreen(settings);
        auto window = Window::Open(settings, error);
        // Matches StartVideo even when the opening failed, so it comes before the assertion. The
        // window is still used afterwards and must outlast this call.
        Window::StopVideo();
        unsetenv(Window::DENSITY_VARIABLE);
        ASSERT_TRUE(window) << error;
        Screen screen = window->DrawableScreen();
        EXPECT_EQ(expected.width, screen.width);
        EXPECT_EQ(expected.height, screen.height);
        EXPECT_FLOAT_EQ(expected.scale, screen.scale);
    }
}

// The driver started on a worker before the window is let go once the window has its own
// context, which goes on drawing: the driver's libraries stay while the window holds them.
TEST(Window, ADriverStartedAheadLeavesTheWindowADriverThatDraws) {
    OpenOffscreen(64, 64); // sets the driver up
    GlDriverPreload driver;
    driver.Start();
    bool waited = false;
    Window::Settings settings;
    settings.width = 64;
    settings.height = 64;
    settings.sizeGiven = true;
    settings.vsync = false;
    // Runs inside Open before the context is made, so the worker has finished with the driver by
    // then. It captures locals by reference, which is fine as they outlive the call to Open.
    settings.beforeContext = [&] {
        driver.Wait();
        waited = true;
    };
    std::string error;
    auto window = Window::Open(settings, error);
    ASSERT_TRUE(window) << error;
    EXPECT_TRUE(waited);
    EXPECT_TRUE(driver.Started()) << "Mesa starts on a surfaceless display";
    // Let go before anything is drawn, so the pixel read below shows that the window's context
    // works without the preload's hold on the driver.
    driver.Release();

    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    // The entry points are looked up only now because SDL needs a current context to hand out ones
    // that fit it.
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    auto readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    ASSERT_TRUE(clearColor && clear && readPixels);
    clearColor(1, 0.5f, 0, 1);
    clear(0x4000); // colour
    uint8_t pixel[4] = {};
    readPixels(32, 32, 1, 1, 0x1908 /* RGBA */, 0x1401 /* unsigned byte */, pixel);
    EXPECT_EQ(pixel[0], 255);
    // Half of 255 is 127.5, which a driver may store as 127 or 128.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
}

TEST(Window, SoftwareRasterThreadsGrowWithThePixelsAndLeaveACoreFree) {
    struct Case {
        long pixels;
        int cores;
        int threads;
    };
    // The expected counts fit one thread for each full 300,000 pixels once the picture is past
    // 600,000: 921,600 pixels give 3 and 2,073,600 give 6. They are then held to one less than the
    // cores, so 4 cores allow 3 and a single core none. The default window has 518,400 pixels and
    // stays below the threshold. The rows at 600,000 and 600,001 pin where it lies.
    const Case cases[] = {
        {540 * 960, 15, 0},    // the default window: the drawing thread alone
        {600000, 15, 0},       //
        {600001, 15, 2},       //
        {720 * 1280, 15, 3},   //
        {1080 * 1920, 15, 6},  // twice the side
        {1080 * 1920, 4, 3},   // a core stays with the game
        {1080 * 1920, 2, 1},   //
        {1080 * 1920, 1, 0},   //
        {8192L * 8192L, 4, 3}, // the largest window
        {8192L * 8192L, 0, 0}, // core count unknown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Window::SoftwareRasterThreads(c.pixels, c.cores), c.threads)
            << c.pixels << " pixels on " << c.cores << " cores";
    }
}

TEST(Window, TheCoresCountedAreThoseTheProcessMayRunOn) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Picks the first core this process is allowed, since core 0 need not be among them and
    // pinning to a forbidden one fails.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    int counted = Window::UsableCores();
    // The full set is put back before anything is checked, so that later tests do not run on one
    // core.
    sched_setaffinity(0, sizeof(all), &all);
    EXPECT_EQ(counted, 1);
    // Counted a second time to show that the answer follows the present mask and is not remembered
    // from the pinned call.
    EXPECT_EQ(Window::UsableCores(), CPU_COUNT(&all));
}

} // namespace
} // namespace rv
