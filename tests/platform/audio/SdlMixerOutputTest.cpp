// The window's sound through SDL_mixer, loaded when the sound opens, on SDL's dummy device:
// every shipped effect loads, plays at its own pitch and at others (a resampled copy), and a
// device that cannot open is a reason, not a failure to start.
#include "platform/audio/SdlMixerOutput.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace rv {
namespace {

std::string Sounds() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/sounds";
}

TEST(SdlMixerOutput, EveryShippedEffectLoadsAndPlaysAtAnyPitch) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto out = SdlMixerOutput::Open(Sounds(), error);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(out) << error;
    int wavs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Sounds())) {
        wavs += entry.path().extension() == ".wav";
    }
    EXPECT_GT(wavs, 0);
    EXPECT_EQ(out->LoadedCount(), wavs);
    for (float pitch : {1.0f, 1.5f, 0.8f, 1.5f}) {
        out->Play("cue_strike", 0.5f, pitch);
    }
    out->Play("no such sound", 1, 1);
    out->StopAll();
}

TEST(SdlMixerOutput, ADeviceThatCannotOpenGivesItsReason) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    auto out = SdlMixerOutput::Open(Sounds(), error);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(out);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace rv
