// Cost of copying a table-piece-sized template and of one frame of a scene of such copies.
#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

// The parts hang straight from the root with no components of their own, spread so that part 4
// stands at (2, 0, 1).
nlohmann::json PieceBody(int children) {
    nlohmann::json piece = {{"name", "Piece"}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < children; ++i) {
        piece["children"].push_back(
            {{"name", "Part" + std::to_string(i)}, {"position", {i * 0.5, 0, i * 0.25}}});
    }
    return piece;
}

void BM_CopyTemplate(benchmark::State& state) {
    rv::TypeRegistry registry;
    rv::RegisterGameTypes(registry);
    rv::Engine engine(registry);
    // Find looks the template up by the name given here, so the adding comes first.
    engine.GetScene().GetTemplates().Add({"Piece", "bench", PieceBody(int(state.range(0)))});
    rv::TemplateRef piece = engine.GetScene().GetTemplates().Find("Piece");
    for (auto _ : state) {
        rv::GameObject* copy = engine.GetScene().Copy(piece);
        benchmark::DoNotOptimize(copy);
        // Removal is timed along with the copy, and keeps the scene from growing by one copy per
        // iteration.
        engine.GetScene().Destroy(copy);
        engine.GetScene().ReleaseDestroyed();
    }
}
BENCHMARK(BM_CopyTemplate)->Arg(10)->Arg(50);

void BM_FrameOfPieces(benchmark::State& state) {
    rv::TypeRegistry registry;
    rv::RegisterGameTypes(registry);
    rv::Engine engine(registry);
    engine.GetScene().GetTemplates().Add({"Piece", "bench", PieceBody(50)});
    rv::TemplateRef piece = engine.GetScene().GetTemplates().Find("Piece");
    // Copies stand 10 apart along z: seven of them reach from 0 to 60 and hold 7 * 51 = 357
    // objects, made before the engine starts and outside the timed loop.
    for (int i = 0; i < state.range(0); ++i) {
        engine.GetScene().Copy(piece, rv::Vec3{0, 0, i * 10.0f}, rv::Quat{});
    }
    engine.Start();
    for (auto _ : state) {
        engine.Frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_FrameOfPieces)->Arg(7);

} // namespace
