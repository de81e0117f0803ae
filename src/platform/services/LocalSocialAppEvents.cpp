/*
 * Writes each social-event call to the sink as one JSON object, and completes initialisation in
 * Update rather than in Initialize, so completion callbacks run from the frame loop.
 */
#include "platform/services/LocalSocialAppEvents.h"

namespace rv {

void LocalSocialAppEvents::Initialize(std::function<void()> onInitComplete) {
    sink_->Write({{"call", "initialize"}});
    if (onInitComplete) {
        pending_.push_back(std::move(onInitComplete));
    }
    initializing_ = true;
}

void LocalSocialAppEvents::ActivateApp() {
    sink_->Write({{"call", "activateApp"}, {"initialized", initialized_}});
}

void LocalSocialAppEvents::LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                                       const AnalyticsParameters& parameters) {
    nlohmann::ordered_json line{{"call", "logAppEvent"}, {"name", name}};
    line["valueToSum"] = valueToSum ? JsonNumber(*valueToSum) : nlohmann::ordered_json();
    line["parameters"] = ToJson(parameters);
    sink_->Write(line);
}

void LocalSocialAppEvents::Update() {
    if (!initializing_) {
        return;
    }
    // Ready from this frame on; callbacks may log events, which then go through.
    initializing_ = false;
    initialized_ = true;
    sink_->Write({{"call", "initComplete"}});
    // The list is moved out before the loop, so a callback that calls Initialize again adds to
    // pending_ and not to the vector being iterated; its own callback then runs on the next
    // Update.
    std::vector<std::function<void()>> due = std::move(pending_);
    pending_.clear();
    for (auto& callback : due) {
        callback();
    }
}

} // namespace rv
