/*
 * Runs a scene through loading, starting, frames, copying and destruction, and checks which hooks
 * ran and in what order. Probes append "label:hook" lines to the static ProbeLog, and the tests
 * search that log. Many tests clear it just before the step they study, so that lines from earlier
 * steps cannot satisfy a check. Fixture scenes are loaded first, then started, then advanced by
 * Frame.
 */
#include "platform/core/Probe.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rv::test {
namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is static and outlives each test, so lines of the previous test would otherwise
        // still be there.
        ProbeLog::lines.clear();
        RegisterProbes(registry);
    }
    void Load(const std::string& fixture) {
        LoadErrors errors;
        // A failed ASSERT here leaves only this helper, and the calling test runs on. The first
        // error is read only when the load failed.
        ASSERT_TRUE(engine.LoadScene(Fixture(fixture), errors)) << errors.All()[0].ToString();
    }
    bool Logged(const std::string& line) const {
        return std::count(ProbeLog::lines.begin(), ProbeLog::lines.end(), line) > 0;
    }
    // Gives the position of the first match, or the size of the log when the line is absent. An
    // absent line therefore compares greater than every logged one.
    size_t IndexOf(const std::string& line) const {
        return size_t(std::find(ProbeLog::lines.begin(), ProbeLog::lines.end(), line) -
                      ProbeLog::lines.begin());
    }

    TypeRegistry registry;
    Engine engine{registry};
    // Bound once, before any scene is loaded, so the tests rely on LoadScene filling this same
    // Scene object.
    Scene& scene = engine.GetScene();
};

