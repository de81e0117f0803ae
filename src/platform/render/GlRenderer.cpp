/*
 * Draws one frame of a scene: meshes as instanced batches, then effects, then the UI over them.
 * Init must succeed before Render, and both need a current context. DrawScene keeps a cached
 * instance for each mesh renderer and fills opaque_, blended_ and staging_; DrawMeshes sends
 * staging_ to the shared instance buffer and draws through batches_, a scratch list that describes
 * whichever item list was batched last. Meshes and pictures go to the GPU when first drawn and are
 * found again by mesh id and by image address.
 */
#include "platform/render/GlRenderer.h"

#include "platform/core/EngineContext.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/EdgeMesh.h"
#include "platform/render/EffectWorld.h"
#include "platform/render/LightingSettings.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/UiDrawList.h"

#include <algorithm>
#include <cstddef>

namespace rv {

namespace {

// Position, normal, uv.
constexpr GLsizei VERTEX_STRIDE = 8 * sizeof(float);
// An instance is four columns of four floats, which take locations 3 to 6, right after the mesh's
// own 0 to 2.
constexpr GLuint FIRST_INSTANCE_ATTRIBUTE = 3;
// Textures nobody holds any more are let go this often.
constexpr long TEXTURE_PURGE_FRAMES = 120;
constexpr int MULTISAMPLES = 4;

static_assert(sizeof(UiVertex) == 8 * sizeof(float), "the UI vertex layout is read as floats");

const void* Offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// 1 / s^2 for the normal transform; a flattened axis keeps its normal unchanged.
float InverseSquare(float s) {
    // A scale of 2 gives 0.25: a model column that is already twice as long, times 0.25, is 0.5,
    // the inverse scale a normal needs. The threshold keeps a scale of 0 from dividing by zero.
    return std::abs(s) > 1e-4f ? 1.0f / (s * s) : 1.0f;
}

} // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(bool gles, const std::string& shaderFolder,
                                               AntiAliasing antiAliasing, std::string& error,
                                               const std::string& programCache) {
    // On a failure the half-made renderer is destroyed here, so the destructor has to cope with
    // every point at which Init can stop.
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    if (!renderer->Init(gles, shaderFolder, antiAliasing, programCache, error)) {
        return nullptr;
    }
    return renderer;
}

GlRenderer::LitUniforms GlRenderer::LitUniformsOf(const GlProgram& program) {
    // Filled by position, so this order must follow the members of LitUniforms. A name the program
    // lacks gives -1, which the glUniform calls ignore.
    return {program.Uniform("uViewProjection"), program.Uniform("uColor"),
            program.Uniform("uEmission"),       program.Uniform("uUnlit"),
            program.Uniform("uSpecular"),       program.Uniform("uShininess"),
            program.Uniform("uToLight"),        program.Uniform("uLightColor"),
            program.Uniform("uAmbient"),        program.Uniform("uCameraPosition"),
            program.Uniform("uScreen")};
}

