// The physics layer against bare Bullet, in the same binary: a medium piece of the game scene
// as the solver builds it (the piece, its borders, the ball on its start point), and a bare
// Bullet world made from the very same shapes, poses, surfaces and flags, with the same
// contact callbacks (Bullet's globals, set by the layer). Both roll the ball from the start
// point in the same directions for the same number of steps.
//
// Figures, each against bare Bullet: a physics step (goal at most 1.5 times), a whole
// headless game frame per physics step it holds (goal at most 2 times), and the cost of each
// extra static body (goal at most 1.3 times).
#include "app/solve/ShotSolver.h"
#include "platform/Engine.h"
#include "platform/core/EngineSettings.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "play/Ball.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int SHOTS = 9;
constexpr int STEPS_PER_SHOT = 80;
constexpr float SPEED = 2;
constexpr int EXTRA_STATICS = 1000;
// Each figure is the median of this many rounds.
constexpr int ROUNDS = 5;
constexpr float FRAME_SECONDS = 1.0f / 60.0f;

// Spreads the shots evenly from -60 to 60 degrees about +z: with nine shots they are 15 degrees
// apart, and shot 4 goes straight, as (0, 0, 2). SHOTS must be above 1, or the division is by
// zero.
btVector3 Direction(int shot) {
    float radians = (-60 + 120 * float(shot) / float(SHOTS - 1)) * 3.14159265f / 180;
    return {SPEED * std::sin(radians), 0, SPEED * std::cos(radians)};
}

// A bare Bullet world holding copies of the objects of another, sharing their shapes.
struct BareWorld {
    // Order matters here: the dispatcher keeps the address of the configuration, and the world the
    // addresses of all four members above it. Members are destroyed in reverse, so the world goes
    // before what it points to.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Points into `objects` and owns nothing. It stays null when no body of the copied world
    // carries the game ball as its user pointer.
    btRigidBody* ball = nullptr;

