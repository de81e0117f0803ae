/*
 * Times saving 20 integer keys to a store in a fresh temporary folder: each iteration sets all the
 * keys and ends with one Flush, and a failed flush stops the run with an error.
 */
#include "platform/store/KeyValueStore.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The usual save: a level's worth of progress keys changed, then one durable flush.
void BM_KeyValueStoreFlush20Keys(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "rv-kv-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    std::ostringstream messages;
    auto store = rv::KeyValueStore::Open(dir + "/store.db", messages);
    std::vector<std::string> keys;
    for (int i = 0; i < 20; ++i) {
        keys.push_back("12_current_last_stage_number_" + std::to_string(i));
    }
    int value = 0;
    for (auto _ : state) {
        // A new value each round, so that no write repeats what the key already holds.
        ++value;
        for (const std::string& key : keys) {
            store->SetInt(key, value);
        }
        if (!store->Flush()) {
            state.SkipWithError("flush failed");
            break;
        }
    }
    // The store is destroyed first, so that its folder is not deleted from under it.
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_KeyValueStoreFlush20Keys)->Unit(benchmark::kMicrosecond);

} // namespace
