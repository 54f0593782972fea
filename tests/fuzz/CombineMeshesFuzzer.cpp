// libFuzzer target for mesh combining: the bytes build a few source meshes (vertex counts, channels, skin,
// submeshes of any topology with any indices) and a list of instances (a source or none, any submesh
// index, a matrix that may scale, mirror or collapse), then combine them with both flags. The target must
// hold the mesh invariants afterwards, whatever was refused.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "tests/fuzz/MeshFuzzChecks.h"
#include "tests/fuzz/MeshFuzzInput.h"

namespace
{
using fuzzmesh::Input;

Mesh* MakeSource(Input& in)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    // Now and then a large mesh, so the combined count passes what 16-bit indices address.
    const size_t count = in.Byte() < 16 ? 20000 + in.Byte() * 16 : in.Byte() % 48;
    std::vector<Vector3f> positions(count);
    for (Vector3f& p : positions)
        p = Vector3f(in.Float(), in.Float(), in.Float());
    mesh->SetVertices(positions.data(), positions.size());
    const uint8_t channels = in.Byte();
    if ((channels & 1) != 0)
        mesh->SetNormals(positions.data(), positions.size());
    if ((channels & 2) != 0)
    {
        std::vector<Vector2f> uv(count, Vector2f(in.Float(), in.Float()));
        mesh->SetUV(channels & 4 ? 1 : 0, uv.data(), uv.size());
    }
    if ((channels & 8) != 0)
    {
        std::vector<ColorRGBA32> colors(count, ColorRGBA32(in.Byte(), in.Byte(), in.Byte(), in.Byte()));
        mesh->SetColors32(colors.data(), colors.size());
    }
    if ((channels & 16) != 0)
    {
        std::vector<Vector4f> tangents(count, Vector4f(in.Float(), in.Float(), in.Float(), 1.0f));
        mesh->SetTangents(tangents.data(), tangents.size());
    }
    if ((channels & 32) != 0)
    {
        std::vector<BoneInfluence> skin(count);
        for (BoneInfluence& b : skin)
            for (int k = 0; k < 4; ++k)
            {
                b.weight[k] = in.Float();
                b.boneIndex[k] = static_cast<int8_t>(in.Byte());
            }
        mesh->SetBoneWeights(skin.data(), skin.size());
        std::vector<Matrix4x4f> poses(in.Byte() % 4);
        mesh->SetBindPoses(poses.data(), poses.size());
    }
    const uint32_t submeshes = 1 + in.Byte() % 3;
    mesh->SetSubMeshCount(submeshes);
    for (uint32_t s = 0; s < submeshes; ++s)
    {
        std::vector<uint16_t> indices(in.Byte() % 24);
        for (uint16_t& i : indices)
            i = static_cast<uint16_t>(count > 0 ? in.Byte() % (count + 1) : in.Byte());
        mesh->SetIndices(indices.data(), indices.size(), s, in.Byte() % 6, kMeshIndices16Bit);
    }
    mesh->SetIsReadable(in.Byte() != 7);
    return mesh;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = fuzzmesh::SetupMeshFuzzer();
    (void)sInitialized;
    Input in(data, size, 0.125f);
    std::vector<Mesh*> sources(1 + in.Byte() % 4);
    for (Mesh*& source : sources)
        source = MakeSource(in);
    std::vector<CombineInstance> instances(in.Byte() % 8);
    for (CombineInstance& instance : instances)
    {
        const uint8_t pick = in.Byte();
        instance.mesh = pick % 5 == 4 ? nullptr : sources[pick % sources.size()];
        instance.subMeshIndex = static_cast<int8_t>(in.Byte()) % 5;
        for (int i = 0; i < 16; ++i)
            instance.transform[i] = in.Byte() < 200 ? instance.transform[i] : in.Float();
    }
    Mesh* target = MakeSource(in);
    target->SetIsReadable(true);
    const uint8_t flags = in.Byte();
    CombineMeshes(instances.data(), instances.size(), *target, (flags & 1) != 0, (flags & 2) != 0);
    fuzzmesh::CheckInvariants(*target);
    for (Mesh* source : sources)
        DestroySingleObject(source);
    DestroySingleObject(target);
    return 0;
}
