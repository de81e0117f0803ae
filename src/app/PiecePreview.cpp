/*
 * Runs one piece over and over inside the real game, with three things driven from OnUpdate: a
 * look at the scene files' times, the replay of the piece, and a solver child process. Attach
 * changes the loaded scene and adds the component, and Setup gives it its paths and its baseline
 * of file times. A changed file leads to Reload, which tries the files in a separate engine and
 * copies the templates over only if that found no problem. The solver's state lies in solver_,
 * picturePath_ and solverProblem_: StartSolver resets them, PollSolver fills in the outcome, and
 * BuildOverlay draws whichever applies.
 */
#include "app/PiecePreview.h"

#include "flow/Generator.h"
#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/LoadErrors.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "ui/ScreenType.h"
#include "ui/UiManager.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It hands the solver process the same environment
// as this one.
extern char** environ;

namespace rv {

namespace {

namespace fs = std::filesystem;

// Seconds between a level's end and the piece starting again.
constexpr double REPLAY_SECONDS = 1.5;
// Lines of problems the card has room for; stderr has them all.
constexpr int SHOWN_PROBLEM_LINES = 12;
// Characters a line of the card holds at its font size.
constexpr size_t CARD_LINE_CHARACTERS = 52;
// Higher than the overlay's order, since both canvases can be up at the same time.
constexpr int PROBLEM_SORT_ORDER = 1200;
constexpr int OVERLAY_SORT_ORDER = 1150;
constexpr Rgba PANEL{0.07f, 0.09f, 0.13f, 0.92f};
constexpr Rgba PROBLEM_TEXT{1.0f, 0.62f, 0.55f, 1};
constexpr Rgba WHITE{1, 1, 1, 1};

// The text cut into lines the card can hold, at a blank or a slash where there is one; `lines`
// is how many it has, `cut` whether some were left out.
std::string Wrapped(const std::string& text, int maxLines, int& lines, bool& cut) {
    // A line is cut after its last blank or slash within 52 characters, but only if that lies past
    // index 26. With 60 characters and a blank at index 40, the first line takes 41 and the next
    // holds two blanks and the other 19. The lower bound also guarantees progress: a break at one
    // of the two blanks just put in front would take off no more than the next round adds, and the
    // loop would not end.
    std::string out;
    lines = 0;
    cut = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The body runs at least once, so an empty line of the text still takes up a line of the
        // card.
        do {
            // Tested before a line is added, so cut is set only when something is really left
            // over; text that fills maxLines exactly is not marked as cut.
            if (lines == maxLines) {
                cut = true;
                return out;
            }
            size_t take = line.size();
            if (take > CARD_LINE_CHARACTERS) {
                size_t at = line.find_last_of(" /", CARD_LINE_CHARACTERS - 1);
                take = at != std::string::npos && at > CARD_LINE_CHARACTERS / 2
                           ? at + 1
                           : CARD_LINE_CHARACTERS;
            }
            out += (lines ? "\n" : "") + line.substr(0, take);
            line = take < line.size() ? "  " + line.substr(take) : std::string();
            ++lines;
        } while (!line.empty());
    }
    return out;
}

} // namespace

