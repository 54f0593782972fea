// Mesh cooking into the kit's cooked form and the kit meshes made back from it.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "External/PhysicsKit/PhysicsKitInternal.h"

namespace physkit
{
namespace
{
// Turns a mesh description into a packed byte stream and builds reference-counted Bullet meshes
// back from it. Cook checks the whole description before it writes a header, tight points and
// 32-bit indices. MeshAccess::Read checks the stream's contents again, then builds a convex hull
// or a triangle tree from the mesh's own arrays. A mesh is freed once it has been released and has
// no references left, whichever happens last. MakeMeshBackend makes a separate Bullet shape over a
// mesh, and MeshOverlapsSphere tests a sphere against one.
const uint32_t kCookedTag = 0x314d4b48; // "HKM1"
// Points and triangles are read in slices so that a count the stream cannot back never allocates much.
const uint32_t kReadSlice = 4096;
std::atomic<int> gMeshCount(0);

// Past this distance from the origin Bullet's bounds arithmetic can overflow to infinity.
const float kFarthestPoint = 1e15f;

// The comparisons are false for NaN and for infinity, so non-finite coordinates are rejected too.
bool FinitePoint(const float* p)
{
    return std::fabs(p[0]) <= kFarthestPoint && std::fabs(p[1]) <= kFarthestPoint &&
           std::fabs(p[2]) <= kFarthestPoint;
}

// Copies the bytes out because the caller's stride may leave an index unaligned. Corner 2 starts
// at byte 4 with 16-bit indices and at byte 8 with 32-bit ones.
uint32_t ReadIndex(const uint8_t* triangle, int corner, bool sixteenBit)
{
    if (sixteenBit)
    {
        uint16_t v;
        std::memcpy(&v, triangle + corner * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, triangle + corner * 4, 4);
    return v;
}

// Returns false with nothing written when a check fails, because every point and index is tested
// before the first store. The convex kind ignores the triangles and records a count of 0, which
// Read insists on for that kind.
bool Cook(const MeshDesc& desc, Stream& stream, uint32_t kind)
{
    const bool convex = kind == kMeshKindConvex;
    if (desc.numVertices == 0 || desc.points == nullptr || desc.pointStrideBytes < 12)
        return false;
    const bool sixteenBit = (desc.flags & kMesh16BitIndices) != 0;
    const uint32_t triangleCount = convex ? 0 : desc.numTriangles;
    if (!convex && (triangleCount == 0 || desc.triangles == nullptr ||
                    desc.triangleStrideBytes < (sixteenBit ? 6u : 12u)))
        return false;
    const uint8_t* points = static_cast<const uint8_t*>(desc.points);
    for (uint32_t v = 0; v < desc.numVertices; ++v)
    {
        float p[3];
        std::memcpy(p, points + static_cast<size_t>(v) * desc.pointStrideBytes, 12);
        if (!FinitePoint(p))
            return false;
    }
    const uint8_t* triangles = static_cast<const uint8_t*>(desc.triangles);
    for (uint32_t t = 0; t < triangleCount; ++t)
        for (int c = 0; c < 3; ++c)
            if (ReadIndex(triangles + static_cast<size_t>(t) * desc.triangleStrideBytes, c, sixteenBit) >=
                desc.numVertices)
                return false;

    // Read takes these five words in the same order. The flags are only carried along: the indices
    // below are stored as 32 bits and already flipped, so a reader must not apply either flag
    // again.
    stream.storeDword(kCookedTag).storeDword(kind).storeDword(desc.flags & ~kMeshComputeConvex);
    stream.storeDword(desc.numVertices).storeDword(triangleCount);
    if (desc.pointStrideBytes == 12)
        stream.storeBuffer(points, desc.numVertices * 12);
    else
        for (uint32_t v = 0; v < desc.numVertices; ++v)
            stream.storeBuffer(points + static_cast<size_t>(v) * desc.pointStrideBytes, 12);
    const bool flip = (desc.flags & kMeshFlipNormals) != 0;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint8_t* triangle = triangles + static_cast<size_t>(t) * desc.triangleStrideBytes;
        const uint32_t a = ReadIndex(triangle, 0, sixteenBit), b = ReadIndex(triangle, 1, sixteenBit),
                       c = ReadIndex(triangle, 2, sixteenBit);
        // Swapping the last two corners reverses the winding and with it the normal: (0, 1, 2)
        // becomes (0, 2, 1).
        const uint32_t out[3] = {a, flip ? c : b, flip ? b : c};
        stream.storeBuffer(out, sizeof(out));
    }
    return true;
}

bool ReadDword(Stream& stream, uint32_t& out)
{
    return stream.readBuffer(&out, 4);
}

} // namespace

struct MeshAccess
{
    // Returns null for a wrong tag or kind, a bad count, point or index, or a stream that fails
    // part way.
    static Mesh* Read(Stream& stream, uint32_t wanted)
    {
        uint32_t tag = 0, kind = 0, flags = 0, vertices = 0, triangles = 0;
        if (!ReadDword(stream, tag) || tag != kCookedTag || !ReadDword(stream, kind) || kind != wanted ||
            !ReadDword(stream, flags) || !ReadDword(stream, vertices) || !ReadDword(stream, triangles))
            return nullptr;
        if (vertices == 0 || (wanted == kMeshKindTriangles ? triangles == 0 : triangles != 0))
            return nullptr;
        Mesh* mesh = new Mesh();
        mesh->m_Kind = static_cast<int>(kind);
        mesh->m_Flags = flags;
        bool ok = true;
        // 10000 points arrive as slices of 4096, 4096 and 1808. If the count is too large for the
        // stream, the loop stops at the first slice that fails, before the rest is allocated.
        for (uint32_t done = 0; ok && done < vertices;)
        {
            const uint32_t n = std::min(kReadSlice, vertices - done);
            const size_t at = mesh->m_Points.size();
            mesh->m_Points.resize(at + n);
            ok = stream.readBuffer(&mesh->m_Points[at], n * 12);
            for (uint32_t i = 0; ok && i < n; ++i)
                ok = FinitePoint(&mesh->m_Points[at + i].x);
            done += n;
        }
        for (uint32_t done = 0; ok && done < triangles;)
        {
            const uint32_t n = std::min(kReadSlice, triangles - done);
            const size_t at = mesh->m_Triangles.size();
            mesh->m_Triangles.resize(at + static_cast<size_t>(n) * 3);
            ok = stream.readBuffer(&mesh->m_Triangles[at], n * 12);
            // An index past the last point would make Bullet read outside m_Points.
            for (size_t i = at; ok && i < mesh->m_Triangles.size(); ++i)
                ok = mesh->m_Triangles[i] < vertices;
            done += n;
        }
        if (!ok)
        {
            delete mesh;
            return nullptr;
        }
        if (wanted == kMeshKindTriangles)
        {
            // Bullet keeps these pointers and does not copy the arrays, so they are taken after
            // the last resize, and m_Points and m_Triangles must not be resized from here on.
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(triangles);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->m_Triangles.data());
            part.m_triangleIndexStride = 12;
            part.m_numVertices = static_cast<int>(vertices);
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->m_Points.data());
            part.m_vertexStride = 12;
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            btTriangleIndexVertexArray* data = new btTriangleIndexVertexArray();
            data->addIndexedMesh(part, PHY_INTEGER);
            mesh->m_Data = data;
            mesh->m_Backend = new btBvhTriangleMeshShape(data, true, true);
        }
        else
        {
            btConvexHullShape* hull = new btConvexHullShape(&mesh->m_Points[0].x, static_cast<int>(vertices), 12);
            mesh->m_Backend = hull;
        }
        // Counted only on success: the failure path above deletes the mesh directly, and Free
        // makes the matching decrement.
        ++gMeshCount;
        return mesh;
    }

    static void Free(Mesh& mesh)
    {
        --gMeshCount;
        delete &mesh;
    }

    static void AddReference(Mesh& mesh) { ++mesh.m_References; }
    // A mesh that has not been released survives its last reference and can be retained again.
    static void RemoveReference(Mesh& mesh)
    {
        if (--mesh.m_References <= 0 && mesh.m_Released)
            Free(mesh);
    }
    static bool IsLive(const Mesh& mesh) { return !mesh.m_Released; }
};

