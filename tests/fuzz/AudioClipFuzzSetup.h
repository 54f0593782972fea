#pragma once
// What the clip-bytes fuzzer and its seeds share: the first byte picks how the clip loads (its low two
// bits the stream mode: 0 decoded sample, 1 compressed, 2 stream; bit 2 makes it 3D); the rest are the
// clip's file bytes.

#include <cstdint>

inline int AudioFuzzStreamMode(uint8_t selector)
{
    return (selector & 3) == 3 ? 0 : (selector & 3);
}

inline bool AudioFuzzIs3D(uint8_t selector)
{
    return (selector & 4) != 0;
}
