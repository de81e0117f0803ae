#pragma once
// Colours the table by level: the palettes are cycled by level number and written into the
// five shared materials and the camera's background, so every piece drawn with them, placed
// already or later, changes at once.
//
// Scene fields: "dnoMat", "holeMat", "planeMat", "borderMat", "woodMat" (material names),
// "cam" (the Camera), "colorPalet" (the palettes in cycle order).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "table/ColorPalets.h"

#include <memory>
#include <vector>

namespace rv {

class Camera;
struct Material;

class ChangeColor : public Component {
public:
    std::shared_ptr<Material> dnoMat;
    std::shared_ptr<Material> holeMat;
    std::shared_ptr<Material> planeMat;
    std::shared_ptr<Material> borderMat;
    std::shared_ptr<Material> woodMat;
    Handle<Camera> cam;
    std::vector<ColorPalets> colorPalet;

    // Index of the palette in use; -1 before the first.
    int CurrentPalette() const { return i_; }
    // Applies palette level mod N. A negative level or no palettes change nothing.
    void ChangeColorOnLevel(int level);

    // Each applies the palette of the level about to start.
    void EndScreenOnNextLevel();
    void DebugScreenOnSetLevel(int level);
    void UiManagerOnSkip();

    void Load(FieldReader& reader) override;
    void OnStart() override;
    void OnDestroy() override;

private:
    // LastCompletedLevelNumber, or 0 without a level controller.
    static int CompletedLevels();

    int i_ = -1;
};

} // namespace rv
