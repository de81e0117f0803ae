/*
 * Builds a stage as a row of pieces along z, with a border at each end, and remembers the template
 * behind each placed piece. Stages within the table are copied from it; later ones are drawn by
 * the last plan's weights and stored as numbers, so the same stage comes back next time. OnCreate
 * must run first, since it builds the combined list those numbers index. generatePos_ carries the
 * end of the row from piece to piece and on into the next stage until ResetGenerator sets it to 0.
 */
#include "flow/Generator.h"

#include "flow/Level.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/TemplatePreview.h"

#include <algorithm>

namespace rv {

void Generator::Stage::Load(FieldReader& reader) {
    reader.Read("levels", levels);
}

void Generator::GenerationLevelInfo::Load(FieldReader& reader) {
    reader.Read("easyLevelWeight", easyLevelWeight);
    reader.Read("mediumLevelWeight", mediumLevelWeight);
    reader.Read("hardLevelWeight", hardLevelWeight);
    if (easyLevelWeight < 0 || mediumLevelWeight < 0 || hardLevelWeight < 0) {
        reader.Error("easyLevelWeight", "weights must not be negative");
    }
}

// Takes the weights off the draw one after another until nothing is left. With weights 50, 30 and
// 20 the draw is 0 to 99: 0 to 50 is Easy, 51 to 80 Medium and 81 to 99 Hard. The solve command's
// TypeShares calls this same method, so a change here moves its percentages too.
Generator::LevelType
Generator::GenerationLevelInfo::GetLevelTypeByWeight(RandomSource& random) const {
    int total = easyLevelWeight + mediumLevelWeight + hardLevelWeight;
    int r = random.Range(0, total);
    // r <= 0, not r < 0: Easy wins one value more than its weight and Hard one less.
    r -= easyLevelWeight;
    if (r <= 0) {
        return LevelType::Easy;
    }
    r -= mediumLevelWeight;
    if (r <= 0) {
        return LevelType::Medium;
    }
    // A draw below the total leaves r under hardLevelWeight at this point, so only a draw beyond
    // the total ends up here.
    if (r > hardLevelWeight) {
        return LevelType::Easy;
    }
    return LevelType::Hard;
}

void Generator::GenerationStageInfo::Load(FieldReader& reader) {
    reader.Read("fromNumber", fromNumber);
    reader.Read("toNumber", toNumber);
    reader.Read("generationLevelInfos", generationLevelInfos);
}

void Generator::PregeneratedStages::Load(FieldReader& reader) {
    reader.Read("stageNumber", stageNumber);
    reader.Read("levels", levels);
}

void Generator::Load(FieldReader& reader) {
    reader.Read("easyLevels", easyLevels);
    reader.Read("mediumLevels", mediumLevels);
    reader.Read("hardLevels", hardLevels);
    reader.Read("lastLevelTemplate", lastLevelTemplate);
    reader.Read("firstLevelTemplate", firstLevelTemplate);
    reader.Read("pregeneratedStages", pregeneratedStages);
    reader.Read("generationStageInfos", generationStageInfos);
    reader.Read("testStage", testStage);
    reader.Read("stages", stages);
    // Only the last plan is checked, because it is the one OnCreate keeps for stages past the
    // table.
    if (!generationStageInfos.empty() && generationStageInfos.back().generationLevelInfos.empty()) {
        reader.Error("generationStageInfos",
                     "the last plan needs at least one position: it shapes every drawn level");
    }
}

void Generator::OnCreate() {
    if (!generationStageInfos.empty()) {
        lastLevelInfo_ = generationStageInfos.back();
    }
    levelTemplatesByExistedLevels_.clear();
    allLevelTemplates_.clear();
    // The order easy, medium, hard fixes the numbers that are stored for drawn stages: with 3 easy
    // pieces, the second medium one is number 4. Adding or moving a pool piece changes what
    // numbers already stored refer to.
    allLevelTemplates_.insert(allLevelTemplates_.end(), easyLevels.begin(), easyLevels.end());
    allLevelTemplates_.insert(allLevelTemplates_.end(), mediumLevels.begin(), mediumLevels.end());
    allLevelTemplates_.insert(allLevelTemplates_.end(), hardLevels.begin(), hardLevels.end());
}

// Reading and saving both build their keys here, so that they agree. Changing the form of the key
// orphans the stages stored under the old one.
std::string Generator::SavedKey(int levelNumber, int position) {
    return std::to_string(levelNumber) + CURRENT_LAST_STAGE_NUMBER_PREFIX +
           std::to_string(position);
}

// Measures a template through a preview the first time and keeps the answer by definition, so
// later calls build no preview. A template without a root or a Level keeps the default values of
// the shape.
const Generator::TemplateShape& Generator::ShapeOf(const TemplateRef& tmpl) {
    auto it = shapes_.find(tmpl.Def());
    if (it != shapes_.end()) {
        return it->second;
    }
    TemplateShape shape;
    TemplatePreview preview(GetScene(), tmpl);
    if (GameObject* root = preview.Root()) {
        shape.position = root->transform.LocalPosition();
        shape.rotation = root->transform.LocalRotation();
        if (Level* level = root->GetComponent<Level>()) {
            shape.zSize = level->ZSize();
        }
    }
    return shapes_.emplace(tmpl.Def(), shape).first->second;
}

// Searches by identity and gives an empty reference for a level that was not placed from a
// template here, which CreateExistedLevel takes as a sign to leave it alone.
TemplateRef Generator::TemplateOf(const Level* level) const {
    for (const auto& [placed, tmpl] : levelTemplatesByExistedLevels_) {
        if (placed.Get() == level) {
            return tmpl;
        }
    }
    return {};
}

// Moves forward by the piece's size before placing it and again after, so neighbours sit the sum
// of their sizes apart, less ERROR. Starting from 0, sizes 10 and 6 go to 0 and 16 - ERROR. The
// first piece skips the step before. An empty template places nothing and does not move the row
// on.
Level* Generator::PlacePiece(const TemplateRef& tmpl, int index) {
    if (!tmpl) {
        return nullptr;
    }
    // The size is needed before the copy exists, since it decides where the copy goes; hence the
    // measured shape.
    const TemplateShape& shape = ShapeOf(tmpl);
    if (index > 0) {
        generatePos_ += shape.zSize;
    }
    GameObject* copy = GetScene().Copy(tmpl, {0, 0, generatePos_}, shape.rotation, &GetTransform());
    Level* level = copy ? copy->GetComponent<Level>() : nullptr;
    if (level == nullptr) {
        GetScene().Destroy(copy);
        return nullptr;
    }
    generatePos_ += level->ZSize() - ERROR;
    levelTemplatesByExistedLevels_.emplace_back(level, tmpl);
    return level;
}

// Leaves the border at its authored position for the caller to move. Borders are not listed among
// the placed pieces, so they are neither saved with a stage nor re-made.
Level* Generator::PlaceBorder(const TemplateRef& tmpl) {
    if (!tmpl) {
        return nullptr;
    }
    const TemplateShape& shape = ShapeOf(tmpl);
    GameObject* copy = GetScene().Copy(tmpl, shape.position, shape.rotation, &GetTransform());
    Level* border = copy ? copy->GetComponent<Level>() : nullptr;
    if (border == nullptr) {
        GetScene().Destroy(copy);
    }
    return border;
}

// Draws twice from the engine's random source, first the type and then the piece, so changing the
// order changes what a given random sequence produces. An empty pool gives an empty reference,
// which PlacePiece skips.
TemplateRef Generator::DrawTemplate(const GenerationLevelInfo& info) {
    RandomSource& random = GetEngine().Random();
    const std::vector<TemplateRef>* pool = &easyLevels;
    switch (info.GetLevelTypeByWeight(random)) {
    case LevelType::Easy:
        pool = &easyLevels;
        break;
    case LevelType::Medium:
        pool = &mediumLevels;
        break;
    case LevelType::Hard:
        pool = &hardLevels;
        break;
    }
    if (pool->empty()) {
        return {};
    }
    return (*pool)[size_t(random.Range(0, int(pool->size())))];
}

std::vector<Handle<Level>> Generator::GenerateNewStage(int stageNumber) {
    std::vector<Handle<Level>> result;
    bool drawn = false;
    bool savedUsed = false;
    // Levels below 1 (a debug jump to level 0) take the first table entry.
    size_t tableIndex = size_t(std::max(stageNumber - 1, 0));
    // Stage numbers start at 1 and the table at 0: with 10 entries, stage 10 uses the last one and
    // stage 11 is the first to be drawn.
    if (tableIndex < stages.size()) {
        const std::vector<TemplateRef>& levels = stages[tableIndex].levels;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (Level* level = PlacePiece(levels[i], int(i))) {
                result.emplace_back(level);
            }
        }
    } else {
        drawn = true;
        const auto& infos = lastLevelInfo_.generationLevelInfos;
        std::vector<int> saved;
        for (size_t p = 0; p < infos.size(); ++p) {
            bool success = false;
            int value = GetLevelNumberInList(stageNumber, int(p), success);
            // One missing or out-of-range number gives up the whole saved stage. All positions are
            // then drawn afresh, so old and new pieces are not mixed.
            if (!success || value < 0 || size_t(value) >= allLevelTemplates_.size()) {
                break;
            }
            saved.push_back(value);
        }
        savedUsed = !infos.empty() && saved.size() == infos.size();
        for (size_t p = 0; p < infos.size(); ++p) {
            TemplateRef tmpl =
                savedUsed ? allLevelTemplates_[size_t(saved[p])] : DrawTemplate(infos[p]);
            if (Level* level = PlacePiece(tmpl, int(p))) {
                result.emplace_back(level);
            }
        }
    }
    if (result.empty()) {
        return result;
    }

