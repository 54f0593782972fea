// libFuzzer target for the mesh's stored form, plain and quantised (the compression byte in the data
// picks). A mesh read from any bytes holds the mesh invariants; everything that reads its data (bounds,
// normals, triangle lists, strips, the device description) stays inside it; writing it and reading that
// back gives the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/TriangleStripper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/VBO.h"
#include "tests/fuzz/FuzzerSetup.h"
#include "tests/fuzz/MeshFuzzChecks.h"

namespace
{
bool Setup()
{
    fuzzsetup::InitializeFuzzerThread();
    RegisterClass_Object();
    RegisterClass_Mesh();
    Object::InitializeAllClasses();
    return true;
}

Mesh* NewMesh()
{
    return static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = Setup();
    (void)sInitialized;
    dynamic_array<uint8_t> input(kMemTempOverflow);
    input.assign(data, data + size);
    Mesh* mesh = NewMesh();
    ReadObjectFromVector(*mesh, input);
    fuzzmesh::CheckInvariants(*mesh);

    Mesh::TemporaryIndexContainer triangles(kMemGeometryTemp);
    mesh->GetAllTriangles(triangles);
    for (uint32_t index : triangles)
        fuzzmesh::Require(index < mesh->GetVertexCount());
    Mesh::TemporaryIndexContainer strip(kMemGeometryTemp);
    StripifyTriangles(triangles.data(), triangles.size(), strip);
    VertexBufferData description;
    mesh->GetVertexBufferData(description, 0x3F);
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    mesh->GetPerBoneBounds();
    mesh->GetBoneInfluences(2);
    mesh->GetMaxBoneIndex();
    fuzzmesh::CheckInvariants(*mesh);

    dynamic_array<uint8_t> written(kMemTempOverflow);
    fuzzmesh::Require(WriteObjectToVector(*mesh, written));
    Mesh* again = NewMesh();
    fuzzmesh::Require(ReadObjectFromVector(*again, written));
    fuzzmesh::CheckInvariants(*again);
    dynamic_array<uint8_t> rewritten(kMemTempOverflow);
    fuzzmesh::Require(WriteObjectToVector(*again, rewritten));
    // A quantised mesh is quantised again on each write, which is not idempotent in its floats.
    if (mesh->GetMeshCompression() == 0)
        fuzzmesh::Require(rewritten.size() == written.size() &&
                          std::memcmp(rewritten.data(), written.data(), written.size()) == 0);
    DestroySingleObject(mesh);
    DestroySingleObject(again);
    return 0;
}
