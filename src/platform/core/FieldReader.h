#pragma once
// Reads the authored fields of one component (or record, resource, settings block) from
// the scene data. Every problem is recorded with the file, object path and field; nothing
// throws. Fields that are absent keep the value the member was initialised with.

#include "platform/core/GameObject.h"
#include "platform/core/LoadErrors.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/math/EaseCurve.h"
#include "platform/math/Math.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace rv {

class FieldReader;
class TypeRegistry;

// An object reference waiting for the whole tree to exist. `assign` returns an error text,
// empty on success.
struct PendingRef {
    std::string path;
    GameObject* root = nullptr;
    std::string file;
    std::string objectPath;
    std::string field;
    std::function<std::string(GameObject*)> assign;
};

// One template making another: a copy inside its tree, or a copy a component makes in its
// creation hook. The dry build collects them to find templates that copy themselves.
struct TemplateLink {
    const TemplateDef* from = nullptr;
    const TemplateDef* to = nullptr;
    bool atCreation = false;
    std::string file;
    std::string objectPath;
    std::string field;
};

struct LoadContext {
    std::string file;
    std::string objectPath;
    LoadErrors& errors;
    const Templates& templates;
    const Resources& resources;
    const TypeRegistry& registry;
    // Null where object references cannot be made (resources, settings).
    std::vector<PendingRef>* pending = nullptr;
    GameObject* root = nullptr;
    // The template whose tree is being read (null for the scene's own objects), and where
    // its links go (null when nobody collects them).
    const TemplateDef* owner = nullptr;
    std::vector<TemplateLink>* links = nullptr;
    // The object being read, whose path is made only when a problem or a reference needs it;
    // null where objectPath says where the fields are.
    const GameObject* object = nullptr;
    // Data a dry build has read without a problem (a template copied at run time): readers
    // keep no track of fields and names for problems that cannot come.
    bool checked = false;

    std::string ObjectPath() const { return object ? object->Path() : objectPath; }
};

template <class T>
concept Record = requires(T record, FieldReader& reader) {
    record.Load(reader);
};

class FieldReader {
public:
    FieldReader(const nlohmann::json& object, LoadContext& context, std::string prefix);

    bool Has(const char* name) const;
    // Records a problem with a field that was read but holds a value the type cannot take.
    void Error(const std::string& name, const std::string& message);
    // Reports every field that no Read asked for.
    void Finish();
    // Marks a field as known without reading it.
    void Skip(const char* name);

    template <class T> void Read(const char* name, T& out) {
        if (const nlohmann::json* v = Take(name)) {
            Convert(*v, out, context_.checked ? std::string() : prefix_ + name);
        }
    }
    // Numbers with a range. A value outside it is reported, and the value held before the read
    // (the member's default) is kept.
    template <class T> void ReadAtLeast(const char* name, T& out, T min) {
        T before = out;
        Read(name, out);
        if (!(out >= min)) {
            Error(name,
                  min == T(0) ? "must not be negative" : "must be at least " + BoundText(min));
            out = before;
        }
    }
    template <class T> void ReadAbove(const char* name, T& out, T min) {
        T before = out;
        Read(name, out);
        if (!(out > min)) {
            Error(name, "must be above " + BoundText(min));
            out = before;
        }
    }
    template <class T> void ReadBetween(const char* name, T& out, T min, T max) {
        T before = out;
        Read(name, out);
        if (!(out >= min && out <= max)) {
            Error(name, "must lie between " + BoundText(min) + " and " + BoundText(max));
            out = before;
        }
    }
    // A template the component copies in its creation hook. A template that would copy
    // itself that way, directly or through others, is a problem of the dry build.
    void ReadCopiedOnCreate(const char* name, TemplateRef& out);
    // A named choice: the authored text must be one of the listed names.
    template <class E>
    void ReadEnum(const char* name, E& out, std::initializer_list<std::pair<const char*, E>> names);

