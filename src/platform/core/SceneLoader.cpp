#include "platform/core/SceneLoader.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/TypeRegistry.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace rv {

namespace {

using nlohmann::json;

struct SceneFiles {
    std::string mainFile;
    json main;
    // Included files in order: (display name, contents).
    std::vector<std::pair<std::string, json>> includes;
};

bool ParseFile(const std::string& path, const std::string& shownAs, json& out, LoadErrors& errors) {
    std::ifstream in(path);
    if (!in) {
        errors.Add(shownAs, "", "", "cannot open the file");
        return false;
    }
    try {
        out = json::parse(in, nullptr, true, true);
    } catch (const json::parse_error& e) {
        errors.Add(shownAs, "", "", std::string("not valid JSON: ") + e.what());
        return false;
    }
    if (!out.is_object()) {
        errors.Add(shownAs, "", "", "expected an object at the top of the file");
        return false;
    }
    return true;
}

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
        std::filesystem::path relative(entry.get<std::string>());
        // Included files stay inside the scene's folder.
        if (relative.is_absolute() || relative.lexically_normal().string().starts_with("..")) {
            errors.Add(path, "", field, "an included file must lie under the scene's folder");
            continue;
        }
        std::string shown = (folder / relative).string();
        json contents;
        if (ParseFile(shown, shown, contents, errors)) {
            CheckKeys(contents, shown, {"resources", "templates"}, errors);
            files.includes.emplace_back(shown, std::move(contents));
        }
    }
    return true;
}

void BuildObjects(const SceneFiles& files, Scene& target, const Scene& source, LoadErrors& errors,
                  bool dry) {
    auto it = files.main.find("objects");
    if (it == files.main.end()) {
        return;
    }
    if (!it->is_array()) {
        errors.Add(files.mainFile, "", "objects", "expected a list of objects");
        return;
    }
    SceneBuilder builder(target, source.GetTemplates(), source.GetResources(), errors, dry);
    for (const json& body : *it) {
        builder.BuildSceneObject(body, files.mainFile, nullptr);
    }
    builder.Finish();
}

} // namespace

struct SceneLoader::Files : SceneFiles {};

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
    ReadSettings(files.main, path, scene, errors);
    ReadResources(files.main, path, scene, errors);
    for (const auto& [name, contents] : files.includes) {
        ReadResources(contents, name, scene, errors);
    }
    ReadTemplates(files.main, path, scene, errors);
    for (const auto& [name, contents] : files.includes) {
        ReadTemplates(contents, name, scene, errors);
    }

    // A dry build of the whole scene, then of every template beside it, finds every
    // problem without running a hook.
    {
        Scene scratch(scene.Context(), scene.Registry());
        BuildObjects(files, scratch, scene, errors, true);
        for (const auto& [name, def] : scene.GetTemplates().All()) {
            SceneBuilder builder(scratch, scene.GetTemplates(), scene.GetResources(), errors, true);
            builder.BuildTemplate(def, nullptr);
            builder.Finish();
        }
    }
    return errors.Empty();
}

bool SceneLoader::Build(Scene& scene, LoadErrors& errors) {
    if (!files_ || !errors.Empty()) {
        return false;
    }
    BuildObjects(*files_, scene, scene, errors, false);
    // The parsed files are not needed once the objects stand.
    files_.reset();
    return errors.Empty();
}

} // namespace rv
