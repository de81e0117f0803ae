#pragma once
// Builds object trees from scene data: the scene's own objects and copies of templates.
// References are resolved once the whole tree exists; then the creation hooks run in
// creation order (file order). A dry build checks data without running any hook.

#include "platform/core/FieldReader.h"
#include "platform/core/LoadErrors.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rv {

class Scene;
class Transform;

class SceneBuilder {
public:
    SceneBuilder(Scene& scene, const Templates& templates, const Resources& resources,
                 LoadErrors& errors, bool dry);

    // An object of the scene file; its references are absolute paths.
    GameObject* BuildSceneObject(const nlohmann::json& body, const std::string& file,
                                 Transform* parent);
    // A copy of a template; its references are paths within the copy (or absolute).
    GameObject* BuildTemplate(const TemplateDef& def, Transform* parent);
    // Resolves references, then runs the creation hooks unless dry.
    void Finish();

private:
    GameObject* BuildObject(const nlohmann::json& body, const std::string& file, Transform* parent,
                            GameObject* root, const std::string& pathPrefix,
                            const nlohmann::json* overrides);
    void ReadObjectFields(FieldReader& reader, GameObject& object);
    void BuildComponents(const nlohmann::json& list, GameObject& object, LoadContext& context);
    void BuildChildren(const nlohmann::json& list, const std::string& file, GameObject& object,
                       GameObject* root, const std::string& path);
    GameObject* Resolve(const PendingRef& ref) const;

    Scene& scene_;
    const Templates& templates_;
    const Resources& resources_;
    LoadErrors& errors_;
    bool dry_;
    std::vector<PendingRef> pending_;
    std::vector<Handle<Component>> created_;
    std::vector<const TemplateDef*> templateStack_;
};

} // namespace rv
