/*
 * Turns a camera's settings into matrices, culling parameters and device state, and draws a frame
 * with them. Cull fills m_VisibleList and must run before Render, which draws that list: depth
 * textures first, then SetupRender for target and matrices, DoRender for the clear and the render
 * loop, and last the image effects and GUI layer. Matrices are cached and rebuilt on request after
 * a setter or a transform message marks them dirty. Steps supplied by other systems go through
 * gHooks, whose entries may be null.
 */
#include "Runtime/Camera/Camera.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
// RenderSettings.h reads Texture2D without including it.
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Shader.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/ColorSpace.h"

namespace
{
const char* const kCameraFile = "Runtime/Camera/Camera";

// DoRender runs the callback passed to it as an argument, not this one.
CameraRenderCallback gRenderCallback = nullptr;
// Read through a reference: the hooks live below, where the shader library fills them.
const CameraStepHooks& gHooks = GetCameraStepHooks();
// Pairs every raise of the rendering depth with its lower, whatever path a step leaves by.
struct RenderingDepthScope
{
    RenderingDepthScope() { RaiseRenderingDepth(); }
    ~RenderingDepthScope() { LowerRenderingDepth(); }
    RenderingDepthScope(const RenderingDepthScope&) = delete;
    RenderingDepthScope& operator=(const RenderingDepthScope&) = delete;
};

const QualitySetting* CurrentQuality()
{
    QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? &settings->GetCurrent() : nullptr;
}

int CurrentAntiAliasing()
{
    const QualitySetting* quality = CurrentQuality();
    return quality != nullptr ? quality->antiAliasing : 0;
}

// The range check comes first because callers pass -1 for "no format", which must not index the
// table.
bool SupportsRenderTextureFormat(int format)
{
    return format >= 0 && format < kRenderTextureFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}

// Render-texture formats of the depth passes: depth, and 32-bit colour for depth and normals.
const int kDepthTextureFormat = 1;
const int kDepthNormalsTextureFormat = 0;
// The desktop OpenGL renderer kind; no such device is built, but its binding rule is the GL devices' one.
const int kDesktopOpenGLRenderer = 10;

enum
{
    kDepthTextureModeDepth = 1,
    kDepthTextureModeDepthNormals = 2
};

// Null when the hook is not installed; RenderDepthTexture then returns before it acquires a
// buffer.
Shader* FindDepthShader(const char* name)
{
    return gHooks.findShader != nullptr ? gHooks.findShader(name) : nullptr;
}

// The sRGB curve up to 1 and a plain 2.4 power above it, so colours brighter than 1 are not cut
// off. The two meet at 1. An input of 0.5 gives (0.555 / 1.055) to the power 2.4, about 0.214.
float GammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}


// The cast relies on InitializeClass registering this function for CLASS_Camera.
void OnCameraTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->SetTransformDirty();
}

template <class T> void TypeTreeBasic(TypeTreeTransfer& transfer, T& field, const char* name, const char* type,
                                      uint32_t flags)
{
    transfer.BeginTransfer(name, type, &field, flags);
    transfer.TransferBasicData(field);
    transfer.EndTransfer();
}
} // namespace

namespace
{
// The lower bound keeps the reciprocal finite when no time has passed.
float ClampDelta(float value)
{
    return value < 0.005f ? 0.005f : (value > 0.2f ? 0.2f : value);
}
} // namespace

// Each time is followed by its reciprocal. A delta of 0 and a smooth delta of 0.5 are clamped to
// 0.005 and 0.2, which gives (0.005, 200, 0.2, 5).
Vector4f MakeDeltaTimeParam(float deltaTime, float smoothDeltaTime)
{
    const float d = ClampDelta(deltaTime);
    const float s = ClampDelta(smoothDeltaTime);
    return Vector4f(d, 1.0f / d, s, 1.0f / s);
}

// Clearing the fourth column's upper three values drops the position, and multiplying by the flip
// on the right negates the y column of the remaining rotation.
Matrix4x4f MakeCameraReflectionMatrix(const Matrix4x4f& cameraToWorldNoScale)
{
    Matrix4x4f rotation = cameraToWorldNoScale;
    rotation.Get(0, 3) = 0.0f;
    rotation.Get(1, 3) = 0.0f;
    rotation.Get(2, 3) = 0.0f;
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    Matrix4x4f result;
    MultiplyMatrices4x4(&rotation, &flip, &result);
    return result;
}

int GetCameraRenderingDepth()
{
    return GetRenderingDepth();
}

Camera::Camera(MemoryLabel label)
    : Behaviour(label), m_Culler(nullptr), m_ClearFlags(kCameraClearSkybox), m_BackGroundColor(),
      m_NormalizedViewPortRect(0.0f, 0.0f, 0.0f, 0.0f), m_IntermediateRenderers(kMemDynamicArray), m_CullingMask(0xFFFFFFFFu), m_Depth(0.0f),
      m_Velocity(0, 0, 0), m_LastPosition(0, 0, 0), m_OrthographicSize(100.0f), m_FieldOfView(60.0f),
      m_NearClip(0.3f), m_FarClip(1000.0f), m_RenderingPath(kRenderPathPlayerSetting), m_LayerCullSpherical(false),
      m_Aspect(1.0f), m_TransparencySortMode(0), m_RenderLoop(nullptr), m_DirtyWorldToCameraMatrix(true),
      m_DirtyProjectionMatrix(true), m_DirtyWorldToClipMatrix(true), m_ImplicitWorldToCameraMatrix(true),
      m_ImplicitProjectionMatrix(true), m_ImplicitAspect(true), m_Orthographic(false), m_OcclusionCulling(true),
      m_HDR(false), m_HDRThisFrame(false), m_CurrentTargetTexture(nullptr), m_TargetCubeFace(-1),
      m_DepthTextureMode(0), m_DepthTexture(nullptr), m_DepthNormalsTexture(nullptr)
{
    // Without spherical culling, 0 means that the layer is culled at the far clip plane.
    for (float& distance : m_LayerCullDistances)
        distance = 0.0f;
    m_VisibleList.reserve(200);
    m_RenderLoop = new RenderLoopContext(*this);
    // The initialiser list leaves a viewport of zero size, which IsValidToRender refuses; Reset
    // sets the full 0 to 1 rectangle.
    Reset();
}

