#pragma once
// Polynomial companions of a float AnimationCurve for the particle modules, over normalised time t in
// [0, 1]: TwoPieceCubic, two cubics split at one time, for per-particle evaluation at the cost of one
// comparison; PiecewiseCubic, up to eight cubic segments, for closed-form integrals and bounds. Both are
// plain values and every function here is pure: safe on any thread for data no one writes meanwhile.
// Coefficients are (a, b, c, d) of ((a u + b) u + c) u + d in the segment's local time u.

#include "Runtime/Animation/AnimationCurve.h"

struct TwoPieceCubic
{
    // coeff[0]: the piece for t <= split, in t; coeff[1]: the piece for t > split, in t - split.
    float coeff[2][4];
    float split;
    // The first piece's integral over [0, split]; written by IntegrateTwice only.
    float firstPieceIntegral;
};

struct PiecewiseCubic
{
    enum
    {
        kMaxSegments = 8
    };
    // Segment i covers (end[i - 1], end[i]]; segment 0 starts at 0. The last segment ends at 1.01 so that
    // t = 1 and values a little past it still fall inside.
    float coeff[kMaxSegments][4];
    float integral[kMaxSegments];       // integral at each segment start
    float doubleIntegral[kMaxSegments]; // double integral at each segment start
    float end[kMaxSegments];
    int count;
};

// The fast form: true and out built when the curve has at most one key, or two or three keys starting
// within 0.0001 of 0 and ending within 0.0001 of 1; false and out unchanged otherwise.
bool BuildTwoPieceCubic(TwoPieceCubic& out, const AnimationCurve<float>& curve, float scale);
// Inline: the per-particle loops call it once or twice per particle.
inline float Evaluate(const TwoPieceCubic& poly, float t)
{
    const int piece = t <= poly.split ? 0 : 1;
    const float u = piece == 0 ? t : t - poly.split;
    const float* c = poly.coeff[piece];
    return ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
}

// True when the curve's keys fit the eight segments. A curve needing more is sampled instead: nine keys
// at t = 0, 1/8, ..., 1 with the curve's value and slope there (held at the end keys outside them, as
// the exact form does), and the result is false.
bool BuildPiecewiseCubic(PiecewiseCubic& out, const AnimationCurve<float>& curve, float scale);
// The first segment whose end is not below t; count when t lies beyond the last end or is NaN.
int FindSegment(const PiecewiseCubic& poly, float t);
float GetSegmentStart(const PiecewiseCubic& poly, int segment);
// The plain value of a form not integrated; beyond the last end the last segment goes on.
float Evaluate(const PiecewiseCubic& poly, float t);

// Integration rewrites the coefficients in place: integrate an untouched form once or twice, then
// evaluate with the matching function.
void IntegrateOnce(PiecewiseCubic& poly);
void IntegrateTwice(PiecewiseCubic& poly);
void IntegrateOnce(TwoPieceCubic& poly);
void IntegrateTwice(TwoPieceCubic& poly);
// Piecewise forms answer 1.0 beyond their last end time.
float EvaluateIntegral(const PiecewiseCubic& poly, float t);
float EvaluateDoubleIntegral(const PiecewiseCubic& poly, float t);
float EvaluateIntegral(const TwoPieceCubic& poly, float t);
float EvaluateDoubleIntegral(const TwoPieceCubic& poly, float t);

// The real roots of a x^3 + b x^2 + c x + d = 0 (a quadratic or linear one when the leading coefficients
// are about 0), computed in double precision; answers their count (0 to 3). Non-finite roots are dropped.
int SolveCubic(float a, float b, float c, float d, float roots[3]);

// The curve's bounds over its keys' span, from the first key and each segment's extremes and end; one key
// gives its value for both; without keys both outputs keep what they held.
void GetCurveRange(const AnimationCurve<float>& curve, float& outMin, float& outMax);

// AnimationCurve::Evaluate's value without touching the curve's segment caches (so several threads may
// read one curve).
float EvaluateCurveReadOnly(const AnimationCurve<float>& curve, float t);
