/*
 * Computes a clip in one pass: the kind gives a raw value from -1 to 1, and a gain of 0.5, lowered
 * towards both ends, scales it, so the samples stay within -0.5 to 0.5.
 */
#include "tools/ContentBuilder/ContentSounds.h"

#include <cmath>
#include <cstdint>

std::vector<float> SynthesizeContentClip(const std::string& kind, float frequency, float seconds)
{
    std::vector<float> samples;
    // Written as negated ranges so that a NaN length or frequency is refused too.
    if (!(seconds > 0.0f && seconds <= 10.0f) || !(frequency > 0.0f && frequency <= 10000.0f) ||
        (kind != "sine" && kind != "chirp" && kind != "noise"))
        return samples;
    const int count = static_cast<int>(std::lround(seconds * static_cast<float>(kContentClipRate)));
    // 0.01 s at 22050 Hz comes to 220 samples.
    const int fade = static_cast<int>(kContentClipFade * static_cast<float>(kContentClipRate));
    const double kTwoPi = 6.283185307179586;
    // Setting the low bit keeps the seed from zero, a state the shifts below would never leave.
    uint32_t noise = static_cast<uint32_t>(frequency * 16.0f) | 1u;
    double phase = 0.0;
    samples.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / kContentClipRate;
        double value = 0.0;
        if (kind == "sine")
            value = std::sin(kTwoPi * frequency * t);
        else if (kind == "chirp")
        {
            // From the frequency up to twice it over the clip.
            const double f = frequency * (1.0 + t / seconds);
            // Sums the phase step by step because the frequency changes with each sample.
            phase += kTwoPi * f / kContentClipRate;
            value = std::sin(phase);
        }
        else
        {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            value = static_cast<double>(noise) / 2147483648.0 - 1.0;
        }
        double gain = 0.5;
        if (i < fade)
            gain *= static_cast<double>(i) / fade;
        if (count - 1 - i < fade)
            gain *= static_cast<double>(count - 1 - i) / fade;
        samples[static_cast<size_t>(i)] = static_cast<float>(value * gain);
    }
    return samples;
}
