/*
 * Builds advertisement cards and a banner as canvases in the scene, then updates them through
 * handles to their parts. Both kinds of card go through NewCard, which closes the previous card
 * first, so one card at most is current. The close callback is kept until the button is pressed,
 * and is dropped uncalled if another card takes over. The banner is independent of the cards: it
 * is built on first use, then hidden and shown again with new text and colour.
 */
#include "platform/services/AdCards.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

#include <cstdio>

namespace rv {

namespace {

constexpr Rgba BACKDROP{0.07f, 0.09f, 0.13f, 0.97f};
constexpr Rgba WHITE{1, 1, 1, 1};
constexpr Rgba DIM{1, 1, 1, 0.6f};
constexpr Rgba CLOSE_FILL{1, 1, 1, 0.16f};
constexpr Rgba TRACK{1, 1, 1, 0.18f};
constexpr Rgba PROGRESS{1.0f, 0.8f, 0.2f, 1};
constexpr Rgba BANNER_FILL{0.97f, 0.97f, 0.95f, 1};
constexpr Rgba BANNER_TEXT{0.2f, 0.24f, 0.3f, 1};
constexpr Rgba BADGE{1.0f, 0.8f, 0.2f, 1};
constexpr Vec2 CLOSE_SIZE{150, 60};
constexpr float CLOSE_INSET = 20;
constexpr float BANNER_HEIGHT = 80;
// The rounded-rectangle sprite's corner border, pixels.
constexpr float ROUNDED_BORDER = 52;

// Rounds a part second up, so 0.2 shows as 0:01 while 65 stays 1:05. Zero and negative times show
// 0:00.
std::string Clock(float seconds) {
    int whole = seconds > 0 ? int(seconds + 0.999f) : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

} // namespace

// Both resources are optional. A failed load leaves its pointer null and the error text is
// dropped; Label then hands out a null font, and Fill falls back to plain rectangles.
AdCards::AdCards(Scene& scene, const std::string& fontPath, const std::string& roundedSpritePath)
    : scene_(scene) {
    std::string error;
    if (!fontPath.empty()) {
        auto font = std::make_shared<Font>();
        if (font->Open(fontPath, error)) {
            font_ = std::move(font);
        }
    }
    if (!roundedSpritePath.empty()) {
        if (auto image = Sprite::ReadPicture(roundedSpritePath, error)) {
            rounded_ = std::make_shared<Sprite>();
            rounded_->file = roundedSpritePath;
            rounded_->border = ROUNDED_BORDER;
            rounded_->image = std::move(image);
        }
    }
}

AdCards::~AdCards() = default;

// Anchors are fractions of the parent, and position moves the pivot from them. Where the anchors
// span the parent, size is added to that span: -40 across a 540 wide parent leaves 500.
GameObject* AdCards::Element(GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                             Vec2 pivot, Vec2 position, Vec2 size) {
    GameObject* object = scene_.CreateObject(name, &parent->transform);
    UiRect* rect = object->AddComponent<UiRect>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return object;
}

// The image is returned so that callers can go on to adjust it, for instance to stop it taking
// presses. Without the rounded sprite, `sliced` has no effect.
UiImage* AdCards::Fill(GameObject* object, Rgba color, bool sliced) {
    UiImage* image = object->AddComponent<UiImage>();
    image->color = color;
    if (sliced && rounded_) {
        image->sprite = rounded_;
        image->imageType = UiImage::Type::Sliced;
    }
    return image;
}

// Texts take no presses, so the caption lying over the close button doesn't catch the press meant
// for the button.
Text* AdCards::Label(GameObject* object, const std::string& text, float size, Rgba color) {
    Text* label = object->AddComponent<Text>();
    label->font = font_;
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->raycastTarget = false;
    return label;
}

// Builds what both kinds of card share and returns the root, so that ShowRewardedVideo can add its
// own parts. The CloseCard call has to come first: it clears card_ and onClose_, which are set for
// the new card at the end.
GameObject* AdCards::NewCard(const char* name, const char* label, const AdCreative& creative,
                             std::function<void()> onClose) {
    CloseCard();
    GameObject* root = scene_.CreateObject(name);
    Canvas* canvas = root->AddComponent<Canvas>();
    canvas->sortOrder = CARD_SORT_ORDER;
    canvas->matchWidthOrHeight = 0.5f;
    // The backdrop takes every press, so nothing under the card hears it.
    Fill(Element(root, "Backdrop", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}), BACKDROP);

