/*
 * Copies, transposes and multiplies 4x4 float matrices, with SSE registers where the compiler
 * targets them and plain loops elsewhere. Each kernel reads its whole input into registers or a
 * local array before its first store, which is what lets the destination be the source itself.
 * Unaligned loads and stores are used, so callers need no 16-byte alignment.
 */
#include "Runtime/Utilities/MatrixKernels.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

void CopyMatrix4x4(const float* source, float* destination)
{
#if defined(__SSE__)
    const __m128 c0 = _mm_loadu_ps(source);
    const __m128 c1 = _mm_loadu_ps(source + 4);
    const __m128 c2 = _mm_loadu_ps(source + 8);
    const __m128 c3 = _mm_loadu_ps(source + 12);
    _mm_storeu_ps(destination, c0);
    _mm_storeu_ps(destination + 4, c1);
    _mm_storeu_ps(destination + 8, c2);
    _mm_storeu_ps(destination + 12, c3);
#else
    float copy[16];
    for (int i = 0; i < 16; ++i)
        copy[i] = source[i];
    for (int i = 0; i < 16; ++i)
        destination[i] = copy[i];
#endif
}

void TransposeMatrix4x4(const float* source, float* destination)
{
#if defined(__SSE__)
    __m128 c0 = _mm_loadu_ps(source);
    __m128 c1 = _mm_loadu_ps(source + 4);
    __m128 c2 = _mm_loadu_ps(source + 8);
    __m128 c3 = _mm_loadu_ps(source + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(destination, c0);
    _mm_storeu_ps(destination + 4, c1);
    _mm_storeu_ps(destination + 8, c2);
    _mm_storeu_ps(destination + 12, c3);
#else
    // Everything is read before anything is written, so an in-place transpose works too.
    float copy[16];
    for (int i = 0; i < 16; ++i)
        copy[i] = source[i];
    // Element 1 (row 1, column 0) lands in element 4 (row 0, column 1).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            destination[c * 4 + r] = copy[r * 4 + c];
#endif
}

void MultiplyMatrices4x4(const float* a, const float* b, float* out)
{
#if defined(__SSE__)
    const __m128 a0 = _mm_loadu_ps(a);
    const __m128 a1 = _mm_loadu_ps(a + 4);
    const __m128 a2 = _mm_loadu_ps(a + 8);
    const __m128 a3 = _mm_loadu_ps(a + 12);
    // Both operands are in registers before anything is stored, so out may be either of them.
    __m128 columns[4] = {_mm_loadu_ps(b), _mm_loadu_ps(b + 4), _mm_loadu_ps(b + 8), _mm_loadu_ps(b + 12)};
    for (int c = 0; c < 4; ++c)
    {
        // Each result column depends only on the same column of b, so its slot can be overwritten
        // once it has been copied here.
        const __m128 column = columns[c];
        // The shuffle repeats one component of b's column in all four lanes, to scale a whole
        // column of a.
        __m128 sum = _mm_mul_ps(a0, _mm_shuffle_ps(column, column, _MM_SHUFFLE(0, 0, 0, 0)));
        sum = _mm_add_ps(sum, _mm_mul_ps(a1, _mm_shuffle_ps(column, column, _MM_SHUFFLE(1, 1, 1, 1))));
        sum = _mm_add_ps(sum, _mm_mul_ps(a2, _mm_shuffle_ps(column, column, _MM_SHUFFLE(2, 2, 2, 2))));
        sum = _mm_add_ps(sum, _mm_mul_ps(a3, _mm_shuffle_ps(column, column, _MM_SHUFFLE(3, 3, 3, 3))));
        columns[c] = sum;
    }
    for (int c = 0; c < 4; ++c)
        _mm_storeu_ps(out + c * 4, columns[c]);
#else
    MultiplyMatrices4x4Scalar(a, b, out);
#endif
}

void MultiplyMatrices4x4Scalar(const float* a, const float* b, float* out)
{
    float result[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result[c * 4 + r] = ((a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1]) + a[8 + r] * b[c * 4 + 2]) +
                                a[12 + r] * b[c * 4 + 3];
    for (int i = 0; i < 16; ++i)
        out[i] = result[i];
}
