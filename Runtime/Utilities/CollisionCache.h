#pragma once
// Cache of expensive world collision answers per small region of space and dominant direction of travel,
// so nearby particles moving the same way reuse one query. Heavy (sparsehash templates): include it only
// where the cache itself is used. Not thread-safe: one thread uses a cache at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"

class Vector3f;

// The 16-byte record the collision module stores; the cache copies it unchanged.
struct CollisionCacheValue
{
    uint32_t m_Words[4];
};
static_assert(sizeof(CollisionCacheValue) == 16, "collision cache values are 16 bytes");

// Buckets come from the key's high word; the direction lives in the low word, so the six directions of
// one cell start on the same probe sequence.
struct CollisionCacheKeyHash
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key >> 32); }
};

typedef google::dense_hash_map<uint64_t, CollisionCacheValue, CollisionCacheKeyHash, std::equal_to<uint64_t>,
                               STLAllocator<std::pair<const uint64_t, CollisionCacheValue>>>
    CollisionCacheMap;

class CollisionCache
{
public:
    enum : uint64_t
    {
        kDefaultEmptyKey = ~0ull,
        kDefaultDeletedKey = ~0ull - 1,
    };
    static const uint64_t kKeySeed = 0xDEADBEEF186726FEull;

    // The two reserved keys must differ; a position whose key equals one of them is never cached.
    explicit CollisionCache(uint64_t emptyKey = kDefaultEmptyKey, uint64_t deletedKey = kDefaultDeletedKey);

    // The key of a position's cell (cells are four times taller than wide) and the direction's dominant
    // axis. Huge, infinite and NaN cell coordinates (also from a cell size of 0) are clamped to 32 bits.
    static uint64_t MakeKey(const Vector3f& position, const Vector3f& direction, float cellSize);
    // 0/1 for +x/-x, 2/3 for +y/-y, 4/5 for +z/-z; ties go to x, then y.
    static uint32_t DirectionIndex(const Vector3f& direction);
    // Cell coordinate floor(coordinate / cellSize), clamped to the int32 range; NaN gives 0.
    static int32_t CellCoordinate(float coordinate, float cellSize);

    // True and the stored value when the key of (position, direction) is present.
    bool Lookup(const Vector3f& position, const Vector3f& direction, CollisionCacheValue& value,
                float cellSize) const;
    // Stores the value, replacing an existing key's value without growing the map. Answers false only
    // when the key is one of the map's reserved keys and nothing was stored.
    bool Insert(const Vector3f& position, const Vector3f& direction, const CollisionCacheValue& value,
                float cellSize);

    // Empties the cache and keeps its buckets.
    void Clear() { m_Map.clear_no_resize(); }
    size_t Size() const { return m_Map.size(); }
    size_t BucketCount() const { return m_Map.bucket_count(); }
    CollisionCacheMap& GetMap() { return m_Map; }

private:
    bool IsReservedKey(uint64_t key) const { return key == m_EmptyKey || key == m_DeletedKey; }

    CollisionCacheMap m_Map;
    uint64_t m_EmptyKey;
    uint64_t m_DeletedKey;
};

// The 64-bit MurmurHash2 variant (MurmurHash64A) over bytes in native order.
uint64_t MurmurHash64A(const void* data, size_t length, uint64_t seed);
