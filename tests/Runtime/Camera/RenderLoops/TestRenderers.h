#pragma once
// A renderer for the render-loop suites: a box of bounds at a position (scaled uniformly), materials by
// slot, settable static batch index, sorting offset, lightmap and layer, and a quad of its own in the
// z = 0 plane facing -z (positions, normals and uv) in a vertex buffer of the current device, made on the
// first draw. Every Render is noted (subset, channels, the device's world matrix) so suites without GL can
// check what the loops drew and with which light colour; with a device that makes buffers the quad is drawn.

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"

namespace rendertest
{
struct QuadVertex
{
    Vector3f position;
    Vector3f normal;
    float uv[2];
};

struct RenderCall
{
    std::string name;
    int subsetIndex;
    const ChannelAssignments* channels;
    Matrix4x4f world;
    // The device's forward light colour ("_LightColor0") at the draw.
    Vector4f lightColor;
};

class TestRenderer : public BaseRenderer
{
public:
    TestRenderer(const char* name, const Vector3f& position, std::vector<RenderCall>* calls = nullptr,
                 uint8_t rendererType = kRendererIntermediate)
        : BaseRenderer(rendererType), m_Name(name), m_Position(position), m_Calls(calls)
    {
        UpdateTransformInfo();
    }
    ~TestRenderer() override
    {
        if (m_VBO != nullptr && m_VBODevice != nullptr && m_VBODevice == GetGraphicsDevice())
            m_VBODevice->DeleteVBO(m_VBO);
    }

    void Render(int subsetIndex, const ChannelAssignments& channels) override
    {
        GfxDevice* device = GetGraphicsDevice();
        if (m_Calls != nullptr)
            m_Calls->push_back({m_Name, subsetIndex, &channels,
                                device != nullptr ? device->GetWorldMatrix() : Matrix4x4f(),
                                device != nullptr
                                    ? device->GetBuiltinParamValues().GetVectorParam(kShaderVecLightColor0Forward)
                                    : Vector4f(0, 0, 0, 0)});
        if (device == nullptr)
            return;
        if (m_VBO == nullptr)
            MakeQuad(*device);
        if (m_VBO != nullptr)
            m_VBO->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    void UpdateTransformInfo() override
    {
        Matrix4x4f world;
        world.SetTranslate(m_Position);
        for (int i = 0; i < 3; ++i)
            world.Get(i, i) = m_Scale;
        m_TransformInfo.worldMatrix = world;
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), m_HalfSize);
        m_TransformInfo.worldAABB = AABB(m_Position, m_HalfSize * m_Scale);
        m_TransformInfo.invScale = 1.0f / m_Scale;
        m_TransformInfo.transformType = m_Scale == 1.0f ? 0 : 1;
    }
    int GetLayer() const override { return m_Layer; }
    float GetSortingOffset() const override { return m_SortingOffset; }
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    PPtr<Halvo::Material> GetMaterial(int index) const override
    {
        return m_Materials[static_cast<size_t>(index)];
    }
    int GetSubsetIndex(int index) const override { return index + m_SubsetBase; }
    int GetStaticBatchIndex() const override { return m_StaticBatchIndex; }

    // Null slots are empty.
    void SetMaterials(const std::vector<Halvo::Material*>& materials)
    {
        m_Materials.clear();
        for (Halvo::Material* material : materials)
            m_Materials.push_back(PPtr<Halvo::Material>(material));
    }
    void SetScale(float scale)
    {
        m_Scale = scale;
        UpdateTransformInfo();
    }
    void SetPosition(const Vector3f& position)
    {
        m_Position = position;
        UpdateTransformInfo();
    }
    void SetSortingOffset(float offset) { m_SortingOffset = offset; }
    void SetStaticBatchIndex(int index) { m_StaticBatchIndex = index; }
    void SetSubsetBase(int base) { m_SubsetBase = base; }
    void SetLayer(int layer) { m_Layer = layer; }

    // The culled record the camera would hand the loops.
    VisibleRendererRecord MakeVisibleRecord(float lodFade = 0.0f)
    {
        VisibleRendererRecord record;
        record.transformInfo = m_TransformInfo;
        record.renderer = this;
        record.lodFade = lodFade;
        return record;
    }

    const std::string& GetName() const { return m_Name; }

private:
    void MakeQuad(GfxDevice& device)
    {
        m_VBO = device.CreateVBO();
        if (m_VBO == nullptr)
            return;
        m_VBODevice = &device;
        const Vector3f n(0, 0, -1);
        m_Vertices[0] = {Vector3f(-m_HalfSize.x, -m_HalfSize.y, 0), n, {0, 0}};
        m_Vertices[1] = {Vector3f(m_HalfSize.x, -m_HalfSize.y, 0), n, {1, 0}};
        m_Vertices[2] = {Vector3f(m_HalfSize.x, m_HalfSize.y, 0), n, {1, 1}};
        m_Vertices[3] = {Vector3f(-m_HalfSize.x, m_HalfSize.y, 0), n, {0, 1}};
        VertexBufferData data;
        std::memset(&data, 0, sizeof(data));
        data.channels[kShaderChannelVertex].offset = 0;
        data.channels[kShaderChannelVertex].dimension = 3;
        data.channels[kShaderChannelVertex].format = kChannelFormatFloat;
        data.channels[kShaderChannelNormal].offset = 12;
        data.channels[kShaderChannelNormal].dimension = 3;
        data.channels[kShaderChannelNormal].format = kChannelFormatFloat;
        data.channels[kShaderChannelTexCoord0].offset = 24;
        data.channels[kShaderChannelTexCoord0].dimension = 2;
        data.channels[kShaderChannelTexCoord0].format = kChannelFormatFloat;
        data.streams[0].channelMask =
            (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
        data.streams[0].stride = static_cast<uint8_t>(sizeof(QuadVertex));
        data.data = reinterpret_cast<uint8_t*>(m_Vertices);
        data.dataSize = sizeof(m_Vertices);
        data.vertexCount = 4;
        m_VBO->UpdateVertexData(data);
        // Counter-clockwise on screen for a camera on the -z side looking along +z.
        static const uint16_t kIndices[] = {0, 1, 2, 0, 2, 3};
        IndexBufferData indices;
        indices.indices = const_cast<uint16_t*>(kIndices);
        indices.count = 6;
        indices.hasTopologies = 1u << kPrimitiveTriangles;
        m_VBO->UpdateIndexData(indices);
    }

    std::string m_Name;
    Vector3f m_Position;
    Vector3f m_HalfSize = Vector3f(0.5f, 0.5f, 0.5f);
    float m_Scale = 1.0f;
    float m_SortingOffset = 0.0f;
    int m_StaticBatchIndex = 0;
    int m_SubsetBase = 0;
    int m_Layer = 0;
    // By reference, as a renderer keeps them: a destroyed material no longer resolves.
    std::vector<PPtr<Halvo::Material>> m_Materials;
    std::vector<RenderCall>* m_Calls;
    VBO* m_VBO = nullptr;
    GfxDevice* m_VBODevice = nullptr;
    QuadVertex m_Vertices[4];
};
} // namespace rendertest
