// The ring around a hole on the real game scene, played through the drag: at rest it shows its
// faint idle colour; while the hole's magnet pulls the ball it lights up and breathes; the
// other holes, which share the authored material, stay as they were.
#include "table/HoleGlow.h"

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "support/DragPlayer.h"
#include "table/Hole.h"
#include "table/HoleMagnet.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv::test {
namespace {

std::vector<HoleGlow*> GlowsOf(Level& piece) {
    std::vector<HoleGlow*> glows;
    for (const Handle<Hole>& hole : piece.holes) {
        if (Hole* h = hole.Get()) {
            if (HoleGlow* glow = h->Object().GetComponentInChildren<HoleGlow>()) {
                glows.push_back(glow);
            }
        }
    }
    return glows;
}

Rgba RingColor(const HoleGlow& glow) {
    return glow.ring->material->color;
}

TEST(HoleGlowPlay, LightsWhileTheMagnetPullsTheBallAndOtherHolesStayIdle) {
    DragPlayer player("");
    ASSERT_TRUE(player.WaitUntilArmed());
    Level* piece = player.CurrentPiece();
    ASSERT_NE(piece, nullptr);
    std::vector<HoleGlow*> glows = GlowsOf(*piece);
    ASSERT_EQ(glows.size(), piece->holes.size()) << "every hole has its ring";
    HoleGlow& glow = *glows[0];
    ASSERT_TRUE(glow.magnet && glow.ring);
    EXPECT_EQ(glow.Level(), 0);
    EXPECT_EQ(RingColor(glow), glow.idleColor);
    // The next piece's rings, seen beyond this one.
    std::vector<HoleGlow*> beyond = GlowsOf(*player.Manager().CurrentStages()[1].Get());
    ASSERT_FALSE(beyond.empty());

    player.DragAtHole();
    float brightest = 0, smallest = 1;
    bool pulled = false;
    for (int f = 0; f < MAX_WAIT_FRAMES && player.Manager().currentStageNumber == 1; ++f) {
        player.game.Frames(1);
        if (glow.magnet->TrackedBall() == nullptr) {
            continue;
        }
        pulled = true;
        brightest = std::max(brightest, glow.Level());
        smallest = std::min(smallest, glow.ring->GetTransform().LocalScale().x);
        EXPECT_GT(RingColor(glow).a, glow.idleColor.a) << "frame " << f;
        for (HoleGlow* other : beyond) {
            EXPECT_EQ(RingColor(*other), other->idleColor) << "a ring of its own";
        }
    }
    ASSERT_TRUE(pulled) << "the shot at the hole passes through its magnet";
    EXPECT_GT(brightest, 0.5f);
    EXPECT_LT(smallest, 1.0f) << "it breathes in while lit";
    EXPECT_EQ(player.Manager().currentStageNumber, 2) << "and the ball sank";
}

TEST(HoleGlowPlay, FadesBackToIdleOnceThePullLetsGo) {
    DragPlayer player("");
    ASSERT_TRUE(player.WaitUntilArmed());
    HoleGlow& glow = *GlowsOf(*player.CurrentPiece())[0];
    player.DragAtHole();
    ASSERT_TRUE(player.WaitFor([&] { return glow.Level() > 0.5f; }));
    // The ball sinks and the pull ends: the glow falls over its fall time, on game time.
    ASSERT_TRUE(player.WaitFor([&] { return glow.magnet->TrackedBall() == nullptr; }));
    float fallFrames = glow.fallSeconds * 60;
    ASSERT_TRUE(player.WaitFor([&] { return glow.Level() == 0; }, int(fallFrames) + 2));
    player.game.Frames(1);
    EXPECT_EQ(RingColor(glow), glow.idleColor);
    EXPECT_EQ(glow.ring->GetTransform().LocalScale().x, 1.0f);
}

} // namespace
} // namespace rv::test