Camera::~Camera()
{
    ReleaseDepthTextures();
    // AddToManager handed this object to the manager, so the entry has to go before the memory
    // does. The manager itself may already be gone.
    RenderManager* manager = GetRenderManagerPtr();
    if (manager != nullptr)
        manager->RemoveCamera(*this);
    DeleteIntermediateRenderers(m_IntermediateRenderers, 0);
    delete m_Culler;
    delete m_RenderLoop;
}

int Camera::GetClassID() const
{
    return CLASS_Camera;
}

void Camera::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Camera::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Camera::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
}

// Built by hand: TypeTreeBasic opens, describes and closes a plain field, while the colour, the
// rectangle, the mask and the texture reference open a node of their own and nest their parts in
// it. Every BeginTransfer needs its EndTransfer, or the fields that follow end up one level too
// deep.
void Camera::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(2);
    Behaviour::Transfer(transfer);
    TypeTreeBasic(transfer, m_ClearFlags, "m_ClearFlags", "unsigned int", 0x800);
    transfer.BeginTransfer("m_BackGroundColor", "ColorRGBA", &m_BackGroundColor, 0x800 | 0x200000);
    TypeTreeBasic(transfer, m_BackGroundColor.r, "r", "float", 1);
    TypeTreeBasic(transfer, m_BackGroundColor.g, "g", "float", 1);
    TypeTreeBasic(transfer, m_BackGroundColor.b, "b", "float", 1);
    TypeTreeBasic(transfer, m_BackGroundColor.a, "a", "float", 1);
    transfer.EndTransfer();
    transfer.BeginTransfer("m_NormalizedViewPortRect", "Rectf", &m_NormalizedViewPortRect, 0);
    transfer.SetVersion(2);
    TypeTreeBasic(transfer, m_NormalizedViewPortRect.x, "x", "float", 0);
    TypeTreeBasic(transfer, m_NormalizedViewPortRect.y, "y", "float", 0);
    TypeTreeBasic(transfer, m_NormalizedViewPortRect.width, "width", "float", 0);
    TypeTreeBasic(transfer, m_NormalizedViewPortRect.height, "height", "float", 0);
    transfer.EndTransfer();
    TypeTreeBasic(transfer, m_NearClip, "near clip plane", "float", 0);
    TypeTreeBasic(transfer, m_FarClip, "far clip plane", "float", 0);
    TypeTreeBasic(transfer, m_FieldOfView, "field of view", "float", 0x800);
    TypeTreeBasic(transfer, m_Orthographic, "orthographic", "bool", 0);
    // A bool takes one byte; the padding puts the float that follows back on an aligned position.
    transfer.Align();
    TypeTreeBasic(transfer, m_OrthographicSize, "orthographic size", "float", 0);
    TypeTreeBasic(transfer, m_Depth, "m_Depth", "float", 0);
    transfer.BeginTransfer("m_CullingMask", "BitField", &m_CullingMask, 0);
    transfer.SetVersion(2);
    TypeTreeBasic(transfer, m_CullingMask, "m_Bits", "UInt32", 0x400001);
    transfer.EndTransfer();
    TypeTreeBasic(transfer, m_RenderingPath, "m_RenderingPath", "int", 0);
    transfer.BeginTransfer("m_TargetTexture", PPtr<RenderTexture>::GetTypeString(), &m_TargetTexture, 0);
    transfer.TransferPPtr(m_TargetTexture);
    transfer.EndTransfer();
    TypeTreeBasic(transfer, m_HDR, "m_HDR", "bool", 0);
    transfer.EndTransfer();
}

void Camera::InitializeClass()
{
    // Tools that start the classes without a message table send no messages.
    if (kTransformChanged.messageIndex < 0)
        return;
    // This message is how a moved transform reaches SetTransformDirty. The getters test the dirty
    // flags and do not compare the transform with the cached matrix.
    RegisterMessageCallback(CLASS_Camera, kTransformChanged, &OnCameraTransformChanged, ParameterTypeInt);
}

// The projection does not depend on the transform, so its cached matrix stays valid.
void Camera::SetTransformDirty()
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::PostLoad(int mode)
{
    Behaviour::PostLoad(mode);
    // Taken out and added again so that AddCamera sees the values just loaded.
    if ((mode & 1) == 0 && IsAddedToManager())
    {
        RemoveFromManager();
        AddToManager();
    }
    // Loading writes the fields directly and bypasses the setters that would have marked the
    // matrices.
    MarkAllMatricesDirty();
    ResetAspectIfAutomatic();
    // These checks only warn. IsHDREnabledThisFrame decides anew for each frame, so m_HDR keeps
    // its stored value.
    if (m_HDR)
    {
        if (CurrentAntiAliasing() > 0 && GetRenderingPath() == kRenderPathForward)
            LogMessage("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                       "will render without HDR buffers. Disable Antialiasing in the Quality settings if you "
                       "want to use HDR.",
                       0, kCameraFile, __LINE__, kLogModeWarning, GetInstanceID());
        GfxDevice* device = GetGraphicsDevice();
        // Without a device the format is -1, which fails the support check, so the warning is
        // logged then too.
        const int hdrFormat = device != nullptr ? device->GetDefaultHDRRTFormat() : -1;
        if (!SupportsRenderTextureFormat(hdrFormat))
            LogMessage("HDR RenderTexture format is not supported on this platform. This camera will render "
                       "without HDR buffers.",
                       0, kCameraFile, __LINE__, kLogModeWarning, GetInstanceID());
    }
}

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    if (m_RenderingPath > 2)
        m_RenderingPath = 2;
    // The near plane is corrected before the far plane, which is measured from it: a perspective
    // camera loaded with 0 and 0 ends up with 0.01 and 0.02. An orthographic camera may keep a
    // near plane of zero or below.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

