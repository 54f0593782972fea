#pragma once
// A camera: a behaviour that, while enabled on an active game object, is in the render manager's lists.
// It owns the viewing parameters, keeps its matrices lazily (world-to-camera from the transform, the
// projection from its parameters until an explicit one is set, world-to-clip as their product), converts
// between screen, viewport and world points, fills the culling input of each cull, and runs its own cull
// and render steps: target and viewport setup, clear, the render loop (RenderLoops/RenderLoop.h) and the
// overlay passes. Main thread only.

#include <string>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Shaders/CameraStepHooks.h"
#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Ray.h"
#include "core-math/Rect.h"
#include "core-math/Vector4.h"

class Camera;
class Culler;
struct VisibleRendererRecord;
class RenderLoopContext;
struct ImageFilterEntry;
class Shader;
namespace Halvo
{
class Material;
}

// Draws instead of the render loop (tests, tools); null restores the loop.
typedef void (*CameraRenderCallback)(Camera& camera);

enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4
};

enum RenderingPath
{
    kRenderPathPlayerSetting = -1,
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathDeferredLighting = 2
};

enum CameraRenderFlags
{
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4
};

// The rotation of the camera-to-world matrix (translation cleared) times the scale (1, -1, 1): the matrix
// reflection shaders read as "_Reflection".
Matrix4x4f MakeCameraReflectionMatrix(const Matrix4x4f& cameraToWorldNoScale);

// (d, 1/d, s, 1/s) with both times clamped to 0.005..0.2, so shaders never divide by a frame of zero.
Vector4f MakeDeltaTimeParam(float deltaTime, float smoothDeltaTime);

// The depth of nested camera cull and render steps; the culler tells flushes during rendering by it.
int GetCameraRenderingDepth();

