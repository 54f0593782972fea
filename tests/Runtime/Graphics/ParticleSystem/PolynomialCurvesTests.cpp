/*
 * Checks the polynomial forms built from keyed curves against the curves themselves and against
 * numeric integration. The tests share one path: a key list becomes an AnimationCurve, a build
 * call turns that and a scale into a TwoPieceCubic or PiecewiseCubic, and an evaluation is
 * compared with a reference. IntegrateOnce and IntegrateTwice rewrite a form in place, so a test
 * that needs both integrals copies the built form first. The cubic solver and the curve range have
 * their own tables, and the later tests feed NaN, infinite and out-of-range input to check that
 * indices stay bounded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/PolynomialCurves.h"

namespace
{
// Plain aggregate, so the tables can list a key as {time, value, inSlope, outSlope}; changing the
// field order would silently change the tables.
struct PolyKey
{
    float time, value, inSlope, outSlope;
};

// Sets both slopes by hand after construction, so the curve has exactly the tangents a table
// lists. An empty list gives an empty range to Assign, which is how the "no key" cases are made.
AnimationCurve<float> MakePolyCurve(const std::vector<PolyKey>& keys)
{
    std::vector<Keyframe<float>> frames;
    for (const PolyKey& k : keys)
    {
        Keyframe<float> frame(k.time, k.value);
        frame.inSlope = k.inSlope;
        frame.outSlope = k.outSlope;
        frames.push_back(frame);
    }
    AnimationCurve<float> curve;
    curve.Assign(frames.data(), frames.data() + frames.size());
    return curve;
}

// The curve held at its end keys, as the polynomial forms treat it; a copy, so the caches stay the caller's.
float HeldValue(AnimationCurve<float> curve, float t)
{
    return curve.Evaluate(t);
}

// Simpson's rule over [0, t] of f (integral) or of (t - x) f (double integral).
float NumericIntegral(const AnimationCurve<float>& curve, float scale, float t, bool twice)
{
    // Evaluate needs a non-const curve because it may update the cache, so the sum runs on a copy.
    AnimationCurve<float> copy = curve;
    // Simpson's rule needs an even number of intervals; an odd count would break the 1, 4, 2, ...,
    // 4, 1 pattern of weights.
    const int n = 2000;
    const double h = t / n;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i)
    {
        const double x = i * h;
        const double weight = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        // The factor t - x folds the repeated integral into a single one: for f = 1 it gives the
        // integral of t - x over [0, t], which is t * t / 2. The sum is kept in double so that
        // 2001 terms add little rounding error of their own.
        sum += weight * scale * copy.Evaluate(static_cast<float>(x)) * (twice ? t - x : 1.0);
    }
    return static_cast<float>(sum * h / 3.0);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A curve qualifies with at most three keys that reach both ends of [0, 1], or with fewer than two
// keys. The expected split is the middle key's time when there are three keys and 1 otherwise.
TEST(TwoPieceCubicTest, OnlyShortCurvesSpanningTheUnitIntervalQualify)
{
    struct Case
    {
        const char* name;
        std::vector<PolyKey> keys;
        bool qualifies;
        float split;
    };
    const Case cases[] = {
        {"no key", {}, true, 1.0f},
        {"one key", {{0.3f, 2.0f, 0, 0}}, true, 1.0f},
        {"two keys within 0.0001 of the ends", {{0.00005f, 0, 0, 0}, {0.99995f, 1, 0, 0}}, true, 1.0f},
        {"three keys", {{0, 0, 0, 0}, {0.4f, 1, 0, 0}, {1, 0, 0, 0}}, true, 0.4f},
        {"three keys, the first at 0.5", {{0.5f, 0, 0, 0}, {0.7f, 1, 0, 0}, {1, 0, 0, 0}}, false, 0},
        {"two keys ending at 0.9", {{0, 0, 0, 0}, {0.9f, 1, 0, 0}}, false, 0},
        {"four keys", {{0, 0, 0, 0}, {0.3f, 1, 0, 0}, {0.6f, 0, 0, 0}, {1, 1, 0, 0}}, false, 0},
        {"a NaN first time", {{kNaN, 0, 0, 0}, {1, 1, 0, 0}}, false, 0},
    };
    for (const Case& c : cases)
    {
        TwoPieceCubic poly;
        // The fill pattern makes any write visible: a refused build must leave these bytes, and an
        // accepted one must replace them, including firstPieceIntegral, which has to come out as
        // 0.
        std::memset(&poly, 0x5A, sizeof(poly));
        const TwoPieceCubic before = poly;
        EXPECT_EQ(BuildTwoPieceCubic(poly, MakePolyCurve(c.keys), 3.0f), c.qualifies) << c.name;
        if (!c.qualifies)
        {
            // Compares raw bytes rather than fields, so a partly written form fails even where the
            // fields hold odd float values.
            EXPECT_EQ(std::memcmp(&poly, &before, sizeof(poly)), 0) << c.name << ": left as it was";
            continue;
        }
        EXPECT_EQ(poly.split, c.split) << c.name;
        EXPECT_EQ(poly.firstPieceIntegral, 0.0f) << c.name;
    }

    TwoPieceCubic single;
    // A single key is a constant over the interval, whatever its time: value 2 times scale 3 gives
    // 6 at both ends.
    ASSERT_TRUE(BuildTwoPieceCubic(single, MakePolyCurve({{0.3f, 2.0f, 0, 0}}), 3.0f));
    EXPECT_EQ(Evaluate(single, 0.0f), 6.0f);
    EXPECT_EQ(Evaluate(single, 1.0f), 6.0f);
    TwoPieceCubic empty;
    ASSERT_TRUE(BuildTwoPieceCubic(empty, AnimationCurve<float>(), 3.0f));
    EXPECT_EQ(Evaluate(empty, 0.5f), 0.0f);
}

// The first curve has no inner key and the second splits at 0.3 with different slopes on each
// side, so using the wrong piece shows up near the split. The negative scale checks that the
// factor reaches values and slopes alike.
TEST(TwoPieceCubicTest, FollowsTheScaledCurveOnBothSidesOfTheSplit)
{
    const std::vector<std::vector<PolyKey>> curves = {
        {{0, 0.5f, 0, 2.0f}, {1, -1.0f, 3.0f, 0}},
        {{0, 0, 0, 4.0f}, {0.3f, 1.0f, 0.5f, -1.0f}, {1, 0.2f, 2.0f, 0}},
    };
    for (const std::vector<PolyKey>& keys : curves)
    {
        const AnimationCurve<float> curve = MakePolyCurve(keys);
        TwoPieceCubic poly;
        ASSERT_TRUE(BuildTwoPieceCubic(poly, curve, -2.0f));
        for (int i = 0; i <= 40; ++i)
        {
            // Step 12 lands on the split itself, 12 / 40 = 0.3, where the two pieces must meet.
            const float t = i / 40.0f;
            EXPECT_NEAR(Evaluate(poly, t), -2.0f * HeldValue(curve, t), 2e-5f) << "t " << t;
        }
    }
}

// Each entry of ends is where a segment stops. A curve that starts after 0 gets a constant segment
// first, and one that stops before 1 gets a constant one last: keys at 0.2, 0.45 and 0.7 make four
// segments. The last end is 1.01 rather than 1, so that t = 1 still falls inside a segment.
TEST(PiecewiseCubicTest, SegmentsCoverTheKeysAndHoldTheEndValuesUpToTheLastEnd)
{
    struct Case
    {
        const char* name;
        std::vector<PolyKey> keys;
        std::vector<float> ends;
    };
    const Case cases[] = {
        {"no key", {}, {1.01f}},
        {"one key", {{0.6f, 2.0f, 0, 0}}, {1.01f}},
        {"keys from 0 to 1", {{0, 0, 0, 1}, {0.5f, 1, -1, 2}, {1, 0.5f, 0, 0}}, {0.5f, 1.01f}},
        {"keys from 0.2 to 0.7",
         {{0.2f, 1, 0, -2}, {0.45f, 0, 1, 1}, {0.7f, 2, 0, 0}},
         {0.2f, 0.45f, 0.7f, 1.01f}},
        {"nine keys fill the eight segments",
         {{0, 0, 0, 0},
          {0.125f, 1, 0, 0},
          {0.25f, 0, 0, 0},
          {0.375f, 1, 0, 0},
          {0.5f, 0, 0, 0},
          {0.625f, 1, 0, 0},
          {0.75f, 0, 0, 0},
          {0.875f, 1, 0, 0},
          {1, 0, 0, 0}},
         {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.01f}},
    };
    for (const Case& c : cases)
    {
        const AnimationCurve<float> curve = MakePolyCurve(c.keys);
        PiecewiseCubic poly;
        EXPECT_TRUE(BuildPiecewiseCubic(poly, curve, 1.5f)) << c.name;
        // Stops the test on a wrong count, because the loop below indexes both poly.end and c.ends
        // with it.
        ASSERT_EQ(poly.count, static_cast<int>(c.ends.size())) << c.name;
        for (int i = 0; i < poly.count; ++i)
            EXPECT_EQ(poly.end[i], c.ends[i]) << c.name << " segment " << i;
        for (int i = 0; i <= 40; ++i)
        {
            const float t = i / 40.0f;
            EXPECT_NEAR(Evaluate(poly, t), 1.5f * HeldValue(curve, t), 2e-5f) << c.name << " t " << t;
        }
        // t = 1 lies in the last segment; 1.02 lies beyond it, where both integrals answer 1.
        EXPECT_EQ(FindSegment(poly, 1.0f), poly.count - 1) << c.name;
        // An index equal to count means "past the last segment"; callers must not use it to read a
        // segment.
        EXPECT_EQ(FindSegment(poly, 1.02f), poly.count) << c.name;
        // The integration calls overwrite the coefficients, so each integral starts from its own
        // copy of the built form.
        PiecewiseCubic once = poly;
        PiecewiseCubic twice = poly;
        IntegrateOnce(once);
        IntegrateTwice(twice);
        EXPECT_EQ(EvaluateIntegral(once, 1.02f), 1.0f) << c.name;
        EXPECT_EQ(EvaluateDoubleIntegral(twice, 1.02f), 1.0f) << c.name;
        EXPECT_EQ(EvaluateIntegral(once, 0.0f), 0.0f) << c.name;
        EXPECT_EQ(EvaluateDoubleIntegral(twice, 0.0f), 0.0f) << c.name;
    }
}

// The piecewise form must match for every curve, and the two-piece form for the curves that
// qualify. The second curve has four keys and starts at 0.15, so it takes the piecewise form
// alone.
TEST(PiecewiseCubicTest, IntegralsOfBothFormsMatchNumericIntegration)
{
    const std::vector<std::vector<PolyKey>> curves = {
        {{0, 1, 0, -3}, {0.35f, -0.5f, 1, 1}, {1, 2, 0.5f, 0}},
        {{0.15f, 2, 0, 0}, {0.5f, -1, -2, 3}, {0.6f, 0.5f, 0, 0}, {0.8f, 1, 4, -4}},
        {{0, 0.25f, 0, 1}, {1, 0.75f, 1, 0}},
    };
    const float scale = 2.5f;
    for (size_t k = 0; k < curves.size(); ++k)
    {
        const AnimationCurve<float> curve = MakePolyCurve(curves[k]);
        PiecewiseCubic once;
        ASSERT_TRUE(BuildPiecewiseCubic(once, curve, scale));
        // Copied before IntegrateOnce runs; afterwards once no longer holds the plain curve that
        // IntegrateTwice expects.
        PiecewiseCubic twice = once;
        IntegrateOnce(once);
        IntegrateTwice(twice);
        TwoPieceCubic fastOnce;
        const bool fast = BuildTwoPieceCubic(fastOnce, curve, scale);
        // Pins which curves take the short form, so the comparisons below cannot be skipped
        // unnoticed.
        EXPECT_EQ(fast, k != 1) << "curve " << k;
        TwoPieceCubic fastTwice = fastOnce;
        IntegrateOnce(fastOnce);
        IntegrateTwice(fastTwice);
        for (int i = 1; i <= 20; ++i)
        {
            const float t = i / 20.0f;
            const float integral = NumericIntegral(curve, scale, t, false);
            const float doubleIntegral = NumericIntegral(curve, scale, t, true);
            EXPECT_NEAR(EvaluateIntegral(once, t), integral, 1e-4f) << "curve " << k << " t " << t;
            EXPECT_NEAR(EvaluateDoubleIntegral(twice, t), doubleIntegral, 1e-4f)
                << "curve " << k << " t " << t;
            if (!fast)
                continue;
            EXPECT_NEAR(EvaluateIntegral(fastOnce, t), integral, 1e-4f) << "curve " << k << " t " << t;
            EXPECT_NEAR(EvaluateDoubleIntegral(fastTwice, t), doubleIntegral, 1e-4f)
                << "curve " << k << " t " << t;
        }
    }
}

TEST(PiecewiseCubicTest, ACurveBeyondEightSegmentsIsSampledAtNinthsOfEight)
{
    // Eight keys inside (0, 1) need nine segments with the held ends.
    std::vector<PolyKey> keys;
    // Times run from 0.1 to 0.8: seven segments between keys, plus one held piece before and one
    // after, make nine, one more than the form can store.
    for (int i = 0; i < 8; ++i)
    {
        const float t = 0.1f + 0.1f * i;
        // The slopes are the derivative of sin(6t), so the source curve is smooth and eight
        // samples can follow it closely.
        keys.push_back({t, std::sin(6.0f * t), 6.0f * std::cos(6.0f * t), 6.0f * std::cos(6.0f * t)});
    }
    const AnimationCurve<float> curve = MakePolyCurve(keys);
    PiecewiseCubic poly;
    // False here reports an approximation, not a failure: the form is still filled with eight
    // segments and can be evaluated.
    EXPECT_FALSE(BuildPiecewiseCubic(poly, curve, 2.0f));
    ASSERT_EQ(poly.count, 8);
    EXPECT_EQ(poly.end[7], 1.01f);
    for (int i = 0; i <= 8; ++i)
    {
        const float t = i / 8.0f;
        // The nine sample times i / 8 are the segment borders, where the approximation must agree
        // with the curve almost exactly.
        EXPECT_NEAR(Evaluate(poly, t), 2.0f * HeldValue(curve, t), 1e-5f) << "sample " << i;
    }
    for (int i = 0; i <= 100; ++i)
    {
        const float t = i / 100.0f;
        // Between the samples only closeness is required, hence the much wider tolerance.
        EXPECT_NEAR(Evaluate(poly, t), 2.0f * HeldValue(curve, t), 0.1f) << "t " << t;
    }
}

// The count includes repeated roots, so (x - 1)^3 must report three. A zero polynomial reports
// none, although any x would satisfy it. Leading coefficients below the thresholds are dropped,
// which lowers the degree instead of dividing by a tiny number.
TEST(SolveCubicTest, RootsOfCubicsQuadraticsAndLines)
{
    struct Case
    {
        float a, b, c, d;
        std::vector<float> roots; // in any order
    };
    const Case cases[] = {
        {0, 0, 0, 5, {}},
        {0, 0, 0, 0, {}},
        {1, -6, 11, -6, {1, 2, 3}},   // three real roots
        {1, 0, -1, 0, {-1, 0, 1}},    // three real roots, symmetric
        {2, -4, 2, 0, {0, 1, 1}},     // a double root
        {1, 0, 1, 0, {0}},            // one real root
        {1, 0, 0, 1, {-1}},           // x^3 + 1: the cube root of sqrt(D) - r is 0
        {1, -3, 3, -1, {1, 1, 1}},    // (x - 1)^3
        {0.00005f, 1, -3, 2, {1, 2}}, // a below 0.0001: the quadratic
        {0, 1, 0, 1, {}},
        {0, 0.000005f, 2, -4, {2}}, // b below 0.00001: the line
    };
    for (const Case& c : cases)
    {
        // Prefilled with NaN so that a root counted but never written fails the comparison.
        float roots[3] = {kNaN, kNaN, kNaN};
        const int count = SolveCubic(c.a, c.b, c.c, c.d, roots);
        ASSERT_EQ(count, static_cast<int>(c.roots.size())) << c.a << " " << c.b << " " << c.c << " " << c.d;
        std::vector<float> found(roots, roots + count);
        // The solver promises no order, so both lists are compared in ascending order.
        std::sort(found.begin(), found.end());
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(found[i], c.roots[i], 2e-3f) << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
    // Non-finite coefficients give no root rather than NaN roots a caller would compare with.
    const float bad[][4] = {
        {kNaN, 1, 1, 1}, {1, kNaN, 0, 0}, {kInf, 1, 2, 3}, {0, kInf, 1, 1}, {1, 2, 3, -kInf}};
    for (const auto& c : bad)
    {
        float roots[3];
        const int count = SolveCubic(c[0], c[1], c[2], c[3], roots);
        // Checked before the loop, since a larger count would read past the array.
        ASSERT_LE(count, 3);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(std::isfinite(roots[i]));
    }
    float roots[3];
    EXPECT_EQ(SolveCubic(kNaN, kNaN, kNaN, kNaN, roots), 0);
}

// Extremes can lie between keys. With slopes 4 and -4 over a unit segment between zeros, the cubic
// at its middle is 4 * 0.125 + 4 * 0.125 = 1, though both keys are 0. The ramp ends at time 2, so
// the range covers the keys' whole span and not just [0, 1].
TEST(GetCurveRangeTest, BoundsTakeTheSegmentsExtremesAndEnds)
{
    struct Case
    {
        const char* name;
        std::vector<PolyKey> keys;
        float lo, hi;
    };
    const Case cases[] = {
        {"no key keeps the outputs", {}, -7.0f, 7.0f},
        {"one key", {{0.5f, 3, 0, 0}}, 3, 3},
        {"a bump peaking at 1 between two zeros", {{0, 0, 0, 4}, {1, 0, -4, 0}}, 0, 1},
        {"a ramp", {{0, -1, 0, 0}, {2, 3, 0, 0}}, -1, 3},
        {"a dip and a rise over three keys", {{0, 0, 0, -4}, {1, 0, 4, 4}, {2, 0, -4, 0}}, -1, 1},
    };
    for (const Case& c : cases)
    {
        // Starting values no other case expects, which shows that a curve without keys leaves both
        // outputs untouched.
        float lo = -7.0f;
        float hi = 7.0f;
        GetCurveRange(MakePolyCurve(c.keys), lo, hi);
        EXPECT_NEAR(lo, c.lo, 1e-5f) << c.name;
        EXPECT_NEAR(hi, c.hi, 1e-5f) << c.name;
    }
}

// Mostly checks indices and counts, not values: the results of the evaluations are dropped, and
// the calls matter for the memory they touch.
TEST(PolynomialCurvesTest, NonFiniteAndDegenerateKeysNeverIndexPastTheForms)
{
    const std::vector<std::vector<PolyKey>> curves = {
        {{kNaN, 1, 0, 0}, {0.5f, 2, 0, 0}, {1, 3, 0, 0}},
        {{0, kNaN, kNaN, kNaN}, {1, kInf, 0, 0}},
        {{0, 0, 0, 0}, {kNaN, 1, 0, 0}, {1, 0, 0, 0}},
        {{0.5f, 1, 0, 0}, {0.5f, 2, 0, 0}, {0.5f, 3, 0, 0}},
        {{-kInf, 1, 0, 0}, {kInf, 2, 0, 0}},
        {{-3, 1, 0, 0}, {-2, 2, 0, 0}},
        {{0, 1, kInf, kInf}, {1, 2, -kInf, 0}},
    };
    // Nine NaN times too: the segment count stays within the form.
    std::vector<PolyKey> manyNaN(9, PolyKey{kNaN, 1, 0, 0});
    std::vector<std::vector<PolyKey>> all = curves;
    all.push_back(manyNaN);
    const float times[] = {kNaN, -kInf, kInf, -1.0f, 0.0f, 0.5f, 1.0f, 1.02f};
    for (const std::vector<PolyKey>& keys : all)
    {
        const AnimationCurve<float> curve = MakePolyCurve(keys);
        PiecewiseCubic poly;
        // A NaN scale must also be survived; the next build then overwrites the form with a finite
        // scale for the checks below.
        BuildPiecewiseCubic(poly, curve, kNaN);
        BuildPiecewiseCubic(poly, curve, 1.0f);
        ASSERT_GE(poly.count, 1);
        ASSERT_LE(poly.count, static_cast<int>(PiecewiseCubic::kMaxSegments));
        PiecewiseCubic once = poly;
        PiecewiseCubic twice = poly;
        IntegrateOnce(once);
        IntegrateTwice(twice);
        // Zeroed first because a refused build leaves the form as it was, and the calls below
        // evaluate it either way.
        TwoPieceCubic fast = {};
        BuildTwoPieceCubic(fast, curve, 1.0f);
        TwoPieceCubic fastTwice = fast;
        IntegrateTwice(fastTwice);
        float lo = 0.0f;
        float hi = 0.0f;
        GetCurveRange(curve, lo, hi);
        for (float t : times)
        {
            const int segment = FindSegment(poly, t);
            // A NaN time fails every ordered comparison, so this shows that the search still ends
            // within 0 to count.
            EXPECT_GE(segment, 0);
            EXPECT_LE(segment, poly.count);
            Evaluate(poly, t);
            EvaluateIntegral(once, t);
            EvaluateDoubleIntegral(twice, t);
            Evaluate(fast, t);
            EvaluateDoubleIntegral(fastTwice, t);
            EvaluateCurveReadOnly(curve, t);
        }
        // NaN is answered like a time past the last segment, with 1.
        EXPECT_EQ(EvaluateIntegral(once, kNaN), 1.0f);
    }
    // A damaged count never reads past the eight segments (the address checker watches the reads).
    for (int count : {-5, 0, 9, 1000})
    {
        PiecewiseCubic poly;
        BuildPiecewiseCubic(poly, MakePolyCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}), 1.0f);
        // Overwrites the count of a valid form; the calls that follow have to clamp it themselves.
        poly.count = count;
        IntegrateOnce(poly);
        IntegrateTwice(poly);
        EXPECT_LE(FindSegment(poly, 2.0f), static_cast<int>(PiecewiseCubic::kMaxSegments));
        EXPECT_EQ(EvaluateIntegral(poly, 2.0f), 1.0f);
        Evaluate(poly, 0.5f);
        // A segment starts where the one before it ends, and the first starts at 0. Counts above
        // eight are clamped, so 9 and 1000 both read end[7].
        EXPECT_EQ(GetSegmentStart(poly, count), count <= 0 ? 0.0f : poly.end[std::min(count, 8) - 1]);
    }
}

// Compares against the ordinary Evaluate for nine pairs of modes before and after the keys.
TEST(PolynomialCurvesTest, ReadOnlyEvaluationGivesTheCurvesValueInEveryWrapModeWithoutItsCache)
{
    AnimationCurve<float> curve = MakePolyCurve({{0.2f, 1, 0, 2}, {0.5f, -1, 1, -1}, {0.9f, 0.5f, 3, 0}});
    const int modes[] = {0, 1, 2};
    for (int pre : modes)
        for (int post : modes)
        {
            curve.SetPreInfinityInternal(pre);
            curve.SetPostInfinityInternal(post);
            // Times run from about -2.1 to 2.8 while the keys span 0.2 to 0.9, so both sides are
            // tested over more than two lengths of the curve.
            for (int i = -30; i <= 40; ++i)
            {
                const float t = i * 0.071f;
                // Taken by value before the call, so a changed cache index or time is noticed.
                const AnimationCurve<float>::Cache before = curve.GetCache();
                const float value = EvaluateCurveReadOnly(curve, t);
                EXPECT_EQ(curve.GetCache().index, before.index);
                EXPECT_EQ(curve.GetCache().time, before.time);
                // The reference evaluates a copy; running it on curve would alter the cache that
                // the next step compares.
                AnimationCurve<float> reference = curve;
                EXPECT_EQ(value, reference.Evaluate(t)) << "modes " << pre << " " << post << " t " << t;
            }
        }
    EXPECT_EQ(EvaluateCurveReadOnly(AnimationCurve<float>(), 0.5f), 0.0f);
    EXPECT_EQ(EvaluateCurveReadOnly(MakePolyCurve({{0.3f, 4, 0, 0}}), 0.9f), 4.0f);
}
} // namespace
