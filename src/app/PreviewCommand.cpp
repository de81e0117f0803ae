/*
 * Runs the frame loop on one scene with the preview of a single piece attached, returning the
 * loop's status, or 2 when a step before it fails. The scene is read on a worker while the window
 * opens on this thread. Both must finish before the renderer is attached and the scene built.
 */
#include "app/PreviewCommand.h"

#include "app/GameTypes.h"
#include "app/PiecePreview.h"
#include "app/QuitSignals.h"
#include "app/WindowRunner.h"
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/InputScript.h"

#include <future>

namespace rv {

int PreviewCommand::Run(const AppOptions& options, std::ostream& err) {
    if (options.headless) {
        err << "rolvane preview: the preview is a window; drop --headless (with no display, set "
               "SDL_VIDEODRIVER=offscreen)\n";
        return 2;
    }
    std::vector<ScriptedInput> script;
    if (!options.ReadInputScript(script, err)) {
        return 2;
    }
    TypeRegistry registry;
    RegisterGameTypes(registry);
    Engine engine(registry);
    engine.SetLocalTime(std::make_unique<SteppedLocalTime>(SystemLocalTime().Now()));

    // With the data folder emptied in this copy, WindowRunner neither reads nor writes a window
    // placement and gives the renderer no shader cache folder.
    AppOptions windowOptions = options;
    // The game's saved window belongs to the game.
    windowOptions.dataDir.clear();
    WindowRunner window(engine);
    window.PrepareDriver(windowOptions);
    LoadErrors errors;
    std::future<bool> reading =
        std::async(std::launch::async, [&] { return engine.ReadScene(options.scenePath, errors); });
    bool opened = window.Open(windowOptions, err);
    // Waits for the worker even when the window failed to open; only from here on may this thread
    // use errors or build the scene.
    bool read = reading.get();
    if (!opened) {
        return 2;
    }
    window.Attach();
    if (!read || !engine.BuildScene(errors)) {
        errors.Print(err);
        err << "rolvane preview: the scene " << options.scenePath << " has problems\n";
        return 2;
    }
    std::string problem;
    if (!PiecePreview::Attach(engine, registry, options.scenePath, options.previewPiece, err,
                              problem)) {
        err << "rolvane preview: " << problem << "\n";
        return 2;
    }
    if (!script.empty()) {
        engine.input.Play(std::move(script));
    }
    QuitSignals::Install();
    window.Show();
    engine.Start();
    int status = window.Run(windowOptions, err);
    QuitSignals::Uninstall();
    return status;
}

} // namespace rv
