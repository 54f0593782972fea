// The vector forms of the vertex kernels. On x86-64 they are SSE2, which every such processor has, so
// there is no run-time dispatch; elsewhere the tables hold the scalar twins. Each sum runs in exactly the
// order of its twin (this unit builds with -ffp-contract=off), which keeps the two equal bit for bit.

#include <cstring>

#include "Runtime/Filters/Mesh/VertexKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace
{
#define HALVO_SPLAT(v, i) _mm_shuffle_ps((v), (v), _MM_SHUFFLE(i, i, i, i))

// Three floats without touching the fourth: the last vertex of a buffer may end right after them.
inline __m128 Load3(const uint8_t* p)
{
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    const __m128 z = _mm_load_ss(reinterpret_cast<const float*>(p + 8));
    return _mm_movelh_ps(xy, z);
}

inline void Store3(uint8_t* p, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(reinterpret_cast<float*>(p + 8), _mm_movehl_ps(v, v));
}

// x, y, z of v with the fourth lane of w.
inline __m128 WithW(__m128 v, __m128 w)
{
    const __m128 zw = _mm_shuffle_ps(v, w, _MM_SHUFFLE(3, 3, 2, 2));
    return _mm_shuffle_ps(v, zw, _MM_SHUFFLE(2, 0, 1, 0));
}

struct Columns
{
    __m128 c0, c1, c2, c3;
};

inline Columns LoadColumns(const float* m)
{
    Columns c = {_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
    return c;
}

template <int Bones> inline Columns Blend(const float* bones, const uint8_t* influence)
{
    if (Bones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        return LoadColumns(bones + 16 * index);
    }
    float weights[Bones];
    int32_t indices[Bones];
    std::memcpy(weights, influence, sizeof(weights));
    std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
    Columns m = LoadColumns(bones + 16 * indices[0]);
    __m128 w = _mm_set1_ps(weights[0]);
    m.c0 = _mm_mul_ps(m.c0, w);
    m.c1 = _mm_mul_ps(m.c1, w);
    m.c2 = _mm_mul_ps(m.c2, w);
    m.c3 = _mm_mul_ps(m.c3, w);
    for (int k = 1; k < Bones; ++k)
    {
        const Columns b = LoadColumns(bones + 16 * indices[k]);
        w = _mm_set1_ps(weights[k]);
        m.c0 = _mm_add_ps(m.c0, _mm_mul_ps(b.c0, w));
        m.c1 = _mm_add_ps(m.c1, _mm_mul_ps(b.c1, w));
        m.c2 = _mm_add_ps(m.c2, _mm_mul_ps(b.c2, w));
        m.c3 = _mm_add_ps(m.c3, _mm_mul_ps(b.c3, w));
    }
    return m;
}

inline __m128 SkinPoint(const Columns& m, __m128 p)
{
    const __m128 xy = _mm_add_ps(_mm_mul_ps(m.c0, HALVO_SPLAT(p, 0)), _mm_mul_ps(m.c1, HALVO_SPLAT(p, 1)));
    return _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(m.c2, HALVO_SPLAT(p, 2))), m.c3);
}

inline __m128 Direction(const Columns& m, __m128 d)
{
    const __m128 xy = _mm_add_ps(_mm_mul_ps(m.c0, HALVO_SPLAT(d, 0)), _mm_mul_ps(m.c1, HALVO_SPLAT(d, 1)));
    return _mm_add_ps(xy, _mm_mul_ps(m.c2, HALVO_SPLAT(d, 2)));
}

template <int Bones, int Set>
void SkinSSE2(const float* bones, const uint8_t* inBegin, const uint8_t* inEnd, const void* influences,
              uint8_t* out)
{
    const int size = Set == kKernelPositionNormalTangent ? 40 : (Set == kKernelPositionNormal ? 24 : 12);
    const size_t record = Bones == 1 ? 4 : Bones * 8;
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    for (const uint8_t* in = inBegin; in < inEnd; in += size, out += size, influence += record)
    {
        _mm_prefetch(reinterpret_cast<const char*>(in + 256), _MM_HINT_T0);
        if (Bones == 4)
            _mm_prefetch(reinterpret_cast<const char*>(influence + 256), _MM_HINT_T0);
        const Columns m = Blend<Bones>(bones, influence);
        if (Set == kKernelPosition)
        {
            Store3(out, SkinPoint(m, Load3(in)));
        }
        else if (Set == kKernelPositionNormal)
        {
            // Everything is read before anything is written; the wide position store is overwritten by the
            // normal that follows it.
            const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(in));
            const __m128 n = Load3(in + 12);
            _mm_storeu_ps(reinterpret_cast<float*>(out), SkinPoint(m, p));
            Store3(out + 12, Direction(m, n));
        }
        else
        {
            const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(in));
            const __m128 n = _mm_loadu_ps(reinterpret_cast<const float*>(in + 12));
            const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(in + 24));
            _mm_storeu_ps(reinterpret_cast<float*>(out), SkinPoint(m, p));
            _mm_storeu_ps(reinterpret_cast<float*>(out + 12), Direction(m, n));
            _mm_storeu_ps(reinterpret_cast<float*>(out + 24), WithW(Direction(m, t), t));
        }
    }
}

