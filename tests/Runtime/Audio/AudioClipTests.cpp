/*
 * Builds clips from generated WAV bytes and checks how they expose samples, choose creation flags
 * and hand out sounds to sources. Clips with stream mode 0 let samples be read and written in
 * place, with counts cut to the clip's end, while streams refuse both. Creation is also tried with
 * bytes that cannot be opened, which must leave a source without a channel. The last test follows
 * a stream through overlapping plays, where the clip makes a further sound only when those it has
 * are busy.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/Runtime/Audio/AudioTestFixture.h"

using namespace audiotest;

namespace
{
class AudioClipTest : public AudioFixture
{
};

TEST_F(AudioClipTest, SamplesReadAndWriteInEveryFormat)
{
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 0.25f, -1.0f, 0.999f};
    const struct
    {
        // The allowed error per sample: one 16-bit level is 1/32768, while 32-bit samples must
        // come back exactly.
        int bits;
        float step;
    } cases[] = {{16, 1.0f / 32768.0f}, {32, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bits);
        AudioClip* clip = WavClip(samples, 1, 22050, c.bits, 0, false);
        EXPECT_EQ(clip->GetFrequency(), 22050);
        EXPECT_EQ(clip->GetChannelCount(), 1);
        EXPECT_EQ(clip->GetBitsPerSample(), c.bits);
        EXPECT_EQ(clip->GetSampleCount(), 6);
        // Filled with 9.0, a value no sample has, so an entry that GetData() leaves unwritten
        // fails the comparison.
        std::vector<float> read(6, 9.0f);
        clip->GetData(read.data(), 6, 0);
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_NEAR(samples[i], read[i], c.step) << i;
        // Writing then reading round-trips within one step; 1.0 is clamped rather than wrapped.
        const std::vector<float> written = {1.0f, -1.0f, 0.123f};
        // The arguments are count, then offset: samples 2, 3 and 4 are replaced, and the read
        // below fetches the same three into read[0] to read[2].
        clip->SetData(written.data(), 3, 2);
        clip->GetData(read.data(), 3, 2);
        // The highest 16-bit level is 32767/32768, one step under 1.0, hence the tolerance. A
        // wrapped value would come out near -1.0, while -1.0 itself has an exact level.
        EXPECT_NEAR(1.0f, read[0], 1.0f / 32768.0f + 1e-7f);
        EXPECT_GT(read[0], 0.99f);
        EXPECT_EQ(-1.0f, read[1]);
        EXPECT_NEAR(0.123f, read[2], 1.0f / 32768.0f + 1e-7f);
    }
}

TEST_F(AudioClipTest, DataAccessIsClampedToTheClipAndRefusedOnStreams)
{
    AudioClip* clip = WavClip(Sine(100.0, 100, 8000, 0.5f), 1, 8000, 16, 0, false);
    // 7.0 marks untouched entries: 50 samples asked for from offset 80 of 100 leave 20 to copy, so
    // read[19] changes and read[20] does not.
    std::vector<float> read(200, 7.0f);
    LogCapture log;
    // Past the end from an offset: cut to count − offset.
    clip->GetData(read.data(), 50, 80);
    EXPECT_EQ(1u, log.CountMessages("Data longer than the AudioClip: wav. 20 sample(s) copied"));
    EXPECT_NE(7.0f, read[19]);
    EXPECT_EQ(7.0f, read[20]);
    std::vector<float> ones(200, 0.25f);
    // Only 10 of the 30 samples fit from offset 90. This message counts the samples dropped, while
    // the one for reading counts those copied.
    clip->SetData(ones.data(), 30, 90);
    EXPECT_EQ(1u, log.CountMessages("Data too long to fit the audioclip: wav. 20 sample(s) discarded"));
    // An offset outside the clip.
    clip->GetData(read.data(), 1, 101);
    EXPECT_EQ(1u, log.CountMessages("Cannot get data from the AudioClip wav at sample 101: it holds 100 sample(s)."));
    clip->SetData(ones.data(), 1, -1);
    EXPECT_EQ(1u, log.CountMessages("Cannot set data on the AudioClip wav at sample -1: it holds 100 sample(s)."));
    // Streams keep no samples to read.
    AudioClip* stream = WavClip(Sine(100.0, 100, 8000, 0.5f), 1, 8000, 16, 1, false);
    log.Clear();
    stream->GetData(read.data(), 10, 0);
    stream->SetData(read.data(), 10, 0);
    EXPECT_EQ(1u, log.CountMessages("Cannot get data from streamed sample"));
    EXPECT_EQ(1u, log.CountMessages("Cannot set data on streamed sample"));
    // Length: the kit's milliseconds over 1000.
    AudioClip* odd = WavClip(std::vector<float>(12345, 0.1f), 1, 10000, 16, 0, false);
    // 12345 samples at 10000 Hz last 1234.5 ms. The kit gives whole milliseconds, so the length is
    // 1.234 s although the sample count stays exact.
    EXPECT_FLOAT_EQ(1.234f, odd->GetLengthSec());
    EXPECT_EQ(12345, odd->GetSampleCount());
}

TEST_F(AudioClipTest, CreationModeFollowsTheStoredForm)
{
    AudioClip* clip = NewClip();
    // Flags expected in both cases below, whatever the stream mode and the last argument.
    const uint32_t base = 0x4000000 | 0x8000 | 0x40 | 0x2;
    clip->SetAudioData({1, 2, 3}, 0, true);
    EXPECT_EQ(base | 0x10 | 0x800, clip->GetCreationMode());
    clip->SetAudioData({1, 2, 3}, 1, false);
    // Going from mode 0 with true to mode 1 with false swaps 0x10 for 0x8 and adds 0x80; 0x800
    // stays.
    EXPECT_EQ(base | 0x8 | 0x800 | 0x80, clip->GetCreationMode());
    // Bytes that are no sound file fail creation with the kit's error.
    EXPECT_FALSE(clip->Load());
    EXPECT_EQ(nullptr, clip->GetSound());
    EXPECT_EQ(AudioKit::kErrFormat, m_Audio->GetLastErrorCode());
    std::vector<uint8_t> cut = WavOf(Sine(100.0, 1000, 8000, 0.5f), 1, 8000, 16);
    // Thirty bytes keep the RIFF signature but end too early for a whole format chunk, which needs
    // 12 + 8 + 16 = 36.
    cut.resize(30);
    clip->SetAudioData(cut, 0, false);
    EXPECT_FALSE(clip->Load());
    AudioSource* source = Add<AudioSource>("AudioSource");
    source->SetClip(clip);
    source->Play(0);
    EXPECT_TRUE(source->GetChannel().IsNull());
}

TEST_F(AudioClipTest, StreamedClipsGetASoundPerPlayAndReuseFinishedOnes)
{
    AudioClip* clip = WavClip(Sine(441.0, 441, 44100, 0.5f), 1, 44100, 16, 1, false);
    ASSERT_NE(nullptr, clip->GetSound());
    // The sound made on loading is the first instance. The first play takes it, and the second
    // play, overlapping it, needs another, which makes two.
    EXPECT_EQ(1u, clip->GetStreamInstanceCount());
    AudioSource* a = Add<AudioSource>("AudioSource");
    AudioSource* b = Add<AudioSource>("AudioSource");
    a->SetClip(clip);
    b->SetClip(clip);
    a->Play(0);
    b->Play(0);
    EXPECT_EQ(2u, clip->GetStreamInstanceCount());
    m_Audio->Update();
    // Both heard at once.
    EXPECT_NEAR(2.0f * kCentre * 0.5f * std::sin(2.0 * M_PI * 10 / 100), Mix(11)[20], 1e-3f);
    // Once both ended, a third play reuses the first instance.
    Mix(1000);
    // The 1000 frames just mixed run well past the clip's 441 samples, so both earlier plays are
    // over and the count can stay at two.
    AudioSource* c = Add<AudioSource>("AudioSource");
    c->SetClip(clip);
    c->Play(0);
    EXPECT_EQ(2u, clip->GetStreamInstanceCount());
    EXPECT_FALSE(c->GetChannel().IsNull());
}
} // namespace
