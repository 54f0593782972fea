#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kMeshFile = "Runtime/Filters/Mesh/Mesh";
}

Mesh::Mesh(MemoryLabel label)
    : NamedObject(label), m_Vertices(STLAllocator<Vector3f>(kMemGeometry)),
      m_Triangles(STLAllocator<uint16_t>(kMemGeometry)), m_Normals(STLAllocator<Vector3f>(kMemGeometry)),
      m_UV(STLAllocator<Vector2f>(kMemGeometry)), m_VBO(nullptr), m_VBODevice(nullptr), m_VBODirty(true),
      m_BoundsCenter(Vector3f::zero()), m_BoundsExtent(Vector3f::zero()), m_HasBounds(false)
{
}

Mesh::~Mesh()
{
    ReleaseVBO();
}

int Mesh::GetClassID() const
{
    return CLASS_Mesh;
}

void Mesh::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Mesh::TransferRead(BinaryReadTransfer& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    // Data written before the mesh kept normals and texture coordinates ends here.
    CacheWrapReader& cache = transfer.GetCache();
    m_Normals.clear();
    m_UV.clear();
    if (cache.GetPosition() < cache.GetRangeEnd())
    {
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_UV, "m_UV");
    }
    m_VBODirty = true;
    RecalculateBounds();
    DropMismatchedChannels();
    if (!AreTrianglesValid(m_Triangles.data(), m_Triangles.size()))
    {
        LogMessageString(FormatString("Mesh '%s' has triangles that do not fit its %d vertices; they are dropped.",
                                      GetName(), static_cast<int>(m_Vertices.size())),
                         0, kMeshFile, __LINE__, kLogModeError, GetInstanceID());
        m_Triangles.clear();
    }
}

void Mesh::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Mesh::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void Mesh::SetVertices(const Vector3f* vertices, size_t count)
{
    if (vertices == nullptr)
        count = 0;
    m_Vertices.assign(vertices, vertices + count);
    m_VBODirty = true;
    RecalculateBounds();
    // Fewer vertices may leave triangles pointing past the end.
    if (!AreTrianglesValid(m_Triangles.data(), m_Triangles.size()))
        m_Triangles.clear();
    if (!m_Normals.empty() && m_Normals.size() != m_Vertices.size())
        m_Normals.clear();
    if (!m_UV.empty() && m_UV.size() != m_Vertices.size())
        m_UV.clear();
}

bool Mesh::CheckChannelCount(const char* channel, size_t count) const
{
    if (count == 0 || count == m_Vertices.size())
        return true;
    LogMessageString(FormatString("Mesh '%s': %d %s do not match its %d vertices.", GetName(),
                                  static_cast<int>(count), channel, static_cast<int>(m_Vertices.size())),
                     0, kMeshFile, __LINE__, kLogModeError, GetInstanceID());
    return false;
}

void Mesh::DropMismatchedChannels()
{
    if (!CheckChannelCount("normals", m_Normals.size()))
        m_Normals.clear();
    if (!CheckChannelCount("texture coordinates", m_UV.size()))
        m_UV.clear();
}

bool Mesh::SetNormals(const Vector3f* normals, size_t count)
{
    if (normals == nullptr)
        count = 0;
    m_VBODirty = true;
    m_Normals.clear();
    if (!CheckChannelCount("normals", count))
        return false;
    m_Normals.assign(normals, normals + count);
    return true;
}

bool Mesh::SetUV(const Vector2f* uv, size_t count)
{
    if (uv == nullptr)
        count = 0;
    m_VBODirty = true;
    m_UV.clear();
    if (!CheckChannelCount("texture coordinates", count))
        return false;
    m_UV.assign(uv, uv + count);
    return true;
}

uint32_t Mesh::GetAvailableChannels() const
{
    if (m_Vertices.empty())
        return 0;
    uint32_t mask = 1u << kShaderChannelVertex;
    if (m_Normals.size() == m_Vertices.size())
        mask |= 1u << kShaderChannelNormal;
    if (m_UV.size() == m_Vertices.size())
        mask |= 1u << kShaderChannelTexCoord0;
    return mask;
}

void Mesh::ReleaseVBO()
{
    if (m_VBO == nullptr)
        return;
    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr && device == m_VBODevice)
        device->DeleteVBO(m_VBO);
    else
        // Its device is gone and has already unlinked it.
        delete m_VBO;
    m_VBO = nullptr;
    m_VBODevice = nullptr;
    m_VBODirty = true;
}

