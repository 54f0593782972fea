// Reading a large object of 4-byte fields through BinaryReadTransfer against memcpy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"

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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Data().size()));
}
BENCHMARK(BM_MemcpyFields);

void BM_ReadTransferFields(benchmark::State& state)
{
    LargeObject object;
    const dynamic_array<uint8_t>& data = Data();
    MemoryCacheReader reader(data);
    for (auto _ : state)
    {
        BinaryReadTransfer transfer;
        transfer.GetCache().Begin(reader, 0, data.size());
        object.Transfer(transfer);
        benchmark::DoNotOptimize(transfer.GetCache().End());
        benchmark::DoNotOptimize(object.fields.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Data().size()));
}
BENCHMARK(BM_ReadTransferFields);
} // namespace
