#pragma once
// Draws the scene with OpenGL ES 3.0 (or 3.3 core) into the current context: the mesh
// renderers batched by material and mesh (one instanced draw per pair), their edges smoothed
// (or the whole scene multisampled), blended materials after them back to front, particles
// and trail ribbons; then the UI's draw list on top.

#include "platform/render/GlApi.h"
#include "platform/render/GlEffects.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlShadows.h"
#include "platform/render/Image.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rv {

class Camera;
class MeshRenderer;
struct LightingSettings;
struct UiDrawList;

// How the scene's edges are softened.
enum class AntiAliasing {
    None,
    // A band along each silhouette and sharp fold of the opaque meshes, blended over the
    // scene: on a software rasteriser it touches only the pixels at edges, where
    // multisampling (or a pass over the whole picture) costs several frames' worth.
    Edges,
    // 4 samples a pixel (fewer where GL offers fewer) in a framebuffer of its own, resolved
    // into the window.
    Multisample,
};

class GlRenderer : public Renderer {
public:
    // Needs a current context. Shaders are read from `shaderFolder`; only those the chosen
    // anti-aliasing needs are built. With a `programCache` folder, linked programs are kept
    // there and later runs load them (GlProgramCache). nullptr and a message when a function
    // is missing or a shader does not build.
    static std::unique_ptr<GlRenderer> Create(bool gles, const std::string& shaderFolder,
                                              AntiAliasing antiAliasing, std::string& error,
                                              const std::string& programCache = {});
    ~GlRenderer() override;

    void Render(Scene& scene) override;
    // The frame just drawn, before the buffers are swapped: RGB rows from the top.
    void ReadFrame(int& width, int& height, std::vector<uint8_t>& rgb);
    // The same a row at a time (y from the top, width * 3 bytes), so that a screenshot never
    // holds the picture whole.
    void FrameSize(int& width, int& height);
    void ReadFrameRow(int y, uint8_t* rgb);
    // Waits until GL has finished drawing (timing).
    void Finish() { gl_.Finish(); }

    struct Stats {
        int drawCalls = 0; // meshes, effects and UI
        int instances = 0;
        int edgeDrawCalls = 0;
    };
    const Stats& LastFrame() const { return stats_; }
    // Samples a pixel of the scene: 1 without multisampling.
    int Samples() const { return samples_; }
    AntiAliasing GetAntiAliasing() const { return antiAliasing_; }
    // Programs built so far that were loaded from the program cache.
    int ProgramsFromCache() const;

private:
    // One mesh renderer this frame: what it is drawn with and its model matrix packed as
    // four columns, the w of the first three holding 1 / scale^2.
    struct Instance {
        float columns[16];
    };
    struct DrawItem {
        const Material* material;
        const Mesh* mesh;
        Vec3 position;
        float depth;
        Instance instance;
    };
    // A mesh renderer as last drawn, kept while its pose (world version), mesh, material and
    // visibility stay the same.
    struct Cached {
        const MeshRenderer* renderer = nullptr;
        uint64_t version = 0;
        const Material* material = nullptr;
        const Mesh* mesh = nullptr;
        bool drawn = false, blended = false;
        Vec3 position;
        Instance instance;
    };
    // A run of items of one material and mesh: one instanced draw.
    struct Batch {
        uint32_t begin, end;
        float nearest;
    };
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
        // Its outline for edge smoothing, made on first use.
        GLuint edgeVao = 0, edgeVertices = 0, edgeIndices = 0;
        GLsizei edgeIndexCount = 0;
        bool edgesMade = false;
    };
    // Uniforms shared by the lit mesh and edge programs.
    struct LitUniforms {
        GLint viewProjection, color, emission, unlit, specular, shininess, toLight, lightColor,
            ambient, cameraPosition, screen;
    };
    struct Texture {
        GLuint id = 0;
        uint64_t version = 0;
        std::weak_ptr<const Image> image;
    };

    GlRenderer() = default;
    bool Init(bool gles, const std::string& shaderFolder, AntiAliasing antiAliasing,
              const std::string& programCache, std::string& error);
    static LitUniforms LitUniformsOf(const GlProgram& program);
    // Binds the framebuffer the scene is drawn into, made or resized to the screen.
    void BindSceneTarget(int width, int height);
    void ResolveSceneTarget(int width, int height);
    void DrawScene(Scene& scene, const Camera& camera);
    // The opaque and blended mesh batches of this frame's staged instances.
    // Uploads staging_ at instance firstStaged (the opaque instances before it are on the
    // GPU already), then draws.
    void DrawMeshes(Scene& scene, const Mat4& viewProjection, Vec3 eye, size_t firstStaged);
    // Splits sorted items into runs of one material and mesh.
    void MakeBatches(const std::vector<DrawItem>& items);
    void DrawBatches(const std::vector<DrawItem>& items, size_t firstInstance, bool blended);
    // The smoothing bands over the opaque batches just drawn.
    void DrawEdges(const std::vector<DrawItem>& items);
    void SetFrameUniforms(const LitUniforms& uniforms, const Mat4& viewProjection,
                          const LightingSettings& light, Vec3 eye);
    void UseMaterial(const LitUniforms& uniforms, const Material& material);
    // Points the instance attributes (model matrix columns) of the bound VAO at a batch.
    void BindInstances(size_t firstInstance);
    const GpuMesh& Upload(const Mesh& mesh);
    const GpuMesh& UploadEdges(const Mesh& mesh);
    void DrawUi(const UiDrawList& ui, int width, int height);
    GLuint TextureOf(const std::shared_ptr<const Image>& image);
    bool PlainUiReady();

    GlApi gl_;
    GlProgramCache programCache_;
    GlProgram meshProgram_;
    GlProgram uiProgram_;
    // Plain UI quads, compiled when the first is drawn.
    GlProgram uiPlainProgram_;
    GLint uiPlainProjection_ = -1;
    GlProgram edgeProgram_;
    GlEffects effects_;
    GlShadows shadows_;
    LitUniforms meshUniforms_{};
    LitUniforms edgeUniforms_{};
    struct {
        GLint projection, texture, alphaOnly;
    } uiUniforms_{};

    Material defaultMaterial_;
    std::vector<GpuMesh> gpuMeshes_; // by mesh id
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    std::vector<DrawItem> opaque_;
    std::vector<DrawItem> blended_;
    std::vector<Instance> staging_;
    std::vector<Batch> batches_;
    std::vector<Cached> cache_;
    uint64_t cacheRevision_ = ~uint64_t(0);
    bool opaqueUploaded_ = false;

    AntiAliasing antiAliasing_ = AntiAliasing::None;
    int samples_ = 1;
    GLuint sceneFramebuffer_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;

    GLuint uiVao_ = 0, uiVertices_ = 0, uiIndices_ = 0;
    size_t uiVertexCapacity_ = 0, uiIndexCapacity_ = 0;
    GLuint whiteTexture_ = 0;
    std::unordered_map<const Image*, Texture> textures_;
    std::vector<uint8_t> rowPixels_;
    long framesSincePurge_ = 0;

    Stats stats_;
};

} // namespace rv
