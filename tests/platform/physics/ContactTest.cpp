// Contact begins and trigger entries and exits: once each, to both parties, on the step that
// made them, and never naming what a callback destroyed.

#include "platform/physics/PhysicsKit.h"
#include "support/CountingAllocator.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>

namespace rv::test {
namespace {

constexpr float STEP = 0.02f;
constexpr float GATE_NEAR = 6.5f; // z of the trigger gate's faces
constexpr float GATE_FAR = 7.5f;
constexpr float CUSHION_FACE = 10;

class ContactTest : public PhysicsTest {
protected:
    void SetUp() override { Load("physics/contacts.json"); }

    Rigidbody& Ball() { return Body("/Ball"); }
    PhysicsProbe& Probe(const std::string& path) { return *Get(path).GetComponent<PhysicsProbe>(); }
    // The log without the ball's contacts with the plate it rolls on.
    static std::vector<std::string> Story() {
        std::vector<std::string> story;
        for (const std::string& line : PhysicsProbe::log) {
            if (line.find(":Table") == std::string::npos) {
                story.push_back(line);
            }
        }
        return story;
    }
    static int Count(const std::string& line) {
        return int(std::count(PhysicsProbe::log.begin(), PhysicsProbe::log.end(), line));
    }
};

TEST_F(ContactTest, TriggerEntriesAndExitsAndContactsComeOnceEachToBothParties) {
    Frames(1);
    Ball().SetVelocity({0, 0, 12});
    Frames(400);
    // Through the gate, off the cushion and back through the gate; each party hears of it,
    // the trigger volume first.
    EXPECT_EQ(Story(), (std::vector<std::string>{
                           "gate:enter:Ball", "ball:enter:Gate", "gate:exit:Ball", "ball:exit:Gate",
                           "cushion:contact:Ball", "ball:contact:FarCushion", "gate:enter:Ball",
                           "ball:enter:Gate", "gate:exit:Ball", "ball:exit:Gate"}));
    // Rolling over hundreds of plate triangles is one contact. (The topspin makes the ball
    // hop off the cushion, and its landing is a second one.)
    const std::vector<std::string>& log = PhysicsProbe::log;
    auto knock = std::find(log.begin(), log.end(), "cushion:contact:Ball");
    EXPECT_EQ(std::count(log.begin(), knock, "ball:contact:Table"), 1);
}

TEST_F(ContactTest, TriggersSeeTheOverlapOnTheStepThatMadeIt) {
    Ball().SetPosition({0, BALL_RADIUS, 5});
    Frames(1);
    const float speed = 8;
    Ball().SetVelocity({0, 0, speed});
    ASSERT_TRUE(RunUntil(2, [] { return Count("gate:exit:Ball") > 0; }));
    const std::vector<Vec3>& at = Probe("/Table/Gate").otherPositions;
    ASSERT_EQ(at.size(), 2u);
    // Entered: overlapping now, and not one step earlier.
    float front = at[0].z + BALL_RADIUS;
    EXPECT_GT(front, GATE_NEAR);
    EXPECT_LE(front - speed * STEP, GATE_NEAR);
    // Left: clear now, and not one step earlier.
    float back = at[1].z - BALL_RADIUS;
    EXPECT_GT(back, GATE_FAR);
    EXPECT_LE(back - speed * STEP, GATE_FAR);
}

TEST_F(ContactTest, ContactBeginNamesTheOtherPartyAndTheFirstPoint) {
    Frames(1);
    Ball().SetVelocity({0, 0, 12});
    ASSERT_TRUE(RunUntil(4, [&] { return !Probe("/Table/FarCushion").contacts.empty(); }));

    const Contact& onCushion = Probe("/Table/FarCushion").contacts[0];
    EXPECT_EQ(onCushion.other, &Get("/Ball"));
    EXPECT_EQ(onCushion.otherBody, &Ball());
    EXPECT_EQ(onCushion.otherCollider, Get("/Ball").GetComponent<SphereCollider>());
    EXPECT_NEAR(onCushion.point.z, CUSHION_FACE, 0.02f);
    EXPECT_NEAR(onCushion.point.y, BALL_RADIUS, 0.02f);
    EXPECT_NEAR(onCushion.point.x, 0, 0.02f);
    EXPECT_NEAR(onCushion.normal.z, 1, 1e-3f); // toward the cushion, away from the ball

    const std::vector<Contact>& onBall = Probe("/Ball").contacts;
    auto cushion = std::find_if(onBall.begin(), onBall.end(), [&](const Contact& c) {
        return c.other == &Get("/Table/FarCushion");
    });
    ASSERT_NE(cushion, onBall.end());
    EXPECT_EQ(cushion->otherBody, nullptr);
    EXPECT_EQ(cushion->otherCollider, Get("/Table/FarCushion").GetComponent<BoxCollider>());
    EXPECT_EQ(cushion->point, onCushion.point);
    EXPECT_NEAR(cushion->normal.z, -1, 1e-3f);
}

// A collider on a child of a body: the child's components and the body's components both
// hear of the contact, and the ball hears of the body's object.
TEST_F(ContactTest, ACompoundBodyTellsTheColliderObjectAndTheBodyObject) {
    Ball().SetPosition({2, BALL_RADIUS, 0});
    Frames(1);
    Ball().SetVelocity({0, 0, 5});
    ASSERT_TRUE(RunUntil(2, [] { return Count("ball:contact:Cart") > 0; }));
    Frames(1);
    EXPECT_EQ(Count("bumper:contact:Ball"), 1);
    EXPECT_EQ(Count("cart:contact:Ball"), 1);
    EXPECT_EQ(Count("ball:contact:Cart"), 1);
    const Contact& onBall = Probe("/Ball").contacts.back();
    EXPECT_EQ(onBall.otherCollider, Get("/Cart/Bumper").GetComponent<BoxCollider>());
    EXPECT_EQ(onBall.otherBody, &Body("/Cart"));
    // The cart, asleep until then, was knocked forward.
    Frames(10);
    EXPECT_GT(Body("/Cart").Velocity().z, 0);
}

TEST_F(ContactTest, DestroyingTheOtherPartyInACallbackSilencesEveryLaterCallbackNamingIt) {
    Probe("/Table/FarCushion").destroyOtherOnContact = true;
    auto* second = Get("/Table/FarCushion").AddComponent<PhysicsProbe>();
    second->label = "cushion2";
    Frames(1);
    Ball().SetVelocity({0, 0, 12});
    Frames(300);
    EXPECT_EQ(Count("cushion:contact:Ball"), 1);
    EXPECT_EQ(Count("cushion2:contact:Ball"), 0);
    EXPECT_EQ(Count("ball:contact:FarCushion"), 0);
    EXPECT_EQ(engine.GetScene().Find("/Ball"), nullptr);
    // Its body left the simulation at the frame's safe point; the cart remains.
    EXPECT_EQ(engine.Physics().BodyCount(), 1);
    EXPECT_EQ(Count("gate:enter:Ball"), 1);
}

TEST_F(ContactTest, DestroyingItselfOnEntryEndsItsCallbacksAndItsOverlaps) {
    Probe("/Ball").destroySelfOnEnter = true;
    auto* second = Get("/Ball").AddComponent<PhysicsProbe>();
    second->label = "ball2";
    Frames(1);
    Ball().SetVelocity({0, 0, 8});
    Frames(300);
    EXPECT_EQ(Story(), (std::vector<std::string>{"gate:enter:Ball", "ball:enter:Gate"}));
    EXPECT_EQ(engine.GetScene().Find("/Ball"), nullptr);
}

TEST_F(ContactTest, ABallPutDownInsideATriggerEntersOnceAndStays) {
    Ball().SetPosition({0, BALL_RADIUS, 7});
    Frames(60);
    EXPECT_TRUE(Ball().IsSleeping());
    EXPECT_EQ(Story(), (std::vector<std::string>{"gate:enter:Ball", "ball:enter:Gate"}));
}

// The tables of contacts and overlaps are made again every step, in the room of the last.
TEST_F(ContactTest, StepsAllocateNothingWhileTheSameContactsAndOverlapsHold) {
    // Rolling across the gate's width: on the table and inside the trigger throughout, the
    // overlap tested again every step as the ball moves.
    Ball().SetPosition({-2, BALL_RADIUS, 7});
    Ball().SetVelocity({1.5f, 0, 0});
    Frames(10);
    float from = Ball().GetTransform().Position().x;
    long before = AllocationCount();
    Frames(40);
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_GT(Ball().GetTransform().Position().x, from + 0.25f);
    EXPECT_EQ(Story(), (std::vector<std::string>{"gate:enter:Ball", "ball:enter:Gate"}));
}

TEST_F(ContactTest, AnInactiveColliderLeavesTheWorldUntilItComesBack) {
    Frames(2);
    const int statics = engine.Physics().StaticColliderCount();
    Get("/Table/FarCushion").SetActive(false);
    Frames(2);
    EXPECT_EQ(engine.Physics().StaticColliderCount(), statics - 1);
    Ball().SetVelocity({0, 0, 12});
    ASSERT_TRUE(RunUntil(4, [&] { return Ball().Position().z > CUSHION_FACE + 1; }));
    EXPECT_EQ(Count("cushion:contact:Ball"), 0);

    Get("/Table/FarCushion").SetActive(true);
    Ball().SetPosition({0, BALL_RADIUS, 8});
    Ball().SetVelocity({0, 0, 4});
    ASSERT_TRUE(RunUntil(2, [] { return Count("cushion:contact:Ball") > 0; }));
    EXPECT_EQ(engine.Physics().StaticColliderCount(), statics);
}

// A sleeping ball's overlaps are not tested again while nothing moves, but a teleport of the
// ball or a move of the gate is seen on the next step.
TEST_F(ContactTest, AStillOverlapEndsAndStartsWithATeleportOrAMovedGate) {
    Ball().SetPosition({0, BALL_RADIUS, 7});
    Frames(60);
    ASSERT_TRUE(Ball().IsSleeping());
    PhysicsProbe::log.clear();
    Ball().SetPosition({0, BALL_RADIUS, 3});
    Frames(30);
    EXPECT_EQ(Story(), (std::vector<std::string>{"gate:exit:Ball", "ball:exit:Gate"}));
    ASSERT_TRUE(Ball().IsSleeping());

    PhysicsProbe::log.clear();
    Get("/Table/Gate").transform.SetPosition({0, 0.5f, 3});
    Frames(2);
    EXPECT_EQ(Story(), (std::vector<std::string>{"gate:enter:Ball", "ball:enter:Gate"}));
    EXPECT_TRUE(Ball().IsSleeping());
}

// Counts how often the world reads its authored shape.
class CountedBox : public BoxCollider {
public:
    void ShapeKey(std::vector<float>& key) const override {
        ++reads;
        BoxCollider::ShapeKey(key);
    }
    mutable int reads = 0;
};

// A still collider costs a step nothing: its fields are read when it joins, when something
// up its hierarchy moves, and after FieldsChanged.
TEST_F(ContactTest, AStillColliderIsReadOnlyWhenItJoinsMovesOrIsToldOfAChange) {
    GameObject* post = engine.GetScene().CreateObject("Post", &Get("/Table").transform);
    post->transform.SetLocalPosition({2, 0.25f, 2});
    auto* box = post->AddComponent<CountedBox>();
    Ball().SetVelocity({0, 0, 6});
    Frames(30);
    EXPECT_EQ(box->reads, 1);

    Get("/Table").transform.SetPosition(Get("/Table").transform.Position());
    Frames(30);
    EXPECT_EQ(box->reads, 2);

    // A wider post in the ball's lane: read at the next step, and it is hit.
    box->size = {6, 0.5f, 0.5f};
    post->GetComponent<CountedBox>()->FieldsChanged();
    post->AddComponent<PhysicsProbe>()->label = "post";
    Ball().SetPosition({0, BALL_RADIUS, 0});
    Ball().SetVelocity({0, 0, 6});
    Frames(30);
    EXPECT_EQ(box->reads, 3);
    EXPECT_EQ(Count("post:contact:Ball"), 1);
}

} // namespace
} // namespace rv::test
