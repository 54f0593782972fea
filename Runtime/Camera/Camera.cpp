#include "Runtime/Camera/Camera.h"

#include <cmath>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
CameraRenderCallback gRenderCallback = nullptr;

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
} // namespace

Camera::Camera(MemoryLabel label)
    : Behaviour(label), m_NormalizedViewPortRect(0.0f, 0.0f, 1.0f, 1.0f),
      m_BackGroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f), m_NearClip(0.3f),
      m_FarClip(1000.0f), m_FieldOfView(60.0f), m_OrthographicSize(100.0f), m_Depth(0.0f),
      m_Orthographic(false), m_OffScreen(false), m_ImplicitProjectionMatrix(true),
      m_DirtyProjectionMatrix(true), m_DirtyWorldToClipMatrix(true)
{
}

Camera::~Camera()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager != nullptr)
        manager->RemoveCamera(*this);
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
    Behaviour::TransferRemapPPtrs(transfer);
}

void Camera::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void Camera::PostLoad(int mode)
{
    MarkMatricesDirty();
    Behaviour::PostLoad(mode);
}

void Camera::AddToManager()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager != nullptr)
        manager->AddCamera(*this);
}

void Camera::RemoveFromManager()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager != nullptr)
        manager->RemoveCamera(*this);
}

void Camera::MarkMatricesDirty()
{
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    // The aspect is always taken from the pixel rectangle, so only the cached matrices need redoing.
    MarkMatricesDirty();
}

Rectf Camera::GetPixelRect() const
{
    const RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return Rectf();
    const Rectf& window = manager->GetWindowRect();
    const float x0 = Clamp01(m_NormalizedViewPortRect.x);
    const float y0 = Clamp01(m_NormalizedViewPortRect.y);
    const float x1 = Clamp01(m_NormalizedViewPortRect.x + m_NormalizedViewPortRect.width);
    const float y1 = Clamp01(m_NormalizedViewPortRect.y + m_NormalizedViewPortRect.height);
    return Rectf(window.x + x0 * window.width, window.y + y0 * window.height,
                 x1 > x0 ? (x1 - x0) * window.width : 0.0f, y1 > y0 ? (y1 - y0) * window.height : 0.0f);
}

float Camera::GetAspect() const
{
    const Rectf rect = GetPixelRect();
    if (rect.width <= 0.0f || rect.height <= 0.0f)
        return 1.0f;
    return rect.width / rect.height;
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkMatricesDirty();
}

void Camera::SetFieldOfView(float degrees)
{
    m_FieldOfView = degrees;
    MarkMatricesDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkMatricesDirty();
}

void Camera::SetNear(float nearClip)
{
    m_NearClip = nearClip;
    MarkMatricesDirty();
}

void Camera::SetFar(float farClip)
{
    m_FarClip = farClip;
    MarkMatricesDirty();
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        const float aspect = GetAspect();
        if (m_Orthographic)
            m_ProjectionMatrix.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect,
                                        -m_OrthographicSize, m_OrthographicSize, m_NearClip, m_FarClip);
        else
            m_ProjectionMatrix.SetPerspective(m_FieldOfView, aspect, m_NearClip, m_FarClip);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    MarkMatricesDirty();
}

void Camera::Render()
{
    TraceServiceCall("Camera::Render");
    if (gRenderCallback != nullptr)
    {
        gRenderCallback(*this);
        return;
    }
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    const Rectf rect = GetPixelRect();
    const int x = static_cast<int>(std::floor(rect.x + 0.5f));
    const int y = static_cast<int>(std::floor(rect.y + 0.5f));
    const int right = static_cast<int>(std::floor(rect.x + rect.width + 0.5f));
    const int top = static_cast<int>(std::floor(rect.y + rect.height + 0.5f));
    // The clear is limited to the camera's rectangle by the scissor, so cameras sharing the screen
    // keep each other's pixels.
    device->SetViewport(x, y, right - x, top - y);
    device->SetScissorRect(x, y, right - x, top - y);
    const float color[4] = {m_BackGroundColor.r, m_BackGroundColor.g, m_BackGroundColor.b, m_BackGroundColor.a};
    device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    device->DisableScissor();
}

void SetCameraRenderCallback(CameraRenderCallback callback)
{
    gRenderCallback = callback;
}

void RegisterClass_Camera()
{
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_Camera, CLASS_Behaviour, "Camera", static_cast<int>(sizeof(Camera)),
                          &ProduceObject<Camera>, false);
    // Old data named the projection flag differently.
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
}
