#pragma once
// Where the game's assets are, found from the executable's own folder: "assets" beside it
// (the build tree), else "../share/rolvane" (an installed copy). Nothing about the source
// tree is compiled in, so a build or an installed copy can be moved as a whole.

#include <string>

namespace rv {

// The folder holding scene/game.json, or empty (with the places looked at in `looked`).
std::string FindAssetFolder(std::string& looked);

} // namespace rv
