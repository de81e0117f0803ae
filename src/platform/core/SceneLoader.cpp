/*
 * Turns a scene file and its includes into a live scene in two phases. Read parses the files,
 * fills the settings, resources and templates, then dry-builds the objects and templates into a
 * scratch scene, so that problems gather in one LoadErrors. Build makes the real objects from the
 * same parsed JSON, which files_ keeps between the two calls. Build must follow Read on the same
 * loader, and a single recorded problem stops it. Load runs both in that order on a loader of its
 * own.
 */
#include "platform/core/SceneLoader.h"

#include "platform/core/JsonFile.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/TypeRegistry.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace rv {

namespace {

using nlohmann::json;

// Lives from Read to Build. The main file stands apart because settings, objects and the list of
// includes are read from it alone.
struct SceneFiles {
    std::string mainFile;
    json main;
    // Included files in order: (display name, contents).
    std::vector<std::pair<std::string, json>> includes;
};

bool ParseFile(const std::string& path, const std::string& shownAs, json& out, LoadErrors& errors) {
    return JsonFile::Read(path, shownAs, out, errors);
}

// Reports an unknown key and goes on, so a misspelt section shows up beside the other problems.
// Included files are checked against a shorter list, so "objects" or a further "includes" in one
// of them is reported here.
void CheckKeys(const json& file, const std::string& name, std::initializer_list<const char*> keys,
               LoadErrors& errors) {
    for (const auto& [key, value] : file.items()) {
        bool known = false;
        for (const char* k : keys) {
            known = known || key == k;
        }
        if (!known) {
            errors.Add(name, "", key, "unknown top-level field");
        }
    }
}

// Reads one settings block or resource entry with its section's loader.
void LoadEntry(const TypeRegistry::SectionType& type, const std::string& entry, const json& body,
               const std::string& field, const std::string& file, Scene& scene,
               LoadErrors& errors) {
    if (!body.is_object()) {
        errors.Add(file, "", field, "expected an object");
        return;
    }
    LoadContext context{
        file, "", errors, scene.GetTemplates(), scene.GetResources(), scene.Registry()};
    // The prefix gives problems their full path: entry "b" of resource section "a" is read under
    // "resources.a.b.".
    FieldReader reader(body, context, field + ".");
    type.load(entry, reader, scene.GetResources());
    reader.Finish();
}

// The members of a top-level object key, or none (with an error when it is not an object).
const json* TopLevelObject(const json& file, const char* key, const std::string& name,
                           LoadErrors& errors) {
    auto it = file.find(key);
    if (it == file.end()) {
        return nullptr;
    }
    if (!it->is_object()) {
        errors.Add(name, "", key, "expected an object");
        return nullptr;
    }
    // Points into file itself, so it holds only while that JSON lives unchanged.
    return &*it;
}

void ReadSettings(const json& file, const std::string& name, Scene& scene, LoadErrors& errors) {
    const json* settings = TopLevelObject(file, "settings", name, errors);
    if (settings == nullptr) {
        return;
    }
    for (const auto& [key, block] : settings->items()) {
        const TypeRegistry::SectionType* type = scene.Registry().FindSettings(key);
        if (type == nullptr) {
            errors.Add(name, "", "settings." + key, "unknown settings block");
            continue;
        }
        LoadEntry(*type, key, block, "settings." + key, name, scene, errors);
    }
}

void ReadResources(const json& file, const std::string& name, Scene& scene, LoadErrors& errors) {
    const json* resources = TopLevelObject(file, "resources", name, errors);
    if (resources == nullptr) {
        return;
    }
    // nlohmann::json keeps object keys sorted, so sections and entries load in name order, not in
    // the order they are written.
    for (const auto& [section, entries] : resources->items()) {
        const TypeRegistry::SectionType* type = scene.Registry().FindResourceSection(section);
        std::string field = "resources." + section;
        if (type == nullptr) {
            errors.Add(name, "", field, "unknown resource section");
            continue;
        }
        if (!entries.is_object()) {
            errors.Add(name, "", field, "expected an object of named entries");
            continue;
        }
        for (const auto& [entry, body] : entries.items()) {
            LoadEntry(*type, entry, body, field + "." + entry, name, scene, errors);
        }
    }
}

// The first definition of a name wins and later ones are reported; Read passes the main file
// before the includes. Each body is copied, so templates do not depend on the parsed files that
// Build frees.
void ReadTemplates(const json& file, const std::string& name, Scene& scene, LoadErrors& errors) {
    const json* templates = TopLevelObject(file, "templates", name, errors);
    if (templates == nullptr) {
        return;
    }
    for (const auto& [templateName, body] : templates->items()) {
        if (!scene.GetTemplates().Add({templateName, name, body})) {
            errors.Add(name, "", "templates." + templateName,
                       "a template with this name already exists");
        }
    }
}

// Returns false only when the main file cannot be read. Other problems go to errors and still
// return true, so that Read checks the rest of the data in the same run.
bool ReadFiles(const std::string& path, SceneFiles& files, LoadErrors& errors) {
    files.mainFile = path;
    if (!ParseFile(path, path, files.main, errors)) {
        return false;
    }
    CheckKeys(files.main, path, {"includes", "settings", "resources", "templates", "objects"},
              errors);
    auto it = files.main.find("includes");
    if (it == files.main.end()) {
        return true;
    }
    if (!it->is_array()) {
        errors.Add(path, "", "includes", "expected a list of file names");
        return true;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (size_t i = 0; i < it->size(); ++i) {
        const json& entry = (*it)[i];
        std::string field = "includes[" + std::to_string(i) + "]";
        if (!entry.is_string()) {
            errors.Add(path, "", field, "expected a file name");
            continue;
        }
        if (entry.get<std::string>().empty()) {
            errors.Add(path, "", field, "expected a file name, not an empty text");
            continue;
        }
        // The test below works on the normalized text: "a/../b.json" becomes "b.json" and passes,
        // while "a/../../b.json" becomes "../b.json" and is refused.
        std::filesystem::path relative(entry.get<std::string>());
        // Included files stay inside the scene's folder.
        if (relative.is_absolute() || relative.lexically_normal().string().starts_with("..")) {
            errors.Add(path, "", field, "an included file must lie under the scene's folder");
            continue;
        }
        // Relative to the scene's folder, not the working directory: "parts/a.json" in
        // "scenes/main.json" gives "scenes/parts/a.json", which also names the file in messages.
        std::string shown = (folder / relative).string();
        json contents;
        if (ParseFile(shown, shown, contents, errors)) {
            CheckKeys(contents, shown, {"resources", "templates"}, errors);
            files.includes.emplace_back(shown, std::move(contents));
        }
    }
    return true;
}

// Objects go into target, while templates and resources come from source. The dry build needs them
// apart, as its scratch scene has no templates of its own; Build passes the same scene for both.
void BuildObjects(const SceneFiles& files, Scene& target, const Scene& source, LoadErrors& errors,
                  bool dry, TemplateGraph* graph) {
    auto it = files.main.find("objects");
    if (it == files.main.end()) {
        return;
    }
    if (!it->is_array()) {
        errors.Add(files.mainFile, "", "objects", "expected a list of objects");
        return;
    }
    SceneBuilder builder(target, source.GetTemplates(), source.GetResources(), errors, dry);
    if (graph) {
        builder.Collect(*graph);
    }
    // One builder takes the whole list and finishes after it, so an object may refer to another
    // further down.
    for (const json& body : *it) {
        builder.BuildSceneObject(body, files.mainFile, nullptr);
    }
    builder.Finish();
}

// Templates copied inside another template's tree: building the others first builds these
// along the way, so that each is built once instead of once per level of a deep chain.
std::set<const TemplateDef*> CopiedInsideOthers(const Templates& templates) {
    std::set<const TemplateDef*> inside;
    std::vector<const json*> stack;
    // Only direct copies are looked for, as each template gets its own turn. If A holds a copy of
    // B and B one of C, the result is B and C, and building A covers all three.
    for (const auto& [name, def] : templates.All()) {
        stack.push_back(&def.body);
        while (!stack.empty()) {
            const json* body = stack.back();
            stack.pop_back();
            if (!body->is_object()) {
                continue;
            }
            if (auto it = body->find("template"); it != body->end() && it->is_string()) {
                TemplateRef ref = templates.Find(it->get<std::string>());
                // A template's copy of itself does not count, so the first pass still builds it
                // unless another template copies it too.
                if (ref && ref.Def() != &def) {
                    inside.insert(ref.Def());
                }
            }
            if (auto it = body->find("children"); it != body->end() && it->is_array()) {
                for (const json& child : *it) {
                    stack.push_back(&child);
                }
            }
        }
    }
    return inside;
}

// A cycle of links with at least one copy made in a creation hook would copy without end at
// run time (cycles of copies inside trees alone are found while building). Each such cycle
// is reported once, at a creation link on it, with its path.
void ReportCreationCycles(const TemplateGraph& graph, LoadErrors& errors) {
    std::map<const TemplateDef*, std::vector<const TemplateLink*>> out;
    std::set<std::pair<const TemplateDef*, const TemplateDef*>> seen;
    for (const TemplateLink& link : graph.links) {
        // A repeated plain link between the same two templates opens no new route and is dropped.
        // The insert comes first so that creation links mark their pair as well.
        if (seen.insert({link.from, link.to}).second || link.atCreation) {
            out[link.from].push_back(&link);
        }
    }
    // Templates on a cycle already reported. Creation links leaving them start no new search, so a
    // loop of several creation links gives one message.
    std::set<const TemplateDef*> reported;
    for (const TemplateLink& start : graph.links) {
        if (!start.atCreation || reported.count(start.from)) {
            continue;
        }
        // Breadth first from where the link leads back to where it starts.
        std::map<const TemplateDef*, const TemplateLink*> cameBy;
        std::vector<const TemplateDef*> queue{start.to};
        // cameBy both marks a template as visited and keeps the link that first reached it, for
        // the walk back.
        cameBy[start.to] = &start;
        // A template that creates itself is a whole cycle already, so the search is skipped.
        bool closed = start.to == start.from;
        for (size_t i = 0; i < queue.size() && !closed; ++i) {
            for (const TemplateLink* link : out[queue[i]]) {
                if (cameBy.count(link->to)) {
                    continue;
                }
                // Stored before the test for the end, because the walk back begins with the link
                // that reached start.from.
                cameBy[link->to] = link;
                if (link->to == start.from) {
                    closed = true;
                    break;
                }
                queue.push_back(link->to);
            }
        }
        if (!closed) {
            continue;
        }
        // Walk back from the start along the links that reached it.
        std::vector<const TemplateDef*> cycle;
        const TemplateDef* at = start.from;
        // Tests at the end because the walk starts and stops at the same template. With links A to
        // B, B to C and C to A, starting from A to B, it collects A, C, B; read backwards after
        // the starting name that gives "A -> B -> C -> A".
        do {
            cycle.push_back(at);
            at = cameBy[at]->from;
        } while (at != start.from && cycle.size() <= cameBy.size());
        std::string path = start.from->name;
        for (auto it = cycle.rbegin(); it != cycle.rend(); ++it) {
            path += " -> " + (*it)->name;
            reported.insert(*it);
        }
        errors.Add(start.file, start.objectPath, start.field,
                   "template '" + start.from->name +
                       "' would copy itself without end when created: " + path);
    }
}

} // namespace

// Lets the header declare Files without pulling in the JSON library.
struct SceneLoader::Files : SceneFiles {};

// Defined here, where Files is complete, as the unique_ptr needs to delete it.
SceneLoader::SceneLoader() = default;
SceneLoader::~SceneLoader() = default;

bool SceneLoader::Load(Scene& scene, const std::string& path, LoadErrors& errors) {
    SceneLoader loader;
    return loader.Read(scene, path, errors) && loader.Build(scene, errors);
}

bool SceneLoader::Read(Scene& scene, const std::string& path, LoadErrors& errors) {
    files_ = std::make_unique<Files>();
    SceneFiles& files = *files_;
    if (!ReadFiles(path, files, errors)) {
        return false;
    }
    // Settings, resources and templates of all files must be in place before the dry build, which
    // looks names up in them.
    ReadSettings(files.main, path, scene, errors);
    ReadResources(files.main, path, scene, errors);
    for (const auto& [name, contents] : files.includes) {
        ReadResources(contents, name, scene, errors);
    }
    ReadTemplates(files.main, path, scene, errors);
    for (const auto& [name, contents] : files.includes) {
        ReadTemplates(contents, name, scene, errors);
    }

    // A dry build of the whole scene, then of every template not built yet, finds every
    // problem without running a hook.
    TemplateGraph graph;
    {
        // Takes the trial objects, so the real scene holds none if a problem turns up. It ends
        // with this block, while graph lives on for the cycle check.
        Scene scratch(scene.Context(), scene.Registry());
        BuildObjects(files, scratch, scene, errors, true, &graph);
        std::set<const TemplateDef*> inside = CopiedInsideOthers(scene.GetTemplates());
        // The first pass leaves out templates that others copy, since building those others covers
        // them. The second takes what is still unbuilt: if A and B copy each other, both are
        // skipped at first and would otherwise go unchecked.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& [name, def] : scene.GetTemplates().All()) {
                if (graph.built.count(&def) || (pass == 0 && inside.count(&def))) {
                    continue;
                }
                // A new builder for each template, so that references and the object count start
                // afresh.
                SceneBuilder builder(scratch, scene.GetTemplates(), scene.GetResources(), errors,
                                     true);
                builder.Collect(graph);
                builder.BuildTemplate(def, nullptr);
                builder.Finish();
            }
        }
    }
    ReportCreationCycles(graph, errors);
    return errors.Empty();
}

// Works once per Read: files_ is empty before Read and again after a build, and then this returns
// false.
bool SceneLoader::Build(Scene& scene, LoadErrors& errors) {
    if (!files_ || !errors.Empty()) {
        return false;
    }
    // The scene now serves as target and source, and the creation hooks run before this returns.
    // No graph is needed, as Read has already checked the links.
    BuildObjects(*files_, scene, scene, errors, false, nullptr);
    // The parsed files are not needed once the objects stand.
    files_.reset();
    return errors.Empty();
}

} // namespace rv
