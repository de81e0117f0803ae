/*
 * Scans JSON text and checks the tree of byte ranges that comes back, where each span holds its
 * kind, its offsets into the text and its child spans. Accepted text is checked by cutting the
 * source at those offsets, and refused text by the error string.
 */
#include "platform/core/JsonSpans.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

TEST(JsonSpansTest, SpansCoverEachValueThroughCommentsAndEscapes) {
    const std::string text = "{\n"
                             "  // a comment with a \"quote\" and a ] bracket\n"
                             "  \"name\": \"a \\\"b\\\" \\u00e9\",\n"
                             "  /* block */ \"list\": [1, -2.5e3, true, null, {\"k\": []}],\n"
                             "  \"empty\": {}\n"
                             "}\n";
    JsonSpan root;
    std::string error;
    ASSERT_TRUE(JsonSpans::Scan(text, root, error)) << error;
    ASSERT_EQ(root.kind, JsonSpan::Kind::Object);
    EXPECT_EQ(root.keys, (std::vector<std::string>{"name", "list", "empty"}));
    EXPECT_EQ(root.Text("name"), "a \"b\" \u00e9");
    const JsonSpan* list = root.Find("list");
    ASSERT_NE(list, nullptr);
    // The end offset is exclusive, so end minus begin is the length of the value as written.
    EXPECT_EQ(text.substr(list->begin, list->end - list->begin),
              "[1, -2.5e3, true, null, {\"k\": []}]");
    ASSERT_EQ(list->values.size(), 5u);
    EXPECT_EQ(text.substr(list->values[1].begin, list->values[1].end - list->values[1].begin),
              "-2.5e3");
    EXPECT_EQ(list->values[4].Find("k")->kind, JsonSpan::Kind::Array);
    EXPECT_EQ(root.begin, 0u);
    // The last byte is the newline after the closing brace, which belongs to no value.
    EXPECT_EQ(root.end, text.size() - 1);
}

TEST(JsonSpansTest, BadTextIsRefusedWithItsOffset) {
    const char* bad[] = {"{\"a\": }", "[1, 2", "{\"a\" 1}", "\"open", "[01]", "{} []", "[tru]"};
    for (const char* text : bad) {
        JsonSpan root;
        std::string error;
        EXPECT_FALSE(JsonSpans::Scan(text, root, error)) << text;
        // The scan must fail and also say where, whichever rule the text breaks.
        EXPECT_NE(error.find("at byte"), std::string::npos) << text;
    }
}

} // namespace
} // namespace rv::test
