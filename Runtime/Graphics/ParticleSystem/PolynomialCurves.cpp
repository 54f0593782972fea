/*
 * Turns animation curves into short runs of cubics in segment-local time, and integrates them in
 * place. A builder yields the value form; IntegrateOnce or IntegrateTwice then rewrites the
 * coefficients, after which only EvaluateIntegral or EvaluateDoubleIntegral respectively fits
 * them. Each polynomial is therefore integrated by one of the two, once. The cubic solver, the
 * range finder and the read-only evaluation stand apart and leave no state behind.
 */
#include "Runtime/Graphics/ParticleSystem/PolynomialCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
typedef AnimationCurve<float> FloatCurve;
typedef FloatCurve::Cache Segment;

// Coefficients run from the cube down: c[0] belongs to u^3 and c[3] is the constant.
inline float Horner(const float* c, float u)
{
    return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
}

inline void SetConstant(float* c, float value)
{
    c[0] = c[1] = c[2] = 0.0f;
    c[3] = value;
}

inline void Include(float value, float& lo, float& hi)
{
    // NaN values never widen the range.
    if (value < lo)
        lo = value;
    if (value > hi)
        hi = value;
}

// A count a caller may have damaged never indexes past the eight segments.
inline int SegmentCount(const PiecewiseCubic& poly)
{
    return std::min(std::max(poly.count, 0), static_cast<int>(PiecewiseCubic::kMaxSegments));
}

inline void Scale(float* c, float scale)
{
    for (int k = 0; k < 4; ++k)
        c[k] *= scale;
}

void ClearPiecewise(PiecewiseCubic& out)
{
    // Leaves one segment of constant 0. Its end lies a little past 1, so that a t of 1, or one
    // rounded slightly above it, still falls inside.
    std::memset(&out, 0, sizeof(out));
    out.count = 1;
    out.end[0] = 1.01f;
}

// The exact form: segments from the keys, constant ones before the first key and after the last.
void BuildPiecewiseFromKeys(PiecewiseCubic& out, const FloatCurve& curve, float scale)
{
    // Clearing first makes an empty curve a constant 0. Nothing below bounds index, so the caller
    // must have checked NeededSegments.
    ClearPiecewise(out);
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    if (n == 1)
    {
        out.coeff[0][3] = scale * curve.GetKey(0).value;
        return;
    }
    const Keyframe<float>& first = curve.GetKey(0);
    const Keyframe<float>& last = curve.GetKey(n - 1);
    int index = 0;
    // Keys at 0.25 and 0.75 give three segments: a constant up to 0.25, the cubic up to 0.75 and a
    // constant after it.
    if (first.time != 0.0f)
    {
        SetConstant(out.coeff[0], first.value);
        out.end[0] = first.time;
        index = 1;
    }
    for (int i = 0; i + 1 < n; ++i, ++index)
    {
        Segment segment;
        curve.ComputeSegmentCoefficients(segment, i, i + 1, 0.0f);
        std::copy(segment.coeff, segment.coeff + 4, out.coeff[index]);
        // GetSegmentStart hands this end to the next segment as its start, so local time 0 falls
        // on the key that segment's coefficients are relative to.
        out.end[index] = curve.GetKey(i + 1).time;
    }
    if (last.time != 1.0f)
    {
        SetConstant(out.coeff[index], last.value);
        ++index;
    }
    out.count = index;
    // Replaces the last key's time, for the same reason as in ClearPiecewise.
    out.end[index - 1] = 1.01f;
    for (int i = 0; i < index; ++i)
        Scale(out.coeff[i], scale);
}

// The curve's value and slope at t, held at the end keys outside them (at least two keys).
void SampleHeld(const FloatCurve& curve, float t, float& value, float& slope)
{
    const int n = curve.GetKeyCount();
    slope = 0.0f;
    // Written as a negation so that a NaN time also takes the held branch instead of reaching the
    // search.
    if (!(t > curve.GetKey(0).time))
    {
        value = curve.GetKey(0).value;
        return;
    }
    if (!(t < curve.GetKey(n - 1).time))
    {
        value = curve.GetKey(n - 1).value;
        return;
    }
    int lhs = 0;
    int rhs = 0;
    // The throwaway cache means the search starts without anything remembered from an earlier
    // lookup.
    curve.FindIndexForSampling(Segment(), t, lhs, rhs);
    Segment segment;
    curve.ComputeSegmentCoefficients(segment, lhs, rhs, 0.0f);
    const float u = t - segment.time;
    const float* c = segment.coeff;
    value = Horner(c, u);
    // The derivative of the cubic at u, which becomes the tangent of a resampled key.
    slope = (3.0f * c[0] * u + 2.0f * c[1]) * u + c[2];
}