bool GlRenderer::Init(bool gles, const std::string& shaderFolder, AntiAliasing antiAliasing,
                      const std::string& programCache, std::string& error) {
    std::string missing;
    if (!gl_.Load(missing)) {
        error = "the GL context lacks " + missing;
        return false;
    }
    // Opened before the first Build below, because a program looks into the cache as it compiles.
    programCache_.Open(gl_, programCache);
    for (GlProgram* program : {&meshProgram_, &uiProgram_, &uiPlainProgram_, &edgeProgram_}) {
        program->UseCache(programCache_);
    }
    antiAliasing_ = antiAliasing;
    if (antiAliasing_ == AntiAliasing::Multisample) {
        GLint maxSamples = 1;
        gl_.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // A driver that offers 2 samples gives 2, and one that offers 16 gives 4. A result of 1
        // leaves multisampling off, as the later tests ask for more than 1.
        samples_ = std::clamp(MULTISAMPLES, 1, std::max(1, int(maxSamples)));
    }
    // Built for this mode alone, so the others do not pay for its compile.
    if (antiAliasing_ == AntiAliasing::Edges) {
        if (!edgeProgram_.Build(gl_, gles, shaderFolder + "/edge.vert", shaderFolder + "/edge.frag",
                                error)) {
            return false;
        }
        edgeUniforms_ = LitUniformsOf(edgeProgram_);
    }
    // The || chain stops at the first failure, so error holds that one's message. uiPlainProgram_
    // is only read here: a missing file still fails the start, while the compile waits for the
    // first plain quad.
    if (!meshProgram_.Build(gl_, gles, shaderFolder + "/mesh.vert", shaderFolder + "/mesh.frag",
                            error) ||
        !uiProgram_.Build(gl_, gles, shaderFolder + "/ui.vert", shaderFolder + "/ui.frag", error) ||
        !uiPlainProgram_.Read(gl_, gles, shaderFolder + "/ui.vert", shaderFolder + "/plain.frag",
                              error) ||
        !effects_.Init(gl_, gles, shaderFolder, programCache_, error) ||
        !shadows_.Init(gl_, gles, shaderFolder, programCache_, error)) {
        return false;
    }
    meshUniforms_ = LitUniformsOf(meshProgram_);
    uiUniforms_ = {uiProgram_.Uniform("uProjection"), uiProgram_.Uniform("uTexture"),
                   uiProgram_.Uniform("uAlphaOnly")};

    gl_.GenBuffers(1, &instanceBuffer_);

    gl_.GenVertexArrays(1, &uiVao_);
    gl_.GenBuffers(1, &uiVertices_);
    gl_.GenBuffers(1, &uiIndices_);
    // The vertex array bound here records both the index buffer and the attribute pointers, so
    // DrawUi needs only to bind it. The two buffers have no storage yet; DrawUi gives them some
    // when they are first needed.
    gl_.BindVertexArray(uiVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, uiVertices_);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndices_);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            Offset(offsetof(UiVertex, position)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            Offset(offsetof(UiVertex, uv)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                            Offset(offsetof(UiVertex, color)));
    gl_.BindVertexArray(0);

    // Used for commands without a usable picture. Its id also tells DrawUi that a quad is plain.
    const uint8_t white[4] = {255, 255, 255, 255};
    gl_.GenTextures(1, &whiteTexture_);
    gl_.BindTexture(GL_TEXTURE_2D, whiteTexture_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps; with level 0 alone the texture would be
    // incomplete and could not be sampled properly.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    opaque_.reserve(256);
    blended_.reserve(64);
    // Takes the instances of both lists, hence 256 + 64.
    staging_.reserve(320);
    batches_.reserve(64);

    // GL keeps an error until it is asked for, so one check covers the whole set-up. The program
    // cache has already drained what a refused binary left behind, so that does not fail the
    // start.
    if (GLenum code = gl_.GetError(); code != GL_NO_ERROR) {
        error = "GL error " + std::to_string(code) + " while setting up the renderer";
        return false;
    }
    return true;
}

GlRenderer::~GlRenderer() {
    // The list is indexed by mesh id, so it has empty slots for meshes that were never drawn.
    for (const GpuMesh& mesh : gpuMeshes_) {
        if (mesh.vao) {
            gl_.DeleteVertexArrays(1, &mesh.vao);
            gl_.DeleteBuffers(1, &mesh.vertices);
            gl_.DeleteBuffers(1, &mesh.indices);
        }
        if (mesh.edgeVao) {
            gl_.DeleteVertexArrays(1, &mesh.edgeVao);
            gl_.DeleteBuffers(1, &mesh.edgeVertices);
            gl_.DeleteBuffers(1, &mesh.edgeIndices);
        }
    }
    for (const auto& [image, texture] : textures_) {
        gl_.DeleteTextures(1, &texture.id);
    }
    // The framebuffer and its two renderbuffers are made together, so one test covers all three.
    if (sceneFramebuffer_) {
        gl_.DeleteFramebuffers(1, &sceneFramebuffer_);
        gl_.DeleteRenderbuffers(1, &sceneColor_);
        gl_.DeleteRenderbuffers(1, &sceneDepth_);
    }
    // The function pointer itself is tested because Init may stop before the GL entry points are
    // loaded. Names that are still 0 are ignored by the delete calls.
    if (gl_.DeleteBuffers) {
        gl_.DeleteBuffers(1, &instanceBuffer_);
        gl_.DeleteBuffers(1, &uiVertices_);
        gl_.DeleteBuffers(1, &uiIndices_);
        gl_.DeleteVertexArrays(1, &uiVao_);
        gl_.DeleteTextures(1, &whiteTexture_);
    }
}

int GlRenderer::ProgramsFromCache() const {
    int count = 0;
    for (const GlProgram* program : {&meshProgram_, &uiProgram_, &uiPlainProgram_, &edgeProgram_,
                                     &effects_.Program(), &shadows_.Program()}) {
        // A program not compiled yet counts as 0, so the number can rise once the first effect or
        // plain quad is drawn.
        count += program->FromCache() ? 1 : 0;
    }
    return count;
}

void GlRenderer::Render(Scene& scene) {
    // Cleared ahead of the size test, so a skipped frame reports zeros and not the last frame's
    // numbers.
    stats_ = {};
    EngineContext& context = scene.Context();
    RenderWorld& world = context.Get<RenderWorld>();
    const Screen& screen = context.screen;
    if (screen.width <= 0 || screen.height <= 0) {
        return;
    }
    BindSceneTarget(screen.width, screen.height);
    gl_.Viewport(0, 0, screen.width, screen.height);
    Camera* camera = world.MainCamera();
    Rgba background = camera ? camera->backgroundColor : Rgba{0, 0, 0, 1};
    gl_.ClearColor(background.r, background.g, background.b, 1);
    // glClear obeys the depth mask: had a pass left it off, the old depths would stay.
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera) {
        DrawScene(scene, *camera);
    }
    ResolveSceneTarget(screen.width, screen.height);
    // Comes after the resolve, so the UI is drawn straight onto the window's pixels and is not
    // multisampled.
    DrawUi(world.ui, screen.width, screen.height);
    // The frame goes to the rasteriser now. A swap flushes too, except where the window is a
    // pbuffer (SDL's offscreen driver): there the software rasteriser would keep every
    // frame's commands queued until its buffers fill, tens of megabytes.
    gl_.Flush();
}

