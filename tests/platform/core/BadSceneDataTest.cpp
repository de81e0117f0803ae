// Scene data a careless or hostile level designer might write: the loader must reject each
// with a problem naming file, object and field, and never abort, overflow or stall.
#include "platform/core/JsonFile.h"
#include "platform/core/Probe.h"
#include "platform/core/SceneLimits.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

// Each Load writes the text to a real file and builds a new Engine for it, so one bad scene leaves
// nothing behind for the next. The engine is gone when Load returns, which is why the outcome is
// copied into `loaded` and `objects` for the test to read.
class BadSceneDataTest : public ::testing::Test {
protected:
    // The probe types must be registered before a load, since the scene texts name "Probe" as a
    // component type. The folder carries the running test's name, so tests do not share files, and
    // it is emptied first in case an earlier run left some.
    void SetUp() override {
        RegisterProbes(registry);
        dir = fs::path(::testing::TempDir()) /
              (std::string("bad-scene-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "pieces");
    }

    // Binary mode keeps the file's size equal to the text's length, with no newline translation;
    // the size limit test counts on that to the byte.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }

    // Loads the text as the scene file in a fresh engine; returns the problems.
    LoadErrors Load(const std::string& text) {
        path = Write("scene.json", text);
        Engine engine(registry);
        LoadErrors errors;
        loaded = engine.LoadScene(path, errors);
        objects = engine.GetScene().ObjectCount();
        return errors;
    }

    // Builds bracket runs far longer than a test could spell out, such as 100000 opening brackets.
    static std::string Repeat(const std::string& text, size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i) {
            out += text;
        }
        return out;
    }

    // Templates T0..T(n-1), each holding a copy of the one before; the scene copies the last.
    static std::string Chain(size_t n) {
        // Chain(3) gives a plain T0, a T1 with a child copied from T0, a T2 with a child copied
        // from T1, and a scene that copies T2: three objects, one inside the other. So n templates
        // load as n objects. n must be at least 1, because n - 1 is unsigned and would wrap at 0.
        std::string text = R"({"templates": {"T0": {"name": "T0"})";
        for (size_t i = 1; i < n; ++i) {
            text += ",\n\"T" + std::to_string(i) + "\": {\"name\": \"T" + std::to_string(i) +
                    "\", \"children\": [{\"template\": \"T" + std::to_string(i - 1) + "\"}]}";
        }
        return text + "},\n\"objects\": [{\"template\": \"T" + std::to_string(n - 1) + "\"}]}";
    }

    TypeRegistry registry;
    fs::path dir;
    std::string path;
    bool loaded = false;
    size_t objects = 0;
};

// Each of these aborted the game (an exception nobody caught) or overflowed its stack.
TEST_F(BadSceneDataTest, EachBadFileIsOneProblemNamingWhereItIs) {
    // A folder whose name ends in .json, so that an include can name something that exists and
    // looks right but is not a file.
    fs::create_directories(dir / "folder.json");
    struct Case {
        const char* name;
        std::string text;
        const char* object;
        const char* field;
        const char* says;
        int line;
    };
    // The number cases fail at different stages. 1e999 is beyond a double, so the parse itself
    // fails and a line is known but no object. 1e300 fits a double but not a float, whose largest
    // value is about 3.4e38, so the problem names the object and field instead. Likewise
    // 4294967296 is 2^32, one step past 32 bits, and 18446744073709551615 is 2^64 - 1, which fits
    // only an unsigned 64-bit number.
    const Case cases[] = {
        {"number beyond a double",
         "{\"objects\": [\n{\"name\": \"A\", \"position\": [1e999, 0, 0]}]}", "", "",
         "number overflow", 2},
        {"include of a folder", R"({"includes": ["folder.json"]})", "", "", "is a folder", 0},
        {"include of the scene's own folder", R"({"includes": ["."]})", "", "", "is a folder", 0},
        {"empty include", R"({"includes": [""]})", "", "includes[0]", "expected a file name", 0},
        {"copy named null",
         R"({"templates": {"T": {"name": "T"}}, "objects": [{"template": "T", "name": null}]})",
         "/?", "name", "every object needs a name", 0},
        {"missing template named null", R"({"objects": [{"template": "Nowhere", "name": null}]})",
         "/?", "template", "missing template 'Nowhere'", 0},
        {"children nested deep",
         "{\"objects\": [\n" + Repeat("{\"name\": \"A\", \"children\": [", 3000) +
             Repeat("]}", 3000) + "]}",
         "", "", "nest more than 64 deep", 2},
        {"value nested deep in a template",
         "{\"templates\": {\"T\": {\"name\": \"T\",\n\"tag\": " + Repeat("[", 100000) +
             Repeat("]", 100000) + "}}}",
         "", "", "nest more than 64 deep", 2},
        {"float beyond a float",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e300}]}]})", "/A",
         "Probe.speed", "the number is too large", 0},
        {"vector beyond a float", R"({"objects": [{"name": "A", "scale": [1, -1e39, 1]}]})", "/A",
         "scale", "a number in the list is too large", 0},
        {"whole number beyond an int",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 4294967296}]}]})",
         "/A", "Probe.count", "expected a whole number between -2147483648 and 2147483647", 0},
        {"whole number beyond a long",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 18446744073709551615}]}]})",
         "/A", "Probe.count", "expected a whole number between", 0},
    };
    for (const Case& c : cases) {
        LoadErrors errors = Load(c.text);
        EXPECT_FALSE(loaded) << c.name;
        // Exactly one: a bad value must not set off follow-up problems that bury the real one.
        ASSERT_EQ(errors.Count(), 1u) << c.name << ": " << errors.All()[0].ToString();
        const LoadError& e = errors.All()[0];
        EXPECT_EQ(e.objectPath, c.object) << c.name;
        EXPECT_EQ(e.field, c.field) << c.name;
        EXPECT_NE(e.message.find(c.says), std::string::npos) << c.name << ": " << e.ToString();
        EXPECT_EQ(e.line, c.line) << c.name << ": " << e.ToString();
        // A refused scene leaves no objects behind, not even those that were valid.
        EXPECT_EQ(objects, 0u) << c.name;
    }
}

