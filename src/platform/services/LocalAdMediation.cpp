/*
 * Simulates ad loading, showing and events on a clock that only Update advances. A load marks a
 * Slot with a due time, Update finishes it with a random fill, and a show call uses up the ready
 * slot and puts up a card. Events are not raised inside the game's calls or the cards' close
 * callbacks: they go into queue_, and Update raises those that are due. Fills and the reward order
 * draw from one random stream, so the order of draws decides the outcome for a given seed.
 */
#include "platform/services/LocalAdMediation.h"

#include "platform/audio/Audio.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Scene.h"
#include "platform/services/CredentialShape.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rv {

namespace {

constexpr size_t APP_KEY_LENGTH = 8;
// Fill draws are made to a millionth.
constexpr int FILL_STEPS = 1000000;

// Made-up advertisers; the cards cycle through them.
const AdCreative CREATIVES[] = {
    {"Harbour Tea", "Brewed slow, poured fast.", {0.16f, 0.5f, 0.73f, 1}},
    {"Pebble Shoes", "Walk the long way home.", {0.83f, 0.33f, 0.27f, 1}},
    {"Lumen Lamps", "Light that follows the sun.", {0.95f, 0.61f, 0.07f, 1}},
    {"Fernway Trains", "Sleep there, wake here.", {0.15f, 0.6f, 0.45f, 1}},
    {"Cobalt Radio", "Every song, no static.", {0.42f, 0.3f, 0.7f, 1}},
};

// Rounds to whole milliseconds for the log: 1.23456 becomes 1.235.
double Rounded(double seconds) {
    return std::round(seconds * 1000) / 1000;
}

} // namespace

// Leaves fillRate untouched when it returns false.
bool LocalAdSettings::ParseFill(const std::string& text, double& fillRate) {
    if (text == "always") {
        fillRate = 1;
        return true;
    }
    if (text == "never") {
        fillRate = 0;
        return true;
    }
    const std::string prefix = "fill=";
    if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size()) {
        return false;
    }
    double value = 0;
    const char* begin = text.data() + prefix.size();
    const char* end = text.data() + text.size();
    // The whole rest must be a number, so "fill=0.5x" fails because last stops at the x. The
    // negated range test also turns away NaN, which compares false with everything.
    auto [last, error] = std::from_chars(begin, end, value);
    if (error != std::errc{} || last != end || !(value >= 0 && value <= 1)) {
        return false;
    }
    fillRate = value;
    return true;
}

// cards_ reads its paths from settings_, not from the moved-from parameter; this relies on
// settings_ being declared before cards_.
LocalAdMediation::LocalAdMediation(Scene& scene, LocalAdSettings settings, uint64_t seed,
                                   std::unique_ptr<JsonLineSink> sink)
    : scene_(scene), settings_(std::move(settings)), random_(seed), sink_(std::move(sink)),
      cards_(scene, settings_.fontPath, settings_.roundedSpritePath) {}

// A null sink is allowed and turns the log off.
void LocalAdMediation::Write(nlohmann::ordered_json line) {
    if (sink_) {
        sink_->Write(line);
    }
}

void LocalAdMediation::Call(const char* name, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line{{"t", Rounded(now_)}, {"call", name}};
    for (auto& [key, value] : fields.items()) {
        line[key] = value;
    }
    Write(std::move(line));
}

// An empty last differs from both true and false, so the first answer is written whatever it is.
bool LocalAdMediation::Answer(const char* name, bool answer, std::optional<bool>& last) {
    if (last != answer) {
        Call(name, {{"answer", answer}});
        last = answer;
    }
    return answer;
}

// A repeated call is logged but changes nothing. Loads asked for before the first call are logged
// and not started.
void LocalAdMediation::Init(const std::string& appKey, const std::string& rewardedVideoAdUnit,
                            const std::string& bannerAdUnit,
                            const std::string& interstitialAdUnit) {
    Call("init", {{"appKeyWellFormed", IsLowercaseHexKey(appKey, APP_KEY_LENGTH)},
                  {"adUnits", {rewardedVideoAdUnit, bannerAdUnit, interstitialAdUnit}}});
    if (initialized_) {
        return;
    }
    initialized_ = true;
    StartLoad(rewarded_);
}

void LocalAdMediation::ValidateIntegration() {
    Call("validateIntegration", {{"fillRate", settings_.fillRate}});
}

void LocalAdMediation::ShouldTrackNetworkState(bool track) {
    Call("shouldTrackNetworkState", {{"track", track}});
}

void LocalAdMediation::LoadInterstitial() {
    Call("loadInterstitial");
    if (initialized_ && !interstitial_.ready) {
        StartLoad(interstitial_);
    }
}

// False while either kind of card is up, even if the slot is filled.
bool LocalAdMediation::IsInterstitialReady() {
    return Answer("isInterstitialReady", interstitial_.ready && showing_ == Showing::None,
                  lastInterstitialReady_);
}

