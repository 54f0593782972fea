/*
 * Converts the rate of interleaved float audio by linear interpolation, pulling input through a
 * callback as it runs short. Buffered frames and the fractional position survive between calls, so
 * consecutive blocks join without a gap. Once the input has ended, output stops until a reset.
 */
#include "External/AudioKit/AudioKitLinearResampler.h"

#include <algorithm>
#include <cstring>

namespace AudioKit
{
namespace
{
const size_t kPullChunk = 256;
}

void LinearResampler::Reset()
{
    m_Frames = 0;
    m_Position = 0.0;
    m_Ended = false;
}

size_t LinearResampler::Process(int channels, double step, float* out, size_t frames, Pull pull, void* context)
{
    // Written as a negation so that a NaN step is refused too.
    if (channels <= 0 || !(step > 0.0))
        return 0;
    // Frames buffered at the old width cannot be read at the new one.
    if (channels != m_Channels)
    {
        Reset();
        m_Channels = channels;
    }
    const size_t width = static_cast<size_t>(channels);
    size_t made = 0;
    while (made < frames)
    {
        // Interpolate while both frames around the position are buffered.
        const float* input = m_Input.data();
        while (made < frames)
        {
            const size_t i = static_cast<size_t>(m_Position);
            if (i + 1 >= m_Frames)
                break;
            const float fraction = static_cast<float>(m_Position - static_cast<double>(i));
            const float* a = input + i * width;
            const float* b = a + width;
            float* dst = out + made * width;
            if (width == 1)
                dst[0] = a[0] + fraction * (b[0] - a[0]);
            else
            {
                for (size_t c = 0; c < width; ++c)
                    dst[c] = a[c] + fraction * (b[c] - a[c]);
            }
            m_Position += step;
            ++made;
        }
        if (made == frames || m_Ended)
            break;

        // Drop the frames the position has passed, keeping the one it stands on, then pull more.
        const size_t passed = std::min(static_cast<size_t>(m_Position), m_Frames);
        if (passed > 0)
        {
            std::memmove(m_Input.data(), m_Input.data() + passed * width, (m_Frames - passed) * width * sizeof(float));
            m_Frames -= passed;
            m_Position -= static_cast<double>(passed);
        }
        // At most one frame is left here, so the subtraction cannot wrap. The sum reaches the two
        // frames interpolation needs.
        const size_t want = std::max(kPullChunk, static_cast<size_t>(m_Position) + 2 - m_Frames);
        if (m_Input.size() < (m_Frames + want) * width)
            m_Input.resize((m_Frames + want) * width);
        const size_t got = std::min(pull(context, m_Input.data() + m_Frames * width, want), want);
        m_Frames += got;
        // Only an empty pull means the end; a short one just loops again. With four frames and
        // step 0.5, the repeated frame allows positions up to 3.5, eight outputs in all.
        if (got == 0)
        {
            // The last frame is held to the input's end, so every position before it is still made.
            m_Ended = true;
            if (m_Frames > 0)
            {
                std::memcpy(m_Input.data() + m_Frames * width, m_Input.data() + (m_Frames - 1) * width,
                            width * sizeof(float));
                ++m_Frames;
            }
        }
    }
    return made;
}
} // namespace AudioKit
