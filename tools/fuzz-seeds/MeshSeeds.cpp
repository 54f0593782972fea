/*
 * Produces mesh fuzzer inputs in two ways: by building real engine objects and serialising them,
 * or by laying out index lists and operation bytes directly. WriteMeshSeeds registers the engine
 * classes first, because the mesh seeds create their objects by class ID, and then hands over to
 * the one writer that matches the kind. Each writer passes its bytes to WriteSeedFile and stops at
 * the first failure, leaving the files already written in place.
 */
#include "tools/fuzz-seeds/MeshSeeds.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tools/fuzz-seeds/SeedFile.h"
#include "tools/fuzz-seeds/TransferSeed.h"

namespace
{
// Runs the value's own Transfer against a binary writer, so the seed has the layout the engine
// serialises. The selector is passed along to mark which type the bytes hold.
template <class T> std::vector<uint8_t> Bytes(T& value, uint8_t selector)
{
    return TransferSeedBytes(selector, [&](BinaryWriteTransfer& transfer) { value.Transfer(transfer); });
}

// Creates a registered mesh that the caller has to release with DestroySingleObject, as
// MeshDataSeeds does.
Mesh* NewMesh()
{
    Mesh* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    mesh->SetName("seed");
    return mesh;
}

// A grid of side x side vertices with every channel and two submeshes: triangles and quads.
void FillGrid(Mesh& mesh, int side)
{
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uv;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector4f> tangents;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // The height (x * y) % 3 keeps the grid from being flat: vertex (2, 1) is at height 2
            // and (2, 2) at 4 % 3 = 1.
            positions.push_back(Vector3f(float(x), float(y), float((x * y) % 3)));
            // Dividing by side rather than side - 1 keeps the coordinates below 1: a side of 4
            // ends at 0.75.
            uv.push_back(Vector2f(x / float(side), y / float(side)));
            colors.push_back(ColorRGBA32(uint8_t(x * 40), uint8_t(y * 40), 128, 255));
            // The w component alternates by column, -1 on even and 1 on odd ones, so neighbours in
            // a row differ in sign.
            tangents.push_back(Vector4f(1, 0, 0, (x & 1) ? 1.0f : -1.0f));
        }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetUV(0, uv.data(), uv.size());
    mesh.SetUV(1, uv.data(), uv.size());
    mesh.SetColors32(colors.data(), colors.size());
    mesh.SetTangents(tangents.data(), tangents.size());
    std::vector<int> triangles, quads;
    // Both loops stop one short of the side so that a + side + 1 stays a valid vertex. With side 4
    // the last cell has a = 10 and reaches vertex 15, the last one.
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
        {
            const int a = y * side + x;
            // Cells alternate like a chessboard, odd ones becoming a quad and even ones two
            // triangles with the same winding. Side 4 gives 4 quads and 10 triangles; side 2 has a
            // single even cell, so its quad submesh gets no indices.
            if ((x + y) & 1)
                quads.insert(quads.end(), {a, a + side, a + side + 1, a + 1});
            else
                triangles.insert(triangles.end(), {a, a + side, a + 1, a + 1, a + side, a + side + 1});
        }
    // The second submesh has to exist before indices are assigned to it.
    mesh.SetSubMeshCount(2);
    mesh.SetIndicesFromInt32(triangles.data(), triangles.size(), 0, kPrimitiveTriangles);
    mesh.SetIndicesFromInt32(quads.data(), quads.size(), 1, kPrimitiveQuads);
    // Normals are derived from the faces, so this comes after both index lists are set.
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
}

