#pragma once
// Small alignment helpers shared by the allocators.

#include <cstddef>
#include <cstdint>

// Raises an alignment to a multiple of 16 (((a - 1) | 15) + 1) and then to a power of two, so 1 to 16
// give 16, 24 gives 32 and 48 gives 64. Answers 0 for an alignment no block can honour (above 2^31).
inline size_t NormalizeAlignment(size_t alignment)
{
    if (alignment <= 16)
        return 16;
    if (alignment > (size_t(1) << 31))
        return 0;
    alignment = ((alignment - 1) | 15) + 1;
    size_t power = 16;
    while (power < alignment)
        power <<= 1;
    return power;
}

inline unsigned Log2OfPowerOfTwo(size_t value)
{
    unsigned log = 0;
    while (value > 1)
    {
        value >>= 1;
        ++log;
    }
    return log;
}

inline uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(uintptr_t(alignment) - 1);
}
