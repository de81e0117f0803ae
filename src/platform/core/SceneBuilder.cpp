/*
 * Builds live objects from JSON descriptions of scene objects and templates. BuildObject makes a
 * plain object itself and hands a body with a "template" key to BuildInstance, which calls back
 * into BuildObject with the template's description and the instance's own settings as overrides.
 * templateStack_ follows that nesting, to catch cycles and to tell which template owns a field.
 * Problems are added to errors_ and the build carries on with what it can. Finish must be called
 * after the last build, since it resolves the collected references and only then runs the creation
 * hooks.
 */
#include "platform/core/SceneBuilder.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneLimits.h"
#include "platform/core/TemplateOverrides.h"
#include "platform/core/TypeRegistry.h"

#include <algorithm>

namespace rv {

// With dry set, Finish still resolves references and reports problems but runs no creation hook.
SceneBuilder::SceneBuilder(Scene& scene, const Templates& templates, const Resources& resources,
                           LoadErrors& errors, bool dry)
    : scene_(scene), templates_(templates), resources_(resources), errors_(errors), dry_(dry) {}

GameObject* SceneBuilder::BuildSceneObject(const nlohmann::json& body, const std::string& file,
                                           Transform* parent) {
    return BuildObject(body, file, parent, nullptr, nullptr);
}

GameObject* SceneBuilder::BuildTemplate(const TemplateDef& def, Transform* parent) {
    // Pushed before building, so a template that names itself anywhere inside is caught by
    // InstanceTemplate. The null root passed below makes the first object built the one that
    // relative references start from.
    templateStack_.push_back(&def);
    if (graph_) {
        graph_->built.insert(&def);
    }
    GameObject* root = BuildObject(def.body, def.file, parent, nullptr, nullptr);
    templateStack_.pop_back();
    return root;
}

namespace {

// The name an object is shown by in a problem, whatever its "name" holds.
std::string ShownName(const nlohmann::json& body) {
    auto it = body.find("name");
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string("?");
}

// Paths are made only for problems: a deep tree would otherwise copy ever longer texts.
std::string PathUnder(const Transform* parent) {
    return parent ? parent->Object().Path() : "";
}

} // namespace

LoadContext SceneBuilder::ContextFor(const std::string& file, GameObject& object,
                                     GameObject* root) {
    LoadContext context{file,      "",  errors_, templates_, resources_, scene_.Registry(),
                        &pending_, root};
    context.object = &object;
    // The innermost template being built owns the fields; outside any template, as for a plain
    // scene object, there is no owner.
    context.owner = templateStack_.empty() ? nullptr : templateStack_.back();
    context.links = graph_ ? &graph_->links : nullptr;
    context.checked = checked_;
    return context;
}

GameObject* SceneBuilder::BuildObject(const nlohmann::json& body, const std::string& file,
                                      Transform* parent, GameObject* root,
                                      const nlohmann::json* overrides) {
    if (!body.is_object()) {
        errors_.Add(file, PathUnder(parent), "", "expected an object description");
        return nullptr;
    }
    if (body.contains("template")) {
        return BuildInstance(body, file, parent, root, overrides);
    }
    // MakeObject takes root by reference and fills it in when it is null, so the children below
    // share this object as their root.
    GameObject* object = MakeObject(body, file, parent, root, overrides);
    if (object == nullptr) {
        return nullptr;
    }
    if (auto it = body.find("children"); it != body.end()) {
        BuildChildren(*it, file, *object, root);
    }
    // Applied after the object's own fields were read, so what the instance sets wins over the
    // template.
    if (overrides) {
        ApplyOverrides(*overrides, file, *object, root);
    }
    return object;
}

GameObject* SceneBuilder::BuildInstance(const nlohmann::json& body, const std::string& file,
                                        Transform* parent, GameObject* root,
                                        const nlohmann::json* overrides) {
    const TemplateDef* def = InstanceTemplate(body, file, parent);
    if (def == nullptr) {
        return nullptr;
    }
    // These live here because instance and description may point at them, and both must stay valid
    // until BuildObject returns.
    nlohmann::json merged;
    nlohmann::json changed;
    const nlohmann::json* instance = &body;
    const nlohmann::json* description =
        InstanceDescription(*def, body, file, parent, overrides, instance, merged, changed);
    templateStack_.push_back(def);
    // The null root gives the template's content a root of its own, so its relative references
    // resolve inside this copy and not in the including tree.
    GameObject* object = BuildObject(*description, def->file, parent, nullptr, instance);
    templateStack_.pop_back();
    // An instance at the top of a build is itself the root for the children added to it. Otherwise
    // those children keep the including tree's root. The stack is already popped, so they also
    // belong to the including template.
    if (object && root == nullptr) {
        root = object;
    }
    if (object) {
        // The instance's own children belong to the including file.
        if (auto children = body.find("children"); children != body.end()) {
            BuildChildren(*children, file, *object, root);
        }
    }
    return object;
}

const TemplateDef* SceneBuilder::InstanceTemplate(const nlohmann::json& body,
                                                  const std::string& file, Transform* parent) {
    auto where = [&] { return PathUnder(parent) + "/" + ShownName(body); };
    const nlohmann::json& name = *body.find("template");
    if (!name.is_string()) {
        errors_.Add(file, where(), "template", "expected a template name");
        return nullptr;
    }
    TemplateRef ref = templates_.Find(name.get<std::string>());
    if (!ref) {
        errors_.Add(file, where(), "template",
                    "missing template '" + name.get<std::string>() + "'");
        return nullptr;
    }
    const TemplateDef* def = ref.Def();
    // If A contains B and B contains A, the stack holds A and B when A comes up again. Without
    // this check the build would recurse without end.
    if (std::find(templateStack_.begin(), templateStack_.end(), def) != templateStack_.end()) {
        errors_.Add(file, where(), "template", "template '" + def->name + "' contains itself");
        return nullptr;
    }
    if (templateStack_.size() >= size_t(SceneLimits::MAX_TEMPLATE_DEPTH)) {
        errors_.Add(file, where(), "template",
                    "templates are copied within each other more than " +
                        std::to_string(SceneLimits::MAX_TEMPLATE_DEPTH) + " deep");
        return nullptr;
    }
    // The link runs from the enclosing template to this one. An instance placed directly in the
    // scene has no enclosing template, so only its use is recorded.
    if (graph_) {
        if (!templateStack_.empty()) {
            // Only creation links are ever reported, so this one needs no path.
            graph_->links.push_back({templateStack_.back(), def, false, file, "", "template"});
        }
        graph_->built.insert(def);
    }
    return def;
}

const nlohmann::json*
SceneBuilder::InstanceDescription(const TemplateDef& def, const nlohmann::json& body,
                                  const std::string& file, Transform* parent,
                                  const nlohmann::json* overrides, const nlohmann::json*& instance,
                                  nlohmann::json& merged, nlohmann::json& changed) {
    // A template that is itself a copy of another: what its own copy sets beside
    // "template" wins over what the template sets.
    if (overrides != nullptr) {
        // Say template B is a copy of A at position p1, and the scene places B at p2. This call
        // then has B's body and the scene's settings as overrides, and merged becomes B's body
        // with p2. The outer "overrides" key is left out of the list because it was already
        // applied to B's description one level up.
        merged = body;
        for (const char* key : {"name", "tag", "active", "position", "rotation", "scale"}) {
            if (auto it = overrides->find(key); it != overrides->end()) {
                merged[key] = *it;
            }
        }
        instance = &merged;
    }
    // A copy that overrides fields is built from a changed description of its own.
    auto changes = instance->find("overrides");
    // Without field changes the template's description is used directly, which saves copying the
    // JSON.
    if (changes == instance->end()) {
        return &def.body;
    }
    // The changes go into a copy, since def.body is shared by the template's other instances.
    changed = def.body;
    TemplateOverrides::Apply(changed, *changes, def.name, file,
                             PathUnder(parent) + "/" + ShownName(body), errors_);
    return &changed;
}

GameObject* SceneBuilder::MakeObject(const nlohmann::json& body, const std::string& file,
                                     Transform* parent, GameObject*& root,
                                     const nlohmann::json* overrides) {
    // Once the limit is passed, this builder makes no more objects, and the problem is reported
    // only once.
    if (tooMany_) {
        return nullptr;
    }
    // The count covers everything this builder makes, nested templates included. Exactly
    // MAX_OBJECTS are allowed; the next one is refused.
    if (++objectsMade_ > SceneLimits::MAX_OBJECTS) {
        tooMany_ = true;
        errors_.Add(file, PathUnder(parent), "",
                    "more than " + std::to_string(SceneLimits::MAX_OBJECTS) +
                        " objects in one build");
        return nullptr;
    }
    std::string name;
    // The instance's name wins over the template's. It has to be chosen here because
    // ApplyOverrides skips "name".
    const nlohmann::json& naming = overrides && overrides->contains("name") ? *overrides : body;
    auto nameIt = naming.find("name");
    if (nameIt == naming.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
        errors_.Add(file, PathUnder(parent) + "/?", "name", "every object needs a name");
        name = "?";
    } else {
        name = nameIt->get<std::string>();
    }

    GameObject* object = scene_.NewObject(name, parent);
    if (root == nullptr) {
        root = object;
    }

    LoadContext context = ContextFor(file, *object, root);
    FieldReader reader(body, context, "");
    // These three keys are handled outside ReadObjectFields, so the reader is told to pass over
    // them.
    reader.Skip("name");
    reader.Skip("components");
    reader.Skip("children");
    ReadObjectFields(reader, *object);
    reader.Finish();

    if (auto it = body.find("components"); it != body.end()) {
        BuildComponents(*it, *object, context);
    }
    return object;
}

void SceneBuilder::ApplyOverrides(const nlohmann::json& overrides, const std::string& file,
                                  GameObject& object, GameObject* root) {
    // BuildInstance has pushed the instance's template, so the including one is second from the
    // top. For an instance of A inside B the stack is B, A and the owner is B; for one placed in
    // the scene it is just A and the owner is null.
    LoadContext outer = ContextFor(file, object, root);
    // The instance's own fields were authored in the including tree.
    outer.owner = templateStack_.size() >= 2 ? templateStack_[templateStack_.size() - 2] : nullptr;
    FieldReader instance(overrides, outer, "");
    instance.Skip("template");
    instance.Skip("overrides");
    instance.Skip("name");
    instance.Skip("children");
    ReadObjectFields(instance, object);
    instance.Finish();
}

// Runs once for the object's own description and again for an instance's settings. Each value
// starts from the object's current state, so an absent field keeps it: a template at (1, 2, 3)
// whose instance sets only "scale" stays at (1, 2, 3).
void SceneBuilder::ReadObjectFields(FieldReader& reader, GameObject& object) {
    reader.Read("tag", object.tag);
    bool active = object.ActiveSelf();
    reader.Read("active", active);
    object.SetActive(active);
    Vec3 position = object.transform.LocalPosition();
    reader.Read("position", position);
    object.transform.SetLocalPosition(position);
    Quat rotation = object.transform.LocalRotation();
    reader.Read("rotation", rotation);
    object.transform.SetLocalRotation(rotation);
    Vec3 scale = object.transform.LocalScale();
    reader.Read("scale", scale);
    object.transform.SetLocalScale(scale);
}

void SceneBuilder::BuildComponents(const nlohmann::json& list, GameObject& object,
                                   LoadContext& context) {
    if (!list.is_array()) {
        errors_.Add(context.file, context.ObjectPath(), "components", "expected a list");
        return;
    }
    // A bad entry is reported and skipped while the rest are still built. The index in the problem
    // counts from 0, so the third entry shows as components[2].
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& entry = list[i];
        std::string where = "components[" + std::to_string(i) + "]";
        if (!entry.is_object()) {
            errors_.Add(context.file, context.ObjectPath(), where, "expected an object");
            continue;
        }
        auto typeIt = entry.find("type");
        if (typeIt == entry.end() || !typeIt->is_string()) {
            errors_.Add(context.file, context.ObjectPath(), where + ".type",
                        "every component needs a type");
            continue;
        }
        std::string typeName = typeIt->get<std::string>();
        const TypeRegistry::ComponentType* type = scene_.Registry().FindComponent(typeName);
        if (type == nullptr) {
            errors_.Add(context.file, context.ObjectPath(), where + ".type",
                        "unknown component type '" + typeName + "'");
            continue;
        }
        // Attached before loading, so the component already belongs to its object while it reads
        // its fields.
        Component* component = object.Attach(type->make(), type->startOrder);
        FieldReader reader(entry, context, typeName + ".");
        reader.Skip("type");
        component->Load(reader);
        reader.Finish();
        // Creation hooks run in this order: an object's components as listed, then those of its
        // children.
        created_.push_back(component);
    }
}