    // Shapes are borrowed, not copied, so the game's world must keep them alive for as long as
    // this one exists.
    BareWorld(const btDiscreteDynamicsWorld& game, const rv::Rigidbody* gameBall) {
        world.setGravity(game.getGravity());
        world.getSolverInfo() = game.getSolverInfo();
        // Bullet then refreshes the bounding boxes of active objects only, not of every resting
        // one at each step.
        world.setForceUpdateAllAabbs(false);
        // Overlapping pairs are sorted before they are handled, so the outcome does not hang on
        // their order in the pair cache.
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
        const btCollisionObjectArray& all = game.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            const btCollisionObject* from = all[i];
            const btBroadphaseProxy* proxy = from->getBroadphaseHandle();
            // upcast gives null for a collision object that is not a rigid body; those take the
            // plain branch below.
            if (const btRigidBody* body = btRigidBody::upcast(from)) {
                btVector3 inertia(0, 0, 0);
                const btVector3& inverse = body->getInvInertiaDiagLocal();
                for (int axis = 0; axis < 3; ++axis) {
                    // Bullet keeps inverses, while the construction info wants the inertia itself:
                    // an inverse of 4 becomes 0.25. Zero stands for an axis that cannot turn and
                    // is passed on as zero, which Bullet turns back into a zero inverse.
                    inertia[axis] = inverse[axis] != 0 ? 1 / inverse[axis] : 0;
                }
                // A mass of 0 makes the body static. With no motion state given, the pose comes
                // from m_startWorldTransform.
                btRigidBody::btRigidBodyConstructionInfo info(
                    body->getInvMass() != 0 ? 1 / body->getInvMass() : 0, nullptr,
                    const_cast<btCollisionShape*>(body->getCollisionShape()), inertia);
                info.m_startWorldTransform = body->getWorldTransform();
                info.m_linearDamping = body->getLinearDamping();
                info.m_angularDamping = body->getAngularDamping();
                info.m_linearSleepingThreshold = body->getLinearSleepingThreshold();
                info.m_angularSleepingThreshold = body->getAngularSleepingThreshold();
                auto copy = std::make_unique<btRigidBody>(info);
                copy->setLinearFactor(body->getLinearFactor());
                copy->setAngularFactor(body->getAngularFactor());
                // Adding a moving body to a world overwrites its gravity with the world's unless
                // its flags hold BT_DISABLE_WORLD_GRAVITY, so the flags have to be in place before
                // addRigidBody.
                copy->setFlags(body->getFlags());
                copy->setGravity(body->getGravity());
                copy->setCcdMotionThreshold(body->getCcdMotionThreshold());
                copy->setCcdSweptSphereRadius(body->getCcdSweptSphereRadius());
                // Collision flags tell addRigidBody whether the body is static, so this too comes
                // before the adding.
                CopySurface(*from, *copy);
                world.addRigidBody(copy.get(), proxy->m_collisionFilterGroup,
                                   proxy->m_collisionFilterMask);
                // Done after the adding, because addRigidBody puts static bodies to sleep and
                // would overwrite a state set earlier.
                copy->forceActivationState(body->getActivationState());
                if (from->getUserPointer() == gameBall) {
                    ball = copy.get();
                }
                // Moving the pointer leaves the body at its address, so `ball` and the world's own
                // pointer stay valid.
                objects.push_back(std::move(copy));
            } else {
                auto copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(const_cast<btCollisionShape*>(from->getCollisionShape()));
                copy->setWorldTransform(from->getWorldTransform());
                CopySurface(*from, *copy);
                world.addCollisionObject(copy.get(), proxy->m_collisionFilterGroup,
                                         proxy->m_collisionFilterMask);
                copy->forceActivationState(from->getActivationState());
                objects.push_back(std::move(copy));
            }
        }
    }
    // `objects` is declared after `world` and so is destroyed first. Taking each object out here
    // keeps the world from reaching freed ones in its own destructor.
    ~BareWorld() {
        for (auto& object : objects) {
            world.removeCollisionObject(object.get());
        }
    }
    // Flags, surface and the user fields the contact callbacks read.
    static void CopySurface(const btCollisionObject& from, btCollisionObject& to) {
        to.setCollisionFlags(from.getCollisionFlags());
        to.setFriction(from.getFriction());
        to.setRestitution(from.getRestitution());
        to.setRollingFriction(from.getRollingFriction());
        // The pointer and both indices are taken over unchanged, so a contact callback sees in the
        // copy what it sees in the original.
        to.setUserPointer(from.getUserPointer());
        to.setUserIndex(from.getUserIndex());
        to.setUserIndex2(from.getUserIndex2());
    }
    // Resets all that the last shot left in the ball, so that each shot starts alike. `ball` must
    // not be null.
    void Launch(const btTransform& start, const btVector3& velocity) {
        ball->setWorldTransform(start);
        // updateSingleAabb also takes in the interpolation pose of a moving body when continuous
        // collision is on. Left at the end of the last shot, it would stretch the ball's box back
        // to there.
        ball->setInterpolationWorldTransform(start);
        ball->setLinearVelocity(velocity);
        ball->setAngularVelocity({0, 0, 0});
        ball->clearForces();
        // A ball that came to rest may have fallen asleep, and Bullet does not move a sleeping
        // body.
        ball->activate(true);
        world.updateSingleAabb(ball);
    }
};

// This thread's processor time: on a shared machine, wall time counts the neighbours too.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    // Returns a plain duration instead of a time point, which is enough for the differences taken
    // here: 2 s and 5 ns read as 2000000005.
    static duration now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return duration(int64_t(t.tv_sec) * 1000000000 + t.tv_nsec);
    }
};

