// Evaluation, editing and the stored form of the three curve types. Values are handled as their float
// components (1, 3 or 4), which is how the segment maths is defined.

#include "Runtime/Animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Animation/AnimationStoredFormReading.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

// The miss path of evaluation is built as one function: the search and the coefficients go inline.
#define HALVO_CURVE_HOT inline __attribute__((always_inline))

namespace
{
const char* const kCurveFile = "Runtime/Animation/AnimationCurve";
const float kInfinity = std::numeric_limits<float>::infinity();

// Views a value as an array of floats. This holds only for types made of nothing but tightly
// packed floats, since kCount comes from the size of the type.
template <class T> struct CurveValue
{
    enum
    {
        kCount = sizeof(T) / sizeof(float)
    };
    static float* Ptr(T& v) { return reinterpret_cast<float*>(&v); }
    static const float* Ptr(const T& v) { return reinterpret_cast<const float*>(&v); }
};

// Only positive infinity marks a stepped slope; negative infinity does not.
inline bool IsStepped(float slope)
{
    return slope == kInfinity;
}

// A segment whose stepped components are held: per component for float and vectors, all four together for
// quaternions (a partly held rotation is meaningless).
template <class T> struct SteppedRule
{
    static bool Whole() { return false; }
};
template <> struct SteppedRule<Quaternionf>
{
    static bool Whole() { return true; }
};

// Looks at the two slopes that face the segment: the out slope of its left key and the in slope of
// its right key. One stepped component is enough.
template <class T> bool AnyStepped(const T& out, const T& in)
{
    for (int k = 0; k < CurveValue<T>::kCount; ++k)
        if (IsStepped(CurveValue<T>::Ptr(out)[k]) || IsStepped(CurveValue<T>::Ptr(in)[k]))
            return true;
    return false;
}

// First key whose time is not less than t.
template <class K> int LowerBound(const K* keys, int n, float t)
{
    // Keys before lo are earlier than t and keys from hi on are not. The result is n when every
    // key is earlier, so callers must check it before using it as an index.
    int lo = 0;
    int hi = n;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (keys[mid].time < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Whether any of count stored keys (stride bytes apart, time first) is earlier than the one before. No
// early exit: sorted keys are the rule, and a loop without branches runs faster through them. Float keys
// (16 bytes) are compared four at a time.
bool StoredTimesDescend(const uint8_t* keys, size_t count, size_t stride)
{
    // Equal times do not count as descending. A comparison with NaN is false, so a NaN time is not
    // reported either.
    if (count < 2)
        return false;
    size_t i = 1;
    int descending = 0;
#if defined(__SSE2__)
    if (stride == 4 * sizeof(float))
    {
        __m128 any = _mm_setzero_ps();
        // Keys i - 1 to i + 3: the times before, (t[i - 1] .. t[i + 2]), and the times, (t[i] .. t[i + 3]).
        for (; i + 4 <= count; i += 4)
        {
            const float* k = reinterpret_cast<const float*>(keys + (i - 1) * stride);
            const __m128 a = _mm_loadu_ps(k);
            const __m128 b = _mm_loadu_ps(k + 4);
            const __m128 c = _mm_loadu_ps(k + 8);
            const __m128 d = _mm_loadu_ps(k + 12);
            const __m128 e = _mm_loadu_ps(k + 16);
            // The time is the first float of each key. Interleaving a with b and c with d, then
            // joining the low halves, gathers the four times in order.
            const __m128 before = _mm_movelh_ps(_mm_unpacklo_ps(a, b), _mm_unpacklo_ps(c, d));
            const __m128 times = _mm_movelh_ps(_mm_unpacklo_ps(b, c), _mm_unpacklo_ps(d, e));
            any = _mm_or_ps(any, _mm_cmplt_ps(times, before));
        }
        descending = _mm_movemask_ps(any);
    }
#endif
    float previous;
    // Copied with memcpy because the bytes may come straight from a stored buffer without float
    // alignment. Starting from key i - 1 joins this loop to the last one handled above.
    std::memcpy(&previous, keys + (i - 1) * stride, sizeof(previous));
    for (; i < count; ++i)
    {
        float time;
        std::memcpy(&time, keys + i * stride, sizeof(time));
        descending |= time < previous ? 1 : 0;
        previous = time;
    }
    return descending != 0;
}

template <class K> bool KeyTimeLess(const K& a, const K& b)
{
    return a.time < b.time;
}
} // namespace

template <> float ZeroCurveValue<float>()
{
    return 0.0f;
}
template <> Vector3f ZeroCurveValue<Vector3f>()
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}
template <> Quaternionf ZeroCurveValue<Quaternionf>()
{
    return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
}

// The cached interval starts at infinity and ends at 0, so it contains no time until a segment is
// stored.
template <class T> AnimationCurve<T>::Cache::Cache() : index(0), time(kInfinity), timeEnd(0.0f)
{
    for (int i = 0; i < 4; ++i)
        coeff[i] = ZeroCurveValue<T>();
}

// Moving the start to infinity is enough to empty the interval; timeEnd and the coefficients may
// stay stale. The index goes back to 0 because it serves as a search hint, and the old one may no
// longer suit the keys.
template <class T> void AnimationCurve<T>::Cache::Invalidate()
{
    index = 0;
    time = kInfinity;
}

// Internal mode 2 holds the end value on both sides.
template <class T>
AnimationCurve<T>::AnimationCurve() : m_Curve(kMemDynamicArray), m_PreInfinity(2), m_PostInfinity(2)
{
}

// Has to follow a change to the keys or the infinity modes. Both caches hold finished coefficients
// and would otherwise go on returning the old shape.
template <class T> void AnimationCurve<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

namespace
{
// Internal modes as used by WrapTime: 0 runs back and forth, 1 repeats, 2 holds the end value.
// Wrap modes other than 2 and 4 end up as hold.
int WrapModeToInfinity(int wrapMode)
{
    if (wrapMode == 2)
        return 1;
    if (wrapMode == 4)
        return 0;
    return 2;
}

// Not a full inverse: holding is reported as 8, so a wrap mode of 1 that was set comes back as 8.
int InfinityToWrapMode(int mode)
{
    if (mode == 1)
        return 2;
    if (mode == 0)
        return 4;
    return 8;
}
} // namespace

template <class T> void AnimationCurve<T>::SetPreInfinity(int wrapMode)
{
    m_PreInfinity = WrapModeToInfinity(wrapMode);
    InvalidateCache();
}

template <class T> void AnimationCurve<T>::SetPostInfinity(int wrapMode)
{
    m_PostInfinity = WrapModeToInfinity(wrapMode);
    InvalidateCache();
}

template <class T> int AnimationCurve<T>::GetPreInfinity() const
{
    return InfinityToWrapMode(m_PreInfinity);
}

template <class T> int AnimationCurve<T>::GetPostInfinity() const
{
    return InfinityToWrapMode(m_PostInfinity);
}

// Takes the internal mode as it is, without the conversion SetPreInfinity does.
template <class T> void AnimationCurve<T>::SetPreInfinityInternal(int mode)
{
    m_PreInfinity = mode;
    InvalidateCache();
}

template <class T> void AnimationCurve<T>::SetPostInfinityInternal(int mode)
{
    m_PostInfinity = mode;
    InvalidateCache();
}

// An empty curve gives a reversed range, infinity to minus infinity, so a test for start < t < end
// fails for all times.
template <class T> void AnimationCurve<T>::GetRange(float& start, float& end) const
{
    if (m_Curve.empty())
    {
        start = kInfinity;
        end = -kInfinity;
        return;
    }
    start = m_Curve[0].time;
    end = m_Curve.back().time;
}

// Relies on time being the first member of the key.
template <class T> bool AnimationCurve<T>::KeysOutOfOrder() const
{
    return StoredTimesDescend(reinterpret_cast<const uint8_t*>(m_Curve.data()), m_Curve.size(),
                              sizeof(KeyframeType));
}

template <class T> void AnimationCurve<T>::SortKeysStable()
{
    if (!m_Curve.owns_data())
    {
        // Keys used in place from a resource image are never written: sort an own copy.
        KeyframeContainer copy(m_Curve.get_label());
        copy.assign(m_Curve.begin(), m_Curve.end());
        m_Curve.swap(copy);
    }
    // A stable sort keeps keys of equal time in their given order, which decides the value on each
    // side of a jump.
    std::stable_sort(m_Curve.begin(), m_Curve.end(), &KeyTimeLess<KeyframeType>);
    InvalidateCache();
}

// Unlike AddKey, this accepts several keys with the same time; only a descending order is
// corrected.
template <class T> void AnimationCurve<T>::Assign(const KeyframeType* begin, const KeyframeType* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
    if (KeysOutOfOrder())
        SortKeysStable();
}

// The caches can be copied along because keys and modes become equal too. The check for self keeps
// the container from being assigned from its own range.
template <class T> void AnimationCurve<T>::CopyFrom(const AnimationCurve& other)
{
    if (this == &other)
        return;
    m_Curve.assign(other.m_Curve.begin(), other.m_Curve.end());
    m_Cache = other.m_Cache;
    m_ClampCache = other.m_ClampCache;
    m_PreInfinity = other.m_PreInfinity;
    m_PostInfinity = other.m_PostInfinity;
}

// --- evaluation

namespace
{
struct SegmentKeys
{
    int lhs;
    int rhs;
};

// The segment search: the cached index's neighbourhood (up to three keys on t's side of it), then a
// binary search for the first key later than t. Keys are in ascending order, so the walk can only stop
// when t lies between keys[i - 2] and keys[i + 3]: two tests skip it for far times, which is what
// random access mostly asks. (Damaged data with a NaN key time has no order; there the two tests may
// pick another segment than the walk would, still inside the keys.)
template <class K> HALVO_CURVE_HOT SegmentKeys FindSegmentForSampling(const K* keys, int n, int i, float t)
{
    const int last = n - 1;
    // The hint may be left from a longer curve, so it is checked against n first. The neighbours
    // in the window test are clamped to the first and last key.
    if (i >= 0 && i < n && keys[std::max(i - 2, 0)].time <= t && t <= keys[std::min(i + 3, last)].time)
    {
        if (keys[i].time < t)
        {
            // The first later key ends the segment. If none is found, for instance when t equals
            // the last key's time, the binary search takes over.
            for (int k = i + 1; k <= i + 3; ++k)
                if (k < n && t < keys[k].time)
                    return SegmentKeys{k - 1, std::min(k, last)};
        }
        else
        {
            for (int k = i; k >= i - 2; --k)
                if (k >= 0 && keys[k].time <= t)
                    return SegmentKeys{k, std::min(k + 1, last)};
        }
    }
    // Without branches (conditional moves): for random times each step of a branching search is a coin
    // toss the predictor loses half the time. u, the first key later than t, stays in [base, base + len];
    // a step only halves len, so the loop's own branch depends on n alone.
    int base = 0;
    int len = n;
    // With five keys and t between keys 2 and 3, base and len go from (0, 5) to (2, 3), (2, 2) and
    // (2, 1). Key 2 is not later than t, so u is 3 and the segment is 2 to 3.
    while (len > 1)
    {
        const int half = len >> 1;
        base += t < keys[base + half].time ? 0 : half;
        len -= half;
    }
    const int u = n > 0 ? base + (t < keys[base].time ? 0 : 1) : 0;
    // Before the first key both indices are 0, and from the last key's time on both are the last
    // key. Callers thus get valid indices, though not always two different keys.
    return SegmentKeys{std::max(u - 1, 0), std::min(u, last)};
}

// Segment coefficients in exactly the order the cached cubic is defined by.
template <class T, class C>
HALVO_CURVE_HOT void FillSegmentCoefficients(C& cache, const Keyframe<T>& k0, const Keyframe<T>& k1, int lhs,
                                             float offset)
{
    typedef CurveValue<T> V;
    cache.index = lhs;
    // Both ends move by offset, so a repeated pass can be cached at the time it is asked for.
    cache.time = k0.time + offset;
    cache.timeEnd = k1.time + offset;
    // The lower limit keeps the divisions finite when both keys share a time or are the same key.
    const float dx = std::max(0.0001f, k1.time - k0.time);
    const float r = 1.0f / (dx * dx);
    const bool holdAll = SteppedRule<T>::Whole() && AnyStepped(k0.outSlope, k1.inSlope);
    float* a = V::Ptr(cache.coeff[0]);
    float* b = V::Ptr(cache.coeff[1]);
    float* c = V::Ptr(cache.coeff[2]);
    float* d = V::Ptr(cache.coeff[3]);
    const float* v0 = V::Ptr(k0.value);
    const float* v1 = V::Ptr(k1.value);
    const float* out0 = V::Ptr(k0.outSlope);
    const float* in1 = V::Ptr(k1.inSlope);
    for (int k = 0; k < V::kCount; ++k)
    {
        // A held component becomes the constant v0. An infinite slope must not reach the formulas
        // below, where it would turn the coefficients into infinities or NaN.
        if (holdAll || IsStepped(out0[k]) || IsStepped(in1[k]))
        {
            a[k] = b[k] = c[k] = 0.0f;
            d[k] = v0[k];
            continue;
        }
        const float dy = v1[k] - v0[k];
        const float m0 = out0[k] * dx;
        const float m1 = in1[k] * dx;
        a[k] = ((m0 + m1 - dy - dy) * r) / dx;
        b[k] = (dy + dy + dy - m0 - m0 - m1) * r;
        c[k] = out0[k];
        d[k] = v0[k];
    }
}

// Searches t's segment (cache as hint), caches its coefficients shifted by offset and evaluates at time.
// The coefficients are built in a local copy, so the value does not wait for the stores to the cache.
template <class T, class C, class K>
HALVO_CURVE_HOT T SampleSegment(C& cache, const K* keys, int n, float t, float offset, float time)
{
    const SegmentKeys segment = FindSegmentForSampling(keys, n, cache.index, t);
    C fresh;
    FillSegmentCoefficients<T>(fresh, keys[segment.lhs], keys[segment.rhs], segment.lhs, offset);
    cache = fresh;
    return AnimationCurveSegment::Evaluate(fresh.coeff, time - fresh.time);
}
} // namespace

// The cache serves as a hint here and is not changed.
template <class T>
void AnimationCurve<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const SegmentKeys segment =
        FindSegmentForSampling(m_Curve.data(), static_cast<int>(m_Curve.size()), cache.index, t);
    lhs = segment.lhs;
    rhs = segment.rhs;
}

