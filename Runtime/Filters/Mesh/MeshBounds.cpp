#include "Runtime/Filters/Mesh/MeshBounds.h"

#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace MeshBounds
{
namespace
{
#if defined(__SSE__)
// x, y, z and a zero, reading no byte past the position.
__m128 LoadPosition3(const float* p)
{
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    return _mm_movelh_ps(xy, _mm_load_ss(p + 2));
}

// The centre and half sizes of lanes 0 to 2; an unmet axis masks to +0, the plain form's 0.0f.
void FitLanes(__m128 lo, __m128 hi, AABB& out)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 met = _mm_cmple_ps(lo, hi);
    const __m128 center = _mm_and_ps(met, _mm_mul_ps(_mm_add_ps(hi, lo), half));
    const __m128 extent = _mm_and_ps(met, _mm_mul_ps(_mm_sub_ps(hi, lo), half));
    // Straight into the six floats: (c.x c.y c.z e.x), then (e.y e.z).
    const __m128 joint = _mm_shuffle_ps(center, extent, _MM_SHUFFLE(0, 0, 2, 2));
    float* floats = reinterpret_cast<float*>(&out);
    _mm_storeu_ps(floats, _mm_shuffle_ps(center, joint, _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_storel_pi(reinterpret_cast<__m64*>(floats + 4),
                  _mm_shuffle_ps(extent, extent, _MM_SHUFFLE(3, 3, 2, 1)));
}
static_assert(sizeof(AABB) == 6 * sizeof(float), "a box is its centre and extent, six floats");

// One chain in vertex order, as the plain loop takes them: min(q, lo) keeps lo where q is NaN or an equal
// zero of the other sign, exactly as "v < lo" does. A vertex with another after it loads four floats: the
// fourth lies in the next vertex (the stride holds at least a position), and its lane is never read.
void PositionLanes(StrideIterator<Vector3f> positions, uint32_t count, __m128& outLo, __m128& outHi)
{
    const float inf = std::numeric_limits<float>::infinity();
    __m128 lo = _mm_set1_ps(inf);
    __m128 hi = _mm_set1_ps(-inf);
    const uint8_t* p = positions.pointer;
    const size_t stride = positions.stride;
    uint32_t v = 0;
    if (stride >= sizeof(Vector3f))
        for (; v + 1 < count; ++v, p += stride)
        {
            const __m128 q = _mm_loadu_ps(reinterpret_cast<const float*>(p));
            lo = _mm_min_ps(q, lo);
            hi = _mm_max_ps(q, hi);
        }
    for (; v < count; ++v, p += stride)
    {
        const __m128 q = LoadPosition3(reinterpret_cast<const float*>(p));
        lo = _mm_min_ps(q, lo);
        hi = _mm_max_ps(q, hi);
    }
    outLo = lo;
    outHi = hi;
}

MinMaxBox ToBox(__m128 lo, __m128 hi)
{
    float l[4], h[4];
    _mm_storeu_ps(l, lo);
    _mm_storeu_ps(h, hi);
    return MinMaxBox(Vector3f(l[0], l[1], l[2]), Vector3f(h[0], h[1], h[2]));
}
#endif
} // namespace

void PositionBoxPlain(StrideIterator<Vector3f> positions, uint32_t count, MinMaxBox& box)
{
    box.Init();
    for (uint32_t v = 0; v < count; ++v)
        Widen(box, positions[v]);
}

void PositionBox(StrideIterator<Vector3f> positions, uint32_t count, MinMaxBox& box)
{
#if defined(__SSE__)
    __m128 lo, hi;
    PositionLanes(positions, count, lo, hi);
    box = ToBox(lo, hi);
#else
    PositionBoxPlain(positions, count, box);
#endif
}

#if defined(__SSE__)
namespace
{
// Every index write runs it, so the minima and maxima run in four independent chains: one chain is bound by
// the min/max latency. Load(v) gives vertex v's lanes; indices at or past vertexCount are skipped.
template <class Load>
bool IndexedChains(const uint16_t* indices, uint32_t count, uint32_t vertexCount, Load load, __m128& outLo,
                   __m128& outHi)
{
    bool any = false;
    const float inf = std::numeric_limits<float>::infinity();
    __m128 lo[4], hi[4];
    for (int k = 0; k < 4; ++k)
    {
        lo[k] = _mm_set1_ps(inf);
        hi[k] = _mm_set1_ps(-inf);
    }
    const auto step = [&](int k, uint32_t v)
    {
        if (v >= vertexCount)
            return;
        const __m128 q = load(v);
        // min(q, lo) keeps lo where q is NaN: the comparison q < lo is false.
        lo[k] = _mm_min_ps(q, lo[k]);
        hi[k] = _mm_max_ps(q, hi[k]);
        any = true;
    };
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        step(0, indices[i]);
        step(1, indices[i + 1]);
        step(2, indices[i + 2]);
        step(3, indices[i + 3]);
    }
    for (; i < count; ++i)
        step(0, indices[i]);
    outLo = _mm_min_ps(_mm_min_ps(lo[0], lo[1]), _mm_min_ps(lo[2], lo[3]));
    outHi = _mm_max_ps(_mm_max_ps(hi[0], hi[1]), _mm_max_ps(hi[2], hi[3]));
    return any;
}

bool IndexedLanes(StrideIterator<Vector3f> positions, const uint16_t* indices, uint32_t count,
                  uint32_t vertexCount, __m128& outLo, __m128& outHi)
{
    const auto load = [&](uint32_t v)
    {
        const Vector3f& p = positions[v];
        return _mm_setr_ps(p.x, p.y, p.z, 0.0f);
    };
    return IndexedChains(indices, count, vertexCount, load, outLo, outHi);
}
} // namespace
#endif

bool IndexedBox(StrideIterator<Vector3f> positions, const uint16_t* indices, uint32_t count,
                uint32_t vertexCount, MinMaxBox& box)
{
#if defined(__SSE__)
    __m128 lo, hi;
    const bool any = IndexedLanes(positions, indices, count, vertexCount, lo, hi);
    box = ToBox(lo, hi);
    return any;
#else
    bool any = false;
    box.Init();
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] < vertexCount)
        {
            Widen(box, positions[indices[i]]);
            any = true;
        }
    return any;