Mesh::~Mesh()
{
    // The triangle shape refers to m_Data, so the shape has to go first.
    delete static_cast<btCollisionShape*>(m_Backend);
    delete static_cast<btTriangleIndexVertexArray*>(m_Data);
}

bool InitCooking()
{
    return true;
}

bool CookTriangleMesh(const MeshDesc& desc, Stream& stream)
{
    // With this flag the stream gets the convex kind, which CreateConvexMesh accepts and
    // CreateTriangleMesh refuses.
    if ((desc.flags & kMeshComputeConvex) != 0)
        return Cook(desc, stream, kMeshKindConvex);
    return Cook(desc, stream, kMeshKindTriangles);
}

bool CookConvexMesh(const MeshDesc& desc, Stream& stream)
{
    return Cook(desc, stream, kMeshKindConvex);
}

Mesh* CreateTriangleMesh(Stream& stream)
{
    return MeshAccess::Read(stream, kMeshKindTriangles);
}

Mesh* CreateConvexMesh(Stream& stream)
{
    return MeshAccess::Read(stream, kMeshKindConvex);
}

void ReleaseMesh(Mesh& mesh)
{
    if (mesh.m_Released)
        return;
    // While references remain only this mark is set, and the last RemoveReference frees the mesh.
    // IsLiveMesh is false from now on, even though existing references keep the data in place.
    mesh.m_Released = true;
    if (mesh.m_References <= 0)
        MeshAccess::Free(mesh);
}