void GlRenderer::BindSceneTarget(int width, int height) {
    // The storage is remade only when the size changes, while the GL names are made once and
    // reused.
    if (samples_ > 1 && (width != targetWidth_ || height != targetHeight_)) {
        if (!sceneFramebuffer_) {
            gl_.GenFramebuffers(1, &sceneFramebuffer_);
            gl_.GenRenderbuffers(1, &sceneColor_);
            gl_.GenRenderbuffers(1, &sceneDepth_);
        }
        gl_.BindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width,
                                           height);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    sceneColor_);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                    sceneDepth_);
        // Falling back to 1 makes the bind below pick the window, so this frame is already drawn
        // there.
        if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            samples_ = 1;
        }
        targetWidth_ = width;
        targetHeight_ = height;
    }
    gl_.BindFramebuffer(GL_FRAMEBUFFER, samples_ > 1 ? sceneFramebuffer_ : 0);
}

void GlRenderer::ResolveSceneTarget(int width, int height) {
    if (samples_ <= 1) {
        return;
    }
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, sceneFramebuffer_);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Both rectangles have the same size because a multisampled source cannot be scaled in a blit.
    // Only colour is copied, since the UI that follows tests no depth.
    gl_.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // A window whose pixel format differs from ours cannot take the resolve: draw directly
    // from the next frame on.
    if (gl_.GetError() != GL_NO_ERROR) {
        samples_ = 1;
    }
}

void GlRenderer::DrawScene(Scene& scene, const Camera& camera) {
    EngineContext& context = scene.Context();
    RenderWorld& world = context.Get<RenderWorld>();
    Vec3 eye = camera.DrawnPosition();
    Vec3 forward = camera.GetTransform().Forward();

    // The table stands still: a renderer's instance is remade only when its pose, mesh,
    // material or visibility changed, and the opaque list is re-sorted and uploaded only then.
    const std::vector<MeshRenderer*>& renderers = world.MeshRenderers();
    // Until a first upload has happened, the instance buffer holds nothing to reuse.
    bool opaqueChanged = !opaqueUploaded_;
    // cache_[i] belongs to renderers[i], so a changed list makes the old entries useless and the
    // whole cache starts afresh.
    if (world.RenderersRevision() != cacheRevision_ || cache_.size() != renderers.size()) {
        cacheRevision_ = world.RenderersRevision();
        cache_.assign(renderers.size(), Cached{});
        opaqueChanged = true;
    }
    for (size_t i = 0; i < renderers.size(); ++i) {
        MeshRenderer* renderer = renderers[i];
        Cached& cached = cache_[i];
        const Mesh* mesh = renderer->GetMesh();
        // Renderers without a material share one default at a fixed address, so they can be
        // batched together.
        const Material* material =
            renderer->material ? renderer->material.get() : &defaultMaterial_;
        bool blended = material->Blended();
        // A blended surface with alpha 0 is left out, while an opaque one is drawn whatever its
        // alpha.
        bool drawn = renderer->IsActiveAndEnabled() && mesh != nullptr &&
                     !mesh->data.indices.empty() && !(blended && material->color.a <= 0);
        uint64_t version = renderer->GetTransform().WorldVersion();
        // Under a moving body the drawn pose moves between steps too.
        bool changed = cached.renderer != renderer || cached.drawn != drawn ||
                       cached.material != material || cached.mesh != mesh ||
                       cached.blended != blended ||
                       (drawn && (cached.version != version || renderer->RidesABody()));
        if (!changed) {
            continue;
        }
        // The old and the new state both count: an opaque item that was hidden or turned blended
        // must leave the uploaded list, just as a new one must enter it. A change among blended
        // items alone needs nothing, as that list is rebuilt each frame.
        if ((cached.drawn && !cached.blended) || (drawn && !blended)) {
            opaqueChanged = true;
        }
        cached = {renderer, version, material, mesh, drawn, blended, {}, {}};
        if (drawn) {
            DrawnPose pose = renderer->Drawn();
            cached.position = pose.position;
            Vec3 scale = renderer->GetTransform().LossyScale();
            Mat4 model = Mat4::FromTrs(pose.position, pose.rotation, scale);
            // An affine matrix has 0 as the fourth value of its first three columns, so elements
            // 3, 7 and 11 are free to carry the scales for the normals. The block is then no
            // longer a plain matrix and cannot be multiplied as one.
            std::copy(model.m, model.m + 16, cached.instance.columns);
            cached.instance.columns[3] = InverseSquare(scale.x);
            cached.instance.columns[7] = InverseSquare(scale.y);
            cached.instance.columns[11] = InverseSquare(scale.z);
        }
    }

    blended_.clear();
    if (opaqueChanged) {
        opaque_.clear();
    }
    for (const Cached& cached : cache_) {
        // With the opaque list unchanged, only blended items are gathered, and opaque_ keeps the
        // items and the order it had when it was uploaded.
        if (!cached.drawn || (!cached.blended && !opaqueChanged)) {
            continue;
        }
        DrawItem item{cached.material, cached.mesh, cached.position, 0, cached.instance};
        (cached.blended ? blended_ : opaque_).push_back(item);
    }
    // Done even when the list is unchanged, because the eye may have moved and the opaque batches
    // are ordered by this value. It is the distance along the view direction: from the origin
    // looking along +z, an item at (3, 0, 5) has depth 5.
    for (DrawItem& item : opaque_) {
        item.depth = Vec3::Dot(item.position - eye, forward);
    }
    for (DrawItem& item : blended_) {
        item.depth = Vec3::Dot(item.position - eye, forward);
    }
    if (opaqueChanged) {
        // Puts items of equal material and mesh side by side, which is what MakeBatches can join.
        // Materials are compared by address, so the order has no meaning beyond the grouping.
        // Depth must stay out of it, or the uploaded order would change with the camera.
        std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.material != b.material ? a.material < b.material : a.mesh->id < b.mesh->id;
        });
    }
    // Far to near, so that nearer blended surfaces cover farther ones. (Not stable_sort: it
    // allocates.)
    std::sort(blended_.begin(), blended_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.depth != b.depth) {
            return a.depth > b.depth;
        }
        // At equal depth, items of one material and mesh end up next to each other and can still
        // share a batch.
        return a.material != b.material ? a.material < b.material : a.mesh->id < b.mesh->id;
    });

    // Opaque instances first, the blended after them; the opaque part goes up again only
    // when it changed.
    size_t firstStaged = opaqueChanged ? 0 : opaque_.size();
    // staging_[0] lands at instance firstStaged. With 10 unchanged opaque items and 3 blended
    // ones, firstStaged is 10 and just the 3 go up, into places 10 to 12.
    staging_.clear();
    if (opaqueChanged) {
        for (const DrawItem& item : opaque_) {
            staging_.push_back(item.instance);
        }
    }
    for (const DrawItem& item : blended_) {
        staging_.push_back(item.instance);
    }
    Mat4 viewProjection = camera.ProjectionMatrix() * camera.DrawnViewMatrix();
    if (!opaque_.empty() || !blended_.empty()) {
        DrawMeshes(scene, viewProjection, eye, firstStaged);
    }
    // Comes after the meshes, whose depths hide the effects behind them.
    stats_.drawCalls += effects_.Draw(context.Get<EffectWorld>(), viewProjection, eye,
                                      camera.GetTransform().Rotation());
}

