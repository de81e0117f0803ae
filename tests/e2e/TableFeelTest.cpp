// How the real table plays, measured on the ball's path frame by frame (the numbers --probe
// writes): cushions, bumpers, rolling, pockets, a bank shot, and the probe itself.
#include "flow/Level.h"
#include "flow/LevelManager.h"
#include "platform/physics/Rigidbody.h"
#include "play/Ball.h"
#include "support/BallTrack.h"
#include "support/GameHarness.h"
#include "support/RunRolvane.h"
#include "table/Hole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

constexpr float BALL_RADIUS = 0.25f;
constexpr float SETTLE_FRAMES = 30;

std::string GameScene() {
    return std::string(ROLVANE_SOURCE_DIR) + "/assets/scene/game.json";
}

Vec3 Rolling(Vec3 velocity) {
    return Vec3::Cross({0, 1, 0}, velocity) * (1 / BALL_RADIUS);
}

// The first level of the real scene, its ball at rest on the first piece (Easy_Straight: 8
// long, its hole at (0, 2.2), a bumper at (1.3, 0.5), the start at (0, -2.5)).
class Table {
public:
    Table() : game(GameScene()) {
        EXPECT_TRUE(game.loaded) << game.ErrorText();
        game.Start();
        game.Frames(int(SETTLE_FRAMES));
        WaitForRest();
    }
    // Frames until the ball may be shot.
    void WaitForRest() {
        for (int f = 0; f < 600 && !(TheBall()->IsStopped() && TheBall()->isShotAvailable); ++f) {
            game.Frames(1);
        }
    }
    LevelManager& Manager() { return *LevelManager::Instance(); }
    Ball* TheBall() { return Manager().CurrentBall(); }
    Rigidbody& Body() { return *TheBall()->Body(); }
    Level& Piece(size_t i) { return *Manager().CurrentStages().at(i).Get(); }
    // A point of the first piece in its own (x, z), at the ball's resting height.
    Vec3 OnPiece(float x, float z) {
        return Piece(0).GetTransform().Position() + Vec3{x, BALL_RADIUS, z};
    }
    Vec3 Local(Vec3 world) { return world - Piece(0).GetTransform().Position(); }
    // Puts the ball down at rest, lets it settle, then sets it going.
    void Launch(Vec3 at, Vec3 velocity, Vec3 spin) {
        Body().SetPosition(at);
        Body().SetVelocity({});
        Body().SetAngularVelocity({});
        game.Frames(3);
        Body().SetVelocity(velocity);
        Body().SetAngularVelocity(spin);
    }
    // The ball's path, one sample per frame, while it exists on the first stage.
    std::vector<BallSample> Track(int frames) {
        std::vector<BallSample> out;
        for (int f = 0; f < frames; ++f) {
            game.Frames(1);
            if (!TheBall() || Manager().currentStageNumber != 1) {
                break;
            }
            out.push_back(SampleOf(Body()));
        }
        return out;
    }

    GameHarness game;
};

// ---------------------------------------------------------------------------------------
// Cushions and bumpers