void SceneBuilder::BuildChildren(const nlohmann::json& list, const std::string& file,
                                 GameObject& object, GameObject* root) {
    if (!list.is_array()) {
        errors_.Add(file, object.Path(), "children", "expected a list");
        return;
    }
    for (const nlohmann::json& child : list) {
        // The result is not needed: a child that fails has reported its problem, and its siblings
        // are still built.
        BuildObject(child, file, &object.transform, root, nullptr);
    }
}

// "/A/B" is looked up from the scene's roots. "A/B" is looked up below the root of the tree the
// reference was written in, or from the scene's roots when there is none.
GameObject* SceneBuilder::Resolve(const PendingRef& ref) const {
    if (!ref.path.empty() && ref.path[0] == '/') {
        return scene_.Find(ref.path);
    }
    if (ref.root == nullptr) {
        return scene_.Find("/" + ref.path);
    }
    Transform* t = ref.root->transform.Find(ref.path);
    return t ? &t->Object() : nullptr;
}

void SceneBuilder::Finish() {
    // Waits until everything is built, because a reference may name an object that comes later in
    // the data.
    for (PendingRef& ref : pending_) {
        GameObject* target = Resolve(ref);
        if (target == nullptr) {
            errors_.Add(ref.file, ref.objectPath, ref.field,
                        "missing reference: no object at '" + ref.path + "'");
            continue;
        }
        // assign stores the target and returns a problem text, which is empty when the target was
        // accepted.
        std::string problem = ref.assign(target);
        if (!problem.empty()) {
            errors_.Add(ref.file, ref.objectPath, ref.field, "missing reference: " + problem);
        }
    }
    pending_.clear();
    if (dry_) {
        return;
    }
    // All references are set by now, so a hook can use them. Handles are checked because one hook
    // may destroy a component further on. A hook that calls Scene::Copy does not disturb this
    // list, since each copy has its own builder.
    for (const Handle<Component>& handle : created_) {
        if (Component* c = handle.Get()) {
            // Set before OnCreate: Scene requires this flag before it will start a component, send
            // it pause calls or run its OnDestroy.
            c->created_ = true;
            c->OnCreate();
        }
    }
    created_.clear();
}

} // namespace rv
