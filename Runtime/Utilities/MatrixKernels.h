#pragma once
// 4x4 float matrix kernels over 16 contiguous floats (column-major). Source and destination may be the same
// matrix but must not overlap partially.

void CopyMatrix4x4(const float* source, float* destination);
// destination(row r, column c) = source(row c, column r).
void TransposeMatrix4x4(const float* source, float* destination);
// out = a·b, the column-major product. All of b is read before out is written, so out may be b; out must
// not be a.
void MultiplyMatrices4x4(const float* a, const float* b, float* out);
