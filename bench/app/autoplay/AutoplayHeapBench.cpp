// The live heap over a long session: the autoplay bot plays the game scene in process, level
// after level, through the pointer. Once every piece has been built, a level leaves nothing
// behind when it goes: the heap at the start of level 100 is within 100 KB of the heap at the
// start of level 40 (the store's saved piece lists of the drawn levels are all that may
// grow). The heap is malloc's count of bytes in use, so Bullet's and SQLite's allocations
// count as well as the game's own.
#include "app/GameTypes.h"
#include "app/autoplay/AutoPlayer.h"
#include "flow/Generator.h"
#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/services/AnalyticsServices.h"
#include "platform/store/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FIRST_LEVEL = 40;
constexpr int LAST_LEVEL = 100;
constexpr double MOST_GROWTH_KB = 100;
// Far more than 100 levels take, so a bot stuck on a level ends the run.
constexpr long MOST_FRAMES = 2'000'000;

double LiveKilobytes() {
    return double(mallinfo2().uordblks) / 1024.0;
}

void BM_AutoplayLiveHeap(benchmark::State& state) {
    const std::string scene = std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
    for (auto _ : state) {
        std::string problem;
        // Forked before any engine exists, as the executable does.
        auto shots = rv::ShotServer::Start(scene, rv::SweepGrid{}, rv::ShotSweep::DefaultWorkers(),
                                           std::cerr, problem);
        if (!shots) {
            state.SkipWithError(problem.c_str());
            return;
        }
        rv::TypeRegistry registry;
        rv::RegisterGameTypes(registry);
        rv::Engine engine(registry);
        engine.SetRandom(std::make_unique<rv::SeededRandom>(5));
        engine.SetLocalTime(
            std::make_unique<rv::SteppedLocalTime>(rv::DateTime{2026, 12, 22, 10, 0, 0}));
        // A store on disk and analytics written to files, as the executable has them.
        std::filesystem::path data =
            std::filesystem::temp_directory_path() / ("rolvane-heap-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine.SetStore(rv::KeyValueStore::Open((data / "store.db").string(), std::cerr));
        engine.SetAnalytics(rv::AnalyticsServices::InFolder(data.string()));
        rv::LoadErrors errors;
        if (!engine.LoadScene(scene, errors)) {
            state.SkipWithError("the game scene does not load");
            return;
        }
        rv::AutoPlayer bot(engine, *shots, 0, 5, std::cerr);
        engine.Start();
        rv::LevelManager* manager = rv::LevelManager::Instance();
        // Every piece built once before the first measure, with what is made only when it is
        // first used: its meshes (measured for its length) and its collision shapes (built on
        // the first physics step that sees it), so that those caches do not read as growth.
        rv::Generator* generator = manager->generator.Get();
        std::vector<rv::GameObject*> copies;
        for (const rv::TemplateRef& piece : generator->AllLevelTemplates()) {
            if (rv::GameObject* copy = engine.GetScene().Copy(piece, {0, -500, 0}, rv::Quat{})) {
                if (rv::Level* level = copy->GetComponent<rv::Level>()) {
                    level->ZSize();
                }
                copies.push_back(copy);
            }
        }
        engine.Frame(1.0f / 60.0f);
        for (rv::GameObject* copy : copies) {
            engine.GetScene().Destroy(copy);
        }
        engine.GetScene().ReleaseDestroyed();
        double first = -1, last = -1;
        int reported = 0;
        long frames = 0;
        for (; frames < MOST_FRAMES && last < 0; ++frames) {
            bot.BeforeFrame();
            engine.Frame(1.0f / 60.0f);
            int level = manager->LastCompletedLevelNumber() + 1;
            if (level == FIRST_LEVEL && first < 0) {
                first = LiveKilobytes();
            }
            // The way between the two, so that a leak reads as a slope and a cache as a step.
            if (level % 10 == 0 && level != reported) {
                reported = level;
                std::cerr << "level " << level << ": " << LiveKilobytes() << " KB live\n";
            }
            if (level == LAST_LEVEL) {
                last = LiveKilobytes();
            }
        }
        if (last < 0) {
            state.SkipWithError("the bot did not reach level 100");
            return;
        }
        engine.Quit();
        std::filesystem::remove_all(data);
        std::cerr << "live heap: " << first << " KB at level 40, " << last << " KB at level 100\n";
        state.counters["heap_level_40_kb"] = first;
        state.counters["heap_level_100_kb"] = last;
        state.counters["growth_kb"] = last - first;
        state.counters["frames"] = double(frames);
        if (last - first > MOST_GROWTH_KB) {
            state.SkipWithError("the live heap grew by more than 100 KB from level 40 to 100");
        }
    }
}
BENCHMARK(BM_AutoplayLiveHeap)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
