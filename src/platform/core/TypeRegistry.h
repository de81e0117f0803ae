#pragma once
// The component types, resource sections and settings blocks a scene file may name.
// The game registers its own at start-up; the engine knows none of them by heart.

#include "platform/core/Component.h"
#include "platform/core/FieldReader.h"
#include "platform/core/Resources.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace rv {

class TypeRegistry {
public:
    struct ComponentType {
        std::string name;
        // First activations of different types run in ascending order of this number.
        int startOrder = 0;
        std::function<std::unique_ptr<Component>()> make;
    };
    struct SectionType {
        std::string name;
        // Reads one named entry (a resource) or the whole block (settings) into resources.
        std::function<void(const std::string& entryName, FieldReader&, Resources&)> load;
    };

    template <class T> void RegisterComponent(const std::string& name, int startOrder = 0) {
        components_[name] = {name, startOrder, [] {
                                 auto component = std::make_unique<T>();
                                 static_cast<Component*>(component.get())->template NoteHooks<T>();
                                 return component;
                             }};
        names_[std::type_index(typeid(T))] = name;
    }
    // A "resources.<section>" map of named entries, each read by R::Load.
    template <class R> void RegisterResource(const std::string& section) {
        resources_[section] = {section,
                               [](const std::string& entry, FieldReader& reader, Resources& out) {
                                   auto r = std::make_shared<R>();
                                   r->Load(reader);
                                   out.Add<R>(entry, std::move(r));
                               }};
    }
    // A "settings.<key>" block read by S::Load into Resources::Settings<S>().
    template <class S> void RegisterSettings(const std::string& key) {
        settings_[key] = {key, [](const std::string&, FieldReader& reader, Resources& out) {
                              auto s = std::make_shared<S>();
                              s->Load(reader);
                              out.SetSettings<S>(std::move(s));
                          }};
    }

    const ComponentType* FindComponent(const std::string& name) const;
    const SectionType* FindResourceSection(const std::string& name) const;
    const SectionType* FindSettings(const std::string& key) const;
    // The registered name of a component type, else its compiler name.
    std::string NameOf(const std::type_info& type) const;
    int StartOrderOf(const std::string& name) const;

private:
    std::map<std::string, ComponentType> components_;
    std::map<std::type_index, std::string> names_;
    std::map<std::string, SectionType> resources_;
    std::map<std::string, SectionType> settings_;
};

} // namespace rv
