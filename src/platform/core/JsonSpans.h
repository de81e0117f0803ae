#pragma once
// Where each value of a JSON text lies, so that a tool can replace one value and keep every
// other byte of the file as it was. Accepts the comments the scene loader accepts.

#include <string>
#include <string_view>
#include <vector>

namespace rv {

struct JsonSpan {
    enum class Kind { Object, Array, String, Number, Literal };

    Kind kind = Kind::Literal;
    // [begin, end) of the value's text.
    size_t begin = 0;
    size_t end = 0;
    // Objects: keys[i] names values[i]. Arrays: values only.
    std::vector<std::string> keys;
    std::vector<JsonSpan> values;
    // A string's decoded text.
    std::string text;

    // The value of key in an object; null when absent or not an object.
    const JsonSpan* Find(std::string_view key) const;
    // The string value of key, or empty.
    std::string Text(std::string_view key) const;
};

class JsonSpans {
public:
    // false with a message naming the byte offset when the text is not JSON.
    static bool Scan(std::string_view text, JsonSpan& root, std::string& error);
};

} // namespace rv
