// libFuzzer target for the strip code over arbitrary index lists (16-bit little-endian values): building
// adjacency, stripifying (which may refuse), and destripifying whatever comes out. A strip only names
// vertices of its list, and turning it back into triangles never writes past what the counts promise.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "Runtime/Filters/Mesh/TriangleStripper.h"
#include "tests/fuzz/FuzzerSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sInitialized = fuzzsetup::InitializeFuzzerThread();
    (void)sInitialized;
    std::vector<uint32_t> indices(size / 2);
    std::vector<uint16_t> shorts(size / 2);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = shorts[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::set<uint32_t> named(indices.begin(), indices.end());

    TriangleAdjacency adjacency;
    adjacency.Build(shorts.data(), static_cast<uint32_t>(shorts.size() / 3));

    dynamic_array<uint32_t> strip(kMemGeometryTemp);
    if (StripifyTriangles(indices.data(), indices.size(), strip))
    {
        for (uint32_t index : strip)
            if (named.count(index) == 0)
                std::abort();
        dynamic_array<uint32_t> triangles(kMemGeometryTemp);
        AppendStripAsTriangles(strip.data(), strip.size(), triangles);
        if (triangles.size() != 3 * CountStripTriangles(strip.data(), strip.size()))
            std::abort();
    }

    // The input read as a strip itself, in both index widths.
    std::vector<uint32_t> out32(3 * CountStripTriangles(indices.data(), indices.size()));
    DestripifyIndices(indices.data(), indices.size(), out32.data());
    std::vector<uint16_t> out16(3 * CountStripTriangles(shorts.data(), shorts.size()));
    DestripifyIndices(shorts.data(), shorts.size(), out16.data());
    return 0;
}
