// Every file in tests/fixtures/fuzz (the kinds of bad file a hostile level designer writes,
// and what the fuzzer found) loads or is rejected with the game's own types, beside a copy
// of the game's scene folder as the fuzzer sees it. Before, most of these aborted the game.
#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

TEST(FuzzFixturesTest, EachFileLoadsOrIsRejectedWithItsProblems) {
    fs::path dir = fs::path(::testing::TempDir()) / "fuzz-fixtures";
    fs::remove_all(dir);
    fs::copy(fs::path(ROLVANE_SOURCE_DIR) / "assets/scene", dir, fs::copy_options::recursive);
    TypeRegistry registry;
    RegisterGameTypes(registry);
    size_t files = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(ROLVANE_SOURCE_DIR) / "tests/fixtures/fuzz")) {
        const std::string name = entry.path().filename().string();
        fs::copy_file(entry.path(), dir / name, fs::copy_options::overwrite_existing);
        Engine engine(registry);
        LoadErrors errors;
        bool loaded = engine.LoadScene((dir / name).string(), errors);
        // Only files named valid-* are good scenes.
        EXPECT_EQ(loaded, name.starts_with("valid-")) << name;
        EXPECT_EQ(errors.Empty(), loaded) << name;
        // Every problem names a file of the scene.
        for (const LoadError& error : errors.All()) {
            EXPECT_EQ(error.file.rfind(dir.string(), 0), 0u) << name << ": " << error.ToString();
        }
        ++files;
    }
    EXPECT_GE(files, 15u);
}

} // namespace
} // namespace rv::test
