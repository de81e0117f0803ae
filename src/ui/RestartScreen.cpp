/*
 * Shows the level manager's progress percentage on the loss screen and turns a press on either
 * button into OnRestartNew.
 */
#include "ui/RestartScreen.h"

#include "flow/LevelManager.h"
#include "platform/core/FieldReader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <string>

namespace rv {

void RestartScreen::Load(FieldReader& reader) {
    BaseScreen::Load(reader);
    reader.Read("restartButton", restartButton);
    reader.Read("restartText", restartText);
    reader.Read("percentText", percentText);
}

void RestartScreen::OnStart() {
    LevelManager* manager = LevelManager::Instance();
    // Read once, when the screen starts; without a level manager the authored text stays.
    if (Text* percent = percentText.Get(); percent && manager) {
        percent->text = std::to_string(manager->CalcProgressPercent()) + "% COMPLETED";
    }
    // Either button may be missing from the scene.
    for (Button* button : {restartButton.Get(), restartText.Get()}) {
        if (button) {
            button->AddListener([this] { Restart(); });
        }
    }
}

void RestartScreen::Restart() {
    OnRestartNew.Raise();
}

} // namespace rv
