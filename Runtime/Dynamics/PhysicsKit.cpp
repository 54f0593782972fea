#include "Runtime/Dynamics/PhysicsKit.h"

#include <cstring>

namespace
{
const uint32_t kConvexTag = 0x58564e43;   // "CNVX"
const uint32_t kTriangleTag = 0x48534d54; // "TMSH"

PhysicsKit gBuiltinKit;
PhysicsKit* gKit = nullptr;

void WriteU32(MemoryStream& stream, uint32_t value)
{
    stream.Write(&value, sizeof(value));
}

// Writes tag, flags, counts, the points as floats and the triangles as 16-bit indices.
bool Cook(MemoryStream& stream, uint32_t tag, uint32_t flags, uint32_t vertices, uint32_t stride, const void* points,
          uint32_t triangles, uint32_t triangleStride, const void* indices)
{
    if (vertices != 0 && (points == nullptr || stride < 12))
        return false;
    if (triangles != 0 && (indices == nullptr || triangleStride < 6))
        return false;
    WriteU32(stream, tag);
    WriteU32(stream, flags);
    WriteU32(stream, vertices);
    WriteU32(stream, triangles);
    const uint8_t* p = static_cast<const uint8_t*>(points);
    for (uint32_t v = 0; v < vertices; ++v)
        stream.Write(p + static_cast<size_t>(v) * stride, 12);
    const uint8_t* t = static_cast<const uint8_t*>(indices);
    for (uint32_t i = 0; i < triangles; ++i)
        stream.Write(t + static_cast<size_t>(i) * triangleStride, 6);
    return true;
}

PhysicsKitMesh* Create(MemoryStream& stream, uint32_t wanted)
{
    uint32_t tag = 0, flags = 0, vertices = 0, triangles = 0;
    if (!stream.Read(&tag, 4) || tag != wanted || !stream.Read(&flags, 4) || !stream.Read(&vertices, 4) ||
        !stream.Read(&triangles, 4))
        return nullptr;
    // Counts are checked against what the stream really holds before anything is allocated.
    const uint64_t needed = static_cast<uint64_t>(vertices) * 12 + static_cast<uint64_t>(triangles) * 6;
    if (needed > stream.GetBytes().size())
        return nullptr;
    PhysicsKitMesh* mesh = new PhysicsKitMesh;
    mesh->convex = wanted == kConvexTag;
    mesh->flags = flags;
    mesh->points.resize(static_cast<size_t>(vertices) * 3);
    mesh->triangles.resize(static_cast<size_t>(triangles) * 3);
    if ((vertices != 0 && !stream.Read(mesh->points.data(), mesh->points.size() * 4)) ||
        (triangles != 0 && !stream.Read(mesh->triangles.data(), mesh->triangles.size() * 2)))
    {
        delete mesh;
        return nullptr;
    }
    return mesh;
}
} // namespace

void MemoryStream::Write(const void* bytes, size_t count)
{
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    m_Bytes.insert(m_Bytes.end(), b, b + count);
}

bool MemoryStream::Read(void* bytes, size_t count)
{
    if (count > m_Bytes.size() - m_ReadPosition)
        return false;
    std::memcpy(bytes, m_Bytes.data() + m_ReadPosition, count);
    m_ReadPosition += count;
    return true;
}

bool PhysicsKit::CookConvexMesh(const ConvexMeshDescription& d, MemoryStream& stream)
{
    return Cook(stream, kConvexTag, d.flags, d.numVertices, d.pointStrideBytes, d.points, d.numTriangles,
                d.triangleStrideBytes, d.triangles);
}

bool PhysicsKit::CookTriangleMesh(const TriangleMeshDescription& d, MemoryStream& stream)
{
    return Cook(stream, kTriangleTag, d.flags, d.numVertices, d.pointStrideBytes, d.points, d.numTriangles,
                d.triangleStrideBytes, d.triangles);
}

PhysicsKitMesh* PhysicsKit::createConvexMesh(MemoryStream& stream)
{
    return Create(stream, kConvexTag);
}

PhysicsKitMesh* PhysicsKit::createTriangleMesh(MemoryStream& stream)
{
    return Create(stream, kTriangleTag);
}

void PhysicsKit::releaseConvexMesh(PhysicsKitMesh* mesh)
{
    delete mesh;
}

void PhysicsKit::releaseTriangleMesh(PhysicsKitMesh* mesh)
{
    delete mesh;
}

PhysicsKit& GetPhysicsSDK()
{
    return gKit != nullptr ? *gKit : gBuiltinKit;
}

void SetPhysicsKit(PhysicsKit* kit)
{
    gKit = kit;
}
