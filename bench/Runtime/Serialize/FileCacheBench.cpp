// Whole-file reads through FileCacherRead and the read cursor against memcpy and fread of the same bytes,
// measured in the same run; the ratios are printed last.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/CacheWrapReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "bench/RatioReporter.h"

namespace
{
// Writes one block of patterned bytes to a temporary file and times several ways of getting them
// back into memory or summing them as 4-byte values. main fills the path and the bytes before any
// benchmark runs, and all the bodies only read them. The file benchmarks open and close the file
// in every iteration, so that cost is part of both sides of a file-to-file ratio. The results meet
// in the reporter, which main queries by benchmark name.
const size_t kFileSize = 16 * 1024 * 1024;
// The file is not a whole number of blocks: 16,777,216 bytes are 2,340 blocks and a tail of 4,096
// bytes, so a full read also covers a partial block. A block holds exactly 1,792 4-byte values, so
// none straddles two blocks.
const size_t kBlockSize = 7168;

std::string s_Path;
// Both the file's content and the source of the memcpy baseline, so the two move the same bytes.
std::vector<uint8_t> s_Bytes;

void BM_Memcpy(benchmark::State& state)
{
    // Allocated outside the timed loop, so neither the allocation nor the vector's zero fill is
    // measured.
    std::vector<uint8_t> out(kFileSize);
    for (auto _ : state)
    {
        std::memcpy(out.data(), s_Bytes.data(), kFileSize);
        // Exposing the pointer and then clobbering memory makes the compiler treat the copied
        // bytes as read, so it cannot drop the copy.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Memcpy);

void BM_Fread(benchmark::State& state)
{
    std::vector<uint8_t> out(kFileSize);
    for (auto _ : state)
    {
        FILE* file = fopen(s_Path.c_str(), "rb");
        const size_t read = fread(out.data(), 1, kFileSize, file);
        fclose(file);
        benchmark::DoNotOptimize(read);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Fread);

// Open, one bulk read of the whole file through the cursor, close: the whole blocks bypass the cache.
void BM_FileCacherReadRange(benchmark::State& state)
{
    std::vector<uint8_t> out(kFileSize);
    for (auto _ : state)
    {
        // Built inside the loop to match the fopen and fclose of BM_Fread. It is declared before
        // the cursor, so it is also destroyed after the cursor that reads from it.
        FileCacherRead reader(s_Path, kBlockSize, 2);
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, kFileSize);
        cursor.ReadRange(out.data(), kFileSize);
        benchmark::DoNotOptimize(cursor.End());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_FileCacherReadRange);

// The file as 4-byte values through the cursor's inline path, block by block through the cache.
void BM_FileCacherReadValues(benchmark::State& state)
{
    for (auto _ : state)
    {
        FileCacherRead reader(s_Path, kBlockSize, 2);
        CacheWrapReader cursor;
        cursor.Begin(reader, 0, kFileSize);
        // Adding up every value keeps the reads from being optimized away; the unsigned sum simply
        // wraps around on overflow.
        uint32_t sum = 0;
        for (size_t i = 0; i < kFileSize / 4; ++i)
        {
            uint32_t value;
            cursor.Read(value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(cursor.End());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_FileCacherReadValues);

// The same sum over fread bytes in memory: the baseline of the value reads.
void BM_FreadValues(benchmark::State& state)
{
    std::vector<uint8_t> out(kFileSize);
    for (auto _ : state)
    {
        FILE* file = fopen(s_Path.c_str(), "rb");
        const size_t read = fread(out.data(), 1, kFileSize, file);
        fclose(file);
        uint32_t sum = 0;
        // Bounded by what fread returned, so only whole values are added: with 10 bytes read, the
        // loop would take offsets 0 and 4 and stop at 8.
        for (size_t i = 0; i + 4 <= read; i += 4)
        {
            uint32_t value;
            // Copying through memcpy reads the value without breaking aliasing or alignment rules,
            // and compilers usually turn it into a single load.
            std::memcpy(&value, out.data() + i, 4);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_FreadValues);

} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    // mkdtemp replaces the X's in place, so this must be a writable array. The returned folder
    // points into it, so it has to live until the folder is deleted at the end.
    char pattern[] = "/tmp/halvo-serialize-bench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        return 1;
    s_Path = AppendPathName(folder, "data.bytes");
    s_Bytes.resize(kFileSize);
    // The cast keeps the low 8 bits: byte 36 is 255 and byte 37 is 262 - 256 = 6. As 7 is odd,
    // each run of 256 bytes holds every byte value once.
    for (size_t i = 0; i < kFileSize; ++i)
        s_Bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    if (!WriteBytesToFile(s_Bytes.data(), s_Bytes.size(), s_Path))
        return 1;

    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    // The same measurement is set against two baselines: fread also pays for opening and reading
    // the file, while memcpy shows the bare cost of moving the bytes.
    reporter.PrintRatio("Whole file through FileCacherRead", "BM_FileCacherReadRange", "BM_Fread");
    reporter.PrintRatio("Whole file through FileCacherRead", "BM_FileCacherReadRange", "BM_Memcpy");
    reporter.PrintRatio("4-byte values through the cursor", "BM_FileCacherReadValues", "BM_FreadValues");
    reporter.PrintSpeedShare("65,536 4-byte fields through BinaryReadTransfer", "BM_ReadTransferFields",
                             "BM_MemcpyFields", 0.3);
    reporter.PrintSpeedShare("Vector3f array through BinaryReadTransfer", "BM_ReadTransferVector3fArray",
                             "BM_MemcpyVector3fArray", 0.8);
    reporter.PrintSpeedShare("Quaternionf array through BinaryReadTransfer", "BM_ReadTransferQuaternionfArray",
                             "BM_MemcpyQuaternionfArray", 0.8);
    reporter.PrintSpeedShare("Matrix4x4f array through BinaryReadTransfer", "BM_ReadTransferMatrix4x4fArray",
                             "BM_MemcpyMatrix4x4fArray", 0.8);
    // The same goals against like-for-like baselines: copies within one buffer, and for matrices the copy
    // that makes the same transpose.
    reporter.PrintSpeedShare("  fields, against a copy within one buffer", "BM_ReadTransferFields",
                             "BM_CopyBaselineFields", 0.3);
    reporter.PrintSpeedShare("  Vector3f, against a copy within one buffer", "BM_ReadTransferVector3fArray",
                             "BM_CopyBaselineVector3fArray", 0.8);
    reporter.PrintSpeedShare("  Quaternionf, against a copy within one buffer", "BM_ReadTransferQuaternionfArray",
                             "BM_CopyBaselineQuaternionfArray", 0.8);
    reporter.PrintSpeedShare("  Matrix4x4f, against a transposing copy", "BM_ReadTransferMatrix4x4fArray",
                             "BM_CopyTransposeMatrix4x4fArray", 0.8);
    benchmark::Shutdown();

    // Waits until the benchmarks are over, since their iterations keep reopening the file in this
    // folder.
    DeleteFileOrDirectory(folder);
    GetMemoryManager().ThreadCleanup();
    return 0;
}
