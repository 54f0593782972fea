/*
 * Evaluates a value over normalised time from a constant, one curve or a random blend of two, and
 * finds bounds for that value and for its single and double integrals. The curves, mode and scalar
 * are the source data; RebuildFastForm derives the two polynomials and hasFastForm from them, so
 * it has to run after a change to any of these, as the setters do. Evaluate and the integral
 * ranges use the polynomials while the flag is set, and otherwise fall back to the curves or to
 * piecewise forms built on the spot.
 */
#include "Runtime/Graphics/ParticleSystem/RangedCurve.h"

#include <algorithm>
#include <limits>

namespace
{
// Two separate tests, since the first value put into an empty range (lo = infinity, hi =
// -infinity) has to set both ends. A NaN fails both comparisons and leaves the range alone.
inline void Include(float value, float& lo, float& hi)
{
    if (value < lo)
        lo = value;
    if (value > hi)
        hi = value;
}

void SetTwoKeys(AnimationCurve<float>& curve, float value)
{
    const Keyframe<float> keys[2] = {Keyframe<float>(0.0f, value), Keyframe<float>(1.0f, value)};
    curve.Assign(keys, keys + 2);
}

// The curve's range times the scalar, ordered; an empty curve's value is 0 everywhere.
void ScaledCurveRange(const AnimationCurve<float>& curve, float scalar, float& lo, float& hi)
{
    // GetCurveRange leaves its outputs untouched for a curve without keys, so these zeros become
    // that curve's range.
    float a = 0.0f;
    float b = 0.0f;
    GetCurveRange(curve, a, b);
    a *= scalar;
    b *= scalar;
    // A negative scalar swaps the ends: 0.2 to 1 times -2 gives -0.4 and -2, reordered to -2 and
    // -0.4.
    lo = std::min(a, b);
    hi = std::max(a, b);
}

// The once-integrated two-piece form's extremes over [0, 1]: piece ends and the integral's stationary points.
void IncludeIntegralRange(const TwoPieceCubic& integrated, float& lo, float& hi)
{
    const float split = std::min(std::max(integrated.split, 0.0f), 1.0f);
    Include(EvaluateIntegral(integrated, 0.0f), lo, hi);
    Include(EvaluateIntegral(integrated, split), lo, hi);
    Include(EvaluateIntegral(integrated, 1.0f), lo, hi);
    const float pieceStart[2] = {0.0f, split};
    const float pieceLength[2] = {split, 1.0f - split};
    for (int piece = 0; piece < 2; ++piece)
    {
        const float* c = integrated.coeff[piece];
        float roots[3];
        // The integral's slope is the curve itself, recovered here by the factors 4, 3, 2 and 1,
        // so the roots are the times where the curve crosses zero. They are in the piece's local
        // time and count only inside the piece.
        const int count = SolveCubic(4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3], roots);
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && roots[k] <= pieceLength[piece])
                Include(EvaluateIntegral(integrated, pieceStart[piece] + roots[k]), lo, hi);
    }
}

void IncludeIntegralRange(const PiecewiseCubic& integrated, float& lo, float& hi)
{
    const int n = std::min(std::max(integrated.count, 0), static_cast<int>(PiecewiseCubic::kMaxSegments));
    for (int i = 0; i < n; ++i)
    {
        const float start = GetSegmentStart(integrated, i);
        const float from = std::max(start, 0.0f);
        const float to = std::min(integrated.end[i], 1.0f);
        // Skips segments wholly outside 0 to 1; the negated test also skips a NaN bound.
        if (!(from <= to))
            continue;
        const float* c = integrated.coeff[i];
        const auto valueAt = [&](float t)
        {
            // Uses segment i directly: at a segment's start time FindSegment would pick the
            // segment before it, whose end is that same time.
            const float u = t - start;
            return integrated.integral[i] + u * (((c[0] * u + c[1]) * u + c[2]) * u + c[3]);
        };
        Include(valueAt(from), lo, hi);
        Include(valueAt(to), lo, hi);
        float roots[3];
        const int count = SolveCubic(4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3], roots);
        for (int k = 0; k < count; ++k)
        {
            const float t = start + roots[k];
            if (t >= from && t <= to)
                Include(valueAt(t), lo, hi);
        }
    }
}

template <class Form> void IncludeDoubleIntegralSamples(const Form& integrated, float& lo, float& hi)
{
    // Sampled rather than solved, so an extreme between two steps of 0.05 is seen only through its
    // neighbours.
    for (int k = 1; k <= 20; ++k)
        Include(EvaluateDoubleIntegral(integrated, static_cast<float>(k) * 0.05f), lo, hi);
}
} // namespace

RangedCurve::RangedCurve() : scalar(1.0f), mode(kModeConstant), hasFastForm(false)
{
    SetTwoKeys(maxCurve, 1.0f);
    SetTwoKeys(minCurve, 0.0f);
    BuildTwoPieceCubic(maxPoly, maxCurve, 1.0f);
    BuildTwoPieceCubic(minPoly, minCurve, 1.0f);
}

