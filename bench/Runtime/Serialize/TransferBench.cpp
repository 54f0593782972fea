// Reading through BinaryReadTransfer against memcpy of the same bytes out of the same kind of buffer:
// a large object of separate 4-byte fields, and arrays of plain values (Vector3f, Quaternionf,
// Matrix4x4f) written by the write transfer.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/CopyBaseline.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"

namespace
{
const size_t kFieldCount = 64 * 1024;

struct LargeObject
{
    std::vector<float> fields = std::vector<float>(kFieldCount);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        for (float& field : fields)
            transfer.Transfer(field, "f");
    }
};

dynamic_array<uint8_t>& Data()
{
    static dynamic_array<uint8_t> data = []
    {
        dynamic_array<uint8_t> bytes;
        bytes.resize_initialized(kFieldCount * 4, 0);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 13);
        return bytes;
    }();
    return data;
}

void BM_MemcpyFields(benchmark::State& state)
{
    std::vector<float> out(kFieldCount);
    const dynamic_array<uint8_t>& data = Data();
    for (auto _ : state)
    {
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (std::memcmp(out.data(), data.data(), data.size()) != 0)
        state.SkipWithError("the copy did not take every field's bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Data().size()));
}
BENCHMARK(BM_MemcpyFields);

void BM_ReadTransferFields(benchmark::State& state)
{
    LargeObject object;
    const dynamic_array<uint8_t>& data = Data();
    MemoryCacheReader reader(data);
    size_t end = 0;
    for (auto _ : state)
    {
        BinaryReadTransfer transfer;
        transfer.GetCache().Begin(reader, 0, data.size());
        object.Transfer(transfer);
        // Kept through a read-only use: the read-write form of DoNotOptimize can lose the store.
        const size_t position = transfer.GetCache().End();
        benchmark::DoNotOptimize(position);
        end = position;
        benchmark::DoNotOptimize(object.fields.data());
        benchmark::ClobberMemory();
    }
    // The same work as the copy: every byte read, into the fields, in order.
    if (end != data.size() || std::memcmp(object.fields.data(), data.data(), data.size()) != 0)
        state.SkipWithError("the read did not take every field's bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Data().size()));
}
BENCHMARK(BM_ReadTransferFields);

// An object holding one array of plain values, as meshes and animation clips hold theirs.
template <class T> struct ArrayObject
{
    dynamic_array<T> values;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(values, "values");
    }
};

// The serialized bytes of an array of count values with distinct byte patterns, by the write transfer.
template <class T> const dynamic_array<uint8_t>& ArrayData(size_t count)
{
    static dynamic_array<uint8_t> data = [count]
    {
        ArrayObject<T> object;
        object.values.resize_initialized(count, T());
        uint8_t* bytes = reinterpret_cast<uint8_t*>(object.values.data());
        for (size_t i = 0; i < count * sizeof(T); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        dynamic_array<uint8_t> out;
        MemoryCacheWriter writer(out);
        BinaryWriteTransfer transfer;
        transfer.GetCache().Begin(writer);
        object.Transfer(transfer);
        transfer.GetCache().Complete();
        return out;
    }();
    return data;
}

// The baseline: the element bytes copied out of the serialized buffer into an array of the same size.
template <class T, size_t Count> void BM_MemcpyArray(benchmark::State& state)
{
    const dynamic_array<uint8_t>& data = ArrayData<T>(Count);
    dynamic_array<T> out;
    out.resize_initialized(Count, T());
    for (auto _ : state)
    {
        std::memcpy(static_cast<void*>(out.data()), data.data() + 4, Count * sizeof(T));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Count * sizeof(T)));
}

template <class T, size_t Count> void BM_ReadTransferArray(benchmark::State& state)
{
    const dynamic_array<uint8_t>& data = ArrayData<T>(Count);
    MemoryCacheReader reader(data);
    ArrayObject<T> object;
    size_t end = 0;
    for (auto _ : state)
    {
        BinaryReadTransfer transfer;
        transfer.GetCache().Begin(reader, 0, data.size());
        object.Transfer(transfer);
        // Kept through a read-only use: the read-write form of DoNotOptimize can lose the store.
        const size_t position = transfer.GetCache().End();
        benchmark::DoNotOptimize(position);
        end = position;
        benchmark::DoNotOptimize(object.values.data());
        benchmark::ClobberMemory();
    }
    // The whole array consumed and every element its stored bytes (a matrix rearranged, as its form says).
    std::vector<T> expected(Count);
    SerializePlainBytes<T>::FromSerializedBytes(data.data() + 4, expected.data(), Count);
    if (object.values.size() != Count || end != data.size() ||
        std::memcmp(static_cast<const void*>(object.values.data()), static_cast<const void*>(expected.data()),
                    Count * sizeof(T)) != 0)
        state.SkipWithError("the array did not read back whole");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Count * sizeof(T)));
}