int GetNbMeshes()
{
    return gMeshCount.load();
}

bool IsLiveMesh(const Mesh& mesh)
{
    return MeshAccess::IsLive(mesh);
}

void RetainMesh(Mesh& mesh)
{
    MeshAccess::AddReference(mesh);
}

void ReleaseMeshReference(Mesh& mesh)
{
    MeshAccess::RemoveReference(mesh);
}

btCollisionShape* MakeMeshBackend(Mesh& mesh)
{
    if (mesh.isConvex())
    {
        // Each shape has its own hull over the mesh's points, so margins and user pointers stay per shape.
        const std::vector<Vector3f>& points = mesh.getPoints();
        return new btConvexHullShape(&points[0].x, static_cast<int>(points.size()), 12);
    }
    // A scaled wrapper shares the tree; deleting it leaves the mesh's shape alone.
    return new btScaledBvhTriangleMeshShape(static_cast<btBvhTriangleMeshShape*>(mesh.getBackend()),
                                            btVector3(1, 1, 1));
}

namespace
{
// Finds which corner, edge or face region p projects into, using dot products against the two
// edges from a. The tests run corners before the edges that need them. With a = (0,0,0), b =
// (1,0,0), c = (0,1,0) and p = (0.25,0.25,1), no corner or edge test passes; va = 0.5 and vb = vc
// = 0.25, giving (0.25,0.25,0).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c)
{
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const btVector3 bp = p - b;
    const float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // Edge ab: in the same triangle p = (0.5,-1,0) gives d1 = 0.5, d3 = -0.5 and vc = -1, so the
    // result is halfway along, (0.5,0,0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float sum = va + vb + vc;
    // The sum is the squared length of ab cross ac, so it is 0 for a triangle without area. The
    // negated test also catches NaN before the division.
    if (!(std::fabs(sum) > 0.0f))
        return a;
    const float v = vb / sum, w = vc / sum;
    return a + ab * v + ac * w;
}

// Bullet's callback has no way to stop the walk, so hit latches and later triangles skip the
// distance work. Squared lengths avoid a root, and a triangle at exactly the radius counts.
struct SphereTriangleTest : public btTriangleCallback
{
    btVector3 centre;
    float radius2;
    bool hit = false;
    void processTriangle(btVector3* triangle, int, int) override
    {
        if (!hit && (ClosestOnTriangle(centre, triangle[0], triangle[1], triangle[2]) - centre).length2() <= radius2)
            hit = true;
    }
};
} // namespace

bool MeshOverlapsSphere(const Mesh& mesh, const btTransform& pose, const Vector3f& centre, float radius)
{
    // The pose is rigid, so the radius holds unchanged in the mesh's frame.
    const btVector3 local = pose.invXform(ToBt(centre));
    if (mesh.isConvex())
    {
        const std::vector<Vector3f>& points = mesh.getPoints();
        btConvexHullShape hull(&points[0].x, static_cast<int>(points.size()), 12);
        // Bullet's default margin would otherwise thicken the hull and report spheres that are
        // merely close.
        hull.setMargin(0.0f);
        btGjkEpaSolver2::sResults results;
        // A centre inside the hull gives a negative distance, which passes for any radius of 0 or
        // more.
        return btGjkEpaSolver2::SignedDistance(local, 0.0f, &hull, btTransform::getIdentity(), results) <= radius;
    }
    SphereTriangleTest test;
    test.centre = local;
    test.radius2 = radius * radius;
    const btVector3 r(radius, radius, radius);
    // The box only picks candidate triangles from the tree; the callback makes the exact test.
    static_cast<btBvhTriangleMeshShape*>(mesh.getBackend())->processAllTriangles(&test, local - r, local + r);
    return test.hit;
}
} // namespace physkit