// Position and normal of two vertices in three vectors laid out as the output: (px, py, pz, nx) of each
// vertex, then (ny, nz) of both. A lane of the first kind starts its sum at -0 where the normal has no
// translation: -0 + a is a for every a, so each lane still sums exactly as the twin does. The operands are
// one in-register shuffle each and nothing is transposed, which was most of the work of the four-vertex
// form. Every store is 16 bytes wide and may run into bytes a later store of the pair (or the next
// record) writes; the extra words of fewer than four run into the next record, so only vertices with one
// after them take this path. Returns where the one-at-a-time loop goes on.
struct NormalRowMatrix
{
    __m128 t, c0, c1, c2; // position and normal x
    __m128 d0, d1, d2;    // normal y and z of two vertices
};

inline NormalRowMatrix LoadNormalRowMatrix(const float* m)
{
    NormalRowMatrix r;
    r.t = _mm_setr_ps(m[12], m[13], m[14], -0.0f);
    r.c0 = _mm_setr_ps(m[0], m[1], m[2], m[0]);
    r.c1 = _mm_setr_ps(m[4], m[5], m[6], m[4]);
    r.c2 = _mm_setr_ps(m[8], m[9], m[10], m[8]);
    r.d0 = _mm_setr_ps(m[1], m[2], m[1], m[2]);
    r.d1 = _mm_setr_ps(m[5], m[6], m[5], m[6]);
    r.d2 = _mm_setr_ps(m[9], m[10], m[9], m[10]);
    return r;
}

// Lanes 0, 0, 0, 3 of v.
inline __m128 SplatThreeKeepW(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(3, 0, 0, 0)));
}

// (px, py, pz, nx) from the floats at 0, 4 and 8 bytes into the record.
inline __m128 PositionAndNormalX(const NormalRowMatrix& m, __m128 at0, __m128 at4, __m128 at8)
{
    const __m128 x = _mm_add_ps(m.t, _mm_mul_ps(m.c0, SplatThreeKeepW(at0)));
    const __m128 xy = _mm_add_ps(x, _mm_mul_ps(m.c1, SplatThreeKeepW(at4)));
    return _mm_add_ps(xy, _mm_mul_ps(m.c2, SplatThreeKeepW(at8)));
}

template <int K> inline void CopyExtraWords(uint8_t* out, const uint8_t* extra)
{
    if (K == 0)
        return;
    _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_loadu_ps(reinterpret_cast<const float*>(extra)));
    if (K == 5)
        _mm_storeu_ps(reinterpret_cast<float*>(out + 4), _mm_loadu_ps(reinterpret_cast<const float*>(extra + 4)));
}

// The vertices at in and in + stride into two records at out. Stores in this order: the first vertex's
// (ny, nz) pair 16 wide runs over bytes its extra words and the second vertex overwrite, and the second
// vertex's pair lands 8 bytes early over floats its position store then writes.
template <int K>
inline void TransformNormalRowPair(const NormalRowMatrix& m, const uint8_t* in, const uint8_t* extra,
                                   size_t stride, uint8_t* out)
{
    const size_t record = 24 + 4 * K;
    const uint8_t* next = in + stride;
    const __m128 a8 = _mm_loadu_ps(reinterpret_cast<const float*>(in + 8));
    const __m128 b8 = _mm_loadu_ps(reinterpret_cast<const float*>(next + 8));
    const __m128 a = PositionAndNormalX(m, _mm_loadu_ps(reinterpret_cast<const float*>(in)),
                                        _mm_loadu_ps(reinterpret_cast<const float*>(in + 4)), a8);
    const __m128 b = PositionAndNormalX(m, _mm_loadu_ps(reinterpret_cast<const float*>(next)),
                                        _mm_loadu_ps(reinterpret_cast<const float*>(next + 4)), b8);
    // a8 and b8 hold (z, nx, ny, nz).
    const __m128 nx = _mm_shuffle_ps(a8, b8, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 ny = _mm_shuffle_ps(a8, b8, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 nz = _mm_shuffle_ps(a8, b8, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 yz =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.d0, nx), _mm_mul_ps(m.d1, ny)), _mm_mul_ps(m.d2, nz));
    _mm_storeu_ps(reinterpret_cast<float*>(out), a);
    _mm_storeu_ps(reinterpret_cast<float*>(out + 16), yz);
    CopyExtraWords<K>(out + 24, extra);
    _mm_storeu_ps(reinterpret_cast<float*>(out + record + 8), yz);
    _mm_storeu_ps(reinterpret_cast<float*>(out + record), b);
    if (K > 0) // extra is null without extra words
        CopyExtraWords<K>(out + record + 24, extra + stride);
}

