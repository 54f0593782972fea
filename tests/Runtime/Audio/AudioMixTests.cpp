/*
 * Plays a tone through the manager's WAV output in fixed time steps, then reads the file back and
 * checks it sample by sample. The DSP clock, noted at each pause, resume and pitch change, gives
 * the frame in the file where that change took effect. The kit has to be shut down before the file
 * is read.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <vector>

#include "tests/Runtime/Audio/AudioTestFixture.h"

using namespace audiotest;

namespace
{
class AudioWavMixTest : public AudioFixture
{
protected:
    // Set in the constructor so that both values are in place before SetUp() runs.
    AudioWavMixTest()
    {
        m_OutputMode = AudioManager::kOutputWav;
        m_WavPath = "audio_wav_mix.wav";
    }
    // One player frame: its frames join the mix of its audio step.
    void Frame(double seconds)
    {
        m_Audio->AdvanceOutput(seconds);
        m_Audio->Update();
    }
    // Returns the interleaved samples and deletes the file, so it works once per run. If the file
    // cannot be opened, channels keeps the caller's value.
    std::vector<float> ReadBack(int* channels)
    {
        SF_INFO info = {};
        SNDFILE* file = sf_open(m_WavPath.c_str(), SFM_READ, &info);
        EXPECT_NE(nullptr, file);
        if (file == nullptr)
            return {};
        *channels = info.channels;
        std::vector<float> out(static_cast<size_t>(info.frames * info.channels));
        sf_readf_float(file, out.data(), info.frames);
        sf_close(file);
        std::remove(m_WavPath.c_str());
        return out;
    }
};

// side is 0 for left and 1 for right. The range counts frames and excludes to, which must be
// greater than from.
double SideRms(const std::vector<float>& mix, int side, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(mix[2 * i + side]) * mix[2 * i + side];
    return std::sqrt(sum / double(to - from));
}

// Counts steps of the left side from below zero to zero or above, one per period. Each frame is
// compared with the one before, hence the start at from + 1.
int RisingCrossings(const std::vector<float>& mix, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        n += mix[2 * (i - 1)] < 0.0f && mix[2 * i] >= 0.0f ? 1 : 0;
    return n;
}

TEST_F(AudioWavMixTest, ADelayedToneStartsOnItsSampleAtThePanLawAndKeepsItsPhase)
{
    const float amplitude = 0.8f;
    // One second holds 440 whole periods, so the loop joins without a jump.
    AudioClip* tone = WavClip(Sine(440.0, 44100, 44100, amplitude), 1, 44100, 32, 0, false);
    AudioSource* source = Add<AudioSource>("AudioSource");
    source->SetClip(tone);
    source->SetVolume(0.5f);
    source->SetLoop(true);
    // The delay is in samples: the tone begins one second in, at frame 44100.
    source->Play(44100);
    // Frames of 1/30 s, with the fraction carried.
    for (int i = 0; i < 45; ++i)
        Frame(1.0 / 30.0);
    source->Pause();
    const uint64_t pausedAt = m_Audio->GetDSPClock();
    for (int i = 0; i < 6; ++i)
        Frame(1.0 / 30.0);
    source->Play(0);
    const uint64_t resumedAt = m_Audio->GetDSPClock();
    for (int i = 0; i < 6; ++i)
        Frame(1.0 / 30.0);
    source->SetPitch(2.0f);
    const uint64_t fastFrom = m_Audio->GetDSPClock();
    for (int i = 0; i < 15; ++i)
        Frame(1.0 / 30.0);
    const uint64_t end = m_Audio->GetDSPClock();
    // The steps add up to 45 + 6 + 6 + 15 = 72, at 1470 frames each: 105840 frames.
    EXPECT_NEAR(double(end), 72 * 44100.0 / 30.0, 1.0);
    m_Audio->ShutdownFMOD();

    int channels = 0;
    const std::vector<float> mix = ReadBack(&channels);
    ASSERT_EQ(2, channels);
    ASSERT_EQ(end * 2, mix.size());
    for (size_t i = 0; i < 2 * 44100; ++i)
        ASSERT_EQ(0.0f, mix[i]) << i / 2;
    // Frame 44100 is the sine's own zero, so the next frame is the first that can be heard.
    EXPECT_NE(0.0f, mix[2 * 44101]);
    // 0.5 * 0.8 / sqrt 2 is 0.283, and the centre pan's cos(pi/4) brings it to 0.2 a side. The
    // 4410 frames measured hold exactly 44 periods.
    const double expected = 0.5 * amplitude / std::sqrt(2.0) * std::cos(M_PI / 4);
    EXPECT_NEAR(expected, SideRms(mix, 0, 44100, 44100 + 4410), expected * 0.01);
    EXPECT_NEAR(expected, SideRms(mix, 1, 44100, 44100 + 4410), expected * 0.01);
    // Silent while paused; the resume plays on from the sample it stood at.
    EXPECT_EQ(0.0, SideRms(mix, 0, pausedAt, resumedAt));
    // Tone samples heard before the pause; a pause at frame 66150 gives 22050.
    const uint64_t played = pausedAt - 44100;
    const double next = 0.5 * amplitude * std::cos(M_PI / 4) * std::sin(2.0 * M_PI * 440.0 * double(played) / 44100.0);
    EXPECT_NEAR(next, mix[2 * resumedAt], 1e-4);
    // Pitch 2: 880 Hz.
    const size_t from = static_cast<size_t>(fastFrom) + 100;
    // A quarter of a second, in which 880 Hz rises through zero 220 times. The 2 allowed covers
    // the range's edges.
    const size_t to = from + 11025;
    ASSERT_LE(to, static_cast<size_t>(end));
    EXPECT_NEAR(220, RisingCrossings(mix, from, to), 2);
}
} // namespace
