#include "platform/core/TemplateOverrides.h"

#include <vector>

namespace rv {

namespace {

using json = nlohmann::json;

constexpr const char* OBJECT_FIELDS[] = {"position", "rotation", "scale", "tag", "active"};

bool IsObjectField(const std::string& name) {
    for (const char* f : OBJECT_FIELDS) {
        if (name == f) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Split(const std::string& key, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = key.find(separator); at != std::string::npos;
         at = key.find(separator, start)) {
        parts.push_back(key.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(key.substr(start));
    return parts;
}

// Numbers stay numbers and true or false stays a bool; the other kinds of value (names,
// lists, records, null for none) may stand for one another, since one field may take
// several spellings (a colour as "#RRGGBB" or a list, a curve as a preset or keys). The
// component's own reading checks the rest.
const char* KindMismatch(const json& authored, const json& value) {
    if (authored.is_number() && !value.is_number()) {
        return "expected a number, like the template's value";
    }
    if (authored.is_boolean() && !value.is_boolean()) {
        return "expected true or false, like the template's value";
    }
    bool loose =
        authored.is_string() || authored.is_array() || authored.is_object() || authored.is_null();
    if (loose && (value.is_number() || value.is_boolean())) {
        return "expected a value of the template's kind, not a number or a bool";
    }
    return nullptr;
}

json* Child(json& object, const std::string& name) {
    auto children = object.find("children");
    if (children == object.end() || !children->is_array()) {
        return nullptr;
    }
    for (json& child : *children) {
        if (child.is_object() && child.value("name", std::string()) == name) {
            return &child;
        }
    }
    return nullptr;
}

json* ComponentOf(json& object, const std::string& type) {
    auto components = object.find("components");
    if (components == object.end() || !components->is_array()) {
        return nullptr;
    }
    for (json& c : *components) {
        if (c.is_object() && c.value("type", std::string()) == type) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace

void TemplateOverrides::Apply(json& body, const json& overrides, const std::string& templateName,
                              const std::string& file, const std::string& objectPath,
                              LoadErrors& errors) {
    if (!overrides.is_object()) {
        errors.Add(file, objectPath, "overrides", "expected an object of field paths and values");
        return;
    }
    for (const auto& [key, value] : overrides.items()) {
        std::string field = "overrides." + key;
        auto fail = [&](const std::string& message) {
            errors.Add(file, objectPath, field, message);
        };
        std::vector<std::string> path = Split(key, '/');
        const std::string last = path.back();
        path.pop_back();
        const size_t dot = last.find('.');
        bool objectField = dot == std::string::npos;
        // ".radius" and "Probe." name no component or no field.
        bool halfNamed = !objectField && (dot == 0 || dot + 1 == last.size());
        if ((objectField && !IsObjectField(last)) || halfNamed) {
            fail("unknown field: an override names Type.field of a component, or position, "
                 "rotation, scale, tag or active");
            continue;
        }
        if (objectField && path.empty()) {
            fail("the copy's own " + last + " is set beside \"template\", not overridden");
            continue;
        }
        json* target = &body;
        std::string within = templateName; // where the key has reached, for messages
        bool handedOn = false;
        for (size_t i = 0;; ++i) {
            if (target->contains("template") && !(objectField && i == path.size())) {
                // A copy of another template: the rest of the key is its own override.
                std::string rest;
                for (size_t j = i; j < path.size(); ++j) {
                    rest += path[j] + "/";
                }
                json& inner = (*target)["overrides"];
                if (inner.is_null() || inner.is_object()) {
                    inner[rest + last] = value;
                    handedOn = true;
                }
                break;
            }
            if (i == path.size()) {
                break;
            }
            within += "/" + path[i];
            target = Child(*target, path[i]);
            if (target == nullptr) {
                fail("template '" + templateName + "' has no object " + within);
                break;
            }
        }
        if (handedOn) {
            continue;
        }
        if (target == nullptr) {
            continue;
        }
        // On an inner copy, an object field is the one set beside its "template".
        if (objectField) {
            if (target->contains(last)) {
                if (const char* mismatch = KindMismatch((*target)[last], value)) {
                    fail(mismatch);
                    continue;
                }
            }
            (*target)[last] = value;
            continue;
        }
        if (target->contains("template")) {
            // An inner copy whose own overrides are not an object: it says so when built.
            continue;
        }
        std::string type = last.substr(0, dot), name = last.substr(dot + 1);
        json* component = ComponentOf(*target, type);
        if (component == nullptr) {
            fail("unknown field: " + within + " has no " + type + " component");
            continue;
        }
        if (name == "type" || !component->contains(name)) {
            fail("unknown field: template '" + templateName + "' does not set " + last +
                 (path.empty() ? "" : " on " + within));
            continue;
        }
        if (const char* mismatch = KindMismatch((*component)[name], value)) {
            fail(mismatch);
            continue;
        }
        (*component)[name] = value;
    }
}

} // namespace rv