// The culling mask, layer distances, occlusion switch, target texture and replacement shader keep
// their values. The aspect becomes 1 until ResetAspectIfAutomatic runs, as it does in PostLoad and
// AddToManager.
void Camera::Reset()
{
    Behaviour::Reset();
    m_ClearFlags = kCameraClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_OrthographicSize = 100.0f;
    m_RenderingPath = kRenderPathPlayerSetting;
    m_Aspect = 1.0f;
    m_TransparencySortMode = 0;
    m_Orthographic = false;
    m_HDR = false;
    MarkAllMatricesDirty();
}

void Camera::AddToManager()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager != nullptr)
        manager->AddCamera(*this);
    ResetAspectIfAutomatic();
    // Velocity restarts from the present position, so the first Render after the camera is listed
    // does not measure a jump from wherever it was last drawn.
    m_Velocity = Vector3f(0, 0, 0);
    m_LastPosition = GetPosition();
}

// Made on first use and kept until the destructor, so a camera that never culls allocates none.
Culler& Camera::GetCuller()
{
    if (m_Culler == nullptr)
        m_Culler = new Culler();
    return *m_Culler;
}

void Camera::RemoveFromManager()
{
    // The culler is flushed but not deleted; a camera that is listed again reuses it.
    if (m_Culler != nullptr)
        m_Culler->Flush();
    RenderManager* manager = GetRenderManagerPtr();
    if (manager != nullptr)
        manager->RemoveCamera(*this);
}

