#include "platform/core/TemplatePreview.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneBuilder.h"

namespace rv {

TemplatePreview::TemplatePreview(Scene& scene, const TemplateRef& tmpl)
    : scratch_(std::make_unique<Scene>(scene.Context(), scene.Registry())) {
    if (!tmpl) {
        return;
    }
    // Dry: references resolve within the copy, but no creation hook runs and nothing
    // registers with the engine. Problems were reported when the scene loaded.
    LoadErrors ignored;
    SceneBuilder builder(*scratch_, scene.GetTemplates(), scene.GetResources(), ignored, true);
    root_ = builder.BuildTemplate(*tmpl.Def(), nullptr);
    builder.Finish();
}

TemplatePreview::~TemplatePreview() = default;

} // namespace rv
