#include "Runtime/Filters/Mesh/StridedCopy.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HALVO_STRIDED_COPY_AVX512 1
#endif

namespace
{
// One value per step costs as much in bookkeeping as in stores; four per step lets them overlap.
template <size_t N> void CopyToStride(uint8_t* out, size_t stride, const uint8_t* in, size_t count)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4, out += 4 * stride, in += 4 * N)
    {
        std::memcpy(out, in, N);
        std::memcpy(out + stride, in + N, N);
        std::memcpy(out + 2 * stride, in + 2 * N, N);
        std::memcpy(out + 3 * stride, in + 3 * N, N);
    }
    for (; i < count; ++i, out += stride, in += N)
        std::memcpy(out, in, N);
}

void CopyToStrideAnySize(uint8_t* out, size_t stride, const uint8_t* in, size_t size, size_t count)
{
    for (size_t i = 0; i < count; ++i, out += stride, in += size)
        std::memcpy(out, in, size);
}

void CopyScalar(uint8_t* out, size_t stride, const uint8_t* in, size_t size, size_t count)
{
    switch (size)
    {
    case 4:
        CopyToStride<4>(out, stride, in, count);
        break;
    case 8:
        CopyToStride<8>(out, stride, in, count);
        break;
    case 12:
        CopyToStride<12>(out, stride, in, count);
        break;
    case 16:
        CopyToStride<16>(out, stride, in, count);
        break;
    default:
        CopyToStrideAnySize(out, stride, in, size, count);
        break;
    }
}

#if HALVO_STRIDED_COPY_AVX512
// Eight vertices of s dwords (s even) are s / 2 64-byte words. Each word takes the channel dwords it covers
// from the eight values by one two-register permute and keeps its other bytes: a rewrite of one channel
// then stores each word once (masked, so the other channels are not read), instead of each value once or twice (the stores are what it is bound by).
// The layouts are the common ones, so the permutes and masks are constants.
struct WordPlan
{
    int32_t index[8][16];
    uint16_t mask[8];
};

constexpr WordPlan MakeWordPlan(int s, int d, int n)
{
    WordPlan plan{};
    for (int v = 0; v < 8; ++v)
        for (int c = 0; c < n; ++c)
        {
            const int o = v * s + d + c;
            plan.index[o / 16][o % 16] = v * n + c;
            plan.mask[o / 16] = static_cast<uint16_t>(plan.mask[o / 16] | (1u << (o % 16)));
        }
    return plan;
}

// s, d and n in dwords: stride, channel offset, value size (1 to 4). Returns the values copied (a multiple
// of 8); the values are read exactly, nothing past them.
// 32 bytes into the low half of a register, the high half zero. (The zero-extending cast starts from an
// undefined register in g++ 12's header, which its warnings then report.)
__attribute__((target("avx512f"))) inline __m512i LoadLowHalf(const uint8_t* in)
{
    return _mm512_maskz_inserti64x4(0xFF, _mm512_setzero_si512(),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), 0);
}

template <int S, int D, int N>
__attribute__((target("avx512f"))) inline void CopyEight(uint8_t* vertices, const uint8_t* in, const __m512i* index,
                                                         const WordPlan& plan)
{
    // The eight values: N * 8 dwords in the first register and the one after.
    __m512i low, high = _mm512_setzero_si512();
    if (N == 1)
        low = LoadLowHalf(in);
    else
    {
        low = _mm512_loadu_si512(in);
        if (N == 3)
            high = LoadLowHalf(in + 64);
        else if (N == 4)
            high = _mm512_loadu_si512(in + 64);
    }
    // A masked store writes the channel's dwords alone: no read of the word it keeps.
    for (int k = 0; k < S / 2; ++k)
        _mm512_mask_storeu_epi32(vertices + 64 * k, plan.mask[k], _mm512_permutex2var_epi32(low, index[k], high));
}

template <int S, int D, int N>
__attribute__((target("avx512f"))) size_t CopyWords(uint8_t* vertices, const uint8_t* in, size_t count)
{
    static constexpr WordPlan kPlan = MakeWordPlan(S, D, N);
    const int kWords = S / 2;
    __m512i index[kWords];
    for (int k = 0; k < kWords; ++k)
        index[k] = _mm512_loadu_si512(kPlan.index[k]);
    size_t i = 0;
    // Sixteen a step: the loop's own bookkeeping is then shared by twice the stores.
    for (; i + 16 <= count; i += 16, vertices += 16 * S * 4, in += 16 * N * 4)
    {
        CopyEight<S, D, N>(vertices, in, index, kPlan);
        CopyEight<S, D, N>(vertices + 8 * S * 4, in + 8 * N * 4, index, kPlan);
    }
    if (i + 8 <= count)
    {
        CopyEight<S, D, N>(vertices, in, index, kPlan);
        i += 8;
    }
    return i;
}

typedef size_t (*CopyWordsFunction)(uint8_t*, const uint8_t*, size_t);

// Position, colour and uv0 (24 bytes); position, normal and uv0 (32 bytes).
CopyWordsFunction FindCopyWords(size_t stride, size_t offset, size_t valueBytes)
{
    const size_t s = stride / 4, d = offset / 4, n = valueBytes / 4;
    if (stride % 4 != 0 || offset % 4 != 0 || valueBytes % 4 != 0)
        return nullptr;
    if (s == 6)
    {
        if (d == 0 && n == 3)
            return &CopyWords<6, 0, 3>;
        if (d == 3 && n == 1)
            return &CopyWords<6, 3, 1>;
        if (d == 4 && n == 2)
            return &CopyWords<6, 4, 2>;
    }
    if (s == 8)
    {
        if (d == 0 && n == 3)
            return &CopyWords<8, 0, 3>;
        if (d == 3 && n == 3)
            return &CopyWords<8, 3, 3>;
        if (d == 6 && n == 2)
            return &CopyWords<8, 6, 2>;
    }
    return nullptr;
}

bool HasAVX512()
{
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}
#endif
} // namespace

void CopyValuesToStride(uint8_t* vertices, size_t stride, size_t offset, const uint8_t* values,
                        size_t valueBytes, size_t count)
{
    if (count == 0 || valueBytes == 0)
        return;
    if (stride == valueBytes)
    {
        std::memcpy(vertices + offset, values, valueBytes * count);
        return;
    }
    size_t done = 0;
#if HALVO_STRIDED_COPY_AVX512
    if (count >= 8 && HasAVX512())
        if (CopyWordsFunction copy = FindCopyWords(stride, offset, valueBytes))
            done = copy(vertices, values, count);
#endif
    CopyScalar(vertices + offset + done * stride, stride, values + done * valueBytes, valueBytes,
               count - done);
}
