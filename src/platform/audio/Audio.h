#pragma once
// Sound effects by name. Off while the player's switch is off and while something holds the
// game silent (an ad card); a request then does nothing at all. The latest requests that get
// through are recorded with their frames, so that tests read what the game asked for, and
// each is handed to the output (SDL audio in the window; nothing headless).

#include "platform/audio/AudioOutput.h"
#include "platform/core/RecentList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv {

struct SoundRequest {
    std::string name;
    float volume = 1; // 0..1
    float pitch = 1;  // playback rate, 1 = as recorded
    long frame = 0;
};

class Audio {
public:
    Audio();
    ~Audio();

    // The player's sound switch.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Holds that silence the game whatever the switch says; each holder mutes and unmutes
    // its own, so one holder's end does not cut another's.
    void Mute(const void* holder);
    void Unmute(const void* holder);
    bool Muted() const { return !muteHolders_.empty(); }

    void Play(const std::string& name, float volume = 1, float pitch = 1);

    static constexpr std::size_t KEPT_REQUESTS = 1024;
    // The latest requests played, oldest first.
    const std::vector<SoundRequest>& Requests() const { return requests_.Items(); }
    void ClearRequests() { requests_.Clear(); }

    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput& Output() { return *output_; }
    // Where the frame number of a request comes from (the engine's clock).
    void SetFrameSource(std::function<long()> frame) { frame_ = std::move(frame); }
    // Called for every request that is played (the --trace record listens here).
    void SetListener(std::function<void(const SoundRequest&)> listener) {
        listener_ = std::move(listener);
    }

private:
    bool enabled_ = true;
    std::vector<const void*> muteHolders_;
    RecentList<SoundRequest, KEPT_REQUESTS> requests_;
    std::unique_ptr<AudioOutput> output_;
    std::function<long()> frame_;
    std::function<void(const SoundRequest&)> listener_;
};

} // namespace rv
