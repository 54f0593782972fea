#include "Runtime/Camera/Camera.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SolidColorProgram.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VBO.h"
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

namespace
{
// The colour of every mesh the stand-in drawing shows.
const ColorRGBAf kStandInMeshColor(1.0f, 1.0f, 1.0f, 1.0f);

SolidColorProgram* gSolidColorProgram = nullptr;

// Draws one mesh's triangles through a vertex buffer made for the draw: a stand-in for the render loops.
void DrawMeshTriangles(GfxDevice& device, const Mesh& mesh, const Matrix4x4f& localToWorld, int transformType)
{
    const Mesh::Vertices& vertices = mesh.GetVertices();
    const Mesh::Indices& triangles = mesh.GetTriangles();
    if (triangles.empty() || vertices.empty())
        return;
    VBO* vbo = device.CreateVBO();
    if (vbo == nullptr)
        return;
    VertexBufferData vertexData;
    std::memset(&vertexData, 0, sizeof(vertexData));
    vertexData.channels[kShaderChannelVertex].dimension = 3;
    vertexData.channels[kShaderChannelVertex].format = kChannelFormatFloat;
    vertexData.streams[0].channelMask = 1u << kShaderChannelVertex;
    vertexData.streams[0].stride = static_cast<uint8_t>(sizeof(Vector3f));
    vertexData.data = reinterpret_cast<uint8_t*>(const_cast<Vector3f*>(vertices.data()));
    vertexData.dataSize = static_cast<uint32_t>(vertices.size() * sizeof(Vector3f));
    vertexData.vertexCount = static_cast<uint32_t>(vertices.size());
    vbo->UpdateVertexData(vertexData);
    IndexBufferData indexData;
    indexData.indices = const_cast<uint16_t*>(triangles.data());
    indexData.count = static_cast<uint32_t>(triangles.size());
    indexData.hasTopologies = 1u << kPrimitiveTriangles;
    vbo->UpdateIndexData(indexData);

    device.SetWorldMatrixAndType(localToWorld, static_cast<TransformType>(transformType));
    ChannelAssignments channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    vbo->DrawVBO(channels, 0, indexData.count, kPrimitiveTriangles, 0, vertexData.vertexCount);
    device.DeleteVBO(vbo);
}

// Every active mesh renderer's mesh, in instance-id order, opaque and depth tested, culling nothing.
void DrawStandInMeshes(GfxDevice& device)
{
    if (gSolidColorProgram == nullptr)
        return;
    dynamic_array<Object*> renderers(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_MeshRenderer, &renderers, true);
    if (renderers.empty())
        return;

    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    if (!gSolidColorProgram->Bind(kStandInMeshColor))
        return;
    device.SetBuiltinParamIndices(1, &gSolidColorProgram->GetBuiltinIndices());
    for (Object* object : renderers)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(object);
        Halvo::GameObject* gameObject = renderer->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive())
            continue;
        MeshFilter* filter = gameObject->QueryComponentExactType<MeshFilter>();
        Transform* transform = gameObject->QueryComponentExactType<Transform>();
        Mesh* mesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
        if (mesh == nullptr || transform == nullptr)
            continue;
        Matrix4x4f localToWorld;
        const int transformType = transform->GetLocalToWorldMatrix(localToWorld);
        DrawMeshTriangles(device, *mesh, localToWorld, transformType);
    }
    device.SetBuiltinParamIndices(1, nullptr);
}
} // namespace

void SetSolidColorProgram(SolidColorProgram* program)
{
    gSolidColorProgram = program;
}

SolidColorProgram* GetSolidColorProgram()
{
    return gSolidColorProgram;
}

ColorRGBAf GetStandInMeshColor()
{
    return kStandInMeshColor;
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

    device->SetProjectionMatrix(GetProjectionMatrix());
    device->SetViewMatrix(GetWorldToCameraMatrix());
    DrawStandInMeshes(*device);
}

Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    Matrix4x4f worldToCamera;
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponentExactType<Transform>() : nullptr;
    if (transform == nullptr)
        return worldToCamera;
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrixNoScale();
    MultiplyMatrices4x4(&flip, &worldToLocal, &worldToCamera);
    return worldToCamera;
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
