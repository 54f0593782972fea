#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cstring>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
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

// The visible list in its order, opaque and depth tested, culling nothing.
void DrawVisibleRenderers(GfxDevice& device, const VisibleRendererList& visible)
{
    if (gSolidColorProgram == nullptr || visible.empty())
        return;

    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    if (!gSolidColorProgram->Bind(kStandInMeshColor))
        return;
    device.SetBuiltinParamIndices(1, &gSolidColorProgram->GetBuiltinIndices());
    ChannelAssignments channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    for (const VisibleRendererRecord& record : visible)
    {
        BaseRenderer* base = record.renderer;
        if (base == nullptr)
            continue;
        Renderer* renderer = Renderer::FromBaseRenderer(base);
        if (renderer == nullptr)
        {
            device.SetWorldMatrixAndType(record.transformInfo.worldMatrix,
                                         static_cast<TransformType>(record.transformInfo.transformType));
            base->Render(0, channels);
            continue;
        }
        MeshRenderer* meshRenderer = DynamicObjectCast<MeshRenderer>(static_cast<Object*>(renderer));
        Mesh* mesh = meshRenderer != nullptr ? meshRenderer->GetMeshForBounds() : nullptr;
        Transform* transform = renderer->GetRenderTransform();
        if (mesh == nullptr || transform == nullptr)
            continue;
        // The stand-in draws the mesh as stored, so it takes the full matrix, non-uniform scale included.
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

void DoRenderLoop(RenderLoopContext& context, int, const VisibleRendererList& visible, bool)
{
    CameraRenderCallback callback = GetCameraRenderCallback();
    if (callback != nullptr)
    {
        callback(context.GetCamera());
        return;
    }
    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr)
        DrawVisibleRenderers(*device, visible);
}

void RenderWithReplacementShader(Camera&, const VisibleRendererList&, Shader*, const char*) {}
