// Reads a player's WAV of the master mix and checks the sample radio in it: stereo at 44100 Hz, and from
// a tenth of a second on (past the click) the radio's tone on both sides at its frequency and level.
//   check_audio_wav MIX.wav
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/SampleData/SampleAudio.h"

namespace
{
// The amplitude of one frequency in one side (Goertzel), against a sine's amplitude.
double Amplitude(const std::vector<float>& mix, int side, size_t from, size_t to, double hz)
{
    const double w = 2.0 * M_PI * hz / 44100.0;
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        re += mix[2 * i + static_cast<size_t>(side)] * std::cos(w * double(i));
        im -= mix[2 * i + static_cast<size_t>(side)] * std::sin(w * double(i));
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(to - from);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: check_audio_wav MIX.wav\n");
        return 2;
    }
    SF_INFO info = {};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (file == nullptr)
    {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> mix(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(file, mix.data(), info.frames);
    sf_close(file);
    std::printf("%s: %lld frames, %d channels, %d Hz\n", argv[1], static_cast<long long>(info.frames), info.channels,
                info.samplerate);
    if (info.channels != 2 || info.samplerate != 44100 || info.frames < 44100 / 5)
    {
        std::fprintf(stderr, "expected at least 0.2 s of stereo at 44100 Hz\n");
        return 1;
    }
    const SampleAudio& audio = GetSampleAudio();
    const size_t from = 4410;
    // A whole number of the tone's periods, so the measure has no leakage.
    const size_t periods = static_cast<size_t>((double(info.frames) - from) * audio.toneHz / 44100.0);
    const size_t to = from + static_cast<size_t>(double(periods) * 44100.0 / audio.toneHz);
    // A mono 2D channel in the middle of the pan law: the tone's amplitude times cos(pi / 4) on each side.
    const double expected = audio.toneAmplitude * std::cos(M_PI / 4);
    int failures = 0;
    for (int side = 0; side < 2; ++side)
    {
        const double tone = Amplitude(mix, side, from, to, audio.toneHz);
        const double off = Amplitude(mix, side, from, to, audio.toneHz * 1.5);
        std::printf("side %d: %.1f Hz at %.4f (expected %.4f), %.1f Hz at %.4f\n", side, audio.toneHz, tone, expected,
                    audio.toneHz * 1.5, off);
        if (std::fabs(tone - expected) > expected * 0.02 || off > expected * 0.02)
            ++failures;
    }
    if (failures != 0)
        std::fprintf(stderr, "the radio's tone is not in the mix at its level\n");
    return failures == 0 ? 0 : 1;
}
