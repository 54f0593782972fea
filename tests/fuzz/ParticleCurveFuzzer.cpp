// libFuzzer target for the particle modules' curves: keys, scalars, modes and times of any bits (NaN,
// infinities, unordered or equal times, more keys than eight segments hold) go through the polynomial
// builders, their integrals and ranges, RangedCurve and SolveCubic. Every segment index stays inside the
// forms (the address checker watches the reads) and SolveCubic answers at most three finite roots.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/RangedCurve.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    // Yields zeros once the input is used up, so the readers built on it need no length checks and
    // short inputs still run the whole test.
    uint8_t Byte()
    {
        if (m_Size == 0)
            return 0;
        --m_Size;
        return *m_Data++;
    }
    float Float()
    {
        // Braced initialisers are evaluated left to right, so the four bytes keep their input
        // order. The bits are copied unchanged, which lets NaN and infinities through; on a
        // little-endian machine 00 00 80 3F reads as 1.0.
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        float value;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    }
    std::vector<Keyframe<float>> Keys()
    {
        // Gives 0 to 12 keys, so both an empty curve and one with more spans than the eight
        // segments occur. The keys are not sorted by time.
        std::vector<Keyframe<float>> keys(Byte() % 13);
        for (Keyframe<float>& key : keys)
        {
            key.time = Float();
            key.value = Float();
            key.inSlope = Float();
            key.outSlope = Float();
        }
        return keys;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
};

// Holds the solver to its contract for any coefficients, including NaN and a zero leading term;
// only the first count roots are looked at.
void CheckSolve(float a, float b, float c, float d)
{
    float roots[3];
    const int count = SolveCubic(a, b, c, d, roots);
    Require(count >= 0 && count <= 3);
    for (int i = 0; i < count; ++i)
        Require(std::isfinite(roots[i]));
}

void ExerciseForms(const AnimationCurve<float>& curve, float scale, const float* times, int timeCount)
{
    // The integrators rewrite the form they are given, so each works on its own copy and the
    // unintegrated form stays available to Evaluate and FindSegment below.
    PiecewiseCubic piecewise;
    BuildPiecewiseCubic(piecewise, curve, scale);
    Require(piecewise.count >= 1 && piecewise.count <= PiecewiseCubic::kMaxSegments);
    PiecewiseCubic once = piecewise;
    PiecewiseCubic twice = piecewise;
    IntegrateOnce(once);
    IntegrateTwice(twice);
    // Starts zeroed and the builder's answer is not examined, so the evaluations below run whether
    // or not the curve suits a two-piece form.
    TwoPieceCubic fast = {};
    BuildTwoPieceCubic(fast, curve, scale);
    TwoPieceCubic fastOnce = fast;
    TwoPieceCubic fastTwice = fast;
    IntegrateOnce(fastOnce);
    IntegrateTwice(fastTwice);
    float sink = 0.0f;
    for (int i = 0; i < timeCount; ++i)
    {
        const float t = times[i];
        const int segment = FindSegment(piecewise, t);
        // An index equal to count is accepted, so the upper bound is inclusive here.
        Require(segment >= 0 && segment <= piecewise.count);
        sink += Evaluate(piecewise, t) + EvaluateIntegral(once, t) + EvaluateDoubleIntegral(twice, t);
        sink += Evaluate(fast, t) + EvaluateIntegral(fastOnce, t) + EvaluateDoubleIntegral(fastTwice, t);
        sink += EvaluateCurveReadOnly(curve, t);
    }
    for (int i = 0; i < piecewise.count; ++i)
    {
        const float* c = once.coeff[i];
        // The factors 4, 3, 2 and 1 differentiate c0 t^4 + c1 t^3 + c2 t^2 + c3 t, so the solver
        // is fed cubics derived from real curves: coefficients 1, 2, 3, 4 become 4, 6, 6, 4.
        CheckSolve(4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3]);
    }
    float lo = 0.0f;
    float hi = 0.0f;
    GetCurveRange(curve, lo, hi);
    // The volatile store uses every result, so the optimiser cannot drop the evaluations being
    // tested.
    volatile float keep = sink + lo + hi;
    (void)keep;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = fuzzsetup::InitializeFuzzerThread();
    (void)sInitialized;
    Input input(data, size);
    const int mode = input.Byte();
    const float scalar = input.Float();
    const std::vector<Keyframe<float>> maxKeys = input.Keys();
    const std::vector<Keyframe<float>> minKeys = input.Keys();
    // Fixed times cover the start, middle and end of the unit range and a point just past it; the
    // last four slots are filled from the input and may hold any bits.
    float times[8] = {0.0f, 0.5f, 1.0f, 1.02f};
    for (int i = 4; i < 8; ++i)
        times[i] = input.Float();

    RangedCurve curve;
    curve.SetMaxCurve(maxKeys.data(), maxKeys.data() + maxKeys.size());
    curve.SetMinCurve(minKeys.data(), minKeys.data() + minKeys.size());
    curve.SetScalar(scalar);
    curve.SetMode(mode);
    // The mode came from a whole byte, 0 to 255, so SetMode has to bring values beyond the last
    // known mode into range.
    Require(curve.mode <= RangedCurve::kModeRandomBetweenConstants);
    float sink = 0.0f;
    for (float t : times)
        sink += curve.Evaluate(t, input.Float());
    float lo, hi;
    curve.GetRange(lo, hi);
    curve.GetIntegralRange(lo, hi);
    curve.GetDoubleIntegralRange(lo, hi);
    // The fields are public: a stray mode written directly evaluates as well.
    curve.mode = static_cast<uint16_t>(mode * 257);
    // Multiplying by 257 repeats the mode byte in both halves of the field: 3 becomes 771, and 255
    // becomes 65535, which still fits 16 bits.
    sink += curve.Evaluate(times[4], times[5]);
    curve.GetIntegralRange(lo, hi);

    ExerciseForms(curve.maxCurve, scalar, times, 8);
    ExerciseForms(curve.minCurve, 1.0f, times, 8);

    CheckSolve(input.Float(), input.Float(), input.Float(), input.Float());

    // A piecewise form of any bits, as a caller's damaged copy would be.
    PiecewiseCubic raw;
    // Every byte of the form is overwritten, its count included, with zeros once the input has run
    // out.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&raw);
    for (size_t i = 0; i < sizeof(raw); ++i)
        bytes[i] = input.Byte();
    for (float t : times)
    {
        const int segment = FindSegment(raw, t);
        // The bound is the capacity and not raw.count, since that count is itself arbitrary here.
        Require(segment >= 0 && segment <= PiecewiseCubic::kMaxSegments);
        sink += Evaluate(raw, t) + EvaluateIntegral(raw, t) + EvaluateDoubleIntegral(raw, t);
    }
    // Integration comes last because it changes raw; the second call works on the coefficients the
    // first one left.
    IntegrateOnce(raw);
    IntegrateTwice(raw);
    volatile float keep = sink + lo + hi;
    (void)keep;
    return 0;
}