void GlRenderer::DrawMeshes(Scene& scene, const Mat4& viewProjection, Vec3 eye,
                            size_t firstStaged) {
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    size_t needed = opaque_.size() + blended_.size();
    // Growing to at least twice the size keeps this rare: from 100, a need of 110 gives 200 and a
    // need of 300 gives 300.
    if (needed > instanceCapacity_) {
        // A new store loses what was there: everything goes up again.
        instanceCapacity_ = std::max(needed, instanceCapacity_ * 2);
        gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_ * sizeof(Instance)), nullptr,
                       GL_STREAM_DRAW);
        // In this case staging_ holds the blended items alone. Room is opened in front of them and
        // filled from opaque_, which still has its instances, and the upload then starts at 0.
        if (firstStaged > 0) {
            staging_.insert(staging_.begin(), firstStaged, Instance{});
            for (size_t i = 0; i < opaque_.size(); ++i) {
                staging_[i] = opaque_[i].instance;
            }
            firstStaged = 0;
        }
    }
    if (!staging_.empty()) {
        gl_.BufferSubData(GL_ARRAY_BUFFER, GLsizeiptr(firstStaged * sizeof(Instance)),
                          GLsizeiptr(staging_.size() * sizeof(Instance)), staging_.data());
    }
    opaqueUploaded_ = true;

    const LightingSettings& light = scene.GetResources().Settings<LightingSettings>();
    // Uniforms go to the program in use, so this comes before SetFrameUniforms and UseMaterial.
    // For the same reason the mesh program is put back after the shadows and after the edges.
    gl_.UseProgram(meshProgram_.Id());
    SetFrameUniforms(meshUniforms_, viewProjection, light, eye);

    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    // Outward faces wind counter-clockwise by the right-hand rule; with +z into the screen
    // they appear clockwise.
    gl_.FrontFace(GL_CW);
    gl_.Disable(GL_BLEND);
    gl_.DepthMask(GL_TRUE);
    // Nearest batches first, so that the depth test spares the pixels hidden behind them.
    MakeBatches(opaque_);
    // The batches are sorted and not the items: a batch is a range of indices, so the uploaded
    // instances can stay where they are.
    std::sort(batches_.begin(), batches_.end(),
              [](const Batch& a, const Batch& b) { return a.nearest < b.nearest; });
    DrawBatches(opaque_, 0, false);
    // On the felt, under the blended surfaces and the edge bands.
    if (shadows_.Draw(scene.Context().Get<RenderWorld>().MeshRenderers(), light, viewProjection) >
        0) {
        ++stats_.drawCalls;
        // Program and culling are set again after the shadow pass, since the blended draws below
        // rely on both.
        gl_.UseProgram(meshProgram_.Id());
        gl_.Enable(GL_CULL_FACE);
    }

    gl_.Enable(GL_BLEND);
    gl_.DepthMask(GL_FALSE);
    // batches_ still describes opaque_ at this point, which DrawEdges depends on, so this has to
    // stay ahead of MakeBatches(blended_).
    if (antiAliasing_ == AntiAliasing::Edges && !batches_.empty()) {
        gl_.UseProgram(edgeProgram_.Id());
        SetFrameUniforms(edgeUniforms_, viewProjection, light, eye);
        DrawEdges(opaque_);
        gl_.UseProgram(meshProgram_.Id());
        gl_.Enable(GL_CULL_FACE);
    }
    MakeBatches(blended_);
    // Blended instances lie behind the opaque ones in the buffer, hence the offset. Their batches
    // are not sorted, because they are already in far to near order.
    DrawBatches(blended_, opaque_.size(), true);
    gl_.DepthMask(GL_TRUE);
    // Otherwise a later binding of an index buffer would be recorded in the last mesh's vertex
    // array.
    gl_.BindVertexArray(0);
}

