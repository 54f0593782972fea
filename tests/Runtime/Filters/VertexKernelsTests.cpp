// The vertex kernels against their scalar twins (equal bits on random data), their memory contracts (no
// byte written past the last record) and the matrix products with aliased operands.

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Filters/Mesh/VertexKernels.h"
#include "Runtime/Utilities/MatrixKernels.h"

namespace
{
// Fills output buffers before a kernel runs, so a changed byte past the last record reveals a
// write out of range.
const uint8_t kGuard = 0xCD;

// Takes the generator by reference so that successive calls continue one seeded sequence: a test's
// data repeats from run to run, yet its inputs and matrices differ from each other.
std::vector<float> RandomFloats(std::mt19937& random, size_t count)
{
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    std::vector<float> out(count);
    for (float& f : out)
        f = value(random);
    return out;
}

// Influence records of bones per vertex for count vertices over boneCount matrices.
std::vector<uint8_t> RandomInfluences(std::mt19937& random, int bones, int count, int boneCount)
{
    // One bone needs just a 4-byte index and no weight. Otherwise the float weights come first,
    // then as many 32-bit indices: 2 bones take 16 bytes with indices from byte 8, 4 bones take 32
    // with indices from byte 16.
    const size_t record = bones == 1 ? 4 : static_cast<size_t>(bones) * 8;
    std::vector<uint8_t> out(record * static_cast<size_t>(count));
    std::uniform_int_distribution<int32_t> index(0, boneCount - 1);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    for (int v = 0; v < count; ++v)
    {
        uint8_t* r = out.data() + record * static_cast<size_t>(v);
        if (bones == 1)
        {
            const int32_t i = index(random);
            std::memcpy(r, &i, 4);
            continue;
        }
        for (int k = 0; k < bones; ++k)
        {
            // Weights are not normalised to sum to 1; comparing twins needs the same input on both
            // sides, not a plausible pose.
            const float w = weight(random);
            const int32_t i = index(random);
            std::memcpy(r + 4 * k, &w, 4);
            std::memcpy(r + 4 * bones + 4 * k, &i, 4);
        }
    }
    return out;
}

TEST(VertexKernels, AllTwentySevenKernelsEqualTheirScalarTwinsBitForBit)
{
    std::mt19937 random(41);
    const int boneCount = 7;
    // The values are drawn into a vector and then copied here, because a vector's storage does not
    // promise 64-byte alignment.
    alignas(64) float bones[16 * boneCount];
    const std::vector<float> boneValues = RandomFloats(random, 16 * boneCount);
    std::memcpy(bones, boneValues.data(), sizeof(bones));
    int checked = 0;
    // 1 and 2 never fill a group of four, while 17 fills four groups and leaves one vertex over.
    for (int vertices : {1, 2, 17})
    {
        for (int bonesPerVertex : {1, 2, 4})
        {
            for (int set = 0; set < kKernelChannelSetCount; ++set)
            {
                const int size = GetSkinKernelVertexSize(set);
                const std::vector<float> input = RandomFloats(random, static_cast<size_t>(size / 4 * vertices));
                const std::vector<uint8_t> influences = RandomInfluences(random, bonesPerVertex, vertices, boneCount);
                std::vector<uint8_t> vector(static_cast<size_t>(size * vertices) + 16, kGuard);
                std::vector<uint8_t> scalar(vector.size(), kGuard);
                const uint8_t* begin = reinterpret_cast<const uint8_t*>(input.data());
                // The kernel gets no vertex count, just a byte range ending one past the last
                // record, so size must be the exact record size.
                const uint8_t* end = begin + size * vertices;
                GetSkinVerticesKernel(bonesPerVertex, set)(bones, begin, end, influences.data(), vector.data());
                GetSkinVerticesScalarKernel(bonesPerVertex, set)(bones, begin, end, influences.data(), scalar.data());
                EXPECT_EQ(vector, scalar) << "skin " << bonesPerVertex << " bones, set " << set;
                // The comparison above would also pass if both twins overran in the same way, so
                // the guard bytes are checked on their own.
                for (size_t i = static_cast<size_t>(size * vertices); i < vector.size(); ++i)
                    ASSERT_EQ(vector[i], kGuard) << "skin " << bonesPerVertex << " set " << set;
                // Counts in the one-vertex round alone, so a kernel adds one however many vertex
                // counts are tried.
                checked += vertices == 1 ? 1 : 0;
            }
        }
        for (int set = 0; set < kKernelChannelSetCount; ++set)
        {
            for (int k = 0; k <= kTransformKernelMaxExtra; ++k)
            {
                // An interleaved stream wider than the kernel reads, so strides are honoured.
                const int stride = 64;
                // Each 64-byte record has position and normal in bytes 0 to 23, up to five extra
                // 4-byte words from 24, and the tangent from 44 to 59.
                const std::vector<float> input = RandomFloats(random, static_cast<size_t>(stride / 4 * vertices));
                const std::vector<float> matrix = RandomFloats(random, 16);
                const uint8_t* begin = reinterpret_cast<const uint8_t*>(input.data());
                const int outSize = GetTransformKernelVertexSize(set, k);
                std::vector<uint8_t> vector(static_cast<size_t>(outSize * vertices) + 16, kGuard);
                std::vector<uint8_t> scalar(vector.size(), kGuard);
                // Pass 0 runs the vector kernel and pass 1 its scalar twin, with the same
                // arguments except for the output.
                for (int pass = 0; pass < 2; ++pass)
                {
                    const TransformVerticesFunc f =
                        (pass == 0 ? kTransformVerticesKernels : kTransformVerticesScalarKernels)[set][k];
                    ASSERT_NE(f, nullptr);
                    // Extras and tangent come through pointers of their own that advance by the
                    // same stride. For the position-only set the extras still start at 24, not
                    // right behind the position.
                    f(begin, begin + stride * vertices, begin + 24, matrix.data(),
                      (pass == 0 ? vector : scalar).data(), stride, begin + 44);
                }
                EXPECT_EQ(vector, scalar) << "transform set " << set << " k " << k;
                for (size_t i = static_cast<size_t>(outSize * vertices); i < vector.size(); ++i)
                    ASSERT_EQ(vector[i], kGuard) << "transform set " << set << " k " << k;
                checked += vertices == 1 ? 1 : 0;
            }
            // Slots 6 and 7 exist in the table but lie above kTransformKernelMaxExtra and hold
            // null, so an index must be kept in range before the entry is called.
            EXPECT_EQ(kTransformVerticesKernels[set][6], nullptr);
            EXPECT_EQ(kTransformVerticesKernels[set][7], nullptr);
        }
    }
    // Three bone counts by three channel sets make 9 skin kernels, and three sets by six values of
    // k make 18 transform kernels.
    EXPECT_EQ(checked, 27);
    // There is no three-bone kernel; the getter answers with null, which a caller has to test for.
    EXPECT_EQ(GetSkinVerticesKernel(3, kKernelPosition), nullptr);
}

TEST(VertexKernels, OneThreeChannelVertexWritesExactlyFortyBytesAtTheEndOfItsBuffers)
{
    // Elements 12 to 14 hold the translation, here (1, 2, 3), behind an identity rotation.
    alignas(64) float bone[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // Input and influences end exactly where their buffers end, so a wide read past them would be caught
    // by the address sanitizer.
    std::vector<float>* input = new std::vector<float>{0, 0, 0, 0, 1, 0, 1, 0, 0, -1};
    const int32_t* index = new int32_t(0);
    std::vector<uint8_t> out(40 + 8, kGuard);
    GetSkinVerticesKernel(1, kKernelPositionNormalTangent)(
        bone, reinterpret_cast<const uint8_t*>(input->data()), reinterpret_cast<const uint8_t*>(input->data() + 10),
        index, out.data());
    float f[10];
    std::memcpy(f, out.data(), 40);
    // The translation moves the position from the origin to (1, 2, 3) but must not touch the
    // normal or tangent directions, and the tangent's w of -1 passes through.
    const float expected[10] = {1, 2, 3, 0, 1, 0, 1, 0, 0, -1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(f[i], expected[i]) << i;
    for (size_t i = 40; i < out.size(); ++i)
        EXPECT_EQ(out[i], kGuard) << i;
    delete input;
    delete index;
}

TEST(VertexKernels, TransformKernelsOverPackedRecordsMatchTheTwinsAndReadOnlyTheirInput)
{
    // Records exactly as long as what the kernel reads, ending where their own allocation ends (a read past
    // the last one is caught by the address sanitizer), for counts that fill groups of four and leave
    // each remainder.
    std::mt19937 random(36);
    for (int set = 0; set < kKernelChannelSetCount; ++set)
    {
        for (int k = 0; k <= kTransformKernelMaxExtra; ++k)
        {
            if (set == kKernelPositionNormalTangent)
                continue; // its tangent pointer reads a record of its own; the random test covers it
            // Taking the output record size as the input stride leaves no spare bytes behind the
            // last vertex, so reading even one word too many leaves the allocation.
            const int stride = GetTransformKernelVertexSize(set, k);
            // 3 never fills a group, 5 is one group and one over, and 11 is two groups and three
            // over.
            for (int vertices : {3, 4, 5, 8, 11})
            {
                const std::vector<float> values = RandomFloats(random, static_cast<size_t>(stride / 4 * vertices));
                std::vector<float>* input = new std::vector<float>(values);
                const std::vector<float> matrix = RandomFloats(random, 16);
                const uint8_t* begin = reinterpret_cast<const uint8_t*>(input->data());
                // Extras follow the 12-byte position, or the 24 bytes of position and normal.
                const uint8_t* extra = begin + (set == kKernelPosition ? 12 : 24);
                std::vector<uint8_t> vector(static_cast<size_t>(stride * vertices) + 16, kGuard);
                std::vector<uint8_t> scalar(vector.size(), kGuard);
                kTransformVerticesKernels[set][k](begin, begin + stride * vertices, extra, matrix.data(),
                                                  vector.data(), stride, nullptr);
                kTransformVerticesScalarKernels[set][k](begin, begin + stride * vertices, extra, matrix.data(),
                                                        scalar.data(), stride, nullptr);
                EXPECT_EQ(vector, scalar) << "set " << set << " k " << k << " vertices " << vertices;
                for (size_t i = static_cast<size_t>(stride * vertices); i < vector.size(); ++i)
                    ASSERT_EQ(vector[i], kGuard) << "set " << set << " k " << k << " vertices " << vertices;
                delete input;
            }
        }
    }
}

TEST(VertexKernels, TransformKernelsKeepTheTwinsSignedZerosInfinitiesAndNaNs)
{
    // Values where a sum's first term or its order shows: zeros of both signs (a lane that starts from -0
    // must not turn -0 into +0), infinities and their products with zero (the one NaN they make; NaNs of
    // two payloads in one sum give either), values that overflow or go denormal when multiplied, plain ones.
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {0.0f, -0.0f, 1.0f, -0.0f, inf, 0.0f, -inf, 3e38f, 1e-38f, -2.5f, 0.5f, -0.0f};
    const size_t kinds = sizeof(special) / sizeof(special[0]);
    for (int set = 0; set < kKernelChannelSetCount; ++set)
    {
        for (int k = 0; k <= kTransformKernelMaxExtra; ++k)
        {
            const int stride = GetTransformKernelVertexSize(set, k);
            for (size_t shift = 0; shift < kinds; shift += 5)
            {
                // Counts up to 7 cover the leftover vertices both alone (1 to 3) and behind a full
                // group (5 to 7).
                for (int vertices = 1; vertices <= 7; ++vertices)
                {
                    // Most of each matrix is signed zeros so that products of -0 reach the sums.
                    float matrix[16];
                    // Elements at multiples of 3 take special values from the first ten entries;
                    // the rest are zeros, negative at even positions. With shift 0, elements 0, 3,
                    // 6, 9, 12 and 15 get 0, -0, -inf, -2.5, 1 and 0.
                    for (int i = 0; i < 16; ++i)
                        matrix[i] = i % 3 == 0 ? special[(shift + i) % 10] : (i % 2 == 0 ? -0.0f : 0.0f);
                    std::vector<float> values(static_cast<size_t>(stride / 4 * vertices));
                    // 7 shares no factor with the 12 entries, so twelve values in a row visit each
                    // entry once: from shift 0 they go 0, 7, 2, 9, 4 and so on.
                    for (size_t i = 0; i < values.size(); ++i)
                        values[i] = special[(shift + i * 7) % kinds];
                    std::vector<float>* input = new std::vector<float>(values);
                    const uint8_t* begin = reinterpret_cast<const uint8_t*>(input->data());
                    const uint8_t* extra = begin + (set == kKernelPosition ? 12 : 24);
                    // In the packed record the tangent follows the k extra words: with k = 2 it
                    // starts at 24 + 8 = 32.
                    const uint8_t* tangent = set == kKernelPositionNormalTangent ? begin + 24 + 4 * k : nullptr;
                    std::vector<uint8_t> vector(static_cast<size_t>(stride * vertices) + 16, kGuard);
                    std::vector<uint8_t> scalar(vector.size(), kGuard);
                    kTransformVerticesKernels[set][k](begin, begin + stride * vertices, extra, matrix, vector.data(),
                                                      stride, tangent);
                    kTransformVerticesScalarKernels[set][k](begin, begin + stride * vertices, extra, matrix,
                                                            scalar.data(), stride, tangent);
                    // Compares bytes, not floats, because -0 == 0 would hide a lost sign and NaN
                    // never equals itself. Knowing the first difference also lets the message name
                    // the word.
                    size_t first = 0;
                    while (first < vector.size() && vector[first] == scalar[first])
                        ++first;
                    uint32_t a = 0, b = 0;
                    // Without a difference first equals the buffer size, and reading a word there
                    // would run past the end.
                    if (first < vector.size())
                    {
                        // Rounds down to the start of the float: a difference at byte 14 reports
                        // the word at bytes 12 to 15, word 3.
                        std::memcpy(&a, vector.data() + first / 4 * 4, 4);
                        std::memcpy(&b, scalar.data() + first / 4 * 4, 4);
                    }
                    EXPECT_EQ(first, vector.size()) << "set " << set << " k " << k << " vertices " << vertices
                                                    << " shift " << shift << ": word " << first / 4 << " " << std::hex
                                                    << a << " against " << b;
                    delete input;
                }
            }
        }
    }
}

TEST(VertexKernels, FourBonesWeightedOneZeroZeroZeroReproduceTheOneBoneKernel)
{
    std::mt19937 random(7);
    alignas(64) float bones[16 * 4];
    const std::vector<float> values = RandomFloats(random, 64);
    std::memcpy(bones, values.data(), sizeof(bones));
    const std::vector<float> input = RandomFloats(random, 10);
    // Bone 2 is also the first index of the four-bone record below. That record's other indices
    // name different matrices, so pairing the weight of 1 with the wrong index would change the
    // result.
    const int32_t one = 2;
    // Laid out like a four-bone record from RandomInfluences: the weights, then the indices.
    const struct
    {
        float w[4];
        int32_t i[4];
    } four = {{1, 0, 0, 0}, {2, 0, 3, 1}};
    uint8_t a[40];
    uint8_t b[40];
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(input.data());
    GetSkinVerticesKernel(1, kKernelPositionNormalTangent)(bones, begin, begin + 40, &one, a);
    GetSkinVerticesKernel(4, kKernelPositionNormalTangent)(bones, begin, begin + 40, &four, b);
    float fa[10];
    float fb[10];
    std::memcpy(fa, a, 40);
    std::memcpy(fb, b, 40);
    // EXPECT_FLOAT_EQ allows a few units in the last place, since the two kernels may reach the
    // result through different arithmetic.
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(fa[i], fb[i]) << i;
}

TEST(VertexKernels, TransformKernelCopiesColourWordsBitForBitAndKeepsTangentW)
{
    // position, normal, colour (255, 0, 255, 0), then a tangent read through its own pointer.
    struct Vertex
    {
        // The members take 12 + 12 + 4 + 16 = 44 bytes with no padding, so sizeof(Vertex) can
        // serve as the input stride.
        float p[3];
        float n[3];
        uint8_t color[4];
        float t[4];
    } in[2] = {{{1, 2, 3}, {0, 1, 0}, {255, 0, 255, 0}, {1, 0, 0, -1}},
               {{4, 5, 6}, {1, 0, 0}, {1, 2, 3, 4}, {0, 1, 0, 1}}};
    // The translation is 10 along x alone, so the first position's x becomes 1 + 10 = 11.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    const int size = GetTransformKernelVertexSize(kKernelPositionNormalTangent, 1);
    // Position and normal take 24 bytes, the one extra word 4 and the tangent 16; the offsets 24
    // and 28 below rely on this.
    ASSERT_EQ(size, 44);
    std::vector<uint8_t> out(static_cast<size_t>(size) * 2);
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(in);
    kTransformVerticesKernels[kKernelPositionNormalTangent][1](begin, begin + 2 * sizeof(Vertex), in[0].color, identity,
                                                               out.data(), sizeof(Vertex),
                                                               reinterpret_cast<const uint8_t*>(in[0].t));
    const uint8_t color[4] = {255, 0, 255, 0};
    // The four colour bytes are no meaningful float, so arithmetic or conversion on the word could
    // change them; comparing memory shows a plain copy.
    EXPECT_EQ(std::memcmp(out.data() + 24, color, 4), 0);
    EXPECT_EQ(std::memcmp(out.data() + size + 24, in[1].color, 4), 0);
    float f[4];
    std::memcpy(f, out.data(), 12);
    EXPECT_EQ(f[0], 11.0f);
    std::memcpy(f, out.data() + 28, 16);
    EXPECT_EQ(f[3], -1.0f);
    // The second tangent, (0, 1, 0, 1), shows that the tangent pointer advances by the stride too.
    std::memcpy(f, out.data() + size + 28, 16);
    EXPECT_EQ(f[1], 1.0f);
    EXPECT_EQ(f[3], 1.0f);
}

TEST(VertexKernels, MatrixProductsMayOverwriteEitherOperand)
{
    std::mt19937 random(3);
    const std::vector<float> av = RandomFloats(random, 16);
    const std::vector<float> bv = RandomFloats(random, 16);
    float expected[16];
    // The reference product goes to a buffer that overlaps neither operand.
    MultiplyMatrices4x4Scalar(av.data(), bv.data(), expected);
    float out[16];
    MultiplyMatrices4x4(av.data(), bv.data(), out);
    EXPECT_EQ(std::memcmp(out, expected, sizeof(out)), 0);
    for (int which = 0; which < 2; ++which)
    {
        float a[16];
        float b[16];
        std::memcpy(a, av.data(), sizeof(a));
        std::memcpy(b, bv.data(), sizeof(b));
        // The output is now the same array as one operand, so a product that stored a row or
        // column before reading what later ones need would go wrong.
        float* target = which == 0 ? a : b;
        MultiplyMatrices4x4(a, b, target);
        EXPECT_EQ(std::memcmp(target, expected, sizeof(expected)), 0) << "out is " << (which == 0 ? "a" : "b");
        // The call above overwrote one operand, so both are restored before the array form runs.
        std::memcpy(a, av.data(), sizeof(a));
        std::memcpy(b, bv.data(), sizeof(b));
        target = which == 0 ? a : b;
        MultiplyMatrixArrays4x4(a, b, target, 1);
        EXPECT_EQ(std::memcmp(target, expected, sizeof(expected)), 0) << "array, out is " << which;
    }
    // base = identity and b = identity copy a; the vector and scalar forms agree on random data.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float ids[32];
    std::memcpy(ids, identity, sizeof(identity));
    std::memcpy(ids + 16, identity, sizeof(identity));
    const std::vector<float> arrays = RandomFloats(random, 32);
    float copied[32];
    MultiplyMatrixArrayWithBase4x4(identity, arrays.data(), ids, copied, 2);
    // Multiplying by one and adding zeros does not round, so even the bytes have to match.
    EXPECT_EQ(std::memcmp(copied, arrays.data(), sizeof(copied)), 0);
    const std::vector<float> base = RandomFloats(random, 16);
    const std::vector<float> right = RandomFloats(random, 32);
    float vector[32];
    float scalar[32];
    MultiplyMatrixArrayWithBase4x4(base.data(), arrays.data(), right.data(), vector, 2);
    MultiplyMatrixArrayWithBase4x4Scalar(base.data(), arrays.data(), right.data(), scalar, 2);
    EXPECT_EQ(std::memcmp(vector, scalar, sizeof(vector)), 0);
}

TEST(VertexKernels, SegmentBoundsHelpers)
{
    dynamic_array<SegmentRecord> batch(kMemDefault);
    float lo[3];
    float hi[3];
    // An empty batch yields lo = +infinity and hi = -infinity, the neutral start of a min and max
    // search. Such a box is inverted and must not be taken for a real extent.
    ComputeSegmentBatchBounds(batch, lo, hi);
    EXPECT_TRUE(std::isinf(lo[0]) && lo[0] > 0);
    EXPECT_TRUE(std::isinf(hi[2]) && hi[2] < 0);
    // The second end is lower in y but higher in x and z, so the bounds need a min and max per
    // axis and not just the two ends in order.
    SegmentRecord segment = {5, {0, 0, 0}, {1, -2, 3}};
    batch.push_back(segment);
    SegmentRecord nan = {6, {std::nanf(""), 0, 0}, {0, 0, 0}};
    batch.push_back(nan);
    // The NaN must not spread. The bounds stay those of the first segment, (0, -2, 0) to (1, 0,
    // 3), and the zeros of the second record lie within them.
    ComputeSegmentBatchBounds(batch, lo, hi);
    EXPECT_EQ(lo[0], 0.0f);
    EXPECT_EQ(lo[1], -2.0f);
    EXPECT_EQ(lo[2], 0.0f);
    EXPECT_EQ(hi[0], 1.0f);
    EXPECT_EQ(hi[1], 0.0f);
    EXPECT_EQ(hi[2], 3.0f);

    // The arguments are centre and half size: far spans 9 to 11 on each axis, clear of the
    // segment, while near sits on its midpoint, (0.5, -1, 1.5).
    const AABB far(Vector3f(10, 10, 10), Vector3f(1, 1, 1));
    const AABB near(Vector3f(0.5f, -1, 1.5f), Vector3f(0.1f, 0.1f, 0.1f));
    // A count of 0 means no box is tested, so the answer is false.
    EXPECT_FALSE(SegmentBoundsIntersectAny(segment, &far, 0));
    EXPECT_FALSE(SegmentBoundsIntersectAny(segment, &far, 1));
    // The miss comes first, so the search has to go on to the second box to find the hit.
    const AABB both[2] = {far, near};
    EXPECT_TRUE(SegmentBoundsIntersectAny(segment, both, 2));
}
} // namespace