int NeededSegments(const FloatCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return 1;
    // Must use the same exact tests against 0 and 1 as BuildPiecewiseFromKeys, or that function
    // could write past the segment array. Keys at 0.1, 0.5 and 1 need 2 + 1 + 0 = 3.
    return (n - 1) + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
}

// Roots of a x^2 + b x + c = 0 appended after count; the thresholds are the cubic solver's.
int SolveQuadratic(double a, double b, double c, double* roots, int count)
{
    // A near-zero a leaves a line, and a near-zero b as well leaves a constant, which reports no
    // roots even when it is 0 everywhere.
    if (std::fabs(a) < 0.00001)
    {
        if (std::fabs(b) > 0.00001)
            roots[count++] = -c / b;
        return count;
    }
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0)
        return count;
    // For x^2 - 3x + 2 the discriminant is 1 and the roots are appended as 2, then 1. A
    // discriminant of 0 appends the same root twice, so the array needs room for two after count.
    const double s = std::sqrt(discriminant);
    roots[count++] = (-b + s) / (2.0 * a);
    roots[count++] = (-b - s) / (2.0 * a);
    return count;
}

// The one real root Cardano's form gives of the depressed cubic y^3 + 3 q y + 2 r = 0 with D >= 0.
double RealCardanoRoot(double q, double r, double D)
{
    const double s = std::sqrt(D);
    // The two cube roots of Cardano's form multiply to -q, so the second is -q / k and needs no
    // cbrt of its own. With q = 0 and r = -4, s is 4, k is 2 and the root is 2.
    const double k = std::cbrt(s - r);
    if (k != 0.0)
        return k - q / k;
    // s == r: q is 0 and the other cube root carries the root (both 0 is the triple root 0).
    const double other = std::cbrt(-s - r);
    return other != 0.0 ? other - q / other : 0.0;
}
} // namespace

bool BuildTwoPieceCubic(TwoPieceCubic& out, const AnimationCurve<float>& curve, float scale)
{
    const int n = curve.GetKeyCount();
    // Both refusals come before out is touched, so a false result leaves it unchanged.
    if (n > 3)
        return false;
    // Two or three keys must span 0 to 1 within the tolerance; the negated form also refuses NaN
    // times. A single key may sit at any time, as it makes a constant.
    if (n >= 2 && !(std::fabs(curve.GetKey(0).time) <= 0.0001f &&
                    std::fabs(curve.GetKey(n - 1).time - 1.0f) <= 0.0001f))
        return false;
    std::memset(&out, 0, sizeof(out));
    // With fewer than three keys the split stays at 1, so piece 1 adds nothing for t up to 1.
    out.split = 1.0f;
    if (n == 0)
        return true;
    if (n == 1)
    {
        out.coeff[0][3] = out.coeff[1][3] = scale * curve.GetKey(0).value;
        return true;
    }
    // Piece 0 from keys 0 and 1; piece 1 from keys 1 and 2, or a copy of piece 0 for two keys.
    Segment first;
    curve.ComputeSegmentCoefficients(first, 0, 1, 0.0f);
    std::copy(first.coeff, first.coeff + 4, out.coeff[0]);
    if (n == 3)
    {
        Segment second;
        curve.ComputeSegmentCoefficients(second, 1, 2, 0.0f);
        std::copy(second.coeff, second.coeff + 4, out.coeff[1]);
        out.split = curve.GetKey(1).time;
    }
    else
        std::copy(first.coeff, first.coeff + 4, out.coeff[1]);
    Scale(out.coeff[0], scale);
    Scale(out.coeff[1], scale);
    return true;
}

