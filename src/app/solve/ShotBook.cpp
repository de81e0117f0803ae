/*
 * Keeps solved shots in a JSON file and tells whether each still fits the scene it was solved for.
 * PieceKeys gathers the scene's text over its includes and hashes, for each template, the shared
 * text plus the templates reachable from it. That key goes to Set with a shot and to Fresh at
 * lookup, so a changed scene finds no match. Read and Write carry the entries between memory and
 * disk, with the win grid packed into hex digits. Read empties the book first, so it has to come
 * before any Set whose entry should stay.
 */
#include "app/solve/ShotBook.h"

#include "platform/core/JsonFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace rv {

namespace {

using json = nlohmann::json;

// FNV-1a, 64 bits: the same key on every machine and library.
uint64_t Hash(const std::string& text, uint64_t hash = 0xcbf29ce484222325ull) {
    // Unsigned, because a signed char above 127 would be sign-extended into the XOR and make the
    // key depend on the platform.
    for (unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

// What the scene's files hold, gathered over their includes.
struct SceneText {
    std::map<std::string, json> templates;
    std::string shared; // settings, resources and the components every shot goes through
    std::vector<std::string> roots; // templates every level builds: ball, cue, borders
};

// Collects string values at any depth, but not object keys. Nothing here checks that a string
// names a template; PieceKeys drops the others when it looks them up.
void Strings(const json& value, std::vector<std::string>& out) {
    if (value.is_string()) {
        out.push_back(value.get<std::string>());
    } else if (value.is_array() || value.is_object()) {
        for (const json& v : value) {
            Strings(v, out);
        }
    }
}

void Components(const json& object, SceneText& scene) {
    if (!object.is_object()) {
        return;
    }
    if (auto c = object.find("components"); c != object.end() && c->is_array()) {
        for (const json& component : *c) {
            std::string type = component.is_object() ? component.value("type", "") : "";
            if (type == "BallControll" || type == "LevelManager") {
                scene.shared += component.dump();
                if (type == "LevelManager") {
                    Strings(component, scene.roots);
                }
            } else if (type == "Generator") {
                // Only these two fields, not the whole component: strings from its piece pools
                // would become roots too, and a change to one piece would then alter the key of
                // every other.
                for (const char* field : {"firstLevelTemplate", "lastLevelTemplate"}) {
                    if (auto f = component.find(field); f != component.end()) {
                        Strings(*f, scene.roots);
                    }
                }
            }
        }
    }
    if (auto children = object.find("children"); children != object.end() && children->is_array()) {
        for (const json& child : *children) {
            Components(child, scene);
        }
    }
}

bool ReadScene(const std::filesystem::path& path, SceneText& scene, int depth,
               std::string& problem) {
    json file;
    LoadErrors errors;
    // The scene file is depth 0, so the limit ends an include cycle, which is then reported as an
    // unreadable file.
    if (depth > 16 || !JsonFile::Read(path.string(), path.string(), file, errors)) {
        problem = "cannot read " + path.string();
        return false;
    }
    for (const char* part : {"settings", "resources"}) {
        if (auto p = file.find(part); p != file.end()) {
            // The part's name goes in with its text, so the same content moved from settings to
            // resources gives another key. Text is appended in reading order, so reordering
            // includes also changes the keys.
            scene.shared += std::string(part) + p->dump();
        }
    }
    if (auto t = file.find("templates"); t != file.end() && t->is_object()) {
        for (auto it = t->begin(); it != t->end(); ++it) {
            // Includes are read after this, so a template of the same name in an included file
            // replaces this one.
            scene.templates[it.key()] = it.value();
        }
    }
    if (auto o = file.find("objects"); o != file.end() && o->is_array()) {
        for (const json& object : *o) {
            Components(object, scene);
        }
    }
    if (auto inc = file.find("includes"); inc != file.end() && inc->is_array()) {
        for (const json& name : *inc) {
            // An include's path is relative to the file that names it, not to the top scene.
            if (name.is_string() && !ReadScene(path.parent_path() / name.get<std::string>(), scene,
                                               depth + 1, problem)) {
                return false;
            }
        }
    }
    return true;
}

// Four cells a hex digit, first cell in the lowest bit.
std::string WinsText(const std::vector<uint8_t>& wins) {
    std::string text;
    for (size_t i = 0; i < wins.size(); i += 4) {
        int digit = 0;
        for (size_t b = 0; b < 4 && i + b < wins.size(); ++b) {
            // Cells 1, 0, 1, 1 give 1 + 4 + 8 = 13, the digit d. A short last group leaves its
            // upper bits zero.
            digit |= wins[i + b] ? 1 << b : 0;
        }
        text += "0123456789abcdef"[digit];
    }
    return text;
}

// The inverse of WinsText. The length must be the cell count divided by four, rounded up (10 cells
// take 3 digits), and only lowercase hex is accepted.
bool ReadWins(const std::string& text, size_t count, std::vector<uint8_t>& wins) {
    if (text.size() != (count + 3) / 4) {
        return false;
    }
    wins.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        char c = text[i / 4];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return false;
        }
        wins[i] = (digit >> (i % 4)) & 1;
    }
    return true;
}

// The solved flag and the problem text are not stored; Read sets them again.
json ShotJson(const std::string& key, const PieceShot& s) {
    return json{{"key", key},
                {"angles", s.gridAngles},
                {"pulls", s.gridPulls},
                {"angleIndex", s.angleIndex},
                {"pullIndex", s.pullIndex},
                {"wins", WinsText(s.wins)},
                {"found", s.found},
                {"angle", s.angle},
                {"pull", s.pull},
                {"moment", s.moment},
                {"period", s.period},
                {"slideFrames", s.slideFrames},
                {"angleTolerance", s.angleTolerance},
                {"pullTolerance", s.pullTolerance},
                {"minAngle", s.space.minAngle},
                {"maxAngle", s.space.maxAngle},
                {"minPull", s.space.minPull}};
}

} // namespace

