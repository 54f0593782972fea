#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cstring>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SolidColorProgram.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VBO.h"

void RenderLoopContext::PrepareImageEffectTargets(bool, bool)
{
    ++m_Prepared;
}

void RenderLoopContext::ApplyImageEffects(RenderTexture*, bool finalStage)
{
    if (finalStage)
        ++m_FinalStages;
}

void RenderLoopContext::ReleaseTemporaryTextures() {}

namespace
{
// The colour of every mesh the stand-in drawing shows.
const ColorRGBAf kStandInMeshColor(1.0f, 1.0f, 1.0f, 1.0f);

SolidColorProgram* gSolidColorProgram = nullptr;

// One mesh's triangles through a vertex buffer made for the draw.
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

void DoRenderLoop(RenderLoopContext&, int, Camera& camera)
{
    CameraRenderCallback callback = GetCameraRenderCallback();
    if (callback != nullptr)
    {
        callback(camera);
        return;
    }
    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr)
        DrawStandInMeshes(*device);
}

void RenderWithReplacementShader(Camera&, Shader*, const char*) {}
