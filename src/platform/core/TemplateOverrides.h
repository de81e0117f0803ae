#pragma once
// Field overrides of a template copy: `"overrides": {"Cup/MeshRenderer.radius": 0.5}` on an
// object that copies a template changes fields of the copy's description before it is built.
// A key is a path of child names inside the copy (none for its root), then the component's
// type and one of its fields ("Type.field"), or an object field ("position", "rotation",
// "scale", "tag", "active") of a child. An override changes a field the template sets; keys
// that reach into a template copy inside the template are handed on to it.

#include "platform/core/LoadErrors.h"

#include <nlohmann/json.hpp>

#include <string>

namespace rv {

class TemplateOverrides {
public:
    // Applies `overrides` to `body`, the description of template `templateName`; every key it
    // cannot apply is reported against `file` and `objectPath` (the copy) and skipped.
    static void Apply(nlohmann::json& body, const nlohmann::json& overrides,
                      const std::string& templateName, const std::string& file,
                      const std::string& objectPath, LoadErrors& errors);
};

} // namespace rv
