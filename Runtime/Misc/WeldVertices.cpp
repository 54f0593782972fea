#include "Runtime/Misc/WeldVertices.h"

#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/Vector3.h"

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The sign bits of the three coordinates only reach bit 31 of the sum, which is cleared, so +0 and -0
// land in one bucket.
uint32_t PositionHash(const Vector3f& v, uint32_t tableMask)
{
    uint32_t h = FloatBits(v.x) + 11u * FloatBits(v.y) - 17u * FloatBits(v.z);
    h &= 0x7FFFFFFFu;
    return (h ^ (h >> 22) ^ (h >> 12)) & tableMask;
}

uint32_t TableSizeFor(uint32_t count)
{
    uint32_t size = 1;
    while (size < count)
        size <<= 1;
    return size;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = vertices.size();
    // A remap entry or index past 16 bits would be silently truncated into a wrong vertex.
    if (vertexCount > kWeldVerticesMaxVertexCount)
    {
        ErrorString("WeldVertices: " + std::to_string(vertexCount) +
                    " vertices are more than 16-bit indices can address (at most 65536).");
        remap.clear();
        return false;
    }
    // Check the indices before anything is rewritten, so bad input leaves the mesh as it was.
    for (uint32_t i = 0; i < indices.size(); ++i)
    {
        if (indices[i] >= vertexCount)
        {
            ErrorString("WeldVertices: index " + std::to_string(indices[i]) + " at position " +
                        std::to_string(i) + " is past the last of " + std::to_string(vertexCount) +
                        " vertices.");
            remap.clear();
            return false;
        }
    }

    remap.resize_uninitialized(vertexCount);
    if (vertexCount == 0)
        return false;

    const uint32_t tableSize = TableSizeFor(vertexCount);
    const uint32_t tableMask = tableSize - 1;
    // One block: bucket heads, then per output vertex the next output vertex of its bucket.
    int32_t* const store = static_cast<int32_t*>(AllocateWithLabel(
        (static_cast<size_t>(tableSize) + vertexCount) * sizeof(int32_t), kMemGeometry, __FILE__, __LINE__));
    int32_t* const heads = store;
    int32_t* const next = store + tableSize;
    for (uint32_t i = 0; i < tableSize; ++i)
        heads[i] = -1;

    Vector3f* const positions = vertices.data();
    uint32_t unique = 0;
    for (uint32_t j = 0; j < vertexCount; ++j)
    {
        const Vector3f v = positions[j];
        const uint32_t bucket = PositionHash(v, tableMask);
        int32_t match = heads[bucket];
        while (match != -1)
        {
            const Vector3f& candidate = positions[match];
            if (candidate.x == v.x && candidate.y == v.y && candidate.z == v.z)
                break;
            match = next[match];
        }
        if (match != -1)
        {
            remap[j] = static_cast<uint16_t>(match);
            continue;
        }
        remap[j] = static_cast<uint16_t>(unique);
        positions[unique] = v;
        next[unique] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(unique);
        ++unique;
    }
    FreeWithLabel(store, kMemGeometry);

    if (unique == vertexCount)
        return false;

    vertices.resize_uninitialized(unique);
    uint16_t* const index = indices.data();
    for (uint32_t i = 0; i < indices.size(); ++i)
        index[i] = remap[index[i]];
    return true;
}
