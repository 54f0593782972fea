#pragma once
// The blended bone matrix of one vertex, shared by the portable skinning job and the scalar kernels so
// both give the same bits. Include it only from units built with -ffp-contract=off (the vertex kernel
// sources): a fused multiply-add here would break the match with the vector kernels.

#include <cstdint>
#include <cstring>

// Upper three rows of the weighted sum of the vertex's bone matrices, column by column into m.
// influence is one record: a bone index for one bone, else Bones weights then Bones indices.
template <int Bones> inline void BlendSkinMatrix(const float* bones, const uint8_t* influence, float m[12])
{
    if (Bones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        const float* a = bones + 16 * index;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r)
                m[c * 3 + r] = a[c * 4 + r];
        return;
    }
    float weights[Bones];
    int32_t indices[Bones];
    std::memcpy(weights, influence, sizeof(weights));
    std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
    // Element by element, first term a multiply, the others added in bone order, as the vector forms do.
    const float* a = bones + 16 * indices[0];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            m[c * 3 + r] = a[c * 4 + r] * weights[0];
    for (int k = 1; k < Bones; ++k)
    {
        const float* b = bones + 16 * indices[k];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r)
                m[c * 3 + r] = m[c * 3 + r] + b[c * 4 + r] * weights[k];
    }
}