void LocalAdMediation::ShowInterstitial() {
    Call("showInterstitial");
    // Unlike a refused rewarded video, this is only logged; no event reaches the game.
    if (!interstitial_.ready || showing_ != Showing::None) {
        Write({{"t", Rounded(now_)}, {"view", "interstitialNotShown"}});
        return;
    }
    // Showing uses up the fill, so another LoadInterstitial is needed before the next one.
    interstitial_.ready = false;
    showing_ = Showing::Interstitial;
    scene_.Context().Get<Audio>().Mute(this);
    shownFor_ = 0;
    cards_.ShowInterstitial(NextCreative(), [this] { InterstitialClosed(); });
    // Gives the card its starting state now, such as a countdown of 5, instead of at the next
    // Update.
    UpdateCards(0);
    Write({{"t", Rounded(now_)}, {"view", "interstitialShown"}});
}

bool LocalAdMediation::IsRewardedVideoAvailable() {
    return Answer("isRewardedVideoAvailable", rewarded_.ready && showing_ == Showing::None,
                  lastRewardedAvailable_);
}

void LocalAdMediation::ShowRewardedVideo() {
    Call("showRewardedVideo");
    if (!rewarded_.ready || showing_ != Showing::None) {
        // Queued for now_, so the handlers run in a later Update and not inside the caller's own
        // call.
        Queue(Kind::ShowFailed);
        return;
    }
    rewarded_.ready = false;
    showing_ = Showing::RewardedVideo;
    scene_.Context().Get<Audio>().Mute(this);
    shownFor_ = 0;
    earned_ = false;
    rewardedBeforeClose_ = random_.Range(0, 2) == 0;
    cards_.ShowRewardedVideo(NextCreative(), [this] { RewardedVideoClosed(); });
    UpdateCards(0);
    Write({{"t", Rounded(now_)}, {"view", "rewardedVideoShown"}});
}

void LocalAdMediation::LoadBanner(BannerSize, BannerPosition position) {
    Call("loadBanner",
         {{"size", "standard"}, {"position", position == BannerPosition::Top ? "top" : "bottom"}});
    // bannerRequested_ is never reset: one request starts the banner, and Update keeps it
    // refreshed from then on.
    if (initialized_ && !bannerRequested_) {
        bannerRequested_ = true;
        StartLoad(banner_);
    }
}

void LocalAdMediation::DisplayBanner() {
    Call("displayBanner");
    // Before the banner has filled, the call is only logged and must be made again after the
    // loaded event.
    if (banner_.ready) {
        bannerDisplayed_ = true;
        cards_.ShowBanner(bannerCreative_);
    }
}

void LocalAdMediation::HideBanner() {
    Call("hideBanner");
    bannerDisplayed_ = false;
    cards_.HideBanner();
}

void LocalAdMediation::OnApplicationPause(bool paused) {
    Call("onApplicationPause", {{"paused", paused}});
    paused_ = paused;
}

void LocalAdMediation::StartLoad(Slot& slot) {
    // A load already running keeps its due time, so repeated requests do not postpone it.
    if (slot.loading) {
        return;
    }
    slot.loading = true;
    slot.readyAt = now_ + settings_.loadSeconds;
}

// A rate of 0.8 gives a limit of 800000, and draws below it fill. A rate of 0 gives a limit of 0,
// which no draw from 0 upwards is below.
bool LocalAdMediation::Fills() {
    return random_.Range(0, FILL_STEPS) < int(settings_.fillRate * FILL_STEPS);
}

bool LocalAdMediation::FinishLoad(Slot& slot, const char* name) {
    if (!slot.loading || now_ < slot.readyAt) {
        return false;
    }
    slot.loading = false;
    if (Fills()) {
        slot.ready = true;
        Write({{"t", Rounded(now_)}, {"loaded", name}});
        return true;
    }
    Write({{"t", Rounded(now_)}, {"noFill", name}});
    // The slot goes straight back to loading with the longer wait. With the default times, a load
    // started at 0 is drawn at about 3 s and, if unfilled, again at about 13 s.
    slot.loading = true;
    slot.readyAt = now_ + settings_.retrySeconds;
    return false;
}

// One counter serves interstitials, videos and banners, so they take turns through the same list
// and start over after its end.
const AdCreative& LocalAdMediation::NextCreative() {
    const AdCreative& creative = CREATIVES[creative_ % std::size(CREATIVES)];
    ++creative_;
    return creative;
}

void LocalAdMediation::Queue(Kind kind, double delaySeconds) {
    queue_.push_back({now_ + delaySeconds, kind});
}