std::string ShotBook::PathBeside(const std::string& scenePath) {
    return (std::filesystem::path(scenePath).parent_path() / FILE_NAME).string();
}

bool ShotBook::PieceKeys(const std::string& scenePath, std::map<std::string, std::string>& keys,
                         std::string& problem) {
    SceneText scene;
    if (!ReadScene(scenePath, scene, 0, problem)) {
        return false;
    }
    for (const auto& [name, body] : scene.templates) {
        // Every template reachable by name from the piece and from what each level builds.
        std::set<std::string> reached;
        std::vector<std::string> open = scene.roots;
        open.push_back(name);
        while (!open.empty()) {
            std::string next = open.back();
            open.pop_back();
            auto found = scene.templates.find(next);
            // Strings that name no template end here, and a template already reached is not opened
            // twice, so templates that name each other cannot loop.
            if (found == scene.templates.end() || !reached.insert(next).second) {
                continue;
            }
            Strings(found->second, open);
        }
        uint64_t hash = Hash(scene.shared);
        // The set iterates in name order, so the key does not depend on the order in which
        // templates were reached.
        for (const std::string& t : reached) {
            hash = Hash(t + scene.templates[t].dump(), hash);
        }
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        keys[name] = text;
    }
    return true;
}

// Entries are added as they are parsed, so after a false return the book may hold those that came
// before the bad one.
bool ShotBook::Read(const std::string& path, std::string& problem) {
    entries_.clear();
    if (!std::filesystem::exists(path)) {
        return true;
    }
    json book;
    LoadErrors errors;
    if (!JsonFile::Read(path, path, book, errors)) {
        problem = "cannot read the shot book " + path;
        return false;
    }
    const json& pieces = book.contains("pieces") ? book["pieces"] : json::object();
    for (auto it = pieces.begin(); it != pieces.end(); ++it) {
        const json& e = it.value();
        // A missing field or one of the wrong type throws, and the handler below turns it into a
        // problem naming the piece.
        try {
            Entry entry;
            entry.key = e.at("key").get<std::string>();
            PieceShot& s = entry.shot;
            s.solved = true;
            s.found = e.at("found").get<bool>();
            s.angle = e.at("angle").get<float>();
            s.pull = e.at("pull").get<float>();
            s.moment = e.at("moment").get<float>();
            s.period = e.at("period").get<float>();
            s.slideFrames = e.at("slideFrames").get<long>();
            s.angleTolerance = e.at("angleTolerance").get<float>();
            s.pullTolerance = e.at("pullTolerance").get<float>();
            s.space = {e.at("minAngle").get<float>(), e.at("maxAngle").get<float>(),
                       e.at("minPull").get<float>(), s.period};
            s.gridAngles = e.at("angles").get<int>();
            s.gridPulls = e.at("pulls").get<int>();
            s.angleIndex = e.at("angleIndex").get<int>();
            s.pullIndex = e.at("pullIndex").get<int>();
            // The bounds come before ReadWins because they keep the product within int: at most
            // 2000 * 2000 = 4,000,000. The indexes must lie inside the grid only when a shot was
            // found, so an entry without one may have an empty grid.
            if (s.gridAngles < 0 || s.gridPulls < 0 || s.gridAngles > 2000 || s.gridPulls > 2000 ||
                s.angleIndex < 0 || s.pullIndex < 0 ||
                (s.found && (s.angleIndex >= s.gridAngles || s.pullIndex >= s.gridPulls)) ||
                !ReadWins(e.at("wins").get<std::string>(), size_t(s.gridAngles * s.gridPulls),
                          s.wins)) {
                problem = path + ": the entry of " + it.key() + " has a broken grid";
                return false;
            }
            if (!s.found) {
                s.problem = "no shot of the solver's grid wins it";
            }
            entries_[it.key()] = entry;
        } catch (const json::exception&) {
            problem = path + ": the entry of " + it.key() + " is not a shot";
            return false;
        }
    }
    return true;
}

bool ShotBook::Write(const std::string& path, std::string& problem) const {
    // An explicit object, so that an empty book is written as {} and not null.
    json pieces = json::object();
    for (const auto& [name, entry] : entries_) {
        pieces[name] = ShotJson(entry.key, entry.shot);
    }
    json book{{"pieces", pieces}};
    // Written beside the target and then renamed over it, so a failed write leaves the previous
    // book in place.
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << book.dump(2) << "\n";
        if (!out) {
            problem = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        problem = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

// The pointer leads into the map: it survives Set calls for other pieces, but Read invalidates it.
const PieceShot* ShotBook::Fresh(const std::string& piece, const std::string& key) const {
    auto found = entries_.find(piece);
    return found != entries_.end() && found->second.key == key ? &found->second.shot : nullptr;
}

void ShotBook::Set(const std::string& piece, const std::string& key, const PieceShot& shot) {
    entries_[piece] = {key, shot};
}

} // namespace rv