// Nothing in the scene is changed until both checks have passed, so a nullptr return leaves it as
// it was loaded.
PiecePreview* PiecePreview::Attach(Engine& engine, const TypeRegistry& registry,
                                   const std::string& scenePath, const std::string& piece,
                                   std::ostream& err, std::string& problem) {
    Scene& scene = engine.GetScene();
    LevelManager* manager = scene.FindComponent<LevelManager>();
    Generator* generator = manager ? manager->generator.Get() : nullptr;
    if (generator == nullptr) {
        problem = "the scene has no level controller with a generator";
        return nullptr;
    }
    TemplateRef found;
    // The names are gathered along the way so that the message for an unknown piece can list the
    // valid ones.
    std::string names;
    for (const TemplateRef& t : generator->AllLevelTemplates()) {
        if (t && t.Name() == piece) {
            found = t;
        }
        if (t) {
            names += (names.empty() ? "" : ", ") + t.Name();
        }
    }
    if (!found) {
        problem = "'" + piece + "' is not a piece of the generator's pools (" + names + ")";
        return nullptr;
    }
    // The game's own level 1, with this piece as its only stage.
    generator->stages = {Generator::Stage{{found}}};
    manager->isTest = false;
    // With 0 levels completed, the next one is level 1, the only stage there is.
    manager->SetLastCompletedLevelNumber(0);
    GameObject* object = scene.CreateObject("PiecePreview");
    PiecePreview* preview = object->AddComponent<PiecePreview>();
    preview->Setup(registry, scenePath, piece, err);
    return preview;
}

// Keeps the addresses of registry and err, so both must outlive the component. The times taken
// here are the baseline, so the first look in OnUpdate does not reload files that have not changed
// since.
void PiecePreview::Setup(const TypeRegistry& registry, const std::string& scenePath,
                         const std::string& piece, std::ostream& err) {
    registry_ = &registry;
    scenePath_ = scenePath;
    piece_ = piece;
    err_ = &err;
    times_ = FileTimes();
    LevelManager::OnLevelEnded.Subscribe(this, &PiecePreview::LevelManager_OnLevelEnded);
}

// After OnDestroy this finds no solver and does nothing; without it, the child process is still
// ended here.
PiecePreview::~PiecePreview() {
    StopSolver();
}

void PiecePreview::OnDestroy() {
    LevelManager::OnLevelEnded.Unsubscribe(this, &PiecePreview::LevelManager_OnLevelEnded);
    StopSolver();
}

std::map<fs::path, fs::file_time_type> PiecePreview::FileTimes() const {
    // Every scene file: the scene's includes and the pieces' files lie in its folder.
    std::map<fs::path, fs::file_time_type> times;
    // The error_code overloads do not throw, so a file that vanishes while an editor saves cannot
    // bring down the window. An error in stepping through the folder ends the walk with the files
    // found so far.
    std::error_code ec;
    fs::path folder = fs::path(scenePath_).parent_path();
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json") {
            times[it->path()] = it->last_write_time(ec);
        }
    }
    return times;
}

// Compares whole maps, so a file added or removed counts as a change just as a new time does. The
// new times are stored before the caller reloads, so a broken file is reported once per save and
// not at every look.
bool PiecePreview::FilesChanged() {
    auto now = FileTimes();
    if (now == times_) {
        return false;
    }
    times_ = std::move(now);
    return true;
}

bool PiecePreview::Reload() {
    // A fresh engine reads and checks the files dry: no hook runs, nothing of the game moves.
    Engine fresh(*registry_);
    LoadErrors errors;
    bool read = fresh.ReadScene(scenePath_, errors);
    // The templates are searched only after a successful read. A piece that was renamed or deleted
    // is turned into a problem like the others, so the old one plays on.
    TemplateRef piece = read ? fresh.GetScene().GetTemplates().Find(piece_) : TemplateRef();
    if (read && !piece) {
        errors.Add(scenePath_, "", "templates", "there is no longer a piece named " + piece_);
    }
    if (!errors.Empty()) {
        std::ostringstream text;
        errors.Print(text);
        // Kept whole for Problems() and stderr; only the card shortens it.
        problems_ = text.str();
        *err_ << "rolvane preview: keeping the last good " << piece_ << ":\n" << problems_;
        err_->flush();
        ShowProblems();
        return false;
    }
    problems_.clear();
    if (GameObject* card = problemCard_.Get()) {
        GetScene().Destroy(card);
    }
    // The templates take the new text in place, so every reference to one reads it.
    Templates& templates = GetScene().GetTemplates();
    // Templates the files no longer contain stay in the running scene, as nothing is removed here.
    // Known ones get a new body and file in the same TemplateDef, and new names are added.
    for (const auto& [name, def] : fresh.GetScene().GetTemplates().All()) {
        if (TemplateDef* mine = templates.FindForEdit(name)) {
            mine->body = def.body;
            mine->file = def.file;
        } else {
            templates.Add(def);
        }
    }
    // Comes after the new bodies are in place and before Replay starts the piece from them.
    if (LevelManager* manager = LevelManager::Instance()) {
        if (Generator* generator = manager->generator.Get()) {
            generator->ForgetShapes();
        }
    }
    *err_ << "rolvane preview: " << piece_ << " reloaded\n";
    err_->flush();
    Replay();
    // StartSolver also ends a run still working on the old text. An overlay that is open keeps its
    // present content until PollSolver rebuilds it.
    if (OverlayShown() || Solving()) {
        // The picture was of the piece as it was.
        StartSolver();
    }
    return true;
}

