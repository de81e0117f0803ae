#pragma once
// The rewarded video as the screens offer it (the skip button, the continue buttons): ask the
// advertising manager for one, report the try when the answer comes, and for a watched video
// hand out the reward and report the show. With no advertising manager the answer is no.

#include <functional>

namespace rv {

class Engine;

// placement is the analytics text of where the video was offered ("skip", "reborn"). reward
// runs for a watched video; it returns false when there was nothing left to reward (the
// screen that offered it is gone), and then the show is not reported.
void OfferRewardedVideo(Engine& engine, const char* placement, std::function<bool()> reward);

} // namespace rv
