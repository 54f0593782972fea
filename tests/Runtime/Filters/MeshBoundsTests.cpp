#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "Runtime/Filters/Mesh/MeshBounds.h"

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void ExpectSameBits(const Vector3f& a, const Vector3f& b, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(Bits(a[axis]), Bits(b[axis])) << what << " axis " << axis;
}

// A fixed-seed stream of coordinates with the values that decide ties and skips mixed in: both zeros, NaN,
// both infinities, equal values.
struct Coordinates
{
    uint32_t state = 12345u;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        const uint32_t pick = state >> 24;
        switch (pick % 11)
        {
        case 0:
            return 0.0f;
        case 1:
            return -0.0f;
        case 2:
            return pick < 128 ? kNaN : 1.5f;
        case 3:
            return pick < 40 ? kInf : (pick < 80 ? -kInf : -1.5f);
        default:
            return static_cast<float>(static_cast<int32_t>(state >> 8) % 2001) * 0.0625f;
        }
    }
};

// Bytes that end right at an unmapped page: a read past the last one faults. The vector loads are
// builtins the address checker does not see, so the page boundary is what catches them.
class GuardedBlock
{
public:
    explicit GuardedBlock(size_t bytes)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        m_Size = (bytes + page - 1) / page * page + page;
        void* mapped = mmap(nullptr, m_Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_Map = mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapped);
        if (m_Map != nullptr)
            mprotect(m_Map + m_Size - page, page, PROT_NONE);
        m_Data = m_Map != nullptr ? m_Map + m_Size - page - bytes : nullptr;
    }
    ~GuardedBlock()
    {
        if (m_Map != nullptr)
            munmap(m_Map, m_Size);
    }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;
    uint8_t* data() const { return m_Data; }

private:
    uint8_t* m_Map;
    uint8_t* m_Data;
    size_t m_Size;
};

struct Layout
{
    size_t stride, offset;
};

