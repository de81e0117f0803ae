// libFuzzer target: any bytes as the scene file, in a copy of the game's scene folder so that
// includes reach real pieces, folders and missing names. The loader must load or reject;
// a crash, a hang, a leak or a sanitizer report is a finding (see `make fuzz`).
#include "app/GameTypes.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct FuzzFolder {
    fs::path scene;
    rv::TypeRegistry registry;

    FuzzFolder() {
        fs::path dir = fs::temp_directory_path() / ("rolvane-fuzz-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::copy(fs::path(ROLVANE_SOURCE_DIR) / "assets/scene", dir, fs::copy_options::recursive);
        scene = dir / "fuzz.json";
        rv::RegisterGameTypes(registry);
    }
    ~FuzzFolder() {
        std::error_code ec;
        fs::remove_all(scene.parent_path(), ec);
    }
};

FuzzFolder& Folder() {
    static FuzzFolder folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzFolder& folder = Folder();
    {
        std::ofstream out(folder.scene, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    rv::Engine engine(folder.registry);
    engine.SetRandom(std::make_unique<rv::SeededRandom>(1));
    rv::LoadErrors errors;
    engine.LoadScene(folder.scene.string(), errors);
    return 0;
}
