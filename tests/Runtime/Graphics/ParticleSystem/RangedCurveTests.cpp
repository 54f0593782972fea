/*
 * Checks RangedCurve, a scalar combined with an upper and a lower curve under one of four modes,
 * against formulas written out here. MakeRanged builds each subject through the setters, and
 * Expected recomputes its value directly from the stored curves. The tests compare values, ranges
 * and integral ranges, and hasFastForm tells which of the two evaluation paths a case exercises.
 * Tables therefore pair curves that qualify for the fast form with curves that do not, so both
 * paths meet the same reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/RangedCurve.h"

namespace
{
struct RangedKey
{
    float time, value, inSlope, outSlope;
};

// Copies the slopes explicitly so the frames carry the tangents listed in the tables; an empty
// list gives an empty vector.
std::vector<Keyframe<float>> ToFrames(const std::vector<RangedKey>& keys)
{
    std::vector<Keyframe<float>> frames;
    for (const RangedKey& k : keys)
    {
        Keyframe<float> frame(k.time, k.value);
        frame.inSlope = k.inSlope;
        frame.outSlope = k.outSlope;
        frames.push_back(frame);
    }
    return frames;
}

// The upper curve's keys come before the lower's, as in the case tables. Going through the setters
// matters, because hasFastForm and the polynomials have to agree with the curves and the mode.
RangedCurve MakeRanged(int mode, float scalar, const std::vector<RangedKey>& maxKeys,
                       const std::vector<RangedKey>& minKeys)
{
    RangedCurve curve;
    const std::vector<Keyframe<float>> upper = ToFrames(maxKeys);
    const std::vector<Keyframe<float>> lower = ToFrames(minKeys);
    curve.SetMaxCurve(upper.data(), upper.data() + upper.size());
    curve.SetMinCurve(lower.data(), lower.data() + lower.size());
    curve.SetScalar(scalar);
    curve.SetMode(mode);
    return curve;
}

// Takes the curve by value, so a const RangedCurve can be read and its cache is left alone.
float CurveAt(AnimationCurve<float> curve, float t)
{
    return curve.Evaluate(t);
}

// The value the modes describe, straight from the curves.
float Expected(const RangedCurve& c, float t, float r)
{
    // The random number r weights the upper curve and 1 - r the lower, so r = 1 gives the upper
    // alone. The last branch ignores t and reads the first key of both curves, so neither may be
    // empty there.
    switch (c.mode)
    {
    case 0:
        return c.scalar;
    case 1:
        return c.scalar * CurveAt(c.maxCurve, t);
    case 2:
        return r * c.scalar * CurveAt(c.maxCurve, t) + (1 - r) * c.scalar * CurveAt(c.minCurve, t);
    default:
        return (1 - r) * c.scalar * c.minCurve.GetKey(0).value + r * c.scalar * c.maxCurve.GetKey(0).value;
    }
}

// Three and two keys from 0 to 1 qualify for the fast form.
const std::vector<RangedKey> kThreeKeys = {{0, 0, 0, 4}, {0.4f, 1, 0.5f, -2}, {1, -0.5f, 1, 0}};
const std::vector<RangedKey> kTwoKeys = {{0, 2, 0, -1}, {1, 0.5f, -3, 0}};
// One key too many for the fast form.
const std::vector<RangedKey> kFourKeys = {{0, 1, 0, 0}, {0.3f, -1, 0, 0}, {0.6f, 2, 0, 0}, {1, 0, 0, 0}};
// Few enough keys, but the first is at 0.5 instead of 0, which also rules out the fast form.
const std::vector<RangedKey> kLateStart = {{0.5f, 1, 0, 0}, {0.7f, 3, 0, 0}, {1, 0, 0, 0}};

TEST(RangedCurveTest, DefaultsAreTheConstantOneOverTheTwoDefaultCurves)
{
    const RangedCurve curve;
    EXPECT_EQ(curve.mode, 0);
    EXPECT_EQ(curve.scalar, 1.0f);
    EXPECT_FALSE(curve.hasFastForm);
    ASSERT_EQ(curve.maxCurve.GetKeyCount(), 2);
    ASSERT_EQ(curve.minCurve.GetKeyCount(), 2);
    // Indexed by curve, key, then time and value: the upper curve is 1 throughout and the lower is
    // 0.
    const float expected[2][2][2] = {{{0, 1}, {1, 1}}, {{0, 0}, {1, 0}}};
    const AnimationCurve<float>* curves[] = {&curve.maxCurve, &curve.minCurve};
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(curves[c]->GetPreInfinityInternal(), 2);
        EXPECT_EQ(curves[c]->GetPostInfinityInternal(), 2);
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ(curves[c]->GetKey(k).time, expected[c][k][0]);
            EXPECT_EQ(curves[c]->GetKey(k).value, expected[c][k][1]);
            EXPECT_EQ(curves[c]->GetKey(k).inSlope, 0.0f);
            EXPECT_EQ(curves[c]->GetKey(k).outSlope, 0.0f);
        }
    }
    // The polynomials already match the default curves, even though hasFastForm is false in the
    // constant mode.
    EXPECT_EQ(Evaluate(curve.maxPoly, 0.5f), 1.0f);
    EXPECT_EQ(Evaluate(curve.minPoly, 0.5f), 0.0f);
    EXPECT_EQ(curve.Evaluate(0.3f, 0.7f), 1.0f);
    float lo, hi;
    curve.GetRange(lo, hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 1.0f);
}

// The second keys, 10 and -9, are far from the first ones, so any use of them or of t would show.
// With scalar 2 the ends are -1 * 2 = -2 and 3 * 2 = 6, and r = 0.5 gives 2.
TEST(RangedCurveTest, RandomBetweenConstantsBlendsTheFirstKeysTimesTheScalar)
{
    const RangedCurve curve =
        MakeRanged(3, 2.0f, {{0, 3, 0, 0}, {1, 10, 0, 0}}, {{0, -1, 0, 0}, {1, -9, 0, 0}});
    EXPECT_FALSE(curve.hasFastForm);
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        EXPECT_EQ(curve.Evaluate(t, 0.0f), -2.0f);
        EXPECT_EQ(curve.Evaluate(t, 1.0f), 6.0f);
        EXPECT_FLOAT_EQ(curve.Evaluate(t, 0.5f), 2.0f);
    }
    // Without keys the constant is 0 rather than a read past an empty array.
    RangedCurve empty = MakeRanged(3, 2.0f, {}, {{0, -1, 0, 0}});
    // r = 1 puts the full weight on the upper curve, which has no key and counts as 0; r = 0 still
    // reads the lower one, -1 * 2 = -2.
    EXPECT_EQ(empty.Evaluate(0.5f, 1.0f), 0.0f);
    EXPECT_EQ(empty.Evaluate(0.5f, 0.0f), -2.0f);
}

// The fast form needs a curve mode and every curve that mode reads to qualify. Mode 1 reads the
// upper curve alone, so a four-key lower curve does not prevent it; in mode 2 one unsuitable curve
// is enough to.
TEST(RangedCurveTest, CurveModesFollowTheirCurvesWithAndWithoutTheFastForm)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<RangedKey> maxKeys, minKeys;
        bool fast;
    };
    const Case cases[] = {
        {"one curve of three keys", 1, kThreeKeys, kFourKeys, true},
        {"one curve of four keys", 1, kFourKeys, kThreeKeys, false},
        {"one curve starting at 0.5", 1, kLateStart, {}, false},
        {"two short curves", 2, kThreeKeys, kTwoKeys, true},
        {"a long lower curve", 2, kTwoKeys, kFourKeys, false},
        {"a late upper curve", 2, kLateStart, kTwoKeys, false},
        {"constant", 0, kThreeKeys, kTwoKeys, false},
        {"constants", 3, kThreeKeys, kTwoKeys, false},
    };
    for (const Case& c : cases)
    {
        // A scalar that is negative and not 1 exposes a factor that is missing or applied twice.
        const RangedCurve curve = MakeRanged(c.mode, -1.5f, c.maxKeys, c.minKeys);
        EXPECT_EQ(curve.hasFastForm, c.fast) << c.name;
        for (int i = 0; i <= 20; ++i)
            for (float r : {0.0f, 0.3f, 1.0f})
            {
                const float t = i / 20.0f;
                EXPECT_NEAR(curve.Evaluate(t, r), Expected(curve, t, r), 3e-5f)
                    << c.name << " t " << t << " r " << r;
            }
    }
}

// A negative scalar swaps the bounds: 0 .. 1 times -2 must come back as -2 .. 0. Modes 0 and 3
// report the range of whole curves, although their values do not follow t, so 0 .. 1 times 3 gives
// 0 .. 3 for the constant.
TEST(RangedCurveTest, RangesBoundTheValuesInOrderForEitherSignOfTheScalar)
{
    struct Case
    {
        const char* name;
        int mode;
        float scalar;
        std::vector<RangedKey> maxKeys, minKeys;
        float lo, hi;
    };
    const std::vector<RangedKey> bump = {{0, 0, 0, 4}, {1, 0, -4, 0}}; // 0 .. 1
    const std::vector<RangedKey> ramp = {{0, -1, 0, 0}, {1, 3, 0, 0}}; // -1 .. 3
    const Case cases[] = {
        {"curve", 1, 2.0f, bump, ramp, 0, 2},
        {"curve, negative scalar", 1, -2.0f, bump, ramp, -2, 0},
        {"two curves", 2, 2.0f, bump, ramp, -2, 6},
        {"two curves, negative scalar", 2, -1.0f, bump, ramp, -3, 1},
        {"two constants take both curves", 3, 1.0f, bump, ramp, -1, 3},
        {"constant takes the upper curve", 0, 3.0f, bump, ramp, 0, 3},
        {"an empty upper curve is 0", 2, 1.0f, {}, {{0, 5, 0, 0}}, 0, 5},
    };
    for (const Case& c : cases)
    {
        const RangedCurve curve = MakeRanged(c.mode, c.scalar, c.maxKeys, c.minKeys);
        float lo, hi;
        curve.GetRange(lo, hi);
        EXPECT_NEAR(lo, c.lo, 1e-5f) << c.name;
        EXPECT_NEAR(hi, c.hi, 1e-5f) << c.name;
    }
}

// Brute-force extremes of the (double) integral of the blend's bounding curves over t in [0, 1].
void SampledIntegralRange(const RangedCurve& curve, bool twice, float& lo, float& hi)
{
    lo = std::numeric_limits<float>::infinity();
    hi = -lo;
    const int n = 4000;
    // The blend is linear in r, and so are its integrals, so the extremes over r lie at 0 and 1.
    for (float r : {0.0f, 1.0f})
    {
        double integral = 0.0;
        double doubleIntegral = 0.0;
        double previous = Expected(curve, 0.0f, r);
        for (int i = 1; i <= n; ++i)
        {
            const double value = Expected(curve, static_cast<float>(i) / n, r);
            // Trapezoid area of one step of width 1 / n.
            const double step = (previous + value) * 0.5 / n;
            // Must run before integral is advanced: it adds the integral at the start of the step
            // plus half of its growth, times the width. For a constant 1 this sums to exactly t *
            // t / 2.
            doubleIntegral += (integral + step * 0.5) / n;
            integral += step;
            previous = value;
            // The double integral is sampled at twenty times, every 200 steps, from 0.05 to 1; t =
            // 0 is left out.
            const bool sampled = !twice || i % (n / 20) == 0;
            if (!sampled)
                continue;
            const float v = static_cast<float>(twice ? doubleIntegral : integral);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The single integral's range includes its value at t = 0, which the loop from 1 does not
        // visit.
        if (!twice)
        {
            lo = std::min(lo, 0.0f);
            hi = std::max(hi, 0.0f);
        }
    }
}

// The wave crosses zero at 0.25 and 0.75, where its integral turns, so checking the ends alone
// would miss the extremes. The long wave has a fourth key, which forces the piecewise path.
TEST(RangedCurveTest, IntegralRangesMatchTheSampledIntegralsOnBothPaths)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<RangedKey> maxKeys, minKeys;
        bool fast;
    };
    // Curves that change sign, so the integral turns inside the interval.
    const std::vector<RangedKey> wave = {{0, 1, 0, 0}, {0.5f, -1, 0, 0}, {1, 1, 0, 0}};
    const std::vector<RangedKey> longWave = {
        {0, 1, 0, 0}, {0.25f, 0, -4, -4}, {0.5f, -1, 0, 0}, {1, 1, 0, 0}};
    const Case cases[] = {
        {"fast single", 1, wave, {}, true},
        {"piecewise single", 1, longWave, {}, false},
        {"fast blend", 2, wave, kTwoKeys, true},
        {"piecewise blend", 2, longWave, kLateStart, false},
    };
    for (const Case& c : cases)
    {
        const RangedCurve curve = MakeRanged(c.mode, 1.5f, c.maxKeys, c.minKeys);
        // Guards the purpose of the case: without it, a change in what qualifies could leave one
        // path untested.
        ASSERT_EQ(curve.hasFastForm, c.fast) << c.name;
        float lo, hi, expectedLo, expectedHi;
        curve.GetIntegralRange(lo, hi);
        SampledIntegralRange(curve, false, expectedLo, expectedHi);
        EXPECT_NEAR(lo, expectedLo, 1e-3f) << c.name;
        EXPECT_NEAR(hi, expectedHi, 1e-3f) << c.name;
        curve.GetDoubleIntegralRange(lo, hi);
        SampledIntegralRange(curve, true, expectedLo, expectedHi);
        EXPECT_NEAR(lo, expectedLo, 1e-3f) << c.name;
        EXPECT_NEAR(hi, expectedHi, 1e-3f) << c.name;
    }
    // The constant 1.5: integral 1.5 t over [0, 1]; double integral 0.75 t^2 sampled from t = 0.05.
    const RangedCurve constant = MakeRanged(0, 1.5f, {{0, 1, 0, 0}, {1, 1, 0, 0}}, {});
    float lo, hi;
    // The upper curve is 1 throughout, so the scalar is the integrand in this mode too.
    constant.GetIntegralRange(lo, hi);
    EXPECT_FLOAT_EQ(lo, 0.0f);
    EXPECT_FLOAT_EQ(hi, 1.5f);
    constant.GetDoubleIntegralRange(lo, hi);
    // The smallest sample is at t = 0.05, not 0: 0.75 * 0.0025 = 0.001875.
    EXPECT_FLOAT_EQ(lo, 0.75f * 0.05f * 0.05f);
    EXPECT_FLOAT_EQ(hi, 0.75f);
}

// Nothing is asserted about the results in the loop, as non-finite input has no useful expected
// value; the calls just have to return.
TEST(RangedCurveTest, NonFiniteInputsAndStrayModesNeverCrash)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int mode = 0; mode < 4; ++mode)
        for (float scalar : {nan, inf, 0.0f})
        {
            RangedCurve curve = MakeRanged(mode, scalar, {{0, nan, 0, 0}, {nan, 1, inf, 0}, {1, 2, 0, 0}},
                                           {{0, 1, 0, 0}, {1, inf, 0, 0}});
            // The random number is NaN as well, so both arguments of the blend are tested.
            for (float t : {nan, -inf, inf, 0.5f})
                curve.Evaluate(t, nan);
            float lo, hi;
            curve.GetRange(lo, hi);
            curve.GetIntegralRange(lo, hi);
            curve.GetDoubleIntegralRange(lo, hi);
        }
    // A mode outside the four is the constant; the setter folds it to 0.
    RangedCurve stray = MakeRanged(1, 2.0f, kThreeKeys, kTwoKeys);
    // Writes the field directly to get past the setter, so Evaluate has to handle the unknown mode
    // itself and return the scalar, 2.
    stray.mode = 9;
    EXPECT_EQ(stray.Evaluate(0.5f, 0.5f), 2.0f);
    // Both curves qualify and the mode was 1 before, so hasFastForm must be cleared when the mode
    // becomes 0.
    stray.SetMode(9);
    EXPECT_EQ(stray.mode, 0);
    EXPECT_FALSE(stray.hasFastForm);
}
} // namespace
