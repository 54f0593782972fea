/*
 * Looks up a colour ramp in integer arithmetic and flattens it into a table. Evaluate walks the
 * colour times and then the alpha times, blending the two keys around the clamped time in each
 * pass, and both passes read the one m_Keys array. Bake merges the two sets of times and calls
 * Evaluate at each. Both cap the key counts at eight themselves, but rely on ascending times.
 */
#include "core-math/Gradient.h"

#include <algorithm>
#include <string>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
uint32_t ClampTime(uint32_t time, uint32_t lo, uint32_t hi)
{
    return time < lo ? lo : (time > hi ? hi : time);
}

// The 8-bit interpolation factor (0 to 256) of time between two key times.
uint32_t SegmentFactor(uint32_t time, uint32_t previous, uint32_t next)
{
    // Time must lie in previous to next. The largest product, 65535 * 65536, still fits 32 bits.
    // Time 32768 between 0 and 65535 gives 32768 >> 8 = 128, the halfway factor.
    const uint32_t divisor = next == previous ? 1u : next - previous;
    return (((time - previous) * 65536u) / divisor) >> 8;
}
} // namespace

Gradient::Gradient() : m_NumColorKeys(2), m_NumAlphaKeys(2)
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32(255, 255, 255, 255);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
}

ColorRGBA32 Gradient::Evaluate(float time) const
{
    uint32_t result = 0xFFFFFFFFu;
    const uint32_t t = static_cast<uint32_t>(clamp01(time) * 65535.0f + 0.5f);

    // Counts come from data; never look past the eight keys.
    const int colorKeys = std::min<int>(m_NumColorKeys, kMaxKeys);
    if (colorKeys >= 2)
    {
        // Clamping to the last key's time makes sure the loop finds a segment, and clamping to the
        // first keeps the unsigned time - previous from wrapping.
        const uint32_t tc = ClampTime(t, m_ColorTimes[0], m_ColorTimes[colorKeys - 1]);
        for (int i = 1; i < colorKeys; ++i)
        {
            if (m_ColorTimes[i] < tc)
                continue;
            const uint32_t f = SegmentFactor(tc, m_ColorTimes[i - 1], m_ColorTimes[i]);
            const uint32_t k0 = m_Keys[i - 1].GetUInt32();
            const uint32_t k1 = m_Keys[i].GetUInt32();
            // Two channels per word: red and blue in one, green and alpha in the other.
            const uint32_t redBlue =
                ((k0 & 0x00FF00FFu) + ((((k1 & 0x00FF00FFu) - (k0 & 0x00FF00FFu)) * f) >> 8)) & 0x00FF00FFu;
            const uint32_t greenAlpha =
                ((((k1 >> 8) & 0x00FF00FFu) - ((k0 & 0xFF00FF00u) >> 8)) * f + (k0 & 0xFF00FF00u)) &
                0xFF00FF00u;
            result = redBlue | greenAlpha;
            break;
        }
    }

    const int alphaKeys = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    if (alphaKeys >= 2)
    {
        const uint32_t ta = ClampTime(t, m_AlphaTimes[0], m_AlphaTimes[alphaKeys - 1]);
        for (int i = 1; i < alphaKeys; ++i)
        {
            if (m_AlphaTimes[i] < ta)
                continue;
            const uint32_t f = SegmentFactor(ta, m_AlphaTimes[i - 1], m_AlphaTimes[i]);
            const uint32_t a0 = m_Keys[i - 1].a;
            const uint32_t a1 = m_Keys[i].a;
            // A falling alpha wraps below zero, and the mask keeps the right low byte: 255 to 0 at
            // factor 128 gives 255 - 128 = 127.
            const uint32_t alpha = (a0 + (((a1 - a0) * f) >> 8)) & 0xFFu;
            // Replaces the alpha that the colour pass blended from the colour keys' own a bytes.
            result = (result & 0x00FFFFFFu) | (alpha << 24);
            break;
        }
    }
    return ColorRGBA32(result);
}

void Gradient::Bake(BakedGradient& out) const
{
    const int colorKeys = std::min<int>(m_NumColorKeys, kMaxKeys);
    const int alphaKeys = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    int count = 0;
    for (int i = 0; i < colorKeys; ++i)
        out.times[count++] = m_ColorTimes[i];
    for (int i = 0; i < alphaKeys; ++i)
        out.times[count++] = m_AlphaTimes[i];

    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count;)
        {
            // The last entry fills the gap, so j stays put to test the entry moved in; the sort
            // below restores the order this breaks.
            if (out.times[j] == out.times[i])
                out.times[j] = out.times[--count];
            else
                ++j;
        }
    std::sort(out.times, out.times + count);

    for (int i = 0; i < count; ++i)
    {
        out.colors[i] = Evaluate(static_cast<float>(out.times[i]) / 65535.0f);
        if (i > 0)
        {
            const uint32_t length = out.times[i] - out.times[i - 1];
            // Adding 1 after the rounded-down division keeps length * factor from falling short of
            // 2^24: length 65535 gives 257, and 65535 * 257 is 16842495, above 16777216.
            out.factors[i] = (1u << 24) / (length == 0 ? 1u : length) + 1u;
        }
    }
    out.count = count;
}

void Gradient::RepairAfterRead()
{
    if (m_NumColorKeys > kMaxKeys || m_NumAlphaKeys > kMaxKeys)
    {
        ErrorString("Gradient has " + std::to_string(m_NumColorKeys) + " colour keys and " +
                    std::to_string(m_NumAlphaKeys) + " alpha keys; at most 8 of each are used.");
        m_NumColorKeys = std::min<uint8_t>(m_NumColorKeys, kMaxKeys);
        m_NumAlphaKeys = std::min<uint8_t>(m_NumAlphaKeys, kMaxKeys);
    }
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1] = m_Keys[0];
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}
