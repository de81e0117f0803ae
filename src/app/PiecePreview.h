#pragma once
// `rolvane preview`: one table piece in the game's window, played with the mouse or a pad from
// the ball's start point, as the game's own level 1 with the piece as its only stage (the
// borders and the ball are the game's). The scene's files are watched: when one is saved the
// scene is read again and checked; a good read replaces the templates' text and replays the
// piece, a bad one keeps the piece that was playing and shows the problems in the window and
// on stderr. The overlay key shows the solver's picture of the piece, made by `rolvane solve`
// in a process of its own so that the window keeps drawing.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <sys/types.h>

namespace rv {

class Engine;
class GameObject;
class Text;
class TypeRegistry;

class PiecePreview : public Component {
public:
    static constexpr const char* OVERLAY_KEY = "o";
    static constexpr const char* REPLAY_KEY = "r";
    // How often the files are looked at, seconds.
    static constexpr double CHECK_SECONDS = 0.5;
    // The solver's grid for the picture: coarse enough to come in seconds.
    static constexpr int SOLVE_ANGLES = 60;
    static constexpr int SOLVE_PULLS = 16;
    static constexpr int SOLVE_MOMENTS = 4;
    static constexpr int SOLVE_WORKERS = 3;

    // Sets a loaded scene that has not started to play `piece` alone and adds the preview to
    // it; nullptr with what is wrong when the scene has no such piece.
    // `registry` (the engine's) reads the files again; it outlives the preview.
    static PiecePreview* Attach(Engine& engine, const TypeRegistry& registry,
                                const std::string& scenePath, const std::string& piece,
                                std::ostream& err, std::string& problem);
    ~PiecePreview() override;

    // Whether a scene file was saved since the last look (and notes the new times).
    bool FilesChanged();
    // Reads the scene again. On problems they are shown and printed, the piece in play stays,
    // and false is returned; otherwise the templates take the new text and the piece replays.
    bool Reload();
    // The problems of the last read that had any, empty once a read is good again.
    const std::string& Problems() const { return problems_; }
    // The piece from its start again.
    void Replay();
    void ToggleOverlay();
    bool OverlayShown() const { return overlay_.Get() != nullptr; }
    bool Solving() const { return solver_ > 0; }
    // The solver's picture of the piece as it is now, once made; empty before.
    const std::string& PicturePath() const { return picturePath_; }

    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Setup(const TypeRegistry& registry, const std::string& scenePath, const std::string& piece,
               std::ostream& err);
    std::map<std::filesystem::path, std::filesystem::file_time_type> FileTimes() const;
    void ShowProblems();
    void StartSolver();
    void StopSolver();
    void PollSolver();
    void BuildOverlay();
    GameObject* NewCanvas(const char* name, int sortOrder);
    Text* NewText(GameObject* parent, const std::string& text, float size, float top, float height);
    void LevelManager_OnLevelEnded(bool completed);

    const TypeRegistry* registry_ = nullptr;
    std::string scenePath_;
    std::string piece_;
    std::ostream* err_ = nullptr;
    std::map<std::filesystem::path, std::filesystem::file_time_type> times_;
    double nextCheck_ = 0;
    std::string problems_;
    Handle<GameObject> problemCard_;
    Handle<GameObject> overlay_;
    // After a level's end, the unscaled time at which the piece replays; negative: none due.
    double replayAt_ = -1;
    pid_t solver_ = 0;
    std::string solverPicture_;
    std::string solverLog_;
    std::string picturePath_;
    std::string solverProblem_;
};

} // namespace rv
