/*
 * Scans JSON text into a tree that records where each value begins and ends in bytes, next to its
 * kind and, for strings, its decoded text. A recursive descent walks the text with one shared
 * position: every parsing step starts at its first character and leaves the position just past its
 * last. The first failure is kept with its byte position and passed up as false through all
 * callers. Strings and numbers are delimited here, but the JSON library decides whether they are
 * valid.
 */
#include "platform/core/JsonSpans.h"

#include <nlohmann/json.hpp>

namespace rv {

// Relies on keys and values sharing their indexes. With duplicate keys the first one wins. The
// pointer leads into the values list, so it lasts only as long as that list is left unchanged.
const JsonSpan* JsonSpan::Find(std::string_view key) const {
    if (kind != Kind::Object) {
        return nullptr;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) {
            return &values[i];
        }
    }
    return nullptr;
}

// A missing key, a value of another kind and an empty string all give the same empty result; use
// Find to tell them apart.
std::string JsonSpan::Text(std::string_view key) const {
    const JsonSpan* v = Find(key);
    return v && v->kind == Kind::String ? v->text : std::string();
}

namespace {

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool Document(JsonSpan& root) {
        SkipSpace();
        if (!Value(root, 0)) {
            return false;
        }
        SkipSpace();
        return pos_ == text_.size() || Fail("text after the end of the document");
    }

    std::string error;

private:
    // Bounds the recursion, and so the stack. The root is at depth 0, so a value at depth 512 is
    // still accepted and one at 513 is refused.
    static constexpr int MAX_DEPTH = 512;

    bool Fail(const std::string& message) {
        // Only the first message is kept, as it is the one closest to the cause. The position is
        // read here, so callers that want to point at the start of a token move back before
        // calling.
        if (error.empty()) {
            error = message + " at byte " + std::to_string(pos_);
        }
        return false;
    }

    void SkipSpace() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                size_t eol = text_.find('\n', pos_);
                pos_ = eol == std::string_view::npos ? text_.size() : eol + 1;
            } else if (text_.substr(pos_, 2) == "/*") {
                size_t close = text_.find("*/", pos_ + 2);
                pos_ = close == std::string_view::npos ? text_.size() : close + 2;
            } else {
                return;
            }
        }
    }

    bool Value(JsonSpan& out, int depth) {
        if (depth > MAX_DEPTH) {
            return Fail("nesting too deep");
        }
        if (pos_ >= text_.size()) {
            return Fail("unexpected end of the text");
        }
        // The range is half open and leaves out surrounding space and comments: in {"a": 12} the
        // number has begin 6 and end 8. For a string it includes both quotes.
        out.begin = pos_;
        char c = text_[pos_];
        bool ok = false;
        if (c == '{') {
            ok = Object(out, depth);
        } else if (c == '[') {
            ok = Array(out, depth);
        } else if (c == '"') {
            out.kind = JsonSpan::Kind::String;
            ok = String(out.text);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            out.kind = JsonSpan::Kind::Number;
            ok = Number();
        } else {
            out.kind = JsonSpan::Kind::Literal;
            ok = Literal();
        }
        out.end = pos_;
        return ok;
    }

    bool Object(JsonSpan& out, int depth) {
        out.kind = JsonSpan::Kind::Object;
        ++pos_;
        SkipSpace();
        // The empty object is handled before the loop, so a brace after a comma, as in {"a":1,},
        // fails with "expected a key".
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            SkipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"') {
                return Fail("expected a key");
            }
            std::string key;
            if (!String(key)) {
                return false;
            }
            SkipSpace();
            if (pos_ >= text_.size() || text_[pos_] != ':') {
                return Fail("expected ':'");
            }
            ++pos_;
            SkipSpace();
            JsonSpan value;
            if (!Value(value, depth + 1)) {
                return false;
            }
            // Key and value are added together, and only once the value is complete, which keeps
            // the two lists in step.
            out.keys.push_back(std::move(key));
            out.values.push_back(std::move(value));
            SkipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return Fail("expected ',' or '}'");
        }
    }

    bool Array(JsonSpan& out, int depth) {
        out.kind = JsonSpan::Kind::Array;
        ++pos_;
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        while (true) {
            SkipSpace();
            JsonSpan value;
            // After a trailing comma, as in [1,], this meets the closing bracket and fails with
            // "unexpected character".
            if (!Value(value, depth + 1)) {
                return false;
            }
            out.values.push_back(std::move(value));
            SkipSpace();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return Fail("expected ',' or ']'");
        }
    }

    bool String(std::string& decoded) {
        size_t start = pos_++;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            // A backslash takes the next character with it, so "a\"b" ends at its last quote. A
            // backslash at the very end moves the position past the text, which the check below
            // catches with >=.
            pos_ += text_[pos_] == '\\' ? 2 : 1;
        }
        if (pos_ >= text_.size()) {
            return Fail("unterminated string");
        }
        ++pos_;
        try {
            // The slice keeps its quotes, making it a complete JSON document that the library can
            // decode, escapes included.
            decoded = nlohmann::json::parse(text_.substr(start, pos_ - start)).get<std::string>();
        } catch (const nlohmann::json::exception&) {
            pos_ = start;
            return Fail("invalid string");
        }
        return true;
    }

    bool Number() {
        size_t start = pos_;
        // Takes the whole run of characters a number may use and judges it afterwards, so 1-2 is
        // refused as one bad number.
        while (pos_ < text_.size() &&
               std::string_view("+-.eE0123456789").find(text_[pos_]) != std::string_view::npos) {
            ++pos_;
        }
        if (!nlohmann::json::accept(text_.substr(start, pos_ - start))) {
            pos_ = start;
            return Fail("invalid number");
        }
        return true;
    }

    bool Literal() {
        for (std::string_view word : {"true", "false", "null"}) {
            // Only the start is compared: in "truex" the word matches, and the x then fails in the
            // caller, which expects a separator or the end.
            if (text_.substr(pos_, word.size()) == word) {
                pos_ += word.size();
                return true;
            }
        }
        return Fail("unexpected character");
    }

    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

bool JsonSpans::Scan(std::string_view text, JsonSpan& root, std::string& error) {
    Scanner scanner(text);
    // Clears what an earlier scan left, since children are appended. After a failure the root may
    // be partly filled.
    root = JsonSpan{};
    if (!scanner.Document(root)) {
        error = scanner.error;
        return false;
    }
    return true;
}

} // namespace rv
