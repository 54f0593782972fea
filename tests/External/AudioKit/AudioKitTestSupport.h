/*
 * Builds known signals, runs an audio system for the length of a test and measures what it
 * rendered. FromWav turns samples into a sound, Mix returns interleaved stereo, and Side has to
 * split that before Rms or Magnitude can judge one channel.
 */
#pragma once
// Tones, WAV images and spectrum helpers shared by the kit's suites.

#include <cmath>
#include <vector>

#include "External/AudioKit/AudioKit.h"

namespace kittest
{
// Starts at phase 0, so tests can predict any sample from its frame number.
inline std::vector<float> Tone(double hz, int frames, int rate, float amplitude)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
    return out;
}

// One channel of an interleaved stereo buffer.
inline std::vector<float> Side(const std::vector<float>& stereo, int side, size_t from, size_t to)
{
    // from and to are frames, to excluded; the right side of frame 3 is sample 7.
    std::vector<float> out;
    for (size_t i = from; i < to; ++i)
        out.push_back(stereo[2 * i + static_cast<size_t>(side)]);
    return out;
}

inline double Rms(const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v)
        sum += double(x) * x;
    return v.empty() ? 0.0 : std::sqrt(sum / v.size());
}

// The magnitude of one frequency (Goertzel), normalised to a sine's amplitude.
inline double Magnitude(const std::vector<float>& v, double hz, int rate)
{
    const double w = 2.0 * M_PI * hz / rate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < v.size(); ++i)
    {
        // Over whole periods a sine of amplitude A sums to A × N / 2, which the factor 2 / N
        // undoes.
        re += v[i] * std::cos(w * i);
        im -= v[i] * std::sin(w * i);
    }
    return 2.0 * std::sqrt(re * re + im * im) / v.size();
}

struct KitSystem
{
    AudioKit::System* system = nullptr;
    explicit KitSystem(AudioKit::OutputType output = AudioKit::kOutputNoSound, const char* file = nullptr)
    {
        AudioKit::System::create(&system);
        system->setOutput(output);
        if (file != nullptr)
            system->setOutputFile(file);
        // Output and file must be set before init. A failure is only stored here, so tests check
        // result themselves.
        result = system->init(100, 0, nullptr);
    }
    ~KitSystem() { system->release(); }
    AudioKit::Sound* FromWav(const std::vector<float>& samples, int channels, int rate, int bits, uint32_t mode)
    {
        AudioKit::WavBytes wav =
            AudioKit::MakeWavBytes(samples.data(), samples.size() / channels, channels, rate, bits);
        AudioKit::CreateSoundExInfo info = {};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned>(wav.size);
        AudioKit::Sound* sound = nullptr;
        createResult = system->createSound(reinterpret_cast<const char*>(wav.data), mode | AudioKit::kModeOpenMemory,
                                           &info, &sound);
        // Freed as soon as createSound has answered: the sound must not read from the image later.
        AudioKit::FreeWavBytes(wav);
        return sound;
    }
    std::vector<float> Mix(uint32_t frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        // Brings pending changes such as 3D positions into the frames mixed next.
        system->update();
        system->mix(out.data(), frames);
        return out;
    }
    AudioKit::Result result = 0;
    AudioKit::Result createResult = 0;
};
} // namespace kittest
