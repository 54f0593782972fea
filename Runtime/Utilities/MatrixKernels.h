#pragma once
// 4x4 float matrix kernels over 16 contiguous floats (column-major). Source and destination may be the same
// matrix but must not overlap partially.

void CopyMatrix4x4(const float* source, float* destination);
// destination(row r, column c) = source(row c, column r).
void TransposeMatrix4x4(const float* source, float* destination);
// out = a·b, the column-major product: column j = a's columns 0 .. 3 times b(0 .. 3, j), accumulated in
// that order. All of a and b is read before out is written, so out may be a or b.
void MultiplyMatrices4x4(const float* a, const float* b, float* out);
// The same product in plain scalar code; equal to the vector form bit for bit.
void MultiplyMatrices4x4Scalar(const float* a, const float* b, float* out);
