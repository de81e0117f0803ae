/*
 * Fills in the two texts of the win screen when it is created and turns a press on either button
 * into OnNextLevel.
 */
#include "ui/EndScreen.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <string>

namespace rv {

void EndScreen::Load(FieldReader& reader) {
    BaseScreen::Load(reader);
    reader.Read("levelText", levelText);
    reader.Read("beatText", beatText);
    reader.Read("nextLevelButton", nextLevelButton);
    reader.Read("nextLevelTextButton", nextLevelTextButton);
}

void EndScreen::OnCreate() {
    if (Text* beat = beatText.Get()) {
        // The upper bound is exclusive, so the text shows 70 to 94.
        int percent = GetEngine().Random().Range(BEAT_PERCENT_MIN, BEAT_PERCENT_MAX);
        beat->text = "YOU BEAT " + std::to_string(percent) + "% OF PLAYERS SCORES!";
    }
    // The won level has been counted already, so this is the level just completed.
    LevelManager* manager = LevelManager::Instance();
    // Without a level manager the text stays as the scene has it.
    if (Text* level = levelText.Get(); level && manager) {
        level->text = "LEVEL " + std::to_string(manager->LastCompletedLevelNumber()) + " COMPLETED";
    }
}

void EndScreen::OnStart() {
    // Either handle may be empty; a scene with only one of the buttons still works.
    for (Button* button : {nextLevelButton.Get(), nextLevelTextButton.Get()}) {
        if (button) {
            button->AddListener([this] { NextLevel(); });
        }
    }
}

void EndScreen::NextLevel() {
    OnNextLevel.Raise();
}

} // namespace rv
