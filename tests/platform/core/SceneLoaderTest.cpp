/*
 * Loads small scenes through the engine and checks the problems gathered in LoadErrors: file,
 * object path, field and message. Scenes come from a fixture or from text that LoadText writes to
 * a temporary file. A problem does not stop the load at once, so one load can report several, and
 * the checks rely on their order. Included files and templates go through the same path as the
 * scene's own objects.
 */
#include "platform/core/Probe.h"

#include <gtest/gtest.h>

#include <fstream>

namespace rv::test {
namespace {

class SceneLoaderTest : public ::testing::Test {
protected:
    // The engine already holds the registry by now, so the types only have to be in it before the
    // first load.
    void SetUp() override { RegisterProbes(registry); }

    // Loads scene text written to a temporary file; returns the problems.
    LoadErrors LoadText(const std::string& text) {
        // The test's name keeps the files of different tests apart. Calls within one test reuse
        // the same path and overwrite it.
        path = ::testing::TempDir() + "/scene-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the engine opens it.
        std::ofstream(path) << text;
        LoadErrors errors;
        engine.LoadScene(path, errors);
        return errors;
    }

    TypeRegistry registry;
    // Declared after the registry it is built from, so it is also destroyed before it.
    Engine engine{registry};
    std::string path;
};

TEST_F(SceneLoaderTest, ReportsEveryProblemWithFileObjectAndField) {
    LoadErrors errors;
    std::string file = Fixture("core/three-errors.json");
    EXPECT_FALSE(engine.LoadScene(file, errors));
    // The indexing below needs this to be an ASSERT: with fewer errors the loop would read past
    // the end of the list.
    ASSERT_EQ(errors.Count(), 3u);
    struct Expected {
        const char* object;
        const char* field;
        const char* message;
    };
    const Expected expected[] = {
        {"/Managers/Spawner", "Probe.spawn", "missing template 'NoSuchTemplate'"},
        {"/Managers/Typo", "Probe.lable", "unknown field"},
        {"/Managers/Stranger", "components[0].type", "unknown component type 'Unheard'"},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(errors.All()[i].file, file);
        EXPECT_EQ(errors.All()[i].objectPath, expected[i].object);
        EXPECT_EQ(errors.All()[i].field, expected[i].field);
        EXPECT_EQ(errors.All()[i].message, expected[i].message);
    }
    // Nothing of a bad scene is built, so no hook ran.
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0u);
}

TEST_F(SceneLoaderTest, MistypedFieldsAndDanglingReferences) {
    struct Case {
        const char* component;
        const char* field;
        const char* message;
    };
    const Case cases[] = {
        {R"({"type": "Probe", "count": 1.5})", "Probe.count", "expected a whole number"},
        {R"({"type": "Probe", "speed": "fast"})", "Probe.speed", "expected a number"},
        {R"({"type": "Probe", "count": -1})", "Probe.count", "must not be negative"},
        {R"({"type": "Probe", "speed": 12.5})", "Probe.speed", "must lie between 0 and 10"},
        {R"({"type": "Probe", "tint": "#12345"})", "Probe.tint",
         "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {R"({"type": "Probe", "offset": [1, 2]})", "Probe.offset", "expected a list of 3 numbers"},
        {R"({"type": "Probe", "curve": "bouncy"})", "Probe.curve",
         "unknown curve preset 'bouncy' (linear, easeIn, easeOut, easeInOut)"},
        {R"({"type": "Probe", "peer": "/Nowhere"})", "Probe.peer",
         "missing reference: no object at '/Nowhere'"},
        {R"({"type": "Probe", "peerProbe": "/Plain"})", "Probe.peerProbe",
         "missing reference: object /Plain has no Probe component"},
        {R"({"type": "Probe", "group": ["/Plain", "/Gone"]})", "Probe.group[1]",
         "missing reference: no object at '/Gone'"},
    };
    // Every case loads a scene of two objects, with the component under test on Host. Plain
    // carries no components, so it can stand for an object that exists but lacks the Probe a
    // reference asks for.
    for (const Case& c : cases) {
        LoadErrors errors = LoadText(std::string(R"({"objects": [{"name": "Plain"},
            {"name": "Host", "components": [)") +
                                     c.component + "]}]}");
        // Exactly one problem per case: a bad value must not cause further complaints about the
        // same component.
        ASSERT_EQ(errors.Count(), 1u) << c.component;
        EXPECT_EQ(errors.All()[0].objectPath, "/Host");
        EXPECT_EQ(errors.All()[0].field, c.field);
        EXPECT_EQ(errors.All()[0].message, c.message);
    }
}

TEST_F(SceneLoaderTest, TemplatesAreCheckedEvenWhenNothingCopiesThem) {
    LoadErrors errors = LoadText(R"({
        "templates": {
            "Broken": {"name": "Broken", "children": [
                {"name": "Part", "components": [{"type": "Probe", "peer": "Missing"}]}]},
            "Loop": {"template": "Loop", "name": "Loop"}
        },
        "objects": [{"name": "A", "tag": 5}]
    })");
    // Problems in the objects come before those in the templates, although the templates stand
    // first in the text: the tag of A, then the reference inside Broken, then Loop.
    ASSERT_EQ(errors.Count(), 3u);
    EXPECT_EQ(errors.All()[0].objectPath, "/A");
    EXPECT_EQ(errors.All()[0].field, "tag");
    EXPECT_EQ(errors.All()[1].objectPath, "/Broken/Part");
    EXPECT_EQ(errors.All()[1].message, "missing reference: no object at 'Missing'");
    EXPECT_EQ(errors.All()[2].message, "template 'Loop' contains itself");
}

TEST_F(SceneLoaderTest, IncludedFilesAddTemplatesAndStayInsideTheSceneFolder) {
    std::string dir = ::testing::TempDir() + "/include-test";
    std::filesystem::create_directories(dir + "/pieces");
    std::ofstream(dir + "/pieces/a.json")
        << R"({"templates": {"PieceA": {"name": "PieceA", "components": [{"type": "Probe"}]}}})";
    // The include path is relative to the folder of main.json. PieceA is used both ways here, by
    // reference in a field and as the body of an object.
    std::ofstream(dir + "/main.json") << R"({"includes": ["pieces/a.json"],
        "objects": [{"name": "Holder", "components": [{"type": "Probe", "spawn": "PieceA"}]},
                    {"name": "Copy", "template": "PieceA", "position": [0, 0, 7]}]})";
    LoadErrors errors;
    ASSERT_TRUE(engine.LoadScene(dir + "/main.json", errors));
    GameObject* copy = engine.GetScene().Find("/Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetComponent<Probe>(), nullptr);
    // The position beside "template" belongs to the copy, since PieceA sets none.
    EXPECT_EQ(copy->transform.Position().z, 7);

    // This scene lies directly in the temporary folder, so the two steps up leave it. The path
    // itself is refused, not the content behind it.
    LoadErrors outside = LoadText(R"({"includes": ["../../etc/passwd"]})");
    ASSERT_EQ(outside.Count(), 1u);
    EXPECT_EQ(outside.All()[0].message, "an included file must lie under the scene's folder");
}

TEST_F(SceneLoaderTest, UnreadableFilesAreReported) {
    LoadErrors notJson = LoadText("{ \"objects\": [ ");
    ASSERT_EQ(notJson.Count(), 1u);
    // A parse failure has no object or field to name, so the file and the message carry the
    // report.
    EXPECT_EQ(notJson.All()[0].file, path);
    EXPECT_NE(notJson.All()[0].message.find("not valid JSON"), std::string::npos);

    LoadErrors missing;
    EXPECT_FALSE(engine.LoadScene("/no/such/scene.json", missing));
    EXPECT_EQ(missing.All()[0].message, "cannot open the file");
}

} // namespace
} // namespace rv::test