TEST_F(SceneTest, LoadsFieldsAndResolvesReferences) {
    Load("core/lifecycle.json");
    GameObject* early = scene.Find("/Early");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->tag, "Border");
    EXPECT_NEAR(early->transform.Forward().x, 1, 1e-5);
    auto* probe = early->GetComponent<EarlyProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 3);
    EXPECT_FLOAT_EQ(probe->speed, 1.5f);
    // A colour channel is stored as a fraction of 255, so the byte 128 reads as about 0.502.
    EXPECT_FLOAT_EQ(probe->tint.g, 128 / 255.0f);
    EXPECT_EQ(probe->offset, (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(probe->curve.Evaluate(0.5f), 0.25f);

    auto* late = scene.Find("/Late")->GetComponent<Probe>();
    EXPECT_EQ(late->peer.Get(), early);
    ASSERT_EQ(late->group.size(), 2u);
    EXPECT_EQ(late->group[1].Get(), scene.Find("/Late/Child"));
    EXPECT_EQ(late->spawn.Name(), "Pair");
}

TEST_F(SceneTest, CreationInFileOrderThenStartsByOrderNumber) {
    Load("core/lifecycle.json");
    // Taken before Start, so these are the hooks that the load itself ran. The inactive sleeper is
    // among them: being inactive delays the start, not the creation.
    std::vector<std::string> created(ProbeLog::lines.begin(), ProbeLog::lines.end());
    EXPECT_EQ(created, (std::vector<std::string>{"late:create", "child:create", "early:create",
                                                 "sleeper:create"}));
    // Lower order numbers start first: EarlyProbe is registered with -10 and Probe with 0. Late
    // and child share 0 and keep their creation order.
    engine.Start();
    // The early type starts first although it was created later; the inactive one waits.
    EXPECT_LT(IndexOf("early:start"), IndexOf("late:start"));
    EXPECT_LT(IndexOf("late:start"), IndexOf("child:start"));
    EXPECT_FALSE(Logged("sleeper:start"));

    engine.Frame(1 / 60.0f);
    EXPECT_FALSE(Logged("sleeper:update"));
    // Activation alone is not checked for a start; the next frame must run the start and then the
    // first update.
    scene.Find("/Sleeper")->SetActive(true);
    engine.Frame(1 / 60.0f);
    EXPECT_LT(IndexOf("sleeper:start"), IndexOf("sleeper:update"));
}

TEST_F(SceneTest, CopyBuildsAFreshTreeAndRunsItsCreationHooksBeforeReturning) {
    Load("core/lifecycle.json");
    TemplateRef pair = scene.GetTemplates().Find("Pair");
    GameObject* parent = scene.Find("/Early");

    // Early faces +x, so a local offset of 10 along z would have moved the copy along x. The check
    // on z below shows that the position is given in world space even with a parent.
    GameObject* first = scene.Copy(pair, Vec3{0, 0, 10}, Quat{}, &parent->transform);
    EXPECT_TRUE(Logged("pair:create"));
    EXPECT_TRUE(Logged("inner:create"));
    GameObject* second = scene.Copy(pair, &parent->transform);

    ASSERT_NE(first, second);
    EXPECT_EQ(first->transform.Parent(), &parent->transform);
    EXPECT_NEAR(first->transform.Position().z, 10, 1e-5);
    // References inside a template point into their own copy.
    auto* a = first->GetComponent<Probe>();
    auto* b = second->GetComponent<Probe>();
    // Comparing with the Inner of the same copy matters, because both copies hang under one parent
    // and have identical names inside.
    EXPECT_EQ(a->peer.Get(), &first->transform.Find("Inner")->Object());
    EXPECT_EQ(b->peerProbe.Get(), second->transform.Find("Inner")->Object().GetComponent<Probe>());
    // "." names the copy's root.
    EXPECT_EQ(a->peerProbe->peer.Get(), first);
}

TEST_F(SceneTest, DestroyTakesEffectAtOnceAndFreesAtTheSafePoint) {
    Load("core/lifecycle.json");
    engine.Start();
    GameObject* late = scene.Find("/Late");
    // Handles are kept beside the raw pointer because they can tell that their target was
    // destroyed, which a raw pointer cannot.
    Handle<GameObject> lateHandle = late;
    Handle<Probe> childProbe = scene.Find("/Late/Child")->GetComponent<Probe>();
    auto* earlyProbe = scene.Find("/Early")->GetComponent<EarlyProbe>();
    size_t before = scene.ObjectCount();

    scene.Destroy(late);
    EXPECT_TRUE(Logged("late:destroy"));
    EXPECT_TRUE(Logged("child:destroy"));
    // Handles and lookups forget the object at once, while its memory is still counted below.
    EXPECT_FALSE(lateHandle);
    EXPECT_FALSE(childProbe);
    EXPECT_EQ(scene.Find("/Late"), nullptr);
    EXPECT_EQ(scene.ObjectCount(), before); // memory waits for the safe point

    ProbeLog::lines.clear();
    engine.Frame(1 / 60.0f);
    EXPECT_FALSE(Logged("late:update"));
    EXPECT_TRUE(Logged("early:update"));
    // Late and its child are the two objects freed by the frame.
    EXPECT_EQ(scene.ObjectCount(), before - 2);
    // One frame has run since Start, so a survivor has updated exactly once: the destruction
    // neither skipped nor repeated it.
    EXPECT_EQ(earlyProbe->updates, 1);
}

// Destroys a named object in its update, so later hooks of the same frame must skip it.
class Destroyer : public Component {
public:
    Handle<GameObject> victim;
    void OnUpdate() override { GetScene().Destroy(victim.Get()); }
};

// Copies a template in its first update; the copy must start before its first update.
class Spawner : public Component {
public:
    TemplateRef what;
    Handle<GameObject> made;
    void OnUpdate() override {
        // The handle is empty until the first copy is made, so later updates copy nothing while
        // that copy lives.
        if (!made) {
            made = GetScene().Copy(what);
        }
    }
};

TEST_F(SceneTest, HooksOfTheFrameRespectDestroysAndCopiesMadeDuringIt) {
    Load("core/lifecycle.json");
    engine.Start();
    GameObject* host = scene.CreateObject("Host");
    // The victim is created after the destroyer, so it would update later in the frame.
    auto* destroyer = host->AddComponent<Destroyer>();
    GameObject* victim = scene.CreateObject("Victim");
    auto* probe = victim->AddComponent<Probe>();
    probe->label = "victim";
    // Set before any frame runs, since the destroyer reads it in its first update.
    destroyer->victim = victim;
    auto* spawner = host->AddComponent<Spawner>();
    spawner->what = scene.GetTemplates().Find("Pair");

    ProbeLog::lines.clear();
    engine.Frame(1 / 60.0f);
    EXPECT_FALSE(Logged("victim:update"));
    EXPECT_TRUE(Logged("victim:destroy"));
    // The creation hook runs inside Copy, in the middle of the frame, but the copy's update has to
    // wait for the next one.
    EXPECT_TRUE(Logged("pair:create"));
    EXPECT_FALSE(Logged("pair:update"));

    engine.Frame(1 / 60.0f);
    EXPECT_LT(IndexOf("pair:start"), IndexOf("pair:update"));
}

// Updates nothing and logs nothing, so that only the engine's own work is counted.
class Quiet : public Component {};

// A late hook of its own over an update hook it inherits.
class LateProbe : public Probe {
public:
    void OnLateUpdate() override { ProbeLog::lines.push_back(label + ":late"); }
};

TEST_F(SceneTest, PhasesPassByEmptyHooksOnlyAndReachInheritedOnes) {
    // Registered and added in code, overriding directly and through a base, beside components
    // without hooks on the same objects, as components come and go.
    Load("core/lifecycle.json");
    engine.Start();
    GameObject* mixed = scene.CreateObject("Mixed");
    mixed->AddComponent<Quiet>();
    auto* late = mixed->AddComponent<LateProbe>();
    late->label = "late-probe";
    mixed->AddComponent<Quiet>();
    GameObject* lonely = scene.CreateObject("Lonely");
    Quiet* quiet = lonely->AddComponent<Quiet>();
    // This frame gets the starts out of the way. The log is then cleared, so the checks see one
    // ordinary frame only.
    engine.Frame(1 / 60.0f);
    ProbeLog::lines.clear();
    engine.Frame(1 / 60.0f);
    EXPECT_TRUE(Logged("early:update")) << "EarlyProbe inherits Probe's update";
    EXPECT_TRUE(Logged("late-probe:update")) << "inherited through a base made in code";
    EXPECT_TRUE(Logged("late-probe:late"));
    EXPECT_LT(IndexOf("late-probe:update"), IndexOf("late-probe:late"));

    // An object whose only updater went, then came again.
    scene.Destroy(quiet);
    auto* second = lonely->AddComponent<Probe>();
    second->label = "second";
    scene.Destroy(late);
    engine.Frame(1 / 60.0f);
    ProbeLog::lines.clear();
    engine.Frame(1 / 60.0f);
    EXPECT_TRUE(Logged("second:update"));
    EXPECT_FALSE(Logged("late-probe:update"));
    // The object has lost its only component with hooks and now gets another of the same class, so
    // both its update and its late hook must be reached again.
    auto* third = mixed->AddComponent<LateProbe>();
    third->label = "third";
    engine.Frame(1 / 60.0f);
    ProbeLog::lines.clear();
    engine.Frame(1 / 60.0f);
    EXPECT_TRUE(Logged("third:update"));
    EXPECT_TRUE(Logged("third:late"));
}

TEST_F(SceneTest, SteadyFramesAllocateNothingWhileInactiveObjectsWaitToStart) {
    GameObject* waiting = scene.CreateObject("Waiting");
    // The component on this object never starts during the test, so each frame meets a start that
    // is still pending.
    waiting->SetActive(false);
    waiting->AddComponent<Quiet>();
    scene.CreateObject("Running")->AddComponent<Quiet>();
    engine.Start();
    // The first frames may allocate, for starts and for buffers that grow to their size. Counting
    // begins after them.
    for (int i = 0; i < 3; ++i) {
        engine.Frame(1 / 60.0f);
    }
    long before = AllocationCount();
    for (int i = 0; i < 60; ++i) {
        engine.Frame(1 / 60.0f);
    }
    // Equality over 60 frames means that not even one frame allocated.
    EXPECT_EQ(AllocationCount(), before);
}

TEST_F(SceneTest, SceneTeardownRunsDestructionHooks) {
    {
        TypeRegistry r;
        RegisterProbes(r);
        // Declared after its registry, so the closing brace destroys the engine first, while the
        // registry still exists.
        Engine e(r);
        LoadErrors errors;
        ASSERT_TRUE(e.LoadScene(Fixture("core/lifecycle.json"), errors));
        // Start is never called here, so the lines checked below come from components that were
        // created but never started. Clearing inside the block leaves only what the teardown logs.
        ProbeLog::lines.clear();
    }
    EXPECT_TRUE(Logged("early:destroy"));
    EXPECT_TRUE(Logged("sleeper:destroy"));
}

} // namespace
} // namespace rv::test
