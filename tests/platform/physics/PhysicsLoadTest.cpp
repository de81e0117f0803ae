// Authoring mistakes in physics fields are load errors naming the file, object and field.

#include "platform/physics/PhysicsKit.h"

namespace rv::test {
namespace {

// Loads a scene with seven bad physics values, expects the load to fail, and joins its errors into
// one text, so that each field is found whatever the order of the reports.
TEST(PhysicsLoadTest, EveryBadFieldIsReportedInOneRun) {
    PhysicsScene scene;
    LoadErrors errors;
    ASSERT_FALSE(scene.engine.LoadScene(
        std::string(ROLVANE_SOURCE_DIR) + "/tests/fixtures/physics/bad-physics.json", errors));
    std::string all;
    for (const auto& e : errors.All()) {
        all += e.ToString() + "\n";
    }
    for (const char* expected :
         {"physics.solverIterations", "ice.friction", "TablePlate.holes", "Rigidbody.mass",
          "Rigidbody.freezePosition", "SphereCollider.radius", "SphereCollider.material"}) {
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
    }
    EXPECT_NE(all.find("/Ball"), std::string::npos);
    EXPECT_NE(all.find("bad-physics.json"), std::string::npos);
    // Seven names, seven errors: a mistake reported twice, or an extra error, fails here.
    EXPECT_EQ(errors.Count(), 7u) << all;
}

} // namespace
} // namespace rv::test
