#pragma once
// Builds object trees from scene data: the scene's own objects and copies of templates.
// References are resolved once the whole tree exists; then the creation hooks run in
// creation order (file order). A dry build checks data without running any hook.

#include "platform/core/FieldReader.h"
#include "platform/core/LoadErrors.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace rv {

class Scene;
class Transform;

// What dry builds learn about templates: which were built (as a copy anywhere), and the
// links between them.
struct TemplateGraph {
    std::set<const TemplateDef*> built;
    std::vector<TemplateLink> links;
};

class SceneBuilder {
public:
    SceneBuilder(Scene& scene, const Templates& templates, const Resources& resources,
                 LoadErrors& errors, bool dry);

    // Records into graph what this build sees of templates.
    void Collect(TemplateGraph& graph) { graph_ = &graph; }
    // The data was read by a dry build without a problem: no problem is looked for again.
    void DataChecked() { checked_ = true; }

    // An object of the scene file; its references are absolute paths.
    GameObject* BuildSceneObject(const nlohmann::json& body, const std::string& file,
                                 Transform* parent);
    // A copy of a template; its references are paths within the copy (or absolute).
    GameObject* BuildTemplate(const TemplateDef& def, Transform* parent);
    // Resolves references, then runs the creation hooks unless dry.
    void Finish();

private:
    GameObject* BuildObject(const nlohmann::json& body, const std::string& file, Transform* parent,
                            GameObject* root, const nlohmann::json* overrides);
    // A copy of a template; overrides are those of a copy that this template body itself is.
    GameObject* BuildInstance(const nlohmann::json& body, const std::string& file,
                              Transform* parent, GameObject* root, const nlohmann::json* overrides);
    // The template a copy names, or nullptr with the problem reported. Out of the recursion,
    // as are the two below, so that the texts of its problems take no room on the stack for
    // every level of copies within copies.
    [[gnu::noinline]] const TemplateDef*
    InstanceTemplate(const nlohmann::json& body, const std::string& file, Transform* parent);
    // What a copy is built from: the template's body, or a changed copy of it in `changed`
    // when the copy overrides fields; `instance` becomes `merged` when the copy is itself the
    // body of a template copied with overrides.
    [[gnu::noinline]] const nlohmann::json*
    InstanceDescription(const TemplateDef& def, const nlohmann::json& body, const std::string& file,
                        Transform* parent, const nlohmann::json* overrides,
                        const nlohmann::json*& instance, nlohmann::json& merged,
                        nlohmann::json& changed);
    // Everything of one object but its children, out of the recursion so that its frame does
    // not stay on the stack while the children are built.
    [[gnu::noinline]] GameObject* MakeObject(const nlohmann::json& body, const std::string& file,
                                             Transform* parent, GameObject*& root,
                                             const nlohmann::json* overrides);
    void ApplyOverrides(const nlohmann::json& overrides, const std::string& file,
                        GameObject& object, GameObject* root);
    void ReadObjectFields(FieldReader& reader, GameObject& object);
    void BuildComponents(const nlohmann::json& list, GameObject& object, LoadContext& context);
    void BuildChildren(const nlohmann::json& list, const std::string& file, GameObject& object,
                       GameObject* root);
    GameObject* Resolve(const PendingRef& ref) const;
    LoadContext ContextFor(const std::string& file, GameObject& object, GameObject* root);

    Scene& scene_;
    const Templates& templates_;
    const Resources& resources_;
    LoadErrors& errors_;
    bool dry_;
    bool checked_ = false;
    TemplateGraph* graph_ = nullptr;
    size_t objectsMade_ = 0;
    bool tooMany_ = false;
    std::vector<PendingRef> pending_;
    std::vector<Handle<Component>> created_;
    std::vector<const TemplateDef*> templateStack_;
};

} // namespace rv
