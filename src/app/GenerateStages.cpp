/*
 * Fills a scene's stage table and splices it into the file as text, so the JSON is never written
 * out again as a whole. The file is used twice: JsonSpans scans its text for the byte range of the
 * one Generator entry, and an Engine loads the same scene to get a live Generator that computes
 * the table. The spans are offsets into the text first read, so that string must stay unchanged
 * until the new text is assembled from it. Each failure prints its reason to err and returns 2,
 * and the scene is replaced only at the last step.
 */
#include "app/GenerateStages.h"

#include "app/GameTypes.h"
#include "flow/Generator.h"
#include "platform/Engine.h"
#include "platform/core/JsonSpans.h"
#include "platform/core/TypeRegistry.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace rv {

namespace {

// Every component entry of type "Generator" among the objects of the file (and their
// children), in file order.
void FindGenerators(const JsonSpan& object, std::vector<const JsonSpan*>& found) {
    // Entries that are not objects, such as a null in an array, are skipped. The pointers
    // collected point into the scanned tree, so they hold only while that tree lives unchanged.
    if (object.kind != JsonSpan::Kind::Object) {
        return;
    }
    if (const JsonSpan* components = object.Find("components");
        components && components->kind == JsonSpan::Kind::Array) {
        for (const JsonSpan& component : components->values) {
            if (component.kind == JsonSpan::Kind::Object && component.Text("type") == "Generator") {
                found.push_back(&component);
            }
        }
    }
    if (const JsonSpan* children = object.Find("children");
        children && children->kind == JsonSpan::Kind::Array) {
        for (const JsonSpan& child : children->values) {
            FindGenerators(child, found);
        }
    }
}

// The blanks that start the line holding offset.
std::string IndentOf(const std::string& text, size_t offset) {
    // Searches backwards from offset for the line break; with none, the text's first line is meant
    // and starts at 0. For a line of four blanks followed by "stages": [ the result is those four
    // blanks, wherever in the line offset lies.
    size_t lineStart = text.rfind('\n', offset);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    size_t end = lineStart;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
        ++end;
    }
    return text.substr(lineStart, end - lineStart);
}

// One level per line, so that a change of the table reads well in a diff.
std::string StagesText(const std::vector<Generator::Stage>& stages, const std::string& indent) {
    if (stages.empty()) {
        return "[]";
    }
    std::string out = "[\n";
    for (size_t i = 0; i < stages.size(); ++i) {
        std::string names;
        for (const TemplateRef& t : stages[i].levels) {
            // dump() adds the quotes and escapes the name. An unset reference becomes null, so the
            // levels after it keep their positions: A, unset, B gives ["A", null, "B"].
            names += (names.empty() ? "" : ", ") +
                     (t ? nlohmann::json(t.Name()).dump() : std::string("null"));
        }
        out += indent + "    {\"levels\": [" + names + "]}";
        // JSON allows no comma after the last element.
        out += i + 1 < stages.size() ? ",\n" : "\n";
    }
    // The first line carries no indent and the last no line break, because the text around the
    // splice supplies both.
    return out + indent + "]";
}

bool ReadText(const std::string& path, std::string& text) {
    // Binary mode keeps line endings as they are, so span offsets match the bytes of the file and
    // untouched parts are written back identical.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Through a file beside it and a rename, so a failed write leaves the scene whole.
bool WriteText(const std::string& path, const std::string& text) {
    std::string temporary = path + ".generate-stages.tmp";
    {
        // The inner block closes the stream before the rename. Flushing first brings a write error
        // to light while the scene is still the old one.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace

int GenerateStages(const std::string& scenePath, std::optional<uint64_t> seed, std::ostream& out,
                   std::ostream& err) {
    std::string text;
    if (!ReadText(scenePath, text)) {
        err << "rolvane generate-stages: cannot read " << scenePath << "\n";
        return 2;
    }
    JsonSpan root;
    std::string problem;
    if (!JsonSpans::Scan(text, root, problem)) {
        err << scenePath << ": not valid JSON: " << problem << "\n";
        return 2;
    }
    std::vector<const JsonSpan*> entries;
    // Without an "objects" array the list stays empty, and the count check below reports 0 found.
    if (const JsonSpan* objects = root.Find("objects");
        objects && objects->kind == JsonSpan::Kind::Array) {
        for (const JsonSpan& object : objects->values) {
            FindGenerators(object, entries);
        }
    }
    if (entries.size() != 1) {
        err << scenePath << ": generate-stages needs exactly one Generator component among the "
            << "scene's objects; found " << entries.size() << "\n";
        return 2;
    }

    // Declared before the engine that is built on it, so it is destroyed after it.
    TypeRegistry registry;
    RegisterGameTypes(registry);
    Engine engine(registry);
    LoadErrors errors;
    if (!engine.LoadScene(scenePath, errors)) {
        errors.Print(err);
        err << "rolvane generate-stages: the scene " << scenePath << " has " << errors.Count()
            << (errors.Count() == 1 ? " problem\n" : " problems\n");
        return 2;
    }
    Generator* generator = nullptr;
    for (GameObject* object : engine.GetScene().Objects()) {
        if (Generator* g = object->GetComponent<Generator>()) {
            generator = g;
            break;
        }
    }
    if (generator == nullptr) {
        err << scenePath << ": no Generator was built from the scene\n";
        return 2;
    }
    // Seeded after the load, so that nothing the creation hooks draw shifts the table.
    engine.SetRandom(std::make_unique<SeededRandom>(seed ? *seed : std::random_device{}()));
    generator->GENERATESTAGES();

    const JsonSpan& entry = *entries[0];
    std::string edited;
    if (const JsonSpan* stages = entry.Find("stages")) {
        // A span runs from begin up to but not including end: for 100 to 180, bytes 0 to 99 and
        // everything from 180 on are kept.
        std::string indent = IndentOf(text, stages->begin);
        edited = text.substr(0, stages->begin) + StagesText(generator->stages, indent) +
                 text.substr(stages->end);
    } else {
        // No table yet: a new last field of the component, indented like its "type".
        const JsonSpan& last = entry.values.back();
        // FindGenerators matched this entry by its "type", so Find cannot fail here and values is
        // not empty. The comma goes right after the last value; the blanks and the closing brace
        // that followed it now follow the new field.
        std::string indent = IndentOf(text, entry.Find("type")->begin);
        edited = text.substr(0, last.end) + ",\n" + indent +
                 "\"stages\": " + StagesText(generator->stages, indent) + text.substr(last.end);
    }
    if (!WriteText(scenePath, edited)) {
        err << "rolvane generate-stages: cannot write " << scenePath << "\n";
        return 2;
    }
    out << scenePath << ": prebuilt table of " << generator->stages.size() << " levels\n";
    return 0;
}

} // namespace rv
