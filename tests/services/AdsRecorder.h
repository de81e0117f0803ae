/*
 * Turns each request made of the ad service into a line of text, kept in call order, without
 * loading or showing anything. The two readiness queries leave no line; they return flags that a
 * test may flip at any moment. No event follows a request by itself, so a test that wants a
 * reward, a failure, a closing or a loaded banner has to raise it after the call it belongs to.
 */
#pragma once
// An ad mediation service for tests: it records every call by name, answers readiness from
// two flags, and lets the test raise the service's events when it likes.

#include "platform/services/AdMediationService.h"

#include <string>
#include <vector>

namespace rv::test {

class AdsRecorder : public AdMediationService {
public:
    bool interstitialReady = true;
    bool rewardedAvailable = true;
    std::vector<std::string> calls;

    void Init(const std::string& appKey, const std::string& rewarded, const std::string& banner,
              const std::string& interstitial) override {
        // Only the length of the key goes into the line; the three ad units are written out in
        // full.
        calls.push_back("init " + std::to_string(appKey.size()) + " " + rewarded + " " + banner +
                        " " + interstitial);
    }
    void ValidateIntegration() override { calls.push_back("validateIntegration"); }
    void ShouldTrackNetworkState(bool track) override {
        calls.push_back(std::string("shouldTrackNetworkState ") + (track ? "true" : "false"));
    }
    void LoadInterstitial() override { calls.push_back("loadInterstitial"); }
    bool IsInterstitialReady() override { return interstitialReady; }
    void ShowInterstitial() override { calls.push_back("showInterstitial"); }
    bool IsRewardedVideoAvailable() override { return rewardedAvailable; }
    void ShowRewardedVideo() override { calls.push_back("showRewardedVideo"); }
    // The size is left out of the line, so a test can't tell from the record which one was asked
    // for.
    void LoadBanner(BannerSize, BannerPosition position) override {
        calls.push_back(std::string("loadBanner ") +
                        (position == BannerPosition::Bottom ? "bottom" : "top"));
    }
    void DisplayBanner() override { calls.push_back("displayBanner"); }
    void HideBanner() override { calls.push_back("hideBanner"); }
    void OnApplicationPause(bool paused) override {
        calls.push_back(std::string("onApplicationPause ") + (paused ? "true" : "false"));
    }
    void Update(float) override {}

    void Rewarded() { OnRewardedVideoRewarded.Raise(AdPlacement{"p", "coins", 1}); }
    void ShowFailed() { OnRewardedVideoShowFailed.Raise(AdError{1, "none"}); }
    void Closed() { OnRewardedVideoClosed.Raise(); }
    void BannerLoaded() { OnBannerLoaded.Raise(); }

    size_t Count(const std::string& call) const {
        size_t n = 0;
        for (const std::string& c : calls) {
            // Adds 0 or 1. The whole line has to match, arguments included: "loadBanner" doesn't
            // count "loadBanner bottom".
            n += c == call;
        }
        return n;
    }
};

} // namespace rv::test
