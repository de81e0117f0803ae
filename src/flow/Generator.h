#pragma once
// Builds the piece list of a level: from the prebuilt table for the first levels, drawn from
// the easy, medium and hard pools for later ones (the first draw of a level number is stored,
// so it always comes back the same), laid along +z between an opening and a closing border.
//
// Scene fields: "easyLevels", "mediumLevels", "hardLevels" (lists of piece templates),
// "lastLevelTemplate", "firstLevelTemplate" (border templates), "pregeneratedStages"
// ([{"stageNumber", "levels"}]), "generationStageInfos" ([{"fromNumber", "toNumber",
// "generationLevelInfos": [{"easyLevelWeight", "mediumLevelWeight", "hardLevelWeight"}]}]),
// "testStage" ({"levels"}), "stages" (the prebuilt table: [{"levels"}], filled by
// `rolvane generate-stages`).

#include "flow/Level.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rv {

class FieldReader;
class RandomSource;

class Generator : public Component {
public:
    // The middle of the stored keys: level number, this, position.
    static constexpr const char* CURRENT_LAST_STAGE_NUMBER_PREFIX = "_current_last_stage_number_";
    // How far consecutive pieces overlap along z, in world units.
    static constexpr float ERROR = 0.1f;

    enum class LevelType { Easy = 0, Medium = 1, Hard = 2 };

    // One piece list.
    struct Stage {
        std::vector<TemplateRef> levels;
        void Load(FieldReader& reader);
    };
    // The difficulty weights of one position of a list.
    struct GenerationLevelInfo {
        int easyLevelWeight = 0;
        int mediumLevelWeight = 0;
        int hardLevelWeight = 0;
        void Load(FieldReader& reader);
        LevelType GetLevelTypeByWeight(RandomSource& random) const;
    };
    // The plan of levels fromNumber..toNumber (toNumber -1: fromNumber only).
    struct GenerationStageInfo {
        int fromNumber = 0;
        int toNumber = -1;
        std::vector<GenerationLevelInfo> generationLevelInfos;
        void Load(FieldReader& reader);
    };
    // A fixed list for one level number.
    struct PregeneratedStages {
        int stageNumber = 0;
        std::vector<TemplateRef> levels;
        void Load(FieldReader& reader);
    };

    std::vector<TemplateRef> easyLevels;
    std::vector<TemplateRef> mediumLevels;
    std::vector<TemplateRef> hardLevels;
    TemplateRef lastLevelTemplate;
    TemplateRef firstLevelTemplate;
    std::vector<PregeneratedStages> pregeneratedStages;
    std::vector<GenerationStageInfo> generationStageInfos;
    Stage testStage;
    std::vector<Stage> stages;

    // Builds and places level stageNumber (from 1) and returns its pieces in order.
    std::vector<Handle<Level>> GenerateNewStage(int stageNumber);
    // Places the test list end to end, without borders.
    std::vector<Handle<Level>> GetTestLevels();
    // Forgets a piece the caller is about to destroy.
    void RemoveLevel(Level* level);
    // Replaces a placed piece by a fresh copy of its template at the same place.
    Level* CreateExistedLevel(Level* level);
    // Destroys every placed piece and both borders.
    void ResetGenerator();
    // The stored template index of position stageNumber (0-based) of level levelNumber.
    int GetLevelNumberInList(int levelNumber, int stageNumber, bool& success) const;
    // Stores the template indices of the list just placed.
    void SaveThisLastLevel(int levelNumber);
    // Authoring: fills the prebuilt table from the plans and the fixed lists.
    void GENERATESTAGES();

    const std::vector<Handle<Level>>& ExistedLevels() const { return existedLevels_; }
    Level* StartLevelBorder() const { return startLevelBorder_.Get(); }
    Level* LastLevelBorder() const { return lastLevelBorder_.Get(); }
    const std::vector<TemplateRef>& AllLevelTemplates() const { return allLevelTemplates_; }
    // The template a placed piece was copied from; empty when it is not one of ours.
    TemplateRef TemplateOf(const Level* level) const;
    // Forgets the lengths and poses read from the templates, after their text has changed.
    void ForgetShapes() { shapes_.clear(); }

    void Load(FieldReader& reader) override;
    void OnCreate() override;

private:
    // What a copy of a template is before it is placed: its own pose and its length.
    struct TemplateShape {
        float zSize = 0;
        Vec3 position;
        Quat rotation;
    };

    const TemplateShape& ShapeOf(const TemplateRef& tmpl);
    TemplateRef DrawTemplate(const GenerationLevelInfo& info);
    Level* PlacePiece(const TemplateRef& tmpl, int index);
    Level* PlaceBorder(const TemplateRef& tmpl);
    void DestroyLevel(Level* level);
    static std::string SavedKey(int levelNumber, int position);

    GenerationStageInfo lastLevelInfo_;
    Handle<Level> lastLevelBorder_;
    Handle<Level> startLevelBorder_;
    float generatePos_ = 0;
    std::vector<Handle<Level>> existedLevels_;
    std::vector<TemplateRef> allLevelTemplates_;
    // In placement order: the stored list follows it.
    std::vector<std::pair<Handle<Level>, TemplateRef>> levelTemplatesByExistedLevels_;
    std::map<const TemplateDef*, TemplateShape> shapes_;
};

} // namespace rv
