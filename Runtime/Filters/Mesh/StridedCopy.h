#pragma once
// Writing one channel of interleaved vertices: the values land at a fixed offset in each vertex, the other
// bytes of the vertices are kept. Scripts and kits rewrite whole channels every frame, so this is a hot path.

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies count values of valueBytes each from values to vertices + offset + i * stride. The vertex bytes
// outside the channel are left as they are (a wide path may read and rewrite them unchanged, so no other
// thread may write this block meanwhile). values must not overlap the vertices.
void CopyValuesToStride(uint8_t* vertices, size_t stride, size_t offset, const uint8_t* values,
                        size_t valueBytes, size_t count);

// The same for a value size known where it is called: a few values are copied inline (the call and its
// dispatch would cost more than the stores), more go to CopyValuesToStride.
template <size_t N>
inline void CopyValuesToStride(uint8_t* vertices, size_t stride, size_t offset, const uint8_t* values,
                               size_t count)
{
    if (count >= 8 || stride == N)
    {
        CopyValuesToStride(vertices, stride, offset, values, N, count);
        return;
    }
    uint8_t* out = vertices + offset;
    for (size_t i = 0; i < count; ++i, out += stride, values += N)
        std::memcpy(out, values, N);
}