TEST_F(BadSceneDataTest, LimitsOfSizeAndCountAreNamedProblems) {
    // One byte over the limit, in a valid file.
    std::string big = "{\"objects\": []}" + std::string(SceneLimits::MAX_FILE_BYTES - 14, ' ');
    LoadErrors tooLarge = Load(big);
    ASSERT_EQ(tooLarge.Count(), 1u);
    EXPECT_NE(tooLarge.All()[0].message.find("may hold at most 4194304 bytes"), std::string::npos)
        << tooLarge.All()[0].message;
    // One space fewer is exactly the limit, which is still allowed.
    EXPECT_TRUE(Load(big.substr(0, big.size() - 1)).Empty());

    // 400 objects copied 300 times.
    std::string many = R"({"templates": {"Row": {"name": "Row", "children": [)";
    // Row comes to 401 objects, itself and 400 children, so 300 copies ask for 120300. The text
    // stays small; it is the copying that passes 100000, at the 250th copy (250 * 401 = 100250).
    for (int i = 0; i < 400; ++i) {
        many += std::string(i ? "," : "") + "{\"name\": \"C" + std::to_string(i) + "\"}";
    }
    many += "]}}, \"objects\": [";
    for (int i = 0; i < 300; ++i) {
        many += std::string(i ? "," : "") + "{\"template\": \"Row\", \"name\": \"R" +
                std::to_string(i) + "\"}";
    }
    LoadErrors tooMany = Load(many + "]}");
    ASSERT_EQ(tooMany.Count(), 1u) << tooMany.All()[0].ToString();
    EXPECT_EQ(tooMany.All()[0].message, "more than 100000 objects in one build");

    // A copy within a copy within a copy... past the limit.
    LoadErrors tooDeep = Load(Chain(SceneLimits::MAX_TEMPLATE_DEPTH + 2));
    // The number of problems is left open here; the test fixes the wording of the first one.
    ASSERT_GE(tooDeep.Count(), 1u);
    EXPECT_EQ(tooDeep.All()[0].message, "templates are copied within each other more than " +
                                            std::to_string(SceneLimits::MAX_TEMPLATE_DEPTH) +
                                            " deep");
    // A chain exactly as long as the limit still loads, with one object per template.
    EXPECT_TRUE(Load(Chain(SceneLimits::MAX_TEMPLATE_DEPTH)).Empty());
    EXPECT_EQ(objects, size_t(SceneLimits::MAX_TEMPLATE_DEPTH));
}