    Label(Element(root, "Label", {0, 1}, {1, 1}, {0.5f, 1}, {0, -CLOSE_INSET}, {-40, 60}), label,
          22, DIM)
        ->alignment = Text::Align::Left;

    GameObject* panel =
        Element(root, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {440, 560});
    // The panel is only decoration; a press on it falls through to the backdrop.
    Fill(panel, creative.color, true)->raycastTarget = false;
    Label(Element(panel, "Brand", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 90}, {-40, 70}),
          creative.brand, 50, WHITE);
    Label(Element(panel, "Line", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {-40, 50}),
          creative.line, 26, WHITE);
    GameObject* cta = Element(panel, "Cta", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 50}, {260, 70});
    Fill(cta, {1, 1, 1, 0.25f}, true)->raycastTarget = false;
    Label(Element(cta, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}), "LEARN MORE", 26, WHITE);

    GameObject* close =
        Element(root, "Close", {1, 1}, {1, 1}, {1, 1}, {-CLOSE_INSET, -70}, CLOSE_SIZE);
    Fill(close, CLOSE_FILL, true);
    Button* button = close->AddComponent<Button>();
    button->AddListener([this] {
        // The callback is moved out first because CloseCard clears onClose_. It runs last so that
        // it may show another card at once: closing afterwards would destroy that new card and
        // lose its callback.
        std::function<void()> done = std::move(onClose_);
        CloseCard();
        if (done) {
            done();
        }
    });
    closeText_ = Label(Element(close, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}),
                       "Close \xC3\x97", 26, WHITE);
    closeObject_ = close;
    card_ = root;
    onClose_ = std::move(onClose);
    return root;
}

void AdCards::ShowInterstitial(const AdCreative& creative, std::function<void()> onClose) {
    NewCard("AdInterstitial", "ADVERTISEMENT", creative, std::move(onClose));
}

// For 3 the button is disabled and reads "Close in 3"; at 0 or below it is enabled with its normal
// caption. ShowInterstitial starts no countdown itself, so the caller has to call this after
// showing the card.
void AdCards::SetInterstitialCountdown(int seconds) {
    if (!closeObject_) {
        return;
    }
    Button* button = closeObject_->GetComponent<Button>();
    button->interactable = seconds <= 0;
    if (closeText_) {
        closeText_->text = seconds <= 0 ? "Close \xC3\x97" : "Close in " + std::to_string(seconds);
    }
}

// Adds the progress bar, time and status line to the common card. The close button is left as
// NewCard made it, so the viewer can leave before the end.
void AdCards::ShowRewardedVideo(const AdCreative& creative, std::function<void()> onClose) {
    GameObject* root = NewCard("AdRewardedVideo", "ADVERTISEMENT \xC2\xB7 REWARDED VIDEO", creative,
                               std::move(onClose));
    GameObject* track =
        Element(root, "Track", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 150}, {440, 18});
    Fill(track, TRACK);
    UiImage* bar = Fill(Element(track, "Progress", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}), PROGRESS);
    // A filled image draws only the fillAmount share of its rectangle, here from the left: 0.25 of
    // the 440 unit track is 110 units.
    bar->imageType = UiImage::Type::Filled;
    bar->fillMethod = UiImage::FillMethod::Horizontal;
    bar->fillOrigin = UiImage::FillOrigin::Left;
    bar->fillAmount = 0;
    progress_ = bar;
    // Its bottom right corner is pinned 8 units above the track's top right corner. The text stays
    // blank until the first SetRewardedProgress.
    timeLeft_ =
        Label(Element(track, "TimeLeft", {1, 1}, {1, 1}, {1, 0}, {0, 8}, {120, 40}), "", 24, DIM);
    timeLeft_->alignment = Text::Align::Right;
    status_ = Label(Element(root, "Status", {0, 0}, {1, 0}, {0.5f, 0}, {0, 70}, {-40, 50}),
                    "Watch to the end for your reward", 26, WHITE);
}

