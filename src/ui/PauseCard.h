#pragma once
// The pause card: Escape (the key, or a scripted `key escape`) lays a card over the game with
// a resume and a quit button, and Escape again takes it away. While it shows, the game's time
// holds still on the clock's own pause hold, apart from the time scale the ads set, so a
// video's verdict cannot end a pause. This is the game paused by the player, not the app sent
// to the background: the background hooks do not run for it. Escape does nothing while an ad
// covers the game. Quit saves and ends the run as the close button does.
//
// Scene fields: "font" (the card's texts), "buttonSprite" (the rounded shape of the panel and
// its buttons; square without it).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

#include <memory>
#include <string>

namespace rv {

class Button;
class Font;
class GameObject;
struct Sprite;
class UiImage;

class PauseCard : public Component {
public:
    static constexpr int SORT_ORDER = 1100;
    static constexpr const char* ESCAPE_KEY = "escape";

    std::shared_ptr<Font> font;
    std::shared_ptr<Sprite> buttonSprite;

    bool Showing() const { return card_.Get() != nullptr; }
    // Opens the card unless it shows already or an ad covers the game.
    void Pause();
    void Resume();
    void Quit();
    // For tests and the pad: the card's buttons, null while it is away.
    Button* ResumeButton() const;
    Button* QuitButton() const;

    void Load(FieldReader& reader) override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    GameObject* Element(GameObject* parent, const char* name, Vec2 anchor, Vec2 position,
                        Vec2 size);
    UiImage* Fill(GameObject* object, Rgba color);
    void Label(GameObject* parent, const std::string& text, float size);
    Button* NewButton(GameObject* parent, const char* name, const char* label, float y, Rgba color);

    Handle<GameObject> card_;
    Handle<Button> resumeButton_;
    Handle<Button> quitButton_;
};

} // namespace rv
