#pragma once
// What a diffuse surface lit by one directional light looks like on the screen, worked out on the CPU for
// tests that read pixels back: the ambient light plus twice the light's colour times N·L, times the
// surface's colour, then fog. Both the forward-base program of the diffuse shader and its vertex-lit
// fallback (whose combiner doubles the lit colour) give this; only the fog coordinate differs: the
// programs take the clip-space z of each vertex, the fixed-function path its distance from the eye. Fog
// factors are worked out per vertex and interpolated across the triangle, as the GPU does. Colours are in
// gamma space, 0 to 1.

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "core-math/Color.h"
#include "core-math/Vector3.h"

namespace ForwardLightingReference
{
// towardLight is unit length (the light's rotation applied to (0, 0, -1)); lightColor is the light's colour
// times its intensity. Alpha is the surface's.
inline ColorRGBAf DiffuseLit(const ColorRGBAf& albedo, const Vector3f& normal, const Vector3f& towardLight,
                             const ColorRGBAf& lightColor, const ColorRGBAf& ambient)
{
    const float nDotL = std::max(0.0f, Dot(Normalize(normal), towardLight));
    ColorRGBAf lit;
    lit.r = albedo.r * (ambient.r + 2.0f * lightColor.r * nDotL);
    lit.g = albedo.g * (ambient.g + 2.0f * lightColor.g * nDotL);
    lit.b = albedo.b * (ambient.b + 2.0f * lightColor.b * nDotL);
    lit.a = albedo.a;
    return lit;
}

// The share of the surface's own colour left at a fog coordinate (1 no fog, 0 all fog colour), for a fog
// mode as the render settings store it (FogMode).
inline float FogFactor(int mode, float coordinate, float density, float start, float end)
{
    float factor = 1.0f;
    if (mode == kFogLinear)
        factor = std::fabs(end - start) > 0.0001f ? (end - coordinate) / (end - start) : 0.0f;
    else if (mode == kFogExp)
        factor = std::exp(-density * coordinate);
    else if (mode == kFogExp2)
        factor = std::exp(-(density * coordinate) * (density * coordinate));
    return std::min(1.0f, std::max(0.0f, factor));
}

inline ColorRGBAf ApplyFog(const ColorRGBAf& color, const ColorRGBAf& fogColor, float factor)
{
    return ColorRGBAf(fogColor.r + (color.r - fogColor.r) * factor, fogColor.g + (color.g - fogColor.g) * factor,
                      fogColor.b + (color.b - fogColor.b) * factor, color.a);
}

// A value given at a triangle's three vertices at the point of screen-space barycentric weights b, with the
// vertices' clip-space w: interpolated with perspective correction.
inline float InterpolatePerspective(const float values[3], const float b[3], const float w[3])
{
    float sum = 0.0f;
    float weight = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        sum += values[i] * b[i] / w[i];
        weight += b[i] / w[i];
    }
    return sum / weight;
}

// A 0..1 channel as an 8-bit framebuffer stores it.
inline int ToByte(float channel)
{
    return static_cast<int>(std::min(1.0f, std::max(0.0f, channel)) * 255.0f + 0.5f);
}
} // namespace ForwardLightingReference
