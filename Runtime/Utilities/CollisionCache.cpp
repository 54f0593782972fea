/*
 * Turns a position and a direction into a 64-bit key and keeps one collision record per key in a
 * dense hash map. MakeKey rounds the position to a cell, hashes the three cell numbers and mixes
 * in the dominant axis; Lookup and Insert both build their key this way. The cell size itself is
 * not hashed, so a cache needs one cell size throughout. The map reserves two keys as markers, and
 * both methods turn those away before touching the map.
 */
#include "Runtime/Utilities/CollisionCache.h"

#include <cmath>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"
#include "core-math/Vector3.h"

uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    const int r = 47;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint64_t h = seed ^ (static_cast<uint64_t>(length) * m);

    const size_t blocks = length / 8;
    for (size_t i = 0; i < blocks; ++i)
    {
        uint64_t k;
        // Copying avoids a misaligned 64-bit read, since the data may start at any address.
        std::memcpy(&k, bytes + i * 8, sizeof(k));
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    const unsigned char* tail = bytes + blocks * 8;
    // Mixes in the last 1 to 7 bytes, entering at their count and falling through. The 12-byte
    // cell array of MakeKey gives one full block and enters at case 4.
    switch (length & 7)
    {
    case 7:
        h ^= static_cast<uint64_t>(tail[6]) << 48;
        // fall through
    case 6:
        h ^= static_cast<uint64_t>(tail[5]) << 40;
        // fall through
    case 5:
        h ^= static_cast<uint64_t>(tail[4]) << 32;
        // fall through
    case 4:
        h ^= static_cast<uint64_t>(tail[3]) << 24;
        // fall through
    case 3:
        h ^= static_cast<uint64_t>(tail[2]) << 16;
        // fall through
    case 2:
        h ^= static_cast<uint64_t>(tail[1]) << 8;
        // fall through
    case 1:
        h ^= static_cast<uint64_t>(tail[0]);
        h *= m;
        break;
    default:
        break;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

CollisionCache::CollisionCache(uint64_t emptyKey, uint64_t deletedKey)
    : m_Map(0, CollisionCacheKeyHash(), std::equal_to<uint64_t>(),
            STLAllocator<std::pair<const uint64_t, CollisionCacheValue>>(kMemSTL)),
      m_EmptyKey(emptyKey), m_DeletedKey(deletedKey)
{
    HalvoAssert(emptyKey != deletedKey);
    // If execution gets past the assert with equal keys, the map still receives two distinct
    // markers.
    if (m_DeletedKey == m_EmptyKey)
        m_DeletedKey = m_EmptyKey - 1;
    m_Map.set_empty_key(emptyKey);
    m_Map.set_deleted_key(m_DeletedKey);
}

int32_t CollisionCache::CellCoordinate(float coordinate, float cellSize)
{
    // Converting a float outside the int32 range is undefined: clamp in float first.
    const float cell = std::floor(coordinate / cellSize);
    if (cell != cell)
        return 0;
    if (cell < -2147483648.0f)
        return INT32_MIN;
    // INT32_MAX has no exact float, so the test uses 2^31, which does; the largest float below it
    // still converts.
    if (cell >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(cell);
}

uint32_t CollisionCache::DirectionIndex(const Vector3f& direction)
{
    const float ax = std::fabs(direction.x);
    const float ay = std::fabs(direction.y);
    const float az = std::fabs(direction.z);
    // Direction (1, -3, 2) fails this test, passes the next because 3 >= 2, and gives 3 for -y. A
    // zero vector ties everywhere and gives 1.
    if (ax >= ay && ax >= az)
        return direction.x > 0.0f ? 0u : 1u;
    if (ay >= az)
        return direction.y > 0.0f ? 2u : 3u;
    return direction.z > 0.0f ? 4u : 5u;
}

uint64_t CollisionCache::MakeKey(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    // With a cell size of 2, x = 9 falls in cell floor(4.5) = 4, but y = 9 in cell floor(9 / 8) =
    // 1.
    const int32_t cell[3] = {
        CellCoordinate(position.x, cellSize),
        CellCoordinate(position.y, 4.0f * cellSize),
        CellCoordinate(position.z, cellSize),
    };
    const uint64_t hash = MurmurHash64A(cell, sizeof(cell), kKeySeed);
    return hash ^ static_cast<uint64_t>(DirectionIndex(direction));
}

bool CollisionCache::Lookup(const Vector3f& position, const Vector3f& direction, CollisionCacheValue& value,
                            float cellSize) const
{
    const uint64_t key = MakeKey(position, direction, cellSize);
    if (IsReservedKey(key))
        return false;
    CollisionCacheMap::const_iterator it = m_Map.find(key);
    if (it == m_Map.end())
        return false;
    value = it->second;
    return true;
}

bool CollisionCache::Insert(const Vector3f& position, const Vector3f& direction,
                            const CollisionCacheValue& value, float cellSize)
{
    const uint64_t key = MakeKey(position, direction, cellSize);
    // The map cannot hold its own empty or deleted key; such a cell simply stays uncached.
    if (IsReservedKey(key))
        return false;
    // Look first: inserting always makes room for one more entry, even for a key already present.
    CollisionCacheMap::iterator it = m_Map.find(key);
    if (it != m_Map.end())
    {
        it->second = value;
        return true;
    }
    m_Map.insert(std::make_pair(key, value));
    return true;
}