    LoadContext& Context() { return context_; }

private:
    const nlohmann::json* Take(const char* name);
    // A bound as an author would write it: 0.5, 100, 1e-06.
    static std::string BoundText(double number);

    void Convert(const nlohmann::json& v, bool& out, const std::string& field);
    // std::vector<bool> hands out proxies, so its elements cannot go through Convert(bool&).
    void Convert(const nlohmann::json& v, std::vector<bool>& out, const std::string& field);
    void Convert(const nlohmann::json& v, int& out, const std::string& field);
    void Convert(const nlohmann::json& v, float& out, const std::string& field);
    void Convert(const nlohmann::json& v, std::string& out, const std::string& field);
    void Convert(const nlohmann::json& v, Vec2& out, const std::string& field);
    void Convert(const nlohmann::json& v, Vec3& out, const std::string& field);
    void Convert(const nlohmann::json& v, Rgba& out, const std::string& field);
    void Convert(const nlohmann::json& v, Quat& out, const std::string& field);
    void Convert(const nlohmann::json& v, EaseCurve& out, const std::string& field);
    void Convert(const nlohmann::json& v, AnimationInfo& out, const std::string& field);
    void Convert(const nlohmann::json& v, TemplateRef& out, const std::string& field);
    void Convert(const nlohmann::json& v, Handle<GameObject>& out, const std::string& field);

    template <class T>
    requires std::is_base_of_v<Component, T>
    void Convert(const nlohmann::json& v, Handle<T>& out, const std::string& field) {
        // The reader is gone when references resolve, so the name is taken now.
        std::string type = context_.checked ? std::string() : TypeName(typeid(T));
        AddReference(v, field, [&out, type = std::move(type)](GameObject* o) -> std::string {
            if (T* c = o->GetComponent<T>()) {
                out = c;
                return {};
            }
            return "object " + o->Path() + " has no " + type + " component";
        });
    }
    template <class R>
    void Convert(const nlohmann::json& v, std::shared_ptr<R>& out, const std::string& field) {
        if (!v.is_string()) {
            Fail(field, "expected the name of a resource");
            return;
        }
        out = context_.resources.Find<R>(v.get<std::string>());
        if (!out) {
            Fail(field, "no resource named '" + v.get<std::string>() + "'");
        }
    }
    template <Record R> void Convert(const nlohmann::json& v, R& out, const std::string& field) {
        if (!v.is_object()) {
            Fail(field, "expected an object");
            return;
        }
        FieldReader nested(v, context_, field + ".");
        out.Load(nested);
        nested.Finish();
    }
    template <class T>
    void Convert(const nlohmann::json& v, std::vector<T>& out, const std::string& field) {
        if (!v.is_array()) {
            Fail(field, "expected a list");
            return;
        }
        // Sized first: pending references point into the elements.
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            Convert(v[i], out[i], field + "[" + std::to_string(i) + "]");
        }
    }

    void AddReference(const nlohmann::json& v, const std::string& field,
                      std::function<std::string(GameObject*)> assign);
    std::string TypeName(const std::type_info& type) const;
    void Fail(const std::string& field, const std::string& message);
    bool ReadFloats(const nlohmann::json& v, float* out, size_t count, const std::string& field);

    const nlohmann::json& object_;
    LoadContext& context_;
    std::string prefix_;
    std::set<std::string> taken_;
};

template <class E>
void FieldReader::ReadEnum(const char* name, E& out,
                           std::initializer_list<std::pair<const char*, E>> names) {
    const nlohmann::json* v = Take(name);
    if (!v) {
        return;
    }
    std::string allowed;
    if (v->is_string()) {
        for (const auto& [text, value] : names) {
            if (v->get<std::string>() == text) {
                out = value;
                return;
            }
        }
    }
    for (const auto& entry : names) {
        allowed += (allowed.empty() ? "" : ", ") + std::string(entry.first);
    }
    Fail(prefix_ + name, "expected one of " + allowed);
}

} // namespace rv
