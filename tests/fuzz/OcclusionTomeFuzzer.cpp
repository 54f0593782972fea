// libFuzzer target for the occlusion tome loader: any bytes as a level's m_PVSData. A tome that loads
// writes back as the same bytes, names only its own objects, and every query (any view cell) lists object
// indices below its object count, each at most once.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/OcclusionKit.h"
#include "tests/fuzz/FuzzerSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = fuzzsetup::InitializeFuzzerThread();
    (void)sInitialized;
    TomeOcclusionKit kit;
    // A copy of exactly the input, so a read past it shows under the address sanitizer.
    std::vector<uint8_t> input(data, data + size);
    OcclusionTome* tome = kit.LoadTome(input.empty() ? nullptr : input.data(), input.size());
    if (tome == nullptr)
        return 0;
    if (kit.GetTomeSize(tome) != size || std::memcmp(tome, data, size) != 0)
        std::abort();
    const int objects = kit.GetObjectCount(tome);
    if (objects < 0)
        std::abort();
    for (int i = 0; i < objects; ++i)
    {
        if (kit.GetObjectUserID(tome, i) < 0)
            std::abort();
    }
    OcclusionQuery* query = kit.CreateQuery(tome);
    std::vector<uint8_t> results(kit.GetResultsSize(tome));
    std::vector<int> indices(static_cast<size_t>(objects) + 1);
    CullingParameters parameters;
    const int cells = kit.GetViewCellCount(tome);
    const int tried[] = {-1, 0, 1, cells - 1, cells, 1 << 30};
    for (int cell : tried)
    {
        size_t count = 0;
        if (kit.QueryVisibleObjects(query, parameters, cell, results.data(), indices.data(), count))
            std::abort();
        if (count > static_cast<size_t>(objects))
            std::abort();
        std::vector<bool> seen(static_cast<size_t>(objects), false);
        for (size_t k = 0; k < count; ++k)
        {
            const int index = indices[k];
            if (index < 0 || index >= objects || seen[static_cast<size_t>(index)])
                std::abort();
            seen[static_cast<size_t>(index)] = true;
        }
    }
    kit.DestroyQuery(query);
    kit.ReleaseTome(tome);
    return 0;
}
