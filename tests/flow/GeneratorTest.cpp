/*
 * Checks how the generator picks pieces by weight, lays them along z and brings drawn levels back
 * after a restart. The fixture loads a test scene with a store file named after the process id,
 * and the tests work on the generator found in it. Pieces are held through handles that turn false
 * once the object is destroyed, which is how the tests see what a reset or a replacement removed.
 * Each harness is closed before its store files are deleted or opened by the next one.
 */
#include "flow/Generator.h"
#include "flow/Level.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace rv::test {
namespace {

// Hands out 0, 1, 2, ... in turn, folded into the asked range.
class CountingRandom : public RandomSource {
public:
    // An empty or inverted range gives min and uses up no number. Four calls of Range(0, 3) give
    // 0, 1, 2, 0.
    int Range(int min, int max) override { return max <= min ? min : min + next_++ % (max - min); }

private:
    int next_ = 0;
};

TEST(GeneratorTest, DifficultyWeightsFavourEasyByOneAndHardLessByOne) {
    struct Case {
        int easy, medium, hard;
        int wantEasy, wantMedium, wantHard;
    };
    // Three weights, then the counts wanted over one full pass of the range. With 2/3/4 the nine
    // draws split 3/3/3: easy gains one and the highest non-zero band, hard, pays for it. With
    // 0/5/0 medium pays instead, giving 1/4/0, and a total of zero still yields easy.
    const Case cases[] = {
        {0, 0, 10, 1, 0, 9}, {0, 5, 0, 1, 4, 0}, {5, 0, 0, 5, 0, 0},
        {0, 0, 0, 1, 0, 0},  {0, 0, 1, 1, 0, 0}, {2, 3, 4, 3, 3, 3},
    };
    for (const Case& c : cases) {
        Generator::GenerationLevelInfo info;
        info.easyLevelWeight = c.easy;
        info.mediumLevelWeight = c.medium;
        info.hardLevelWeight = c.hard;
        CountingRandom random;
        int counts[3] = {0, 0, 0};
        // Every value of r once (one draw when the total is 0).
        int draws = std::max(c.easy + c.medium + c.hard, 1);
        for (int i = 0; i < draws; ++i) {
            ++counts[int(info.GetLevelTypeByWeight(random))];
        }
        EXPECT_EQ(counts[0], c.wantEasy) << c.easy << "/" << c.medium << "/" << c.hard;
        EXPECT_EQ(counts[1], c.wantMedium) << c.easy << "/" << c.medium << "/" << c.hard;
        EXPECT_EQ(counts[2], c.wantHard) << c.easy << "/" << c.medium << "/" << c.hard;
    }
}

// A destroyed piece shows as "(gone)", so a comparison fails with a readable list instead of
// following a dead handle.
std::vector<std::string> Names(const Generator& g, const std::vector<Handle<Level>>& levels) {
    std::vector<std::string> names;
    for (const auto& level : levels) {
        names.push_back(level ? g.TemplateOf(level.Get()).Name() : "(gone)");
    }
    return names;
}

struct GeneratorFixture : ::testing::Test {
    void SetUp() override {
        game = std::make_unique<GameHarness>(FlowFixture("generator.json"), storePath());
        ASSERT_TRUE(game->loaded) << game->ErrorText();
        generator = game->Find<Generator>("/Generator");
        ASSERT_NE(generator, nullptr);
    }
    static std::string storePath() {
        return (std::filesystem::temp_directory_path() /
                ("rolvane-generator-" + std::to_string(::getpid()) + ".db"))
            .string();
    }
    // The game goes first because it holds the store open. The two suffixed files are SQLite's
    // side files; the path is the same for each test in this process, so anything left here would
    // leak into the next one.
    void TearDown() override {
        game.reset();
        std::filesystem::remove(storePath());
        std::filesystem::remove(storePath() + "-wal");
        std::filesystem::remove(storePath() + "-shm");
    }
    std::unique_ptr<GameHarness> game;
    Generator* generator = nullptr;
};

TEST_F(GeneratorFixture, LaysPiecesEndToEndBetweenBorders) {
    auto levels = generator->GenerateNewStage(1);
    ASSERT_EQ(Names(*generator, levels), (std::vector<std::string>{"Short", "Long", "Mid"}));
    // Each node lies half its own length past the end of the one before, less the overlap.
    const float z[] = {0, 0 + 3 - Generator::ERROR + 5, 7.9f + 5 - Generator::ERROR + 4};
    // The half-lengths are 3, 5 and 4 and the overlap is 0.1, so the wanted centres are 0, then 0
    // + 3 - 0.1 + 5 = 7.9, then 7.9 + 5 - 0.1 + 4 = 16.8. The literal 7.9 has to change along with
    // Generator::ERROR.
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_NEAR(levels[i]->GetTransform().Position().z, z[i], 1e-4) << i;
        EXPECT_EQ(levels[i]->GetTransform().Parent(), &generator->GetTransform());
    }
    EXPECT_NEAR(levels[1]->BeginZPosition(), levels[0]->EndZPosition() - Generator::ERROR, 1e-4);

    // The opening border is measured before its quarter turn: 1 half-length, not 3.
    Level* opening = generator->StartLevelBorder();
    ASSERT_NE(opening, nullptr);
    // The opening border touches the first piece without overlap, at -4. The closing one overlaps
    // as the pieces do: 16.8 + 4 - 0.1 + 1.5 = 22.2.
    EXPECT_NEAR(opening->GetTransform().Position().z, 0 - 3 - 1, 1e-4);
    EXPECT_NEAR(opening->GetTransform().LocalEulerAngles().y, 270, 1e-3);
    Level* closing = generator->LastLevelBorder();
    ASSERT_NE(closing, nullptr);
    EXPECT_NEAR(closing->GetTransform().Position().z, z[2] + 4 - Generator::ERROR + 1.5f, 1e-4);
    EXPECT_EQ(generator->ExistedLevels().size(), 3u);

