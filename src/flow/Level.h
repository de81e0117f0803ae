#pragma once
// The root of one table piece: gathers the outcomes of its holes, hazards and out-of-bounds
// checker into one report (sunk or lost), raised at most once, and tells its length.
//
// Scene fields: "planeRenderer" (the table surface's MeshRenderer), "ballPosition" (the
// ball's start node), "holes" (list of Hole), "negativeObstacles" (list of
// NegativeObstacle), "borderChecker" (BorderChecker).

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

#include <vector>

namespace rv {

class BorderChecker;
class Hole;
class MeshRenderer;
class NegativeObstacle;

class Level : public Component {
public:
    // A piece ended: true when the ball sank into one of its holes, false when it was lost.
    static inline Event<Level*, bool> OnLevelEnded{"Level.OnLevelEnded"};

    Handle<MeshRenderer> planeRenderer;
    Handle<GameObject> ballPosition;
    std::vector<Handle<Hole>> holes;
    std::vector<Handle<NegativeObstacle>> negativeObstacles;
    Handle<BorderChecker> borderChecker;

    // Reports the piece's end; only the first report counts.
    void LevelEnded(bool isComplete);
    // Marks the piece and all its holes as the level's last.
    void ItsLastLevel();
    // Authoring aid: lists every active hole and hazard under the piece.
    void FILLALL_DEBUG();

    bool IsLastLevel() const { return isLastLevel_; }
    bool IsLevelEnded() const { return isLevelEnded_; }
    // Half the surface's length along z, from its world-space bounds.
    float ZSize() const;
    // Measured from the surface node's position, not from the centre of its bounds.
    float BeginZPosition() const;
    float EndZPosition() const;

    void Load(FieldReader& reader) override;
    void OnCreate() override;

private:
    void HoleOnComplete();
    void HoleOnLose();
    void NegativeObstacleOnLose();
    void BorderCheckerOnBallOutBorders();

    bool isLevelEnded_ = false;
    bool isLastLevel_ = false;
};

} // namespace rv
