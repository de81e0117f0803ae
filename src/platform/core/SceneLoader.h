#pragma once
// Reads a scene file (and the files it includes) into a Scene. Everything is checked
// before anything is built: every problem is reported, all of them in one run.

#include "platform/core/LoadErrors.h"

#include <string>

namespace rv {

class Scene;

class SceneLoader {
public:
    // Fills templates, resources and settings, then builds the scene's objects and runs
    // their creation hooks. Returns false, with the problems in errors, when the data is
    // bad; then the scene holds no objects.
    static bool Load(Scene& scene, const std::string& path, LoadErrors& errors);
};

} // namespace rv