TEST(TableFeel, ACushionReturnsMostOfTheSpeedStraightOnAndReflectsAnAngledHit) {
    for (float speed : {3.0f, 6.0f, 12.9f}) {
        Table t;
        Vec3 into{-1, 0, 0};
        t.Launch(t.OnPiece(0.5f, -1), into * speed, Rolling(into * speed));
        std::vector<BallSample> track = t.Track(120);
        Rebound r = FindRebound(track, into);
        ASSERT_TRUE(r.found) << speed;
        float ratio = Flat(r.after) / Flat(r.before);
        RecordProperty("straight_" + std::to_string(int(speed * 10)), std::to_string(ratio));
        EXPECT_GE(ratio, 0.6f) << "straight on at " << speed;
        EXPECT_LE(ratio, 0.8f) << "straight on at " << speed;
        float hop = 0;
        for (const BallSample& s : track) {
            hop = std::max(hop, t.Local(s.position).y - BALL_RADIUS);
        }
        EXPECT_LT(hop, 0.01f) << "a cushion hit stays on the felt at " << speed;
    }
    for (float speed : {4.0f, 8.0f, 12.9f}) {
        Table t;
        // 30 degrees off the cushion's normal, heading down the course.
        Vec3 into{-std::cos(30 * DEG_TO_RAD), 0, std::sin(30 * DEG_TO_RAD)};
        t.Launch(t.OnPiece(0.5f, -2), into * speed, Rolling(into * speed));
        std::vector<BallSample> track = t.Track(120);
        Rebound r = FindRebound(track, {-1, 0, 0});
        ASSERT_TRUE(r.found) << speed;
        float in = std::atan2(r.before.z, -r.before.x) * RAD_TO_DEG;
        float out = std::atan2(r.after.z, r.after.x) * RAD_TO_DEG;
        RecordProperty("angled_" + std::to_string(int(speed * 10)),
                       std::to_string(in) + " in, " + std::to_string(out) + " out");
        // Off along the reflected line, the whole motion bounced; nowhere near sliding along
        // the rail (90).
        EXPECT_NEAR(out, in, 2) << speed;
        EXPECT_GT(Flat(r.after) / Flat(r.before), 0.7f) << speed;
        // And it keeps to that line: it leaves rolling along it, where a ball still spinning
        // into the cushion would be bent by the felt into a path along the rail.
        size_t after = 0;
        while (after < track.size() && !(track[after].velocity.x > 0)) {
            ++after;
        }
        ASSERT_LT(after + 6, track.size()) << speed;
        for (size_t later = after + 3; later <= after + 6; later += 3) {
            Vec3 v = track[later].velocity;
            EXPECT_NEAR(std::atan2(v.z, v.x) * RAD_TO_DEG, out, 1.5f)
                << (later - after) << " frames later at " << speed;
        }
        float v = Flat(track[after + 6].velocity);
        EXPECT_NEAR(Flat(track[after + 6].spin) * BALL_RADIUS, v, 0.05f * v)
            << "rolling at " << speed;
        // On the felt through the hit (later it may reach the hole or the bumper).
        float hop = 0;
        for (size_t i = 0; i < after + 18 && i < track.size(); ++i) {
            hop = std::max(hop, t.Local(track[i].position).y - BALL_RADIUS);
        }
        RecordProperty("angled_hop_" + std::to_string(int(speed * 10)), std::to_string(hop));
        EXPECT_LT(hop, 0.01f) << "an angled hit stays on the felt at " << speed;
    }
}

TEST(TableFeel, ABumperSendsTheBallAwayFasterThanItCame) {
    for (float speed : {4.0f, 8.0f, 12.3f}) {
        Table t;
        Vec3 into{0, 0, 1};
        // Straight at the bumper of the first piece, at (1.3, 0.5).
        t.Launch(t.OnPiece(1.3f, -1.0f), into * speed, Rolling(into * speed));
        Rebound r = FindRebound(t.Track(120), into);
        ASSERT_TRUE(r.found) << speed;
        float ratio = Flat(r.after) / Flat(r.before);
        RecordProperty("bumper_" + std::to_string(int(speed * 10)), std::to_string(ratio));
        EXPECT_GT(ratio, 1.1f) << speed;
    }
}

// ---------------------------------------------------------------------------------------
// Rolling

TEST(TableFeel, AHalfStrengthShotSlidesBrieflyThenRollsAboutOnePieceLength) {
    Table t;
    // Down the left of the first piece, clear of its hole, onto the second: its far cushion
    // taken away, so that the felt alone stops the ball (a cushion now sends it back).
    Transform* far = t.Piece(0).GetTransform().Find("CushionFar");
    ASSERT_NE(far, nullptr);
    far->Object().SetActive(false);
    t.Body().SetPosition(t.OnPiece(-1.2f, -3.5f));
    t.game.Frames(int(SETTLE_FRAMES));
    t.WaitForRest();
    Vec3 start = t.Body().Position();
    t.TheBall()->Shot(0, 0.5f);
    std::vector<BallSample> track;
    for (int f = 0; f < 900 && t.TheBall(); ++f) {
        t.game.Frames(1);
        track.push_back(SampleOf(t.Body()));
        if (track.back().velocity.Length() == 0) {
            break;
        }
    }
    ASSERT_GT(track.size(), 10u);
    // The shot only sets the velocity: the spin comes from the felt.
    EXPECT_LT(Flat(track[0].spin) * BALL_RADIUS, 0.25f * Flat(track[0].velocity));
    std::optional<float> rolling;
    for (size_t i = 0; i < track.size() && !rolling; ++i) {
        float v = Flat(track[i].velocity);
        float spin = Flat(track[i].spin) * BALL_RADIUS;
        if (v > 0.1f && std::fabs(spin - v) <= 0.05f * v) {
            rolling = float(i + 1) / 60;
        }
    }
    ASSERT_TRUE(rolling) << "never rolled";
    RecordProperty("rolling_after_seconds", std::to_string(*rolling));
    EXPECT_LE(*rolling, 0.3f);
    // Once rolling it keeps rolling as it slows down, until the far cushion turns it back.
    for (size_t i = size_t(*rolling * 60); i < track.size() && track[i].velocity.z > 0; ++i) {
        float v = Flat(track[i].velocity);
        if (v > 0.5f) {
            EXPECT_NEAR(Flat(track[i].spin) * BALL_RADIUS, v, 0.05f * v) << "frame " << i;
        }
    }
    EXPECT_EQ(track.back().velocity.Length(), 0) << "comes to rest";
    float distance = 0;
    Vec3 from = start;
    for (const BallSample& s : track) {
        distance += Flat(s.position - from);
        from = s.position;
    }
    RecordProperty("half_strength_roll", std::to_string(distance));
    EXPECT_GE(distance, 6.0f);
    EXPECT_LE(distance, 11.0f);
}

