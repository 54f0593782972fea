// The scalar twins of the vertex kernels: the reference the vector forms are held to, bit for bit, and
// the kernels themselves where there is no vector unit. Every sum is written in the order the vector
// forms use; this unit builds with -ffp-contract=off.

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Filters/Mesh/SkinBlend.h"
#include "Runtime/Filters/Mesh/VertexKernels.h"
#include "core-math/Intersection.h"

namespace
{
// The blended matrix has no fourth row: column c starts at 3c, so the translation sits at 9 to 11.
// It is added last here, whereas TransformPointScalar starts from it. Float addition rounds at
// each step, so regrouping either sum would break the bit equality with its vector form.
inline void SkinPoint(const float m[12], const float p[3], float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = ((m[r] * p[0] + m[3 + r] * p[1]) + m[6 + r] * p[2]) + m[9 + r];
}

// Leaves the translation out and does not renormalise. Only three floats are written, so a fourth
// component is the caller's business.
inline void SkinDirection(const float m[12], const float d[3], float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = (m[r] * d[0] + m[3 + r] * d[1]) + m[6 + r] * d[2];
}

template <int Bones, int Set>
void SkinScalar(const float* bones, const uint8_t* inBegin, const uint8_t* inEnd, const void* influences,
                uint8_t* out)
{
    const int size = Set == kKernelPositionNormalTangent ? 40 : (Set == kKernelPositionNormal ? 24 : 12);
    // One bone stores just a 4-byte index; otherwise each bone takes a 4-byte weight and a 4-byte
    // index, so 16 bytes for two bones and 32 for four.
    const size_t record = Bones == 1 ? 4 : Bones * 8;
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    for (const uint8_t* in = inBegin; in < inEnd; in += size, out += size, influence += record)
    {
        float m[12];
        BlendSkinMatrix<Bones>(bones, influence, m);
        // Going through locals with memcpy lets the byte streams have any alignment. Input and
        // output records share the same offsets, so each attribute is read before its own bytes
        // are written even when out equals inBegin.
        float v[4];
        float result[4];
        std::memcpy(v, in, 12);
        SkinPoint(m, v, result);
        std::memcpy(out, result, 12);
        if (Set != kKernelPosition)
        {
            std::memcpy(v, in + 12, 12);
            SkinDirection(m, v, result);
            std::memcpy(out + 12, result, 12);
        }
        if (Set == kKernelPositionNormalTangent)
        {
            std::memcpy(v, in + 24, 16);
            SkinDirection(m, v, result);
            // SkinDirection fills only three lanes; without this line the 16-byte copy would write
            // an uninitialised w.
            result[3] = v[3];
            std::memcpy(out + 24, result, 16);
        }
    }
}

// Takes the full 16-float matrix, column c at 4c, and begins each sum with the translation, as the
// vector transform does.
inline void TransformPointScalar(const float* m, const float p[3], float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = ((m[12 + r] + m[r] * p[0]) + m[4 + r] * p[1]) + m[8 + r] * p[2];
}

inline void TransformDirectionScalar(const float* m, const float d[3], float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = (m[r] * d[0] + m[4 + r] * d[1]) + m[8 + r] * d[2];
}

// Input advances by inStride while output is packed, so out moves by what was just written. With
// the tangent set and K = 2, a vertex writes 12 + 12 + 8 + 16 = 48 bytes, which is what
// GetTransformKernelVertexSize(0, 2) returns.
template <int Set, int K>
void TransformScalar(const uint8_t* inBegin, const uint8_t* inEnd, const uint8_t* extra, const float* matrix,
                     uint8_t* out, int inStride, const uint8_t* tangent)
{
    for (const uint8_t* in = inBegin; in < inEnd; in += inStride)
    {
        float v[4];
        float result[4];
        std::memcpy(v, in, 12);
        TransformPointScalar(matrix, v, result);
        std::memcpy(out, result, 12);
        out += 12;
        if (Set != kKernelPosition)
        {
            std::memcpy(v, in + 12, 12);
            TransformDirectionScalar(matrix, v, result);
            std::memcpy(out, result, 12);
            out += 12;
        }
        // With K = 0 the extra pointer is neither read nor advanced, so it may be null.
        if (K > 0)
        {
            std::memcpy(out, extra, 4 * K);
            out += 4 * K;
            extra += inStride;
        }
        if (Set == kKernelPositionNormalTangent)
        {
            // The tangent has its own pointer because the extra words may lie between it and the
            // normal in the source vertex.
            std::memcpy(v, tangent, 16);
            TransformDirectionScalar(matrix, v, result);
            result[3] = v[3];
            std::memcpy(out, result, 16);
            out += 16;
            tangent += inStride;
        }
    }
}

// The position in the row is the number of extra words; the two nulls pad it to
// kTransformKernelEntries.
#define HALVO_TRANSFORM_ROW(set)                                                                             \
    {                                                                                                        \
        &TransformScalar<set, 0>, &TransformScalar<set, 1>, &TransformScalar<set, 2>,                        \
            &TransformScalar<set, 3>, &TransformScalar<set, 4>, &TransformScalar<set, 5>, nullptr, nullptr   \
    }
} // namespace

