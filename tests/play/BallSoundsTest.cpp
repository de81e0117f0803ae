#include "play/BallSounds.h"
#include "platform/audio/Audio.h"
#include "table/ObstacleScene.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

// The knocks of the ball rolled straight at a cushion at a speed; the floor it rolls on makes
// none.
std::vector<SoundRequest> KnocksAt(float speed) {
    rv::test::ObstacleScene s("../audio/knocks.json");
    s.Body("/Ball").SetVelocity({0, 0, speed});
    s.Run(4.0f);
    return s.engine.audio.Requests();
}

TEST(BallSoundsTest, ACushionKnocksLouderTheHarderItIsHitUpToItsVolume) {
    float last = 0;
    for (float speed : {1.5f, 4.0f, 7.0f, 14.0f}) {
        SCOPED_TRACE(::testing::Message() << speed << " units/s");
        std::vector<SoundRequest> knocks = KnocksAt(speed);
        ASSERT_FALSE(knocks.empty());
        // Its spin may roll it back for later, softer knocks.
        for (const SoundRequest& k : knocks) {
            EXPECT_EQ(k.name, "cushion_knock");
            EXPECT_LE(k.volume, knocks[0].volume);
        }
        EXPECT_GT(knocks[0].volume, last);
        EXPECT_LE(knocks[0].volume, 0.8f);
        last = knocks[0].volume;
    }
    EXPECT_FLOAT_EQ(last, 0.8f) << "well above the full-volume speed";
}

TEST(BallSoundsTest, OneKnockPerStruckBodyWithinTheRepeatTime) {
    rv::test::ObstacleScene s("../audio/knocks.json");
    BallSounds& sounds = s.Get<BallSounds>("/Ball");
    s.Body("/Ball").SetVelocity({0, 0, 6});
    s.Frames(1);
    Contact cushion;
    cushion.other = &s.Object("/Cushion");
    cushion.normal = {0, 0, -1};
    Contact crate;
    crate.other = &s.Object("/Crate");
    crate.otherBody = &s.Body("/Crate");
    crate.normal = {0, 0, -1};

    sounds.OnContactBegin(cushion);
    sounds.OnContactBegin(cushion); // the same knock reported again by a second point
    sounds.OnContactBegin(crate);
    s.Body("/Ball").SetVelocity({0, 0, 6});
    s.Run(0.1f);
    sounds.OnContactBegin(cushion);

    std::vector<std::string> names;
    for (const SoundRequest& r : s.engine.audio.Requests()) {
        names.push_back(r.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"cushion_knock", "obstacle_knock", "cushion_knock"}));
}

} // namespace
} // namespace rv::test