    // Exactly one piece is marked as the level's last.
    int marked = 0;
    for (const auto& level : levels) {
        marked += level->IsLastLevel() ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);

    // Nothing stored for a level of the prebuilt table.
    EXPECT_FALSE(game->store().HasKey("1_current_last_stage_number_0"));

    // Handles are taken before the reset because the raw pointers dangle after it.
    Handle<Level> openingHandle(opening);
    Handle<Level> closingHandle(closing);
    generator->ResetGenerator();
    EXPECT_TRUE(generator->ExistedLevels().empty());
    EXPECT_FALSE(openingHandle);
    EXPECT_FALSE(closingHandle);
    for (const auto& level : levels) {
        EXPECT_FALSE(level) << "a placed piece outlived the reset";
    }
    // The new layout begins at 0 again, so the end position of the old one must not survive the
    // reset.
    auto again = generator->GenerateNewStage(2);
    ASSERT_FALSE(again.empty());
    EXPECT_NEAR(again[0]->GetTransform().Position().z, 0, 1e-5);
}

TEST_F(GeneratorFixture, DrawnLevelComesBackAfterRestartAndBadSavesAreRedrawn) {
    // Level 12 is drawn, not read from the prebuilt table, so each of its three positions gets a
    // stored index of its own.
    auto first = Names(*generator, generator->GenerateNewStage(12));
    ASSERT_EQ(first.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(game->store().HasKey("12_current_last_stage_number_" + std::to_string(p)));
    }
    // A restart of the program with another seed: the stored list wins.
    game.reset();
    for (uint64_t seed : {2u, 3u}) {
        GameHarness again(FlowFixture("generator.json"), storePath(), seed);
        ASSERT_TRUE(again.loaded);
        Generator* g = again.Find<Generator>("/Generator");
        EXPECT_EQ(Names(*g, g->GenerateNewStage(12)), first) << seed;
    }

    // An index past the pools (they shrank) makes the level drawn anew and stored over.
    {
        GameHarness again(FlowFixture("generator.json"), storePath(), 9);
        // 99 is also the default of the read below, so a stale index and a missing key both fail
        // the upper bound.
        again.store().SetInt("12_current_last_stage_number_1", 99);
        Generator* g = again.Find<Generator>("/Generator");
        ASSERT_EQ(g->GenerateNewStage(12).size(), 3u);
        int stored = again.store().GetInt("12_current_last_stage_number_1", 99);
        EXPECT_GE(stored, 0);
        EXPECT_LT(stored, int(g->AllLevelTemplates().size()));
    }
}

TEST_F(GeneratorFixture, ContinueCopyReplacesPieceInPlaceAndKeepsItsMark) {
    auto levels = generator->GenerateNewStage(1);
    Level* old = levels[1].Get();
    // Set by hand on the middle piece, so the new copy can have the mark only if it is carried
    // over.
    old->ItsLastLevel();
    Vec3 where = old->GetTransform().Position();
    old->LevelEnded(false);

    Level* fresh = generator->CreateExistedLevel(old);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(levels[1]) << "the ended piece is destroyed";
    EXPECT_EQ(generator->ExistedLevels()[1].Get(), fresh);
    EXPECT_EQ(generator->TemplateOf(fresh).Name(), "Long");
    EXPECT_EQ(fresh->GetTransform().Position(), where);
    EXPECT_TRUE(fresh->IsLastLevel());
    EXPECT_FALSE(fresh->IsLevelEnded());
}

TEST_F(GeneratorFixture, TestListHasNoOverlapNoBordersNoMark) {
    auto levels = generator->GetTestLevels();
    ASSERT_EQ(Names(*generator, levels), (std::vector<std::string>{"Short", "Long"}));
    EXPECT_NEAR(levels[0]->GetTransform().Position().z, 0, 1e-5);
    // Begin meets end here; the usual overlap of 0.1 would exceed the tolerance.
    EXPECT_NEAR(levels[1]->BeginZPosition(), levels[0]->EndZPosition(), 1e-4);
    EXPECT_EQ(generator->StartLevelBorder(), nullptr);
    EXPECT_EQ(generator->LastLevelBorder(), nullptr);
    EXPECT_FALSE(levels[0]->IsLastLevel() || levels[1]->IsLastLevel());
}

TEST_F(GeneratorFixture, GenerateStagesFillsRangesThenFixedLists) {
    generator->GENERATESTAGES();
    // The last plan ends at level 4: four entries.
    ASSERT_EQ(generator->stages.size(), 4u);
    // Levels 1..3 and the spill-over into 4 use the first plan; the second plan (from 4)
    // overwrites level 4 with its three positions; level 2 is the fixed list.
    EXPECT_EQ(generator->stages[0].levels.size(), 1u);
    // Entry n holds level n + 1, so this is level 2. The size is asserted because the next line
    // indexes the list.
    ASSERT_EQ(generator->stages[1].levels.size(), 2u);
    EXPECT_EQ(generator->stages[1].levels[0].Name(), "Mid");
    EXPECT_EQ(generator->stages[2].levels.size(), 1u);
    EXPECT_EQ(generator->stages[3].levels.size(), 3u);
    EXPECT_EQ(generator->stages[0].levels[0].Name(), "Short");
}

} // namespace
} // namespace rv::test