// Rows are indexed by the VertexKernelChannels value, so they must stay in enum order.
const TransformVerticesFunc kTransformVerticesScalarKernels[kKernelChannelSetCount][kTransformKernelEntries] = {
    HALVO_TRANSFORM_ROW(kKernelPositionNormalTangent),
    HALVO_TRANSFORM_ROW(kKernelPositionNormal),
    HALVO_TRANSFORM_ROW(kKernelPosition),
};
#if !defined(__SSE2__)
// Without a vector unit the kernels are the twins.
const TransformVerticesFunc kTransformVerticesKernels[kKernelChannelSetCount][kTransformKernelEntries] = {
    HALVO_TRANSFORM_ROW(kKernelPositionNormalTangent),
    HALVO_TRANSFORM_ROW(kKernelPositionNormal),
    HALVO_TRANSFORM_ROW(kKernelPosition),
};
#endif
#undef HALVO_TRANSFORM_ROW

SkinVerticesFunc GetSkinVerticesScalarKernel(int bonesPerVertex, int channelSet)
{
    static const SkinVerticesFunc kKernels[3][kKernelChannelSetCount] = {
        {&SkinScalar<1, 0>, &SkinScalar<1, 1>, &SkinScalar<1, 2>},
        {&SkinScalar<2, 0>, &SkinScalar<2, 1>, &SkinScalar<2, 2>},
        {&SkinScalar<4, 0>, &SkinScalar<4, 1>, &SkinScalar<4, 2>},
    };
    // Must come before the table is indexed, since the switch checks only the bone count.
    if (channelSet < 0 || channelSet >= kKernelChannelSetCount)
        return nullptr;
    switch (bonesPerVertex)
    {
    case 1:
        return kKernels[0][channelSet];
    case 2:
        return kKernels[1][channelSet];
    case 4:
        return kKernels[2][channelSet];
    default:
        return nullptr;
    }
}

// Any value other than the first two sets yields 12; nothing is rejected.
int GetSkinKernelVertexSize(int channelSet)
{
    return channelSet == kKernelPositionNormalTangent ? 40 : (channelSet == kKernelPositionNormal ? 24 : 12);
}

int GetTransformKernelVertexSize(int channelSet, int extraWords)
{
    return GetSkinKernelVertexSize(channelSet) + 4 * extraWords;
}

namespace
{
// Column j of a x b accumulated over a's columns in order 0 .. 3.
inline void ProductScalar(const float* a, const float* b, float* out)
{
    // Collected in a local so that out may be a or b.
    float result[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result[c * 4 + r] = ((a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1]) + a[8 + r] * b[c * 4 + 2]) +
                                a[12 + r] * b[c * 4 + 3];
    std::memcpy(out, result, sizeof(result));
}
} // namespace

void MultiplyMatrixArrayWithBase4x4Scalar(const float* base, const float* a, const float* b, float* out,
                                          size_t count)
{
    // The base is read again for every product, so out must not overlap it when count exceeds 1.
    // Element i of a and b is consumed before out[i] is written, so out may be either array.
    for (size_t i = 0; i < count; ++i)
    {
        float inner[16];
        ProductScalar(a + 16 * i, b + 16 * i, inner);
        ProductScalar(base, inner, out + 16 * i);
    }
}

void ComputeSegmentBatchBounds(const dynamic_array<SegmentRecord>& batch, float outMin[3], float outMax[3])
{
    const float inf = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis)
    {
        outMin[axis] = inf;
        outMax[axis] = -inf;
    }
    for (const SegmentRecord& segment : batch)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const float points[2] = {segment.start[axis], segment.end[axis]};
            for (float p : points)
            {
                // Two independent tests, not an else: the first point has to replace both
                // infinities. A start of 3 and an end of -1 give 3 for both bounds, then a minimum
                // of -1.
                if (p < outMin[axis])
                    outMin[axis] = p;
                if (p > outMax[axis])
                    outMax[axis] = p;
            }
        }
    }
}

// Tests boxes only, so a hit does not prove that the segment itself crosses the box.
bool SegmentBoundsIntersectAny(const SegmentRecord& segment, const AABB* boxes, size_t count)
{
    Vector3f center;
    Vector3f extents;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float delta = segment.end[axis] - segment.start[axis];
        center[axis] = segment.start[axis] + delta * 0.5f;
        // The absolute value makes the direction irrelevant: 2 to 6 and 6 to 2 both give centre 4
        // and extent 2. An axis along which the segment does not move gets extent 0.
        extents[axis] = std::fabs(delta) * 0.5f;
    }
    const AABB own(center, extents);
    for (size_t i = 0; i < count; ++i)
        if (IntersectAABBAABB(own, boxes[i]))
            return true;
    return false;
}
