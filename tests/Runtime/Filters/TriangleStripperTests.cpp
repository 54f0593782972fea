/*
 * Checks turning index strips into triangle lists and back, the rejection of an edge shared by
 * three triangles, and a radix sorter that ranks keys. Stripified lists make a round trip: they
 * are expanded again through AppendStripAsTriangles and compared as normalised windings, because a
 * strip may reorder triangles and rotate their corners. The tests also pin what happens to an
 * output array that already holds something.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "Runtime/Filters/Mesh/TriangleStripper.h"

namespace
{
typedef std::vector<uint32_t> Indices;

Indices Destripified(const Indices& strip)
{
    dynamic_array<uint32_t> out(kMemGeometryTemp);
    AppendStripAsTriangles(strip.data(), strip.size(), out);
    return Indices(out.begin(), out.end());
}

// Triangles as rotations to their smallest first vertex, so equal windings compare equal.
std::multiset<std::array<uint32_t, 3>> Windings(const Indices& list)
{
    // A multiset counts repeats, so a triangle lost or emitted twice shows up where a set would
    // hide it.
    std::multiset<std::array<uint32_t, 3>> result;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
    {
        std::array<uint32_t, 3> t = {list[i], list[i + 1], list[i + 2]};
        // Rotating keeps the winding, which sorting would lose: {2, 1, 3} becomes {1, 3, 2}, still
        // distinct from its mirror {1, 2, 3}.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        result.insert(t);
    }
    return result;
}

TEST(TriangleStripTest, StripsListTheirTrianglesWithOneWinding)
{
    struct Case
    {
        Indices strip;
        Indices triangles;
    };
    // Triangle i takes indices i to i + 2, swaps the first two when i is odd, and is dropped if
    // two are equal. In the second case the doubled 2 makes i = 1 and i = 2 degenerate, and i = 3
    // turns {2, 3, 4} into {3, 2, 4}.
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {{5, 5, 5}, {}},
        {{0, 1}, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Destripified(c.strip), c.triangles);
        EXPECT_EQ(CountStripTriangles(c.strip.data(), c.strip.size()), c.triangles.size() / 3);
    }
    const uint16_t strip16[] = {0, 1, 2, 3};
    uint16_t out16[6];
    DestripifyIndices(strip16, 4, out16);
    EXPECT_EQ(out16[3], 2);
    EXPECT_EQ(out16[4], 1);
    // Appending keeps what the list held.
    dynamic_array<uint32_t> list(kMemGeometryTemp);
    list.push_back(9);
    AppendStripAsTriangles(strip16, 4, list);
    EXPECT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0], 9u);
}

TEST(TriangleStripTest, StripifyJoinsStripsAndKeepsEveryTriangleAndWinding)
{
    struct Case
    {
        const char* what;
        Indices triangles;
        Indices strip; // empty: only the triangle set is checked
    };
    // The repeated 1 and 5 in "two apart" make degenerate triangles that join the strips. The
    // third 5 puts {5, 3, 4} at position 6; at an odd position its winding would flip.
    const Case cases[] = {
        {"two neighbours", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"two apart", {0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
        {"opposite windings on one edge", {0, 1, 2, 1, 2, 3}, {}},
        {"a fan", {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint32_t> out(kMemGeometryTemp);
        ASSERT_TRUE(StripifyTriangles(c.triangles.data(), c.triangles.size(), out)) << c.what;
        const Indices strip(out.begin(), out.end());
        if (!c.strip.empty())
        {
            EXPECT_EQ(strip, c.strip) << c.what;
        }
        EXPECT_EQ(Windings(Destripified(strip)), Windings(c.triangles)) << c.what;
    }

    // Opposite windings stay in separate strips joined by repeated indices.
    dynamic_array<uint32_t> out(kMemGeometryTemp);
    const uint32_t opposite[] = {0, 1, 2, 1, 2, 3};
    ASSERT_TRUE(StripifyTriangles(opposite, 6, out));
    EXPECT_GT(out.size(), 4u);
}

TEST(TriangleStripTest, ThreeTrianglesOnOneEdgeHaveNoStrip)
{
    const uint32_t triangles[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    dynamic_array<uint32_t> out(kMemGeometryTemp);
    out.push_back(7);
    // The count here is of indices, 9, while Build below takes triangles, 3.
    EXPECT_FALSE(StripifyTriangles(triangles, 9, out));
    ASSERT_EQ(out.size(), 1u) << "left as it was";
    TriangleAdjacency adjacency;
    EXPECT_FALSE(adjacency.Build(triangles, 3));
}

TEST(TriangleStripTest, RadixRanksOrderKeysStablyAndSigned)
{
    struct Case
    {
        std::vector<uint32_t> keys;
        bool isSigned;
        std::vector<uint32_t> ranks;
    };
    // A rank list names key positions from smallest to largest, with equal keys in input order. As
    // 0xFFFFFFFF, -1 comes first when signed and last when unsigned.
    const Case cases[] = {
        {{3, 1, 2}, true, {1, 2, 0}},
        {{static_cast<uint32_t>(-1), 5, 0}, true, {0, 2, 1}},
        {{static_cast<uint32_t>(-1), 5, 0}, false, {2, 1, 0}},
        {{0x100, 0x001, 0x100, 0x001}, true, {1, 3, 0, 2}},
    };
    for (const Case& c : cases)
    {
        RankRadixSorter sorter;
        sorter.Sort(c.keys.data(), static_cast<uint32_t>(c.keys.size()), c.isSigned);
        EXPECT_EQ(std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + c.keys.size()), c.ranks);
    }
    // A second key sorts within the order of the first.
    const uint32_t minor[] = {1, 0, 1, 0};
    const uint32_t major[] = {5, 5, 2, 2};
    // The first sort leaves {1, 3, 0, 2} and the second starts from that order, so of the two keys
    // equal to 2, position 3 comes before position 2.
    RankRadixSorter sorter;
    sorter.Sort(minor, 4, true);
    sorter.Sort(major, 4, true);
    EXPECT_EQ(std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + 4),
              (std::vector<uint32_t>{3, 2, 1, 0}));
}
} // namespace
