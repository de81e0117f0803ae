/*
 * Picks the first of two folders near the executable that really holds scene/game.json, and lists
 * the refused ones for an error message.
 */
#include "app/AssetFolder.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace rv {

namespace fs = std::filesystem;

std::string FindAssetFolder(std::string& looked) {
    char* base = SDL_GetBasePath();
    fs::path exeDir = base ? fs::path(base) : fs::current_path();
    SDL_free(base);
    looked.clear();
    for (const fs::path& candidate : {exeDir / "assets", exeDir / ".." / "share" / "rolvane"}) {
        fs::path folder = candidate.lexically_normal();
        std::error_code ignored;
        // The error_code overload does not throw, so a folder that cannot be examined simply
        // counts as not found.
        if (fs::is_regular_file(folder / "scene" / "game.json", ignored)) {
            return folder.string();
        }
        looked += (looked.empty() ? "" : ", ") + folder.string();
    }
    return {};
}

} // namespace rv
