// Cost of one physics step on a table piece (a plate with a hole, cushions, 30 more boxes and
// a ball), with the ball rolling and asleep; and of building a piece's plate.
#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/geometry/PlateMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

namespace {

// Times stepping a loaded scene and building plate geometry. Each step benchmark makes its own
// Table, whose constructor loads and starts the scene, adds the boxes and takes one step before
// timing begins. The plate benchmarks need no engine: PieceShape describes a plate with holes,
// BuildPlateMesh turns it into a mesh, and PhysicsShape::Mesh makes the collider from that.
constexpr float STEP = 0.02f;

struct Table {
    rv::TypeRegistry registry;
    // The comma expression registers the game types before the engine is constructed. It relies on
    // registry being declared first, since members are initialised in declaration order.
    rv::Engine engine{(rv::RegisterGameTypes(registry), registry)};
    rv::Rigidbody* ball = nullptr;

    Table() {
        rv::LoadErrors errors;
        engine.LoadScene(std::string(ROLVANE_SOURCE_DIR) + "/tests/fixtures/physics/table.json",
                         errors);
        engine.Start();
        rv::Scene& scene = engine.GetScene();
        // Obstacles along the sides, clear of the lane the ball rolls down.
        for (int i = 0; i < 30; ++i) {
            rv::GameObject* box = scene.CreateObject("Box" + std::to_string(i));
            box->transform.SetPosition({i % 2 == 0 ? -2.2f : 2.2f, 0.25f, 1.3f * float(i)});
            box->AddComponent<rv::BoxCollider>()->size = {0.4f, 0.5f, 0.4f};
        }
        ball = scene.Find("/Ball")->GetComponent<rv::Rigidbody>();
        Step();
    }
    void Step() {
        engine.Physics().Step(STEP,
                              engine.GetScene().GetResources().Settings<rv::PhysicsSettings>());
    }
};

void BM_StepBallRolling(benchmark::State& state) {
    Table table;
    for (auto _ : state) {
        // Once the ball slows below 1 it is relaunched at speed 12 with the timer paused, so the
        // timed steps keep a moving ball however many iterations run.
        if (table.ball->Velocity().Length() < 1) {
            state.PauseTiming();
            table.ball->SetPosition({0, 0.25f, 0});
            table.ball->SetVelocity({0, 0, 12});
            state.ResumeTiming();
        }
        table.Step();
    }
}
BENCHMARK(BM_StepBallRolling)->Unit(benchmark::kMicrosecond);

void BM_StepBallAsleep(benchmark::State& state) {
    Table table;
    table.ball->Sleep();
    for (auto _ : state) {
        table.Step();
    }
    // A ball woken during the loop would mix awake steps into the timing, so the result is
    // rejected.
    if (!table.ball->IsSleeping()) {
        state.SkipWithError("the ball woke up");
    }
}
BENCHMARK(BM_StepBallAsleep)->Unit(benchmark::kMicrosecond);

rv::PlateShape PieceShape(int holes, int segments) {
    rv::PlateShape shape;
    shape.outline = {{-3, -2}, {3, -2}, {3, 12}, {-3, 12}};
    for (int i = 0; i < holes; ++i) {
        // Three holes to a row, rows 3 apart: hole 4 has its centre at 1 * 2 - 2 = 0 across and 2
        // + 3 * 1 = 5 along.
        shape.holes.push_back({{float(i % 3) * 2 - 2, 2 + 3 * float(i / 3)}, 0.45f});
    }
    shape.segments = segments;
    return shape;
}

void BM_BuildPlateMesh(benchmark::State& state) {
    rv::PlateShape shape = PieceShape(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(rv::BuildPlateMesh(shape));
    }
}
BENCHMARK(BM_BuildPlateMesh)
    ->Args({1, 32})
    ->Args({3, 32})
    ->Args({6, 64})
    ->Unit(benchmark::kMicrosecond);

void BM_BuildPlateCollider(benchmark::State& state) {
    // The mesh is built once, outside the loop, so only making the collider is timed.
    rv::MeshData mesh = rv::BuildPlateMesh(PieceShape(int(state.range(0)), 32));
    for (auto _ : state) {
        benchmark::DoNotOptimize(rv::PhysicsShape::Mesh(mesh, {1, 1, 1}, false));
    }
}
BENCHMARK(BM_BuildPlateCollider)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace
