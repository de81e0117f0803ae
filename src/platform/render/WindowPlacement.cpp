/*
 * Reads a window's place and size from a JSON file, writes them back, and fits them to the
 * displays present. Read collects into a scratch value and assigns `out` only after the last
 * check, so a missing or damaged file leaves the caller's values as they were. OnDisplays works on
 * a copy and changes neither the object nor the file.
 */
#include "platform/render/WindowPlacement.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace rv {

namespace {

// The shared span on each axis is the nearer far edge minus the farther near edge: a window at x
// 1800, 540 wide, on a display from 0 to 1920 gives 1920 - 1800 = 120. Both spans are tested
// before multiplying, because two negative ones would give a positive area.
long Overlap(const WindowPlacement& p, const WindowPlacement::Area& a) {
    long w = std::min(p.x + p.width, a.x + a.width) - std::max(p.x, a.x);
    long h = std::min(p.y + p.height, a.y + a.height) - std::max(p.y, a.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Far beyond any desktop, well inside an int.
constexpr long long LIMIT = 1000000;

} // namespace

bool WindowPlacement::Read(const std::string& path, WindowPlacement& out, std::string& problem) {
    problem.clear();
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off, so malformed or empty text comes back as a discarded
    // value.
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        problem = "not a JSON object";
        return false;
    }
    WindowPlacement read;
    for (auto [name, field] :
         {std::pair{"x", &read.x}, std::pair{"y", &read.y}, std::pair{"width", &read.width},
          std::pair{"height", &read.height}}) {
        auto it = json.find(name);
        // The range is checked before the narrowing to int, and it keeps sums such as x + width
        // from overflowing. A value written as 540.0 is refused, since it parses as a
        // floating-point number.
        if (it == json.end() || !it->is_number_integer() || it->get<long long>() < -LIMIT ||
            it->get<long long>() > LIMIT) {
            problem = std::string("'") + name + "' must be a whole number of points";
            return false;
        }
        *field = int(it->get<long long>());
    }
    if (read.width < MIN_SIDE || read.height < MIN_SIDE) {
        problem = "the size must be at least " + std::to_string(MIN_SIDE) + " on each side";
        return false;
    }
    // Unlike the four numbers, this key may be absent; the default of false then stands.
    auto full = json.find("fullscreen");
    if (full != json.end()) {
        if (!full->is_boolean()) {
            problem = "'fullscreen' must be true or false";
            return false;
        }
        read.fullscreen = full->get<bool>();
    }
    out = read;
    return true;
}

bool WindowPlacement::Write(const std::string& path) const {
    nlohmann::ordered_json json{
        {"x", x}, {"y", y}, {"width", width}, {"height", height}, {"fullscreen", fullscreen}};
    // Written aside and moved over, so a crash mid-write leaves the old file whole.
    std::string temporary = path + ".new";
    {
        // The enclosing block closes the stream before the rename, so the buffered text has been
        // handed over by then.
        std::ofstream outFile(temporary, std::ios::trunc);
        if (!outFile) {
            return false;
        }
        outFile << json.dump(2) << "\n";
        if (!outFile) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

WindowPlacement WindowPlacement::OnDisplays(const std::vector<Area>& displays) const {
    if (displays.empty()) {
        return *this;
    }
    const Area* best = nullptr;
    long bestOverlap = 0;
    for (const Area& area : displays) {
        long overlap = Overlap(*this, area);
        // The strict comparison keeps the earlier display on a tie, and `best` stays null when
        // nothing overlaps.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = &area;
        }
    }
    WindowPlacement placed = *this;
    const Area& area = best ? *best : displays.front();
    // std::clamp needs its lower bound no greater than its upper one, so the minimum gives way on
    // a tiny area: one 50 wide yields 50, not 64.
    placed.width = std::clamp(width, std::min(MIN_SIDE, area.width), area.width);
    placed.height = std::clamp(height, std::min(MIN_SIDE, area.height), area.height);
    if (!best) {
        placed.x = area.x + (area.width - placed.width) / 2;
        placed.y = area.y + (area.height - placed.height) / 2;
    } else {
        // Uses the width already shrunk above, so the upper bound can't fall below area.x. At x
        // 1800 and 540 wide on a 1920 display, x becomes 1380.
        placed.x = std::clamp(x, area.x, area.x + area.width - placed.width);
        placed.y = std::clamp(y, area.y, area.y + area.height - placed.height);
    }
    return placed;
}

} // namespace rv