// Each event is written before its handlers run, so calls they make appear after it in the log.
void LocalAdMediation::Raise(Kind kind) {
    switch (kind) {
    case Kind::Rewarded: {
        AdPlacement placement{"DefaultRewardedVideo", "Virtual Item", 1};
        Write({{"t", Rounded(now_)},
               {"event", "rewardedVideoRewarded"},
               {"placement",
                {{"name", placement.placementName},
                 {"reward", placement.rewardName},
                 {"amount", placement.rewardAmount}}}});
        OnRewardedVideoRewarded.Raise(placement);
        break;
    }
    case Kind::ShowFailed: {
        AdError error{509, "No ads to show"};
        Write({{"t", Rounded(now_)},
               {"event", "rewardedVideoShowFailed"},
               {"error", {{"code", error.code}, {"description", error.description}}}});
        OnRewardedVideoShowFailed.Raise(error);
        break;
    }
    case Kind::Closed:
        Write({{"t", Rounded(now_)}, {"event", "rewardedVideoClosed"}});
        OnRewardedVideoClosed.Raise();
        break;
    case Kind::BannerLoaded:
        Write({{"t", Rounded(now_)}, {"event", "bannerLoaded"}});
        OnBannerLoaded.Raise();
        break;
    }
}

void LocalAdMediation::UpdateCards(float seconds) {
    shownFor_ += seconds;
    if (showing_ == Showing::Interstitial) {
        double left = settings_.interstitialCountdownSeconds - shownFor_;
        // Rounded up, so 3.8 seconds left shows as 4 and 0 appears only when the time is over.
        cards_.SetInterstitialCountdown(left > 0 ? int(std::ceil(left)) : 0);
    } else if (showing_ == Showing::RewardedVideo) {
        float length = settings_.rewardedVideoSeconds;
        // Once earned, it stays earned until the next video starts.
        earned_ = earned_ || shownFor_ >= length;
        // A length of 0 counts as fully watched and avoids a division by zero. At 3 of 15 seconds,
        // progress is 0.2.
        float progress = length > 0 ? float(std::min(shownFor_ / length, 1.0)) : 1;
        cards_.SetRewardedProgress(progress, float(std::max(length - shownFor_, 0.0)), earned_);
    }
}

void LocalAdMediation::InterstitialClosed() {
    showing_ = Showing::None;
    scene_.Context().Get<Audio>().Unmute(this);
    Write({{"t", Rounded(now_)}, {"view", "interstitialClosed"}});
}

void LocalAdMediation::RewardedVideoClosed() {
    showing_ = Showing::None;
    scene_.Context().Get<Audio>().Unmute(this);
    Write({{"t", Rounded(now_)}, {"view", earned_ ? "rewardedVideoWatched" : "rewardedVideoLeft"}});
    // When the reward comes first, both events are due at the same moment and their order in the
    // queue decides. Otherwise, closing at 20 s makes "closed" due at 20 and "rewarded" at 20.05.
    if (earned_ && rewardedBeforeClose_) {
        Queue(Kind::Rewarded);
    }
    Queue(Kind::Closed);
    if (earned_ && !rewardedBeforeClose_) {
        Queue(Kind::Rewarded, REWARDED_AFTER_CLOSED_SECONDS);
    }
    StartLoad(rewarded_);
}

void LocalAdMediation::Update(float unscaledSeconds) {
    if (paused_) {
        return;
    }
    now_ += unscaledSeconds;
    FinishLoad(interstitial_, "interstitial");
    FinishLoad(rewarded_, "rewardedVideo");
    if (FinishLoad(banner_, "banner")) {
        bannerCreative_ = NextCreative();
        nextBannerRefresh_ = now_ + settings_.bannerRefreshSeconds;
        Queue(Kind::BannerLoaded);
    } else if (banner_.ready && now_ >= nextBannerRefresh_) {
        // The next refresh is set before the draw, so an unfilled one keeps the old creative and
        // waits a full interval.
        nextBannerRefresh_ = now_ + settings_.bannerRefreshSeconds;
        if (Fills()) {
            bannerCreative_ = NextCreative();
            Queue(Kind::BannerLoaded);
        } else {
            Write({{"t", Rounded(now_)}, {"noFill", "bannerRefresh"}});
        }
    }
    UpdateCards(unscaledSeconds);

    // Raised in the order they came due; a handler may queue more, which wait for their time.
    std::stable_sort(queue_.begin(), queue_.end(),
                     [](const Queued& a, const Queued& b) { return a.at < b.at; });
    // Due events are moved out first, because a handler that queues another would change queue_
    // during the loop.
    std::vector<Queued> due;
    auto firstLater =
        std::find_if(queue_.begin(), queue_.end(), [this](const Queued& q) { return q.at > now_; });
    due.assign(queue_.begin(), firstLater);
    queue_.erase(queue_.begin(), firstLater);
    for (const Queued& q : due) {
        Raise(q.kind);
    }
}

} // namespace rv