    float firstZ = result[0]->GetTransform().Position().z;
    float firstZSize = result[0]->ZSize();
    if (Level* border = PlaceBorder(firstLevelTemplate)) {
        // The border's far side meets the near side of the first piece. With that piece at 0 and
        // size 10, a border of size 4 goes to -14.
        startLevelBorder_ = border;
        // Measured before the turn, as the border is authored.
        border->GetTransform().SetPosition({0, 0, firstZ - firstZSize - border->ZSize()});
        border->GetTransform().SetLocalEulerAngles({0, -90, 0});
    }
    if (Level* border = PlaceBorder(lastLevelTemplate)) {
        lastLevelBorder_ = border;
        // generatePos_ now marks the end of the last piece, so the border stands its own size
        // beyond it.
        border->GetTransform().SetPosition({0, 0, generatePos_ + border->ZSize()});
    }

    existedLevels_.insert(existedLevels_.end(), result.begin(), result.end());
    // Only a fresh draw is stored; a stage from the table or from saved numbers can be rebuilt
    // already. This has to follow the placing, because the numbers are taken from the list
    // PlacePiece fills.
    if (drawn && !savedUsed) {
        SaveThisLastLevel(stageNumber);
    }
    // The marked piece is picked at random from the stage, wherever it stands in the row. The
    // early return above makes sure there is one to pick.
    int marked = GetEngine().Random().Range(0, int(result.size()));
    result[size_t(marked)]->ItsLastLevel();
    return result;
}

