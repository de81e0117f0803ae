/*
 * Picks a palette by level number and writes it into the materials and the camera. The start, the
 * next-level event and the skip event take the number from the level manager, while the debug
 * event brings its own; all of them end in ChangeColorOnLevel. Targets that are not set are
 * skipped one by one, so a scene may fill in just some of them.
 */
#include "table/ChangeColor.h"

#include "flow/LevelManager.h"
#include "platform/core/FieldReader.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "ui/DebugScreen.h"
#include "ui/EndScreen.h"
#include "ui/UiManager.h"

namespace rv {

void ChangeColor::Load(FieldReader& reader) {
    reader.Read("dnoMat", dnoMat);
    reader.Read("holeMat", holeMat);
    reader.Read("planeMat", planeMat);
    reader.Read("borderMat", borderMat);
    reader.Read("woodMat", woodMat);
    reader.Read("cam", cam);
    reader.Read("colorPalet", colorPalet);
}

void ChangeColor::OnStart() {
    // Subscribed here rather than on creation: the level controller subscribes on creation,
    // so on a skip it has advanced the count before this reads it, wherever the two objects
    // sit in the scene.
    EndScreen::OnNextLevel.Subscribe(this, &ChangeColor::EndScreenOnNextLevel);
    UiManager::OnSkip.Subscribe(this, &ChangeColor::UiManagerOnSkip);
    DebugScreen::OnSetLevel.Subscribe(this, &ChangeColor::DebugScreenOnSetLevel);
    ChangeColorOnLevel(CompletedLevels());
}

void ChangeColor::OnDestroy() {
    EndScreen::OnNextLevel.Unsubscribe(this, &ChangeColor::EndScreenOnNextLevel);
    UiManager::OnSkip.Unsubscribe(this, &ChangeColor::UiManagerOnSkip);
    DebugScreen::OnSetLevel.Unsubscribe(this, &ChangeColor::DebugScreenOnSetLevel);
}

// Asked afresh at each event, since the manager's count moves on between them; without a manager
// the first palette is used.
int ChangeColor::CompletedLevels() {
    LevelManager* manager = LevelManager::Instance();
    return manager ? manager->LastCompletedLevelNumber() : 0;
}

void ChangeColor::ChangeColorOnLevel(int level) {
    if (colorPalet.empty() || level < 0) {
        return;
    }
    // With 5 palettes level 7 gives 7 % 5 = 2. The guard above rules out a division by zero and a
    // negative index, as the C++ remainder keeps the sign of the level.
    i_ = level % int(colorPalet.size());
    const ColorPalets& palette = colorPalet[size_t(i_)];
    if (dnoMat) {
        dnoMat->color = palette.dnoColor;
    }
    if (holeMat) {
        holeMat->color = palette.dnoColor;
    }
    if (planeMat) {
        planeMat->color = palette.planeColor;
        planeMat->emission = palette.planeEmmissionColor;
    }
    if (borderMat) {
        borderMat->color = palette.borderColor;
        borderMat->emission = palette.borderEmissionColor;
    }
    if (woodMat) {
        woodMat->color = palette.woodColor;
    }
    if (Camera* camera = cam.Get()) {
        camera->backgroundColor = palette.backColor;
    }
}

void ChangeColor::EndScreenOnNextLevel() {
    ChangeColorOnLevel(CompletedLevels());
}

// Uses the level the event carries, so it does not depend on whether the level manager has handled
// the event yet.
void ChangeColor::DebugScreenOnSetLevel(int level) {
    ChangeColorOnLevel(level);
}

void ChangeColor::UiManagerOnSkip() {
    ChangeColorOnLevel(CompletedLevels());
}

} // namespace rv
