/*
 * Times 4x4 matrix products and inverses and prints two ratios: the library product against a
 * scalar triple loop, and the affine inverse against the full one. The inputs all come from
 * MakeMatrix, so both sides of a ratio work on equal matrices. The loops pass inputs and results
 * through DoNotOptimize, without which the compiler could compute a constant result once or drop
 * it. main prints the ratios after the run, when the reporter has the timings.
 */
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/RatioReporter.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"

namespace
{
// Built from translation, rotation and scale, so the matrix is affine and suits both inverses. No
// scale factor is zero, which keeps it invertible. The seed changes the x translation and one
// rotation angle.
Matrix4x4f MakeMatrix(float seed)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(seed, 2.0f, -1.0f), EulerToQuaternion(Vector3f(0.3f, seed, 1.0f)),
             Vector3f(1.0f, 2.0f, 0.5f));
    return m;
}

// The baseline: the textbook triple loop.
void PlainProduct(const float* a, const float* b, float* out)
{
    // Elements are stored column by column, with row r of column c at c * 4 + r. For c = 1 and r =
    // 2, out[6] = a[2] * b[4] + a[6] * b[5] + a[10] * b[6] + a[14] * b[7]. out must not overlap a
    // or b, as they are still read after the first elements are written.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

void BM_PlainMatrixProduct(benchmark::State& state)
{
    Matrix4x4f a = MakeMatrix(0.5f), b = MakeMatrix(1.5f), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        PlainProduct(a.m_Data, b.m_Data, out.m_Data);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PlainMatrixProduct);

void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    Matrix4x4f a = MakeMatrix(0.5f), b = MakeMatrix(1.5f), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        MultiplyMatrices4x4(&a, &b, &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MultiplyMatrices4x4);

void BM_InvertMatrix4x4Full(benchmark::State& state)
{
    Matrix4x4f m = MakeMatrix(0.5f), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(InvertMatrix4x4Full(m, out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_InvertMatrix4x4Full);

void BM_InvertAffineMatrix4x4(benchmark::State& state)
{
    // The same seed as in the full inverse, so the ratio compares the two methods on one matrix.
    Matrix4x4f m = MakeMatrix(0.5f), out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(InvertAffineMatrix4x4(m, out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_InvertAffineMatrix4x4);
} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Vector-unit 4x4 product", "BM_MultiplyMatrices4x4", "BM_PlainMatrixProduct");
    reporter.PrintRatio("Affine inverse", "BM_InvertAffineMatrix4x4", "BM_InvertMatrix4x4Full");
    benchmark::Shutdown();
    return 0;
}
