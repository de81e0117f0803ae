/*
 * Keeps templates by name in a std::map, whose elements do not move, so the pointers held by
 * TemplateRef stay good as more are added.
 */
#include "platform/core/Template.h"

namespace rv {

const std::string& TemplateRef::Name() const {
    static const std::string EMPTY;
    return def_ ? def_->name : EMPTY;
}

bool Templates::Add(TemplateDef def) {
    // Copied first, because def itself is moved in the same call.
    std::string name = def.name;
    return defs_.emplace(std::move(name), std::move(def)).second;
}

TemplateRef Templates::Find(const std::string& name) const {
    auto it = defs_.find(name);
    return it == defs_.end() ? TemplateRef{} : TemplateRef{&it->second};
}

TemplateDef* Templates::FindForEdit(const std::string& name) {
    auto it = defs_.find(name);
    return it == defs_.end() ? nullptr : &it->second;
}

} // namespace rv
