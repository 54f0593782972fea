#pragma once
// The physics kit as mesh collision data uses it: cooking a mesh description into a MemoryStream and
// making a kit mesh back from the stream. The built-in kit is the least one: a cooked stream keeps the
// points and triangles, and a kit mesh is their copy, until a real physics kit is installed
// (SetPhysicsKit). Cooking may run on the loading thread; making and releasing meshes on the main thread.

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes appended on write, read back from the start.
class MemoryStream
{
public:
    void Write(const void* bytes, size_t count);
    // False (nothing read) past the end.
    bool Read(void* bytes, size_t count);
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_ReadPosition = 0;
};

enum
{
    kMeshFlagFlipNormals = 1,
    kMeshFlag16BitIndices = 2,
    kMeshFlagComputeConvex = 4,
};

struct ConvexMeshDescription
{
    uint32_t numVertices;
    uint32_t numTriangles;
    uint32_t pointStrideBytes;
    uint32_t triangleStrideBytes;
    const void* points;
    const void* triangles;
    uint32_t flags;
};

struct TriangleMeshDescription
{
    uint32_t numVertices;
    uint32_t numTriangles;
    uint32_t pointStrideBytes;
    uint32_t triangleStrideBytes;
    const void* points;
    const void* triangles;
    uint32_t flags;
    uint32_t materialIndexStride;
    const void* materialIndices;
    uint32_t heightFieldVerticalAxis;
    float heightFieldVerticalExtent;
    const void* pageMap;
    float convexEdgeThreshold;
};

// A mesh made by the kit; opaque outside it.
struct PhysicsKitMesh;

class PhysicsKit
{
public:
    virtual ~PhysicsKit() {}
    virtual bool CookConvexMesh(const ConvexMeshDescription& description, MemoryStream& stream);
    virtual bool CookTriangleMesh(const TriangleMeshDescription& description, MemoryStream& stream);
    // Null when the stream holds no mesh of that kind.
    virtual PhysicsKitMesh* createConvexMesh(MemoryStream& stream);
    virtual PhysicsKitMesh* createTriangleMesh(MemoryStream& stream);
    virtual void releaseConvexMesh(PhysicsKitMesh* mesh);
    virtual void releaseTriangleMesh(PhysicsKitMesh* mesh);
};

// What the built-in kit's meshes hold.
struct PhysicsKitMesh
{
    bool convex;
    uint32_t flags;
    std::vector<float> points;
    std::vector<uint16_t> triangles;
};

PhysicsKit& GetPhysicsSDK();
// Null restores the built-in kit. Not owned.
void SetPhysicsKit(PhysicsKit* kit);
