#pragma once
// Scalar float helpers shared by the value math: constants, clamps, comparisons and conversions.

#include <cmath>
#include <cstdint>

const float kPI = 3.14159265358979323846f;
const float kTwoPI = 6.2831855f;
const float kDeg2Rad = kPI / 180.0f;
const float kRad2Deg = 180.0f / kPI;

inline float Deg2Rad(float degrees)
{
    return degrees * kDeg2Rad;
}
inline float Rad2Deg(float radians)
{
    return radians * kRad2Deg;
}

template <class T> inline T clamp(T value, T lo, T hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}

inline float clamp01(float value)
{
    // Written so that NaN maps to 0.
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

inline float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

inline float Sqr(float value)
{
    return value * value;
}

inline bool CompareApproximately(float a, float b, float epsilon = 0.000001f)
{
    return std::fabs(a - b) <= epsilon;
}

inline bool IsFinite(float value)
{
    return std::isfinite(value);
}

inline int FloorfToInt(float value)
{
    return static_cast<int>(std::floor(value));
}

// Halves round up: the pixel snapping of text and GUI layout.
inline float Roundf(float value)
{
    return std::floor(value + 0.5f);
}

inline int RoundfToInt(float value)
{
    return static_cast<int>(std::floor(value + 0.5f));
}

// Float in 0..1 to a byte 0..255, rounded; out-of-range and NaN values clamp.
inline uint8_t NormalizedToByte(float value)
{
    return static_cast<uint8_t>(clamp01(value) * 255.0f + 0.5f);
}

inline float ByteToNormalized(uint8_t value)
{
    return static_cast<float>(value) * (1.0f / 255.0f);
}
