// Copies of a block template that change a few of its fields, and what the loader says about
// overrides it cannot apply.
#include "platform/core/Probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace rv::test {
namespace {

// A block with a probe on its root and on a child, a derived block that changes one field,
// and a block holding a copy of the first.
constexpr const char* BLOCKS = R"(
    "Block": {"name": "Block", "components": [{"type": "Probe", "label": "root", "speed": 1,
                                               "offset": [0, 0, 1]}],
              "children": [{"name": "Cup", "position": [0, -1, 0],
                            "components": [{"type": "Probe", "label": "cup", "count": 2,
                                            "tint": "#FF0000"}]}]},
    "LongBlock": {"template": "Block", "name": "LongBlock",
                  "overrides": {"Probe.offset": [0, 0, 5], "Cup/Probe.count": 3}},
    "Pair": {"name": "Pair", "children": [{"template": "Block", "name": "Left"},
                                          {"template": "LongBlock", "name": "Right",
                                           "overrides": {"Cup/Probe.count": 4}}]}
)";

// Loads the shared BLOCKS templates together with the objects of each case. Every load gets a new
// engine, while the registry is shared and, being declared first, outlives them.
class TemplateOverridesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterProbes(registry); }

    // Takes the objects as comma-separated JSON without the enclosing brackets, and returns the
    // problems instead of asserting, because many cases expect some.
    LoadErrors LoadObjects(const std::string& objects) {
        std::string path = ::testing::TempDir() + "/overrides-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                           ".json";
        // BLOCKS is a run of members without outer braces, so it is wrapped here to become the
        // "templates" object.
        std::ofstream(path) << "{\"templates\": {" << BLOCKS << "}, \"objects\": [" << objects
                            << "]}";
        // Kept so that a test can check the file named in an error.
        file = path;
        LoadErrors errors;
        // Replacing the engine destroys the previous one with its scene, so pointers obtained
        // through ProbeAt do not survive another load.
        engine = std::make_unique<Engine>(registry);
        engine->LoadScene(path, errors);
        return errors;
    }
    // Gives null both when no object lies at the path and when the object has no Probe.
    Probe* ProbeAt(const std::string& path) {
        GameObject* o = engine->GetScene().Find(path);
        return o ? o->GetComponent<Probe>() : nullptr;
    }

    TypeRegistry registry;
    std::unique_ptr<Engine> engine;
    std::string file;
};