template <class T>
void AnimationCurve<T>::ComputeSegmentCoefficients(Cache& cache, int lhs, int rhs, float offset) const
{
    FillSegmentCoefficients<T>(cache, m_Curve[lhs], m_Curve[rhs], lhs, offset);
}

template <class T> T AnimationCurve<T>::EvaluateCache(const Cache& cache, float t) const
{
    return AnimationCurveSegment::Evaluate(cache.coeff, t - cache.time);
}

// Makes a segment whose value is the constant term alone. The index is left as it was and stays a
// usable hint for the next search.
template <class T>
void AnimationCurve<T>::SetConstantCache(Cache& cache, float begin, float end, const T& value) const
{
    cache.time = begin;
    cache.timeEnd = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = ZeroCurveValue<T>();
    cache.coeff[3] = value;
}

// Maps a time outside the keys back into their range by the mode of that side; a time inside, ends
// included, is returned as it is. The curve must have at least one key.
template <class T> float AnimationCurve<T>::WrapTime(float t) const
{
    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    int mode;
    float result;
    if (t < first)
    {
        mode = m_PreInfinity;
        result = first;
    }
    else if (t > last)
    {
        mode = m_PostInfinity;
        result = last;
    }
    else
        return t;
    const float L = last - first;
    // Keys that all share one time have no period: the end value holds.
    if (mode == 2 || !(L > 0.0f))
        return result;
    const float u = t - first;
    // Back and forth has a period of 2L. With keys from 0 to 2, t = 3 gives u - L = 1 and so 2 - 1
    // = 1, on the way back; t = 5 also gives 1, going forward again.
    if (mode == 0)
        return first + (L - std::fabs(u - 2.0f * L * std::floor(u / (2.0f * L)) - L));
    // floor rounds down, so times before the first key wrap correctly too: with keys from 0 to 2,
    // -0.5 becomes -0.5 + 2 = 1.5.
    return first + (u - L * std::floor(u / L));
}

