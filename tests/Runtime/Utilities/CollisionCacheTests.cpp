/*
 * Pins down how CollisionCache turns a position, a direction and a cell size into a 64-bit key,
 * and how its map stores values under such keys. The first tests follow the key's path: cell
 * coordinates are hashed with MurmurHash64A, then the direction index is XORed into the low word.
 * The later ones go through Insert and Lookup, which must be given the same cell size to meet the
 * same entry. They cover hits anywhere in a cell, replacement, growth at half load, and keys that
 * collide with the map's reserved ones.
 */
#include "Runtime/Utilities/CollisionCache.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core-math/Vector3.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Unsigned arithmetic wraps, and the multiplier is odd, so two different seeds give different
// first words. Seed 0 gives the words 0, 1, 2, 3.
CollisionCacheValue MakeValue(uint32_t seed)
{
    CollisionCacheValue value;
    for (uint32_t i = 0; i < 4; ++i)
        value.m_Words[i] = seed * 0x9E3779B9u + i;
    return value;
}

bool SameValue(const CollisionCacheValue& a, const CollisionCacheValue& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
} // namespace

// Golden values of the published 64-bit hash, worked out apart from the engine's code.
TEST(CollisionCacheTests, MurmurHash64AMatchesReferenceValues)
{
    // Twelve bytes make one whole 8-byte block and a 4-byte tail, so both paths of the hash run.
    // The extreme cells are what clamped coordinates produce.
    const int32_t cellsA[3] = {0, 0, 0};
    const int32_t cellsB[3] = {1, -2, 3};
    const int32_t cellsC[3] = {INT32_MAX, INT32_MIN, 0};
    EXPECT_EQ(0x463564b6713e957bull, MurmurHash64A(cellsA, sizeof(cellsA), CollisionCache::kKeySeed));
    EXPECT_EQ(0xd2ad8be2b102975aull, MurmurHash64A(cellsB, sizeof(cellsB), CollisionCache::kKeySeed));
    EXPECT_EQ(0x5baa6d24a25d083full, MurmurHash64A(cellsC, sizeof(cellsC), CollisionCache::kKeySeed));
    // With no data and seed 0 the state starts at zero, and the final mixing keeps zero at zero.
    EXPECT_EQ(0ull, MurmurHash64A("", 0, 0));
    EXPECT_EQ(0xb4b72636e1480c51ull, MurmurHash64A("abc", 3, 1));
    // Nineteen bytes are two blocks and a 3-byte tail, while "abc" above is a tail alone.
    EXPECT_EQ(0xa019b1495900921aull, MurmurHash64A("0123456789abcdefXYZ", 19, CollisionCache::kKeySeed));
}

TEST(CollisionCacheTests, KeyIsCellHashWithDirectionInLowWord)
{
    // Cell (1, -2, 3) at cell size 2: y cells are 8 tall.
    const Vector3f position(2.5f, -9.0f, 7.9f);
    // x is 2.5 / 2 = 1.25, cell 1; y is -9 / 8 = -1.125, which rounds down to -2; z is 7.9 / 2 =
    // 3.95, cell 3. The hash is therefore the one expected for cellsB above, and direction +x has
    // index 0, which leaves it unchanged.
    const uint64_t cellHash = 0xd2ad8be2b102975aull;
    EXPECT_EQ(cellHash, CollisionCache::MakeKey(position, Vector3f(1, 0, 0), 2.0f));
    // The largest component is -z, index 5, so only the lowest bits of the key change.
    EXPECT_EQ(cellHash ^ 5u, CollisionCache::MakeKey(position, Vector3f(0, 0.5f, -1), 2.0f));
}

TEST(CollisionCacheTests, DirectionIndexFollowsTheDominantAxis)
{
    struct Case
    {
        Vector3f direction;
        uint32_t index;
    };
    // Indices run +x, -x, +y, -y, +z, -z from 0 to 5. On equal magnitudes x wins over y and y over
    // z, so (0, 1, 1) gives 2. A zero component counts as negative, which is why the zero vector
    // gives 1.
    const Case cases[] = {
        {Vector3f(1, 0, 0), 0},     {Vector3f(-1, 0.5f, 0.5f), 1}, {Vector3f(0.1f, 2, -1), 2},
        {Vector3f(0, -3, 2), 3},    {Vector3f(0.5f, 0.5f, 1), 4},  {Vector3f(0, 0, -1), 5},
        {Vector3f(1, 1, 1), 0},     {Vector3f(-1, -1, -1), 1},     {Vector3f(1, -1, 1), 0},
        {Vector3f(0, 1, 1), 2},     {Vector3f(0, -1, -1), 3},      {Vector3f(0, 0, 0), 1},
        {Vector3f(-0.0f, 0, 0), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.direction.x << ", " << c.direction.y << ", " << c.direction.z);
        EXPECT_EQ(c.index, CollisionCache::DirectionIndex(c.direction));
    }
}