// Writes one file for each shape at each compression level, 5 x 4 = 20 in all. A new mesh is built
// for every file, so no state carries over from one level to the next.
bool MeshDataSeeds(const std::string& folder)
{
    struct Shape
    {
        const char* name;
        std::function<void(Mesh&)> build;
    };
    const Shape shapes[] = {
        {"mesh-empty", [](Mesh&) {}},
        {"mesh-grid", [](Mesh& m) { FillGrid(m, 4); }},
        {"mesh-skinned",
         [](Mesh& m)
         {
             FillGrid(m, 3);
             std::vector<BoneInfluence> skin(m.GetVertexCount());
             for (size_t i = 0; i < skin.size(); ++i)
             {
                 // The weights add up to 1, with the fourth influence left at zero.
                 skin[i].weight[0] = 0.6f;
                 skin[i].weight[1] = 0.3f;
                 skin[i].weight[2] = 0.1f;
                 skin[i].weight[3] = 0.0f;
                 // Indices stay within 0 to 2, matching the three bind poses below. Vertex 4 gets
                 // bones 1, 2, 0, 1, so the zero-weight fourth influence repeats the first bone.
                 for (int k = 0; k < 4; ++k)
                     skin[i].boneIndex[k] = int((i + k) % 3);
             }
             m.SetBoneWeights(skin.data(), skin.size());
             Matrix4x4f poses[3];
             m.SetBindPoses(poses, 3);
         }},
        {"mesh-strip",
         [](Mesh& m)
         {
             const Vector3f p[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}};
             m.SetVertices(p, 5);
             // Five strip indices describe three overlapping triangles. This shape has positions
             // only and uses submesh 0 without setting a submesh count.
             const int strip[] = {0, 1, 2, 3, 4};
             m.SetIndicesFromInt32(strip, 5, 0, kPrimitiveTriangleStrip);
         }},
        {"mesh-unreadable",
         [](Mesh& m)
         {
             FillGrid(m, 2);
             // Readability is turned off last, after the setters have filled the mesh.
             m.SetIsReadable(false);
         }},
    };
    for (const Shape& shape : shapes)
        for (int level = 0; level <= 3; ++level)
        {
            Mesh* mesh = NewMesh();
            shape.build(*mesh);
            mesh->SetMeshCompression(level);
            dynamic_array<uint8_t> bytes(kMemTempOverflow);
            const bool written = WriteObjectToVector(*mesh, bytes);
            // The mesh is destroyed before the result is tested, so it is released on the failing
            // path too.
            DestroySingleObject(mesh);
            // The char cast appends a digit, as in "mesh-grid-level2"; it holds only while levels
            // have a single digit.
            if (!written || !WriteSeedFile(folder, std::string(shape.name) + "-level" + char('0' + level),
                                           std::vector<uint8_t>(bytes.begin(), bytes.end())))
                return false;
        }
    return true;
}

bool PackedBitsSeeds(const std::string& folder)
{
    AnimationCurve<Quaternionf> curve;
    dynamic_array<Keyframe<Quaternionf>> keys;
    for (int i = 0; i < 5; ++i)
    {
        Keyframe<Quaternionf> key;
        // The times start below zero and are evenly spaced: -0.2, 0.17, 0.54, 0.91 and 1.28.
        key.time = i * 0.37f - 0.2f;
        // These rotations aren't normalised: the first has a squared length of 0.04 + 0.09 + 0.81
        // = 0.94.
        key.value = Quaternionf(0.1f * i, -0.2f, 0.3f, 0.9f);
        key.inSlope = Quaternionf(0.5f, 0, -0.5f, 0);
        // Only the middle key has different slopes on its two sides, which puts a break in the
        // tangent there.
        key.outSlope = i == 2 ? Quaternionf(0.25f, 0, 0, 0) : key.inSlope;
        keys.push_back(key);
    }
    curve.Assign(keys.begin(), keys.end());
    CompressedAnimationCurve compressed;
    compressed.Pack(curve, "Root/Hips");
    const float floats[] = {-3.0f, 0.0f, 0.5f, 2.25f, 7.0f, 7.0f};
    PackedFloatVector packedFloats;
    packedFloats.PackFloats(floats, 2, 8, 3, 11, false);
    // The values run from 0 to 1023, the largest number that fits in 10 bits.
    const uint32_t ints[] = {5, 0, 7, 1023, 64, 3};
    PackedIntVector packedInts;
    packedInts.PackInts(ints, 6);
    // The selectors 0, 1 and 2 tell the three packed forms apart, so they have to agree with the
    // reader of these seeds.
    return WriteSeedFile(folder, "curve", Bytes(compressed, 0)) &&
           WriteSeedFile(folder, "floats", Bytes(packedFloats, 1)) &&
           WriteSeedFile(folder, "ints", Bytes(packedInts, 2));
}

// Splits each index low byte first, whatever the host's byte order: 300 becomes 44, 1.
std::vector<uint8_t> IndexBytes(const std::vector<uint16_t>& indices)
{
    std::vector<uint8_t> bytes;
    for (uint16_t index : indices)
    {
        bytes.push_back(uint8_t(index & 0xFF));
        bytes.push_back(uint8_t(index >> 8));
    }
    return bytes;
}

