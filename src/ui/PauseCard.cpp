/*
 * Builds the pause card out of scene objects on demand and takes it down again, holding the
 * engine's clock in between. OnUpdate turns Escape into Pause or Resume, and the card's buttons
 * call Resume and Quit. Whether the card shows is read from the card_ handle alone, so card_, the
 * two button handles and the clock hold have to change together.
 */
#include "ui/PauseCard.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace rv {

namespace {

constexpr Rgba SHADE{0.03f, 0.05f, 0.08f, 0.6f};
constexpr Rgba PANEL{0.07f, 0.09f, 0.13f, 0.95f};
constexpr Rgba WHITE{1, 1, 1, 1};
constexpr Rgba RESUME_FILL{1.0f, 0.435f, 0.38f, 1};
constexpr Rgba QUIT_FILL{1, 1, 1, 0.16f};
constexpr Vec2 PANEL_SIZE{400, 380};
constexpr Vec2 BUTTON_SIZE{280, 84};
constexpr Vec2 MIDDLE{0.5f, 0.5f};

} // namespace

void PauseCard::Load(FieldReader& reader) {
    reader.Read("font", font);
    reader.Read("buttonSprite", buttonSprite);
}

Button* PauseCard::ResumeButton() const {
    return resumeButton_.Get();
}

Button* PauseCard::QuitButton() const {
    return quitButton_.Get();
}

void PauseCard::OnUpdate() {
    if (!GetEngine().input.GetKeyDown(ESCAPE_KEY)) {
        return;
    }
    if (Showing()) {
        Resume();
    } else {
        Pause();
    }
}

void PauseCard::OnDestroy() {
    // The hold belongs to the engine's clock, not to this component, so without this the game
    // would stay frozen after the component goes.
    GetEngine().clock.held = false;
}

GameObject* PauseCard::Element(GameObject* parent, const char* name, Vec2 anchor, Vec2 position,
                               Vec2 size) {
    GameObject* object = GetScene().CreateObject(name, &parent->transform);
    UiRect* rect = object->AddComponent<UiRect>();
    // With both anchors on one point, sizeDelta is the full size and position is the offset of the
    // element's centre from that point.
    rect->anchorMin = anchor;
    rect->anchorMax = anchor;
    rect->pivot = MIDDLE;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return object;
}

UiImage* PauseCard::Fill(GameObject* object, Rgba color) {
    UiImage* image = object->AddComponent<UiImage>();
    image->color = color;
    if (buttonSprite) {
        image->sprite = buttonSprite;
        image->imageType = UiImage::Type::Sliced;
    }
    return image;
}

void PauseCard::Label(GameObject* parent, const std::string& text, float size) {
    GameObject* object = GetScene().CreateObject("Text", &parent->transform);
    UiRect* rect = object->AddComponent<UiRect>();
    // Anchors in opposite corners with a zero sizeDelta make the label as large as its parent.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {};
    Text* label = object->AddComponent<Text>();
    label->font = font;
    label->text = text;
    label->fontSize = size;
    label->color = WHITE;
    // Lets a press on the lettering reach the button beneath.
    label->raycastTarget = false;
}

Button* PauseCard::NewButton(GameObject* parent, const char* name, const char* label, float y,
                             Rgba color) {
    GameObject* object = Element(parent, name, MIDDLE, {0, y}, BUTTON_SIZE);
    Fill(object, color);
    Label(object, label, 34);
    return object->AddComponent<Button>();
}

void PauseCard::Pause() {
    Engine& engine = GetEngine();
    // A second card would overwrite the handles and leave the first one with nothing to remove it.
    if (Showing() || engine.Ads().CardShowing()) {
        return;
    }
    GameObject* root = GetScene().CreateObject("PauseCard");
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sortOrder = SORT_ORDER;
    canvas->matchWidthOrHeight = 0.5f;
    // The shade takes every press, so nothing under the card hears it.
    GameObject* shade = GetScene().CreateObject("Shade", &root->transform);
    UiRect* stretch = shade->AddComponent<UiRect>();
    stretch->anchorMin = {0, 0};
    stretch->anchorMax = {1, 1};
    stretch->sizeDelta = {};
    shade->AddComponent<UiImage>()->color = SHADE;

    GameObject* panel = Element(root, "Panel", MIDDLE, {0, 0}, PANEL_SIZE);
    // Presses on the panel go on to the shade, which takes them.
    Fill(panel, PANEL)->raycastTarget = false;
    GameObject* title = Element(panel, "Title", {0.5f, 1}, {0, -70}, {PANEL_SIZE.x, 80});
    Label(title, "PAUSED", 48);
    // Offsets are from the panel's middle, up being positive: RESUME spans 32 to -52 and QUIT -78
    // to -162, above the panel's lower edge at -190.
    Button* resume = NewButton(panel, "Resume", "RESUME", -10, RESUME_FILL);
    Button* quit = NewButton(panel, "Quit", "QUIT", -120, QUIT_FILL);
    resume->AddListener([this] { Resume(); });
    quit->AddListener([this] { Quit(); });
    resumeButton_ = resume;
    quitButton_ = quit;

    card_ = root;
    engine.clock.held = true;
    engine.ui.FocusButton(resume);
}

void PauseCard::Resume() {
    if (GameObject* card = card_.Get()) {
        GetScene().Destroy(card);
    }
    // Cleared at once, so Showing() is false from here on, whenever the destruction takes effect.
    card_ = nullptr;
    resumeButton_ = nullptr;
    quitButton_ = nullptr;
    GetEngine().clock.held = false;
}

void PauseCard::Quit() {
    GetEngine().RequestQuit();
}

} // namespace rv