VBO* Mesh::GetSharedVBO()
{
    GfxDevice* device = GetGraphicsDevice();
    if (m_VBO != nullptr && device != m_VBODevice)
        ReleaseVBO();
    if (device == nullptr || m_Vertices.empty())
        return nullptr;
    if (m_VBO == nullptr)
    {
        m_VBO = device->CreateVBO();
        if (m_VBO == nullptr)
            return nullptr;
        m_VBODevice = device;
        m_VBODirty = true;
    }
    if (m_VBODirty)
        UploadVBO();
    return m_VBO;
}

void Mesh::UploadVBO()
{
    const uint32_t mask = GetAvailableChannels();
    const size_t vertexCount = m_Vertices.size();
    VertexBufferData data;
    std::memset(&data, 0, sizeof(data));
    uint32_t stride = 0;
    const struct
    {
        int channel;
        uint8_t dimension;
    } kLayout[] = {{kShaderChannelVertex, 3}, {kShaderChannelNormal, 3}, {kShaderChannelTexCoord0, 2}};
    for (const auto& entry : kLayout)
    {
        if ((mask & (1u << entry.channel)) == 0)
            continue;
        ChannelInfo& info = data.channels[entry.channel];
        info.stream = 0;
        info.offset = static_cast<uint8_t>(stride);
        info.format = kChannelFormatFloat;
        info.dimension = entry.dimension;
        stride += entry.dimension * sizeof(float);
    }
    data.streams[0].channelMask = mask;
    data.streams[0].stride = static_cast<uint8_t>(stride);

    // Interleaved in the order of the layout; the buffer keeps its own copy.
    std::vector<float, STLAllocator<float>> bytes{STLAllocator<float>(kMemGeometry)};
    bytes.reserve(vertexCount * stride / sizeof(float));
    for (size_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& p = m_Vertices[i];
        bytes.insert(bytes.end(), {p.x, p.y, p.z});
        if ((mask & (1u << kShaderChannelNormal)) != 0)
            bytes.insert(bytes.end(), {m_Normals[i].x, m_Normals[i].y, m_Normals[i].z});
        if ((mask & (1u << kShaderChannelTexCoord0)) != 0)
            bytes.insert(bytes.end(), {m_UV[i].x, m_UV[i].y});
    }
    data.data = reinterpret_cast<uint8_t*>(bytes.data());
    data.dataSize = static_cast<uint32_t>(bytes.size() * sizeof(float));
    data.vertexCount = static_cast<uint32_t>(vertexCount);
    m_VBO->UpdateVertexData(data);

    IndexBufferData indices;
    indices.indices = m_Triangles.data();
    indices.count = static_cast<uint32_t>(m_Triangles.size());
    indices.hasTopologies = m_Triangles.empty() ? 0u : 1u << kPrimitiveTriangles;
    m_VBO->UpdateIndexData(indices);
    m_VBODirty = false;
}

bool Mesh::AreTrianglesValid(const uint16_t* indices, size_t count) const
{
    if (count % 3 != 0)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        if (indices[i] >= m_Vertices.size())
            return false;
    }
    return true;
}

bool Mesh::SetTriangles(const uint16_t* indices, size_t count)
{
    if (indices == nullptr)
        count = 0;
    if (!AreTrianglesValid(indices, count))
    {
        LogMessageString(FormatString("Mesh '%s': %d triangle indices do not fit its %d vertices.", GetName(),
                                      static_cast<int>(count), static_cast<int>(m_Vertices.size())),
                         0, kMeshFile, __LINE__, kLogModeError, GetInstanceID());
        m_Triangles.clear();
        m_VBODirty = true;
        return false;
    }
    m_Triangles.assign(indices, indices + count);
    m_VBODirty = true;
    return true;
}

void Mesh::RecalculateBounds()
{
    Vector3f minimum = Vector3f::zero();
    Vector3f maximum = Vector3f::zero();
    m_HasBounds = false;
    for (const Vector3f& v : m_Vertices)
    {
        // A NaN or infinite position would make every bounds derived from it meaningless.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            continue;
        if (!m_HasBounds)
        {
            minimum = maximum = v;
            m_HasBounds = true;
            continue;
        }
        minimum = Vector3f(std::min(minimum.x, v.x), std::min(minimum.y, v.y), std::min(minimum.z, v.z));
        maximum = Vector3f(std::max(maximum.x, v.x), std::max(maximum.y, v.y), std::max(maximum.z, v.z));
    }
    m_BoundsCenter = (minimum + maximum) * 0.5f;
    m_BoundsExtent = (maximum - minimum) * 0.5f;
}

void RegisterClass_Mesh()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_Mesh, CLASS_NamedObject, "Mesh", static_cast<int>(sizeof(Mesh)),
                          &ProduceObject<Mesh>, false);
}
