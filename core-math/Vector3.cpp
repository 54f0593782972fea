/*
 * Normalises a vector through the ratios of its components to the largest one; the short form
 * calls the full one and drops the inverse length.
 */
#include "core-math/Vector3.h"

#include <cmath>

namespace
{
const float kRobustEpsilon = 0.00001f;

float SignedOrZero(float value)
{
    return std::fabs(value) < kRobustEpsilon ? 0.0f : value;
}
} // namespace

void NormalizeRobust(const Vector3f& input, Vector3f& output, float& inverseLength)
{
    const float c[3] = {SignedOrZero(input.x), SignedOrZero(input.y), SignedOrZero(input.z)};
    const float a[3] = {std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])};
    if (a[0] == 0.0f && a[1] == 0.0f && a[2] == 0.0f)
    {
        output = Vector3f(0.0f, 1.0f, 0.0f);
        inverseLength = 0.0f;
        return;
    }

    // Ties go to the earlier axis.
    int major = 0;
    if (a[1] > a[major])
        major = 1;
    if (a[2] > a[major])
        major = 2;
    const int other0 = (major + 1) % 3;
    const int other1 = (major + 2) % 3;

    // Dividing by the largest component first keeps the squares away from underflow and overflow.
    const float largest = a[major];
    const float u = c[other0] / largest;
    const float w = c[other1] / largest;
    const float s = 1.0f / std::sqrt(1.0f + u * u + w * w);

    float result[3];
    // Dividing by the absolute value left u and w their signs, so only the major component needs
    // its sign restored.
    result[major] = c[major] < 0.0f ? -s : s;
    result[other0] = u * s;
    result[other1] = w * s;
    output = Vector3f(result[0], result[1], result[2]);
    // For (3, 0, 4) the largest is 4, u = 0.75 and s = 0.8, giving (0.6, 0, 0.8) and 0.8 / 4 =
    // 0.2, one over the length 5.
    inverseLength = s / largest;
}

Vector3f NormalizeRobust(const Vector3f& input)
{
    Vector3f output;
    float inverseLength;
    NormalizeRobust(input, output, inverseLength);
    return output;
}
