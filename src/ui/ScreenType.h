#pragma once
// The kinds of screen the screen manager shows, one at a time.

#include <cstdint>

namespace rv {

enum class ScreenType : int32_t {
    None = 0,
    Menu = 1,
    Game = 2,
    End = 3,
    Dead = 4,
    Debug = 5,
    Restart = 6,
};

// The name a scene file gives the kind: "Menu", "Game", ...
const char* ScreenTypeName(ScreenType type);

} // namespace rv