void Camera::MarkAllMatricesDirty()
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// World-to-clip is the product of projection and view, so it goes stale with the projection. The
// view matrix stays valid.
void Camera::MarkProjectionDirty()
{
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// The automatic aspect follows the new rectangle. With an aspect that is not automatic, neither
// the aspect nor the projection changes.
void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    ResetAspectIfAutomatic();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    // An active, enabled camera is listed again so that AddCamera sees the new depth; this also
    // restarts its velocity. An inactive or disabled one just stores the value.
    if (gameObject != nullptr && gameObject->IsActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

// While a matrix set by SetProjectionMatrix is in force, the new angle does not show in
// GetProjectionMatrix until ResetProjectionMatrix is called. The same holds for the other
// projection setters.
void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

// Stored as given, without the limits of CheckConsistency. A near plane at or beyond the far plane
// makes IsValidToRender refuse the camera.
void Camera::SetNear(float nearClip)
{
    m_NearClip = nearClip;
    MarkProjectionDirty();
}

void Camera::SetFar(float farClip)
{
    m_FarClip = farClip;
    MarkProjectionDirty();
}

// The array must hold 32 floats, one for each layer. No cached matrix depends on them, so nothing
// is marked dirty.
void Camera::SetLayerCullDistances(const float distances[32])
{
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

// The texture is looked up by its ID at each call and no pointer is kept, so callers must handle
// null; GetPixelRect then uses the window.
RenderTexture* Camera::GetTargetTexture() const
{
    return DynamicObjectCast<RenderTexture>(Object::FindLoadedObjectByID(m_TargetTexture.GetInstanceID()));
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    // A listed camera leaves the manager before its target changes and returns afterwards, so it
    // is removed under the old target and added under the new one. AddToManager also recomputes an
    // automatic aspect from the new target's size.
    const bool listed = IsAddedToManager();
    if (listed)
        RemoveFromManager();
    m_TargetTexture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    if (listed)
        AddToManager();
}

Shader* Camera::GetReplacementShader() const
{
    return DynamicObjectCast<Shader>(Object::FindLoadedObjectByID(m_ReplacementShader.GetInstanceID()));
}

// Render uses this pair when its caller passes no shader. Null goes back to normal shading.
void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader.SetInstanceID(shader != nullptr ? shader->GetInstanceID() : 0);
    m_ReplacementTag = tag;
}

Vector3f Camera::GetPosition() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentExactType<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Matrix4x4f Camera::CalculateProjectionMatrix(float nearPlane, float farPlane) const
{
    Matrix4x4f matrix;
    if (m_Orthographic)
    {
        matrix.SetZero();
        // The orthographic size is half the visible height: with size 100 and aspect 1.5, y = 100
        // and x = 150 land on the clip edge 1.
        matrix.Get(0, 0) = 1.0f / (m_OrthographicSize * m_Aspect);
        matrix.Get(1, 1) = 1.0f / m_OrthographicSize;
        // View space looks along negative z, so these two terms map z = -nearPlane to -1 and z =
        // -farPlane to 1.
        matrix.Get(2, 2) = -2.0f / (farPlane - nearPlane);
        matrix.Get(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
        matrix.Get(3, 3) = 1.0f;
    }
    else
        matrix.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
    return matrix;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    // The cache is refreshed inside a const getter. An explicit matrix is returned as it was set,
    // even when the dirty flag is up.
    if (m_ImplicitProjectionMatrix && m_DirtyProjectionMatrix)
    {
        m_ProjectionMatrix = CalculateProjectionMatrix(m_NearClip, m_FarClip);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    MarkProjectionDirty();
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_ImplicitWorldToCameraMatrix && m_DirtyWorldToCameraMatrix)
    {
        // The transform looks along its positive z and view space along negative z, so a point 5
        // units ahead gets z = -5. The scale is left out, because a scaled game object must not
        // scale the view.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Halvo::GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponentExactType<Transform>() : nullptr;
        if (transform != nullptr)
        {
            const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrixNoScale();
            MultiplyMatrices4x4(&flip, &worldToLocal, &m_WorldToCameraMatrix);
        }
        else
            m_WorldToCameraMatrix = flip;
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    // Each getter clears just its own flag. Reading the view matrix first therefore does not hide
    // a change from this product, whose flag was raised together with the others.
    if (m_DirtyWorldToClipMatrix || m_DirtyWorldToCameraMatrix || (m_ImplicitProjectionMatrix && m_DirtyProjectionMatrix))
    {
        MultiplyMatrices4x4(&GetProjectionMatrix(), &GetWorldToCameraMatrix(), &m_WorldToClipMatrix);
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

// Inverted anew on every call. The z flip is part of the result, so its third column points
// backwards, away from what the camera sees.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4Full(GetWorldToCameraMatrix(), cameraToWorld);
    return cameraToWorld;
}

// For an explicit matrix the distance is recovered from the clip planes: the near plane is the
// fourth row plus the third. A perspective matrix for near 1 and far 3 has z and w terms of -2 and
// -3 in its third row and -1 and 0 in its fourth, which gives 3 / 3 = 1. Matrices with
// off-diagonal terms answer the near setting instead.
float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjectionMatrix)
        return m_NearClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    const bool offDiagonal = m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f ||
                             m.Get(1, 2) != 0.0f || m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f;
    if (offDiagonal)
        return m_NearClip;
    const Vector3f normal(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(normal);
}

// The same recovery with the fourth row minus the third. In the example of near 1 and far 3 the
// normal is -1 + 2 = 1 and the offset 0 + 3, so the answer is 3.
float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjectionMatrix)
        return m_FarClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    const bool offDiagonal = m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f ||
                             m.Get(1, 2) != 0.0f || m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f;
    if (offDiagonal)
        return m_FarClip;
    const Vector3f normal(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(normal);
}

// Scales the viewport fractions by the target's size and cuts the result to the target. A viewport
// of (0.5, 0, 1, 1) on an 800 x 600 window at the origin gives x 400 and width 400, not 800. A
// rectangle wholly outside ends with width or height 0, never negative.
Rectf Camera::GetPixelRect(bool ignoreWindowOrigin) const
{
    Rectf base;
    RenderTexture* target = GetTargetTexture();
    if (target != nullptr)
        base = Rectf(0.0f, 0.0f, static_cast<float>(target->GetDataWidth()), static_cast<float>(target->GetDataHeight()));
    else
    {
        const RenderManager* manager = GetRenderManagerPtr();
        if (manager == nullptr)
            return Rectf();
        base = manager->GetWindowRect();
        // With the origin dropped, the coordinates count from the window's corner. A target
        // texture starts at 0 anyway, so the flag makes no difference there.
        if (ignoreWindowOrigin)
            base.x = base.y = 0.0f;
    }
    const Rectf& v = m_NormalizedViewPortRect;
    const float x = v.x * base.width + base.x;
    const float y = v.y * base.height + base.y;
    const float width = v.width * base.width;
    const float height = v.height * base.height;
    const float left = std::max(x, base.x);
    const float bottom = std::max(y, base.y);
    const float right = std::min(x + width, base.x + base.width);
    const float top = std::min(y + height, base.y + base.height);
    return Rectf(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}

Rectf Camera::GetCameraOrWindowRect(const Camera* camera)
{
    if (camera != nullptr)
        return camera->GetPixelRect(true);
    const RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return Rectf();
    const Rectf& window = manager->GetWindowRect();
    return Rectf(0.0f, 0.0f, window.width, window.height);
}

void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect(true);
    // The aspect comes from the rectangle after it was cut to the target. A height of 0 falls back
    // to 1 instead of dividing by zero.
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::ResetAspectIfAutomatic()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

// Keeps out settings that would draw nothing or break the projection. Cull, Render and DoRender
// each ask it, because settings can change between them.
bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 0.00001f || v.height <= 0.00001f)
        return false;
    if (v.x >= 1.0f || v.x + v.width <= 0.0f)
        return false;
    if (v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    if (!m_Orthographic && m_NearClip <= 0.0f)
        return false;
    // Both values end up in a divisor of the projection. The absolute value is tested, so a
    // negative size is accepted.
    if (m_Orthographic ? std::fabs(m_OrthographicSize) < 0.000001f : std::fabs(m_FieldOfView) < 0.000001f)
        return false;
    return true;
}

int Camera::GetRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathPlayerSetting)
    {
        PlayerSettings* settings = GetPlayerSettings();
        path = settings != nullptr ? settings->GetRenderingPath() : kRenderPathForward;
    }
    // Deferred lighting becomes forward before the capability test, so on a device without a
    // programmable pipeline it goes on to vertex lit.
    if (path == kRenderPathDeferredLighting)
        path = kRenderPathForward;
    if (path == kRenderPathForward && !(gGraphicsCaps.shaderCaps >= 20 && gGraphicsCaps.hasProgrammablePipeline))
        path = kRenderPathVertexLit;
    return path;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& s) const
{
    const Rectf r = GetPixelRect(true);
    return Vector3f((s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z);
}

// The z of the input is a distance from the camera, as in the near and far values that
// ScreenPointToRay and GetFarPlaneWorldWidth pass. The rounded viewport is the same one
// WorldToScreenPoint uses, so the two conversions match.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& s) const
{
    const RectInt viewport = RoundRectToInt(GetPixelRect(true));
    Matrix4x4f clipToWorld;
    InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld);
    Vector3f out;
    CameraUnProject(s, GetCameraToWorldMatrix(), clipToWorld, viewport, out);
    return out;
}

// canProject may be null when the caller does not care whether the point could be projected.
Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* canProject) const
{
    const RectInt viewport = RoundRectToInt(GetPixelRect(true));
    Vector3f out;
    const bool projected = CameraProject(p, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), viewport, out);
    if (canProject != nullptr)
        *canProject = projected;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const
{
    const Rectf r = GetPixelRect(true);
    const Vector3f s = WorldToScreenPoint(p);
    return Vector3f((s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z);
}

// Unprojects the same pixel at two depths one unit apart and takes the line between them, which
// works for perspective and orthographic cameras alike. The ray starts on the near plane, not at
// the camera. If either point fails, the answer is a ray from the camera's position along world z.
Ray Camera::ScreenPointToRay(const Vector3f& s) const
{
    const RectInt viewport = RoundRectToInt(GetPixelRect(true));
    Matrix4x4f clipToWorld;
    InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f a;
    Vector3f b;
    const float nearPlane = GetNear();
    if (CameraUnProject(Vector3f(s.x, s.y, nearPlane), cameraToWorld, clipToWorld, viewport, a) &&
        CameraUnProject(Vector3f(s.x, s.y, nearPlane + 1.0f), cameraToWorld, clipToWorld, viewport, b))
        return Ray(a, Normalize(b - a));
    return Ray(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
}

// The world distance between the two bottom corners of the view at the far clip distance.
float Camera::GetFarPlaneWorldWidth() const
{
    const Rectf r = GetPixelRect(true);
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(b - a);
}

void Camera::FillCullingParameters(CullingParameters& parameters, bool occlusion, const Plane* planes,
                                   int planeCount) const
{
    parameters.position = GetPosition();
    parameters.fieldOfView = m_FieldOfView;
    parameters.orthographicSize = m_OrthographicSize;
    parameters.pixelHeight = static_cast<int32_t>(GetPixelRect().height);
    // Surplus planes are dropped, because cullPlanes has room for kMaxPlanes.
    const int count = planeCount < 0 ? 0 : (planeCount > CullingParameters::kMaxPlanes ? CullingParameters::kMaxPlanes
                                                                                       : planeCount);
    for (int i = 0; i < count; ++i)
        parameters.cullPlanes[i] = planes[i];
    parameters.cullPlaneCount = count;
    parameters.cullingMask = m_CullingMask;
    // A default that CalculateCullingParameters replaces after this call; the layer distances,
    // clip matrix and LOD position are also left to the caller.
    parameters.layerCull = kLayerCullNone;
    parameters.isOrthographic = m_Orthographic;
    parameters.useOcclusionCulling = occlusion;
    parameters.lodMasks = nullptr;
    parameters.occlusionResults = nullptr;
}

void Camera::CalculateCullingParameters(CullingParameters& parameters, bool occlusion) const
{
    parameters.worldToClipMatrix = GetWorldToClipMatrix();
    parameters.lodReferencePosition = GetPosition();
    Plane planes[6];
    ExtractProjectionPlanes(parameters.worldToClipMatrix, planes);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f back(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    const float along = Dot(back, position);
    // The near and far planes come from the clip settings and replace the extracted ones, so they
    // hold even under an explicit projection matrix. For a camera at z = 10 looking along positive
    // z with clips 0.3 and 1000, back is (0, 0, -1) and along is -10; the planes then keep z from
    // 10.3 to 1010.
    planes[4] = Plane(-back, along - m_NearClip);
    planes[5] = Plane(back, m_FarClip - along);
    FillCullingParameters(parameters, occlusion, planes, 6);
    const float d = -along;
    if (m_LayerCullSpherical)
    {
        // The spherical test gets the plain distances, with zeros copied as they are.
        std::memcpy(parameters.layerFarCullDistances, m_LayerCullDistances, sizeof(m_LayerCullDistances));
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        // In planar mode each layer gets the offset its own far plane would have, in the form of
        // planes[5]. A layer distance of 50 for the camera at z = 10 becomes 60, so the layer ends
        // at z = 60; a distance of 0 takes the far clip.
        for (int i = 0; i < CullingParameters::kLayerCount; ++i)
            parameters.layerFarCullDistances[i] =
                (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip) + d;
        parameters.layerCull = kLayerCullPlanar;
    }
}

void Camera::Cull()
{
    // Emptied before the validity test, so a refused camera does not keep the list of an earlier
    // frame.
    m_VisibleList.clear();
    if (!IsValidToRender())
        return;
    RenderingDepthScope depth;
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        MessageData data;
        // Sent before the parameters are computed, so that changes made by the receivers count for
        // this frame.
        SendMessage(kPreCull, data);
    }
    CullingParameters parameters;
    CalculateCullingParameters(parameters, m_OcclusionCulling);
    // No terrain system is built in, so there are no terrains to cull here.
    gameObject = GetGameObjectPtr();
    // The receivers of the message may have deactivated the object or disabled the camera; the
    // visible list then stays empty.
    if (gameObject != nullptr && gameObject->IsActive() && GetEnabled())
    {
        GetCuller().Cull(parameters, &m_IntermediateRenderers, m_VisibleList);
        if (gHooks.cull != nullptr)
            gHooks.cull(*this, parameters);
    }
}

void Camera::Render(int renderFlags, Shader* replacementShader, const std::string& replacementTag)
{
    TraceServiceCall("Camera::Render");
    if (!IsValidToRender())
        return;
    // A shader passed in by the caller also turns off the pre- and post-render messages, the image
    // effects and the GUI layer. One set through SetReplacementShader leaves those on, but like
    // any replacement it skips the flares and the OnRenderObject step.
    const bool explicitReplacement = replacementShader != nullptr;
    Shader* shader = replacementShader;
    std::string tag = replacementTag;
    if (!explicitReplacement)
    {
        shader = GetReplacementShader();
        tag = m_ReplacementTag;
    }
    {
        RenderingDepthScope depth;
        const Vector3f position = GetPosition();
        TimeManager* time = GetTimeManager();
        // Distance moved times the inverse frame time: 0.5 units in a frame of 0.02 seconds gives
        // 25. The last position is updated afterwards, or the difference would be zero.
        m_Velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
        m_LastPosition = position;
        RenderManager* manager = GetRenderManagerPtr();
        if (manager != nullptr)
            manager->SetCurrentCamera(this);

        // Has to come before the main SetupRender: each depth pass binds its own target and calls
        // SetupRender itself, which overwrites m_CurrentTargetTexture.
        RenderDepthTextures();
        SetupRender(renderFlags | (explicitReplacement ? 0 : kRenderFlagPrepareImageFilters));
        DoRender(nullptr, explicitReplacement, shader, tag);
        // Asked again because the messages sent by DoRender can disable the camera in the middle
        // of a frame.
        if (GetEnabled())
        {
            if (shader == nullptr)
            {
                if (gHooks.renderFlares != nullptr)
                    gHooks.renderFlares(*this);
                if (RenderManager* renderManager = GetRenderManagerPtr())
                    renderManager->InvokeOnRenderObject();
            }
            if (!explicitReplacement)
                m_RenderLoop->ApplyImageEffects(GetTargetTexture(), false);
        }
        // The effects are done, so the frame goes back from the intermediate texture to the
        // camera's own target. GetRenderRectangle then answers the camera's viewport again, not
        // the whole intermediate texture.
        m_CurrentTargetTexture = GetTargetTexture();
        if (GetEnabled() && !explicitReplacement && gHooks.renderGUILayer != nullptr)
            gHooks.renderGUILayer(*this);
    }
    // Intermediate renderers last for one frame, so they go once the last pass has drawn. The
    // temporaries and depth textures are likewise given back here and acquired again when next
    // needed.
    DeleteIntermediateRenderers(m_IntermediateRenderers, 0);
    m_RenderLoop->ReleaseTemporaries();
    ReleaseDepthTextures();
}

void Camera::SetupRender(int renderFlags)
{
    m_HDRThisFrame = IsHDREnabledThisFrame();
    // The choices are stored so that the later steps of the frame work from the same answer.
    const bool needs = NeedsImageEffectTarget();
    m_ImageEffectTargetThisFrame = needs;
    m_StraightToTargetThisFrame = RendersStraightToTarget(needs);
    // Must run before GetFirstImageEffectTexture below, which picks from what is prepared here.
    // The depth passes leave the flag out.
    if (renderFlags & kRenderFlagPrepareImageFilters)
        m_RenderLoop->PrepareImageEffectTargets(needs, m_HDRThisFrame);
    if (m_StraightToTargetThisFrame)
        m_CurrentTargetTexture = nullptr;
    else
    {
        // Without an effect texture the camera draws into its own target, which is null for the
        // window.
        m_CurrentTargetTexture = m_RenderLoop->GetFirstImageEffectTexture();
        if (m_CurrentTargetTexture == nullptr)
            m_CurrentTargetTexture = GetTargetTexture();
    }
    RenderManager* manager = GetRenderManagerPtr();
    const RectInt viewport = RoundRectToInt(GetPixelRect(false));
    if (manager != nullptr)
        manager->SetCurrentViewport(viewport);
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    // Without this flag the bound target and the device's viewport are left alone;
    // RenderDepthTexture depends on that to keep its buffer bound.
    if (renderFlags & kRenderFlagSetRenderTarget)
    {
        RectInt rect = viewport;
        if (m_CurrentTargetTexture == nullptr)
            RenderTexture::SetActive(nullptr);
        else
        {
            RenderTexture::SetActive(m_CurrentTargetTexture);
            rect = RoundRectToInt(GetRenderRectangle());
        }
        FlipRectForRenderTarget(*device, rect);
        device->SetViewport(rect.x, rect.y, rect.width, rect.height);
    }
    // Sent whatever the flags are, so the depth passes get the camera's matrices as well.
    device->SetProjectionMatrix(GetProjectionMatrix());
    device->SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps();
}

// An intermediate texture is covered whole, while the camera's own target or the window is covered
// just in the camera's viewport.
Rectf Camera::GetRenderRectangle() const
{
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(m_CurrentTargetTexture->GetDataWidth()),
                     static_cast<float>(m_CurrentTargetTexture->GetDataHeight()));
    return GetPixelRect(false);
}

// Needs the setting, a device that supports its default HDR format, and no anti-aliasing at all.
// Any one missing falls back to normal buffers without changing m_HDR.
bool Camera::IsHDREnabledThisFrame() const
{
    GfxDevice* device = GetGraphicsDevice();
    return m_HDR && device != nullptr && SupportsRenderTextureFormat(device->GetDefaultHDRRTFormat()) &&
           CurrentAntiAliasing() == 0;
}

// With multisampled targets available and more than one sample in use, opaque filters do not ask
// for a separate target.
bool Camera::NeedsImageEffectTarget() const
{
    if (gGraphicsCaps.hasMultiSampleRT && CurrentAntiAliasing() > 1)
        return false;
    return m_RenderLoop->GetImageFilters().HasOpaqueFilters();
}

void Camera::AddImageFilter(const ImageFilterEntry& filter)
{
    m_RenderLoop->GetImageFilters().AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilterEntry& filter)
{
    m_RenderLoop->GetImageFilters().RemoveImageFilter(filter);
}

bool Camera::RendersStraightToTarget(bool needsImageEffectTarget) const
{
    if (needsImageEffectTarget || GetTargetTexture() != nullptr)
        return false;
    if (CurrentAntiAliasing() >= 2 && gGraphicsCaps.hasMultiSampleRT)
        return true;
    // A camera that clears depth only or nothing draws over the colours already on screen, so it
    // goes straight to the window; one that clears colour can start in a separate texture.
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

void Camera::DoRender(CameraRenderCallback callback, bool noCallbacks, Shader* replacementShader,
                      const std::string& replacementTag)
{
    // Tested again because DoRender can be reached without going through Render.
    if (!IsValidToRender())
        return;
    if (!noCallbacks && GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        SendMessage(kPreRender, data);
    }
    GfxDevice* device = GetGraphicsDevice();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    if (device != nullptr)
    {
        RenderTexture* active = RenderTexture::GetActive();
        // Render textures carry no sRGB flag yet: only the back buffer of a linear project is sRGB.
        device->SetDeviceFlagC(active == nullptr && linear ? 1 : 0);
    }
    ColorRGBAf color = m_BackGroundColor;
    // A linear project needs the background converted from gamma space before the clear. Alpha is
    // not a colour and stays as it is.
    if (linear)
    {
        color.r = GammaToLinear(color.r);
        color.g = GammaToLinear(color.g);
        color.b = GammaToLinear(color.b);
    }
    // A replacement shader counts as having no skybox, so ClearTarget fills the target with the
    // background colour instead of leaving the old colours visible.
    const bool hasSkybox = replacementShader == nullptr && GetSkyboxMaterial() != nullptr;
    ClearTarget(m_ClearFlags, GetRenderRectangle(), color, hasSkybox);
    if (device != nullptr)
        device->SetDeviceFlagC(0);

    // A callback takes precedence over a replacement shader, and either one replaces the normal
    // render loop.
    if (callback != nullptr)
        callback(*this);
    else if (replacementShader != nullptr)
        RenderWithReplacementShader(*this, m_VisibleList, replacementShader, replacementTag.c_str());
    else
        DoRenderLoop(*m_RenderLoop, GetRenderingPath(), m_VisibleList, false);

    device = GetGraphicsDevice();
    if (device != nullptr)
        device->SetNormalizationBackface(kNormalizationDisabled, false);
    if (!noCallbacks && GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        SendMessage(kPostRender, data);
    }
}

void Camera::ClearTarget(uint32_t clearFlags, const Rectf& rect, const ColorRGBAf& color, bool hasSkybox)
{
    // Clearing everything is the starting point, so a solid colour and any unknown flag value both
    // take it.
    uint32_t bits = kGfxClearAll;
    switch (clearFlags)
    {
    case kCameraClearSkybox:
        // With a skybox the colour clear is skipped, because the sky is drawn over it; without one
        // the background colour takes its place.
        bits = hasSkybox ? (kGfxClearDepth | kGfxClearStencil) : kGfxClearAll;
        break;
    case kCameraClearDepthOnly:
        bits = kGfxClearDepth | kGfxClearStencil;
        break;
    case kCameraClearNothing:
        return;
    default:
        break;
    }
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    RectInt scissor = RoundRectToInt(rect);
    FlipRectForRenderTarget(*device, scissor);
    // The scissor confines the clear to the camera's rectangle, which protects other cameras that
    // share the target. It is switched off again below so that it does not cut later drawing.
    device->SetScissorRect(scissor.x, scissor.y, scissor.width, scissor.height);
    const float values[4] = {color.r, color.g, color.b, color.a};
    const auto start = std::chrono::steady_clock::now();
    device->Clear(bits, values, 1.0f, 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Adds the processor time spent in the call, in nanoseconds, to this frame's total.
    device->GetFrameStats().clearTime +=
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    device->DisableScissor();
}

// An installed hook has the last word, even when it answers null. Otherwise an enabled Skybox
// component with a material wins, and a disabled or empty one falls through to the scene's render
// settings.
Halvo::Material* Camera::GetSkyboxMaterial() const
{
    if (gHooks.skyboxMaterial != nullptr)
        return gHooks.skyboxMaterial(*this);
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        Skybox* skybox = DynamicObjectCast<Skybox>(gameObject->FindComponentDerivedFrom(CLASS_Skybox));
        if (skybox != nullptr && skybox->GetEnabled())
            if (Halvo::Material* material = skybox->GetMaterial())
                return material;
    }
    RenderSettings* settings = GetRenderSettings();
    if (settings == nullptr)
        return nullptr;
    return DynamicObjectCast<Halvo::Material>(Object::FindObjectByID(settings->GetSkyboxMaterialInstanceID()));
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kCameraClearSkybox)
        return;
    // The same lookup that DoRender used to choose the clear, so when no material is found here
    // the background colour is already in place.
    Halvo::Material* material = GetSkyboxMaterial();
    if (material != nullptr)
        Skybox::RenderSkybox(material, *this);
}

void Camera::RenderDepthTextures()
{
    // Switched off before any early return, so a camera without depth textures does not inherit
    // the keyword from the one drawn before it.
    if (gHooks.setShaderKeyword != nullptr)
        gHooks.setShaderKeyword("SOFTPARTICLES_ON", false);
    const uint32_t mode = m_DepthTextureMode;
    if (mode == 0)
        return;
    if (!gGraphicsCaps.hasRenderToTexture || gGraphicsCaps.shaderCaps < 20 ||
        !SupportsRenderTextureFormat(kDepthTextureFormat))
        return;
    const QualitySetting* quality = CurrentQuality();
    // Soft particles read the depth texture, so the keyword goes on only for a camera that asks
    // for one.
    if (quality != nullptr && quality->softParticles && (mode & kDepthTextureModeDepth) != 0 &&
        gHooks.setShaderKeyword != nullptr)
        gHooks.setShaderKeyword("SOFTPARTICLES_ON", true);
    if (!IsValidToRender())
        return;
    if (mode & kDepthTextureModeDepth)
        RenderDepthTexture(m_DepthTexture, kDepthTextureFormat, FindDepthShader("Hidden/Camera-DepthTexture"),
                           ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), "_CameraDepthTexture");
    if (mode & kDepthTextureModeDepthNormals)
        RenderDepthTexture(m_DepthNormalsTexture, kDepthNormalsTextureFormat,
                           FindDepthShader("Hidden/Camera-DepthNormalTexture"), ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f),
                           "_CameraDepthNormalsTexture");
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    const int renderer = device->GetRenderer();
    // The GL devices keep the depth pass's target bound; the camera's own target comes back.
    if (renderer == kGfxRendererOpenGLES || renderer == kGfxRendererOpenGLES20Mobile || renderer == kDesktopOpenGLRenderer)
        RenderTexture::SetActive(m_CurrentTargetTexture);
}