// Only changes the display; paying the reward is up to the caller. Nothing is remembered between
// calls, so passing `earned` as false after true brings the first status text back.
void AdCards::SetRewardedProgress(float progress, float secondsLeft, bool earned) {
    if (progress_) {
        progress_->fillAmount = progress;
    }
    if (timeLeft_) {
        timeLeft_->text = Clock(secondsLeft);
    }
    if (status_) {
        status_->text = earned ? "Reward earned!" : "Watch to the end for your reward";
    }
}

bool AdCards::CardShowing() const {
    return bool(card_);
}

// Also null while the countdown has the button disabled, so a caller that gets a pointer can press
// it right away.
Button* AdCards::CloseButton() const {
    if (!closeObject_) {
        return nullptr;
    }
    Button* button = closeObject_->GetComponent<Button>();
    return button && button->IsInteractable() ? button : nullptr;
}

// Drops the callback without running it; only the button's listener runs it, having taken it out
// beforehand. The handles to the card's parts are not reset here.
void AdCards::CloseCard() {
    if (GameObject* card = card_.Get()) {
        scene_.Destroy(card);
    }
    card_ = nullptr;
    onClose_ = nullptr;
}

// The objects are built on the first call only. Later calls replace the text and accent colour and
// make the banner active again, so a refresh creates nothing new.
void AdCards::ShowBanner(const AdCreative& creative) {
    if (!banner_) {
        GameObject* root = scene_.CreateObject("AdBanner");
        Canvas* canvas = root->AddComponent<Canvas>();
        canvas->sortOrder = BANNER_SORT_ORDER;
        canvas->matchWidthOrHeight = 0.5f;
        GameObject* strip =
            Element(root, "Strip", {0, 0}, {1, 0}, {0.5f, 0}, {}, {0, BANNER_HEIGHT});
        Fill(strip, BANNER_FILL);
        bannerAccent_ =
            Fill(Element(strip, "Accent", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 6}), WHITE);
        bannerAccent_->raycastTarget = false;
        GameObject* badge =
            Element(strip, "Badge", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {16, 0}, {44, 30});
        Fill(badge, BADGE)->raycastTarget = false;
        Label(Element(badge, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}), "Ad", 20, BANNER_TEXT);
        // The offset and negative width make room for the badge: on a strip 540 wide the text is
        // 430 wide and centred at 310, so it runs from 95 to 525, while the badge ends at 60.
        bannerText_ =
            Label(Element(strip, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {40, 0}, {-110, 0}), "", 20,
                  BANNER_TEXT);
        bannerText_->alignment = Text::Align::Left;
        banner_ = root;
    }
    if (bannerText_) {
        bannerText_->text = creative.brand + " \xC2\xB7 " + creative.line;
    }
    // The advertiser's colour along the top edge tells one refresh from the next.
    if (bannerAccent_) {
        bannerAccent_->color = creative.color;
    }
    banner_->SetActive(true);
}

// Deactivates the banner but keeps its objects for the next ShowBanner.
void AdCards::HideBanner() {
    if (banner_) {
        banner_->SetActive(false);
    }
}

bool AdCards::BannerShowing() const {
    return banner_ && banner_->ActiveSelf();
}

} // namespace rv