class Camera : public Behaviour
{
public:
    explicit Camera(MemoryLabel label);
    // Releases the depth textures and leaves the render manager's lists.
    ~Camera() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    // Parameters. Each setter marks what it invalidates.
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    float GetDepth() const { return m_Depth; }
    // An enabled camera on an active game object is re-sorted in the render manager at once.
    void SetDepth(float depth);
    bool IsOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float degrees);
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees) { SetFov(degrees); }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearClip);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farClip);
    int GetRenderingPathSetting() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool occlusion) { m_OcclusionCulling = occlusion; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }

    // The target texture, or null when the camera draws to the screen.
    RenderTexture* GetTargetTexture() const;
    // A listed camera is taken out of the render manager and added again, so it moves between the
    // on-screen and off-screen lists.
    void SetTargetTexture(RenderTexture* texture);
    // The texture the render in progress draws into; null is the back buffer.
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    // The image filters point the render at the texture the transparent queues draw into.
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // The face drawn into when the target is a cube map; -1 otherwise.
    int GetTargetCubeFace() const { return m_TargetCubeFace; }
    Shader* GetReplacementShader() const;
    void SetReplacementShader(Shader* shader, const std::string& tag);

    // The world position of the transform; the origin without one.
    Vector3f GetPosition() const;
    const Vector3f& GetVelocity() const { return m_Velocity; }

    const Matrix4x4f& GetProjectionMatrix() const;
    // An explicit projection: stays for the camera's lifetime.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // Back to the projection from the parameters (tools; no script reaches it).
    void ResetProjectionMatrix();
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    bool IsProjectionMatrixDirty() const { return m_DirtyProjectionMatrix; }
    bool IsWorldToClipMatrixDirty() const { return m_DirtyWorldToClipMatrix; }
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    // Projection matrices of the camera's kind with other planes; the cache is untouched.
    Matrix4x4f CalculateProjectionMatrix(float nearPlane, float farPlane) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;

    // The pixel rectangle within the target or the render manager's window (Rectf() without either).
    Rectf GetPixelRect(bool ignoreWindowOrigin = false) const;
    static Rectf GetCameraOrWindowRect(const Camera* camera);
    float GetAspect() const { return m_Aspect; }
    void ResetAspect();
    void ResetAspectIfAutomatic();

    bool IsValidToRender() const;
    // The path actually drawn: the player setting for -1, forward for deferred, vertex lit without shaders.
    int GetRenderingPath() const;

    Vector3f ScreenToViewportPoint(const Vector3f& s) const;
    Vector3f ScreenToWorldPoint(const Vector3f& s) const;
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* canProject = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    Ray ScreenPointToRay(const Vector3f& s) const;
    float GetFarPlaneWorldWidth() const;

    void CalculateCullingParameters(CullingParameters& parameters, bool occlusion) const;
    void FillCullingParameters(CullingParameters& parameters, bool occlusion, const Plane* planes,
                               int planeCount) const;

    // The frame steps.
    void Cull();
    void Render(int renderFlags, Shader* replacementShader, const std::string& replacementTag);
    // The render of the render manager's passes: flags 2, no replacement.
    void Render() { Render(kRenderFlagSetRenderTarget, nullptr, std::string()); }
    void SetupRender(int renderFlags);
    void DoRender(CameraRenderCallback callback, bool noCallbacks, Shader* replacementShader,
                  const std::string& replacementTag);
    Rectf GetRenderRectangle() const;
    static void ClearTarget(uint32_t clearFlags, const Rectf& rect, const ColorRGBAf& color, bool hasSkybox);
    Halvo::Material* GetSkyboxMaterial() const;
    // The sky of the skybox material when the camera clears with a skybox; nothing otherwise.
    void RenderSkybox();
    void RenderDepthTextures();
    void ReleaseDepthTextures();
    // Draws the visible list with the shader as replacement into a temporary texture held in field, then
    // binds it to the global texture property; nothing without a shader or a temporary.
    void RenderDepthTexture(RenderTexture*& field, int colorFormat, Shader* shader, const ColorRGBAf& clearColor,
                            const char* propertyName);
    void SetCameraShaderProps();
    bool IsHDREnabledThisFrame() const;
    // What the render in progress decided in SetupRender.
    bool GetHDRThisFrame() const { return m_HDRThisFrame; }
    bool GetImageEffectTargetThisFrame() const { return m_ImageEffectTargetThisFrame; }
    bool GetStraightToTargetThisFrame() const { return m_StraightToTargetThisFrame; }
    bool NeedsImageEffectTarget() const;
    bool RendersStraightToTarget(bool needsImageEffectTarget) const;

    RenderLoopContext& GetRenderLoopContext() const { return *m_RenderLoop; }
    // Forward to the image filters of the render-loop context.
    void AddImageFilter(const ImageFilterEntry& filter);
    void RemoveImageFilter(const ImageFilterEntry& filter);
    // Made on the first cull; owned by the camera.
    Culler& GetCuller();
    // The renderers the last cull found; emptied at the start of every cull.
    const std::vector<VisibleRendererRecord>& GetVisibleRenderers() const { return m_VisibleList; }

    // Renderers drawn by this camera only, in its next render; the camera owns them (made with HALVO_NEW
    // under kMemRenderer) and deletes them at the end of that render.
    void AddIntermediateRenderer(IntermediateRenderer& renderer) { m_IntermediateRenderers.push_back(&renderer); }
    IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // The depth textures of the render in progress; null outside a render or when not asked for.
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Camera; }
    static const char* GetClassStringStatic() { return "Camera"; }
    static void InitializeClass();
    // The transform moved: world-to-camera and world-to-clip are redone on next use.
    void SetTransformDirty();

private:
    void MarkAllMatricesDirty();
    void MarkProjectionDirty();

    std::vector<VisibleRendererRecord> m_VisibleList;
    Culler* m_Culler;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    IntermediateRendererList m_IntermediateRenderers;
    uint32_t m_CullingMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize;
    float m_FieldOfView;
    float m_NearClip;
    float m_FarClip;
    int m_RenderingPath;
    float m_LayerCullDistances[32];
    bool m_LayerCullSpherical;
    float m_Aspect;
    int m_TransparencySortMode;
    RenderLoopContext* m_RenderLoop;
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitAspect;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    PPtr<RenderTexture> m_TargetTexture;
    bool m_HDR;
    bool m_HDRThisFrame;
    bool m_ImageEffectTargetThisFrame = false;
    bool m_StraightToTargetThisFrame = false;
    RenderTexture* m_CurrentTargetTexture;
    int m_TargetCubeFace;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    uint32_t m_DepthTextureMode;
    RenderTexture* m_DepthTexture;
    RenderTexture* m_DepthNormalsTexture;
};

template <class TransferFunction> inline void Camera::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_Bits");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_HDR, "m_HDR");
}

// The colour the stand-in drawing gives every mesh.
ColorRGBAf GetStandInMeshColor();
void SetCameraRenderCallback(CameraRenderCallback callback);
CameraRenderCallback GetCameraRenderCallback();

// Registers Behaviour (and its bases) first when they are missing.
void RegisterClass_Camera();
