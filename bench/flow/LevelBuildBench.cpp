// Cost of building a level of the game scene (the restart path: clear, then start), which
// runs inside one frame and must not make it stutter.
#include "app/GameTypes.h"
#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RestartLevel(benchmark::State& state) {
    rv::TypeRegistry registry;
    rv::RegisterGameTypes(registry);
    rv::Engine engine(registry);
    engine.SetRandom(std::make_unique<rv::SeededRandom>(1));
    rv::LoadErrors errors;
    if (!engine.LoadScene(std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json", errors)) {
        state.SkipWithError("the game scene does not load");
        return;
    }
    // Level 1 of the table, or a drawn level past it.
    engine.Store().SetInt(rv::LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, int(state.range(0)));
    engine.Start();
    rv::LevelManager* manager = rv::LevelManager::Instance();
    for (auto _ : state) {
        manager->DeadScreenOnRestart();
        engine.GetScene().ReleaseDestroyed();
    }
}
BENCHMARK(BM_RestartLevel)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