void GlRenderer::MakeBatches(const std::vector<DrawItem>& items) {
    batches_.clear();
    for (uint32_t begin = 0; begin < items.size();) {
        uint32_t end = begin + 1;
        float nearest = items[begin].depth;
        // Only neighbours are joined, so the order of the items is kept: A A B A gives the ranges
        // [0, 2), [2, 3) and [3, 4). The blended list relies on this, even at the price of more
        // draws.
        while (end < items.size() && items[end].material == items[begin].material &&
               items[end].mesh == items[begin].mesh) {
            // The opaque items are not in depth order within a batch, so the smallest depth has to
            // be searched for.
            nearest = std::min(nearest, items[end].depth);
            ++end;
        }
        batches_.push_back({begin, end, nearest});
        begin = end;
    }
}

void GlRenderer::SetFrameUniforms(const LitUniforms& uniforms, const Mat4& viewProjection,
                                  const LightingSettings& light, Vec3 eye) {
    gl_.UniformMatrix4fv(uniforms.viewProjection, 1, GL_FALSE, viewProjection.m);
    // The setting's direction is turned round: a light pointing down, (0, -1, 0), gives (0, 1, 0).
    Vec3 toLight = -light.direction;
    gl_.Uniform3f(uniforms.toLight, toLight.x, toLight.y, toLight.z);
    gl_.Uniform3f(uniforms.lightColor, light.color.r * light.intensity,
                  light.color.g * light.intensity, light.color.b * light.intensity);
    gl_.Uniform3f(uniforms.ambient, light.ambient.r, light.ambient.g, light.ambient.b);
    gl_.Uniform3f(uniforms.cameraPosition, eye.x, eye.y, eye.z);
    // Asking GL for the viewport is spared for programs without uScreen.
    if (uniforms.screen >= 0) {
        GLint viewport[4] = {};
        gl_.GetIntegerv(GL_VIEWPORT, viewport);
        gl_.Uniform2f(uniforms.screen, float(viewport[2]), float(viewport[3]));
    }
}

void GlRenderer::BindInstances(size_t firstInstance) {
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // The draw calls used here take no first instance, so a batch is reached by moving the
    // attribute pointers instead. Column 2 of instance 10 starts 10 * sizeof(Instance) + 32 bytes
    // into the buffer. The pointers are stored in the bound vertex array, so the mesh's array must
    // be bound before this call.
    size_t base = firstInstance * sizeof(Instance);
    for (GLuint column = 0; column < 4; ++column) {
        gl_.VertexAttribPointer(FIRST_INSTANCE_ATTRIBUTE + column, 4, GL_FLOAT, GL_FALSE,
                                sizeof(Instance), Offset(base + column * 4 * sizeof(float)));
    }
}

