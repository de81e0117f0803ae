/*
 * Folds the outcome events of a piece's holes, negative obstacles and border checker into one
 * LevelEnded call, which raises the static OnLevelEnded event. OnCreate subscribes small handlers
 * that each pass a fixed result, and isLevelEnded_ lets just the first report through. The z
 * getters read the plane renderer on every call, so they follow the piece when it moves.
 */
#include "flow/Level.h"

#include "platform/core/FieldReader.h"
#include "platform/render/MeshRenderer.h"
#include "table/BorderChecker.h"
#include "table/Hole.h"
#include "table/NegativeObstacle.h"

namespace rv {

void Level::Load(FieldReader& reader) {
    reader.Read("planeRenderer", planeRenderer);
    reader.Read("ballPosition", ballPosition);
    reader.Read("holes", holes);
    reader.Read("negativeObstacles", negativeObstacles);
    reader.Read("borderChecker", borderChecker);
}

void Level::OnCreate() {
    isLevelEnded_ = false;
    // Never unsubscribed: the holes, hazards and checker die with the piece.
    for (const Handle<Hole>& hole : holes) {
        if (hole) {
            hole->OnComplete.Subscribe(this, &Level::HoleOnComplete);
            hole->OnLose.Subscribe(this, &Level::HoleOnLose);
        }
    }
    for (const Handle<NegativeObstacle>& obstacle : negativeObstacles) {
        if (obstacle) {
            obstacle->OnLose.Subscribe(this, &Level::NegativeObstacleOnLose);
        }
    }
    if (borderChecker) {
        borderChecker->OnBallOutBorders.Subscribe(this, &Level::BorderCheckerOnBallOutBorders);
    }
}

void Level::HoleOnComplete() {
    LevelEnded(true);
}

void Level::HoleOnLose() {
    LevelEnded(false);
}

void Level::NegativeObstacleOnLose() {
    LevelEnded(false);
}

void Level::BorderCheckerOnBallOutBorders() {
    LevelEnded(false);
}

void Level::LevelEnded(bool isComplete) {
    // The flag is cleared only in OnCreate, so playing a finished piece again takes a fresh copy.
    if (isLevelEnded_) {
        return;
    }
    // Set first, so that a report made by a listener during the raise is ignored too.
    isLevelEnded_ = true;
    OnLevelEnded.Raise(this, isComplete);
}

void Level::ItsLastLevel() {
    for (const Handle<Hole>& hole : holes) {
        if (hole) {
            hole->ItsLastHole();
        }
    }
    isLastLevel_ = true;
}

void Level::FILLALL_DEBUG() {
    // Emptied before refilling, so a second run adds no duplicates.
    holes.clear();
    for (Hole* hole : Object().GetComponentsInChildren<Hole>()) {
        holes.emplace_back(hole);
    }
    negativeObstacles.clear();
    for (NegativeObstacle* obstacle : Object().GetComponentsInChildren<NegativeObstacle>()) {
        negativeObstacles.emplace_back(obstacle);
    }
}

float Level::ZSize() const {
    return planeRenderer ? planeRenderer->Bounds().Extents().z : 0.0f;
}

// Treats the surface node as the middle: at z 10 with a half length of 4, the piece begins at 6
// and ends at 14. Without a renderer the result is 0.
float Level::BeginZPosition() const {
    return planeRenderer ? planeRenderer->GetTransform().Position().z - ZSize() : 0.0f;
}

float Level::EndZPosition() const {
    return planeRenderer ? planeRenderer->GetTransform().Position().z + ZSize() : 0.0f;
}

} // namespace rv
