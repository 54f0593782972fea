#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "External/AudioKit/AudioKitLinearResampler.h"
#include "tests/External/AudioKit/AudioKitTestSupport.h"

using namespace AudioKit;

namespace
{
// A source whose frame n holds n in every channel (a ramp: linear interpolation reads its position back).
struct Ramp
{
    int channels;
    size_t next = 0;
    size_t length;
    size_t pulls = 0;
};

size_t PullRamp(void* context, float* out, size_t frames)
{
    Ramp& ramp = *static_cast<Ramp*>(context);
    ++ramp.pulls;
    size_t made = 0;
    for (; made < frames && ramp.next < ramp.length; ++made, ++ramp.next)
    {
        for (int c = 0; c < ramp.channels; ++c)
            out[made * static_cast<size_t>(ramp.channels) + static_cast<size_t>(c)] =
                static_cast<float>(ramp.next) + 1000.0f * static_cast<float>(c);
    }
    return made;
}

// Converts in blocks of the given sizes (cycled), each at its own step, and answers the frames made.
std::vector<float> Convert(int channels, size_t length, const std::vector<size_t>& blocks,
                           const std::vector<double>& steps, size_t total, std::vector<double>* positions)
{
    LinearResampler resampler;
    Ramp ramp{channels, 0, length};
    std::vector<float> out;
    double position = 0.0;
    size_t block = 0;
    while (out.size() < total * static_cast<size_t>(channels))
    {
        const size_t frames = blocks[block % blocks.size()];
        const double step = steps[block % steps.size()];
        ++block;
        std::vector<float> chunk(frames * static_cast<size_t>(channels));
        const size_t made = resampler.Process(channels, step, chunk.data(), frames, &PullRamp, &ramp);
        for (size_t i = 0; i < made; ++i)
        {
            if (positions != nullptr)
                positions->push_back(position);
            position += step;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(made * channels));
        if (made < frames)
            break;
    }
    out.resize(std::min(out.size(), total * static_cast<size_t>(channels)));
    if (positions != nullptr)
        positions->resize(std::min(positions->size(), total));
    return out;
}
} // namespace

