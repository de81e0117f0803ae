// The window's sound on SDL's dummy device: every shipped effect loads, a file that cannot be
// played and a sound with no file are named, a device that cannot open is a reason, and what
// reaches the device is the effects' own samples, converted and mixed.
#include "platform/audio/SdlAudioOutput.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace rv {
namespace {

std::string Sounds() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/sounds";
}

std::unique_ptr<SdlAudioOutput> OpenOnDummy(const std::string& folder, std::string& error) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto out = SdlAudioOutput::Open(folder, error);
    unsetenv("SDL_AUDIODRIVER");
    return out;
}

// The 16-bit samples of a PCM WAV file, read from its data chunk by hand.
std::vector<int16_t> DataChunk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            std::vector<int16_t> samples(size / 2);
            std::memcpy(samples.data(), &bytes[at + 8], samples.size() * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

TEST(SdlAudioOutput, EveryShippedEffectLoadsAndPlays) {
    std::string error;
    auto out = OpenOnDummy(Sounds(), error);
    ASSERT_TRUE(out) << error;
    int wavs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Sounds())) {
        wavs += entry.path().extension() == ".wav";
    }
    EXPECT_GT(wavs, 0);
    EXPECT_EQ(out->LoadedCount(), wavs);
    EXPECT_TRUE(out->Problems().empty()) << out->Problems().front();
    for (float pitch : {1.0f, 1.5f, 0.8f}) {
        out->Play("cue_strike", 0.5f, pitch);
    }
    out->StopAll();
}

TEST(SdlAudioOutput, AFileThatCannotPlayAndASoundWithNoFileAreNamed) {
    const auto folder = std::filesystem::temp_directory_path() / "rolvane-sound-problems";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Sounds() + "/bumper.wav", folder / "bumper.wav");
    std::ofstream(folder / "broken.wav") << "RIFF not really a wave";
    std::ofstream(folder / "notes.txt") << "not a sound";
    std::string error;
    auto out = OpenOnDummy(folder.string(), error);
    ASSERT_TRUE(out) << error;
    EXPECT_EQ(out->LoadedCount(), 1);
    ASSERT_EQ(out->Problems().size(), 1u);
    EXPECT_NE(out->Problems()[0].find("broken.wav"), std::string::npos) << out->Problems()[0];

    std::vector<std::string> told;
    out->problemListener = [&](const std::string& message) { told.push_back(message); };
    out->Play("bumper", 1, 1);
    out->Play("broken", 1, 1);
    out->Play("absent", 1, 1);
    out->Play("absent", 1, 1); // once per name
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("\"broken\""), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("absent.wav"), std::string::npos) << told[1];
    out.reset();
    std::filesystem::remove_all(folder);
}

TEST(SdlAudioOutput, ADeviceThatCannotOpenGivesItsReason) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    auto out = SdlAudioOutput::Open(Sounds(), error);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(out);
    EXPECT_FALSE(error.empty());
}

TEST(SdlAudioOutput, TheDeviceHearsTheEffectsOwnSamplesMixed) {
    const std::string strike = Sounds() + "/cue_strike.wav";
    const std::string knock = Sounds() + "/cushion_knock.wav";
    const auto strikeSource = DataChunk(strike);
    const auto knockSource = DataChunk(knock);
    ASSERT_GT(strikeSource.size(), 1000u);
    ASSERT_GT(knockSource.size(), 1000u);

    // In the file's own layout nothing is converted: the mix is the file, then the two
    // effects added where they overlap.
    std::string problem;
    auto a = SdlAudioOutput::LoadWav(strike, 1, 22050, problem);
    auto b = SdlAudioOutput::LoadWav(knock, 1, 22050, problem);
    ASSERT_TRUE(a && b) << problem;
    ASSERT_EQ(*a, strikeSource);
    SoundMixer mixer(1, 512);
    const int offset = 700;
    std::vector<int16_t> out(4000);
    mixer.Play(*a, 1, 1);
    mixer.Mix(out.data(), offset);
    mixer.Play(*b, 1, 1);
    mixer.Mix(out.data() + offset, int(out.size()) - offset);
    for (size_t i = 0; i < out.size(); ++i) {
        int expected = i < strikeSource.size() ? strikeSource[i] : 0;
        if (i >= size_t(offset) && i - offset < knockSource.size()) {
            expected += knockSource[i - offset];
        }
        expected = std::clamp(expected, -32768, 32767);
        ASSERT_EQ(out[i], expected) << i;
    }

    // Converted to a stereo device at twice the rate: twice the frames, both sides alike,
    // as loud as the file.
    auto stereo = SdlAudioOutput::LoadWav(strike, 2, 44100, problem);
    ASSERT_TRUE(stereo) << problem;
    const size_t frames = stereo->size() / 2;
    EXPECT_NEAR(double(frames), 2.0 * double(strikeSource.size()), 4.0);
    for (size_t f = 0; f < frames; ++f) {
        ASSERT_EQ((*stereo)[2 * f], (*stereo)[2 * f + 1]) << f;
    }
    // (The resampler's ringing moves single peaks; the sound's power stays.)
    auto rms = [](const std::vector<int16_t>& samples) {
        double sum = 0;
        for (int16_t s : samples) {
            sum += double(s) * double(s);
        }
        return std::sqrt(sum / double(samples.size()));
    };
    EXPECT_NEAR(rms(*stereo), rms(strikeSource), 0.05 * rms(strikeSource));
}

} // namespace
} // namespace rv
