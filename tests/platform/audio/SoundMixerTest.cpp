// The mix as the device hears it, checked sample by sample against the sounds that went in:
// overlapping sounds add, volume scales, a sound that runs out frees its voice, loud
// overlaps clip instead of wrapping, a pitch reads the sound faster, a stop silences.
#include "platform/audio/SoundMixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace rv {
namespace {

// A mono ramp 1, 2, 3, ... times `scale`, `frames` long.
std::vector<int16_t> Ramp(int frames, int scale) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[size_t(i)] = int16_t((i + 1) * scale);
    }
    return samples;
}

std::vector<int16_t> Mixed(SoundMixer& mixer, int frames) {
    std::vector<int16_t> out(size_t(frames * mixer.Channels()), int16_t(12345));
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(SoundMixer, OverlappingSoundsAddSampleBySample) {
    const auto a = Ramp(100, 10);
    const auto b = Ramp(30, -3);
    SoundMixer mixer(1, 64);
    mixer.Play(a, 1, 1);
    const auto first = Mixed(mixer, 40);
    // b starts at the next buffer, 40 frames into a.
    mixer.Play(b, 1, 1);
    const auto second = Mixed(mixer, 80);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(first[size_t(i)], a[size_t(i)]) << i;
    }
    for (int i = 0; i < 80; ++i) {
        const int fromA = 40 + i < 100 ? a[size_t(40 + i)] : 0;
        const int fromB = i < 30 ? b[size_t(i)] : 0;
        ASSERT_EQ(second[size_t(i)], fromA + fromB) << i;
    }
}

TEST(SoundMixer, ASoundThatRunsOutFreesItsVoice) {
    const auto shortSound = Ramp(10, 100);
    SoundMixer mixer(2, 8);
    // Stereo: two samples a frame; five frames, ending mid-buffer of a longer mix.
    std::vector<int16_t> stereo(shortSound.begin(), shortSound.end());
    mixer.Play(stereo, 1, 1);
    const auto out = Mixed(mixer, 20);
    EXPECT_EQ(mixer.Sounding(), 0);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(out[i], stereo[i]) << i;
    }
    for (size_t i = 10; i < out.size(); ++i) {
        EXPECT_EQ(out[i], 0) << i;
    }
    // Every voice is free again: as many sounds as there are voices all sound together.
    const auto tone = std::vector<int16_t>(200, 100);
    for (int i = 0; i < SoundMixer::VOICES; ++i) {
        mixer.Play(tone, 1, 1);
    }
    const auto full = Mixed(mixer, 4);
    EXPECT_EQ(mixer.Sounding(), SoundMixer::VOICES);
    EXPECT_EQ(full[0], 100 * SoundMixer::VOICES);
}

TEST(SoundMixer, VolumeAndClipping) {
    struct Case {
        const char* what;
        int16_t sample;
        int copies;
        float volume;
        int16_t heard;
    };
    const Case cases[] = {
        {"full volume plays the sound as it is", 1000, 1, 1.0f, 1000},
        {"half volume halves it", 1000, 1, 0.5f, 500},
        {"silent", 1000, 1, 0.0f, 0},
        {"above full volume is full volume", 1000, 1, 7.0f, 1000},
        {"a quarter of an odd sample rounds", 1001, 1, 0.25f, 250},
        {"two loud sounds clip at the top", 30000, 2, 1.0f, 32767},
        {"two loud negative sounds clip at the bottom", -30000, 2, 1.0f, -32768},
        {"three at a third stay in range", 30000, 3, 1.0f / 3, 30000},
    };
    for (const Case& c : cases) {
        const std::vector<int16_t> sound(16, c.sample);
        SoundMixer mixer(1, 16);
        for (int i = 0; i < c.copies; ++i) {
            mixer.Play(sound, c.volume, 1);
        }
        const auto out = Mixed(mixer, 16);
        for (int16_t sample : out) {
            ASSERT_EQ(sample, c.heard) << c.what;
        }
    }
}

TEST(SoundMixer, PitchReadsTheSoundFasterOrSlower) {
    const auto ramp = Ramp(64, 10); // 10, 20, ... 640
    struct Case {
        float pitch;
        int heardFrames;
    };
    for (const Case c : {Case{2.0f, 32}, Case{0.5f, 128}, Case{1.0f, 64}, Case{-1.0f, 64}}) {
        SoundMixer mixer(1, 300);
        mixer.Play(ramp, 1, c.pitch);
        const auto out = Mixed(mixer, 300);
        const float step = c.pitch > 0 ? c.pitch : 1.0f;
        int heard = 0;
        for (int i = 0; i < 300; ++i) {
            if (out[size_t(i)] == 0) {
                break;
            }
            // Between two frames of the ramp the mix is between them too.
            const float expected = std::min(10.0f + 10.0f * step * float(i), 640.0f);
            ASSERT_NEAR(out[size_t(i)], expected, 0.5f) << "pitch " << c.pitch << " frame " << i;
            ++heard;
        }
        EXPECT_EQ(heard, c.heardFrames) << "pitch " << c.pitch;
        EXPECT_EQ(mixer.Sounding(), 0);
    }
}

TEST(SoundMixer, StopAllSilencesWhatPlaysAndWhatWasQueued) {
    const std::vector<int16_t> tone(1000, 500);
    SoundMixer mixer(1, 32);
    mixer.Play(tone, 1, 1);
    Mixed(mixer, 10);
    mixer.Play(tone, 1, 1);
    mixer.StopAll();
    const auto out = Mixed(mixer, 10);
    EXPECT_EQ(mixer.Sounding(), 0);
    for (int16_t sample : out) {
        EXPECT_EQ(sample, 0);
    }
    // A start after the stop sounds.
    mixer.StopAll();
    mixer.Play(tone, 1, 1);
    EXPECT_EQ(Mixed(mixer, 1)[0], 500);
}

TEST(SoundMixer, MoreVoicesThanThereAreTakesOverTheOldestAndAFullQueueRefuses) {
    const auto ramp = Ramp(1000, 1);
    SoundMixer mixer(1, 4);
    for (int i = 0; i < SoundMixer::VOICES; ++i) {
        mixer.Play(ramp, 1, 1);
        Mixed(mixer, 1); // each one frame further on than the next
    }
    // Voice 0 is 16 frames in, the last 1 frame in; a new start replaces the first.
    mixer.Play(ramp, 1, 1);
    const auto out = Mixed(mixer, 1);
    int expected = 1; // the new start's first frame
    for (int i = 1; i < SoundMixer::VOICES; ++i) {
        expected += i + 1;
    }
    EXPECT_EQ(out[0], expected);
    EXPECT_EQ(mixer.Sounding(), SoundMixer::VOICES);

    SoundMixer queued(1, 4);
    for (int i = 0; i < SoundMixer::QUEUED; ++i) {
        ASSERT_TRUE(queued.Play(ramp, 1, 1)) << i;
    }
    EXPECT_FALSE(queued.Play(ramp, 1, 1));
    Mixed(queued, 1);
    EXPECT_TRUE(queued.Play(ramp, 1, 1));
}

TEST(SoundMixer, ABufferLongerThanThePassIsMixedWhole) {
    const auto ramp = Ramp(50, 7);
    SoundMixer mixer(1, 8);
    mixer.Play(ramp, 1, 1);
    const auto out = Mixed(mixer, 60);
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(out[size_t(i)], i < 50 ? ramp[size_t(i)] : 0) << i;
    }
}

} // namespace
} // namespace rv
