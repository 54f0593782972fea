#pragma once
// A mesh's collision data for the physics kit: its positions and triangles extracted (strips unrolled,
// equal positions merged), cooked by the kit, and one shared convex and one shared triangle kit mesh
// kept per mesh. Cooking may run ahead on the loading thread (Precook) into streams that the main
// thread turns into kit meshes at PostLoad. A later change of the mesh only marks the shared meshes
// stale: colliders already on them keep them, new ones cook their own.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Vector3.h"

class Mesh;
class MemoryStream;
namespace physkit
{
class Mesh;
}
typedef physkit::Mesh PhysicsKitMesh;

class CollisionMeshData
{
public:
    CollisionMeshData();
    // Releases the kit meshes.
    ~CollisionMeshData();
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // Cached; made on first request (also a failure is tried again next time).
    PhysicsKitMesh* GetSharedConvexMesh(Mesh& mesh);
    PhysicsKitMesh* GetSharedTriangleMesh(Mesh& mesh);
    bool GetNeedsRecook() const { return m_NeedsRecook; }
    // The mesh's vertices or indices changed.
    void SetDirty();
    // Load-time cooking by the mesh's usage flags (4 triangle mesh, 2 convex); may run off the main thread.
    void Precook(Mesh& mesh);
    // Main thread: turns precooked streams into kit meshes; unless mode bit 0, existing meshes are stale.
    void PostLoad(int mode);
    void Cleanup();

private:
    PhysicsKitMesh* m_ConvexMesh;
    PhysicsKitMesh* m_TriangleMesh;
    // Cooked at load, waiting for the main thread.
    MemoryStream* m_ConvexStream;
    MemoryStream* m_TriangleStream;
    bool m_NeedsRecook;
};

// Positions (merged), 16-bit triangle indices and the remap of old to new vertices. False with no
// message for a mesh without vertices; false with an error for a mesh whose vertices are not kept or
// with a submesh other than triangles or a strip.
bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& triangles,
                          dynamic_array<uint16_t>& remap);
// Extraction, the transform applied for a transform type other than 0, one triangle doubled, then the
// kit's cooking into the stream.
bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType,
                       MemoryStream& stream);
// A kit mesh of its own (null on failure); the stream in between is freed.
PhysicsKitMesh* CreatePhysicsMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType);
