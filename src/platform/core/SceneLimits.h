#pragma once
// How much scene data the loader accepts. Far above anything the game ships (its largest file
// is 13 KB, nested 14 deep), low enough that a broken or hostile file is refused with a
// message instead of exhausting the stack, the memory or the player's patience.

#include <cstddef>
#include <cstdint>

namespace rv {

struct SceneLimits {
    // Bytes of one scene or included file.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 4u << 20;
    // Lists and objects within lists and objects, in one file.
    static constexpr int MAX_NESTING = 64;
    // Copies of templates within copies of templates, in one tree.
    static constexpr int MAX_TEMPLATE_DEPTH = 2000;
    // Objects one build (the scene, or one copy of a template) may make.
    static constexpr size_t MAX_OBJECTS = 100000;
};

} // namespace rv