// Lays out the test stage without borders, saving or a marked piece. Unlike PlacePiece it copies
// first, measures the live piece and then moves it, and it does not subtract ERROR: sizes 10 and 6
// end up at 0 and 16.
std::vector<Handle<Level>> Generator::GetTestLevels() {
    std::vector<Handle<Level>> result;
    const std::vector<TemplateRef>& levels = testStage.levels;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i]) {
            continue;
        }
        const TemplateShape& shape = ShapeOf(levels[i]);
        GameObject* copy =
            GetScene().Copy(levels[i], shape.position, shape.rotation, &GetTransform());
        Level* level = copy ? copy->GetComponent<Level>() : nullptr;
        if (level == nullptr) {
            GetScene().Destroy(copy);
            continue;
        }
        if (i > 0) {
            generatePos_ += level->ZSize();
        }
        level->GetTransform().SetPosition({0, 0, generatePos_});
        generatePos_ += level->ZSize();
        existedLevels_.emplace_back(level);
        result.emplace_back(level);
        levelTemplatesByExistedLevels_.emplace_back(level, levels[i]);
    }
    return result;
}

// Only forgets the piece; its object stays in the scene, and destroying it is up to the caller.
void Generator::RemoveLevel(Level* level) {
    std::erase_if(existedLevels_, [&](const Handle<Level>& h) { return h.Get() == level; });
    std::erase_if(levelTemplatesByExistedLevels_,
                  [&](const auto& entry) { return entry.first.Get() == level; });
}

// Replaces a piece with a new copy of its template at the same spot. Position and mark are read
// from the old piece before it is destroyed, and the new one takes its place in existedLevels_, so
// the order of the row holds. Callers must go on with the returned pointer, which is null if no
// copy could be made.
Level* Generator::CreateExistedLevel(Level* level) {
    if (level == nullptr) {
        return nullptr;
    }
    auto found = std::find_if(existedLevels_.begin(), existedLevels_.end(),
                              [&](const Handle<Level>& h) { return h.Get() == level; });
    TemplateRef tmpl = TemplateOf(level);
    // Only a piece of ours can be re-made; anything else stays as it is.
    if (found == existedLevels_.end() || !tmpl) {
        return level;
    }
    size_t index = size_t(found - existedLevels_.begin());
    Vec3 position = level->GetTransform().Position();
    std::erase_if(levelTemplatesByExistedLevels_,
                  [&](const auto& entry) { return entry.first.Get() == level; });
    GameObject* copy = GetScene().Copy(tmpl, position, ShapeOf(tmpl).rotation, &GetTransform());
    Level* fresh = copy ? copy->GetComponent<Level>() : nullptr;
    if (fresh && level->IsLastLevel()) {
        fresh->ItsLastLevel();
    }
    DestroyLevel(level);
    if (fresh == nullptr) {
        GetScene().Destroy(copy);
        // With no replacement the slot is removed as well, so the list keeps no entry for the
        // destroyed piece.
        existedLevels_.erase(existedLevels_.begin() + std::ptrdiff_t(index));
        return nullptr;
    }
    existedLevels_[index] = fresh;
    levelTemplatesByExistedLevels_.emplace_back(fresh, tmpl);
    return fresh;
}