// ---------------------------------------------------------------------------------------
// Pockets

// A ball this fast reaches the far rim of a hole it crosses; slower ones are rattling.
constexpr float CROSSING_SPEED = 3.0f;

struct Outcome {
    bool sunk = false;
    float worstRimLoss = 0;     // largest share of speed lost in one frame touching the rim
    float worstFastRimLoss = 0; // the same, from CROSSING_SPEED or faster
    float worstSlowRimLoss = 0; // the same, slower: rattling in the cup
};

Outcome StraightAtTheHole(float strength) {
    constexpr Vec2 HOLE{0, 2.2f};
    constexpr float HOLE_RADIUS = 0.5f;
    Table t;
    t.TheBall()->Shot(0, strength);
    Outcome out;
    float before = 0;
    for (int f = 0; f < 900; ++f) {
        t.game.Frames(1);
        if (t.Manager().currentStageNumber != 1) {
            out.sunk = true;
            break;
        }
        if (!t.TheBall()) {
            break;
        }
        Vec3 p = t.Local(t.Body().Position());
        float speed = t.Body().Velocity().Length();
        // The centre over the hole and within a radius (and a hair) of the rim's circle. (A
        // centre still over the felt rests on the felt, which keeps no bounce.)
        float fromCentre = std::hypot(p.x - HOLE.x, p.z - HOLE.y);
        float fromRim = std::hypot(fromCentre - HOLE_RADIUS, p.y);
        if (fromCentre < HOLE_RADIUS && fromRim < BALL_RADIUS + 0.01f && before > 0.5f) {
            float loss = 1 - speed / before;
            out.worstRimLoss = std::max(out.worstRimLoss, loss);
            float& worst = before >= CROSSING_SPEED ? out.worstFastRimLoss : out.worstSlowRimLoss;
            worst = std::max(worst, loss);
        }
        before = speed;
    }
    return out;
}

