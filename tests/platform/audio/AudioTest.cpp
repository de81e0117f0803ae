/*
 * Runs Audio against an output that makes no sound but records names and counts stops. Each test
 * hands Audio that output and a frame source, plays sounds, then compares two records: what
 * reached the output, and what Audio kept in Requests(). Both tests read the frame through a
 * lambda that captures a local by reference, so changing the local moves Audio's clock.
 */
#include "platform/audio/Audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv::test {
namespace {

class CountingOutput : public AudioOutput {
public:
    // Holds references to the test's own locals, so the test can still read them after Audio has
    // taken ownership of the output.
    explicit CountingOutput(std::vector<std::string>& played, int& stops)
        : played_(played), stops_(stops) {}
    void Play(const std::string& name, float, float) override { played_.push_back(name); }
    void StopAll() override { ++stops_; }

private:
    std::vector<std::string>& played_;
    int& stops_;
};

TEST(AudioTest, TheSwitchAndEveryMuteHoldSilenceRequestsUntilTheLastHoldEnds) {
    Audio audio;
    std::vector<std::string> played;
    int stops = 0;
    audio.SetOutput(std::make_unique<CountingOutput>(played, stops));
    long frame = 7;
    audio.SetFrameSource([&] { return frame; });
    int a = 0, b = 0;

    audio.Play("strike", 2.0f);
    audio.SetEnabled(false);
    audio.Play("off");
    audio.SetEnabled(true);
    audio.Mute(&a);
    audio.Mute(&b);
    // Switching off is the first cut and Mute(&a) the second; Mute(&b) arrives while a already
    // holds, so it adds none.
    EXPECT_EQ(stops, 2) << "what sounds is cut when a hold begins";
    audio.Unmute(&a);
    audio.Play("held by b");
    audio.Unmute(&b);
    frame = 9;
    audio.Play("drop", 0.5f, 1.2f);

    EXPECT_EQ(played, (std::vector<std::string>{"strike", "drop"}));
    ASSERT_EQ(audio.Requests().size(), 2u);
    EXPECT_EQ(audio.Requests()[0].volume, 1.0f) << "volumes are clamped to 0..1";
    EXPECT_EQ(audio.Requests()[0].frame, 7);
    EXPECT_EQ(audio.Requests()[1].frame, 9);
    EXPECT_EQ(audio.Requests()[1].pitch, 1.2f);
}

TEST(AudioTest, ALongSessionKeepsOnlyTheLatestRequestsButPlaysThemAll) {
    Audio audio;
    std::vector<std::string> played;
    int stops = 0;
    audio.SetOutput(std::make_unique<CountingOutput>(played, stops));
    long frame = 0;
    audio.SetFrameSource([&] { return frame; });
    const long n = 10 * long(Audio::KEPT_REQUESTS) + 3;
    // The loop counter is the captured frame itself, so request i carries frame i and a dropped or
    // reordered request shows as a gap.
    for (frame = 0; frame < n; ++frame) {
        audio.Play("knock");
    }
    EXPECT_EQ(played.size(), size_t(n));
    const std::vector<SoundRequest>& kept = audio.Requests();
    ASSERT_GE(kept.size(), Audio::KEPT_REQUESTS / 2);
    EXPECT_LE(kept.size(), Audio::KEPT_REQUESTS);
    EXPECT_EQ(kept.back().frame, n - 1) << "the newest request is kept";
    for (size_t i = 1; i < kept.size(); ++i) {
        ASSERT_EQ(kept[i].frame, kept[i - 1].frame + 1) << "kept in order, with no gap";
    }
}

} // namespace
} // namespace rv::test
