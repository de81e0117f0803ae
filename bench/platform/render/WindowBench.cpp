// Frames per second and CPU time per frame of the window with the offscreen driver (Mesa's
// software rasteriser where there is no GPU), drawing the render fixture or the game's first
// level: a whole frame of the engine, the buffer swap, and a wait until GL has finished the
// picture. cpu_ms_per_frame counts every thread of the process (the rasteriser's too); the
// CPU column is the main thread's.
#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/LightingSettings.h"
#include "platform/render/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

// Every thread of the process: Mesa rasterises on worker threads.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_WindowFrame(benchmark::State& state) {
    std::string runtime = std::filesystem::temp_directory_path().string() + "/rolvane-bench-rt";
    std::filesystem::create_directories(runtime);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    rv::Window::Settings settings;
    settings.width = int(state.range(0));
    settings.height = int(state.range(1));
    settings.sizeGiven = true;
    settings.vsync = false;
    std::string error;
    auto window = rv::Window::Open(settings, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto renderer = rv::GlRenderer::Create(window->IsGles(), ROLVANE_SOURCE_DIR "/assets/shaders",
                                           rv::AntiAliasing(state.range(2)), error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    rv::GlRenderer* gl = renderer.get();
    rv::TypeRegistry registry;
    rv::RegisterGameTypes(registry);
    {
        rv::Engine engine(registry);
        engine.SetRenderer(std::move(renderer));
        engine.screen = window->DrawableScreen();
        rv::LoadErrors errors;
        const char* scene = state.range(3) == 0 ? ROLVANE_SOURCE_DIR
                                "/tests/fixtures/render/table.json"
                                                : ROLVANE_SOURCE_DIR "/assets/scene/game.json";
        if (!engine.LoadScene(scene, errors)) {
            state.SkipWithError("the scene does not load");
            return;
        }
        if (state.range(4) == 0) {
            // The same frame without the felt's soft shadows, to price them.
            engine.GetScene().GetResources().Settings<rv::LightingSettings>().shadowColor.a = 0;
        }
        engine.Start();
        for (int i = 0; i < 5; ++i) {
            engine.Frame(1.0f / 60);
        }
        double cpuStart = ProcessCpuSeconds();
        for (auto _ : state) {
            window->PollEvents();
            engine.Frame(1.0f / 60);
            window->SwapBuffers();
            gl->Finish();
        }
        double cpu = ProcessCpuSeconds() - cpuStart;
        state.counters["fps"] =
            benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["cpu_ms_per_frame"] = cpu * 1000 / double(state.iterations());
        state.counters["draw_calls"] = gl->LastFrame().drawCalls;
        state.counters["samples"] = gl->Samples();
        engine.SetRenderer(std::make_unique<rv::NullRenderer>());
    }
}
// width, height, anti-aliasing (0 none, 1 edges, 2 multisampling), scene (0 the render
// fixture, 1 the game), shadows on the felt (0 off, 1 as the scene has them)
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"w", "h", "aa", "game", "shadows"})
    ->Args({540, 960, 0, 1, 1})
    ->Args({540, 960, 1, 1, 1})
    ->Args({540, 960, 1, 1, 0})
    ->Args({540, 960, 2, 1, 1})
    ->Args({1080, 1920, 0, 1, 1})
    ->Args({1080, 1920, 1, 1, 1})
    ->Args({1080, 1920, 1, 1, 0})
    ->Args({1080, 1920, 2, 1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