float RangedCurve::Evaluate(float t, float r) const
{
    switch (mode)
    {
    case kModeRandomBetweenConstants:
    {
        const float lower = minCurve.GetKeyCount() > 0 ? minCurve.GetKey(0).value : 0.0f;
        const float upper = maxCurve.GetKeyCount() > 0 ? maxCurve.GetKey(0).value : 0.0f;
        // With scalar 2, lower 1, upper 3 and r = 0.25 this gives 0.75 * 2 * 1 + 0.25 * 2 * 3 = 3.
        return (1.0f - r) * scalar * lower + r * scalar * upper;
    }
    case kModeCurve:
    case kModeRandomBetweenCurves:
        // The scalar is already in the polynomials' coefficients and must not be applied again. In
        // curve mode both polynomials are equal, so r has no effect.
        if (hasFastForm)
            return (1.0f - r) * ::Evaluate(minPoly, t) + r * ::Evaluate(maxPoly, t);
        if (mode == kModeCurve)
            return scalar * EvaluateCurveReadOnly(maxCurve, t);
        return r * scalar * EvaluateCurveReadOnly(maxCurve, t) +
               (1.0f - r) * scalar * EvaluateCurveReadOnly(minCurve, t);
    default:
        return scalar;
    }
}

void RangedCurve::GetRange(float& outMin, float& outMax) const
{
    ScaledCurveRange(maxCurve, scalar, outMin, outMax);
    if (mode == kModeRandomBetweenCurves || mode == kModeRandomBetweenConstants)
    {
        float lo;
        float hi;
        ScaledCurveRange(minCurve, scalar, lo, hi);
        // With r in [0, 1] a blend lies between its two ends, so the union of both ranges covers
        // every r.
        outMin = std::min(outMin, lo);
        outMax = std::max(outMax, hi);
    }
}

void RangedCurve::BuildPiecewiseForms(PiecewiseCubic forms[2]) const
{
    // Without a blend the second form repeats maxCurve, so callers can loop over both forms in any
    // mode.
    const bool blends = mode == kModeRandomBetweenCurves || mode == kModeRandomBetweenConstants;
    BuildPiecewiseCubic(forms[0], maxCurve, scalar);
    BuildPiecewiseCubic(forms[1], blends ? minCurve : maxCurve, scalar);
}

void RangedCurve::GetIntegralRange(float& outMin, float& outMax) const
{
    float lo = std::numeric_limits<float>::infinity();
    float hi = -lo;
    if (hasFastForm)
    {
        // Copies, because integration rewrites coefficients in place and Evaluate still needs the
        // plain polynomials.
        TwoPieceCubic polys[2] = {maxPoly, minPoly};
        for (TwoPieceCubic& poly : polys)
        {
            IntegrateOnce(poly);
            IncludeIntegralRange(poly, lo, hi);
        }
    }
    else
    {
        PiecewiseCubic forms[2];
        BuildPiecewiseForms(forms);
        for (PiecewiseCubic& form : forms)
        {
            IntegrateOnce(form);
            IncludeIntegralRange(form, lo, hi);
        }
    }
    outMin = lo;
    outMax = hi;
}

void RangedCurve::GetDoubleIntegralRange(float& outMin, float& outMax) const
{
    float lo = std::numeric_limits<float>::infinity();
    float hi = -lo;
    if (hasFastForm)
    {
        TwoPieceCubic polys[2] = {maxPoly, minPoly};
        for (TwoPieceCubic& poly : polys)
        {
            IntegrateTwice(poly);
            IncludeDoubleIntegralSamples(poly, lo, hi);
        }
    }
    else
    {
        PiecewiseCubic forms[2];
        BuildPiecewiseForms(forms);
        for (PiecewiseCubic& form : forms)
        {
            IntegrateTwice(form);
            IncludeDoubleIntegralSamples(form, lo, hi);
        }
    }
    outMin = lo;
    outMax = hi;
}

void RangedCurve::SetMode(int newMode)
{
    // The cast turns -1 into 65535, which RebuildFastForm then resets to constant mode.
    mode = static_cast<uint16_t>(newMode);
    RebuildFastForm();
}

void RangedCurve::SetScalar(float newScalar)
{
    scalar = newScalar;
    RebuildFastForm();
}

void RangedCurve::SetMaxCurve(const Keyframe<float>* begin, const Keyframe<float>* end)
{
    maxCurve.Assign(begin, end);
    RebuildFastForm();
}

void RangedCurve::SetMinCurve(const Keyframe<float>* begin, const Keyframe<float>* end)
{
    minCurve.Assign(begin, end);
    RebuildFastForm();
}

void RangedCurve::RebuildFastForm()
{
    if (mode > kModeRandomBetweenConstants)
        mode = kModeConstant;
    // Cleared first, so a curve that does not qualify leaves the flag off and the old polynomials
    // unused.
    hasFastForm = false;
    if (mode == kModeCurve)
    {
        TwoPieceCubic poly;
        if (BuildTwoPieceCubic(poly, maxCurve, scalar))
        {
            maxPoly = minPoly = poly;
            hasFastForm = true;
        }
    }
    else if (mode == kModeRandomBetweenCurves)
    {
        TwoPieceCubic upper;
        TwoPieceCubic lower;
        // Built into locals and stored only when both succeed, so maxPoly and minPoly change as a
        // pair.
        if (BuildTwoPieceCubic(upper, maxCurve, scalar) && BuildTwoPieceCubic(lower, minCurve, scalar))
        {
            maxPoly = upper;
            minPoly = lower;
            hasFastForm = true;
        }
    }
}