// A template that copies itself in a creation hook passed the dry build and then copied
// without end when the game made it.
TEST_F(BadSceneDataTest, TemplatesThatCopyThemselvesWhenCreatedAreFoundWithTheirPath) {
    // `templates` is the inside of the "templates" object, which the loop wraps. `says` is
    // compared with the whole message here, so the path of names after the colon is checked too.
    struct Case {
        const char* name;
        const char* templates;
        const char* object;
        const char* says;
    };
    // The object path leads to the object holding the Probe, while the message lists templates,
    // hence /Cue/Aim beside Cue -> Cue. The last case mixes both ways of copying: A makes B when
    // created, B holds C as a plain child, and C makes A when created. Following one kind of link
    // alone would miss that loop.
    const Case cases[] = {
        {"itself",
         R"("Ball": {"name": "Ball", "components": [{"type": "Probe", "createCopy": "Ball"}]})",
         "/Ball", "template 'Ball' would copy itself without end when created: Ball -> Ball"},
        {"through a child",
         R"("Cue": {"name": "Cue", "children": [{"name": "Aim", "components": [{"type": "Probe", "createCopy": "Cue"}]}]})",
         "/Cue/Aim", "template 'Cue' would copy itself without end when created: Cue -> Cue"},
        {"through another template",
         R"("A": {"name": "A", "components": [{"type": "Probe", "createCopy": "B"}]},
            "B": {"name": "B", "children": [{"template": "C"}]},
            "C": {"name": "C", "components": [{"type": "Probe", "createCopy": "A"}]})",
         "/A", "template 'A' would copy itself without end when created: A -> B -> C -> A"},
    };
    for (const Case& c : cases) {
        // The scene lists no objects, so the loop has to be found from the templates themselves.
        // The three-template loop must also be reported once, not again from B and C.
        LoadErrors errors = Load(std::string("{\"templates\": {") + c.templates + "}}");
        ASSERT_EQ(errors.Count(), 1u) << c.name << ": " << errors.All()[0].ToString();
        EXPECT_EQ(errors.All()[0].objectPath, c.object) << c.name;
        EXPECT_EQ(errors.All()[0].field, "Probe.createCopy") << c.name;
        EXPECT_EQ(errors.All()[0].message, c.says) << c.name;
    }

    // Copies at creation that end are fine, and are made.
    ProbeLog::lines.clear();
    LoadErrors fine = Load(R"({"templates": {
        "Trail": {"name": "Trail", "components": [{"type": "Probe", "label": "trail"}]},
        "Ball": {"name": "Ball", "components": [{"type": "Probe", "label": "ball", "createCopy": "Trail"}]}},
        "objects": [{"template": "Ball"}]})");
    EXPECT_TRUE(fine.Empty()) << fine.All()[0].ToString();
    // The scene asks for Ball alone; the second object is the Trail that Ball's probe makes.
    EXPECT_EQ(objects, 2u);
    ASSERT_GE(ProbeLog::lines.size(), 2u);
    // The ball's line comes first, because its creation is what sets off the trail's.
    EXPECT_EQ(ProbeLog::lines[0], "ball:create");
    EXPECT_EQ(ProbeLog::lines[1], "trail:create");
}