TEST_F(TemplateOverridesTest, ACopyChangesAFewFieldsAndKeepsTheRest) {
    LoadErrors errors = LoadObjects(R"(
        {"template": "Block", "name": "Plain"},
        {"template": "Block", "name": "Changed", "position": [3, 0, 0],
         "overrides": {"Probe.speed": 7.5, "Cup/Probe.tint": [0, 0, 1], "Cup/position": [0, -2, 0],
                       "Cup/Probe.label": "deep"}},
        {"template": "LongBlock", "name": "Long"},
        {"template": "LongBlock", "name": "Longer", "overrides": {"Probe.offset": [0, 0, 9]}},
        {"template": "Pair", "name": "Pair", "overrides": {"Left/Probe.speed": 2,
                                                           "Right/Cup/Probe.label": "right cup"}},
        {"template": "Pair", "name": "Moved", "overrides": {"Right/position": [4, 0, 0],
                                                            "Left/active": false}})");
    // Printed up front so that a failed load shows all its problems, not just that there were
    // some.
    std::ostringstream problems;
    errors.Print(problems);
    ASSERT_TRUE(errors.Empty()) << problems.str();
    struct Case {
        const char* path;
        const char* label;
        float speed;
        int count;
        float z; // offset
    };
    // The outermost override wins. The count of the right cup is 2 in Block, 3 in LongBlock and 4
    // in Pair, and the copy reads 4. Offset z of Longer goes 1, 5, 9 in the same way. A field that
    // no template sets keeps the default of Probe, such as speed 0 on the cups.
    const Case cases[] = {
        {"/Plain", "root", 1, 0, 1},        {"/Plain/Cup", "cup", 0, 2, 0},
        {"/Changed", "root", 7.5f, 0, 1},   {"/Changed/Cup", "deep", 0, 2, 0},
        {"/Long", "root", 1, 0, 5},         {"/Long/Cup", "cup", 0, 3, 0},
        {"/Longer", "root", 1, 0, 9},       {"/Pair/Left", "root", 2, 0, 1},
        {"/Pair/Left/Cup", "cup", 0, 2, 0}, {"/Pair/Right/Cup", "right cup", 0, 4, 0},
    };
    for (const Case& c : cases) {
        Probe* p = ProbeAt(c.path);
        // Ends the test on a wrong path, since the lines below read through the pointer.
        ASSERT_NE(p, nullptr) << c.path;
        EXPECT_EQ(p->label, c.label) << c.path;
        // Exact comparison works because 1, 2 and 7.5 have exact float values.
        EXPECT_EQ(p->speed, c.speed) << c.path;
        EXPECT_EQ(p->count, c.count) << c.path;
        EXPECT_EQ(p->offset.z, c.z) << c.path;
    }
    EXPECT_EQ(ProbeAt("/Plain/Cup")->tint.r, 1);
    // The template writes this tint as a "#FF0000" string and the override as a list of numbers.
    // Both are ways to write a colour, so the change of JSON form is accepted.
    EXPECT_EQ(ProbeAt("/Changed/Cup")->tint.b, 1);
    // The override replaces the y of -1 that the template gives the cup. This is the position
    // relative to the block.
    EXPECT_EQ(ProbeAt("/Changed/Cup")->Object().transform.LocalPosition().y, -2);
    EXPECT_EQ(ProbeAt("/Changed")->Object().transform.Position().x, 3);
    // Object fields of a copy inside the template are the copy's own.
    EXPECT_EQ(ProbeAt("/Moved/Right")->Object().transform.LocalPosition().x, 4);
    // Pair and Moved copy the same template, so moving the right block of one must leave the other
    // at 0.
    EXPECT_EQ(ProbeAt("/Pair/Right")->Object().transform.LocalPosition().x, 0);
    EXPECT_FALSE(ProbeAt("/Moved/Left")->Object().ActiveSelf());
    EXPECT_TRUE(ProbeAt("/Pair/Left")->Object().ActiveSelf());
    // The template itself is unchanged for the next copy.
    EXPECT_EQ(engine->GetScene().GetTemplates().Find("Block").Def()->body["components"][0]["speed"],
              1);
}

