#pragma once
// Named object descriptions from the scene data, and references to them.

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace rv {

struct TemplateDef {
    std::string name;
    std::string file; // where it was authored, for error messages
    nlohmann::json body;
};

// What a component holds to copy a template; empty when not authored.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(const TemplateDef* def) : def_(def) {}
    const TemplateDef* Def() const { return def_; }
    const std::string& Name() const;
    explicit operator bool() const { return def_ != nullptr; }
    bool operator==(const TemplateRef& o) const { return def_ == o.def_; }

private:
    const TemplateDef* def_ = nullptr;
};

class Templates {
public:
    // false when the name is taken.
    bool Add(TemplateDef def);
    TemplateRef Find(const std::string& name) const;
    // For tools that replace a template's text in place (every reference then reads it);
    // nullptr when there is none of that name.
    TemplateDef* FindForEdit(const std::string& name);
    const std::map<std::string, TemplateDef>& All() const { return defs_; }

private:
    std::map<std::string, TemplateDef> defs_;
};

} // namespace rv
