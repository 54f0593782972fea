#pragma once
// The particle modules' scalar over normalised time: a constant, a curve, a random blend of two curves
// or of two constants, times a scalar. Curves of at most three keys spanning [0, 1] also get a fast
// two-piece polynomial form that the per-particle loops evaluate instead of the curve. A plain value:
// the const operations read only, so any thread may use a curve no one changes meanwhile.

#include <cstdint>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Graphics/ParticleSystem/PolynomialCurves.h"

class RangedCurve
{
public:
    enum Mode
    {
        kModeConstant = 0,
        kModeCurve = 1,
        kModeRandomBetweenCurves = 2,
        kModeRandomBetweenConstants = 3
    };

    // Constant 1.0; maxCurve (0, 1) (1, 1), minCurve (0, 0) (1, 0), both polynomials built from them at
    // scale 1 and the fast form off.
    RangedCurve();

    // t normalised (0..1 along the age or the cycle), r the blend factor in [0, 1] (1 is the upper curve
    // or constant alone).
    float Evaluate(float t, float r) const;
    // Bounds of the value over t in [0, 1] and every r: min <= max even for a negative scalar.
    void GetRange(float& outMin, float& outMax) const;
    // Bounds over t in [0, 1] of the value's integral from 0 to t, and of its double integral (the latter
    // from 20 samples at t = 0.05, 0.10, ..., 1.00).
    void GetIntegralRange(float& outMin, float& outMax) const;
    void GetDoubleIntegralRange(float& outMin, float& outMax) const;

    // Each setter rebuilds the fast form; after editing the fields directly call RebuildFastForm.
    void SetMode(int mode);
    void SetScalar(float scalar);
    void SetMaxCurve(const Keyframe<float>* begin, const Keyframe<float>* end);
    void SetMinCurve(const Keyframe<float>* begin, const Keyframe<float>* end);
    // Modes 1 and 2: both polynomials from maxCurve (mode 1) or from maxCurve and minCurve (mode 2) times
    // the scalar, used when every curve involved qualifies; other modes have no fast form. A mode outside
    // 0 to 3 becomes 0.
    void RebuildFastForm();

    // Fields in their fixed order; the modules' loops read them directly.
    TwoPieceCubic maxPoly;
    TwoPieceCubic minPoly;
    float scalar;
    uint16_t mode;
    bool hasFastForm;
    AnimationCurve<float> maxCurve;
    AnimationCurve<float> minCurve;

private:
    // The piecewise forms of the curves the mode blends, times the scalar.
    void BuildPiecewiseForms(PiecewiseCubic forms[2]) const;
};