// A chain of 1 500 templates built every template's whole chain again in the dry build: 21 s
// and 390 MB. Each is now built once, so twice the chain costs twice the work.
TEST_F(BadSceneDataTest, LoadingADeepChainOfTemplatesGrowsWithTheChain) {
    std::string shortChain = Chain(750), longChain = Chain(1500);
    // Cost is counted in allocations rather than time, so the result does not depend on how fast
    // or busy the machine is.
    long before = AllocationCount();
    EXPECT_TRUE(Load(shortChain).Empty());
    long shortCost = AllocationCount() - before;
    before = AllocationCount();
    EXPECT_TRUE(Load(longChain).Empty());
    long longCost = AllocationCount() - before;
    EXPECT_EQ(objects, 1500u);
    // Work that follows the chain's length gives a ratio near 2. Building each template's whole
    // chain again would take 1 + 2 + ... + n steps, 281625 for 750 and 1125750 for 1500, a ratio
    // near 4. The bound of 2.5 separates the two with some slack.
    EXPECT_LT(double(longCost) / double(shortCost), 2.5) << shortCost << " " << longCost;
}

// Each lookup is made before and after a change to the components, so an answer remembered from
// the earlier call would show up as a wrong pointer.
TEST_F(BadSceneDataTest, KeptComponentLookupsFollowComponentsThatComeAndGo) {
    Engine engine(registry);
    GameObject* crowd = engine.GetScene().CreateObject("Crowd");
    for (int i = 0; i < 3; ++i) {
        crowd->AddComponent<Probe>();
    }
    EarlyProbe* early = crowd->AddComponent<EarlyProbe>();
    EXPECT_EQ(crowd->GetComponent<EarlyProbe>(), early);
    EXPECT_EQ(crowd->GetComponent<Probe>(), crowd->Components()[0].get());
    engine.GetScene().Destroy(crowd->Components()[0].get());
    // The lookup moves on to the second probe at once, although the destroyed one still holds
    // index 0 in the list.
    EXPECT_EQ(crowd->GetComponent<Probe>(), crowd->Components()[1].get());
    engine.GetScene().Destroy(early);
    EXPECT_EQ(crowd->GetComponent<EarlyProbe>(), nullptr);
    EarlyProbe* again = crowd->AddComponent<EarlyProbe>();
    // The lookup just before this found nothing; that "none" must not be remembered once a new
    // component is added.
    EXPECT_EQ(crowd->GetComponent<EarlyProbe>(), again);
}

TEST_F(BadSceneDataTest, JsonTextIsCheckedBeforeItIsParsed) {
    nlohmann::json out;
    LoadErrors errors;
    EXPECT_FALSE(JsonFile::Parse("{\"a\":\n\n  [1, 2,, 3]}", "inline.json", out, errors));
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.All()[0].line, 3);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the file and line.
    EXPECT_EQ(errors.All()[0].ToString().rfind("inline.json:3: not valid JSON", 0), 0u)
        << errors.All()[0].ToString();
    // Brackets inside texts do not count toward the nesting.
    LoadErrors none;
    // The text holds 1000 opening brackets, far over the 64 allowed for real nesting. The escaped
    // quote at its end must not be taken for the end of the text.
    EXPECT_TRUE(
        JsonFile::Parse("{\"tag\": \"" + Repeat("[{", 500) + "\\\"\"}", "t.json", out, none));
    EXPECT_TRUE(none.Empty());
    // Special files are refused unread.
    LoadErrors device;
    // /dev/zero has no end, so a reader that tried to take in the whole file would not return.
    EXPECT_FALSE(JsonFile::Read("/dev/zero", "/dev/zero", out, device));
    ASSERT_EQ(device.Count(), 1u);
    EXPECT_EQ(device.All()[0].message, "is not a regular file");
}

} // namespace
} // namespace rv::test
