// The input script: what it parses to, what it rejects, and how frames take their events.
#include "platform/input/InputScript.h"
#include "platform/Engine.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace rv {
namespace {

TEST(InputScriptTest, ParsesEventsCommentsAndBlankLines) {
    // Mixes the forms a line may take: a Windows line ending, indentation, a trailing comment, a
    // number with an exponent and doubled spaces.
    const char* text = "# a tap, a drag and the debug key\n"
                       "\n"
                       "3 down 270 480\r\n"
                       "3 up 270.5 480   # released at once\n"
                       "  10 down 100 100\n"
                       "12 move -4 1e3\n"
                       "12 up -4 1000\n"
                       "20 key Q\n"
                       "21 key Left  Shift\n"
                       "22 text  a # b\n";
    std::vector<ScriptedInput> events;
    std::vector<std::string> errors;
    // The streamed part is evaluated only when the assertion fails, so errors.front() isn't
    // reached while the list is empty after a good parse.
    ASSERT_TRUE(InputScript::Parse(text, "taps.txt", events, errors)) << errors.front();
    ASSERT_EQ(events.size(), 8u);
    struct Expected {
        long frame;
        InputKind kind;
        Vec2 position;
        const char* text;
        int line;
    };
    const Expected expected[] = {
        {3, InputKind::PointerDown, {270, 480}, "", 3},
        {3, InputKind::PointerUp, {270.5f, 480}, "", 4},
        {10, InputKind::PointerDown, {100, 100}, "", 5},
        {12, InputKind::PointerMove, {-4, 1000}, "", 6},
        {12, InputKind::PointerUp, {-4, 1000}, "", 7},
        {20, InputKind::Key, {}, "q", 8},
        {21, InputKind::Key, {}, "left shift", 9},
        {22, InputKind::Text, {}, " a # b", 10},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(events[i].event.kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].event.position, expected[i].position) << i;
        EXPECT_EQ(events[i].event.text, expected[i].text) << i;
        EXPECT_EQ(events[i].line, expected[i].line) << i;
    }
    // Written out and read back, every event comes back the same.
    std::string written;
    for (const ScriptedInput& e : events) {
        written += InputScript::FormatLine(e.frame, e.event) + "\n";
    }
    std::vector<ScriptedInput> again;
    ASSERT_TRUE(InputScript::Parse(written, "again.txt", again, errors)) << written;
    ASSERT_EQ(again.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(again[i].frame, events[i].frame) << written;
        EXPECT_EQ(again[i].event.position, events[i].event.position) << written;
        EXPECT_EQ(again[i].event.text, events[i].event.text) << written;
    }
}

TEST(InputScriptTest, EveryProblemNamesFileLineAndWhat) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each script holds a single problem, so that exactly one message is due. In the frame order
    // case, for example, the "up" does have its "down", which leaves the order as the sole
    // complaint. "nan" has a row because the C library's number parsing would accept it. Comment
    // lines count towards the line number, as the 3 in that message shows.
    const Case cases[] = {
        {"down 1 2", "s.txt:1: the line must start with a frame number from 1 up, not 'down'"},
        {"0 down 1 2", "s.txt:1: the line must start with a frame number from 1 up, not '0'"},
        {"-3 down 1 2", "s.txt:1: the line must start with a frame number from 1 up, not '-3'"},
        {"4", "s.txt:1: frame 4 has no event; expected down, move, up, key or text"},
        {"4 tap 1 2", "s.txt:1: unknown event 'tap'; expected down, move, up, key or text"},
        {"4 down 1", "s.txt:1: 'down' takes two numbers, X and Y in pixels"},
        {"4 move 1 2 3", "s.txt:1: 'move' takes two numbers, X and Y in pixels"},
        {"4 down x 2", "s.txt:1: X 'x' is not a number"},
        {"4 down 1 nan", "s.txt:1: Y 'nan' is not a number"},
        {"4 key", "s.txt:1: 'key' needs the name of a key, such as q or return"},
        {"4 key qq", "s.txt:1: unknown key 'qq'"},
        {"4 text", "s.txt:1: 'text' needs the characters to type"},
        {"# ok\n9 down 1 2\n5 up 1 2", "s.txt:3: frame 5 comes after frame 9; events must be in "
                                       "frame order"},
        {"1 down 1 2\n2 down 1 2", "s.txt:2: 'down' while the pointer is still down since line 1"},
        {"1 up 1 2", "s.txt:1: 'up' without a 'down' before it"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptedInput> events;
        std::vector<std::string> errors;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", events, errors)) << c.text;
        // Stops the test before errors[0] is read from an empty list.
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0], c.error);
    }
    // All problems of a file are reported in one go.
    std::vector<ScriptedInput> events;
    std::vector<std::string> errors;
    // A missing Y, an unknown event and an unknown key: parsing goes on after a bad line and
    // reports one error for each.
    EXPECT_FALSE(InputScript::Parse("1 down 1\n2 jump\n3 key nope\n", "s.txt", events, errors));
    EXPECT_EQ(errors.size(), 3u);
    // Emptied so that the comparison below sees nothing but the error from Read. That message has
    // no line number, since no line was read.
    errors.clear();
    EXPECT_FALSE(InputScript::Read("/no/such/script.txt", events, errors));
    EXPECT_EQ(errors,
              std::vector<std::string>{"/no/such/script.txt: cannot read the input script"});
}

