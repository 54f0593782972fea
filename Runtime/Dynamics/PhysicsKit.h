#pragma once
// The physics kit as mesh collision data uses it: cooking a mesh description into a MemoryStream and
// making a kit mesh back from the stream. The built-in kit is the Bullet kit's cooking (its cooked form
// and meshes, External/PhysicsKit); a test may install another one that records or fails (SetPhysicsKit).
// Cooking may run on the loading thread; making and releasing meshes on the main thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Dynamics/MemoryStream.h"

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

// A mesh made by the kit: the Bullet kit's mesh.
typedef physkit::Mesh PhysicsKitMesh;

class PhysicsKit
{
public:
    virtual ~PhysicsKit() {}
    virtual bool CookConvexMesh(const ConvexMeshDescription& description, MemoryStream& stream);
    virtual bool CookTriangleMesh(const TriangleMeshDescription& description, MemoryStream& stream);
    // Null when the stream holds no mesh of that kind.
    virtual PhysicsKitMesh* createConvexMesh(MemoryStream& stream);
    virtual PhysicsKitMesh* createTriangleMesh(MemoryStream& stream);
    // The mesh stays alive while kit shapes still use it.
    virtual void releaseConvexMesh(PhysicsKitMesh* mesh);
    virtual void releaseTriangleMesh(PhysicsKitMesh* mesh);
};

PhysicsKit& GetPhysicsSDK();
// Null restores the built-in kit. Not owned.
void SetPhysicsKit(PhysicsKit* kit);
