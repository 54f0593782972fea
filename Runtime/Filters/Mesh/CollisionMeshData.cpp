/*
 * Turns a mesh into collision meshes of the physics kit and keeps the shared ones. The two shared
 * getters call CreatePhysicsMesh, which calls CookCollisionMesh, which calls ExtractCollisionData.
 * Precook enters that chain at CookCollisionMesh and stops at the cooked bytes, which PostLoad
 * later hands to the kit. The object owns two kit meshes and two streams, and a null pointer means
 * that one has not been made, or that making it failed.
 */
#include "Runtime/Filters/Mesh/CollisionMeshData.h"

#include "Runtime/Dynamics/PhysicsKit.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/TriangleStripper.h"
#include "Runtime/Misc/WeldVertices.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kCollisionFile = "Runtime/Filters/Mesh/CollisionMeshData";
const int kOddNegativeScale = 4;

void Error(const char* message, const Mesh& mesh)
{
    LogMessage(message, 0, kCollisionFile, __LINE__, kLogModeError, mesh.GetInstanceID());
}
} // namespace

CollisionMeshData::CollisionMeshData()
    : m_ConvexMesh(nullptr), m_TriangleMesh(nullptr), m_ConvexStream(nullptr), m_TriangleStream(nullptr),
      m_NeedsRecook(false)
{
}

CollisionMeshData::~CollisionMeshData()
{
    Cleanup();
}

// Sets the pointers back to null after the release, so the destructor can run after an explicit
// call without releasing anything twice.
void CollisionMeshData::Cleanup()
{
    if (m_TriangleMesh != nullptr)
        GetPhysicsSDK().releaseTriangleMesh(m_TriangleMesh);
    if (m_ConvexMesh != nullptr)
        GetPhysicsSDK().releaseConvexMesh(m_ConvexMesh);
    delete m_TriangleStream;
    delete m_ConvexStream;
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
    m_TriangleStream = nullptr;
    m_ConvexStream = nullptr;
}

void CollisionMeshData::SetDirty()
{
    // With nothing cooked there is nothing stale: the next request reads the mesh as it is by
    // then.
    if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr || m_ConvexStream != nullptr ||
        m_TriangleStream != nullptr)
        m_NeedsRecook = true;
}

PhysicsKitMesh* CollisionMeshData::GetSharedConvexMesh(Mesh& mesh)
{
    // The identity matrix with transform type 0 leaves the positions in mesh space, so colliders
    // without a transform of their own can share the result. A waiting stream is not looked at
    // here; only PostLoad uses it.
    if (m_ConvexMesh == nullptr)
        m_ConvexMesh = CreatePhysicsMesh(mesh, true, Matrix4x4f(), 0);
    return m_ConvexMesh;
}

PhysicsKitMesh* CollisionMeshData::GetSharedTriangleMesh(Mesh& mesh)
{
    if (m_TriangleMesh == nullptr)
        m_TriangleMesh = CreatePhysicsMesh(mesh, false, Matrix4x4f(), 0);
    return m_TriangleMesh;
}

void CollisionMeshData::Precook(Mesh& mesh)
{
    const int usage = mesh.GetMeshUsageFlags();
    if ((usage & 4) != 0 && m_TriangleStream == nullptr)
    {
        MemoryStream* stream = new MemoryStream;
        // A stream whose cooking failed is deleted at once, so PostLoad takes any stream it finds
        // as complete.
        if (CookCollisionMesh(mesh, false, Matrix4x4f(), 0, *stream))
            m_TriangleStream = stream;
        else
            delete stream;
    }
    if ((usage & 2) != 0 && m_ConvexStream == nullptr)
    {
        MemoryStream* stream = new MemoryStream;
        if (CookCollisionMesh(mesh, true, Matrix4x4f(), 0, *stream))
            m_ConvexStream = stream;
        else
            delete stream;
    }
}

void CollisionMeshData::PostLoad(int mode)
{
    // This test must come before the streams are used below, or the meshes just made from them
    // would count as stale.
    if ((m_ConvexMesh != nullptr || m_TriangleMesh != nullptr) && (mode & 1) == 0)
        m_NeedsRecook = true;
    if (m_TriangleStream != nullptr)
    {
        // A getter may have made the mesh before this call. That one stays, as colliders may hold
        // it, and the stream is dropped.
        if (m_TriangleMesh == nullptr)
            m_TriangleMesh = GetPhysicsSDK().createTriangleMesh(*m_TriangleStream);
        delete m_TriangleStream;
        m_TriangleStream = nullptr;
    }
    if (m_ConvexStream != nullptr)
    {
        if (m_ConvexMesh == nullptr)
            m_ConvexMesh = GetPhysicsSDK().createConvexMesh(*m_ConvexStream);
        delete m_ConvexStream;
        m_ConvexStream = nullptr;
    }
}

