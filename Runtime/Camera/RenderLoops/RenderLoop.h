#pragma once
// The per-camera render-loop state and the step between culling and drawing: one record per (renderer,
// material slot) of the camera's visible list, split into the opaque queues (up to 2500) and the
// transparent ones, then the opaque pass, the skybox and the opaque-stage image effects, and the
// transparent pass, each through the loop of the rendering path. Main thread, with the drawing context
// current.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Shadows.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"
#include "core-math/Vector3.h"

class Camera;
class ForwardRenderLoop;
class RenderTexture;
class Shader;
class VertexLitRenderLoop;
struct VisibleRendererRecord;
namespace Halvo
{
class Material;
}

typedef std::vector<VisibleRendererRecord> VisibleRendererList;

// One drawn (renderer, material slot).
struct RenderObjectRecord
{
    // Never null: the default material stands in for an empty slot.
    Halvo::Material* material;
    int16_t queueIndex;
    int16_t subsetIndex;
    uint16_t sourceMaterialIndex;
    // 255 none.
    uint16_t lightmapIndex;
    // 0 when not statically batched.
    int32_t staticBatchIndex;
    // Larger is nearer.
    float sortDistance;
    // Minus the view-space z of the bounds centre.
    float viewDepth;
    const VisibleRendererRecord* visibleRecord;
    Shader* shader;
};

typedef dynamic_array<RenderObjectRecord> RenderObjectList;

enum
{
    kRenderLoopQueueSplit = 2500,
    kRenderLoopOpaqueEnd = 2501,
    kRenderLoopTransparentEnd = 5000,
    kRenderLoopMaxTemporaries = 8
};

enum RenderingPathKind
{
    kRenderingPathVertexLit = 0,
    kRenderingPathForward = 1,
    kRenderingPathPrepass = 2
};

// Owned by its camera for the camera's lifetime.
class RenderLoopContext
{
public:
    explicit RenderLoopContext(Camera& camera);
    ~RenderLoopContext();
    RenderLoopContext(const RenderLoopContext&) = delete;
    RenderLoopContext& operator=(const RenderLoopContext&) = delete;

    static RenderLoopContext* Create(Camera& camera);
    static void Destroy(RenderLoopContext* context);

    Camera& GetCamera() const { return *m_Camera; }

    // Per-render state from the camera; both record arrays emptied (capacity kept).
    void Prepare(bool skipCameraRenderables);
    // One record per slot of every visible renderer whose scale is not zero, in list order.
    void BuildRecords(const VisibleRendererList& visible);

    // The image-effect targets of this render (none without filters unless forced).
    void PrepareImageEffectTargets(bool needsOpaqueTarget, bool hdr);
    // The texture the scene draws into while filters run; null otherwise.
    RenderTexture* GetFirstImageEffectTexture() const { return m_ImageFilters.GetFirstTexture(); }
    // One stage of the camera's image effects: grabs what a camera drew straight to its target, runs the
    // stage's filters, and after the opaque stage points the camera at the texture the transparent
    // queues draw into.
    void ApplyImageEffects(RenderTexture* target, bool opaqueStage);
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    // Gives back the borrowed textures and the shader grab textures.
    void ReleaseTemporaries();
    // Borrowed for this render; given back by ReleaseTemporaries. False when all slots are taken.
    bool AddTemporary(RenderTexture* texture);
    int GetTemporaryCount() const { return m_TemporaryCount; }

    // Counters the camera's steps leave for tests and statistics.
    int GetPreparedCount() const { return m_Prepared; }
    int GetFinalStageCount() const { return m_FinalStages; }
    int GetOpaqueStageCount() const { return m_OpaqueStages; }

    ForwardRenderLoop& GetForwardLoop() { return *m_ForwardLoop; }
    VertexLitRenderLoop& GetVertexLitLoop() { return *m_VertexLitLoop; }

    Camera* m_Camera;
    ShadowCullData* m_ShadowCullDataPtr;
    Matrix4x4f m_ViewMatrix;
    Rectf m_RenderRect;
    Vector3f m_CameraPosition;
    bool m_SortByViewDepth;
    bool m_SkipCameraRenderables;
    int32_t m_FirstQueue;
    int32_t m_LastQueue;
    RenderLoopContext* m_Self;
    ShadowCullData m_ShadowCullData;
    RenderObjectList m_OpaqueObjects;
    RenderObjectList m_TransparentObjects;
    ForwardRenderLoop* m_ForwardLoop;
    VertexLitRenderLoop* m_VertexLitLoop;
    RenderTexture* m_Temporaries[kRenderLoopMaxTemporaries];
    int32_t m_TemporaryCount;
    ImageFilters m_ImageFilters;

private:
    int m_Prepared = 0;
    int m_FinalStages = 0;
    int m_OpaqueStages = 0;
};

// The whole selection step: records, the opaque pass, skybox and opaque-stage effects, the transparent
// pass. Path 1 is forward, 2 is refused (logged), anything else vertex lit.
void DoRenderLoop(RenderLoopContext& context, int renderingPath, const VisibleRendererList& visible,
                  bool skipCameraRenderables);

// Draws the visible list with every material's shader replaced (ReplacementRenderLoop.cpp); a non-empty tag
// picks the replacement subshader by the tag's value in each object's own shader.
void RenderWithReplacementShader(Camera& camera, const VisibleRendererList& visible, Shader* shader,
                                 const char* tag);

// The flat-colour drawing of the visible list through the installed solid-colour program, for tools and
// tests that install it as the camera's render callback (SetCameraRenderCallback).
void DrawVisibleWithSolidColor(Camera& camera);

// The texture-combiner reuse flag the vertex-lit loop holds while it draws runs of objects.
void SetCombinerReuse();
void ClearCombinerReuse();
bool IsCombinerReuse();