bool BuildPiecewiseCubic(PiecewiseCubic& out, const AnimationCurve<float>& curve, float scale)
{
    if (NeededSegments(curve) <= PiecewiseCubic::kMaxSegments)
    {
        BuildPiecewiseFromKeys(out, curve, scale);
        return true;
    }
    // Nine keys at 0, 0.125 and so on up to 1 bound exactly eight segments. These times are exact
    // in floating point, so BuildPiecewiseFromKeys adds no constant segments at the ends.
    const int kSamples = PiecewiseCubic::kMaxSegments + 1;
    Keyframe<float> keys[kSamples];
    for (int i = 0; i < kSamples; ++i)
    {
        keys[i].time = static_cast<float>(i) / static_cast<float>(PiecewiseCubic::kMaxSegments);
        SampleHeld(curve, keys[i].time, keys[i].value, keys[i].inSlope);
        // Equal slopes on both sides make neighbouring segments join smoothly, so a corner or step
        // in the curve is rounded off.
        keys[i].outSlope = keys[i].inSlope;
    }
    FloatCurve sampled;
    sampled.Assign(keys, keys + kSamples);
    BuildPiecewiseFromKeys(out, sampled, scale);
    // False marks an approximation, not a failure: out is filled and usable.
    return false;
}

int FindSegment(const PiecewiseCubic& poly, float t)
{
    const int n = SegmentCount(poly);
    // Ends are inclusive, so a t on a boundary belongs to the left segment, and a t below 0 falls
    // in the first. A t past the last end, or NaN, gives n, which callers must handle before
    // indexing.
    for (int i = 0; i < n; ++i)
        if (t <= poly.end[i])
            return i;
    return n;
}

float GetSegmentStart(const PiecewiseCubic& poly, int segment)
{
    return segment <= 0 ? 0.0f
                        : poly.end[std::min(segment, static_cast<int>(PiecewiseCubic::kMaxSegments)) - 1];
}

float Evaluate(const PiecewiseCubic& poly, float t)
{
    const int n = SegmentCount(poly);
    if (n == 0)
        return 0.0f;
    // Past the last end the last cubic is simply continued.
    const int i = std::min(FindSegment(poly, t), n - 1);
    return Horner(poly.coeff[i], t - GetSegmentStart(poly, i));
}

void IntegrateOnce(PiecewiseCubic& poly)
{
    const int n = SegmentCount(poly);
    for (int i = 0; i < n; ++i)
    {
        // The integral of a segment is u times a cubic with these divided coefficients, so Horner
        // still serves; c[3] needs no division.
        float* c = poly.coeff[i];
        c[0] /= 4.0f;
        c[1] /= 3.0f;
        c[2] /= 2.0f;
    }
    if (n > 0)
        poly.integral[0] = 0.0f;
    for (int i = 1; i < n; ++i)
    {
        // integral[i] holds the area of all segments before i. A constant 2 that ends at 0.5 gives
        // integral[1] = 0.5 x 2 = 1.
        const float length = poly.end[i - 1] - GetSegmentStart(poly, i - 1);
        poly.integral[i] = poly.integral[i - 1] + length * Horner(poly.coeff[i - 1], length);
    }
}

void IntegrateTwice(PiecewiseCubic& poly)
{
    const int n = SegmentCount(poly);
    float once[PiecewiseCubic::kMaxSegments][4];
    for (int i = 0; i < n; ++i)
    {
        // c and twice point at the same four floats, so the single-integral form has to be saved
        // before they are overwritten.
        const float* c = poly.coeff[i];
        once[i][0] = c[0] / 4.0f;
        once[i][1] = c[1] / 3.0f;
        once[i][2] = c[2] / 2.0f;
        once[i][3] = c[3];
        float* twice = poly.coeff[i];
        // Integrating twice turns u^3 into u^5 / 20, u^2 into u^4 / 12, u into u^3 / 6 and 1 into
        // u^2 / 2; the common u^2 is multiplied back in on evaluation.
        twice[0] = c[0] / 20.0f;
        twice[1] = c[1] / 12.0f;
        twice[2] = c[2] / 6.0f;
        twice[3] = c[3] / 2.0f;
    }
    if (n > 0)
        poly.integral[0] = poly.doubleIntegral[0] = 0.0f;
    for (int i = 1; i < n; ++i)
    {
        const float length = poly.end[i - 1] - GetSegmentStart(poly, i - 1);
        poly.integral[i] = poly.integral[i - 1] + length * Horner(once[i - 1], length);
        // The area gathered so far acts as a constant over this segment, hence its product with
        // length. For a constant 2 in segments of 0.5, doubleIntegral[1] is 0.25 and
        // doubleIntegral[2] is 0.25 + 1 x 0.5 + 0.25 = 1.
        poly.doubleIntegral[i] = poly.doubleIntegral[i - 1] + poly.integral[i - 1] * length +
                                 length * length * Horner(poly.coeff[i - 1], length);
    }
}