// Evaluates with the Hermite weights on a position s from 0 to 1 and stores nothing; m_Cache only
// guides the search. It needs at least one key, which EvaluateMissed checks before calling it.
template <class T> T AnimationCurve<T>::EvaluateWithoutCache(float t) const
{
    typedef CurveValue<T> V;
    const float tw = WrapTime(t);
    int lhs = 0;
    int rhs = 0;
    FindIndexForSampling(m_Cache, tw, lhs, rhs);
    const KeyframeType& k0 = m_Curve[lhs];
    const KeyframeType& k1 = m_Curve[rhs];
    const float dx = k1.time - k0.time;
    float s = 0.0f;
    float scale = 0.0f;
    // Two keys at one time, or the same key twice, leave s at 0. The weights are then 1 for the
    // left value and 0 for the rest, so the left value is returned.
    if (dx != 0.0f)
    {
        s = (tw - k0.time) / dx;
        scale = dx;
    }
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    const bool holdAll = SteppedRule<T>::Whole() && AnyStepped(k0.outSlope, k1.inSlope);
    T result = ZeroCurveValue<T>();
    float* r = V::Ptr(result);
    for (int k = 0; k < V::kCount; ++k)
    {
        const float v0 = V::Ptr(k0.value)[k];
        const float out0 = V::Ptr(k0.outSlope)[k];
        const float in1 = V::Ptr(k1.inSlope)[k];
        if (holdAll || IsStepped(out0) || IsStepped(in1))
        {
            r[k] = v0;
            continue;
        }
        // Slopes are per unit of time, while s covers the whole segment, so they are scaled by its
        // length.
        const float m0 = dx != 0.0f ? out0 * scale : 0.0f;
        const float m1 = dx != 0.0f ? in1 * scale : 0.0f;
        r[k] = ((h00 * v0 + h10 * m0) + h11 * m1) + h01 * V::Ptr(k1.value)[k];
    }
    return result;
}

