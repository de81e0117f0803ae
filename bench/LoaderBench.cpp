// Cost of loading deep chains of templates, and of looking a component up among many.
#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Templates T0..T(n-1), each holding a copy of the one before; the scene copies the last.
std::string WriteChain(int n) {
    std::string text = R"({"templates": {"T0": {"name": "T0"})";
    for (int i = 1; i < n; ++i) {
        text += ",\n\"T" + std::to_string(i) + "\": {\"name\": \"T" + std::to_string(i) +
                "\", \"children\": [{\"template\": \"T" + std::to_string(i - 1) + "\"}]}";
    }
    text += "},\n\"objects\": [{\"template\": \"T" + std::to_string(n - 1) + "\"}]}";
    std::string path = (std::filesystem::temp_directory_path() /
                        ("rolvane-bench-chain-" + std::to_string(n) + ".json"))
                           .string();
    std::ofstream(path) << text;
    return path;
}

void BM_LoadTemplateChain(benchmark::State& state) {
    rv::TypeRegistry registry;
    rv::RegisterGameTypes(registry);
    std::string path = WriteChain(int(state.range(0)));
    for (auto _ : state) {
        rv::Engine engine(registry);
        rv::LoadErrors errors;
        if (!engine.LoadScene(path, errors)) {
            state.SkipWithError("the chain did not load");
        }
    }
    std::filesystem::remove(path);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadTemplateChain)->Arg(750)->Arg(1500)->Unit(benchmark::kMillisecond)->Complexity();

class Crowd : public rv::Component {};
class Other : public rv::Component {};

// What each of n components pays per frame to find another on its object.
void BM_GetComponentAmongMany(benchmark::State& state) {
    rv::TypeRegistry registry;
    rv::RegisterGameTypes(registry);
    rv::Engine engine(registry);
    rv::GameObject* object = engine.GetScene().CreateObject("Crowd");
    for (int i = 0; i < state.range(0); ++i) {
        object->AddComponent<Crowd>();
    }
    object->AddComponent<Other>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(object->GetComponent<Other>());
    }
}
BENCHMARK(BM_GetComponentAmongMany)->Arg(10)->Arg(1000);

} // namespace