TEST(CollisionCacheTests, KeysShareCellsAndSplitByDirection)
{
    // Cells of this size are 0.5 wide in x and z and 2 tall in y.
    const float cell = 0.5f;
    const Vector3f plusX(1, 0.2f, -0.3f);
    // The direction is mostly +x, index 0, so this key is the bare cell hash that the loop below
    // can XOR with each index.
    const uint64_t key = CollisionCache::MakeKey(Vector3f(0.1f, 0.0f, 0.1f), plusX, cell);
    // Same cell, another +x direction: same key.
    EXPECT_EQ(key, CollisionCache::MakeKey(Vector3f(0.49f, 1.95f, 0.0f), Vector3f(2, -1, 1), cell));
    // Cells are four times taller than wide: y = 3.9 cell sizes shares the row of y = 0.
    EXPECT_EQ(key, CollisionCache::MakeKey(Vector3f(0.1f, 3.9f * cell, 0.1f), plusX, cell));
    // y = 2.0 is exactly one cell height, so it opens row 1: the lower edge belongs to the cell,
    // the upper one to the next.
    EXPECT_NE(key, CollisionCache::MakeKey(Vector3f(0.1f, 4.0f * cell, 0.1f), plusX, cell));
    // Rounding goes down, not toward zero, so -0.01 lands in row -1. With truncation the cells on
    // both sides of zero would merge into one.
    EXPECT_NE(key, CollisionCache::MakeKey(Vector3f(0.1f, -0.01f, 0.1f), plusX, cell));
    EXPECT_NE(key, CollisionCache::MakeKey(Vector3f(0.5f, 0.0f, 0.1f), plusX, cell));
    EXPECT_NE(key, CollisionCache::MakeKey(Vector3f(0.1f, 0.0f, -0.1f), plusX, cell));

    // The six directions of one cell differ only in the low word.
    const Vector3f directions[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                    Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (uint32_t i = 0; i < 6; ++i)
    {
        const uint64_t directed = CollisionCache::MakeKey(Vector3f(0.1f, 0.0f, 0.1f), directions[i], cell);
        EXPECT_EQ(key ^ i, directed) << i;
        EXPECT_EQ(key >> 32, directed >> 32) << i;
    }
}

TEST(CollisionCacheTests, CellCoordinatesOfHugeNaNAndZeroCellSizeAreClamped)
{
    struct Case
    {
        float coordinate;
        float cellSize;
        int32_t cell;
    };
    // The quotient is rounded down, then clamped, because converting a float outside the int32
    // range is undefined in C++. 3e9 exceeds 2147483647 and gives INT32_MAX. A zero cell size
    // divides to an infinity, clamped by its sign, while 0 / 0 is NaN and gives 0. 1 / 1e-40
    // overflows to infinity, and -5 / infinity is a negative zero, so the cell is 0 and not -1.
    const Case cases[] = {
        {1.5f, 1.0f, 1},
        {-0.5f, 1.0f, -1},
        {-2.0f, 1.0f, -2},
        {1e30f, 1.0f, INT32_MAX},
        {-1e30f, 1.0f, INT32_MIN},
        {3e9f, 1.0f, INT32_MAX},
        {-2147483648.0f, 1.0f, INT32_MIN},
        {kInf, 1.0f, INT32_MAX},
        {-kInf, 1.0f, INT32_MIN},
        {kNaN, 1.0f, 0},
        {1.0f, 0.0f, INT32_MAX},
        {-1.0f, 0.0f, INT32_MIN},
        {0.0f, 0.0f, 0},
        {1.0f, kNaN, 0},
        {1.0f, 1e-40f, INT32_MAX},
        {5.0f, kInf, 0},
        {-5.0f, kInf, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.coordinate << " / " << c.cellSize);
        EXPECT_EQ(c.cell, CollisionCache::CellCoordinate(c.coordinate, c.cellSize));
    }

    // Whole keys of such positions are well defined and usable.
    CollisionCache cache;
    // With cell size 0 the three axes become 0, INT32_MAX and INT32_MIN, so Insert and Lookup
    // arrive at the same key even from NaN and infinity.
    const Vector3f huge(kNaN, 1e38f, -kInf);
    const CollisionCacheValue value = MakeValue(7);
    EXPECT_TRUE(cache.Insert(huge, Vector3f(0, 1, 0), value, 0.0f));
    // Starts with a different value, so a Lookup that returned true without writing its output
    // would be noticed.
    CollisionCacheValue found = MakeValue(0);
    EXPECT_TRUE(cache.Lookup(huge, Vector3f(0, 1, 0), found, 0.0f));
    EXPECT_TRUE(SameValue(value, found));
}

TEST(CollisionCacheTests, LookupAnswersWhatInsertStored)
{
    CollisionCache cache;
    CollisionCacheValue found = MakeValue(99);
    EXPECT_FALSE(cache.Lookup(Vector3f(1, 2, 3), Vector3f(1, 0, 0), found, 1.0f));
    // A miss must leave the caller's value as it was.
    EXPECT_TRUE(SameValue(MakeValue(99), found));

    EXPECT_TRUE(cache.Insert(Vector3f(1, 2, 3), Vector3f(1, 0, 0), MakeValue(1), 1.0f));
    EXPECT_TRUE(cache.Insert(Vector3f(1, 2, 3), Vector3f(-1, 0, 0), MakeValue(2), 1.0f));
    // Another point of the same cell: 1.9 falls to 1, 3.5 / 4 to 0 like 2 / 4, and 3.2 to 3. The
    // direction is still mostly +x.
    EXPECT_TRUE(cache.Lookup(Vector3f(1.9f, 3.5f, 3.2f), Vector3f(1, 0.5f, 0), found, 1.0f));
    EXPECT_TRUE(SameValue(MakeValue(1), found));
    EXPECT_TRUE(cache.Lookup(Vector3f(1, 2, 3), Vector3f(-1, 0, 0), found, 1.0f));
    EXPECT_TRUE(SameValue(MakeValue(2), found));
    EXPECT_FALSE(cache.Lookup(Vector3f(1, 2, 3), Vector3f(0, 1, 0), found, 1.0f));
    // Two directions of one cell are two entries, and the failed lookups added none.
    EXPECT_EQ(2u, cache.Size());

    cache.Clear();
    EXPECT_EQ(0u, cache.Size());
    EXPECT_FALSE(cache.Lookup(Vector3f(1, 2, 3), Vector3f(1, 0, 0), found, 1.0f));
}

TEST(CollisionCacheTests, ReplacingAnExistingKeyNeverGrowsTheMap)
{
    CollisionCache cache;
    // The growth checks below start from this capacity, so the test stops here if it differs.
    ASSERT_EQ(32u, cache.BucketCount());
    // Half full is the load limit: 16 entries fit in 32 buckets.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(
            cache.Insert(Vector3f(static_cast<float>(i), 0, 0), Vector3f(1, 0, 0), MakeValue(i), 1.0f));
    EXPECT_EQ(32u, cache.BucketCount());

    // 3.5 falls in cell 3, which is already stored, while the map is exactly at its load limit.
    // Insert has to recognise the key before it makes room, or this call would double the buckets
    // to 64.
    EXPECT_TRUE(cache.Insert(Vector3f(3.5f, 0, 0), Vector3f(1, 0, 0), MakeValue(100), 1.0f));
    EXPECT_EQ(32u, cache.BucketCount());
    EXPECT_EQ(16u, cache.Size());
    CollisionCacheValue found;
    EXPECT_TRUE(cache.Lookup(Vector3f(3, 0, 0), Vector3f(1, 0, 0), found, 1.0f));
    EXPECT_TRUE(SameValue(MakeValue(100), found));

    // A seventeenth key grows it.
    EXPECT_TRUE(cache.Insert(Vector3f(16, 0, 0), Vector3f(1, 0, 0), MakeValue(16), 1.0f));
    // Growing moves the entries to new buckets, so the loop looks up all 17 again, with cell 3
    // holding its replaced value.
    EXPECT_EQ(64u, cache.BucketCount());
    for (int i = 0; i <= 16; ++i)
    {
        ASSERT_TRUE(cache.Lookup(Vector3f(static_cast<float>(i), 0, 0), Vector3f(1, 0, 0), found, 1.0f)) << i;
        EXPECT_TRUE(SameValue(MakeValue(i == 3 ? 100 : i), found)) << i;
    }
}