// The vector loop and fit give the plain loop's bits, for every count around the last-vertex step, every
// layout and every mix of ties, NaNs and infinities. Each block ends with the last position, against an
// unmapped page, so a read past the channel faults.
TEST(MeshBoundsTest, PositionBoxesMatchThePlainLoopBitForBit)
{
    const Layout layouts[] = {{12, 0}, {16, 0}, {16, 4}, {20, 8}, {32, 12}, {36, 24}};
    Coordinates coordinates;
    for (const Layout& layout : layouts)
        for (uint32_t count = 0; count <= 9; ++count)
            for (int trial = 0; trial < 40; ++trial)
            {
                SCOPED_TRACE(testing::Message() << "stride " << layout.stride << " offset " << layout.offset
                                                << " count " << count << " trial " << trial);
                const size_t bytes = count == 0 ? 0 : layout.offset + (count - 1) * layout.stride + 12;
                GuardedBlock block(bytes);
                ASSERT_NE(block.data(), nullptr);
                for (uint32_t v = 0; v < count; ++v)
                {
                    const float p[3] = {coordinates.Next(), coordinates.Next(), coordinates.Next()};
                    std::memcpy(block.data() + layout.offset + v * layout.stride, p, sizeof(p));
                }
                const StrideIterator<Vector3f> positions = {
                    count == 0 ? nullptr : block.data() + layout.offset, layout.stride};
                MinMaxBox plain, fast;
                MeshBounds::PositionBoxPlain(positions, count, plain);
                MeshBounds::PositionBox(positions, count, fast);
                ExpectSameBits(fast.m_Min, plain.m_Min, "min");
                ExpectSameBits(fast.m_Max, plain.m_Max, "max");

                AABB plainFit(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
                if (count == 0)
                    plainFit = AABB(Vector3f(), Vector3f());
                else
                    MeshBounds::FitBoxPlain(plain, plainFit);
                AABB fastFit(Vector3f(7, 7, 7), Vector3f(7, 7, 7));
                MeshBounds::FitPositions(positions, count, fastFit);
                ExpectSameBits(fastFit.m_Center, plainFit.m_Center, "centre");
                ExpectSameBits(fastFit.m_Extent, plainFit.m_Extent, "extent");
            }
}

// The fit on its own: an axis that met nothing (still empty, or only NaNs) is zero, infinite corners give
// what the plain arithmetic gives.
TEST(MeshBoundsTest, FitBoxMatchesThePlainFit)
{
    const MinMaxBox boxes[] = {
        MinMaxBox(),
        MinMaxBox(Vector3f(-1, -0.0f, 2), Vector3f(3, 0.0f, 2)),
        MinMaxBox(Vector3f(kInf, -2, -kInf), Vector3f(-kInf, 5, kInf)),
        MinMaxBox(Vector3f(kInf, -kInf, 1e38f), Vector3f(kInf, -kInf, 3e38f)),
        MinMaxBox(Vector3f(kNaN, 0, 0), Vector3f(1, kNaN, 0)),
        MinMaxBox(Vector3f(-0.0f, -0.0f, 0.0f), Vector3f(-0.0f, 0.0f, -0.0f)),
    };
    int index = 0;
    for (const MinMaxBox& box : boxes)
    {
        SCOPED_TRACE(testing::Message() << "box " << index++);
        AABB plain, fast;
        MeshBounds::FitBoxPlain(box, plain);
        MeshBounds::FitBox(box, fast);
        ExpectSameBits(fast.m_Center, plain.m_Center, "centre");
        ExpectSameBits(fast.m_Extent, plain.m_Extent, "extent");
    }
    AABB empty;
    MeshBounds::FitBox(MinMaxBox(), empty);
    EXPECT_EQ(empty, AABB(Vector3f(), Vector3f()));
}

// The one-pass fit of a small mesh gives the bits of the separate fits: the mesh box as the plain loop, each
// submesh as FitIndexed, over every count up to the limit, layouts with room after the position or none,
// index lists of every length around the four-wide steps (indices past the vertices, none, no list at all).
// Past the limit it refuses and writes nothing.
TEST(MeshBoundsTest, SmallMeshFitMatchesTheSeparateFits)
{
    const Layout layouts[] = {{12, 0}, {16, 4}, {32, 12}};
    Coordinates coordinates;
    for (const Layout& layout : layouts)
        for (uint32_t count = 1; count <= MeshBounds::kSmallMeshVertices + 1; ++count)
            for (int trial = 0; trial < 12; ++trial)
            {
                SCOPED_TRACE(testing::Message()
                             << "stride " << layout.stride << " count " << count << " trial " << trial);
                GuardedBlock block(layout.offset + (count - 1) * layout.stride + 12);
                ASSERT_NE(block.data(), nullptr);
                for (uint32_t v = 0; v < count; ++v)
                {
                    const float p[3] = {coordinates.Next(), coordinates.Next(), coordinates.Next()};
                    std::memcpy(block.data() + layout.offset + v * layout.stride, p, sizeof(p));
                }
                const StrideIterator<Vector3f> positions = {block.data() + layout.offset, layout.stride};
                std::vector<std::vector<uint16_t>> lists(4);
                for (size_t s = 0; s < lists.size(); ++s)
                    for (uint32_t i = 0; i < (trial + 3 * s) % 11; ++i)
                    {
                        coordinates.Next();
                        lists[s].push_back(static_cast<uint16_t>((coordinates.state >> 7) % (count + 2)));
                    }
                AABB meshBox(Vector3f(5, 5, 5), Vector3f(5, 5, 5));
                AABB boxes[5];
                MeshBounds::SubMeshIndices submeshes[5];
                for (size_t s = 0; s < lists.size(); ++s)
                    submeshes[s] = {lists[s].empty() ? nullptr : lists[s].data(),
                                    static_cast<uint32_t>(lists[s].size()), &boxes[s]};
                // A list too short to name anything through a null pointer: counts as no list.
                submeshes[4] = {nullptr, 6, &boxes[4]};
                const bool small = count <= MeshBounds::kSmallMeshVertices;
                ASSERT_EQ(MeshBounds::FitSmallMesh(positions, count, meshBox, submeshes, 5), small);
                if (!small)
                {
                    EXPECT_EQ(meshBox, AABB(Vector3f(5, 5, 5), Vector3f(5, 5, 5)));
                    continue;
                }
                MinMaxBox plain;
                MeshBounds::PositionBoxPlain(positions, count, plain);
                AABB expected;
                MeshBounds::FitBoxPlain(plain, expected);
                ExpectSameBits(meshBox.m_Center, expected.m_Center, "mesh centre");
                ExpectSameBits(meshBox.m_Extent, expected.m_Extent, "mesh extent");
                for (int s = 0; s < 5; ++s)
                {
                    AABB separate;
                    MeshBounds::FitIndexed(positions, submeshes[s].indices, submeshes[s].count, count,
                                           separate);
                    ExpectSameBits(boxes[s].m_Center, separate.m_Center, "submesh centre");
                    ExpectSameBits(boxes[s].m_Extent, separate.m_Extent, "submesh extent");
                }
            }
}

// A submesh's fit: no index list, no positions or only indices past the vertices give the zero box.
TEST(MeshBoundsTest, IndexedFitOfNothingIsTheZeroBox)
{
    const Vector3f positions[] = {{1, 2, 3}, {-4, 5, 6}};
    const StrideIterator<Vector3f> channel = {reinterpret_cast<uint8_t*>(const_cast<Vector3f*>(positions)),
                                              sizeof(Vector3f)};
    const uint16_t past[] = {2, 7};
    const uint16_t both[] = {1, 0, 9};
    AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    MeshBounds::FitIndexed(channel, nullptr, 2, 2, box);
    EXPECT_EQ(box, AABB(Vector3f(), Vector3f()));
    box = AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    MeshBounds::FitIndexed(StrideIterator<Vector3f>{nullptr, 12}, both, 3, 2, box);
    EXPECT_EQ(box, AABB(Vector3f(), Vector3f()));
    box = AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    MeshBounds::FitIndexed(channel, past, 2, 2, box);
    EXPECT_EQ(box, AABB(Vector3f(), Vector3f()));
    MeshBounds::FitIndexed(channel, both, 3, 2, box);
    EXPECT_EQ(box, AABB(Vector3f(-1.5f, 3.5f, 4.5f), Vector3f(2.5f, 1.5f, 1.5f)));
}
} // namespace
