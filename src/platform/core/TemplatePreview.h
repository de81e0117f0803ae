#pragma once
// A template's tree built in a scratch scene without running any hook, to read what a copy
// would be (its pose, the bounds of its renderers) without making one in the game's scene.

#include "platform/core/GameObject.h"
#include "platform/core/Template.h"

#include <memory>

namespace rv {

class Scene;

class TemplatePreview {
public:
    TemplatePreview(Scene& scene, const TemplateRef& tmpl);
    ~TemplatePreview();
    TemplatePreview(const TemplatePreview&) = delete;
    TemplatePreview& operator=(const TemplatePreview&) = delete;

    // The root of the preview, posed as the template authors it; null for an empty reference.
    GameObject* Root() const { return root_; }

private:
    std::unique_ptr<Scene> scratch_;
    GameObject* root_ = nullptr;
};

} // namespace rv