// The field is taken by reference so that the buffer acquired here is kept for the rest of the
// frame; ReleaseDepthTextures gives it back.
void Camera::RenderDepthTexture(RenderTexture*& field, int colorFormat, Shader* shader, const ColorRGBAf& clearColor,
                                const char* propertyName)
{
    if (shader == nullptr)
        return;
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    // A buffer left from an earlier pass is returned first, since overwriting the pointer would
    // lose it.
    if (field != nullptr)
    {
        if (buffers != nullptr)
            buffers->ReleaseTemporaryBuffer(field);
        field = nullptr;
    }
    if (buffers == nullptr)
        return;
    // Opened as linear because it stores depth and normals, not colours to be converted. If
    // nothing can be acquired, the field stays null and the pass is skipped.
    field = buffers->AcquireTemporaryBuffer(kTempBufferCameraSize, kTempBufferCameraSize, kDepthTextureFormat, colorFormat, 0,
                                   kTempBufferReadWriteLinear);
    if (field == nullptr)
        return;
    RenderTexture::SetActive(field);
    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr)
    {
        const float color[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
        device->Clear(kGfxClearAll, color, 1.0f, 0);
    }
    // No flags: the buffer bound above stays bound, while the matrices and shader values are sent.
    SetupRender(0);
    {
        RenderingDepthScope depth;
        RenderWithReplacementShader(*this, m_VisibleList, shader, "RenderType");
    }
    device = GetGraphicsDevice();
    if (device != nullptr)
        device->SetNormalizationBackface(kNormalizationDisabled, false);
    // Published after drawing, so the main pass can sample a finished texture.
    if (gHooks.setGlobalTexture != nullptr)
        gHooks.setGlobalTexture(propertyName, field);
}