void PiecePreview::Replay() {
    // Drops a replay that is still due, so pressing the key shortly after a level's end does not
    // lead to a second restart.
    replayAt_ = -1;
    LevelManager* manager = LevelManager::Instance();
    if (manager == nullptr) {
        return;
    }
    // After a won level the store says level 2; the piece is level 1.
    manager->SetLastCompletedLevelNumber(0);
    manager->DeadScreenOnRestart();
    if (UiManager* ui = GetScene().FindComponent<UiManager>()) {
        ui->HideCurrentAndShow(ScreenType::Menu);
    }
}

// Only notes the time, and OnUpdate does the restart: a level that ends at 10.0 replays in the
// first update at or after 11.5. Unscaled time keeps the wait independent of the game's time
// scale.
void PiecePreview::LevelManager_OnLevelEnded(bool) {
    replayAt_ = GetEngine().clock.UnscaledTime() + REPLAY_SECONDS;
}

void PiecePreview::OnUpdate() {
    Engine& engine = GetEngine();
    double now = engine.clock.UnscaledTime();
    // nextCheck_ starts at 0, so the first update already looks; after that at least CHECK_SECONDS
    // pass between looks, which spares a walk of the folder in every frame.
    if (now >= nextCheck_) {
        nextCheck_ = now + CHECK_SECONDS;
        if (FilesChanged()) {
            Reload();
        }
    }
    if (engine.input.GetKeyDown(OVERLAY_KEY)) {
        ToggleOverlay();
    }
    // replayAt_ is negative when none is due, so it has to be tested before it is compared with
    // the time.
    if (engine.input.GetKeyDown(REPLAY_KEY) || (replayAt_ >= 0 && now >= replayAt_)) {
        Replay();
    }
    PollSolver();
}

GameObject* PiecePreview::NewCanvas(const char* name, int sortOrder) {
    GameObject* root = GetScene().CreateObject(name);
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sortOrder = sortOrder;
    canvas->matchWidthOrHeight = 1;
    return root;
}

// top is the distance down from the parent's upper edge, hence the minus sign below. The anchors
// span the parent's width, and -40 with a centred pivot leaves 20 units free on each side.
Text* PiecePreview::NewText(GameObject* parent, const std::string& text, float size, float top,
                            float height) {
    GameObject* object = GetScene().CreateObject("Text", &parent->transform);
    UiRect* rect = object->AddComponent<UiRect>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->anchoredPosition = {0, -top};
    rect->sizeDelta = {-40, height};
    Text* label = object->AddComponent<Text>();
    label->font = GetScene().GetResources().Find<Font>("main");
    label->text = text;
    label->fontSize = size;
    label->color = WHITE;
    label->alignment = Text::Align::Left;
    label->verticalAlignment = Text::VerticalAlign::Top;
    // The labels and panels take no pointer hits, so the piece can still be played with the mouse
    // beneath them.
    label->raycastTarget = false;
    return label;
}