// Finds the value and, where the result can be described by one cubic over an interval, refills
// m_Cache for the next call. Holding, repeating and in-range times are cached; mode 0 is evaluated
// afresh each time.
template <class T> T AnimationCurve<T>::EvaluateMissed(float t)
{
    const int n = static_cast<int>(m_Curve.size());
    if (n == 0)
        return ZeroCurveValue<T>();
    const KeyframeType* keys = m_Curve.data();
    // A single key is constant for all times, so neither modes nor cache are needed.
    if (n == 1)
        return keys[0].value;
    const float first = keys[0].time;
    const float last = keys[n - 1].time;
    bool repeat = false;
    // The last key's time already belongs to the outside. When repeating, t = last therefore gives
    // the first key's value and not the last one's.
    if (t >= last)
    {
        if (m_PostInfinity == 2)
        {
            SetConstantCache(m_Cache, last, kInfinity, keys[n - 1].value);
            return keys[n - 1].value;
        }
        // In mode 0 every second pass runs backwards, which a segment merely shifted in time
        // cannot express.
        if (m_PostInfinity != 1)
            return EvaluateWithoutCache(t);
        repeat = true;
    }
    else if (t < first)
    {
        if (m_PreInfinity == 2)
        {
            // The start is a finite time because evaluation subtracts it from t; minus infinity
            // would be multiplied by the zero coefficients and give NaN. Times further back than
            // this simply refill the cache.
            SetConstantCache(m_Cache, t - 1000.0f, first, keys[0].value);
            return keys[0].value;
        }
        if (m_PreInfinity != 1)
            return EvaluateWithoutCache(t);
        repeat = true;
    }
    float tw = t;
    float offset = 0.0f;
    if (repeat)
    {
        // The segment is cached shifted into the current repetition.
        const float L = last - first;
        // All keys share one time, so there is no period to divide by. WrapTime then picks the end
        // key's time.
        if (!(L > 0.0f))
            return EvaluateWithoutCache(t);
        // With keys from 1 to 3 and t = 8, tw is 1 + (7 - 6) = 2 and offset is 6. A segment from 1
        // to 3 is then cached as 7 to 9, which contains t.
        tw = first + ((t - first) - L * std::floor((t - first) / L));
        offset = t - tw;
    }
    return SampleSegment<T>(m_Cache, keys, n, tw, offset, t);
}

// Holds the end values whatever the infinity modes say. It has its own cache because the same time
// outside the keys can have another value under EvaluateMissed.
template <class T> T AnimationCurve<T>::EvaluateClampMissed(float t)
{
    const int n = static_cast<int>(m_Curve.size());
    if (n == 0)
        return ZeroCurveValue<T>();
    const KeyframeType* keys = m_Curve.data();
    const float first = keys[0].time;
    const float last = keys[n - 1].time;
    // t equal to the last time goes on to the search, which returns the last key for both ends and
    // so yields its value.
    if (t > last)
    {
        SetConstantCache(m_ClampCache, last, kInfinity, keys[n - 1].value);
        return keys[n - 1].value;
    }
    if (t < first)
    {
        SetConstantCache(m_ClampCache, t - 1000.0f, first, keys[0].value);
        return keys[0].value;
    }
    return SampleSegment<T>(m_ClampCache, keys, n, t, 0.0f, t);
}

// --- editing

template <class T> int AnimationCurve<T>::AddKey(const KeyframeType& key)
{
    InvalidateCache();
    const int n = static_cast<int>(m_Curve.size());
    const int at = LowerBound(m_Curve.data(), n, key.time);
    if (at < n && m_Curve[at].time == key.time)
        return -1;
    m_Curve.insert(m_Curve.begin() + at, key);
    return at;
}

template <class T> int AnimationCurve<T>::AddKeySmoothed(float time, const T& value)
{
    KeyframeType key(time, value);
    key.inSlope = key.outSlope = ZeroCurveValue<T>();
    const int a = AddKey(key);
    if (a == -1)
        return -1;
    // The neighbours are smoothed as well, because their slopes depend on the key that is now next
    // to them.
    if (a > 0)
        SmoothTangents(a - 1, 0.0f);
    SmoothTangents(a, 0.0f);
    if (a + 1 < GetKeyCount())
        SmoothTangents(a + 1, 0.0f);
    return a;
}

// Removes first up to but not including last, and returns how many keys remain. Both must be valid
// positions with first not after last.
template <class T> int AnimationCurve<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    return GetKeyCount();
}

// Takes the key out and inserts it again, so the index can change; the return value is the new
// one. The removal comes first so that the key is not compared with itself.
template <class T> int AnimationCurve<T>::MoveKey(int index, const KeyframeType& key)
{
    const float old = m_Curve[index].time;
    const KeyframeType previous = m_Curve[index];
    m_Curve.erase(m_Curve.begin() + index);
    KeyframeType moved = key;
    // Gives -1 when the new time is at or beyond the ends of the remaining keys; the closeness
    // test is then skipped.
    const int b = FindSegmentIndex(key.time);
    if (b >= 0)
    {
        const int n = GetKeyCount();
        int candidates[4];
        int count = 0;
        if (b > 0)
            candidates[count++] = b - 1;
        candidates[count++] = b;
        if (b + 1 < n)
            candidates[count++] = b + 1;
        candidates[count++] = n - 1;
        for (int i = 0; i < count; ++i)
        {
            const int j = std::min(std::max(candidates[i], 0), n - 1);
            // Too close to another key: the key keeps its old time but still takes the new value
            // and slopes. Moving a key from 1 to 1.999999 next to one at 2 leaves it at 1.
            if (std::fabs(key.time - m_Curve[j].time) < 0.00001f)
            {
                moved.time = old;
                break;
            }
        }
    }
    const int result = AddKey(moved);
    if (result != -1)
        return result;
    // The new time is taken by an end key: keep the key where it was rather than lose it.
    moved.time = old;
    const int back = AddKey(moved);
    if (back == -1)
        return AddKey(previous);
    return back;
}

