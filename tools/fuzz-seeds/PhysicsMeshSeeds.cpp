/*
 * Builds physics mesh fuzzer inputs whose first byte selects a mode: a raw mesh description, bytes
 * cooked by the physics kit, or a list of stream operations. The constants come from the fuzzer's
 * own input header, so both sides share one set of values. WritePhysicsMeshSeeds collects all
 * seeds in memory before writing any, so a failed cook leaves no files behind, while a failed
 * write stops the loop and keeps the earlier ones.
 */
#include "tools/fuzz-seeds/PhysicsMeshSeeds.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "tests/fuzz/PhysicsMeshFuzzInput.h"
#include "tools/fuzz-seeds/SeedFile.h"

namespace
{
const Vector3f kFloor[] = {Vector3f(-10, 0, -10), Vector3f(10, 0, -10), Vector3f(10, 0, 10), Vector3f(-10, 0, 10)};
// The two triangles share the diagonal 0-2, and by the right-hand rule both face up: edges (20, 0,
// 20) and (20, 0, 0) have a cross product along +y.
const uint32_t kFloorTriangles[] = {0, 2, 1, 0, 3, 2};
// The cube has corners only and no index list, since it is used just as a point set for convex
// hulls.
const Vector3f kCube[] = {Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
                          Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1)};

// Copies memory as it stands, so multi-byte values land in the host's byte order.
void Append(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const uint8_t* b = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), b, b + size);
}

void AppendWord(std::vector<uint8_t>& bytes, uint16_t value)
{
    Append(bytes, &value, 2);
}

// Lays out the mode, flags, two 16-bit counts, points and then indices. With 12-byte points the
// floor takes 2 + 4 + 48 + 24 = 78 bytes, or 66 with 16-bit indices. The indices pointer may be
// null only when the triangle count is 0, as for the hulls.
std::vector<uint8_t> Description(uint8_t flags, const Vector3f* points, uint16_t vertices, const uint32_t* indices,
                                 uint16_t triangles)
{
    std::vector<uint8_t> bytes = {kFuzzMeshDescription, flags};
    AppendWord(bytes, vertices);
    AppendWord(bytes, triangles);
    Append(bytes, points, vertices * sizeof(Vector3f));
    for (uint32_t i = 0; i < triangles * 3u; ++i)
    {
        // The flag stored in the header also sets the index width here, so the two can't disagree.
        // The cast keeps the low 16 bits, enough for these indices of at most 3.
        if ((flags & kFuzzMesh16Bit) != 0)
            AppendWord(bytes, static_cast<uint16_t>(indices[i]));
        else
            Append(bytes, &indices[i], 4);
    }
    return bytes;
}

// The kit's cooked bytes, stored in slices of 16.
std::vector<uint8_t> Cooked(bool convex)
{
    physkit::MeshDesc desc;
    desc.numVertices = convex ? 8 : 4;
    // A convex mesh is described by its points alone, leaving the faces to the cooker.
    desc.numTriangles = convex ? 0 : 2;
    desc.points = convex ? kCube : kFloor;
    desc.triangles = convex ? nullptr : kFloorTriangles;
    MemoryStream stream;
    const bool cooked = convex ? physkit::CookConvexMesh(desc, stream) : physkit::CookTriangleMesh(desc, stream);
    std::vector<uint8_t> bytes = {kFuzzMeshCookedBytes};
    // Success always holds at least the mode byte, so an empty result can only mean that cooking
    // failed.
    if (!cooked)
        return {};
    const uint8_t* data = stream.GetBuffer();
    for (int at = 0; at < stream.GetWrittenLength(); at += 16)
    {
        const int n = std::min(16, stream.GetWrittenLength() - at);
        // The length byte holds n - 1, so sizes 1 to 16 are stored as 0 to 15. For example, 40
        // cooked bytes become slices of 16, 16 and 8 with length bytes 15, 15 and 7.
        bytes.push_back(static_cast<uint8_t>(n - 1));
        Append(bytes, data + at, static_cast<size_t>(n));
    }
    return bytes;
}
} // namespace

bool WritePhysicsMeshSeeds(const std::string& folder)
{
    std::vector<std::pair<const char*, std::vector<uint8_t>>> seeds;
    seeds.push_back({"floor", Description(0, kFloor, 4, kFloorTriangles, 2)});
    seeds.push_back({"floor-16-flipped", Description(kFuzzMesh16Bit | kFuzzMeshFlip, kFloor, 4, kFloorTriangles, 2)});
    seeds.push_back({"cube-hull", Description(kFuzzMeshConvex, kCube, 8, nullptr, 0)});
    seeds.push_back({"huge-floor", Description(kFuzzMeshHuge | kFuzzMesh16Bit, kFloor, 4, kFloorTriangles, 2)});
    // Three identical points give a triangle without area, and as a hull a point set without
    // volume.
    const Vector3f same[] = {Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1)};
    const uint32_t degenerate[] = {0, 1, 2};
    seeds.push_back({"degenerate", Description(0, same, 3, degenerate, 1)});
    seeds.push_back({"degenerate-hull", Description(kFuzzMeshConvex, same, 3, nullptr, 0)});
    const std::vector<uint8_t> floor = Cooked(false), hull = Cooked(true);
    if (floor.empty() || hull.empty())
        return false;
    seeds.push_back({"cooked-floor", floor});
    seeds.push_back({"cooked-hull", hull});
    // Stores of every size around a page, reads past the end, and a stream on a caller's buffer.
    seeds.push_back({"stream-ops",
                     {kFuzzMeshStreamOps, kFuzzStoreByte, 7, kFuzzStoreWord, 1, 2, kFuzzStoreDword, 1, 2, 3, 4,
                      kFuzzStoreDouble, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, kFuzzReadValues, kFuzzReadValues, kFuzzStoreLarge,
                      64, kFuzzStoreLarge, 65, kFuzzReadBlock | 0x80, 200, kFuzzReadBlock, 3}});
    // The stored block counts from 1 to 60 and the dword after it adds four bytes, 64 in all.
    seeds.push_back({"stream-caller-buffer",
                     {static_cast<uint8_t>(kFuzzMeshStreamOps | 0x80), kFuzzStoreBlock, 60, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                      10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                      34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
                      58, 59, 60, kFuzzStoreDword, 9, 9, 9, 9, kFuzzReadBlock, 64, kFuzzReadValues}});
    for (const auto& seed : seeds)
        if (!WriteSeedFile(folder, seed.first, seed.second))
            return false;
    return true;
}