double Seconds(ThreadClock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Averages over all the shots of one round, or, out of MedianOf, the medians of such averages.
struct Figures {
    double gameStep = 0; // seconds per physics step
    double bareStep = 0;
    double frame = 0; // seconds per game frame
    double stepsPerFrame = 0;
};

// Holds the solver with its engine, and the ball, which belongs to the scene. Build must have
// returned true before anything else here is used.
struct Piece {
    rv::ShotSolver solver{std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json"};
    rv::Rigidbody* ball = nullptr;
    rv::Vec3 start{};

    bool Build(std::string& problem) {
        if (!solver.Loaded() || !solver.SetPiece("Medium_Bumpers", problem)) {
            return false;
        }
        solver.Restart();
        if (!solver.WaitUntilReady()) {
            problem = "the cue is never ready";
            return false;
        }
        // The ball is looked for only once the solver reports ready, so `start` below is where it
        // stands at that moment. The test after the loop also catches a Ball whose Body() is null.
        for (rv::GameObject* object : solver.GetEngine().GetScene().Objects()) {
            if (rv::Ball* b = object->GetComponent<rv::Ball>()) {
                ball = b->Body();
            }
        }
        if (!ball) {
            problem = "no ball";
            return false;
        }
        start = ball->Position();
        return true;
    }
    rv::Engine& Engine() { return solver.GetEngine(); }
    // One fixed physics step alone, without the rest of a game frame.
    void Step() { Engine().Physics().Step(Settings().fixedTimeStep, Physics()); }
    const rv::PhysicsSettings& Physics() {
        return Engine().GetScene().GetResources().Settings<rv::PhysicsSettings>();
    }
    const rv::TimeSettings& Settings() {
        return Engine().GetScene().GetResources().Settings<rv::TimeSettings>();
    }
    void Launch(int shot) {
        ball->SetPosition(start);
        btVector3 v = Direction(shot);
        ball->SetVelocity({v.x(), v.y(), v.z()});
        ball->SetAngularVelocity({});
    }

    // Rolls the ball from the start point in each direction for as many steps, through the
    // layer, through whole game frames, and through a bare copy of the world.
    Figures Measure() {
        using Clock = ThreadClock;
        Figures f;
        // An untimed step: collision shapes are built on the first physics step that sees them, so
        // boxes just made by AddStatics would otherwise be charged to the first shot.
        Step();
        Clock::duration game{}, bare{}, frames{};
        for (int shot = 0; shot < SHOTS; ++shot) {
            Launch(shot);
            auto t0 = Clock::now();
            for (int i = 0; i < STEPS_PER_SHOT; ++i) {
                Step();
            }
            game += Clock::now() - t0;
        }
        // As many frames as cover the simulated time of a shot's steps. Were the fixed step 0.02
        // s, 80 steps would be 1.6 s, or 96 frames. Rounding keeps a quotient such as 95.999 from
        // losing a frame.
        const int framesPerShot =
            int(std::lround(STEPS_PER_SHOT * Settings().fixedTimeStep / FRAME_SECONDS));
        long stepsBefore = Engine().Physics().StepCount();
        for (int shot = 0; shot < SHOTS; ++shot) {
            Launch(shot);
            Step();
            // The step above is outside the clock, so it is taken out of the count too; otherwise
            // stepsPerFrame would include one untimed step per shot.
            ++stepsBefore;
            auto t0 = Clock::now();
            for (int i = 0; i < framesPerShot; ++i) {
                Engine().Frame(FRAME_SECONDS);
            }
            frames += Clock::now() - t0;
        }
        f.stepsPerFrame =
            double(Engine().Physics().StepCount() - stepsBefore) / double(SHOTS * framesPerShot);
        // The mirror copies what the Bullet world holds at that moment, so the ball goes back to
        // the start and is stepped once first. Without this the copy would begin where the last
        // frames left it.
        ball->SetPosition(start);
        ball->SetVelocity({});
        Step();
        // Built anew in each call, so it includes any statics added since the last one.
        BareWorld mirror(Engine().Physics().BulletWorld(), ball);
        btTransform pose = mirror.ball->getWorldTransform();
        const float dt = Settings().fixedTimeStep;
        for (int shot = 0; shot < SHOTS; ++shot) {
            mirror.Launch(pose, Direction(shot));
            auto t0 = Clock::now();
            for (int i = 0; i < STEPS_PER_SHOT; ++i) {
                // With 0 as the most substeps, Bullet takes exactly one step of dt and keeps no
                // leftover time, so each call matches one Step() of the layer.
                mirror.world.stepSimulation(dt, 0, dt);
            }
            bare += Clock::now() - t0;
        }
        f.gameStep = Seconds(game) / (SHOTS * STEPS_PER_SHOT);
        f.bareStep = Seconds(bare) / (SHOTS * STEPS_PER_SHOT);
        f.frame = Seconds(frames) / (SHOTS * framesPerShot);
        return f;
    }

    // Each field gets its own median, so the result may mix rounds: of five values, the one at
    // index 2 after sorting. `rounds` must be at least 1, as an empty list has no middle.
    Figures MedianOf(int rounds) {
        std::vector<Figures> all;
        for (int i = 0; i < rounds; ++i) {
            all.push_back(Measure());
        }
        auto median = [&](double Figures::*field) {
            std::vector<double> values;
            for (const Figures& f : all) {
                values.push_back(f.*field);
            }
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        Figures out;
        out.gameStep = median(&Figures::gameStep);
        out.bareStep = median(&Figures::bareStep);
        out.frame = median(&Figures::frame);
        out.stepsPerFrame = median(&Figures::stepsPerFrame);
        return out;
    }

    // Static boxes far from the table, as many as asked.
    void AddStatics(int count) {
        // Boxes stand in rows of 20, 2 apart: box 45 is in column 5 of row 2, at (10, 0, 4) from
        // the root. At 0.5 wide they do not touch each other. Having a collider but no Rigidbody
        // makes them static.
        rv::Scene& scene = Engine().GetScene();
        rv::GameObject* root = scene.CreateObject("BenchStatics");
        root->transform.SetPosition({500, 0, 500});
        for (int i = 0; i < count; ++i) {
            rv::GameObject* box = scene.CreateObject("Box", &root->transform);
            box->transform.SetLocalPosition({float(i % 20) * 2, 0, float(i / 20) * 2});
            box->AddComponent<rv::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        }
    }
};

void BM_PhysicsAgainstBareBullet(benchmark::State& state) {
    Piece piece;
    std::string problem;
    if (!piece.Build(problem)) {
        state.SkipWithError(problem.c_str());
        return;
    }
    Figures plain, more;
    for (auto _ : state) {
        // The plain figures come first because nothing removes the boxes again. For the same
        // reason the benchmark is held to one iteration: a second would measure `plain` with them
        // already in place.
        plain = piece.MedianOf(ROUNDS);
        piece.AddStatics(EXTRA_STATICS);
        more = piece.MedianOf(ROUNDS);
    }
    state.counters["step_us"] = plain.gameStep * 1e6;
    state.counters["bare_step_us"] = plain.bareStep * 1e6;
    state.counters["step_of_bare_goal_1.5"] = plain.gameStep / plain.bareStep;
    state.counters["frame_us"] = plain.frame * 1e6;
    state.counters["steps_per_frame"] = plain.stepsPerFrame;
    // Sets a frame against the bare cost of the steps it holds: a 12 us frame with 1.2 steps of 5
    // us each gives 12 / 6 = 2.
    state.counters["frame_of_bare_goal_2"] = plain.frame / (plain.stepsPerFrame * plain.bareStep);
    // Subtracting the plain step leaves what the boxes add: 30 us more per step over 1000 boxes is
    // 0.03 us each.
    double perStatic = (more.gameStep - plain.gameStep) / EXTRA_STATICS;
    double barePerStatic = (more.bareStep - plain.bareStep) / EXTRA_STATICS;
    state.counters["per_static_us"] = perStatic * 1e6;
    state.counters["bare_per_static_us"] = barePerStatic * 1e6;
    state.counters["per_static_of_bare_goal_1.3"] = perStatic / barePerStatic;
}
BENCHMARK(BM_PhysicsAgainstBareBullet)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
