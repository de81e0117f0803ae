/*
 * Writes the ball's motion to a file as JSON lines. After each frame the probe looks the ball up
 * afresh, so it holds no pointer to a ball that may be gone, and formats one line by hand. Frames
 * without a ball or without its rigid body leave no line, so frame numbers in the file can have
 * gaps.
 */
#include "app/BallProbe.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "play/Ball.h"

#include <charconv>

namespace rv {

namespace {

// The shortest text that reads back as the same float.
void Append(std::string& out, float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc{} ? end : buffer);
}

void Append(std::string& out, Vec3 v) {
    out += '[';
    Append(out, v.x);
    out += ',';
    Append(out, v.y);
    out += ',';
    Append(out, v.z);
    out += ']';
}

} // namespace

BallProbe::BallProbe(const std::string& path) : out_(path, std::ios::trunc) {}

Ball* BallProbe::FindBall(Engine& engine) {
    // When a LevelManager exists its answer is final, even if null; the scene search serves only
    // scenes without one.
    if (LevelManager* manager = LevelManager::Instance()) {
        return manager->CurrentBall();
    }
    for (GameObject* object : engine.GetScene().Objects()) {
        if (Ball* ball = object->GetComponent<Ball>(); ball && object->ActiveInHierarchy()) {
            return ball;
        }
    }
    return nullptr;
}

std::string BallProbe::Line(long frame, Vec3 position, Vec3 velocity, Vec3 spin) {
    std::string line = "{\"frame\":" + std::to_string(frame) + ",\"position\":";
    Append(line, position);
    line += ",\"velocity\":";
    Append(line, velocity);
    line += ",\"spin\":";
    Append(line, spin);
    line += "}\n";
    return line;
}

void BallProbe::AfterFrame(Engine& engine) {
    Ball* ball = FindBall(engine);
    Rigidbody* body = ball ? ball->Body() : nullptr;
    if (!body) {
        return;
    }
    // The position comes from the transform, the velocity and spin from the rigid body.
    out_ << Line(engine.clock.FrameCount(), ball->GetTransform().Position(), body->Velocity(),
                 body->AngularVelocity());
}

} // namespace rv