// The outputs can be partly filled when this returns false, so callers must not use them then.
bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& triangles,
                          dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    // A mesh with no vertices has already returned above, so a missing pointer here means the data
    // exists but is not kept.
    if (mesh.GetVertexData().GetDataPtr() == nullptr || !mesh.HasChannel(kShaderChannelVertex))
    {
        Error("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible", mesh);
        return false;
    }
    positions.resize_uninitialized(vertexCount);
    mesh.ExtractVertices(positions.data());
    triangles.clear();
    for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMesh(s);
        const uint16_t* indices = mesh.GetSubMeshIndices(s);
        if (sub.topology == kPrimitiveTriangles)
        {
            // A submesh without indices adds nothing and is not an error.
            for (uint32_t i = 0; i < sub.indexCount && indices != nullptr; ++i)
                triangles.push_back(indices[i]);
        }
        else if (sub.topology == kPrimitiveTriangleStrip)
        {
            if (indices == nullptr)
                continue;
            // The count must be exactly what DestripifyIndices writes, because the array grows by
            // it uninitialised. The write position is taken after the resize, which may move the
            // storage, and start keeps the triangles of earlier submeshes.
            const size_t count = CountStripTriangles(indices, sub.indexCount) * 3;
            const size_t start = triangles.size();
            triangles.resize_uninitialized(start + count);
            DestripifyIndices(indices, sub.indexCount, triangles.data() + start);
        }
        else
        {
            Error("Failed to extract collision data: non-triangle mesh.", mesh);
            return false;
        }
    }
    // Runs once the submeshes are gathered, so equal positions also merge across submesh borders.
    WeldVertices(positions, triangles, remap);
    return true;
}

bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType,
                       MemoryStream& stream)
{
    dynamic_array<Vector3f> positions;
    dynamic_array<uint16_t> triangles;
    dynamic_array<uint16_t> remap;
    if (!ExtractCollisionData(mesh, positions, triangles, remap))
        return false;
    if (transformType != 0)
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = matrix.MultiplyPoint3(positions[i]);
    // The kit wants more than one triangle: one becomes two identical ones.
    if (triangles.size() == 3)
    {
        // Copied out first, since push_back may move the storage that the elements live in.
        const uint16_t a = triangles[0], b = triangles[1], c = triangles[2];
        triangles.push_back(a);
        triangles.push_back(b);
        triangles.push_back(c);
    }
    if (convex)
    {
        // Only the points are passed; the flag makes the kit compute the hull, so the triangles
        // play no part.
        ConvexMeshDescription d = {};
        d.numVertices = static_cast<uint32_t>(positions.size());
        d.numTriangles = 0;
        d.pointStrideBytes = 12;
        d.triangleStrideBytes = 0;
        d.points = positions.data();
        d.triangles = nullptr;
        d.flags = kMeshFlagComputeConvex;
        return GetPhysicsSDK().CookConvexMesh(d, stream);
    }
    TriangleMeshDescription d = {};
    d.numVertices = static_cast<uint32_t>(positions.size());
    d.numTriangles = static_cast<uint32_t>(triangles.size() / 3);
    // Strides in bytes: 12 is three floats a point, 6 is three 16-bit indices a triangle.
    d.pointStrideBytes = 12;
    d.triangleStrideBytes = 6;
    d.points = positions.data();
    d.triangles = triangles.data();
    // An odd number of negative scale axes mirrors the points and so reverses each triangle's
    // winding; the flag turns the normals back out.
    d.flags = kMeshFlag16BitIndices | ((transformType & kOddNegativeScale) != 0 ? static_cast<uint32_t>(kMeshFlagFlipNormals) : 0u);
    d.materialIndexStride = 0;
    d.materialIndices = nullptr;
    d.heightFieldVerticalAxis = 255;
    d.heightFieldVerticalExtent = 0.0f;
    d.pageMap = nullptr;
    d.convexEdgeThreshold = 0.001f;
    return GetPhysicsSDK().CookTriangleMesh(d, stream);
}

PhysicsKitMesh* CreatePhysicsMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType)
{
    MemoryStream stream;
    if (!CookCollisionMesh(mesh, convex, matrix, transformType, stream))
        return nullptr;
    return convex ? GetPhysicsSDK().createConvexMesh(stream) : GetPhysicsSDK().createTriangleMesh(stream);
}