void IntegrateOnce(TwoPieceCubic& poly)
{
    for (float* c : poly.coeff)
    {
        c[0] /= 4.0f;
        c[1] /= 3.0f;
        c[2] /= 2.0f;
    }
}

void IntegrateTwice(TwoPieceCubic& poly)
{
    const float s = poly.split;
    const float* c0 = poly.coeff[0];
    // The full area of piece 0, taken before the loop below rewrites the coefficients it is
    // computed from.
    poly.firstPieceIntegral = s * (((c0[0] * s / 4.0f + c0[1] / 3.0f) * s + c0[2] / 2.0f) * s + c0[3]);
    for (float* c : poly.coeff)
    {
        c[0] /= 20.0f;
        c[1] /= 12.0f;
        c[2] /= 6.0f;
        c[3] /= 2.0f;
    }
}

float EvaluateIntegral(const PiecewiseCubic& poly, float t)
{
    const int i = FindSegment(poly, t);
    // Past the last segment the answer is a flat 1, whatever area the curve has; a count of 0 ends
    // here too.
    if (i >= SegmentCount(poly))
        return 1.0f;
    const float u = t - GetSegmentStart(poly, i);
    return poly.integral[i] + u * Horner(poly.coeff[i], u);
}

float EvaluateDoubleIntegral(const PiecewiseCubic& poly, float t)
{
    const int i = FindSegment(poly, t);
    if (i >= SegmentCount(poly))
        return 1.0f;
    const float u = t - GetSegmentStart(poly, i);
    return u * poly.integral[i] + poly.doubleIntegral[i] + u * u * Horner(poly.coeff[i], u);
}

float EvaluateIntegral(const TwoPieceCubic& poly, float t)
{
    // v stops at the split and u stays 0 until then, so the first term freezes at the full area of
    // piece 0 while the second grows. With a split of 0.5, t = 0.75 gives v = 0.5 and u = 0.25.
    const float v = std::min(t, poly.split);
    const float u = std::max(t - poly.split, 0.0f);
    return v * Horner(poly.coeff[0], v) + u * Horner(poly.coeff[1], u);
}

float EvaluateDoubleIntegral(const TwoPieceCubic& poly, float t)
{
    const float v = std::min(t, poly.split);
    const float u = std::max(t - poly.split, 0.0f);
    // The middle term carries the area of piece 0 across the time spent in piece 1, so
    // IntegrateTwice must have set firstPieceIntegral.
    return v * v * Horner(poly.coeff[0], v) + u * poly.firstPieceIntegral + u * u * Horner(poly.coeff[1], u);
}