const size_t kVectorCount = 64 * 1024;
const size_t kQuaternionCount = 64 * 1024;
const size_t kMatrixCount = 16 * 1024;

BENCHMARK_TEMPLATE(BM_MemcpyArray, Vector3f, kVectorCount)->Name("BM_MemcpyVector3fArray");
BENCHMARK_TEMPLATE(BM_ReadTransferArray, Vector3f, kVectorCount)->Name("BM_ReadTransferVector3fArray");
BENCHMARK_TEMPLATE(BM_MemcpyArray, Quaternionf, kQuaternionCount)->Name("BM_MemcpyQuaternionfArray");
BENCHMARK_TEMPLATE(BM_ReadTransferArray, Quaternionf, kQuaternionCount)
    ->Name("BM_ReadTransferQuaternionfArray");
BENCHMARK_TEMPLATE(BM_MemcpyArray, Matrix4x4f, kMatrixCount)->Name("BM_MemcpyMatrix4x4fArray");
BENCHMARK_TEMPLATE(BM_ReadTransferArray, Matrix4x4f, kMatrixCount)->Name("BM_ReadTransferMatrix4x4fArray");

// Like-for-like baselines: the same bytes copied within one buffer (source and copy a cache line apart, so
// no 4 KiB alias slows the copy and flatters the ratio), and for matrices the copy that also makes the
// transpose the read does (rows on file, columns in memory), with the engine's own transposing copy.
void BM_CopyBaselineFields(benchmark::State& state)
{
    CopyBaseline copy(Data().data(), Data().size());
    for (auto _ : state)
    {
        std::memcpy(copy.Destination(), copy.Source(), copy.Size());
        benchmark::DoNotOptimize(copy.Destination());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * copy.Size()));
}
BENCHMARK(BM_CopyBaselineFields);

template <class T, size_t Count> void BM_CopyBaselineArray(benchmark::State& state)
{
    CopyBaseline copy(ArrayData<T>(Count).data() + 4, Count * sizeof(T));
    for (auto _ : state)
    {
        std::memcpy(copy.Destination(), copy.Source(), copy.Size());
        benchmark::DoNotOptimize(copy.Destination());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * copy.Size()));
}

template <size_t Count> void BM_CopyTransposeMatrixArray(benchmark::State& state)
{
    CopyBaseline copy(ArrayData<Matrix4x4f>(Count).data() + 4, Count * sizeof(Matrix4x4f));
    // The copy's destination is 64-byte aligned, as matrices need no more than 4.
    Matrix4x4f* out = reinterpret_cast<Matrix4x4f*>(copy.Destination());
    for (auto _ : state)
    {
        Matrix4x4f::FromSerializedBytes(copy.Source(), out, Count);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * copy.Size()));
}

BENCHMARK_TEMPLATE(BM_CopyBaselineArray, Vector3f, kVectorCount)->Name("BM_CopyBaselineVector3fArray");
BENCHMARK_TEMPLATE(BM_CopyBaselineArray, Quaternionf, kQuaternionCount)->Name("BM_CopyBaselineQuaternionfArray");
BENCHMARK_TEMPLATE(BM_CopyTransposeMatrixArray, kMatrixCount)->Name("BM_CopyTransposeMatrix4x4fArray");
} // namespace