TEST(TableFeel, AStraightShotAtTheHoleDropsBelowASpeedAndSkipsAboveIt) {
    constexpr int STEPS = 100;
    // Losses in a row that end an interval of wins; shorter gaps are its rattling band.
    constexpr int GAP = 5;
    std::string outcomes;
    float worstLoss = 0, worstFastLoss = 0, worstSlowLoss = 0;
    float worstAt = 0, worstFastAt = 0, worstSlowAt = 0;
    for (int k = 0; k <= STEPS; ++k) {
        Outcome o = StraightAtTheHole(float(k) / STEPS);
        outcomes += o.sunk ? 'W' : '.';
        for (auto [loss, worst, at] :
             {std::tuple{o.worstRimLoss, &worstLoss, &worstAt},
              std::tuple{o.worstFastRimLoss, &worstFastLoss, &worstFastAt},
              std::tuple{o.worstSlowRimLoss, &worstSlowLoss, &worstSlowAt}}) {
            if (loss > *worst) {
                *worst = loss;
                *at = float(k) / STEPS;
            }
        }
    }
    struct Interval {
        int first, last; // first and last winning step
        int firstLoss;   // first loss inside it, or last + 1
    };
    std::vector<Interval> intervals;
    for (int k = 0; k <= STEPS; ++k) {
        if (outcomes[size_t(k)] != 'W') {
            continue;
        }
        if (!intervals.empty() && k - intervals.back().last <= GAP) {
            Interval& i = intervals.back();
            if (k - i.last > 1 && i.firstLoss > STEPS) {
                i.firstLoss = i.last + 1;
            }
            i.last = k;
        } else {
            intervals.push_back({k, k, STEPS + 1});
        }
    }
    std::string text;
    for (const Interval& i : intervals) {
        text += "[" + std::to_string(i.first) + ", " + std::to_string(i.last) + "] rattling from " +
                (i.firstLoss <= i.last ? std::to_string(i.firstLoss) : "none") + "; ";
    }
    RecordProperty("winning_strengths_percent", text);
    RecordProperty("worst_rim_loss", std::to_string(worstLoss) + " at " + std::to_string(worstAt));
    RecordProperty("worst_fast_rim_loss",
                   std::to_string(worstFastLoss) + " at " + std::to_string(worstFastAt));
    RecordProperty("worst_slow_rim_loss",
                   std::to_string(worstSlowLoss) + " at " + std::to_string(worstSlowAt));
    ASSERT_FALSE(intervals.empty()) << outcomes;
    // One interval of drops, at most one more from a rebound off the far cushion, each with a
    // rattling band (from its first loss to its last win) of at most a tenth of the range.
    EXPECT_LE(intervals.size(), 2u) << text << "\n" << outcomes;
    EXPECT_GE(intervals[0].last - intervals[0].first, 30) << text;
    for (const Interval& i : intervals) {
        int band = i.firstLoss <= i.last ? i.last - i.firstLoss + 1 : 0;
        EXPECT_LE(band, STEPS / 10) << text << "\n" << outcomes;
    }
    // No rim takes more than half a ball's speed at once: a ball that reaches the far rim
    // bounces off it instead of stopping dead, and one rattling in the cup rattles on.
    EXPECT_LE(worstFastLoss, 0.5f) << "at strength " << worstFastAt;
    EXPECT_LE(worstSlowLoss, 0.5f) << "at strength " << worstSlowAt;
}

// A bank shot: off the first piece's left cushion into its hole, found by a scripted search
// of angles around the mirror image of the hole.
TEST(TableFeel, ABankShotOffTheLeftCushionSinksTheFirstPiece) {
    std::optional<std::pair<float, float>> found;
    for (float strength : {0.45f, 0.55f, 0.65f}) {
        for (float angle = -44; angle <= -26 && !found; angle += 0.5f) {
            Table t;
            t.TheBall()->Shot(angle, strength);
            bool banked = false;
            for (int f = 0; f < 600; ++f) {
                t.game.Frames(1);
                if (t.Manager().currentStageNumber != 1) {
                    if (banked) {
                        found = std::pair{angle, strength};
                    }
                    break;
                }
                if (!t.TheBall()) {
                    break;
                }
                banked = banked || t.Local(t.Body().Position()).x < -1.7f;
            }
        }
        if (found) {
            break;
        }
    }
    ASSERT_TRUE(found) << "no bank shot off the left cushion";
    RecordProperty("bank_shot", std::to_string(found->first) + " degrees at strength " +
                                    std::to_string(found->second));
}

// ---------------------------------------------------------------------------------------
// The probe

TEST(TableFeel, TheProbeWritesTheBallsPathEveryFrame) {
    fs::path base = fs::temp_directory_path() / ("rolvane-probe-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    fs::path probe = base / "probe.jsonl";
    RunResult run = RunRolvane("--headless --seed 1 --frames 90 --data-dir " +
                               (base / "data").string() + " --probe " + probe.string());
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(probe);
    std::string text;
    long frame = 0;
    nlohmann::json last;
    while (std::getline(in, text)) {
        nlohmann::json line = nlohmann::json::parse(text);
        EXPECT_EQ(line["frame"], ++frame);
        for (const char* field : {"position", "velocity", "spin"}) {
            ASSERT_TRUE(line[field].is_array() && line[field].size() == 3) << text;
        }
        last = line;
    }
    EXPECT_EQ(frame, 90) << "a line for every frame with a ball";
    // The ball rests on the first piece's start, as the game in process has it.
    GameHarness same(GameScene());
    same.Start();
    same.Frames(90);
    Vec3 at = LevelManager::Instance()->CurrentBall()->Body()->Position();
    EXPECT_NEAR(last["position"][0].get<float>(), at.x, 1e-5f);
    EXPECT_NEAR(last["position"][1].get<float>(), at.y, 1e-5f);
    EXPECT_NEAR(last["position"][2].get<float>(), at.z, 1e-5f);
    fs::remove_all(base);
}

} // namespace
} // namespace rv::test
