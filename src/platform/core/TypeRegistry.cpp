/*
 * Looks up what the Register templates stored, without changing it; an unknown name gives null, or
 * a plain default where a value is returned. The pointers refer to entries inside the maps, and
 * std::map leaves those in place when others are added.
 */
#include "platform/core/TypeRegistry.h"

namespace rv {

const TypeRegistry::ComponentType* TypeRegistry::FindComponent(const std::string& name) const {
    auto it = components_.find(name);
    return it == components_.end() ? nullptr : &it->second;
}

const TypeRegistry::SectionType* TypeRegistry::FindResourceSection(const std::string& name) const {
    auto it = resources_.find(name);
    return it == resources_.end() ? nullptr : &it->second;
}

const TypeRegistry::SectionType* TypeRegistry::FindSettings(const std::string& key) const {
    auto it = settings_.find(key);
    return it == settings_.end() ? nullptr : &it->second;
}

std::string TypeRegistry::NameOf(const std::type_info& type) const {
    auto it = names_.find(std::type_index(type));
    return it == names_.end() ? type.name() : it->second;
}

// An unregistered name gets 0, the same as a type registered without an order.
int TypeRegistry::StartOrderOf(const std::string& name) const {
    const ComponentType* t = FindComponent(name);
    return t ? t->startOrder : 0;
}

} // namespace rv
