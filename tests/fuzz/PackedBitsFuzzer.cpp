// libFuzzer target for the quantised forms' decoding: the first byte picks a compressed rotation curve, a
// float bit vector or an integer bit vector, read from the rest through the binary reader. Whatever the
// counts and bit sizes claim, decoding refuses or stays inside the stored bytes and the output it sized.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{
template <class T> void ReadFrom(const dynamic_array<uint8_t>& bytes, T& value)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCache().Begin(reader, 0, bytes.size());
    value.Transfer(transfer);
    transfer.GetCache().End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = fuzzsetup::InitializeFuzzerThread();
    (void)sInitialized;
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempOverflow);
    bytes.assign(data + 1, data + size);
    switch (data[0] % 3)
    {
    case 0:
    {
        CompressedAnimationCurve curve;
        ReadFrom(bytes, curve);
        AnimationCurve<Quaternionf> record;
        std::string path;
        if (curve.Unpack(record, path))
        {
            CompressedAnimationCurve again;
            again.Pack(record, path);
        }
        break;
    }
    case 1:
    {
        PackedFloatVector vector;
        ReadFrom(bytes, vector);
        // Small chunk shapes over the items, with a stride wider than the chunk.
        const int items = 1 + (size > 1 ? data[1] % 4 : 0);
        const int first = size > 2 ? data[2] % 8 : 0;
        if (vector.GetNumItems() <= (1u << 20))
        {
            std::vector<float> out(static_cast<size_t>(vector.GetNumItems()) * 2 + 8);
            vector.UnpackFloats(out.data(), items, sizeof(float) * items * 2, first,
                                static_cast<int>(vector.GetNumItems() / (items * 2u)));
            vector.UnpackFloats(out.data(), items, sizeof(float) * items, 0, -1);
        }
        break;
    }
    default:
    {
        PackedIntVector vector;
        ReadFrom(bytes, vector);
        if (vector.IsValid() && vector.GetNumItems() <= (1u << 20))
        {
            std::vector<uint32_t> out(vector.GetNumItems());
            std::vector<uint16_t> shorts(vector.GetNumItems());
            vector.UnpackInts(out.data());
            vector.UnpackInts(shorts.data());
        }
        break;
    }
    }
    return 0;
}