namespace
{
template <class K> void SecantSlope(const K& p, const K& q, bool testTime, float* out, int count)
{
    typedef typename std::remove_reference<decltype(p.value)>::type T;
    const float dt = q.time - p.time;
    const bool usable = !testTime || std::fabs(dt) > 0.00001f;
    for (int k = 0; k < count; ++k)
        out[k] = usable ? (CurveValue<T>::Ptr(q.value)[k] - CurveValue<T>::Ptr(p.value)[k]) / dt : 0.0f;
}
} // namespace

// Sets both slopes of a key to one value, so the curve passes through it without a corner. End
// keys take the line to their only neighbour, and a lone key is left unchanged.
template <class T> void AnimationCurve<T>::SmoothTangents(int index, float bias)
{
    typedef CurveValue<T> V;
    const int n = GetKeyCount();
    if (n < 2)
        return;
    float slope[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (index == 0)
        SecantSlope(m_Curve[0], m_Curve[1], false, slope, V::kCount);
    else if (index == n - 1)
        SecantSlope(m_Curve[index - 1], m_Curve[index], false, slope, V::kCount);
    else
    {
        float in[4];
        float out[4];
        SecantSlope(m_Curve[index - 1], m_Curve[index], true, in, V::kCount);
        SecantSlope(m_Curve[index], m_Curve[index + 1], true, out, V::kCount);
        // bias shifts the weight between the sides: 0 gives the mean, 1 only the incoming line and
        // -1 only the outgoing one. Lines of 1 and 3 with bias 0.5 give 0.75 + 0.75 = 1.5.
        for (int k = 0; k < V::kCount; ++k)
            slope[k] = in[k] * ((1.0f + bias) * 0.5f) + out[k] * ((1.0f - bias) * 0.5f);
    }
    KeyframeType& key = m_Curve[index];
    for (int k = 0; k < V::kCount; ++k)
        V::Ptr(key.inSlope)[k] = V::Ptr(key.outSlope)[k] = slope[k];
    InvalidateCache();
}

template <class T> void AnimationCurve<T>::SmoothTangentsLooped(int index, float bias)
{
    typedef CurveValue<T> V;
    const int n = GetKeyCount();
    if (n < 2)
        return;
    // An end key takes its missing neighbour from the other end, passing over the end key there:
    // with five keys, key 0 is paired with key 3 and key 4 with key 1.
    const int previous = index == 0 ? n - 2 : index - 1;
    const int next = index == n - 1 ? 1 : index + 1;
    float in[4];
    float out[4];
    SecantSlope(m_Curve[previous], m_Curve[index], true, in, V::kCount);
    SecantSlope(m_Curve[index], m_Curve[next], true, out, V::kCount);
    KeyframeType& key = m_Curve[index];
    for (int k = 0; k < V::kCount; ++k)
        V::Ptr(key.inSlope)[k] = V::Ptr(key.outSlope)[k] =
            in[k] * ((1.0f + bias) * 0.5f) + out[k] * ((1.0f - bias) * 0.5f);
    InvalidateCache();
}

template <class T> void AnimationCurve<T>::AddLoopKey(float time)
{
    if (GetKeyCount() < 2)
        return;
    KeyframeType key;
    key.time = time;
    key.value = m_Curve[0].value;
    key.inSlope = key.outSlope = m_Curve[0].outSlope;
    // If a key already has this time, AddKey refuses the copy and the existing key stays; the two
    // end keys are smoothed in either case.
    AddKey(key);
    SmoothTangentsLooped(0, 0.0f);
    SmoothTangentsLooped(GetKeyCount() - 1, 0.0f);
}

namespace
{
template <class T> float Dot4(const T& a, const T& b)
{
    float sum = 0.0f;
    for (int k = 0; k < CurveValue<T>::kCount; ++k)
        sum += CurveValue<T>::Ptr(a)[k] * CurveValue<T>::Ptr(b)[k];
    return sum;
}

template <class T> void Negate(T& v)
{
    for (int k = 0; k < CurveValue<T>::kCount; ++k)
        CurveValue<T>::Ptr(v)[k] = -CurveValue<T>::Ptr(v)[k];
}
} // namespace

// A quaternion and its negation are the same rotation, but components are interpolated separately.
// A negative dot product means the signs disagree, and the blend would take the long way round.
template <class T> void AnimationCurve<T>::AlignLastRotationKey()
{
    const int n = GetKeyCount();
    if (n < 2)
        return;
    if (Dot4(m_Curve[n - 1].value, m_Curve[n - 2].value) < 0.0f)
        Negate(m_Curve[n - 1].value);
    SmoothTangentsLooped(n - 1, 0.0f);
}

template <class T> void AnimationCurve<T>::EnsureQuaternionContinuity()
{
    const int n = GetKeyCount();
    if (n < 2)
        return;
    // Starting from the last key aligns the first key with the end of the curve too. From then on,
    // each key is compared with its predecessor after that one's possible flip, so a flip carries
    // forward.
    T previous = m_Curve[n - 1].value;
    for (int i = 0; i < n; ++i)
    {
        if (Dot4(previous, m_Curve[i].value) < 0.0f)
            Negate(m_Curve[i].value);
        previous = m_Curve[i].value;
    }
    // A second pass, because each slope reads the neighbours on both sides and these must have
    // their final signs.
    for (int i = 0; i < n; ++i)
        SmoothTangents(i, 0.0f);
}

// Makes the key that lies on the segment from L to R at time, with value and slope, so that
// inserting it keeps the curve's course. It uses the same Hermite weights as EvaluateWithoutCache.
template <class T>
typename AnimationCurve<T>::KeyframeType AnimationCurve<T>::InterpolateKey(const KeyframeType& L,
                                                                           const KeyframeType& R, float time)
{
    typedef CurveValue<T> V;
    const float dt = R.time - L.time;
    KeyframeType result;
    if (dt == 0.0f)
    {
        // Two keys at one time have no segment to lie on.
        result = L;
        result.time = time;
        result.inSlope = result.outSlope = ZeroCurveValue<T>();
        return result;
    }
    const float c = (time - L.time) / dt;
    // Beyond the segment, apart from a small rounding margin, the nearer end's value is held with
    // flat slopes.
    if (c < -0.00001f || c > 1.00001f)
    {
        result = c < 0.0f ? L : R;
        result.time = time;
        result.inSlope = result.outSlope = ZeroCurveValue<T>();
        return result;
    }
    result.time = time;
    const float c2 = c * c;
    const float c3 = c2 * c;
    bool anyStepped = false;
    for (int k = 0; k < V::kCount; ++k)
    {
        const float l = V::Ptr(L.value)[k];
        const float r = V::Ptr(R.value)[k];
        const float out0 = V::Ptr(L.outSlope)[k];
        const float in1 = V::Ptr(R.inSlope)[k];
        if (IsStepped(out0) || IsStepped(in1))
        {
            anyStepped = true;
            V::Ptr(result.value)[k] = l;
            // Both slopes stay infinite, so the two halves of the divided segment are still held.
            V::Ptr(result.inSlope)[k] = V::Ptr(result.outSlope)[k] = kInfinity;
            continue;
        }
        const float m0 = out0 * dt;
        const float m1 = in1 * dt;
        // Derivative of the cubic by c; dividing by dt turns it into a slope per unit of time.
        // Values 0 and 1 with flat slopes, dt 2 and c 0.5 give D = 1.5, slope 0.75 and value 0.5.
        const float D = (6.0f * c2 - 6.0f * c) * l + (3.0f * c2 - 4.0f * c + 1.0f) * m0 +
                        (3.0f * c2 - 2.0f * c) * m1 + (6.0f * c - 6.0f * c2) * r;
        // When dt is too small to divide by, a fixed steep slope is used instead.
        const float slope = dt > 1.7453293e-7f ? D / dt : 5729578.0f;
        V::Ptr(result.value)[k] = (2.0f * c3 - 3.0f * c2 + 1.0f) * l + (c3 - 2.0f * c2 + c) * m0 +
                                  (c3 - c2) * m1 + (3.0f * c2 - 2.0f * c3) * r;
        V::Ptr(result.inSlope)[k] = V::Ptr(result.outSlope)[k] = slope;
    }
    // A rotation is held as a whole, so components interpolated above are replaced too. The one
    // infinite slope is enough for evaluation to hold all four later.
    if (anyStepped && SteppedRule<T>::Whole())
        result.value = L.value;
    return result;
}

// On a tie the earlier key wins: between keys at 0 and 1, t = 0.5 gives key 0. An empty curve
// gives -1.
template <class T> int AnimationCurve<T>::FindClosestKeyIndex(float t) const
{
    const int n = GetKeyCount();
    const int l = LowerBound(m_Curve.data(), n, t);
    if (l == n)
        return n - 1;
    const int p = std::max(l - 1, 0);
    return std::fabs(m_Curve[l].time - t) < std::fabs(m_Curve[p].time - t) ? l : p;
}

// Returns the left key of the segment, or -1 when t is not strictly between the first and last
// key. A time equal to an inner key gives the segment that ends there: keys 0, 1, 2 and t = 1 give
// 0.
template <class T> int AnimationCurve<T>::FindSegmentIndex(float t) const
{
    const int n = GetKeyCount();
    float first;
    float last;
    GetRange(first, last);
    if (!(first < t && t < last))
        return -1;
    const int l = LowerBound(m_Curve.data(), n, t);
    return std::min(std::max(l - 1, 0), n - 2);
}

// Tries up to three keys on either side of the hint before searching. Unlike FindSegmentIndex, it
// returns the first or last segment for times outside. At a key's own time the result may be the
// segment on either side of it, so MergeComponentCurve compares both ends.
template <class T> int AnimationCurve<T>::FindSegmentIndexWithHint(const Cache& hint, float t) const
{
    const int n = GetKeyCount();
    const int i = hint.index;
    if (i != -1 && i >= 0 && i < n)
    {
        if (t > m_Curve[i].time && i + 3 < n)
        {
            for (int k = 1; k <= 3; ++k)
                if (t < m_Curve[i + k].time)
                    return i + k - 1;
        }
        else if (t <= m_Curve[i].time && i > 2)
        {
            for (int k = 1; k <= 3; ++k)
                if (m_Curve[i - k].time < t)
                    return i - k;
        }
    }
    const int l = LowerBound(m_Curve.data(), n, t);
    return std::max(std::min(l - 1, n - 2), 0);
}

// Builds the cut in a local container and swaps it in at the end, so D is untouched when false is
// returned. D's infinity modes are not changed.
template <class T>
bool AnimationCurve<T>::ExtractRange(const AnimationCurve& S, AnimationCurve& D, float start, float stop)
{
    const int n = S.GetKeyCount();
    if (n < 2)
        return false;
    float first;
    float last;
    S.GetRange(first, last);
    const float s = std::min(std::max(start, first), last);
    const float e = std::min(std::max(stop, first), last);
    if (std::fabs(s - e) < 0.001f)
        return false;
    int i0 = S.FindClosestKeyIndex(s);
    int i1 = S.FindClosestKeyIndex(e);
    KeyframeContainer keys(kMemDynamicArray);
    keys.reserve(static_cast<size_t>(std::max(i1 - i0, 0) + 3));
    // A cut within 0.001 of a key uses that key, which avoids two keys almost on top of each
    // other.
    if (std::fabs(s - S.m_Curve[i0].time) < 0.001f)
    {
        keys.push_back(S.m_Curve[i0]);
        ++i0;
    }
    else
    {
        const int seg = std::max(S.FindSegmentIndex(s), 0);
        keys.push_back(InterpolateKey(S.m_Curve[seg], S.m_Curve[seg + 1], s));
        // The closest key may lie before the cut, and then it must not be copied. After this, i0
        // is the first key behind the start.
        if (s > S.m_Curve[i0].time)
            ++i0;
    }
    KeyframeType endKey;
    if (std::fabs(e - S.m_Curve[i1].time) < 0.001f)
        endKey = S.m_Curve[i1];
    else
    {
        const int seg = std::max(S.FindSegmentIndex(e), 0);
        endKey = InterpolateKey(S.m_Curve[seg], S.m_Curve[seg + 1], e);
        // i1 is where copying stops. A closest key that lies before the cut belongs inside, so the
        // limit moves past it.
        if (e > S.m_Curve[i1].time)
            ++i1;
    }
    // Keys at 0, 1, 2, 3 cut from 0.4 to 2.6 give i0 = 1 and i1 = 3: keys 1 and 2 are copied
    // between the two interpolated ones.
    for (int i = i0; i < i1; ++i)
        keys.push_back(S.m_Curve[i]);
    keys.push_back(endKey);
    // Times become relative to the start asked for, not to the clamped one. With start -1 and a
    // first key at 0, that key ends up at 1.
    for (KeyframeType& key : keys)
        key.time -= start;
    D.m_Curve.swap(keys);
    D.InvalidateCache();
    return true;
}

// Writes the float curve F into component c of target. Target first gets a key at each of F's
// times, so no key of F is lost; then component c of all its keys is filled from F. An index
// outside the components is ignored.
template <class T> void MergeComponentCurve(AnimationCurve<float>& F, int c, AnimationCurve<T>& target)
{
    typedef CurveValue<T> V;
    typedef typename AnimationCurve<T>::KeyframeType TargetKey;
    if (c < 0 || c >= V::kCount)
        return;
    // Only the first component sets the infinity modes, as the target has one pair for all of
    // them.
    if (c == 0)
    {
        target.SetPreInfinity(F.GetPreInfinity());
        target.SetPostInfinity(F.GetPostInfinity());
    }
    const int fn = F.GetKeyCount();
    // An empty target takes F's keys as they are, with zeros in the other components until those
    // are merged.
    if (target.GetKeyCount() == 0)
    {
        dynamic_array<TargetKey> keys(kMemDynamicArray);
        keys.resize_uninitialized(static_cast<size_t>(fn));
        for (int i = 0; i < fn; ++i)
        {
            const Keyframe<float>& f = F.GetKey(i);
            TargetKey key;
            key.time = f.time;
            key.value = key.inSlope = key.outSlope = ZeroCurveValue<T>();
            V::Ptr(key.value)[c] = f.value;
            V::Ptr(key.inSlope)[c] = f.inSlope;
            V::Ptr(key.outSlope)[c] = f.outSlope;
            keys[i] = key;
        }
        target.Assign(keys.begin(), keys.end());
        return;
    }
    typename AnimationCurve<T>::Cache hint;
    for (int i = 0; i < fn; ++i)
    {
        const float ft = F.GetKey(i).time;
        // A single key has no segment to interpolate on, so its values are repeated at the new
        // time.
        if (target.GetKeyCount() < 2)
        {
            TargetKey copy = target.GetKey(0);
            copy.time = ft;
            if (target.AddKey(copy) != -1)
                hint.Invalidate();
            continue;
        }
        const int s = target.FindSegmentIndexWithHint(hint, ft);
        hint.index = s;
        // Times closer than this count as the same key; otherwise rounding differences between the
        // components would produce near duplicates.
        if (std::fabs(ft - target.GetKey(s).time) >= 0.000002f &&
            std::fabs(ft - target.GetKey(s + 1).time) >= 0.000002f)
        {
            const TargetKey key =
                AnimationCurve<T>::InterpolateKey(target.GetKey(s), target.GetKey(s + 1), ft);
            // The insertion shifts the later indices, so the hint starts again from 0.
            if (target.AddKey(key) != -1)
                hint.Invalidate();
        }
    }
    AnimationCurve<float>::Cache fhint;
    for (int i = 0; i < target.GetKeyCount(); ++i)
    {
        TargetKey& k = target.GetKey(i);
        Keyframe<float> triple;
        if (fn == 1)
            triple = Keyframe<float>(k.time, F.GetKey(0).value);
        else if (fn == 0)
            triple = Keyframe<float>(k.time, 0.0f);
        else
        {
            // Target keys beyond F's range get the first or last segment here, and InterpolateKey
            // then holds F's end value with flat slopes.
            const int s = F.FindSegmentIndexWithHint(fhint, k.time);
            fhint.index = s;
            if (std::fabs(F.GetKey(s).time - k.time) < 0.000002f)
                triple = F.GetKey(s);
            else if (std::fabs(F.GetKey(s + 1).time - k.time) < 0.000002f)
                triple = F.GetKey(s + 1);
            else
                triple = AnimationCurve<float>::InterpolateKey(F.GetKey(s), F.GetKey(s + 1), k.time);
        }
        V::Ptr(k.value)[c] = triple.value;
        V::Ptr(k.inSlope)[c] = triple.inSlope;
        V::Ptr(k.outSlope)[c] = triple.outSlope;
    }
    // The keys were written through references, which does not reset the caches.
    target.InvalidateCache();
}

// --- stored form

template <class T> void AnimationCurve<T>::TransferRead(BinaryReadTransfer& transfer)
{
    CacheWrapReader& cache = transfer.GetCache();
    if (cache.GetResourceImage() != nullptr)
    {
        // The keys lie in the resource image: used in place, never copied or freed by the curve.
        int32_t count = 0;
        int32_t offset = 0;
        cache.Read(count);
        cache.Read(offset);
        // Emptied first, so a bad count, offset or lookup leaves an empty curve instead of the old
        // keys.
        m_Curve.clear_dealloc();
        if (count > 0 && offset >= 0)
        {
            uint8_t* bytes = cache.GetResourceImageData(static_cast<uint64_t>(offset),
                                                        static_cast<uint64_t>(count) * sizeof(KeyframeType));
            if (bytes != nullptr)
            {
                KeyframeType* keys = reinterpret_cast<KeyframeType*>(bytes);
                m_Curve.assign_external(keys, keys + count);
            }
        }
        // The image is taken off the reader once the keys are resolved, before the modes are read.
        cache.SetResourceImage(nullptr);
    }
    else
    {
        const size_t count = AnimationStoredForm::ReadCount(transfer, sizeof(KeyframeType));
        m_Curve.resize_uninitialized(count);
        if (count != 0)
            AnimationStoredForm::ReadCheckedBytes(cache, m_Curve.data(), count * sizeof(KeyframeType));
    }
    cache.Read(m_PreInfinity);
    cache.Read(m_PostInfinity);
    FinishStoredRead(KeysOutOfOrder());
}

// Reads a count, the raw keys and the two modes from memory and returns the position after them,
// or null if they do not fit. All checks come before the first write, so a failed read leaves the
// curve as it was.
template <class T> const uint8_t* AnimationCurve<T>::ReadStoredForm(const uint8_t* begin, const uint8_t* end)
{
    const size_t size = static_cast<size_t>(end - begin);
    int32_t count = 0;
    if (size < sizeof(count))
        return nullptr;
    std::memcpy(&count, begin, sizeof(count));
    if (count < 0)
        return nullptr;
    // Below 2^31 keys of at most 52 bytes: no wrap in 64 bits.
    const size_t keyBytes = static_cast<size_t>(count) * sizeof(KeyframeType);
    // The first test ensures that the second subtraction cannot wrap below zero. A float curve
    // with two keys needs 4 + 32 + 8 = 44 bytes.
    if (keyBytes > size - sizeof(count) || size - sizeof(count) - keyBytes < 2 * sizeof(int32_t))
        return nullptr;
    const uint8_t* at = begin + sizeof(count);
    // The order is checked on the source: keys just copied would be read back before the copy's stores
    // have left the store buffer.
    const bool outOfOrder = StoredTimesDescend(at, static_cast<size_t>(count), sizeof(KeyframeType));
    m_Curve.resize_uninitialized(static_cast<size_t>(count));
    if (count != 0)
        std::memcpy(static_cast<void*>(m_Curve.data()), at, keyBytes);
    at += keyBytes;
    std::memcpy(&m_PreInfinity, at, sizeof(int32_t));
    std::memcpy(&m_PostInfinity, at + sizeof(int32_t), sizeof(int32_t));
    FinishStoredRead(outOfOrder);
    return at + 2 * sizeof(int32_t);
}

// Common end of both ways of reading. The caches go in either case, since the keys and modes were
// replaced without the setters.
template <class T> void AnimationCurve<T>::FinishStoredRead(bool outOfOrder)
{
    InvalidateCache();
    if (outOfOrder)
    {
        LogMessage("Animation curve keys are not in ascending time order; they were sorted by time.", 0,
                   kCurveFile, __LINE__, kLogModeWarning);
        SortKeysStable();
    }
}

// Writes field by field, whereas reading copies whole keys as bytes. The order here must therefore
// match the members' order in memory.
template <class T> void AnimationCurve<T>::TransferWrite(BinaryWriteTransfer& transfer)
{
    typedef CurveValue<T> V;
    transfer.TransferBasicData(static_cast<int32_t>(m_Curve.size()));
    for (const KeyframeType& key : m_Curve)
    {
        transfer.TransferBasicData(key.time);
        for (int k = 0; k < V::kCount; ++k)
            transfer.TransferBasicData(V::Ptr(key.value)[k]);
        for (int k = 0; k < V::kCount; ++k)
            transfer.TransferBasicData(V::Ptr(key.inSlope)[k]);
        for (int k = 0; k < V::kCount; ++k)
            transfer.TransferBasicData(V::Ptr(key.outSlope)[k]);
    }
    transfer.TransferBasicData(static_cast<int32_t>(m_PreInfinity));
    transfer.TransferBasicData(static_cast<int32_t>(m_PostInfinity));
}

namespace
{
// Describes one value: a plain float node for one component, otherwise a struct node with one
// float child per component.
void ValueNode(TypeTreeTransfer& transfer, const char* name, int components)
{
    static const char* const kNames[] = {"x", "y", "z", "w"};
    if (components == 1)
    {
        transfer.TransferBasicNode(name, "float", 4, 0);
        return;
    }
    transfer.BeginTransfer(name, components == 3 ? "Vector3f" : "Quaternionf", nullptr, 0x200000);
    for (int k = 0; k < components; ++k)
        transfer.TransferBasicNode(kNames[k], "float", 4, 0);
    transfer.EndTransfer();
}
} // namespace

// Describes the key layout that TransferWrite produces, so the two must change together. Each
// Begin needs its matching End, or later nodes would land inside this one.
template <class T>
void AnimationCurve<T>::TransferKeyframeArrayTypeTree(TypeTreeTransfer& transfer, uint32_t arrayMetaFlags)
{
    transfer.BeginArrayTransfer("Array", "Array", nullptr, arrayMetaFlags);
    transfer.BeginTransfer("data", "Keyframe", nullptr, 0);
    transfer.TransferBasicNode("time", "float", 4, 0);
    ValueNode(transfer, "value", CurveValue<T>::kCount);
    ValueNode(transfer, "inSlope", CurveValue<T>::kCount);
    ValueNode(transfer, "outSlope", CurveValue<T>::kCount);
    transfer.EndTransfer();
    transfer.EndVariableSizeTransfer();
}

template <class T> void AnimationCurve<T>::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.SetVersion(2);
    transfer.BeginTransfer("m_Curve", "vector", nullptr, 1);
    TransferKeyframeArrayTypeTree(transfer, 0);
    transfer.EndTransfer();
    transfer.TransferBasicNode("m_PreInfinity", "int", 4, 1);
    transfer.TransferBasicNode("m_PostInfinity", "int", 4, 1);
}

// The template bodies are in this source file, so a curve of another type needs its own
// instantiation here, as well as a ZeroCurveValue specialisation.
template class AnimationCurve<float>;
template class AnimationCurve<Vector3f>;
template class AnimationCurve<Quaternionf>;
// Merging is instantiated for the types with several components only.
template void MergeComponentCurve<Vector3f>(AnimationCurve<float>&, int, AnimationCurve<Vector3f>&);
template void MergeComponentCurve<Quaternionf>(AnimationCurve<float>&, int, AnimationCurve<Quaternionf>&);
