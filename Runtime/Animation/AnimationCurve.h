#pragma once
// The engine's keyframed function of time for float, Vector3f and Quaternionf values. Keys are kept in
// ascending time order; between two keys the value is a cubic Hermite segment, outside them the pre- and
// post-infinity modes (0 ping-pong, 1 repeat, 2 clamp) extend it. Each curve memoises the last segment
// used for Evaluate and for EvaluateClamp, so evaluation writes the curve: one thread per curve at a time.
// Quaternion curves are four independent cubics, never normalised here. The stored form is the same for
// every owner (clips, audio, script fields).

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;

template <class T = float> struct Keyframe
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    Keyframe() : time(0.0f), value(), inSlope(), outSlope() {}
    Keyframe(float t, const T& v) : time(t), value(v), inSlope(), outSlope() {}

    static const char* GetTypeString() { return "Keyframe"; }
};

// All-zero values of a curve type (a default Quaternionf is the identity, not zero).
template <class T> T ZeroCurveValue();

// The cached segment's cubic ((a·x + b)·x + c)·x + d per component, for the inline cache hit.
namespace AnimationCurveSegment
{
inline float Horner(float a, float b, float c, float d, float x)
{
    return ((a * x + b) * x + c) * x + d;
}
inline float Evaluate(const float* coeff, float x)
{
    return Horner(coeff[0], coeff[1], coeff[2], coeff[3], x);
}
inline Vector3f Evaluate(const Vector3f* coeff, float x)
{
    return Vector3f(Horner(coeff[0].x, coeff[1].x, coeff[2].x, coeff[3].x, x),
                    Horner(coeff[0].y, coeff[1].y, coeff[2].y, coeff[3].y, x),
                    Horner(coeff[0].z, coeff[1].z, coeff[2].z, coeff[3].z, x));
}
inline Quaternionf Evaluate(const Quaternionf* coeff, float x)
{
    return Quaternionf(Horner(coeff[0].x, coeff[1].x, coeff[2].x, coeff[3].x, x),
                       Horner(coeff[0].y, coeff[1].y, coeff[2].y, coeff[3].y, x),
                       Horner(coeff[0].z, coeff[1].z, coeff[2].z, coeff[3].z, x),
                       Horner(coeff[0].w, coeff[1].w, coeff[2].w, coeff[3].w, x));
}
} // namespace AnimationCurveSegment

template <class T = float> class AnimationCurve
{
public:
    typedef Keyframe<T> KeyframeType;
    typedef dynamic_array<KeyframeType> KeyframeContainer;

    struct Cache
    {
        int32_t index;
        float time;
        float timeEnd;
        T coeff[4];

        Cache();
        void Invalidate();
    };

    AnimationCurve();

    // Float curves only: the infinity modes applied; writes m_Cache. A cache hit is the inline range test
    // and cubic; everything else is out of line.
    T Evaluate(float t)
    {
        if (m_Cache.time <= t && t < m_Cache.timeEnd)
            return AnimationCurveSegment::Evaluate(m_Cache.coeff, t - m_Cache.time);
        return EvaluateMissed(t);
    }
    // Clamps outside the keys; writes m_ClampCache. At least one key.
    T EvaluateClamp(float t)
    {
        if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd)
            return AnimationCurveSegment::Evaluate(m_ClampCache.coeff, t - m_ClampCache.time);
        return EvaluateClampMissed(t);
    }
    // (first, last key time); (+inf, -inf) without keys.
    void GetRange(float& start, float& end) const;
    void InvalidateCache();

    // Wrap mode numbers of the engine API (2 loop, 4 ping-pong, else clamp); both caches invalidated.
    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    void SetPreInfinityInternal(int mode);
    void SetPostInfinityInternal(int mode);

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const KeyframeType& GetKey(int index) const { return m_Curve[index]; }
    KeyframeType& GetKey(int index) { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    // Copies the keys and invalidates both caches. Keys out of time order are sorted (stable), so the
    // segment search always sees ascending times.
    void Assign(const KeyframeType* begin, const KeyframeType* end);
    // Everything: keys, caches, modes (a curve record copied whole).
    void CopyFrom(const AnimationCurve& other);
    // True when a key's time is below its predecessor's.
    bool KeysOutOfOrder() const;
    void SortKeysStable();

    const Cache& GetCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    // --- editing (the operations assume valid indices; the script natives check them)
    int AddKey(const KeyframeType& key);
    int AddKeySmoothed(float time, const T& value);
    int RemoveKeys(int first, int last);
    int MoveKey(int index, const KeyframeType& key);
    void SmoothTangents(int index, float bias);
    void SmoothTangentsLooped(int index, float bias);
    void AddLoopKey(float time);
    // Quaternion curves.
    void AlignLastRotationKey();
    void EnsureQuaternionContinuity();
    static KeyframeType InterpolateKey(const KeyframeType& lhs, const KeyframeType& rhs, float time);
    int FindClosestKeyIndex(float t) const;
    int FindSegmentIndex(float t) const;
    int FindSegmentIndexWithHint(const Cache& hint, float t) const;
    // Keys of source between start and stop (clamped into its range) into destination, shifted by start.
    static bool ExtractRange(const AnimationCurve& source, AnimationCurve& destination, float start,
                             float stop);

    // --- internals of the evaluation, exposed for the editing code and tests
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    void ComputeSegmentCoefficients(Cache& cache, int lhs, int rhs, float offset) const;
    float WrapTime(float t) const;
    T EvaluateWithoutCache(float t) const;

    // --- stored form: an SInt32 key count, the keys' floats, both modes. A read invalidates the caches.
    static const char* GetTypeString() { return "AnimationCurve"; }
    void TransferRead(BinaryReadTransfer& transfer);
    // The same read from stored bytes already in memory (no resource image pending): the end of the
    // curve's bytes, or null with the curve unchanged when they do not all lie in [begin, end).
    const uint8_t* ReadStoredForm(const uint8_t* begin, const uint8_t* end);
    void TransferWrite(BinaryWriteTransfer& transfer);
    void TransferTypeTree(TypeTreeTransfer& transfer);
    void Transfer(BinaryReadTransfer& transfer) { TransferRead(transfer); }
    void Transfer(BinaryWriteTransfer& transfer) { TransferWrite(transfer); }
    void Transfer(TypeTreeTransfer& transfer) { TransferTypeTree(transfer); }
    // Other visitors (references, collectors): a curve holds no references.
    template <class TransferFunction> void Transfer(TransferFunction&) {}
    // The "Array" node of the keys under the caller's "m_Curve" node, with the caller's array meta flag.
    static void TransferKeyframeArrayTypeTree(TypeTreeTransfer& transfer, uint32_t arrayMetaFlags);

private:
    // Evaluate and EvaluateClamp past their cache hit.
    T EvaluateMissed(float t);
    T EvaluateClampMissed(float t);
    T EvaluateCache(const Cache& cache, float t) const;
    // After the keys and modes of a read: caches invalidated, keys out of order sorted with a warning.
    void FinishStoredRead(bool outOfOrder);
    void SetConstantCache(Cache& cache, float begin, float end, const T& value) const;

    Cache m_Cache;
    Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

// Folds float curve source into component (0..2, or 0..3 for quaternions) of target.
template <class T>
void MergeComponentCurve(AnimationCurve<float>& source, int component, AnimationCurve<T>& target);

extern template class AnimationCurve<float>;
extern template class AnimationCurve<Vector3f>;
extern template class AnimationCurve<Quaternionf>;
