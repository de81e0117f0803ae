/*
 * Reads and writes the text form of input: one event per line, made of a frame number, an event
 * word and its arguments. Read loads a file within a size limit and passes it to Parse, which
 * checks each line by itself and also against the lines before it, for frame order and for presses
 * that pair up. FormatLine goes the other way and produces lines that Parse can read back.
 * Positions pass through unchanged in both directions, so flipping them is left to the caller.
 */
#include "platform/input/InputScript.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace rv {

namespace {

std::string_view Trim(std::string_view s) {
    // The cast matters because std::isspace is undefined for negative values, which bytes of UTF-8
    // text can have as plain char.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

// The next blank-separated word of `rest`, which loses it.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    size_t end = 0;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) {
        ++end;
    }
    // The blank after the word stays in rest: "12 down 5 6" yields "12" and leaves " down 5 6".
    // The text event depends on this to tell its separator from typed blanks.
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// What is left once a trailing "# comment" is dropped.
std::string_view DropComment(std::string_view rest) {
    size_t hash = rest.find('#');
    return Trim(hash == std::string_view::npos ? rest : rest.substr(0, hash));
}

bool ParseFrame(std::string_view word, long& frame) {
    // The digit test refuses a minus sign, which from_chars would accept. A number too large for
    // long is caught below through ec.
    if (word.empty() ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), frame);
    return ec == std::errc() && end == word.data() + word.size() && frame >= 1;
}

bool ParseNumber(std::string_view word, float& value) {
    if (word.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end test refuses words with a tail such as "12px", and isfinite refuses "inf" and "nan",
    // which from_chars accepts as floats.
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string FormatNumber(float v) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // whatever the locale, so a recorded position survives the round trip.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

} // namespace

bool InputScript::IsKeyName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    // SDL needs a terminated string, which a view does not promise, hence the copy.
    return SDL_GetKeyFromName(std::string(name).c_str()) != SDLK_UNKNOWN;
}

// Carries on after a bad line, so one run reports the errors of the whole text. Good lines are
// appended to out even when the result is false, and neither out nor errors is cleared first.
bool InputScript::Parse(std::string_view text, const std::string& fileName,
                        std::vector<ScriptedInput>& out, std::vector<std::string>& errors) {
    const size_t errorsBefore = errors.size();
    long lastFrame = 0;
    int pressedLine = 0; // line of the down that is still held, 0 when none
    int lineNumber = 0;
    while (!text.empty()) {
        size_t newline = text.find('\n');
        std::string_view raw = text.substr(0, newline);
        // The last line may lack a newline; the whole remainder is then taken, which ends the
        // loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++lineNumber;
        // Drops the carriage return of Windows line endings, which would otherwise become part of
        // typed text.
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        auto fail = [&](const std::string& what) {
            errors.push_back(fileName + ":" + std::to_string(lineNumber) + ": " + what);
        };
        std::string_view rest = raw;
        if (Trim(rest).empty() || Trim(rest).front() == '#') {
            continue;
        }

        ScriptedInput item;
        item.line = lineNumber;
        std::string_view frameWord = NextWord(rest);
        // Without a valid frame the line is skipped before it can affect the order and press
        // checks.
        if (!ParseFrame(frameWord, item.frame)) {
            fail("the line must start with a frame number from 1 up, not '" +
                 std::string(frameWord) + "'");
            continue;
        }
        std::string_view kind = NextWord(rest);
        bool ok = true;
        if (kind == "down" || kind == "move" || kind == "up") {
            item.event.kind = kind == "down"   ? InputKind::PointerDown
                              : kind == "move" ? InputKind::PointerMove
                                               : InputKind::PointerUp;
            // Pointer lines may end in a comment, as in "5 down 100 200 # tap"; key and text lines
            // may not, because '#' can be part of their content.
            std::string_view args = DropComment(rest);
            std::string_view xWord = NextWord(args);
            std::string_view yWord = NextWord(args);
            // Anything left after the second word is an error, so "5 down 100 200 300" is refused
            // instead of losing its third number.
            if (xWord.empty() || yWord.empty() || !Trim(args).empty()) {
                fail("'" + std::string(kind) + "' takes two numbers, X and Y in pixels");
                ok = false;
            } else if (!ParseNumber(xWord, item.event.position.x)) {
                fail("X '" + std::string(xWord) + "' is not a number");
                ok = false;
            } else if (!ParseNumber(yWord, item.event.position.y)) {
                fail("Y '" + std::string(yWord) + "' is not a number");
                ok = false;
            }
        } else if (kind == "key") {
            item.event.kind = InputKind::Key;
            // The rest of the line is the name, which may hold blanks ("left shift") or be
            // "#"; runs of blanks count as one.
            std::string_view args = rest;
            std::string name;
            // Joins the words again in lower case with single blanks: "Left   Shift" becomes "left
            // shift".
            for (std::string_view word = NextWord(args); !word.empty(); word = NextWord(args)) {
                name += (name.empty() ? "" : " ") + Lower(word);
            }
            if (name.empty()) {
                fail("'key' needs the name of a key, such as q or return");
                ok = false;
            } else if (!IsKeyName(name)) {
                fail("unknown key '" + name + "'");
                ok = false;
            }
            item.event.text = name;
        } else if (kind == "text") {
            item.event.kind = InputKind::Text;
            // Everything after the one blank that follows the word is typed, '#' included.
            if (!rest.empty()) {
                rest.remove_prefix(1);
            }
            if (rest.empty()) {
                fail("'text' needs the characters to type");
                ok = false;
            }
            // For "7 text  a#b", with two blanks, the typed characters are " a#b".
            item.event.text = std::string(rest);
        } else if (kind.empty()) {
            fail("frame " + std::to_string(item.frame) +
                 " has no event; expected down, move, up, key or text");
            continue;
        } else {
            fail("unknown event '" + std::string(kind) + "'; expected down, move, up, key or text");
            continue;
        }
        // Equal frames are allowed, so several events can share a frame and keep their order. A
        // rejected line does not advance lastFrame, so one mistyped number does not put the lines
        // after it out of order.
        if (item.frame < lastFrame) {
            fail("frame " + std::to_string(item.frame) + " comes after frame " +
                 std::to_string(lastFrame) + "; events must be in frame order");
            ok = false;
        }
        // The press state is updated even for a line that has already failed. Otherwise a down
        // with a bad coordinate would cause a second, misleading error at its up.
        if (item.event.kind == InputKind::PointerDown) {
            if (pressedLine != 0) {
                fail("'down' while the pointer is still down since line " +
                     std::to_string(pressedLine));
                ok = false;
            }
            pressedLine = lineNumber;
        } else if (item.event.kind == InputKind::PointerUp) {
            if (pressedLine == 0) {
                fail("'up' without a 'down' before it");
                ok = false;
            }
            pressedLine = 0;
        }
        if (ok) {
            lastFrame = std::max(lastFrame, item.frame);
            out.push_back(std::move(item));
        }
    }
    // The counts are compared because the caller may pass a list that already holds errors from
    // elsewhere.
    return errors.size() == errorsBefore;
}

