// CPU cost of the screen-space UI per frame: laying out and filling the draw list for a
// screenful of widgets (texts, a sliced button, a radial fill, a row, sprites), kept while
// nothing changes and drawn again while an element moves every frame, and a hit test as a
// press does, at the two window sizes the game is checked at.
#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/UiRect.h"

#include <benchmark/benchmark.h>

namespace {

struct UiBenchScene {
    explicit UiBenchScene(int width, int height) {
        rv::RegisterGameTypes(registry);
        engine.screen = {width, height, 1};
        rv::LoadErrors errors;
        loaded = engine.LoadScene(ROLVANE_SOURCE_DIR "/tests/fixtures/ui/showcase.json", errors);
        engine.Start();
    }
    rv::TypeRegistry registry;
    rv::Engine engine{registry};
    bool loaded = false;
};

void BM_UiDraw(benchmark::State& state) {
    UiBenchScene scene(int(state.range(0)), int(state.range(1)));
    if (!scene.loaded) {
        state.SkipWithError("the showcase scene does not load");
        return;
    }
    rv::UiDrawList list;
    double t = 0;
    for (auto _ : state) {
        scene.engine.ui.Draw(list, t += 1.0 / 60);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["vertices"] = double(list.vertices.size());
    state.counters["commands"] = double(list.commands.size());
}
BENCHMARK(BM_UiDraw)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond);

// The same screen with the hand moving a pixel each frame, as the drag hint does.
void BM_UiDrawMoving(benchmark::State& state) {
    UiBenchScene scene(int(state.range(0)), int(state.range(1)));
    rv::GameObject* hand = scene.engine.GetScene().Find("/Canvas/Hand");
    if (!scene.loaded || hand == nullptr) {
        state.SkipWithError("the showcase scene does not load");
        return;
    }
    rv::UiRect* rect = hand->GetComponent<rv::UiRect>();
    rv::UiDrawList list;
    double t = 0;
    int step = 0;
    for (auto _ : state) {
        rect->anchoredPosition.x = float(step++ % 100);
        scene.engine.ui.Draw(list, t += 1.0 / 60);
        benchmark::DoNotOptimize(list.vertices.data());
    }
}
BENCHMARK(BM_UiDrawMoving)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
    UiBenchScene scene(540, 960);
    if (!scene.loaded) {
        state.SkipWithError("the showcase scene does not load");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.engine.ui.Raycast({270, 230}));
    }
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

} // namespace
