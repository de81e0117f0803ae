#pragma once
// Reads a scene file (and the files it includes) into a Scene. Everything is checked
// before anything is built: every problem is reported, all of them in one run.

#include "platform/core/LoadErrors.h"

#include <memory>
#include <string>

namespace rv {

class Scene;

class SceneLoader {
public:
    SceneLoader();
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // Fills templates, resources and settings, then builds the scene's objects and runs
    // their creation hooks. Returns false, with the problems in errors, when the data is
    // bad; then the scene holds no objects.
    static bool Load(Scene& scene, const std::string& path, LoadErrors& errors);

    // Load in two halves. Read fills templates, resources and settings and checks the whole
    // scene by a dry build: it runs no hook and creates nothing outside the scene, so it may
    // run on another thread while nothing else touches the scene. Build then makes the
    // objects and runs their creation hooks.
    bool Read(Scene& scene, const std::string& path, LoadErrors& errors);
    bool Build(Scene& scene, LoadErrors& errors);

private:
    struct Files;
    std::unique_ptr<Files> files_;
};

} // namespace rv