// Replaces an earlier card instead of stacking a second one, as several bad saves can follow each
// other.
void PiecePreview::ShowProblems() {
    if (GameObject* card = problemCard_.Get()) {
        GetScene().Destroy(card);
    }
    int lines = 0;
    bool cut = false;
    std::string shown = Wrapped(problems_, SHOWN_PROBLEM_LINES, lines, cut);
    if (cut) {
        shown += "\n... (all of them on stderr)";
        // The note needs a line of its own in the panel's height: 12 lines and the note make 13,
        // so the panel is 80 + 20 * 13 = 340 units high.
        ++lines;
    }
    GameObject* root = NewCanvas("PreviewProblems", PROBLEM_SORT_ORDER);
    GameObject* panel = GetScene().CreateObject("Panel", &root->transform);
    UiRect* rect = panel->AddComponent<UiRect>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {0, 80 + 20 * float(lines)};
    UiImage* fill = panel->AddComponent<UiImage>();
    fill->color = PANEL;
    fill->raycastTarget = false;
    NewText(panel, "Problems in the scene's files; still playing\nthe last good " + piece_ + ":",
            17, 12, 44);
    NewText(panel, shown, 15, 62, 20 * float(lines + 1))->color = PROBLEM_TEXT;
    problemCard_ = root;
}

void PiecePreview::ToggleOverlay() {
    if (GameObject* overlay = overlay_.Get()) {
        GetScene().Destroy(overlay);
        // Cleared at once, because OverlayShown() reads this handle and PollSolver would otherwise
        // take the overlay for open.
        overlay_ = nullptr;
        return;
    }
    // A finished picture is shown again without another run, and a run in progress is left to
    // finish. After a failure there is no picture, so opening the overlay tries again.
    if (picturePath_.empty() && !Solving()) {
        StartSolver();
    }
    BuildOverlay();
}

// Builds everything anew from the solver's current state, so it serves both for opening the
// overlay and for refreshing it when a run ends.
void PiecePreview::BuildOverlay() {
    if (GameObject* old = overlay_.Get()) {
        GetScene().Destroy(old);
    }
    GameObject* root = NewCanvas("PreviewOverlay", OVERLAY_SORT_ORDER);
    GameObject* panel = GetScene().CreateObject("Panel", &root->transform);
    UiRect* rect = panel->AddComponent<UiRect>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {0, 370};
    UiImage* fill = panel->AddComponent<UiImage>();
    fill->color = PANEL;
    fill->raycastTarget = false;
    NewText(panel, "The solver's shots of " + piece_, 17, 14, 30);
    std::string error;
    std::shared_ptr<Image> picture;
    if (!picturePath_.empty()) {
        picture = Sprite::ReadPicture(picturePath_, error);
    }
    if (picture) {
        GameObject* image = GetScene().CreateObject("Picture", &panel->transform);
        UiRect* at = image->AddComponent<UiRect>();
        at->anchorMin = {0.5f, 1};
        at->anchorMax = {0.5f, 1};
        at->pivot = {0.5f, 1};
        // From 48 units down, a picture of at most 250 units ends at 298, clear of the caption at
        // 306, which ends at 366 in a panel of 370.
        at->anchoredPosition = {0, -48};
        // The picture keeps its shape inside 480 x 250 units.
        float scale = std::min(480.0f / float(picture->width), 250.0f / float(picture->height));
        // One factor for both sides, the smaller of the two that fit: a picture of 960 x 250 gets
        // min(0.5, 1) = 0.5 and is shown as 480 x 125.
        at->sizeDelta = {float(picture->width) * scale, float(picture->height) * scale};
        auto sprite = std::make_shared<Sprite>();
        sprite->file = picturePath_;
        sprite->image = picture;
        UiImage* shown = image->AddComponent<UiImage>();
        shown->sprite = sprite;
        shown->raycastTarget = false;
        NewText(panel,
                "angle across, pull up: green sunk, grey stopped, red hazard,\nblue out of "
                "bounds, violet fell, yellow undecided;\nwhite box: the most forgiving shot",
                14, 306, 60);
    } else {
        // The order matters: a failure is named first, then a run in progress. What remains is a
        // picture file that could not be read, with the reason ReadPicture gave.
        std::string state = !solverProblem_.empty() ? "The solver failed: " + solverProblem_
                            : Solving()             ? "Solving the piece in the background..."
                                                    : "No picture: " + error;
        int lines = 0;
        bool cut = false;
        NewText(panel, Wrapped(state, 6, lines, cut), 16, 60, 140);
    }
    overlay_ = root;
}