TEST(CollisionCacheTests, KeysEqualToTheReservedKeysAreNeverStored)
{
    const Vector3f position(1, 2, 3);
    const uint64_t key = CollisionCache::MakeKey(position, Vector3f(1, 0, 0), 1.0f);
    // A map whose empty key happens to be a real key must not take it.
    CollisionCache cache(key, key + 1);
    // A stored entry with the empty key would be indistinguishable from a free bucket, so Insert
    // refuses it and Lookup reports a miss.
    EXPECT_FALSE(cache.Insert(position, Vector3f(1, 0, 0), MakeValue(1), 1.0f));
    CollisionCacheValue found;
    EXPECT_FALSE(cache.Lookup(position, Vector3f(1, 0, 0), found, 1.0f));
    EXPECT_EQ(0u, cache.Size());
    // The other directions of the cell are ordinary keys.
    EXPECT_TRUE(cache.Insert(position, Vector3f(0, 0, 1), MakeValue(2), 1.0f));
    // Direction +z has index 4, so its key is exactly 4 away from the reserved one and can equal
    // neither key nor key + 1.
    EXPECT_TRUE(cache.Lookup(position, Vector3f(0, 0, 1), found, 1.0f));
    EXPECT_TRUE(SameValue(MakeValue(2), found));
}