template <int K>
const uint8_t* TransformNormalRowPairs(const uint8_t* in, const uint8_t* inEnd, const uint8_t*& extra,
                                       const float* matrix, uint8_t*& out, int inStride)
{
    const size_t stride = static_cast<size_t>(inStride);
    const size_t record = 24 + 4 * K;
    // Fewer than four extra words are copied 16 bytes wide: the last vertex of a step needs one after it.
    const size_t after = K >= 1 && K <= 3 ? 1 : 0;
    const size_t twoNeeded = (2 + after) * stride;
    const size_t fourNeeded = (4 + after) * stride;
    const NormalRowMatrix m = LoadNormalRowMatrix(matrix);
    // Two pairs a step while four vertices (and the one after) are left, then one.
    while (static_cast<size_t>(inEnd - in) >= fourNeeded)
    {
        _mm_prefetch(reinterpret_cast<const char*>(in + 512), _MM_HINT_T0);
        TransformNormalRowPair<K>(m, in, extra, stride, out);
        TransformNormalRowPair<K>(m, in + 2 * stride, K > 0 ? extra + 2 * stride : extra, stride,
                                  out + 2 * record);
        in += 4 * stride;
        out += 4 * record;
        if (K > 0)
            extra += 4 * stride;
    }
    if (static_cast<size_t>(inEnd - in) >= twoNeeded)
    {
        TransformNormalRowPair<K>(m, in, extra, stride, out);
        in += 2 * stride;
        out += 2 * record;
        if (K > 0)
            extra += 2 * stride;
    }
    return in;
}

template <int Set, int K>
void TransformSSE2(const uint8_t* inBegin, const uint8_t* inEnd, const uint8_t* extra, const float* matrix,
                   uint8_t* out, int inStride, const uint8_t* tangent)
{
    const Columns m = LoadColumns(matrix);
    if (Set == kKernelPositionNormal)
        inBegin = TransformNormalRowPairs<K>(inBegin, inEnd, extra, matrix, out, inStride);
    for (const uint8_t* in = inBegin; in < inEnd; in += inStride)
    {
        _mm_prefetch(reinterpret_cast<const char*>(in + 512), _MM_HINT_T0);
        const __m128 p = Load3(in);
        const __m128 xp = _mm_add_ps(m.c3, _mm_mul_ps(m.c0, HALVO_SPLAT(p, 0)));
        const __m128 xyp = _mm_add_ps(xp, _mm_mul_ps(m.c1, HALVO_SPLAT(p, 1)));
        const __m128 position = _mm_add_ps(xyp, _mm_mul_ps(m.c2, HALVO_SPLAT(p, 2)));
        // A wide store only where the next channel overwrites its fourth lane.
        if (Set != kKernelPosition || K > 0)
            _mm_storeu_ps(reinterpret_cast<float*>(out), position);
        else
            Store3(out, position);
        out += 12;
        if (Set != kKernelPosition)
        {
            const __m128 normal = Direction(m, Load3(in + 12));
            if (K > 0 || Set == kKernelPositionNormalTangent)
                _mm_storeu_ps(reinterpret_cast<float*>(out), normal);
            else
                Store3(out, normal);
            out += 12;
        }
        if (K > 0)
        {
            std::memcpy(out, extra, 4 * K);
            out += 4 * K;
            extra += inStride;
        }
        if (Set == kKernelPositionNormalTangent)
        {
            const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(tangent));
            _mm_storeu_ps(reinterpret_cast<float*>(out), WithW(Direction(m, t), t));
            out += 16;
            tangent += inStride;
        }
    }
}