void GlRenderer::DrawEdges(const std::vector<DrawItem>& items) {
    // Both sides of the band, over what is drawn, without writing depth.
    gl_.Disable(GL_CULL_FACE);
    // The factors zero and one on the alpha side leave the target's alpha as it was.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    for (const Batch& batch : batches_) {
        const DrawItem& item = items[batch.begin];
        const GpuMesh& mesh = UploadEdges(*item.mesh);
        // UploadEdges makes no vertex array for a mesh without edges, so there is nothing to bind.
        if (mesh.edgeIndexCount == 0) {
            continue;
        }
        UseMaterial(edgeUniforms_, *item.material);
        gl_.BindVertexArray(mesh.edgeVao);
        // No offset is added, because the opaque items lie at the start of the instance buffer.
        BindInstances(batch.begin);
        gl_.DrawElementsInstanced(GL_TRIANGLES, mesh.edgeIndexCount, GL_UNSIGNED_INT, nullptr,
                                  GLsizei(batch.end - batch.begin));
        ++stats_.edgeDrawCalls;
    }
}

void GlRenderer::DrawBatches(const std::vector<DrawItem>& items, size_t firstInstance,
                             bool blended) {
    for (const Batch& batch : batches_) {
        // Every item of a batch has the same material and mesh, so the first one speaks for them
        // all.
        const DrawItem& item = items[batch.begin];
        UseMaterial(meshUniforms_, *item.material);
        if (blended) {
            if (item.material->additive) {
                // What is already there stays whole and the surface is added to it; the target's
                // alpha does not change.
                gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            } else {
                // Alpha has factors of its own: 0.5 over an opaque target gives 0.5 + 1 * 0.5 = 1.
                // With GL_SRC_ALPHA there too it would be 0.25 + 0.5 = 0.75, and an opaque target
                // would lose its opacity.
                gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                      GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        // The reference holds only until an Upload that grows the list, so it must not be kept
        // beyond this turn of the loop.
        const GpuMesh& mesh = Upload(*item.mesh);
        gl_.BindVertexArray(mesh.vao);
        BindInstances(firstInstance + batch.begin);
        GLsizei count = GLsizei(batch.end - batch.begin);
        gl_.DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats_.drawCalls;
        stats_.instances += count;
    }
}

void GlRenderer::UseMaterial(const LitUniforms& uniforms, const Material& m) {
    // Read from the material at draw time, so a new colour shows at once although the instances
    // are cached.
    gl_.Uniform4f(uniforms.color, m.color.r, m.color.g, m.color.b, m.color.a);
    gl_.Uniform3f(uniforms.emission, m.emission.r, m.emission.g, m.emission.b);
    gl_.Uniform1f(uniforms.unlit, m.unlit ? 1.0f : 0.0f);
    gl_.Uniform1f(uniforms.specular, m.specular);
    gl_.Uniform1f(uniforms.shininess, m.shininess);
}

const GlRenderer::GpuMesh& GlRenderer::UploadEdges(const Mesh& mesh) {
    // Comes first because it may resize gpuMeshes_, which would leave an earlier reference
    // dangling. It also makes sure that the slot exists.
    Upload(mesh);
    GpuMesh& gpu = gpuMeshes_[mesh.id];
    if (gpu.edgesMade) {
        return gpu;
    }
    // Set before the build, so that a mesh which turns out to have no edges is not worked through
    // again each frame.
    gpu.edgesMade = true;
    EdgeMesh edges = EdgeMesh::Build(mesh.data, mesh.smoothFolds);
    if (edges.indices.empty()) {
        return gpu;
    }
    gl_.GenVertexArrays(1, &gpu.edgeVao);
    gl_.GenBuffers(1, &gpu.edgeVertices);
    gl_.GenBuffers(1, &gpu.edgeIndices);
    gl_.BindVertexArray(gpu.edgeVao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, gpu.edgeVertices);
    gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(edges.vertices.size() * sizeof(EdgeMesh::Vertex)),
                   edges.vertices.data(), GL_STATIC_DRAW);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.edgeIndices);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(edges.indices.size() * sizeof(uint32_t)),
                   edges.indices.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = sizeof(EdgeMesh::Vertex);
    // Locations 3 to 6 belong to the instance columns, so the fourth attribute goes to 7.
    const struct {
        GLuint location;
        GLint size;
        size_t offset;
    } attributes[] = {{0, 4, offsetof(EdgeMesh::Vertex, position)},
                      {1, 4, offsetof(EdgeMesh::Vertex, other)},
                      {2, 4, offsetof(EdgeMesh::Vertex, normalA)},
                      {7, 4, offsetof(EdgeMesh::Vertex, normalB)}};
    for (const auto& a : attributes) {
        gl_.EnableVertexAttribArray(a.location);
        gl_.VertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride, Offset(a.offset));
    }
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex. Their
    // pointers are not set here; BindInstances does that before each draw.
    for (GLuint column = 0; column < 4; ++column) {
        gl_.EnableVertexAttribArray(FIRST_INSTANCE_ATTRIBUTE + column);
        gl_.VertexAttribDivisor(FIRST_INSTANCE_ATTRIBUTE + column, 1);
    }
    gpu.edgeIndexCount = GLsizei(edges.indices.size());
    return gpu;
}