// Runs at the end of Render and again in the destructor; the fields are set to null each time, so
// a buffer is not returned twice.
void Camera::ReleaseDepthTextures()
{
    RenderBufferManager* buffers = GetRenderBufferManagerPtr();
    for (RenderTexture** field : {&m_DepthTexture, &m_DepthNormalsTexture})
    {
        if (*field != nullptr && buffers != nullptr)
            buffers->ReleaseTemporaryBuffer(*field);
        *field = nullptr;
    }
}

void Camera::SetCameraShaderProps()
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    const Vector3f position = GetPosition();
    values.SetVectorParam(kShaderVecWorldSpaceCameraPos, Vector4f(position.x, position.y, position.z, 0.0f));

    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentExactType<Transform>() : nullptr;
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    if (transform != nullptr)
    {
        worldToCamera = transform->GetWorldToLocalMatrixNoScale();
        cameraToWorld = transform->GetLocalToWorldMatrixNoScale();
    }
    // These two come straight from the transform and lack the z flip of GetWorldToCameraMatrix, so
    // positive z is ahead of the camera here.
    values.SetMatrixParam(kShaderMatWorldToCamera, worldToCamera);
    values.SetMatrixParam(kShaderMatCameraToWorld, cameraToWorld);
    if (gHooks.setGlobalMatrix != nullptr)
        gHooks.setGlobalMatrix("_Reflection", MakeCameraReflectionMatrix(cameraToWorld));
    SetCameraWorldClipPlanes();

    TimeManager* time = GetTimeManager();
    const float t = time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float sdt = time != nullptr ? time->GetSmoothDeltaTime() : 0.0f;
    // The same clock at four speeds: at 20 seconds the vector is (1, 20, 40, 60).
    values.SetVectorParam(kShaderVecTime, Vector4f(t / 20.0f, t, t * 2.0f, t * 3.0f));
    values.SetVectorParam(kShaderVecSinTime,
                          Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)));
    values.SetVectorParam(kShaderVecCosTime,
                          Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)));
    const float pi = 3.14159265358979f;
    // Wrapped to the range from 0 up to pi, which keeps the values small however long the program
    // runs.
    values.SetVectorParam(kShaderVecPiTime, Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi),
                                                     std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)));
    values.SetVectorParam(kShaderVecDeltaTime, MakeDeltaTimeParam(dt, sdt));

    // Taken through the projection getters, so an explicit projection matrix passes on its own
    // planes and not the clip settings.
    const float nearPlane = GetProjectionNear();
    const float farPlane = GetProjectionFar();
    values.SetVectorParam(kShaderVecProjectionParams,
                          Vector4f(device->GetDeviceFlagB() ? -1.0f : 1.0f, nearPlane, farPlane, 1.0f / farPlane));
    const Rectf pixels = GetPixelRect(true);
    // The last two values are one plus the size of a pixel: 800 pixels across give 1.00125.
    values.SetVectorParam(kShaderVecScreenParams, Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width,
                                                           1.0f + 1.0f / pixels.height));
    // Factors for turning a depth-buffer value d back into distance. With near 0.5 and far 100
    // they are (-199, 200, -1.99, 2): 1 / (-1.99 d + 2) is 0.5 at d = 0 and 100 at d = 1, and the
    // first pair gives the same as a fraction of the far plane. The difference is computed in
    // double because the ratio can be large.
    const double farOverNear = static_cast<double>(farPlane) / static_cast<double>(nearPlane);
    const float farNear = farPlane / nearPlane;
    values.SetVectorParam(kShaderVecZBufferParams,
                          Vector4f(static_cast<float>(1.0 - farOverNear), farNear,
                                   static_cast<float>((1.0 - farOverNear) / farPlane), farNear / farPlane));
    // Middle grey in the active colour space. 0.526066 is (0.5 + 0.055) / 1.055, so the linear
    // value is GammaToLinear of 0.5, about 0.214.
    const float grey = GetActiveColorSpace() == kLinearColorSpace ? std::pow(0.526066f, 2.4f) : 0.5f;
    values.SetVectorParam(kShaderVecColorSpaceGrey, Vector4f(grey, grey, grey, 0.5f));
}

void SetCameraRenderCallback(CameraRenderCallback callback)
{
    gRenderCallback = callback;
}

CameraRenderCallback GetCameraRenderCallback()
{
    return gRenderCallback;
}

void RegisterClass_Camera()
{
    // The base class is registered first when it is missing, and left alone when it is already
    // there.
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_Camera, CLASS_Behaviour, "Camera", static_cast<int>(sizeof(Camera)),
                          &ProduceObject<Camera>, false);
    // Old data named the projection flag differently.
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
}
