#pragma once
// The input of the fuzzers that read one value the binary transfer wrote: a selector byte (which kind of
// value follows), then the value's bytes.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"

// write(transfer) transfers the value.
template <class Write> std::vector<uint8_t> TransferSeedBytes(uint8_t selector, Write write)
{
    dynamic_array<uint8_t> data(kMemTempOverflow);
    MemoryCacheWriter writer(data);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    write(transfer);
    transfer.GetCache().Complete();
    std::vector<uint8_t> bytes(1, selector);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}
