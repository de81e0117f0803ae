/*
 * Plays a sound request unless sound is switched off, muted or unnamed: the clamped request goes
 * to the output, the listener, then the recent list.
 */
#include "platform/audio/Audio.h"

#include <algorithm>

namespace rv {

Audio::Audio() : output_(std::make_unique<NullAudioOutput>()) {}

Audio::~Audio() = default;

void Audio::Mute(const void* holder) {
    // A holder is listed once however often it mutes, so a single Unmute releases it.
    if (std::find(muteHolders_.begin(), muteHolders_.end(), holder) == muteHolders_.end()) {
        muteHolders_.push_back(holder);
    }
    output_->StopAll();
}

void Audio::Unmute(const void* holder) {
    std::erase(muteHolders_, holder);
}

void Audio::Play(const std::string& name, float volume, float pitch) {
    if (!enabled_ || Muted() || name.empty()) {
        return;
    }
    SoundRequest request{name, std::clamp(volume, 0.0f, 1.0f), pitch, frame_ ? frame_() : 0};
    output_->Play(request.name, request.volume, request.pitch);
    if (listener_) {
        listener_(request);
    }
    requests_.Push(std::move(request));
}

void Audio::SetOutput(std::unique_ptr<AudioOutput> output) {
    // Null brings back the silent output, so output_ can be used without a check.
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
}

} // namespace rv