bool InputScript::Read(const std::string& path, std::vector<ScriptedInput>& out,
                       std::vector<std::string>& errors) {
    // Binary mode keeps the bytes as they are, so the size limit counts real bytes and Parse deals
    // with the line endings.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        errors.push_back(path + ": cannot read the input script");
        return false;
    }
    // Read in pieces up to one byte past the limit, so that a device or a pipe that never
    // ends (/dev/zero) is refused like a file that is too large.
    std::string contents;
    char buffer[64 * 1024];
    while (file && contents.size() <= MAX_BYTES) {
        file.read(buffer, sizeof buffer);
        // The final read is usually short and sets the fail state; gcount tells how many bytes of
        // the buffer are new.
        contents.append(buffer, static_cast<size_t>(file.gcount()));
    }
    if (contents.size() > MAX_BYTES) {
        errors.push_back(path + ": the input script is larger than " + std::to_string(MAX_BYTES) +
                         " bytes");
        return false;
    }
    // Reaching the end also sets the fail bit, so bad() is tested to tell a real read error from a
    // normal end.
    if (file.bad()) {
        errors.push_back(path + ": cannot read the input script");
        return false;
    }
    return Parse(contents, path, out, errors);
}

std::string InputScript::FormatLine(long frame, const InputEvent& event) {
    std::string line = std::to_string(frame);
    switch (event.kind) {
    case InputKind::PointerDown:
        line += " down ";
        break;
    case InputKind::PointerMove:
        line += " move ";
        break;
    case InputKind::PointerUp:
        line += " up ";
        break;
    case InputKind::Key:
        return line + " key " + event.text;
    // The text goes out unescaped after a single blank, the one that Parse removes again.
    case InputKind::Text:
        return line + " text " + event.text;
    case InputKind::PadButton:
        // Scripts carry what the pad made of it (pointer events), so its buttons are notes.
        return "# frame " + line + ": pad " + event.text;
    }
    // Just pointer events get this far: frame 12 with a down at (100, 50.5) gives "12 down 100
    // 50.5".
    return line + FormatNumber(event.position.x) + " " + FormatNumber(event.position.y);
}

} // namespace rv