TEST(AudioKitLinearResamplerTest, BlockEdgesAndRatioChangesKeepTheReadPosition)
{
    struct Case
    {
        const char* what;
        int channels;
        std::vector<size_t> blocks;
        std::vector<double> steps;
    };
    const Case cases[] = {
        {"one block, step 0.75", 1, {3000}, {0.75}},
        {"odd blocks, step 0.75", 1, {1, 7, 300, 13}, {0.75}},
        {"stereo, step 1.1", 2, {5, 256, 1}, {1.1}},
        {"step changes at every block", 2, {64, 3, 100}, {0.5, 1.5, 1.1, 3.0}},
        {"steps past whole pulls", 1, {2, 9}, {255.5, 0.25}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<double> positions;
        const std::vector<float> out = Convert(c.channels, 1000000, c.blocks, c.steps, 2000, &positions);
        ASSERT_EQ(out.size(), 2000u * static_cast<size_t>(c.channels));
        for (size_t i = 0; i < positions.size(); ++i)
        {
            // The ramp read at the carried position: no jump, no restart at any block edge.
            for (int ch = 0; ch < c.channels; ++ch)
                ASSERT_NEAR(out[i * static_cast<size_t>(c.channels) + static_cast<size_t>(ch)],
                            positions[i] + 1000.0 * ch, 2e-3 * (1.0 + positions[i] / 1000.0))
                    << "frame " << i << " channel " << ch;
        }
    }
    // The same steps in one block or in many give the same samples.
    const std::vector<float> whole = Convert(2, 100000, {4000}, {1.1}, 4000, nullptr);
    const std::vector<float> pieces = Convert(2, 100000, {1, 2, 3, 500, 17}, {1.1}, 4000, nullptr);
    EXPECT_EQ(whole, pieces);
}

TEST(AudioKitLinearResamplerTest, TheInputEndsAfterItsLastFrameAndAResetStartsAfresh)
{
    struct Case
    {
        double step;
        size_t expected; // the positions before the input's length
    };
    const Case cases[] = {{1.0, 10}, {0.5, 20}, {2.0, 5}, {3.0, 4}, {0.3, 34}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        LinearResampler resampler;
        Ramp ramp{1, 0, 10};
        std::vector<float> out(100, -1.0f);
        const size_t made = resampler.Process(1, c.step, out.data(), out.size(), &PullRamp, &ramp);
        EXPECT_EQ(made, c.expected);
        // The last frame is held to the end, never read past.
        EXPECT_NEAR(out[made - 1], std::min(9.0, c.step * static_cast<double>(made - 1)), 1e-5);
        EXPECT_EQ(out[made], -1.0f);
        EXPECT_EQ(resampler.Process(1, c.step, out.data(), out.size(), &PullRamp, &ramp), 0u);
    }
    LinearResampler resampler;
    Ramp ramp{1, 0, 1000};
    float out[4];
    ASSERT_EQ(resampler.Process(1, 0.5, out, 4, &PullRamp, &ramp), 4u);
    EXPECT_EQ(out[3], 1.5f);
    // After a reset the next frame out is the next frame in: the buffered input is gone.
    resampler.Reset();
    const size_t consumed = ramp.next;
    ASSERT_EQ(resampler.Process(1, 0.5, out, 2, &PullRamp, &ramp), 2u);
    EXPECT_EQ(out[0], static_cast<float>(consumed));
    EXPECT_EQ(out[1], static_cast<float>(consumed) + 0.5f);
}

TEST(AudioKitLinearResamplerTest, TheMixerConvertsContinuouslyWithEitherConverter)
{
    struct Case
    {
        const char* what;
        Resampler method;
    };
    const Case cases[] = {{"linear", kResamplerLinear}, {"sinc", kResamplerSincMedium}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A tone at 1.1 times its rate, mixed in one block and in blocks of 100, reads the same; doubled, it
        // sounds an octave up.
        std::vector<std::vector<float>> runs;
        for (uint32_t block : {4400u, 100u})
        {
            kittest::KitSystem kit;
            ASSERT_EQ(kit.system->setResampler(c.method), kOK);
            Sound* tone = kit.FromWav(kittest::Tone(440.0, 44100, 44100, 1.0f), 1, 44100, 32, kMode2D);
            Channel channel;
            ASSERT_EQ(kit.system->playSound(-1, tone, false, &channel), kOK);
            channel.setFrequency(44100.0f * 1.1f);
            std::vector<float> all;
            for (uint32_t done = 0; done < 4400; done += block)
            {
                const std::vector<float> part = kit.Mix(block);
                all.insert(all.end(), part.begin(), part.end());
            }
            runs.push_back(all);
            channel.setFrequency(88200.0f);
            const std::vector<float> doubled = kit.Mix(22050);
            EXPECT_GT(kittest::Magnitude(kittest::Side(doubled, 0, 0, 22050), 880.0, 44100), 0.6);
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (size_t i = 0; i < runs[0].size(); ++i)
            ASSERT_NEAR(runs[0][i], runs[1][i], 1e-6) << i;
        // No sample steps further than the tone at 1.1 times its pitch can.
        const double most = 2.0 * M_PI * 440.0 * 1.1 / 44100.0 * std::cos(M_PI / 4) * 1.05;
        for (size_t i = 2; i < runs[1].size(); i += 2)
            ASSERT_LE(std::fabs(runs[1][i] - runs[1][i - 2]), most) << i / 2;
    }
    kittest::KitSystem kit;
    EXPECT_EQ(kit.system->setResampler(static_cast<Resampler>(7)), kErrInvalidParam);
    Resampler method = kResamplerSincBest;
    EXPECT_EQ(kit.system->getResampler(&method), kOK);
    EXPECT_EQ(method, kResamplerLinear);
}