// Column j of a x b: a's columns times b's column j, accumulated over a's columns in order.
inline Columns Product(const Columns& a, const float* b)
{
    Columns r;
    __m128* out[4] = {&r.c0, &r.c1, &r.c2, &r.c3};
    for (int c = 0; c < 4; ++c)
    {
        const __m128 column = _mm_loadu_ps(b + 4 * c);
        __m128 sum = _mm_mul_ps(a.c0, HALVO_SPLAT(column, 0));
        sum = _mm_add_ps(sum, _mm_mul_ps(a.c1, HALVO_SPLAT(column, 1)));
        sum = _mm_add_ps(sum, _mm_mul_ps(a.c2, HALVO_SPLAT(column, 2)));
        sum = _mm_add_ps(sum, _mm_mul_ps(a.c3, HALVO_SPLAT(column, 3)));
        *out[c] = sum;
    }
    return r;
}

inline void StoreColumns(float* out, const Columns& m)
{
    _mm_storeu_ps(out, m.c0);
    _mm_storeu_ps(out + 4, m.c1);
    _mm_storeu_ps(out + 8, m.c2);
    _mm_storeu_ps(out + 12, m.c3);
}

#define HALVO_SKIN_KERNEL(bones, set) &SkinSSE2<bones, set>
#define HALVO_TRANSFORM_KERNEL(set, k) &TransformSSE2<set, k>
} // namespace

void MultiplyMatrixArrays4x4(const float* a, const float* b, float* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const Columns left = LoadColumns(a + 16 * i);
        float right[16];
        std::memcpy(right, b + 16 * i, sizeof(right));
        StoreColumns(out + 16 * i, Product(left, right));
    }
}

void MultiplyMatrixArrayWithBase4x4(const float* base, const float* a, const float* b, float* out, size_t count)
{
    const Columns left = LoadColumns(base);
    for (size_t i = 0; i < count; ++i)
    {
        if (i + 1 < count)
        {
            _mm_prefetch(reinterpret_cast<const char*>(a + 16 * (i + 1)), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(b + 16 * (i + 1)), _MM_HINT_T0);
        }
        float inner[16];
        StoreColumns(inner, Product(LoadColumns(a + 16 * i), b + 16 * i));
        StoreColumns(out + 16 * i, Product(left, inner));
    }
}

#else // no vector unit: the scalar twins stand in

namespace
{
#define HALVO_SKIN_KERNEL(bones, set) GetSkinVerticesScalarKernel(bones, set)
#define HALVO_TRANSFORM_KERNEL(set, k) kTransformVerticesScalarKernels[set][k]
} // namespace

void MultiplyMatrixArrays4x4(const float* a, const float* b, float* out, size_t count)
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrixArrayWithBase4x4Scalar(kIdentity, a + 16 * i, b + 16 * i, out + 16 * i, 1);
}

void MultiplyMatrixArrayWithBase4x4(const float* base, const float* a, const float* b, float* out, size_t count)
{
    MultiplyMatrixArrayWithBase4x4Scalar(base, a, b, out, count);
}

#endif

SkinVerticesFunc GetSkinVerticesKernel(int bonesPerVertex, int channelSet)
{
    if (channelSet < 0 || channelSet >= kKernelChannelSetCount)
        return nullptr;
#if defined(__SSE2__)
    static const SkinVerticesFunc kKernels[3][kKernelChannelSetCount] = {
        {HALVO_SKIN_KERNEL(1, 0), HALVO_SKIN_KERNEL(1, 1), HALVO_SKIN_KERNEL(1, 2)},
        {HALVO_SKIN_KERNEL(2, 0), HALVO_SKIN_KERNEL(2, 1), HALVO_SKIN_KERNEL(2, 2)},
        {HALVO_SKIN_KERNEL(4, 0), HALVO_SKIN_KERNEL(4, 1), HALVO_SKIN_KERNEL(4, 2)},
    };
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
#else
    return GetSkinVerticesScalarKernel(bonesPerVertex, channelSet);
#endif
}

#if defined(__SSE2__)
#define HALVO_TRANSFORM_ROW(set)                                                                             \
    {                                                                                                        \
        HALVO_TRANSFORM_KERNEL(set, 0), HALVO_TRANSFORM_KERNEL(set, 1), HALVO_TRANSFORM_KERNEL(set, 2),      \
            HALVO_TRANSFORM_KERNEL(set, 3), HALVO_TRANSFORM_KERNEL(set, 4), HALVO_TRANSFORM_KERNEL(set, 5),  \
            nullptr, nullptr                                                                                 \
    }

const TransformVerticesFunc kTransformVerticesKernels[kKernelChannelSetCount][kTransformKernelEntries] = {
    HALVO_TRANSFORM_ROW(kKernelPositionNormalTangent),
    HALVO_TRANSFORM_ROW(kKernelPositionNormal),
    HALVO_TRANSFORM_ROW(kKernelPosition),
};
#undef HALVO_TRANSFORM_ROW
#endif
