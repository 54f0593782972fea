/*
 * Gives the math tests tolerant comparisons and a slow but plain matrix product to measure the
 * optimised code against. The comparisons report element by element and let the test go on after a
 * failure. ReferenceProduct and GeneralMatrix are used together: the product reads all four rows,
 * and the matrix has a last row that shortcuts for affine matrices would get wrong.
 */
#pragma once
// Shared helpers of the math tests: element-wise expectations and a reference 4x4 product.

#include <gtest/gtest.h>

#include "core-math/Matrix3x3.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"

// The tolerance is absolute, so tests with larger values pass a wider one. NaN in either vector
// fails.
inline void ExpectNear(const Vector3f& expected, const Vector3f& actual, float epsilon = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, epsilon);
    EXPECT_NEAR(expected.y, actual.y, epsilon);
    EXPECT_NEAR(expected.z, actual.z, epsilon);
}

inline void ExpectNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float epsilon = 1e-5f)
{
    // The reported element is a storage index, counted down the columns: element 12 is row 0,
    // column 3.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], epsilon) << "element " << i;
}

inline void ExpectNear(const Matrix3x3f& expected, const Matrix3x3f& actual, float epsilon = 1e-5f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(expected[i], actual[i], epsilon) << "element " << i;
}

// q and -q are the same rotation.
inline void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float epsilon = 1e-5f)
{
    EXPECT_TRUE(CompareRotationApproximately(expected, actual, epsilon))
        << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w
        << ") got (" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ")";
}

// Textbook row-by-column product, computed in double.
inline Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Summing in double leaves a single rounding to float per element, so differences come
            // mainly from the code under test.
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a.Get(r, k)) * static_cast<double>(b.Get(k, c));
            out.Get(r, c) = static_cast<float>(sum);
        }
    return out;
}

// A fixed, well-conditioned general matrix (no affine last row).
inline Matrix4x4f GeneralMatrix()
{
    // Listed column by column, so the last row is elements 3, 7, 11 and 15: 0.25, -0.5, 1, 1.5.
    const float data[16] = {2.0f,  0.5f, -1.0f, 0.25f, 1.0f, 3.0f,  0.0f, -0.5f,
                            -2.0f, 1.0f, 4.0f,  1.0f,  0.5f, -1.5f, 2.0f, 1.5f};
    return Matrix4x4f(data);
}