// Null is accepted, so ResetGenerator can pass on whatever its handles give, including borders
// that were not placed.
void Generator::DestroyLevel(Level* level) {
    if (level) {
        GetScene().Destroy(&level->Object());
    }
}

// Clears the pieces, the borders and the template list together and starts the row at 0 again. The
// measured shapes and the combined pool list stay, as they depend on the templates and not on the
// stage.
void Generator::ResetGenerator() {
    generatePos_ = 0;
    while (!existedLevels_.empty()) {
        DestroyLevel(existedLevels_.front().Get());
        existedLevels_.erase(existedLevels_.begin());
    }
    DestroyLevel(startLevelBorder_.Get());
    DestroyLevel(lastLevelBorder_.Get());
    startLevelBorder_.Reset();
    lastLevelBorder_.Reset();
    existedLevels_.clear();
    levelTemplatesByExistedLevels_.clear();
}

// The second number is the position within the stage, as GenerateNewStage passes it. success tells
// a missing key apart from a stored 0, which is a valid template number.
int Generator::GetLevelNumberInList(int levelNumber, int stageNumber, bool& success) const {
    const KeyValueStore& store = GetEngine().Store();
    std::string key = SavedKey(levelNumber, stageNumber);
    if (!store.HasKey(key)) {
        success = false;
        return 0;
    }
    success = true;
    return store.GetInt(key, 0);
}

// Stores one number per entry of the placed list, in placing order, counting from 0. The keys
// match the positions only while that list holds just this stage's pieces, so earlier ones must be
// cleared first.
void Generator::SaveThisLastLevel(int levelNumber) {
    KeyValueStore& store = GetEngine().Store();
    int c = 0;
    for (const auto& [placed, tmpl] : levelTemplatesByExistedLevels_) {
        auto it = std::find(allLevelTemplates_.begin(), allLevelTemplates_.end(), tmpl);
        // A template outside the pools is stored as -1, which GenerateNewStage rejects, so that
        // stage is drawn again.
        int index = it == allLevelTemplates_.end() ? -1 : int(it - allLevelTemplates_.begin());
        store.SetInt(SavedKey(levelNumber, c), index);
        ++c;
    }
}

// Rebuilds the stage table from the plans, dropping the old one first; with no plans it stays
// empty. The last plan sets the length: a range of 4 to 10 gives 10 stages. A toNumber of -1 means
// the plan covers fromNumber alone.
void Generator::GENERATESTAGES() {
    stages.clear();
    if (generationStageInfos.empty()) {
        return;
    }
    const GenerationStageInfo& last = generationStageInfos.back();
    int count = last.toNumber == -1 ? last.fromNumber : last.toNumber;
    stages.resize(size_t(std::max(count, 0)));
    lastLevelInfo_ = last;
    for (const GenerationStageInfo& e : generationStageInfos) {
        int to = e.toNumber == -1 ? e.fromNumber : e.toNumber;
        // A plan that ends beyond the table is skipped entirely, not cut short.
        if (int(stages.size()) < to) {
            continue;
        }
        // Also fills level to + 1, which the next plan overwrites when it starts there.
        for (int s = std::max(e.fromNumber, 1); s <= to + 1 && s <= int(stages.size()); ++s) {
            Stage stage;
            for (const GenerationLevelInfo& info : e.generationLevelInfos) {
                stage.levels.push_back(DrawTemplate(info));
            }
            stages[size_t(s - 1)] = std::move(stage);
        }
    }
    // Goes last so that fixed stages replace the drawn ones. Numbers outside the table are
    // ignored.
    for (const PregeneratedStages& p : pregeneratedStages) {
        if (p.stageNumber >= 1 && int(stages.size()) >= p.stageNumber) {
            stages[size_t(p.stageNumber - 1)].levels = p.levels;
        }
    }
}

} // namespace rv
