// The window's share of the SDL events (offscreen driver): quitting, going to the background
// and back, and every event passed on to the input listener.
#include "platform/render/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace rv {
namespace {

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
    window->PollEvents();
    int seen = 0;
    window->SetEventListener([&seen](const SDL_Event&) { ++seen; });

    struct Step {
        Uint8 event;
        bool hidden;
    };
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
    PushKey(SDLK_q);
    window->PollEvents();
    EXPECT_FALSE(window->QuitRequested()) << "only Escape quits";
    EXPECT_GE(seen, int(std::size(steps)) + 1);
}

TEST(Window, EscapeTheCloseButtonAndTheSystemEachAskToQuit) {
    struct Case {
        const char* what;
        void (*push)();
    };
    const Case cases[] = {
        {"Escape", [] { PushKey(SDLK_ESCAPE); }},
        {"close button", [] { PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }},
        {"system",
         [] {
             SDL_Event quit{};
             quit.type = SDL_QUIT;
             SDL_PushEvent(&quit);
         }},
    };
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

TEST(Window, TheDrawableScreenIsTheWindowInPixels) {
    auto window = OpenOffscreen(300, 500);
    ASSERT_TRUE(window);
    Screen screen = window->DrawableScreen();
    EXPECT_EQ(screen.width, 300);
    EXPECT_EQ(screen.height, 500);
    EXPECT_FLOAT_EQ(screen.scale, 1.0f);
}

TEST(Window, SoftwareRasterThreadsGrowWithThePixelsAndLeaveACoreFree) {
    struct Case {
        long pixels;
        int cores;
        int threads;
    };
    const Case cases[] = {
        {540 * 960, 15, 0},    // the default window: the drawing thread alone
        {1000000, 15, 0},      //
        {1000001, 15, 1},      //
        {1080 * 1920, 15, 2},  // twice the side
        {1080 * 1920, 2, 1},   // a core stays with the game
        {1080 * 1920, 1, 0},   //
        {8192L * 8192L, 4, 3}, // the largest window
        {8192L * 8192L, 0, 0}, // core count unknown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Window::SoftwareRasterThreads(c.pixels, c.cores), c.threads)
            << c.pixels << " pixels on " << c.cores << " cores";
    }
}

} // namespace
} // namespace rv