bool TriangleStripSeeds(const std::string& folder)
{
    std::vector<uint16_t> grid, apart, fan, edge;
    const int side = 5;
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
        {
            const uint16_t a = uint16_t(y * side + x);
            // The sums are promoted to int, and a braced list of uint16_t rejects that narrowing
            // without the casts. The 5 x 5 vertices give 16 cells, 32 triangles and 96 indices.
            grid.insert(grid.end(), {a, uint16_t(a + side), uint16_t(a + 1), uint16_t(a + 1),
                                     uint16_t(a + side), uint16_t(a + side + 1)});
        }
    // Six triangles over vertices 0 to 17 share no vertex, so no two of them can be joined along
    // an edge.
    for (uint16_t t = 0; t < 6; ++t)
        apart.insert(apart.end(), {uint16_t(t * 3), uint16_t(t * 3 + 1), uint16_t(t * 3 + 2)});
    // All six triangles meet at vertex 0 and each shares an edge with the next, from (0, 1, 2) to
    // (0, 6, 7).
    for (uint16_t t = 1; t < 7; ++t)
        fan.insert(fan.end(), {0, t, uint16_t(t + 1)});
    // Edge 0-1 belongs to three triangles, more than the two of an ordinary surface; the second
    // runs along it in the opposite direction to the others.
    edge = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    return WriteSeedFile(folder, "grid", IndexBytes(grid)) &&
           WriteSeedFile(folder, "apart", IndexBytes(apart)) &&
           WriteSeedFile(folder, "fan", IndexBytes(fan)) &&
           WriteSeedFile(folder, "three-on-an-edge", IndexBytes(edge));
}

bool MeshOperationSeeds(const std::string& folder)
{
    // Vertices, then channels of their count, indices, submeshes, skin, recalculation and strips.
    const std::vector<uint8_t> build = {0,  6,  1,  2,  3,  4, 5, 6,  7,  8,  9,  10, 11, 12, 13,
                                        14, 15, 16, 17, 18, 1, 0, 20, 30, 40, 50, 2,  0,  0,  3,
                                        0,  5,  6,  0,  1,  2, 0, 2,  3,  0,  0,  9,  10, 11, 6,
                                        3,  5,  4,  3,  4,  5, 1, 0,  2,  8,  0,  13, 2,  12, 3};
    const std::vector<uint8_t> clear = {0, 4, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1, 1,
                                        1, 3, 0, 7, 1, 0, 8, 7, 0, 15, 63, 0, 0};
    // Both sequences are literal bytes whose meaning depends on the order in which the fuzzer
    // reads them, so a change to that order calls for new tables here.
    return WriteSeedFile(folder, "build", build) && WriteSeedFile(folder, "clear", clear);
}
// Inputs of the combining fuzzer: two quads merged with a mirror, and a strip beside a null instance.
bool CombineMeshSeeds(const std::string& folder)
{
    // Sources: count, vertex count, positions (3 bytes each), channels, submeshes, per submesh its
    // index count, indices and topology, the readable byte; then instances, the target and the flags.
    std::vector<uint8_t> quads = {1, 200, 4, 0, 0, 0, 8, 0, 0, 8, 8, 0, 0, 8, 0, 3, 0, 8, 0, 1, 2, 0, 2, 3, 0, 0, 0,
                                  2, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0};
    std::vector<uint8_t> strip = {2, 200, 4, 0, 0, 0, 8, 0, 0, 8, 8, 0, 0, 8, 0, 1, 0, 4, 0, 1, 2, 3, 1, 0,
                                  200, 3, 1, 1, 1, 2, 2, 2, 0, 0, 3, 4, 0, 1, 2, 3, 0, 0, 3, 4, 0, 1, 5, 255, 0};
    return WriteSeedFile(folder, "mirrored-quads", quads) && WriteSeedFile(folder, "strip-and-null", strip);
}
} // namespace

bool WriteMeshSeeds(const std::string& kind, const std::string& folder)
{
    // Classes are registered before InitializeAllClasses, and both steps precede any mesh
    // creation. They run for every kind, even those that only write plain bytes.
    RegisterClass_Object();
    RegisterClass_Mesh();
    Object::InitializeAllClasses();
    if (kind == "mesh-data")
        return MeshDataSeeds(folder);
    if (kind == "packed-bits")
        return PackedBitsSeeds(folder);
    if (kind == "triangle-strips")
        return TriangleStripSeeds(folder);
    if (kind == "mesh-operations")
        return MeshOperationSeeds(folder);
    if (kind == "combine-meshes")
        return CombineMeshSeeds(folder);
    // An unknown kind gives the same false as a failed write, so the caller can't tell the two
    // apart.
    return false;
}