#endif
}

void FitBoxPlain(const MinMaxBox& box, AABB& out)
{
    Vector3f center, extent;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float lo = (&box.m_Min.x)[axis];
        const float hi = (&box.m_Max.x)[axis];
        const bool met = lo <= hi;
        (&center.x)[axis] = met ? (hi + lo) * 0.5f : 0.0f;
        (&extent.x)[axis] = met ? (hi - lo) * 0.5f : 0.0f;
    }
    out = AABB(center, extent);
}

void FitBox(const MinMaxBox& box, AABB& out)
{
#if defined(__SSE__)
    FitLanes(_mm_setr_ps(box.m_Min.x, box.m_Min.y, box.m_Min.z, 0.0f),
             _mm_setr_ps(box.m_Max.x, box.m_Max.y, box.m_Max.z, 0.0f), out);
#else
    FitBoxPlain(box, out);
#endif
}

void FitPositions(StrideIterator<Vector3f> positions, uint32_t count, AABB& out)
{
    if (positions.IsNull() || count == 0)
    {
        out = AABB(Vector3f(), Vector3f());
        return;
    }
#if defined(__SSE__)
    __m128 lo, hi;
    PositionLanes(positions, count, lo, hi);
    FitLanes(lo, hi, out);
#else
    MinMaxBox box;
    PositionBoxPlain(positions, count, box);
    FitBoxPlain(box, out);
#endif
}

bool FitSmallMesh(StrideIterator<Vector3f> positions, uint32_t count, AABB& meshBox,
                  SubMeshIndices* submeshes, int submeshCount)
{
    if (positions.IsNull() || count == 0 || count > kSmallMeshVertices)
        return false;
#if defined(__SSE__)
    // Each position loaded once, for the mesh's chain and for every submesh's chains: the same minima and
    // maxima in the same order as PositionLanes and IndexedLanes, so the same bits. A float at a time: the
    // positions were mostly written just before (a script's rewrite), and a wider load across two of the
    // copy's stores waits for them to reach the cache instead of taking their data.
    __m128 loaded[kSmallMeshVertices];
    const float inf = std::numeric_limits<float>::infinity();
    __m128 lo = _mm_set1_ps(inf);
    __m128 hi = _mm_set1_ps(-inf);
    const uint8_t* p = positions.pointer;
    const size_t stride = positions.stride;
    for (uint32_t v = 0; v < count; ++v, p += stride)
    {
        const float* f = reinterpret_cast<const float*>(p);
        const __m128 q = _mm_setr_ps(f[0], f[1], f[2], 0.0f);
        loaded[v] = q;
        lo = _mm_min_ps(q, lo);
        hi = _mm_max_ps(q, hi);
    }
    FitLanes(lo, hi, meshBox);
    const auto load = [&](uint32_t v) { return loaded[v]; };
    for (int s = 0; s < submeshCount; ++s)
    {
        SubMeshIndices& sub = submeshes[s];
        __m128 l, h;
        if (sub.indices != nullptr && IndexedChains(sub.indices, sub.count, count, load, l, h))
            FitLanes(l, h, *sub.box);
        else
            *sub.box = AABB(Vector3f(), Vector3f());
    }
#else
    FitPositions(positions, count, meshBox);
    for (int s = 0; s < submeshCount; ++s)
        FitIndexed(positions, submeshes[s].indices, submeshes[s].count, count, *submeshes[s].box);
#endif
    return true;
}

void FitIndexed(StrideIterator<Vector3f> positions, const uint16_t* indices, uint32_t count,
                uint32_t vertexCount, AABB& out)
{
#if defined(__SSE__)
    __m128 lo, hi;
    if (indices != nullptr && !positions.IsNull() &&
        IndexedLanes(positions, indices, count, vertexCount, lo, hi))
    {
        FitLanes(lo, hi, out);
        return;
    }
#else
    MinMaxBox box;
    if (indices != nullptr && !positions.IsNull() && IndexedBox(positions, indices, count, vertexCount, box))
    {
        FitBoxPlain(box, out);
        return;
    }
#endif
    out = AABB(Vector3f(), Vector3f());
}
} // namespace MeshBounds
