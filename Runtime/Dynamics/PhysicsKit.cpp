/*
 * Forwards mesh cooking, creation and release to the kit's free functions. Callers go through
 * GetPhysicsSDK, and since the methods are virtual, an installed replacement can take over each
 * step.
 */
#include "Runtime/Dynamics/PhysicsKit.h"

namespace
{
PhysicsKit gBuiltinKit;
PhysicsKit* gKit = nullptr;

// Carries over the fields both description types share. The triangle description's material
// indices, height field values, page map and convex edge threshold are not passed on.
physkit::MeshDesc ToKit(uint32_t vertices, uint32_t triangles, uint32_t pointStride, uint32_t triangleStride,
                        const void* points, const void* indices, uint32_t flags)
{
    physkit::MeshDesc desc;
    desc.numVertices = vertices;
    desc.numTriangles = triangles;
    desc.pointStrideBytes = pointStride;
    desc.triangleStrideBytes = triangleStride;
    desc.points = points;
    desc.triangles = indices;
    desc.flags = flags;
    return desc;
}
} // namespace

bool PhysicsKit::CookConvexMesh(const ConvexMeshDescription& d, MemoryStream& stream)
{
    return physkit::CookConvexMesh(ToKit(d.numVertices, d.numTriangles, d.pointStrideBytes, d.triangleStrideBytes,
                                         d.points, d.triangles, d.flags),
                                   stream);
}

bool PhysicsKit::CookTriangleMesh(const TriangleMeshDescription& d, MemoryStream& stream)
{
    return physkit::CookTriangleMesh(ToKit(d.numVertices, d.numTriangles, d.pointStrideBytes,
                                           d.triangleStrideBytes, d.points, d.triangles, d.flags),
                                     stream);
}

PhysicsKitMesh* PhysicsKit::createConvexMesh(MemoryStream& stream)
{
    return physkit::CreateConvexMesh(stream);
}

PhysicsKitMesh* PhysicsKit::createTriangleMesh(MemoryStream& stream)
{
    return physkit::CreateTriangleMesh(stream);
}

void PhysicsKit::releaseConvexMesh(PhysicsKitMesh* mesh)
{
    // Null is accepted, so the result of a failed create can be released without a check.
    if (mesh != nullptr)
        physkit::ReleaseMesh(*mesh);
}

void PhysicsKit::releaseTriangleMesh(PhysicsKitMesh* mesh)
{
    if (mesh != nullptr)
        physkit::ReleaseMesh(*mesh);
}

PhysicsKit& GetPhysicsSDK()
{
    // Falls back to a static instance, so callers get a usable reference even when nothing is
    // installed.
    return gKit != nullptr ? *gKit : gBuiltinKit;
}

void SetPhysicsKit(PhysicsKit* kit)
{
    // The pointer is kept as given, so the installed kit must outlive its use.
    gKit = kit;
}