TEST(InputScriptTest, FramesTakeTheirEventsFlippedToTheBottomLeft) {
    std::vector<ScriptedInput> script;
    std::vector<std::string> errors;
    // Scripts measure y from the top, frames deliver it from the bottom. On the screen of height
    // 960 the y values 100, 90 and 80 become 860, 870 and 880.
    ASSERT_TRUE(InputScript::Parse("2 down 10 100\n2 move 10 90\n4 key q\n4 up 10 80\n", "s",
                                   script, errors));
    Input input;
    input.Play(script);
    input.Push({InputKind::Key, {}, "w"}); // live input is ignored while a script plays
    const Screen screen{540, 960, 1};
    input.BeginFrame(1, screen);
    EXPECT_TRUE(input.FrameEvents().empty());
    input.BeginFrame(2, screen);
    ASSERT_EQ(input.FrameEvents().size(), 2u);
    EXPECT_EQ(input.FrameEvents()[0].position, (Vec2{10, 860}));
    EXPECT_EQ(input.FrameEvents()[1].position, (Vec2{10, 870}));
    // Held is a state that lasts from the "down" on frame 2 to the "up" on frame 4, whereas the
    // events themselves belong to one frame: frame 3 has none.
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_FALSE(input.GetKeyDown("q"));
    input.BeginFrame(3, screen);
    EXPECT_TRUE(input.FrameEvents().empty());
    input.BeginFrame(4, screen);
    EXPECT_TRUE(input.GetKeyDown("q"));
    // The lookup ignores case, as the parser does for key names.
    EXPECT_TRUE(input.GetKeyDown("Q"));
    EXPECT_FALSE(input.GetKeyDown("w"));
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_EQ(input.PointerPosition(), (Vec2{10, 880}));
    // Nothing is scripted for this frame, yet BeginFrame still has to run, as it is what ends the
    // key's one frame.
    input.BeginFrame(5, screen);
    EXPECT_FALSE(input.GetKeyDown("q")) << "only on the frame it went down";
}

TEST(InputScriptTest, ARecordingReplaysTheSameEventsOnTheSameFrames) {
    const std::string path = ::testing::TempDir() + "/recorded-input.txt";
    const Screen screen{540, 960, 2};
    // One list per frame, counted from 0 here and from 1 in the script: live[1] arrives on frame
    // 2. These positions already have y measured from the bottom, as a frame delivers them.
    std::vector<std::vector<InputEvent>> live = {
        {},
        {{InputKind::PointerDown, {100.25f, 700}, {}}, {InputKind::PointerMove, {101, 690}, {}}},
        {{InputKind::PointerMove, {120, 650}, {}}, {InputKind::Key, {}, "q"}},
        {},
        {{InputKind::Text, {}, "12 #"},
         {InputKind::PointerUp, {120, 640}, {}},
         {InputKind::PointerUp, {0, 0}, {}}}, // a second up has no press: dropped
    };
    std::vector<std::vector<InputEvent>> delivered;
    {
        // The braces end the recorder's life before its file is read back.
        Input recorder;
        std::string error;
        ASSERT_TRUE(recorder.Record(path, screen, error)) << error;
        for (size_t f = 0; f < live.size(); ++f) {
            // Events have to be pushed before BeginFrame, which hands the waiting ones to the
            // frame it starts. What was delivered is kept as the reference for the replay, since
            // it can be less than what was pushed.
            for (const InputEvent& e : live[f]) {
                recorder.Push(e);
            }
            recorder.BeginFrame(long(f + 1), screen);
            delivered.push_back(recorder.FrameEvents());
        }
    }
    // Three events were pushed for frame 5, but only the text and the first "up" got through.
    EXPECT_EQ(delivered[4].size(), 2u);

    std::vector<ScriptedInput> script;
    std::vector<std::string> errors;
    ASSERT_TRUE(InputScript::Read(path, script, errors)) << errors.front();
    Input replay;
    replay.Play(script);
    // Runs over the quiet frames too: frames 1 and 4 must replay as empty, so an event that slips
    // to a neighbouring frame is noticed.
    for (size_t f = 0; f < live.size(); ++f) {
        replay.BeginFrame(long(f + 1), screen);
        ASSERT_EQ(replay.FrameEvents().size(), delivered[f].size()) << "frame " << f + 1;
        for (size_t i = 0; i < delivered[f].size(); ++i) {
            EXPECT_EQ(replay.FrameEvents()[i].kind, delivered[f][i].kind);
            // Compared without a tolerance: the flip to the file's coordinates, the decimal text
            // and the flip back must give the same floats.
            EXPECT_EQ(replay.FrameEvents()[i].position, delivered[f][i].position);
            EXPECT_EQ(replay.FrameEvents()[i].text, delivered[f][i].text);
        }
    }
    std::ifstream file(path);
    std::stringstream contents;
    contents << file.rdbuf();
    // The file counts y from the top, so 700 from the bottom is written as 960 - 700 = 260. The 2
    // in the screen's third field scales nothing: 100.25 stays as it was.
    EXPECT_NE(contents.str().find("2 down 100.25 260\n"), std::string::npos) << contents.str();
    // Written with a #, so the parser skips it. It keeps the length of the recording, which the
    // last event alone wouldn't give if quiet frames followed.
    EXPECT_NE(contents.str().find("# last frame 5"), std::string::npos);
}

} // namespace
} // namespace rv