// Each case holds one override the loader must refuse, with the field path and message it must
// report.
TEST_F(TemplateOverridesTest, OverridesThatCannotApplyAreNamed) {
    struct Case {
        const char* overrides;
        const char* field;
        const char* message;
    };
    // A path is an optional object path, then Type.field or one of the object's own fields:
    // "Cup/Probe.speed" means the speed of the Probe on Cup. Only fields that the template sets
    // can be overridden, so speed on Cup is refused although Probe has such a field. The type of a
    // component cannot be changed either. Reported fields are the path behind "overrides.", which
    // is why ".speed" shows two dots.
    const Case cases[] = {
        {R"({"Probe.sped": 2})", "overrides.Probe.sped",
         "unknown field: template 'Block' does not set Probe.sped"},
        {R"({"Cup/Probe.speed": 2})", "overrides.Cup/Probe.speed",
         "unknown field: template 'Block' does not set Probe.speed on Block/Cup"},
        {R"({"Mug/Probe.count": 2})", "overrides.Mug/Probe.count",
         "template 'Block' has no object Block/Mug"},
        {R"({"Cup/Camera.fieldOfView": 2})", "overrides.Cup/Camera.fieldOfView",
         "unknown field: Block/Cup has no Camera component"},
        {R"({"Probe.type": "Camera"})", "overrides.Probe.type",
         "unknown field: template 'Block' does not set Probe.type"},
        {R"({"Cup/colour": 2})", "overrides.Cup/colour",
         "unknown field: an override names Type.field of a component, or position, rotation, "
         "scale, tag or active"},
        {R"({".speed": 2})", "overrides..speed",
         "unknown field: an override names Type.field of a component, or position, rotation, "
         "scale, tag or active"},
        {R"({"Cup/Probe.": 2})", "overrides.Cup/Probe.",
         "unknown field: an override names Type.field of a component, or position, rotation, "
         "scale, tag or active"},
        {R"({"position": [1, 2, 3]})", "overrides.position",
         "the copy's own position is set beside \"template\", not overridden"},
        {R"({"Probe.speed": "fast"})", "overrides.Probe.speed",
         "expected a number, like the template's value"},
        {R"({"Probe.offset": 4})", "overrides.Probe.offset",
         "expected a value of the template's kind, not a number or a bool"},
        {R"({"Cup/position": true})", "overrides.Cup/position",
         "expected a value of the template's kind, not a number or a bool"},
        {R"([1, 2])", "overrides", "expected an object of field paths and values"},
    };
    for (const Case& c : cases) {
        LoadErrors errors = LoadObjects(std::string(R"({"template": "Block", "name": "Copy",
                                                        "overrides": )") +
                                        c.overrides + "}");
        std::ostringstream problems;
        errors.Print(problems);
        // One problem per case: a value refused as an override must not be reported a second time
        // by the component.
        ASSERT_EQ(errors.Count(), 1u) << c.overrides << "\n" << problems.str();
        EXPECT_EQ(errors.All()[0].file, file) << c.overrides;
        // The error belongs to the copy that wrote the override, not to the template or the object
        // inside it that the path names.
        EXPECT_EQ(errors.All()[0].objectPath, "/Copy") << c.overrides;
        EXPECT_EQ(errors.All()[0].field, c.field) << c.overrides;
        EXPECT_EQ(errors.All()[0].message, c.message) << c.overrides;
    }
}

TEST_F(TemplateOverridesTest, TheComponentStillChecksAnOverriddenValue) {
    // The kind fits, the value does not: the component's own reading says so, on the copy.
    LoadErrors errors = LoadObjects(R"({"template": "Block", "name": "Copy",
                                        "overrides": {"Probe.speed": 12, "Probe.offset": [1, 2]}})");
    // 12 is a number and [1, 2] is a list, so both pass the comparison with the template. Probe
    // then refuses them while reading, as 12 is above its limit of 10 and the list is one number
    // short. The field is therefore named without the "overrides." prefix.
    ASSERT_EQ(errors.Count(), 2u);
    EXPECT_EQ(errors.All()[0].objectPath, "/Copy");
    EXPECT_EQ(errors.All()[0].field, "Probe.speed");
    EXPECT_EQ(errors.All()[0].message, "must lie between 0 and 10");
    EXPECT_EQ(errors.All()[1].field, "Probe.offset");
    EXPECT_EQ(errors.All()[1].message, "expected a list of 3 numbers");
}

TEST_F(TemplateOverridesTest, TemplatesThatCopyEachOtherInACircleAreRefused) {
    std::string path = ::testing::TempDir() + "/overrides-cycle.json";
    // The circle runs through both ways of copying: A has a child made from B, B is itself made
    // from C, and C has a child made from A. C does set Probe.count, so the override on InA gives
    // no other reason for complaint.
    std::ofstream(path) << R"({"templates": {
        "A": {"name": "A", "children": [{"template": "B", "name": "InA",
                                         "overrides": {"Probe.count": 1}}]},
        "B": {"template": "C", "name": "B"},
        "C": {"name": "C", "components": [{"type": "Probe", "count": 0}],
              "children": [{"template": "A", "name": "InC"}]}},
        "objects": []})";
    LoadErrors errors;
    // A local engine, as LoadObjects is not used here and the fixture's pointer is still null.
    Engine engine(registry);
    EXPECT_FALSE(engine.LoadScene(path, errors));
    ASSERT_FALSE(errors.Empty());
    // The number of reports is left open, but each one must be about the circle and not a
    // follow-on problem.
    for (const LoadError& e : errors.All()) {
        EXPECT_NE(e.message.find("contains itself"), std::string::npos) << e.ToString();
    }
}

} // namespace
} // namespace rv::test
