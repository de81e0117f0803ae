#pragma once
// What the local ad service puts on screen, as UI of the scene over the game: a full-screen
// interstitial card (a countdown, then a close button), a full-screen rewarded-video card
// (progress bar, close button at all times) and a banner strip at the bottom. The cards take
// every press, so nothing reaches the game under them. Headless runs build the same UI, so an
// input script can press the buttons.
//
// Layout, on the 540 x 960 reference canvas (scaled with the window like the game's UI): the
// close button sits in the top-right corner, 20 units from the right and 70 from the top,
// 150 x 60; the banner is 80 units tall across the bottom.

#include "platform/core/Handle.h"
#include "platform/math/Math.h"

#include <functional>
#include <memory>
#include <string>

namespace rv {

class Button;
class Font;
class GameObject;
class Scene;
struct Sprite;
class Text;
class UiImage;

// One made-up advertisement.
struct AdCreative {
    std::string brand;
    std::string line;
    Rgba color;
};

class AdCards {
public:
    static constexpr int CARD_SORT_ORDER = 1000;
    static constexpr int BANNER_SORT_ORDER = 900;

    // A path empty or unreadable: the cards are drawn without their texts, or with square
    // corners.
    AdCards(Scene& scene, const std::string& fontPath, const std::string& roundedSpritePath);
    ~AdCards();
    AdCards(const AdCards&) = delete;
    AdCards& operator=(const AdCards&) = delete;

    // onClose runs when the player presses the close button; the card is gone by then.
    void ShowInterstitial(const AdCreative& creative, std::function<void()> onClose);
    // Seconds until the close button appears; 0 shows it.
    void SetInterstitialCountdown(int seconds);

    void ShowRewardedVideo(const AdCreative& creative, std::function<void()> onClose);
    // progress 0..1 of the video; earned once it has played to the end.
    void SetRewardedProgress(float progress, float secondsLeft, bool earned);

    bool CardShowing() const;
    // The card's close button, for tests; null without a card or before it may be pressed.
    Button* CloseButton() const;

    void ShowBanner(const AdCreative& creative);
    void HideBanner();
    bool BannerShowing() const;

private:
    GameObject* NewCard(const char* name, const char* label, const AdCreative& creative,
                        std::function<void()> onClose);
    GameObject* Element(GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                        Vec2 pivot, Vec2 position, Vec2 size);
    UiImage* Fill(GameObject* object, Rgba color, bool sliced = false);
    Text* Label(GameObject* object, const std::string& text, float size, Rgba color);
    void CloseCard();

    Scene& scene_;
    std::shared_ptr<Font> font_;
    std::shared_ptr<Sprite> rounded_;
    Handle<GameObject> card_;
    Handle<GameObject> closeObject_;
    Handle<Text> closeText_;
    Handle<Text> status_;
    Handle<Text> timeLeft_;
    Handle<UiImage> progress_;
    Handle<GameObject> banner_;
    Handle<Text> bannerText_;
    Handle<UiImage> bannerAccent_;
    std::function<void()> onClose_;
};

} // namespace rv