int SolveCubic(float af, float bf, float cf, float df, float roots[3])
{
    const double a = af;
    const double b = bf;
    const double c = cf;
    const double d = df;
    double found[3];
    int count = 0;
    if (std::fabs(a) >= 0.0001)
    {
        // Substituting x = y - p removes the square term and leaves y^3 + 3 q y + 2 r = 0. For x^3
        // - 6x^2 + 11x - 6, p is -2, q is -1/3, r is 0 and D is -1/27.
        const double p = b / a / 3.0;
        const double q = (c / a) / 3.0 - p * p;
        const double r = p * p * p - (c / a) * p / 2.0 + (d / a) / 2.0;
        const double D = q * q * q + r * r;
        double root;
        if (D >= 0.0)
            root = -p + RealCardanoRoot(q, r, D);
        else
        {
            // D below 0 forces q below 0, so the square root is real and m is not 0. In the
            // example phi is a quarter turn and the root comes out as 3.
            const double m = std::sqrt(-q * q * q);
            // Rounding may carry the cosine a little past +-1, where acos has no value.
            const double phi = std::acos(std::min(1.0, std::max(-1.0, -r / m)));
            const double n = std::cbrt(m);
            root = (n - q / n) * std::cos(phi / 3.0) - p;
        }
        found[count++] = root;
        // Divides the found root out, leaving a x^2 + o x + e. In the example that is x^2 - 3x +
        // 2, which adds the roots 2 and 1.
        const double o = a * root + b;
        const double e = root * o + c;
        const double discriminant = o * o - 4.0 * a * e;
        if (discriminant >= 0.0)
        {
            const double s = std::sqrt(discriminant);
            found[count++] = (-o + s) / (2.0 * a);
            found[count++] = (-o - s) / (2.0 * a);
        }
    }
    else
        count = SolveQuadratic(b, c, d, found, 0);
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        // Narrowing to float may overflow, so the finite test follows it. The kept roots are
        // neither sorted nor limited to a range, and a repeated root may appear more than once.
        const float root = static_cast<float>(found[i]);
        if (std::isfinite(root))
            roots[kept++] = root;
    }
    return kept;
}

void GetCurveRange(const AnimationCurve<float>& curve, float& outMin, float& outMax)
{
    const int n = curve.GetKeyCount();
    // An empty curve leaves both outputs as the caller set them.
    if (n == 0)
        return;
    outMin = outMax = curve.GetKey(0).value;
    for (int i = 0; i + 1 < n; ++i)
    {
        Segment segment;
        curve.ComputeSegmentCoefficients(segment, i, i + 1, 0.0f);
        const float* c = segment.coeff;
        const float length = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        // Extremes where the slope 3a u^2 + 2b u + c is 0.
        double u[2];
        // For the segment u - u^2 of length 1 the slope is 1 - 2u, solved as a line: the extreme
        // at 0.5 raises the maximum to 0.25 although both ends are 0.
        const int extremes = SolveQuadratic(3.0 * c[0], 2.0 * c[1], c[2], u, 0);
        for (int k = 0; k < extremes; ++k)
        {
            const float at = static_cast<float>(u[k]);
            if (at >= 0.0f && at < length)
                Include(Horner(c, at), outMin, outMax);
        }
        // Each segment's end is taken here; its start is the previous segment's end or the first
        // key.
        Include(Horner(c, length), outMin, outMax);
    }
}

float EvaluateCurveReadOnly(const AnimationCurve<float>& curve, float t)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return curve.GetKey(0).value;
    const float first = curve.GetKey(0).time;
    const float last = curve.GetKey(n - 1).time;
    bool repeat = false;
    // A t exactly on the last key counts as outside, so the curve's end mode decides its value.
    if (t >= last || t < first)
    {
        const bool after = t >= last;
        const int mode = after ? curve.GetPostInfinityInternal() : curve.GetPreInfinityInternal();
        if (mode == 2)
            return curve.GetKey(after ? n - 1 : 0).value;
        if (mode != 1)
            return curve.EvaluateWithoutCache(t);
        repeat = true;
    }
    float at = t;
    float offset = 0.0f;
    if (repeat)
    {
        const float period = last - first;
        // Keys that span no time cannot be wrapped, as the period is divided by below.
        if (!(period > 0.0f))
            return curve.EvaluateWithoutCache(t);
        // floor wraps in both directions. With keys from 1 to 3, t = 6.5 gives at = 2.5 and offset
        // = 4, and t = 0.5 gives at = 2.5 and offset = -2.
        at = first + ((t - first) - period * std::floor((t - first) / period));
        offset = t - at;
    }
    int lhs = 0;
    int rhs = 0;
    curve.FindIndexForSampling(Segment(), at, lhs, rhs);
    Segment segment;
    // The offset shifts the segment into the repetition that t lies in, which is why the unwrapped
    // t is used in the last line.
    curve.ComputeSegmentCoefficients(segment, lhs, rhs, offset);
    return Horner(segment.coeff, t - segment.time);
}