// Returns as soon as the child has been started; its result is collected by PollSolver in a later
// update.
void PiecePreview::StartSolver() {
    // Runs of this preview share the same file names, so the old child must be gone before a new
    // one writes to them.
    StopSolver();
    solverProblem_.clear();
    picturePath_.clear();
    // The process id keeps the files of two previews of the same piece apart.
    std::string base = (fs::temp_directory_path() /
                        ("rolvane-preview-" + std::to_string(::getpid()) + "-" + piece_))
                           .string();
    solverPicture_ = base + ".png";
    solverLog_ = base + ".log";
    std::error_code ec;
    // With the old picture gone, one that exists after the run was made by that run. That there
    // may be none yet is no error, so ec is not looked at.
    fs::remove(solverPicture_, ec);
    // The same executable, its own arguments, no shell between.
    std::vector<std::string> args = {"rolvane",   "solve",
                                     "--scene",   scenePath_,
                                     "--piece",   piece_,
                                     "--png",     solverPicture_,
                                     "--angles",  std::to_string(SOLVE_ANGLES),
                                     "--pulls",   std::to_string(SOLVE_PULLS),
                                     "--moments", std::to_string(SOLVE_MOMENTS),
                                     "--workers", std::to_string(SOLVE_WORKERS)};
    // These pointers lead into the strings of args, which must therefore stay alive and unchanged
    // until the spawn. The closing nullptr marks the end of the list for posix_spawn.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The solver's normal output is dropped. Its stderr goes to the log, emptied on opening, so
    // that PollSolver finds only this run's messages there.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, solverLog_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not set errno. On failure solver_ stays
    // 0, so there is no child to poll or stop.
    if (failed != 0) {
        solverProblem_ = std::string("cannot start the solver: ") + std::strerror(failed);
        return;
    }
    solver_ = pid;
}

// Asks the child to end, then waits until it has, which blocks the caller for that long but leaves
// no zombie process. Setting solver_ to 0 makes a second call harmless, as when the destructor
// follows OnDestroy.
void PiecePreview::StopSolver() {
    if (solver_ > 0) {
        kill(solver_, SIGTERM);
        waitpid(solver_, nullptr, 0);
        solver_ = 0;
    }
}

void PiecePreview::PollSolver() {
    if (solver_ <= 0) {
        return;
    }
    int status = 0;
    // WNOHANG makes this return 0 at once while the child still runs, so the window keeps drawing.
    if (waitpid(solver_, &status, WNOHANG) != solver_) {
        return;
    }
    // The child has been reaped, and the system may give its id to another process; StopSolver
    // must not send a signal to it.
    solver_ = 0;
    // A run counts as good only if it ended by itself, with status 0, and left a picture. Being
    // killed by a signal or ending without the file is a failure.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(solverPicture_)) {
        picturePath_ = solverPicture_;
    } else {
        // Its last line says why.
        std::ifstream log(solverLog_);
        std::string line, last;
        while (std::getline(log, line)) {
            if (!line.empty()) {
                last = line;
            }
        }
        solverProblem_ = last.empty() ? "it ended without a picture" : last;
        *err_ << "rolvane preview: the solver failed: " << solverProblem_ << "\n";
    }
    // With the overlay closed the outcome is merely kept, and ToggleOverlay uses it the next time
    // it opens.
    if (OverlayShown()) {
        BuildOverlay();
    }
}

} // namespace rv
