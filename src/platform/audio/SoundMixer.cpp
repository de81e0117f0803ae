/*
 * Adds up to sixteen sounding voices into one buffer of 16-bit frames. Play and StopAll only write
 * an entry into a ring; Mix, on the device's thread, first turns the waiting entries into voices,
 * then sums the voices as floats and rounds the sum into the output. The two threads share the
 * ring and its two counters, each counter written by one side, while the voices and the sum belong
 * to Mix alone.
 */
#include "platform/audio/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rv {

// Both sizes are raised to at least 1, so dividing by channels_ is defined and each pass of Mix
// moves forward.
SoundMixer::SoundMixer(int channels, int bufferFrames)
    : channels_(std::max(1, channels)), bufferFrames_(std::max(1, bufferFrames)),
      sum_(size_t(channels_) * size_t(bufferFrames_)) {}

bool SoundMixer::Play(const std::vector<int16_t>& samples, float volume, float pitch) {
    if (samples.size() < size_t(channels_)) {
        return true; // nothing to hear
    }
    // A step of zero would never reach the end of the sound and hold its voice for good.
    const float step = std::isfinite(pitch) && pitch > 0 ? pitch : 1.0f;
    return Queue({&samples, std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f, step});
}

bool SoundMixer::StopAll() {
    return Queue({});
}

// The counters run on and wrap; their unsigned difference is the number waiting, and 64 divides
// the range of uint32_t, so slots stay in order across the wrap. With 70 queued and 10 taken, 60
// wait and slot 6 is next.
bool SoundMixer::Queue(const Start& start) {
    const uint32_t at = queued_.load(std::memory_order_relaxed);
    if (at - taken_.load(std::memory_order_acquire) >= QUEUED) {
        return false;
    }
    queue_[at % QUEUED] = start;
    // Stored after the slot is filled, so the device's thread cannot see the count before the
    // entry.
    queued_.store(at + 1, std::memory_order_release);
    return true;
}

void SoundMixer::TakeStarts() {
    const uint32_t end = queued_.load(std::memory_order_acquire);
    uint32_t at = taken_.load(std::memory_order_relaxed);
    for (; at != end; ++at) {
        const Start& start = queue_[at % QUEUED];
        // Entries are handled in order, so a sound queued after the stop still plays.
        if (!start.samples) {
            for (Voice& voice : voices_) {
                voice.samples = nullptr;
            }
            continue;
        }
        // A free voice, or else the one furthest through its sound.
        Voice* voice = &voices_[0];
        for (Voice& candidate : voices_) {
            if (!candidate.samples) {
                voice = &candidate;
                break;
            }
            // Compared in frames played, not as a share of each sound's length.
            if (candidate.position > voice->position) {
                voice = &candidate;
            }
        }
        voice->samples = start.samples->data();
        voice->frames = int64_t(start.samples->size() / size_t(channels_));
        voice->position = 0;
        voice->step = start.step;
        voice->volume = start.volume;
    }
    // Released only once the slots are read, since this lets the game's thread overwrite them.
    taken_.store(at, std::memory_order_release);
}

void SoundMixer::MixVoice(Voice& voice, float* into, int frames) {
    const int64_t last = voice.frames - 1;
    for (int f = 0; f < frames; ++f) {
        if (voice.position >= double(voice.frames)) {
            voice.samples = nullptr;
            return;
        }
        // Between two frames of the sound when the pitch is not 1.
        const auto i = int64_t(voice.position);
        const auto t = float(voice.position - double(i));
        const int16_t* a = voice.samples + i * channels_;
        // At position 1.5 the result lies halfway between frames 1 and 2; at the last frame, b is
        // held on it instead of reading past the end.
        const int16_t* b = voice.samples + std::min(i + 1, last) * channels_;
        for (int c = 0; c < channels_; ++c) {
            into[f * channels_ + c] += voice.volume * (float(a[c]) + t * float(b[c] - a[c]));
        }
        voice.position += voice.step;
    }
    // Frees a voice that ended exactly with this pass, so Sounding does not count it.
    if (voice.position >= double(voice.frames)) {
        voice.samples = nullptr;
    }
}

void SoundMixer::Mix(int16_t* out, int frames) {
    TakeStarts();
    // Most of the time nothing sounds.
    if (Sounding() == 0) {
        std::fill_n(out, size_t(std::max(frames, 0)) * size_t(channels_), int16_t(0));
        return;
    }
    while (frames > 0) {
        // With room for 512 frames, a request for 1200 takes passes of 512, 512 and 176.
        const int now = std::min(frames, bufferFrames_);
        const size_t count = size_t(now) * size_t(channels_);
        std::fill_n(sum_.begin(), count, 0.0f);
        for (Voice& voice : voices_) {
            if (voice.samples) {
                MixVoice(voice, sum_.data(), now);
            }
        }
        // Loud overlaps clip at the ends of the range instead of wrapping round.
        for (size_t i = 0; i < count; ++i) {
            const float v = std::round(sum_[i]);
            out[i] = int16_t(std::clamp(v, float(std::numeric_limits<int16_t>::min()),
                                        float(std::numeric_limits<int16_t>::max())));
        }
        out += count;
        frames -= now;
    }
}

int SoundMixer::Sounding() const {
    return int(std::count_if(voices_.begin(), voices_.end(),
                             [](const Voice& voice) { return voice.samples != nullptr; }));
}

} // namespace rv