const GlRenderer::GpuMesh& GlRenderer::Upload(const Mesh& mesh) {
    // The mesh id is the index itself: id 9 needs a list of at least 10.
    if (mesh.id >= gpuMeshes_.size()) {
        gpuMeshes_.resize(mesh.id + 1);
    }
    GpuMesh& gpu = gpuMeshes_[mesh.id];
    // A mesh goes up once. Data changed later under the same id is not looked at again.
    if (gpu.vao) {
        return gpu;
    }
    const MeshData& data = mesh.data;
    std::vector<float> interleaved;
    interleaved.reserve(data.positions.size() * 8);
    for (size_t i = 0; i < data.positions.size(); ++i) {
        Vec3 p = data.positions[i];
        // There may be fewer normals or uvs than positions; a vertex without a normal gets one
        // pointing up.
        Vec3 n = i < data.normals.size() ? data.normals[i] : Vec3{0, 1, 0};
        Vec2 uv = i < data.uvs.size() ? data.uvs[i] : Vec2{};
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    gl_.GenVertexArrays(1, &gpu.vao);
    gl_.GenBuffers(1, &gpu.vertices);
    gl_.GenBuffers(1, &gpu.indices);
    gl_.BindVertexArray(gpu.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)),
                   interleaved.data(), GL_STATIC_DRAW);
    // Bound while the vertex array is, which records it, so a draw needs only to bind the array.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    gl_.EnableVertexAttribArray(0);
    // Eight floats make 32 bytes a vertex: the position at 0, the normal at 12 and the uv at 24.
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, VERTEX_STRIDE, Offset(0));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, VERTEX_STRIDE, Offset(3 * sizeof(float)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, VERTEX_STRIDE, Offset(6 * sizeof(float)));
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (GLuint column = 0; column < 4; ++column) {
        gl_.EnableVertexAttribArray(FIRST_INSTANCE_ATTRIBUTE + column);
        gl_.VertexAttribDivisor(FIRST_INSTANCE_ATTRIBUTE + column, 1);
    }
    gpu.indexCount = GLsizei(data.indices.size());
    return gpu;
}

