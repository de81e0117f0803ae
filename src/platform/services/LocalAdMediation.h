#pragma once
// An ad mediation service that plays the part of a real network on the desktop. Loads take a
// few seconds and fill at a set rate, drawn from a random stream of its own, so that how ads
// fall never changes the game's own draws. What it shows is UI over the game (AdCards).
//
// - Interstitial: ready loadSeconds after a load, when the load fills (else tried again after
//   retrySeconds); shown as a card whose close button appears after a countdown.
// - Rewarded video: loads by itself after Init and again after every showing. Its card has a
//   progress bar and a close button at all times: closing early sends only "closed"; watching
//   to the end sends "rewarded" and "closed" when the player closes it, in an order drawn per
//   video: "rewarded" first, or REWARDED_AFTER_CLOSED_SECONDS after "closed". Both wait for
//   the closing, so the game stays still for as long as the card is up.
// - Banner: after a load, "banner loaded" once it fills and again at every refresh.
//
// Every call and every event goes as one JSON line to the sink (ads.jsonl in the data
// folder); readiness questions only when their answer changes, since the game asks them every
// frame. The app key is never written, only whether it is well formed.
//
// All timing runs on the unscaled time that Update is given, so a video plays on while the
// game's time scale is 0, and stands still while the app is in the background.

#include "platform/core/RandomSource.h"
#include "platform/services/AdCards.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/JsonLineSink.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv {

class Scene;

struct LocalAdSettings {
    // Chance that a load fills: 1 always, 0 never.
    double fillRate = 0.8;
    float loadSeconds = 3;
    float retrySeconds = 10;
    float interstitialCountdownSeconds = 5;
    float rewardedVideoSeconds = 15;
    float bannerRefreshSeconds = 30;
    // The cards' font and button sprite; empty: plain cards without texts.
    std::string fontPath;
    std::string roundedSpritePath;

    // "always", "never" or "fill=P" with P from 0 to 1; false for anything else.
    static bool ParseFill(const std::string& text, double& fillRate);
};

class LocalAdMediation : public AdMediationService {
public:
    static constexpr const char* FILE_NAME = "ads.jsonl";
    // Well inside the 0.1 s the game waits for a late reward.
    static constexpr double REWARDED_AFTER_CLOSED_SECONDS = 0.05;

    LocalAdMediation(Scene& scene, LocalAdSettings settings, uint64_t seed,
                     std::unique_ptr<JsonLineSink> sink);

    void Init(const std::string& appKey, const std::string& rewardedVideoAdUnit,
              const std::string& bannerAdUnit, const std::string& interstitialAdUnit) override;
    void ValidateIntegration() override;
    void ShouldTrackNetworkState(bool track) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override;
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo() override;
    void LoadBanner(BannerSize size, BannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void OnApplicationPause(bool paused) override;
    bool CardShowing() const override { return cards_.CardShowing(); }
    void Update(float unscaledSeconds) override;

    const LocalAdSettings& Settings() const { return settings_; }
    AdCards& Cards() { return cards_; }

private:
    enum class Kind { Rewarded, ShowFailed, Closed, BannerLoaded };
    struct Queued {
        double at;
        Kind kind;
    };
    // One ad slot: loading until readyAt, then filled or not.
    struct Slot {
        bool loading = false;
        bool ready = false;
        double readyAt = 0;
    };
    enum class Showing { None, Interstitial, RewardedVideo };

    void Write(nlohmann::ordered_json line);
    void Call(const char* name, nlohmann::ordered_json fields = nlohmann::ordered_json::object());
    // A readiness answer, written only when it differs from the last one written.
    bool Answer(const char* name, bool answer, std::optional<bool>& last);
    void StartLoad(Slot& slot);
    // Finishes a due load of the slot; true when it filled.
    bool FinishLoad(Slot& slot, const char* name);
    bool Fills();
    const AdCreative& NextCreative();
    void Queue(Kind kind, double delaySeconds = 0);
    void Raise(Kind kind);
    void UpdateCards(float seconds);
    void InterstitialClosed();
    void RewardedVideoClosed();

    // Cards silence the game while they show.
    Scene& scene_;
    LocalAdSettings settings_;
    SeededRandom random_;
    std::unique_ptr<JsonLineSink> sink_;
    AdCards cards_;
    double now_ = 0;
    bool initialized_ = false;
    bool paused_ = false;
    Slot interstitial_;
    Slot rewarded_;
    Slot banner_;
    bool bannerRequested_ = false;
    bool bannerDisplayed_ = false;
    double nextBannerRefresh_ = 0;
    Showing showing_ = Showing::None;
    double shownFor_ = 0;
    bool earned_ = false;
    bool rewardedBeforeClose_ = false;
    size_t creative_ = 0;
    AdCreative bannerCreative_;
    std::vector<Queued> queue_;
    std::optional<bool> lastInterstitialReady_;
    std::optional<bool> lastRewardedAvailable_;
};

} // namespace rv
