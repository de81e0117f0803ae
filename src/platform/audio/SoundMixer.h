#pragma once
// Mixes the playing sounds into the device's buffer. Sounds are started from the game's thread
// and mixed on the device's: starts pass through a fixed queue, so the device's thread never
// waits on a lock and mixing never allocates. Every sound is interleaved 16-bit frames in the
// device's own layout, converted once when it was loaded.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace rv {

class SoundMixer {
public:
    // Enough voices for a knock, a drop, a chime and the interface at once.
    static constexpr int VOICES = 16;
    // Starts waiting for the device's next buffer; more in one buffer are dropped.
    static constexpr int QUEUED = 64;

    // `channels` per frame; buffers of up to `bufferFrames` are mixed in one pass, longer ones
    // in several.
    SoundMixer(int channels, int bufferFrames);

    // Game thread. `samples` must outlive the mixer. Volume 0-1; a pitch of 2 plays the sound
    // an octave up in half the time. False when the queue is full.
    bool Play(const std::vector<int16_t>& samples, float volume, float pitch);
    // Game thread: silences every voice, and the starts queued before.
    bool StopAll();

    // Device thread: fills `frames` frames of `out`, silence where nothing sounds.
    void Mix(int16_t* out, int frames);
    // Device thread (or after Mix on the same thread): voices still sounding.
    int Sounding() const;

    int Channels() const { return channels_; }

private:
    struct Start {
        const std::vector<int16_t>* samples = nullptr; // null: stop everything
        float volume = 0;
        float step = 1;
    };
    struct Voice {
        const int16_t* samples = nullptr; // null: free
        int64_t frames = 0;
        double position = 0;
        float step = 1;
        float volume = 0;
    };

    bool Queue(const Start& start);
    void TakeStarts();
    void MixVoice(Voice& voice, float* into, int frames);

    int channels_;
    int bufferFrames_;
    std::vector<float> sum_;
    std::array<Voice, VOICES> voices_{};
    std::array<Start, QUEUED> queue_{};
    std::atomic<uint32_t> queued_{0}; // written by the game's thread
    std::atomic<uint32_t> taken_{0};  // written by the device's thread
};

} // namespace rv
