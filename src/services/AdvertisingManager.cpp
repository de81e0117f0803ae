#include "services/AdvertisingManager.h"

#include "platform/Engine.h"
#include "platform/services/CredentialShape.h"
#include "services/AnalyticsKeys.h"
#include "services/AnalyticsManager.h"

// The key comes from the build (a CMake cache variable), so it is not written into the code.
#ifndef ROLVANE_ADS_APP_KEY
#error "the ad service's build setting is missing; configure with CMake"
#endif

static_assert(rv::IsLowercaseHexKey(ROLVANE_ADS_APP_KEY, 8),
              "ROLVANE_ADS_APP_KEY: 8 lowercase hexadecimal characters");

namespace rv {

const char* const AdvertisingManager::APP_KEY = ROLVANE_ADS_APP_KEY;

bool AdvertisingManager::IsRewardedAvailable() const {
    return GetEngine().Ads().IsRewardedVideoAvailable();
}

void AdvertisingManager::OnCreate() {
    instance_ = this;
    isFirstBannerLoad_ = true;
    AdMediationService& ads = GetEngine().Ads();
    ads.Init(APP_KEY, REWARDED_VIDEO_AD_UNIT, BANNER_AD_UNIT, INTERSTITIAL_AD_UNIT);
    ads.ValidateIntegration();
    ads.ShouldTrackNetworkState(true);
    ads.LoadInterstitial();
    ads.OnRewardedVideoRewarded.Subscribe(this, &AdvertisingManager::Ads_OnRewardedVideoRewarded);
    ads.OnRewardedVideoShowFailed.Subscribe(this,
                                            &AdvertisingManager::Ads_OnRewardedVideoShowFailed);
    ads.OnRewardedVideoClosed.Subscribe(this, &AdvertisingManager::Ads_OnRewardedVideoClosed);
    ads.OnBannerLoaded.Subscribe(this, &AdvertisingManager::Ads_OnBannerLoaded);
}

void AdvertisingManager::OnDestroy() {
    AdMediationService& ads = GetEngine().Ads();
    ads.OnRewardedVideoRewarded.Unsubscribe(this, &AdvertisingManager::Ads_OnRewardedVideoRewarded);
    ads.OnRewardedVideoShowFailed.Unsubscribe(this,
                                              &AdvertisingManager::Ads_OnRewardedVideoShowFailed);
    ads.OnRewardedVideoClosed.Unsubscribe(this, &AdvertisingManager::Ads_OnRewardedVideoClosed);
    ads.OnBannerLoaded.Unsubscribe(this, &AdvertisingManager::Ads_OnBannerLoaded);
    GetEngine().tweens.Kill(this);
}

void AdvertisingManager::ShowRewardedVideo(std::function<void(bool)> callback) {
    Engine& engine = GetEngine();
    // A closed-verdict timer still pending from an earlier video dies here.
    engine.tweens.Kill(this);
    if (!engine.Ads().IsRewardedVideoAvailable()) {
        if (callback) {
            callback(false);
        }
        return;
    }
    rewardedCallback_ = [callback = std::move(callback), &engine](bool success) {
        if (callback) {
            callback(success);
        }
        engine.clock.timeScale = 1;
    };
    engine.Ads().ShowRewardedVideo();
    // A stray verdict of an earlier video (a late closed or rewarded event) is dropped here.
    isRewardCallbackAvailable_ = false;
    engine.clock.timeScale = 0;
    if (OnAdsShow.HasListeners()) {
        OnAdsShow.Raise();
    }
}

void AdvertisingManager::SetVerdict(bool success) {
    if (isRewardCallbackAvailable_) {
        return;
    }
    isRewardCallbackAvailable_ = true;
    isSuccesses_ = success;
}

void AdvertisingManager::Ads_OnRewardedVideoRewarded(const AdPlacement&) {
    SetVerdict(true);
}

void AdvertisingManager::Ads_OnRewardedVideoShowFailed(const AdError&) {
    GetEngine().tweens.Kill(this);
    SetVerdict(false);
}

void AdvertisingManager::Ads_OnRewardedVideoClosed() {
    // A reward may still arrive just after the closing; it wins if it comes in time. The
    // timer runs on real time, since the game's time stands still while a video shows.
    GetEngine()
        .tweens.NewSequence()
        .AppendInterval(CLOSED_VERDICT_SECONDS)
        .AppendCallback([this] { SetVerdict(false); })
        .SetIgnoreTimeScale(true)
        .SetId(this);
}

void AdvertisingManager::OnUpdate() {
    if (isRewardCallbackAvailable_ && rewardedCallback_) {
        // Cleared first, so that a callback that asks for another video is not undone here.
        std::function<void(bool)> callback = std::move(rewardedCallback_);
        rewardedCallback_ = nullptr;
        isRewardCallbackAvailable_ = false;
        callback(isSuccesses_);
    }
}

void AdvertisingManager::ShowInterstitial() {
    Engine& engine = GetEngine();
    AnalyticsManager::LogEvent(engine, AnalyticsKeys::ParameterNames::INTERSTITIAL_START);
    if (!engine.Ads().IsInterstitialReady()) {
        return;
    }
    engine.Ads().ShowInterstitial();
    if (OnAdsShow.HasListeners()) {
        OnAdsShow.Raise();
    }
    AnalyticsManager::LogEvent(engine, AnalyticsKeys::ParameterNames::INTERSTITIAL_FINISHED);
    engine.Ads().LoadInterstitial();
}

void AdvertisingManager::ShowBanner() {
    if (isFirstBannerLoad_) {
        GetEngine().Ads().LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    }
    isFirstBannerLoad_ = false;
    isNeedShowBanner_ = true;
}

void AdvertisingManager::Ads_OnBannerLoaded() {
    AdMediationService& ads = GetEngine().Ads();
    if (isNeedShowBanner_) {
        ads.DisplayBanner();
        AnalyticsManager::LogEvent(GetEngine(), AnalyticsKeys::ParameterNames::BANNER_SHOW);
    } else {
        ads.HideBanner();
    }
}

void AdvertisingManager::OnPause(bool paused) {
    GetEngine().Ads().OnApplicationPause(paused);
}

} // namespace rv
