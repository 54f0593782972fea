// libFuzzer target for sequences of the script operations on one mesh: each input byte picks an operation
// and the bytes after it give its counts, indices and values. After every operation the mesh holds the
// mesh invariants, whatever was refused along the way.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/TriangleStripper.h"
#include "Runtime/Shaders/VBO.h"
#include "tests/fuzz/MeshFuzzChecks.h"
#include "tests/fuzz/MeshFuzzInput.h"

namespace
{
using fuzzmesh::Input;

// A count near the vertex count (often equal, sometimes off by a little), so both paths are met.
size_t CountFor(Mesh& mesh, Input& in)
{
    // 160 of the 256 byte values return the exact vertex count, so per-vertex setters are mostly
    // given a matching array.
    const uint8_t pick = in.Byte();
    const size_t vertices = mesh.GetVertexCount();
    if (pick < 160)
        return vertices;
    // Otherwise one pick in eight gives zero and the rest land within two of the vertex count:
    // with 10 vertices, 161 gives 10 + 1 - 2 = 9 and 163 gives 11. Below two vertices the extra 2
    // cancels the subtraction, so the unsigned result cannot wrap to a huge count; an empty mesh
    // gets 0 to 4.
    return pick % 8 == 0 ? 0 : (vertices + pick % 5) - 2 + (vertices < 2 ? 2 : 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = fuzzmesh::SetupMeshFuzzer();
    (void)sInitialized;
    Mesh* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    Input in(data, size, 0.25f);
    std::vector<float> floats;
    std::vector<int32_t> ints;
    Mesh::TemporaryIndexContainer list(kMemGeometryTemp);
    // The step limit bounds the time one input can take. Done is tested only between operations,
    // so one that starts near the end of the input still runs, with zeros for its missing bytes.
    for (int step = 0; step < 64 && !in.Done(); ++step)
    {
        const uint8_t op = in.Byte() % 16;
        switch (op)
        {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 14:
        {
            // SetVertices decides the vertex count, so it picks freely from 0 to 39; the other
            // setters choose theirs relative to the count the mesh has now.
            const size_t count = op == 0 ? in.Byte() % 40 : CountFor(*mesh, in);
            // Four floats an element fit the widest types read below, Vector4f and ColorRGBAf, so
            // each cast stays inside the buffer whichever setter is picked. The four spare floats
            // keep the pointer valid when count is zero.
            floats.resize(count * 4 + 4);
            for (float& f : floats)
                f = in.Float();
            if (op == 0)
                mesh->SetVertices(reinterpret_cast<const Vector3f*>(floats.data()), count);
            else if (op == 1)
                mesh->SetNormals(reinterpret_cast<const Vector3f*>(floats.data()), count);
            else if (op == 2)
                mesh->SetUV(in.Byte() % 3, reinterpret_cast<const Vector2f*>(floats.data()), count);
            else if (op == 3)
                mesh->SetColors32(reinterpret_cast<const ColorRGBA32*>(floats.data()), count);
            else if (op == 4)
                mesh->SetColors(reinterpret_cast<const ColorRGBAf*>(floats.data()), count);
            else
                mesh->SetTangents(reinterpret_cast<const Vector4f*>(floats.data()), count);
            break;
        }
        case 5:
        {
            const size_t count = in.Byte() % 24;
            ints.resize(count);
            // Mostly vertices that exist, now and then one past them or a negative one.
            const int vertices = static_cast<int>(mesh->GetVertexCount());
            // The + 1 makes the vertex count itself reachable, which is one past the last vertex,
            // and avoids a modulo by zero on an empty mesh. With 10 vertices, 20 gives index 9 and
            // 21 gives 10, which names no vertex; picks 240 to 255 give -1 to -16.
            for (int32_t& value : ints)
            {
                const int pick = in.Byte();
                value = pick < 240 ? pick % (vertices + 1) : 239 - pick;
            }
            // The signed remainder runs from -3 to 3, and a negative one becomes a huge unsigned
            // index: -1 turns into 4294967295. SetIndicesFromInt32 therefore meets submeshes far
            // out of range as well as plausible ones.
            const uint32_t submesh = static_cast<uint32_t>(static_cast<int8_t>(in.Byte()) % 4);
            // Ranges from -7 to 7, while CheckInvariants accepts only 0 to 5 in a stored submesh,
            // so storing any of the others would abort the run.
            const int topology = static_cast<int8_t>(in.Byte()) % 8;
            mesh->SetIndicesFromInt32(ints.data(), ints.size(), submesh, topology);
            break;
        }
        case 6:
            mesh->SetSubMeshCount(in.Byte() % 5);
            break;
        case 7:
            mesh->Clear((in.Byte() & 1) != 0);
            break;
        case 8:
        {
            const size_t count = CountFor(*mesh, in);
            // One record more than count keeps data() pointing at real storage when count is zero.
            // Bone indices span -128 to 127 and are not matched to the bind poses, which case 12
            // sets independently.
            std::vector<BoneInfluence> skin(count + 1);
            for (BoneInfluence& influence : skin)
                for (int k = 0; k < 4; ++k)
                {
                    influence.weight[k] = in.Float();
                    influence.boneIndex[k] = static_cast<int8_t>(in.Byte());
                }
            mesh->SetBoneWeights(skin.data(), count);
            break;
        }
        case 9:
            mesh->RecalculateNormals();
            break;
        case 10:
            mesh->RecalculateBounds();
            break;
        case 11:
        {
            // A round trip through the stripper: the triangles of the whole mesh become a strip,
            // the strip becomes triangles again, and these replace the indices of submesh 0. When
            // no strip is made the mesh keeps its indices.
            mesh->GetAllTriangles(list);
            Mesh::TemporaryIndexContainer strip(kMemGeometryTemp);
            if (StripifyTriangles(list.data(), list.size(), strip))
            {
                Mesh::TemporaryIndexContainer back(kMemGeometryTemp);
                AppendStripAsTriangles(strip.data(), strip.size(), back);
                mesh->SetIndicesFromInt32(reinterpret_cast<const int32_t*>(back.data()), back.size(), 0,
                                          kPrimitiveTriangles);
            }
            break;
        }
        case 12:
        {
            std::vector<Matrix4x4f> poses(in.Byte() % 4);
            mesh->SetBindPoses(poses.data(), poses.size());
            break;
        }
        case 13:
            mesh->GetPerBoneBounds();
            // Asks for 1, 2 or 4 influences a vertex.
            mesh->GetBoneInfluences(1 << (in.Byte() % 3));
            mesh->GetMaxBoneIndex();
            break;
        // Only operation 15 arrives here. It reads without setting anything: the mask covers six
        // bits, and submesh indices up to 3 are requested whether or not the mesh has that many.
        default:
        {
            VertexBufferData description;
            mesh->GetVertexBufferData(description, in.Byte() & 0x3F);
            mesh->GetIndices(list, in.Byte() % 4);
            mesh->GetStripIndices(list, in.Byte() % 4);
            break;
        }
        }
        // Checking inside the loop stops the run at the operation that broke the mesh, before
        // later ones can hide it.
        fuzzmesh::CheckInvariants(*mesh);
    }
    // Each input has its own mesh, so a failure can be replayed from that input alone.
    DestroySingleObject(mesh);
    return 0;
}
