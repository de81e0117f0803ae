// The piece preview's reload, in process, on a copy of the game's scene folder: a saved piece
// file replays the piece as written; a file with problems keeps the piece in play and shows
// the problems in the window and on stderr; mending the file takes the card away again.
#include "app/PiecePreview.h"
#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "support/GameHarness.h"
#include "support/RunRolvane.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

constexpr const char* PIECE = "Medium_Bumpers";

struct PiecePreviewTest : ::testing::Test {
    void SetUp() override {
        base = fs::temp_directory_path() / ("rolvane-preview-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        // The scene folder is copied, so that the test may edit it; the rest is the game's.
        fs::path assets = fs::path(ROLVANE_SOURCE_DIR) / "assets";
        fs::copy(assets / "scene", base / "scene", fs::copy_options::recursive);
        for (const char* folder : {"fonts", "sprites", "shaders", "sounds"}) {
            fs::create_directory_symlink(assets / folder, base / folder);
        }
        pieceFile = base / "scene" / "pieces" / "medium_bumpers.json";
        std::ifstream in(pieceFile);
        original = json::parse(in);
    }
    void TearDown() override { fs::remove_all(base); }

    // Writes the piece file and moves its time on, as an editor's save does.
    void Save(const std::string& text) {
        auto before = fs::last_write_time(pieceFile);
        std::ofstream(pieceFile) << text;
        fs::last_write_time(pieceFile, before + std::chrono::seconds(1));
    }
    void SaveWithMarker(const std::string& markerType) {
        json edited = original;
        json marker = {{"name", "Marker"}, {"position", {0, 0, 0}}};
        if (!markerType.empty()) {
            marker["components"] = json::array({{{"type", markerType}}});
        }
        edited["templates"][PIECE]["children"].push_back(marker);
        Save(edited.dump(2));
    }

    // The piece being played: the stage after the opening border.
    static Level* Piece() {
        const auto& stages = LevelManager::Instance()->CurrentStages();
        return stages.empty() ? nullptr : stages[0].Get();
    }
    static bool HasMarker(Level* piece) {
        for (Transform* child : piece->Object().transform.Children()) {
            if (child->Object().name == "Marker") {
                return true;
            }
        }
        return false;
    }

    fs::path base, pieceFile;
    json original;
};

TEST_F(PiecePreviewTest, ASavedFileReplaysThePieceAndOneWithProblemsKeepsTheLastGoodOne) {
    GameHarness game((base / "scene" / "game.json").string());
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    std::ostringstream err;
    std::string problem;
    PiecePreview* preview =
        PiecePreview::Attach(game.engine(), game.registry(),
                             (base / "scene" / "game.json").string(), PIECE, err, problem);
    ASSERT_NE(preview, nullptr) << problem;
    game.Start();
    game.Frames(10);
    Level* first = Piece();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(LevelManager::Instance()->CurrentStagesCount(), 1) << "the piece alone";
    EXPECT_FALSE(HasMarker(first));
    const int frames = int(PiecePreview::CHECK_SECONDS / GameHarness::FRAME_SECONDS) + 2;

    // A good save: the piece replays from the new text.
    SaveWithMarker("");
    game.Frames(frames);
    EXPECT_TRUE(preview->Problems().empty()) << preview->Problems();
    Level* edited = Piece();
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited, first) << "a fresh copy";
    EXPECT_TRUE(HasMarker(edited));
    EXPECT_NE(err.str().find("reloaded"), std::string::npos) << err.str();

    // Saves with problems: each named on stderr and on the card, the piece in play untouched.
    struct Bad {
        const char* what;
        std::function<void()> save;
        const char* names;
    };
    const Bad bad[] = {
        {"unknown component", [&] { SaveWithMarker("NoSuchComponent"); }, "NoSuchComponent"},
        {"cut short",
         [&] {
             std::string text = original.dump(2);
             Save(text.substr(0, text.size() / 2));
         },
         "medium_bumpers.json"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        err.str("");
        b.save();
        game.Frames(frames);
        EXPECT_NE(preview->Problems().find(b.names), std::string::npos) << preview->Problems();
        EXPECT_NE(preview->Problems().find("medium_bumpers.json"), std::string::npos);
        EXPECT_NE(err.str().find(b.names), std::string::npos) << err.str();
        EXPECT_EQ(Piece(), edited) << "the last good piece stays in play";
        EXPECT_NE(game.scene().Find("/PreviewProblems"), nullptr) << "the card shows them";
        EXPECT_TRUE(HasMarker(Piece()));
    }

    // Mended: the card goes, the piece replays as the file now says.
    Save(original.dump(2));
    game.Frames(frames);
    EXPECT_TRUE(preview->Problems().empty()) << preview->Problems();
    EXPECT_EQ(game.scene().Find("/PreviewProblems"), nullptr);
    ASSERT_NE(Piece(), nullptr);
    EXPECT_FALSE(HasMarker(Piece()));

    // Nothing saved: nothing read again.
    Level* steady = Piece();
    game.Frames(frames * 2);
    EXPECT_EQ(Piece(), steady);
}

TEST_F(PiecePreviewTest, APieceThatIsNotInThePoolsIsNamedWithTheOnesThatAre) {
    GameHarness game((base / "scene" / "game.json").string());
    ASSERT_TRUE(game.loaded) << game.ErrorText();
    std::ostringstream err;
    std::string problem;
    EXPECT_EQ(PiecePreview::Attach(game.engine(), game.registry(),
                                   (base / "scene" / "game.json").string(), "Nope", err, problem),
              nullptr);
    EXPECT_NE(problem.find("'Nope'"), std::string::npos) << problem;
    EXPECT_NE(problem.find(PIECE), std::string::npos) << problem;
}

TEST_F(PiecePreviewTest, TheCommandLineSaysWhatIsWrong) {
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"preview", "--piece"},
        {"preview --piece Nope", "'Nope' is not a piece"},
        {"preview --piece Medium_Bumpers --headless", "drop --headless"},
    };
    fs::create_directories(base / "runtime");
    for (const Case& c : cases) {
        RunResult run = RunRolvane(c.args, "env -u DISPLAY -u WAYLAND_DISPLAY "
                                           "SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR=" +
                                               (base / "runtime").string());
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << "\n" << run.output;
    }
}

} // namespace
} // namespace rv::test