void GlRenderer::DrawUi(const UiDrawList& ui, int width, int height) {
    // Stands ahead of the early return below, so textures are let go on frames without any UI too.
    if (++framesSincePurge_ >= TEXTURE_PURGE_FRAMES) {
        framesSincePurge_ = 0;
        for (auto it = textures_.begin(); it != textures_.end();) {
            // The weak pointer tells that the picture is gone, which the map's key, a bare
            // address, could not.
            if (it->second.image.expired()) {
                gl_.DeleteTextures(1, &it->second.id);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (ui.commands.empty() || ui.vertices.empty() || width <= 0 || height <= 0) {
        return;
    }
    gl_.BindVertexArray(uiVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, uiVertices_);
    // Nothing needs saving when the store is replaced, because the whole list is sent each frame.
    if (ui.vertices.size() > uiVertexCapacity_) {
        uiVertexCapacity_ = std::max(ui.vertices.size(), uiVertexCapacity_ * 2);
        gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVertexCapacity_ * sizeof(UiVertex)), nullptr,
                       GL_STREAM_DRAW);
    }
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(ui.vertices.size() * sizeof(UiVertex)),
                      ui.vertices.data());
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndices_);
    if (ui.indices.size() > uiIndexCapacity_) {
        uiIndexCapacity_ = std::max(ui.indices.size(), uiIndexCapacity_ * 2);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(uiIndexCapacity_ * sizeof(uint32_t)),
                       nullptr, GL_STREAM_DRAW);
    }
    gl_.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ui.indices.size() * sizeof(uint32_t)),
                      ui.indices.data());

    // The UI is painted in command order over the scene, so depth must not decide what shows.
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.Enable(GL_BLEND);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Mat4 projection = Mat4::Ortho(float(width), float(height));
    gl_.ActiveTexture(GL_TEXTURE0);
    // Plain quads (a shade, a panel) skip the texture read, which is most of a pixel's cost on
    // a software rasteriser: the end screen's shade over the whole window took 4 of the UI's
    // 7 ms a frame at 540 x 960.
    enum class Bound { Nothing, Textured, Plain } bound = Bound::Nothing;
    for (const UiDrawCommand& command : ui.commands) {
        // A command that reaches past the index list is skipped, as its draw would read beyond
        // what was uploaded. The sum is taken in size_t to keep it from wrapping round to a small
        // value.
        if (command.indexCount == 0 ||
            size_t(command.firstIndex) + command.indexCount > ui.indices.size()) {
            continue;
        }
        GLuint texture = TextureOf(command.image);
        // Also true for a picture that TextureOf turned down, so such a quad is drawn plain.
        if (texture == whiteTexture_ && PlainUiReady()) {
            // Program and projection are set only when the kind changes: plain, plain, textured,
            // plain makes three switches.
            if (bound != Bound::Plain) {
                gl_.UseProgram(uiPlainProgram_.Id());
                gl_.UniformMatrix4fv(uiPlainProjection_, 1, GL_FALSE, projection.m);
                bound = Bound::Plain;
            }
        } else {
            if (bound != Bound::Textured) {
                gl_.UseProgram(uiProgram_.Id());
                gl_.UniformMatrix4fv(uiUniforms_.projection, 1, GL_FALSE, projection.m);
                gl_.Uniform1i(uiUniforms_.texture, 0);
                bound = Bound::Textured;
            }
            // Needed for each command, because TextureOf binds a texture only when it uploads one.
            gl_.BindTexture(GL_TEXTURE_2D, texture);
            gl_.Uniform1f(uiUniforms_.alphaOnly, command.alphaOnlyTexture ? 1.0f : 0.0f);
        }
        // With an index buffer bound, the last argument is an offset in bytes: firstIndex 6 gives
        // 24.
        gl_.DrawElements(GL_TRIANGLES, GLsizei(command.indexCount), GL_UNSIGNED_INT,
                         Offset(command.firstIndex * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    gl_.BindVertexArray(0);
}

bool GlRenderer::PlainUiReady() {
    bool compiledBefore = uiPlainProgram_.Compiled();
    // On a failure plain quads go on through the textured program.
    if (!uiPlainProgram_.CompiledOnFirstUse()) {
        return false;
    }
    // Locations exist only after linking, so this one is fetched on the call that first compiles
    // the program.
    if (!compiledBefore) {
        uiPlainProjection_ = uiPlainProgram_.Uniform("uProjection");
    }
    return true;
}

GLuint GlRenderer::TextureOf(const std::shared_ptr<const Image>& image) {
    // The number of bytes is checked because TexImage2D reads as many as the size asks for: a 4 x
    // 4 picture with 4 bytes a pixel must hold 64.
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->pixels.size() <
            size_t(image->width) * size_t(image->height) * size_t(image->BytesPerPixel())) {
        return whiteTexture_;
    }
    Texture& texture = textures_[image.get()];
    // A new picture at the address of one that is gone must not reuse its texture.
    bool sameImage = !texture.image.expired() && texture.image.lock() == image;
    // A different version means that the pixels changed in place; the texture then keeps its GL
    // name and gets new contents.
    if (texture.id && sameImage && texture.version == image->version) {
        return texture.id;
    }
    if (!texture.id) {
        gl_.GenTextures(1, &texture.id);
    }
    texture.image = image;
    texture.version = image->version;
    gl_.BindTexture(GL_TEXTURE_2D, texture.id);
    // Rows are packed tightly. Under the default alignment of 4, a coverage row of 5 pixels would
    // be taken to fill 8 bytes.
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A coverage picture has one channel, read as white with that alpha: a quarter of the
    // driver's copy.
    const bool coverage = image->format == Image::Format::Coverage;
    gl_.TexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, image->width, image->height, 0,
                   coverage ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, image->pixels.data());
    const GLint white[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    const GLint same[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // The four swizzle parameters have consecutive values from R to A. The plain order is set as
    // well, since a reused texture may last have held a coverage picture.
    for (GLenum channel = 0; channel < 4; ++channel) {
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + channel,
                          coverage ? white[channel] : same[channel]);
    }
    // No mipmaps are made, so the filter must be one that does not ask for them.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Keeps the linear filter from mixing in the opposite edge at the picture's border.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture.id;
}

void GlRenderer::FrameSize(int& width, int& height) {
    GLint viewport[4] = {};
    // The size is taken from the viewport, which Render sets, so a frame must have been rendered
    // first.
    gl_.GetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
}

void GlRenderer::ReadFrameRow(int y, uint8_t* rgb) {
    int width = 0, height = 0;
    // The caller's rgb must have room for width * 3 bytes. Row 0 is the top of the picture: with a
    // height of 960 it is GL's row 959.
    FrameSize(width, height);
    // A member, so that its memory serves one row after another. Four channels are read because
    // RGBA in unsigned bytes is the pair that GLES accepts for such a target; the loop below drops
    // the alpha.
    rowPixels_.resize(size_t(width) * 4);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows run from the bottom.
    gl_.ReadPixels(0, height - 1 - y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, rowPixels_.data());
    for (int x = 0; x < width; ++x) {
        rgb[x * 3] = rowPixels_[size_t(x) * 4];
        rgb[x * 3 + 1] = rowPixels_[size_t(x) * 4 + 1];
        rgb[x * 3 + 2] = rowPixels_[size_t(x) * 4 + 2];
    }
}

void GlRenderer::ReadFrame(int& width, int& height, std::vector<uint8_t>& rgb) {
    FrameSize(width, height);
    // Tightly packed with the top row first: 540 x 960 takes 1555200 bytes, and row y starts at y
    // * 1620.
    rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        ReadFrameRow(y, &rgb[size_t(y) * size_t(width) * 3]);
    }
}

} // namespace rv
